/*
 * Keeps one colour in two forms, an 8-bit colour and floating hue, saturation and value, and lets
 * several views edit it. The square and the strip write the floats, from which the colour is
 * computed; sliders and swatches write the colour, from which the floats are computed. Both routes
 * end in update(), which refreshes the views and broadcasts if required. Slider refreshes come
 * back later as callbacks, and the equality test in setCurrentColour() ends that loop. The views
 * hold a reference to the selector, so they must not outlive it.
 */
#include "extras/wizards/SxColourSelectorBase.h"

const juce::Colour SxColourSelectorBase::backgroundColour(52, 52, 52);

namespace
{
    const char* const sliderNames[] = { "red", "green", "blue", "alpha" };
    constexpr int colourSpaceX = 35;
    constexpr int colourSpaceWidth = 153;
    constexpr int colourSpaceHeight = 158;
    constexpr int hueStripWidth = 40;
}

// --- Sliders ---

SxColourSelectorBase::ColourComponentSlider::ColourComponentSlider(const juce::String& name) : juce::Slider(name)
{
    // Whole steps from 0 to 255 keep each value exact when sliderValueChanged() casts it to
    // juce::uint8.
    setRange(0.0, 255.0, 1.0);
}

juce::String SxColourSelectorBase::ColourComponentSlider::getTextFromValue(double v)
{
    // Two upper-case hex digits, zero-padded: 10 shows as "0A" and 255 as "FF".
    return juce::String::toHexString((int) v).toUpperCase().paddedLeft('0', 2);
}

double SxColourSelectorBase::ColourComponentSlider::getValueFromText(const juce::String& text)
{
    // Typed text is read as hex, so "80" means 128. Larger input such as "1FF" (511) is held to
    // 255 by the slider's range.
    return (double) text.getHexValue32();
}

// --- Markers ---

SxColourSelectorBase::ColourSpaceMarker::ColourSpaceMarker()
{
    // The marker lies over the square, so it lets clicks through; otherwise pressing on it would
    // not start a drag in the view below.
    setInterceptsMouseClicks(false, false);
}

void SxColourSelectorBase::ColourSpaceMarker::paint(juce::Graphics& g)
{
    // A dark ring around a light one keeps the marker visible over both bright and dark parts of
    // the square.
    g.setColour(juce::Colour::greyLevel(0.1f));
    g.drawEllipse(1.0f, 1.0f, (float) getWidth() - 2.0f, (float) getHeight() - 2.0f, 1.0f);
    g.setColour(juce::Colour::greyLevel(0.9f));
    g.drawEllipse(2.0f, 2.0f, (float) getWidth() - 4.0f, (float) getHeight() - 4.0f, 1.0f);
}

SxColourSelectorBase::HueSelectorMarker::HueSelectorMarker()
{
    setInterceptsMouseClicks(false, false);
}

void SxColourSelectorBase::HueSelectorMarker::paint(juce::Graphics& g)
{
    const auto cw = (float) getWidth();
    const auto ch = (float) getHeight();
    juce::Path p;
    // Two triangles point inwards from the left and right edges, with tips at 30% and 70% of the
    // width. The tips sit at half height, which updateMarker() places on the current hue, and the
    // gap between them leaves the strip's colour visible.
    p.addTriangle(1.0f, 1.0f, cw * 0.3f, ch * 0.5f, 1.0f, ch - 1.0f);
    p.addTriangle(cw - 1.0f, 1.0f, cw * 0.7f, ch * 0.5f, cw - 1.0f, ch - 1.0f);
    g.setColour(juce::Colours::white.withAlpha(0.75f));
    g.fillPath(p);
    g.setColour(juce::Colours::black.withAlpha(0.75f));
    g.strokePath(p, juce::PathStrokeType(1.2f));
}

// --- Colour space ---

SxColourSelectorBase::ColourSpaceView::ColourSpaceView(SxColourSelectorBase& selector, int edgeSize)
    : owner(selector), edge(edgeSize)
{
    addAndMakeVisible(marker);
    setMouseCursor(juce::MouseCursor::CrosshairCursor);
}

void SxColourSelectorBase::ColourSpaceView::rebuildPicture()
{
    // An image needs at least one pixel each way, and before layout the width less both edges can
    // be zero or negative.
    const int width = juce::jmax(1, getWidth() - edge * 2);
    const int height = juce::jmax(1, getHeight() - edge * 2);
    // The image is not cleared first because the loops below write each pixel.
    picture = juce::Image(juce::Image::RGB, width, height, false, juce::SoftwareImageType());
    const juce::Image::BitmapData pixels(picture, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
    {
        // The top row has value 1 and the bottom row stops just short of 0: with a height of 100,
        // row 99 gives 0.01. Saturation runs the same way from the left.
        const float v = 1.0f - (float) y / (float) height;
        for (int x = 0; x < width; ++x)
        {
            const float s = (float) x / (float) width;
            pixels.setPixelColour(x, y, juce::Colour(owner.hue, s, v, 1.0f));
        }
    }
    // Records which hue the picture shows. It is a plain copy, so the exact float comparisons
    // elsewhere are reliable.
    shownHue = owner.hue;
}

const juce::Image& SxColourSelectorBase::ColourSpaceView::getPicture()
{
    // Built on demand: a resize or hue change drops the picture, and the next paint makes it once,
    // however many changes came between.
    if (! picture.isValid() || shownHue != owner.hue)
        rebuildPicture();
    return picture;
}

void SxColourSelectorBase::ColourSpaceView::paint(juce::Graphics& g)
{
    g.setOpacity(1.0f);
    g.drawImageAt(getPicture(), edge, edge);
}

void SxColourSelectorBase::ColourSpaceView::resized()
{
    picture = {};
    updateMarker();
}

void SxColourSelectorBase::ColourSpaceView::updateIfNeeded()
{
    // Saturation and value do not alter the picture, so a change in them just moves the marker.
    if (shownHue != owner.hue)
    {
        picture = {};
        repaint();
    }
    updateMarker();
}

void SxColourSelectorBase::ColourSpaceView::updateMarker()
{
    // The marker is centred on the colour's point and overhangs the picture by half its size,
    // which the edge absorbs. With edge 7, width 153 and saturation 1, the centre is x = 146 and
    // the marker spans 139 to 153, ending at the component's border.
    const int markerSize = juce::jmax(14, edge * 2);
    const auto area = getLocalBounds().reduced(edge);
    marker.setBounds(juce::Rectangle<int>(markerSize, markerSize)
                         .withCentre(area.getRelativePoint(owner.saturation, 1.0f - owner.value)));
}

void SxColourSelectorBase::ColourSpaceView::mouseDown(const juce::MouseEvent& e)
{
    mouseDrag(e);
}

void SxColourSelectorBase::ColourSpaceView::mouseDrag(const juce::MouseEvent& e)
{
    // Inverse of updateMarker(): with edge 7 and width 153 the usable width is 139, so x = 146
    // gives saturation 1. Dragging outside gives values beyond 0 to 1, which setSV() limits.
    const auto s = (float) (e.x - edge) / (float) juce::jmax(1, getWidth() - edge * 2);
    const auto v = 1.0f - (float) (e.y - edge) / (float) juce::jmax(1, getHeight() - edge * 2);
    owner.setSV(s, v, false);
}

void SxColourSelectorBase::ColourSpaceView::mouseUp(const juce::MouseEvent&)
{
    owner.update(true);
}

// --- Hue strip ---

SxColourSelectorBase::HueSelectorComp::HueSelectorComp(SxColourSelectorBase& selector, int edgeSize)
    : owner(selector), edge(edgeSize)
{
    addAndMakeVisible(marker);
}

void SxColourSelectorBase::HueSelectorComp::paint(juce::Graphics& g)
{
    // A default-built gradient leaves its fields unset, so type and end points are assigned before
    // use. The close stops keep the blend between neighbouring colours near the true hue.
    juce::ColourGradient gradient;
    gradient.isRadial = false;
    gradient.point1 = { 0.0f, (float) edge };
    gradient.point2 = { 0.0f, (float) (getHeight() - edge) };
    for (float h = 0.0f; h <= 1.0f; h += 0.02f)
        gradient.addColour(h, juce::Colour(h, 1.0f, 1.0f, 1.0f));
    g.setGradientFill(gradient);
    g.fillRect(getLocalBounds().reduced(edge));
}

void SxColourSelectorBase::HueSelectorComp::resized()
{
    updateMarker();
}

void SxColourSelectorBase::HueSelectorComp::updateMarker()
{
    const int markerSize = juce::jmax(14, edge * 2);
    const auto area = getLocalBounds().reduced(edge);
    // With height 158 and edge 7 the usable height is 144, so hue 0.5 puts the centre at 7 + 72 =
    // 79; mouseDrag() turns y = 79 back into 0.5.
    marker.setBounds(juce::Rectangle<int>(getWidth(), markerSize)
                         .withCentre({ getWidth() / 2, area.getY() + juce::roundToInt(owner.hue * (float) area.getHeight()) }));
}

void SxColourSelectorBase::HueSelectorComp::mouseDown(const juce::MouseEvent& e)
{
    mouseDrag(e);
}

void SxColourSelectorBase::HueSelectorComp::mouseDrag(const juce::MouseEvent& e)
{
    owner.setHue((float) (e.y - edge) / (float) juce::jmax(1, getHeight() - edge * 2), false);
}

void SxColourSelectorBase::HueSelectorComp::mouseUp(const juce::MouseEvent&)
{
    owner.update(true);
}

// --- Swatches ---

SxColourSelectorBase::SwatchComponent::SwatchComponent(SxColourSelectorBase& selector, int swatchIndex)
    : owner(selector), index(swatchIndex)
{
}

void SxColourSelectorBase::SwatchComponent::paint(juce::Graphics& g)
{
    const auto c = owner.getSwatchColour(index);
    // The colour is laid over both checker shades, so a translucent swatch shows the pattern and
    // an opaque one hides it.
    g.fillCheckerBoard(getLocalBounds().toFloat(), 6.0f, 6.0f, juce::Colour(0xffdddddd).overlaidWith(c),
                       juce::Colour(0xffffffff).overlaidWith(c));
}

void SxColourSelectorBase::SwatchComponent::mouseDown(const juce::MouseEvent&)
{
    juce::PopupMenu menu;
    menu.addItem(1, "Use this swatch as the current colour");
    menu.addSeparator();
    menu.addItem(2, "Set this swatch to the current colour");
    // The menu answers later, and resized() may have replaced the swatches by then. The safe
    // pointer turns null in that case and the answer is dropped.
    const SafePointer<SwatchComponent> self(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this), [self](int result) {
        if (self != nullptr)
            self->menuChosen(result);
    });
}

void SxColourSelectorBase::SwatchComponent::menuChosen(int result)
{
    // Dismissing the menu gives 0, which matches neither branch. For item 2, the base
    // setSwatchColour() stores nothing; a subclass with swatches must override it.
    if (result == 1)
        owner.setCurrentColour(owner.getSwatchColour(index), false);
    else if (result == 2 && owner.getSwatchColour(index) != owner.getCurrentColour())
    {
        owner.setSwatchColour(index, owner.getCurrentColour());
        repaint();
    }
}

// --- The selector ---

SxColourSelectorBase::SxColourSelectorBase(int optionFlags, int gap, int gapAroundColourSpace)
    : flags(optionFlags), edgeGap(gap)
{
    jassert(gap < 50);
    if ((flags & showColourSpace) != 0)
    {
        // The square and the strip are made together; update() and resized() test just the square
        // before using both.
        colourSpace = std::make_unique<ColourSpaceView>(*this, gapAroundColourSpace);
        hueSelector = std::make_unique<HueSelectorComp>(*this, gapAroundColourSpace);
        addAndMakeVisible(*colourSpace);
        addAndMakeVisible(*hueSelector);
    }
    if ((flags & showSliders) != 0)
    {
        // All four sliders exist even when alpha is hidden, because update() and
        // sliderValueChanged() test the first and then use all four.
        for (size_t i = 0; i < sliders.size(); ++i)
        {
            sliders[i] = std::make_unique<ColourComponentSlider>(sliderNames[i]);
            sliders[i]->addListener(this);
            addAndMakeVisible(*sliders[i]);
        }
        sliders[3]->setVisible((flags & showAlphaChannel) != 0);
    }
    colour.getHSB(hue, saturation, value);
    update(false);
}

SxColourSelectorBase::~SxColourSelectorBase()
{
    // Delivers a queued broadcast while the selector is still whole, so a last change is not lost.
    dispatchPendingMessages();
    swatchComponents.clear();
}

juce::Slider* SxColourSelectorBase::getSlider(int index) const
{
    return juce::isPositiveAndBelow(index, 4) ? sliders[(size_t) index].get() : nullptr;
}

juce::Colour SxColourSelectorBase::withShownAlpha(juce::Colour c) const
{
    // Without the alpha option opacity is forced to 255, so a half-transparent red becomes solid
    // red.
    return (flags & showAlphaChannel) != 0 ? c : c.withAlpha((juce::uint8) 0xff);
}

juce::Colour SxColourSelectorBase::getCurrentColour() const
{
    return withShownAlpha(colour);
}

juce::Colour SxColourSelectorBase::getSwatchColour(int) const
{
    return juce::Colours::black;
}

void SxColourSelectorBase::setSwatchColour(int, const juce::Colour&) {}

void SxColourSelectorBase::setCurrentColour(juce::Colour newColour, bool notify)
{
    newColour = withShownAlpha(newColour);
    // Ends the echo from update(), whose slider changes come back here with the same colour. It
    // also protects the hue: dragging the value to 0 gives black, and deriving the floats from
    // black would reset hue and saturation to 0.
    if (newColour == colour)
        return;
    colour = newColour;
    newColour.getHSB(hue, saturation, value);
    update(notify);
}

void SxColourSelectorBase::colourFromHsv()
{
    // Just the colour is recomputed; the floats keep their full precision, and alpha is carried
    // over from the old colour.
    colour = withShownAlpha(juce::Colour(hue, saturation, value, colour.getFloatAlpha()));
}

void SxColourSelectorBase::setHue(float newHue, bool notify)
{
    newHue = juce::jlimit(0.0f, 1.0f, newHue);
    // Compares the hue and not the colour: on a grey, a new hue leaves the colour equal, yet the
    // strip and square must still follow it.
    if (hue == newHue)
        return;
    hue = newHue;
    colourFromHsv();
    update(notify);
}

void SxColourSelectorBase::setSV(float newSaturation, float newValue, bool notify)
{
    newSaturation = juce::jlimit(0.0f, 1.0f, newSaturation);
    newValue = juce::jlimit(0.0f, 1.0f, newValue);
    if (saturation == newSaturation && value == newValue)
        return;
    saturation = newSaturation;
    value = newValue;
    colourFromHsv();
    update(notify);
}

void SxColourSelectorBase::update(bool notify)
{
    if (sliders[0] != nullptr)
    {
        // Asynchronous notification lets all four values settle before sliderValueChanged() reads
        // them. Going from white to (10, 20, 30), a synchronous callback after red would read (10,
        // 255, 255) and store that as the colour.
        sliders[0]->setValue((int) colour.getRed(), juce::sendNotificationAsync);
        sliders[1]->setValue((int) colour.getGreen(), juce::sendNotificationAsync);
        sliders[2]->setValue((int) colour.getBlue(), juce::sendNotificationAsync);
        sliders[3]->setValue((int) colour.getAlpha(), juce::sendNotificationAsync);
    }
    if (colourSpace != nullptr)
    {
        colourSpace->updateIfNeeded();
        hueSelector->updateMarker();
    }
    if ((flags & showColourAtTop) != 0)
        repaint(previewArea);
    if (notify || alwaysNotify)
        sendChangeMessage();
}

void SxColourSelectorBase::paint(juce::Graphics& g)
{
    g.fillAll(backgroundColour);
    if ((flags & showColourAtTop) != 0)
    {
        const auto current = getCurrentColour();
        g.fillCheckerBoard(previewArea.toFloat(), 10.0f, 10.0f, juce::Colour(221, 221, 221).overlaidWith(current),
                           juce::Colours::white.overlaidWith(current));
    }
    if ((flags & showSliders) != 0)
    {
        g.setColour(findColour(juce::Label::textColourId));
        g.setFont(11.0f);
        for (auto& slider : sliders)
            if (slider != nullptr && slider->isVisible())
                g.drawText(slider->getName() + ":", 0, slider->getY(), slider->getX() - 8, slider->getHeight(),
                           juce::Justification::centredRight, false);
    }
}

void SxColourSelectorBase::resized()
{
    const int numSliders = (flags & showAlphaChannel) != 0 ? 4 : 3;
    const int numSwatches = getNumSwatches();
    const int w = getWidth(), h = getHeight();
    // Swatches stand eight to a row of 22 pixels, rounded up: 14 swatches need (14 + 7) / 8 = 2
    // rows, or 44 pixels plus the gap.
    const int swatchSpace = numSwatches > 0 ? edgeGap + 22 * ((numSwatches + 7) / 8) : 0;
    // Sliders get 22 pixels each, capped at 30% of the height: four with gap 4 want 92, but at
    // height 300 they get 90.
    const int sliderSpace = (flags & showSliders) != 0 ? juce::jmin(22 * numSliders + edgeGap, proportionOfHeight(0.3f)) : 0;
    const int topSpace = (flags & showColourAtTop) != 0 ? juce::jmin(30 + edgeGap * 2, proportionOfHeight(0.2f)) : edgeGap;

    previewArea.setBounds(edgeGap, edgeGap, w - edgeGap * 2, topSpace - edgeGap * 2);
    int y = topSpace;
    if (colourSpace != nullptr)
    {
        colourSpace->setBounds(colourSpaceX, 0, colourSpaceWidth, colourSpaceHeight);
        hueSelector->setBounds(w - hueStripWidth, 0, hueStripWidth, colourSpace->getHeight());
        // With the colour space shown, the preview becomes an upright bar to its left, replacing
        // the bounds set above. The sliders are then placed up from the bottom: height 300, gap 4
        // and three sliders give y = 300 - 4 - 70 = 226.
        previewArea.setBounds(0, 7, 30, colourSpace->getHeight() - 14);
        y = h - edgeGap - sliderSpace - swatchSpace;
    }
    if ((flags & showSliders) != 0)
    {
        const int sliderHeight = juce::jmax(4, sliderSpace / numSliders);
        for (int i = 0; i < numSliders; ++i)
        {
            sliders[(size_t) i]->setBounds(proportionOfWidth(0.2f), y, proportionOfWidth(0.72f), sliderHeight - 2);
            y += sliderHeight;
        }
    }
    if (numSwatches > 0)
    {
        y += edgeGap;
        // Rebuilt just when the count changes, so an ordinary resize keeps the existing swatches
        // and a menu open on one of them.
        if (swatchComponents.size() != numSwatches)
        {
            swatchComponents.clear();
            for (int i = 0; i < numSwatches; ++i)
                addAndMakeVisible(swatchComponents.add(new SwatchComponent(*this, i)));
        }
        const int cellWidth = (w - 16) / 8;
        // At width 216 a cell is 25 wide, so swatch 9 falls in column 1, row 1, at x = 8 + 25 + 2
        // = 35 and y + 24.
        for (int i = 0; i < swatchComponents.size(); ++i)
            swatchComponents[i]->setBounds(8 + (i % 8) * cellWidth + 2, y + (i / 8) * 22 + 2, cellWidth - 4, 18);
    }
}

void SxColourSelectorBase::sliderValueChanged(juce::Slider*)
{
    if (sliders[0] == nullptr)
        return;
    // One moved slider is enough to rebuild the whole colour from all four; withShownAlpha() then
    // overrides a hidden alpha slider's value.
    setCurrentColour(juce::Colour((juce::uint8) sliders[0]->getValue(), (juce::uint8) sliders[1]->getValue(),
                                  (juce::uint8) sliders[2]->getValue(), (juce::uint8) sliders[3]->getValue()),
                     false);
}

void SxColourSelectorBase::sliderDragEnded(juce::Slider*)
{
    update(true);
}
