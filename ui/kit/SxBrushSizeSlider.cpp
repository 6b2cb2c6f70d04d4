/*
 * Turns slider movement into a temporary call-out that shows the brush. A value change reaches
 * showPreview, which builds the backdrop, preview box and call-out when none is open, then
 * refreshes the preview and restarts the close delay. closePreview deletes the set and nulls the
 * pointers, so the next movement builds it again. Subclasses change what is drawn through
 * createPreview and updatePreview, and may treat the slider value as something other than the
 * brush size.
 */
#include "ui/kit/SxBrushSizeSlider.h"

#include "ui/kit/SxFrame.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxCallOutBox.h"
#include "ui/kit/SxColorComponent.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxPackedColour.h"

namespace
{
    juce::Rectangle<float> centredSquare(const juce::Component& c, float side)
    {
        return juce::Rectangle<float>(side, side).withCentre(c.getLocalBounds().toFloat().getCentre());
    }
}

SxBrushPreviewBox::SxBrushPreviewBox(int brushSize) : size(brushSize)
{
    // Clicks fall through to whatever lies beneath. The box first joins the popup parent;
    // showPreview then moves it into the backdrop, since adding a JUCE component to a new parent
    // takes it out of the old one.
    setInterceptsMouseClicks(false, false);
    if (auto* frame = getRegisteredFrame())
        frame->getPopupParent().addAndMakeVisible(this);
}

void SxBrushPreviewBox::paint(juce::Graphics& g)
{
    // A size of 50 gives a disc 43 pixels across, while a size of 2 comes to -0.2 and draws
    // nothing.
    const float diameter = (float) size * 0.9f - 2.0f;
    if (diameter <= 0.0f)
        return;
    g.setColour(juce::Colours::white);
    g.fillEllipse(centredSquare(*this, diameter));
}

SxBrushStrokesPreviewBox::SxBrushStrokesPreviewBox(int brushSize, int strokeCount)
    : SxBrushPreviewBox(brushSize), strokes(strokeCount)
{
}

void SxBrushStrokesPreviewBox::paint(juce::Graphics& g)
{
    auto* frame = getRegisteredFrame();
    const float zoom = frame != nullptr ? frame->getCanvasZoom() : 1.0f;
    // More strokes enlarge the sample, not the circle it is seen through: at zoom 1, a width of
    // 150 and 5 strokes give (97.5 + 70) * 0.9 - 2 = 148.75, later cut to 148.
    const float sampleSide = zoom * ((float) getWidth() * 0.65f + (float) strokes * 14.0f) * 0.9f - 2.0f;

    g.fillAll(juce::Colours::black);

    const float circle = (float) size * zoom * 0.9f - 2.0f;
    const auto sample = sxGetInterfaceArt("MultiBrush_Preview");
    if (circle <= 0.0f || sampleSide < 1.0f || sample.isNull())
        return;

    juce::Path clip;
    clip.addEllipse(centredSquare(*this, circle));
    g.reduceClipRegion(clip);
    const auto area = centredSquare(*this, (float) (int) sampleSide);
    g.setOpacity(1.0f);
    g.drawImage(sample, area, juce::RectanglePlacement::stretchToFit);
}

SxBrushSizeSlider::SxBrushSizeSlider(const juce::String& componentName) : SxSlider(componentName, nullptr)
{
    slider->setRange(0.0, 1.0, 0.01);
    slider->setScrollWheelEnabled(false);
    slider->setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    slider->setChangeNotificationOnlyOnRelease(false);
    slider->addMouseListener(this, true);
    slider->setPopupDisplayEnabled(true, false, getFramePopupParent());
}

SxBrushSizeSlider::~SxBrushSizeSlider()
{
    closePreview();
    slider->removeMouseListener(this);
}

void SxBrushSizeSlider::sliderValueChanged(juce::Slider* changed)
{
    if (changed == slider)
        showPreview(slider->getValue());
}

SxBrushPreviewBox* SxBrushSizeSlider::createPreview(int value) { return new SxBrushPreviewBox(value); }

void SxBrushSizeSlider::updatePreview(int value) { preview->setBrushSize(value); }

void SxBrushSizeSlider::showPreview(double value)
{
    if (callOut == nullptr)
    {
        previewBackdrop = new SxColorComponent();
        setBoundsFromExpression(previewBackdrop, "0,0, 150, 150");
        previewBackdrop->setColour(sxPackColour(255, 0, 0, 0));

        if (preview == nullptr)
            preview = createPreview((int) value);
        previewBackdrop->addAndMakeVisible(preview);
        setBoundsFromExpression(preview, "0,0, 150, 150");

        auto* frame = getRegisteredFrame();
        // The call-out places itself in its parent's coordinates, so the slider's area has to be
        // converted first.
        const auto target = frame != nullptr ? frame->getPopupParent().getLocalArea(this, getLocalBounds()) : getBounds();
        callOut = new SxHorizontalCallOutBox(previewBackdrop, target, getFramePopupParent(), false);
        callOut->setVisible(true);
    }

    // Runs right after creation too, so a new preview and an open one take the value by the same
    // path, cut to a whole number.
    updatePreview((int) value);
    preview->repaint();
    previewClose.start(closeDelayMs);
}

void SxBrushSizeSlider::closePreview()
{
    // The box lets go of the backdrop; the backdrop takes the preview with it.
    delete callOut;
    callOut = nullptr;
    delete previewBackdrop;
    previewBackdrop = nullptr;
    preview = nullptr;
}

SxBrushSizeLabelSlider::SxBrushSizeLabelSlider(const juce::String& componentName, juce::Component* popupParent,
                                               const juce::String& captionText, bool compactLayout)
    : SxBrushSizeSlider(componentName), compact(compactLayout)
{
    // The base constructor has already chosen the frame's popup parent; a given parent replaces
    // it.
    if (popupParent != nullptr)
        slider->setPopupDisplayEnabled(true, false, popupParent);
    setBoundsFromExpression(this, compact ? "0, 0, left + parent.width, top + 34" : "0, 0, left + parent.width, top + 44");
    caption = sxAddSliderRowCaption(*this, captionText, compact);
    setBoundsFromExpression(slider, sxSliderRowSliderBounds(compact, *caption));
}

void SxBrushSizeLabelSlider::setCompactLayout(bool shouldBeCompact)
{
    compact = shouldBeCompact;
    caption->setTopLeftPosition(0, compact ? 5 : 0);
    setBoundsFromExpression(slider, sxSliderRowSliderBounds(compact, *caption));
}

SxBrushImageSizeSlider::SxBrushImageSizeSlider(const juce::String& componentName) : SxBrushSizeSlider(componentName)
{
}

// Here the slider value is the stroke count, and the brush size comes from setBrushSize. While
// that is still 0 the circle has no width and the preview stays black.
SxBrushPreviewBox* SxBrushImageSizeSlider::createPreview(int value)
{
    return new SxBrushStrokesPreviewBox(brushSize, value);
}

void SxBrushImageSizeSlider::updatePreview(int value)
{
    if (auto* strokesPreview = dynamic_cast<SxBrushStrokesPreviewBox*>(preview))
        strokesPreview->setStrokeCount(value);
    preview->setBrushSize(brushSize);
}
