/*
 * Paints a solid fill, a one-pixel bar and a round badge, each with a packed colour that is
 * unpacked at paint time. Setting a colour only stores it, so it appears at the next repaint. The
 * badge adds a text step: paint takes 90 % of the bounds as a box, searches for a font height that
 * fits it and centres the laid-out text there.
 */
#include "ui/kit/SxColorComponent.h"

SxColorComponent::SxColorComponent() = default;

void SxColorComponent::setColour(uint32_t colour) { packedColour = colour; }

void SxColorComponent::paint(juce::Graphics& g) { g.fillAll(sxUnpackColour(packedColour)); }

//==============================================================================
ScColorVerticalBar::ScColorVerticalBar() = default;

void ScColorVerticalBar::setColour(uint32_t colour) { packedColour = colour; }

void ScColorVerticalBar::paint(juce::Graphics& g)
{
    g.setColour(sxUnpackColour(packedColour));
    g.fillRect(juce::Rectangle<float>(0.0f, 0.0f, 1.0f, (float) getHeight()));
}

//==============================================================================
namespace
{
    const juce::String badgeText("13+");

    juce::TextLayout layoutBadge(float fontHeight, float maxWidth)
    {
        juce::AttributedString text;
        text.setJustification(juce::Justification::centred);
        text.append(badgeText, juce::Font(fontHeight), juce::Colours::white);
        juce::TextLayout layout;
        layout.createLayout(text, maxWidth);
        return layout;
    }
}

SxNotificationCircleComponent::SxNotificationCircleComponent() = default;

void SxNotificationCircleComponent::setColour(uint32_t colour) { packedColour = colour; }

float SxNotificationCircleComponent::fitBadgeFontHeight(float boxWidth, float boxHeight)
{
    // Shrink in 5 % steps from a very large height until the text fits in 95 %
    // of the box, never going to 7 px or below.
    int height = 3550;
    for (;;)
    {
        juce::Font font((float) height);
        const bool fits = font.getStringWidthFloat(badgeText) <= boxWidth * 0.95f
                          && font.getHeight() <= boxHeight * 0.95f;
        if (fits)
            break;
        // Truncation lowers the height by at least 1 each time, so the loop ends: 3550 goes to
        // 3372, and so on down to 8, whose next step would be 7. So 8 is the smallest result,
        // returned even when the text does not fit.
        const int next = (int) ((float) height * 0.95f);
        if (next <= 7)
            break;
        height = next;
    }
    return (float) height;
}

void SxNotificationCircleComponent::paint(juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    // Stays visible in the corners that the ellipse leaves open.
    g.fillAll(sxUnpackColour(packedColour));
    g.setColour(juce::Colour(255, 0, 0));
    g.fillEllipse(bounds);

    const float boxWidth = bounds.getWidth() * 0.9f;
    const float boxHeight = bounds.getHeight() * 0.9f;
    if (boxWidth <= 0.0f || boxHeight <= 0.0f)
        return;

    const auto layout = layoutBadge(fitBadgeFontHeight(boxWidth, boxHeight), boxWidth);
    // On a 100 px square the box is 90 high; text 40 high gets 25 above it plus the 5 px margin,
    // which leaves 30 px on either side.
    const float textTop = (boxHeight - layout.getHeight()) * 0.5f;
    layout.draw(g, juce::Rectangle<float>(bounds.getWidth() * 0.05f, bounds.getHeight() * 0.05f + textTop,
                                          boxWidth, layout.getHeight()));
}
