/*
 * Paints the kit's sliders for JUCE, which calls drawLinearSlider with the thumb position already
 * worked out in pixels. Bar styles are filled there and then; the others go through the virtual
 * background and thumb methods, in that order so that the thumb lies on the track. The hue variant
 * overrides just those two and the thumb radius, and so keeps the rest of the painting. Both
 * variants take their measurements from getSliderThumbRadius, so changing a radius shifts track
 * and pointers together.
 */
#include "ui/kit/SxSliderLookAndFeel.h"

#include "ui/kit/SxInterfaceArt.h"

const juce::Colour SxSliderLookAndFeel::valueTrackColour { 79, 195, 212 };
const juce::Colour SxSliderLookAndFeel::restTrackColour { 168, 173, 176 };
const juce::Colour SxSliderLookAndFeel::disabledValueTrackColour { 28, 112, 131 };
const juce::Colour SxSliderLookAndFeel::disabledRestTrackColour { 115, 120, 122 };

SxSliderLookAndFeel::SxSliderLookAndFeel()
{
    // The colour selector's label text colour (juce::ColourSelector::labelTextColourId,
    // declared in a module the kit does not include).
    setColour(0x1007001, juce::Colours::white);
}

void SxSliderLookAndFeel::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                           float minSliderPos, float maxSliderPos,
                                           juce::Slider::SliderStyle style, juce::Slider& slider)
{
    g.fillAll(slider.findColour(juce::Slider::backgroundColourId));

    if (style == juce::Slider::LinearBar || style == juce::Slider::LinearBarVertical)
    {
        const bool enabled = slider.isEnabled();
        auto base = slider.findColour(juce::Slider::thumbColourId);
        // The two factors multiply: an enabled bar keeps 0.9 of its saturation, a disabled one
        // 0.45.
        base = base.withMultipliedSaturation(enabled ? 1.0f : 0.5f).withMultipliedSaturation(0.9f);
        // An enabled slider under the mouse takes this branch, so the weaker contrast below is
        // left for a disabled slider that the mouse is over.
        if ((enabled && (slider.isMouseOverOrDragging())) || slider.isMouseButtonDown())
            base = base.contrasting(0.2f);
        else if (slider.isMouseOver())
            base = base.contrasting(0.1f);
        g.setColour(base);
        g.fillRect((float) x, (float) y, sliderPos - (float) x, (float) height);
        return;
    }

    drawLinearSliderBackground(g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
    drawLinearSliderThumb(g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

void SxSliderLookAndFeel::drawLinearSliderBackground(juce::Graphics& g, int x, int y, int width, int height,
                                                     float sliderPos, float, float,
                                                     juce::Slider::SliderStyle, juce::Slider& slider)
{
    // The track is drawn past the thumb's travel by amounts derived from the radius: a radius of 9
    // gives t = 7 and u = 3.5.
    const float r = (float) getSliderThumbRadius(slider);
    const float t = r - 2.0f;
    const float u = t / 2.0f;
    const bool enabled = slider.isEnabled();
    const auto valueColour = enabled ? valueTrackColour : disabledValueTrackColour;
    const auto restColour = enabled ? restTrackColour : disabledRestTrackColour;

    if (slider.isHorizontal())
    {
        // Places the 2-px track directly above the centre line: with y = 0 and a height of 20 it
        // covers 8 to 10.
        const float trackTop = (float) y + (float) height / 2.0f - 2.0f;
        // The value colour is laid over the full length and the rest colour then covers it right
        // of the thumb, so the order matters. With x = 9, width = 182, u = 3.5 and the thumb at
        // 100, the first runs from 5.5 to 194.5 and the second from 103.5 to 198.
        g.setColour(valueColour);
        g.fillRoundedRectangle((float) x - u, trackTop, (float) width + t, 2.0f, 1.0f);
        g.setColour(restColour);
        g.fillRoundedRectangle(sliderPos + u, trackTop, (float) width - (sliderPos - (float) x - u), 2.0f, 1.0f);
    }
    else if (slider.isVertical())
    {
        // A vertical track is t wide and has one colour over its whole length, with no separate
        // rest part.
        g.setColour(valueColour);
        g.fillRoundedRectangle((float) x + (float) width / 2.0f - u, (float) y - u, t, (float) height + t, 2.0f);
    }
}

void SxSliderLookAndFeel::drawLinearSliderThumb(juce::Graphics& g, int x, int y, int width, int height,
                                                float sliderPos, float, float, juce::Slider::SliderStyle,
                                                juce::Slider& slider)
{
    float centreX = 0.0f, centreY = 0.0f;
    if (slider.isHorizontal())
    {
        centreX = sliderPos;
        centreY = (float) y + (float) height / 2.0f;
    }
    else if (slider.isVertical())
    {
        centreX = (float) x + (float) width / 2.0f;
        centreY = sliderPos;
    }
    else
    {
        return;
    }

    const auto thumb = sxGetInterfaceArt(thumbArtName);
    // Without the art the slider still shows its track and can be dragged; just the thumb is left
    // out.
    if (! thumb.isValid())
        return;

    g.setOpacity(slider.isEnabled() ? 1.0f : 0.5f);
    // The offset is half of the drawn height: art of 40 x 40 pixels is drawn 20 x 20 and starts 10
    // left of and above the centre. The same offset serves both axes, so the art has to be square
    // to sit centred.
    const float offset = (float) (thumb.getHeight() / 2) * 0.5f;
    g.drawImage(thumb, (int) (centreX - offset), (int) (centreY - offset), thumb.getWidth() / 2,
                thumb.getHeight() / 2, 0, 0, thumb.getWidth(), thumb.getHeight());
}

// The slider that asked for the label takes ownership of it. The colours are copied from the
// slider here, so a colour changed later does not reach a label that already exists.
juce::Label* SxSliderLookAndFeel::createSliderTextBox(juce::Slider& slider)
{
    auto* label = new SxSliderLabelComp();
    label->setFont(juce::Font(11.0f, juce::Font::plain));
    label->setJustificationType(juce::Justification::centred);

    const bool bar = slider.getSliderStyle() == juce::Slider::LinearBar
                     || slider.getSliderStyle() == juce::Slider::LinearBarVertical;
    const auto text = slider.findColour(juce::Slider::textBoxTextColourId);
    const auto background = slider.findColour(juce::Slider::textBoxBackgroundColourId);
    const auto outline = slider.findColour(juce::Slider::textBoxOutlineColourId);

    label->setColour(juce::Label::textColourId, text);
    // On bar styles the text lies over the bar, so the label has no background of its own and the
    // editor, once opened, lets the bar show through at 0.7 alpha.
    label->setColour(juce::Label::backgroundColourId, bar ? juce::Colours::transparentBlack : background);
    label->setColour(juce::Label::outlineColourId, outline);
    label->setColour(juce::TextEditor::textColourId, text);
    label->setColour(juce::TextEditor::backgroundColourId, background.withAlpha(bar ? 0.7f : 1.0f));
    label->setColour(juce::TextEditor::outlineColourId, outline);
    label->setColour(juce::TextEditor::highlightColourId, slider.findColour(juce::Slider::textBoxHighlightColourId));
    return label;
}

// Allowing all four sides leaves the choice to the bubble, which picks one by the room around the
// slider.
int SxSliderLookAndFeel::getSliderPopupPlacement(juce::Slider&)
{
    return juce::BubbleComponent::above | juce::BubbleComponent::below | juce::BubbleComponent::left
           | juce::BubbleComponent::right;
}

// A fixed radius, independent of the slider's size: it gives the strip an inset of 10 and the
// pointers a half-width of 8.
int SxHueSelectSliderLookAndFeel::getSliderThumbRadius(juce::Slider&)
{
    return 10;
}

void SxHueSelectSliderLookAndFeel::drawLinearSliderBackground(juce::Graphics& g, int, int, int, int, float, float,
                                                              float, juce::Slider::SliderStyle,
                                                              juce::Slider& slider)
{
    const float r = (float) getSliderThumbRadius(slider);
    juce::ColourGradient gradient;
    gradient.point1 = { 0.0f, r };
    gradient.point2 = { (float) slider.getWidth(), (float) slider.getHeight() - r };
    gradient.isRadial = false;
    // Hues 0 and 1 are both red, so a gradient of the two ends alone would be plain red; the stops
    // every 0.02 lead it through the hue circle.
    for (float p = 0.0f; p <= 1.0f; p += 0.02f)
        gradient.addColour((double) p, juce::Colour::fromHSV(p, 1.0f, 1.0f, 1.0f));

    g.setGradientFill(gradient);
    const int inset = (int) r;
    // A slider smaller than 20 in either direction yields an empty strip instead of a negative
    // size.
    g.fillRect(inset, inset, juce::jmax(0, slider.getWidth() - 2 * inset), juce::jmax(0, slider.getHeight() - 2 * inset));
}

void SxHueSelectSliderLookAndFeel::drawLinearSliderThumb(juce::Graphics& g, int x, int y, int width, int,
                                                         float sliderPos, float, float, juce::Slider::SliderStyle,
                                                         juce::Slider& slider)
{
    const float s = (float) getSliderThumbRadius(slider) - 2.0f;
    float px = 0.0f, py = 0.0f;
    if (slider.isHorizontal())
    {
        // Puts the tips on the slider position: at 100 with s = 8 the triangles run from 92 to 108
        // and meet the strip at 100. The cast keeps the corners on whole pixels.
        px = (float) (int) (sliderPos - s);
        py = (float) y;
    }
    else if (slider.isVertical())
    {
        px = (float) (int) ((float) x + (float) width / 2.0f);
        py = (float) (int) sliderPos;
    }
    else
    {
        return;
    }

    const float bottom = (float) slider.getHeight();
    juce::Path pointers;
    // The upper triangle points down from y and the lower one points up from the component's
    // bottom edge, whatever height was passed in.
    pointers.addTriangle(px, py, px + s, py + s, px + 2.0f * s, py);
    pointers.addTriangle(px, bottom, px + s, bottom - s, px + 2.0f * s, bottom);

    g.setColour(juce::Colours::white.withAlpha(0.75f));
    g.fillPath(pointers);
    g.setColour(juce::Colours::black.withAlpha(0.75f));
    g.strokePath(pointers, juce::PathStrokeType(1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

SxSliderLabelComp::SxSliderLabelComp() : juce::Label({}, {}) {}

SxSliderLookAndFeel* getSharedSliderLookAndFeel()
{
    // Kept for the rest of the run: sliders everywhere hold plain pointers.
    static auto* shared = new SxSliderLookAndFeel();
    return shared;
}
