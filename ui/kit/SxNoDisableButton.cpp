/*
 * Draws a label's background, text and outline in the label's own colours, with no lower alpha for
 * a disabled label. One shared instance serves the labels that need this.
 */
#include "ui/kit/SxNoDisableButton.h"

void SxNoDisableButton::drawLabel(juce::Graphics& g, juce::Label& label)
{
    g.fillAll(label.findColour(juce::Label::backgroundColourId));

    if (! label.isBeingEdited())
    {
        const auto font = getLabelFont(label);
        g.setColour(label.findColour(juce::Label::textColourId));
        g.setFont(font);

        const auto textArea = getLabelBorderSize(label).subtractedFrom(label.getLocalBounds());
        // Line count from height: 40 pixels with a 15-pixel font gives 2; jmax keeps one line in a
        // label lower than its font.
        g.drawFittedText(label.getText(), textArea, label.getJustificationType(),
                         juce::jmax(1, (int) ((float) label.getHeight() / font.getHeight())),
                         label.getMinimumHorizontalScale());

        g.setColour(label.findColour(juce::Label::outlineColourId));
    }
    else if (label.isEnabled())
    {
        g.setColour(label.findColour(juce::Label::outlineColourId));
    }

    g.drawRect(label.getLocalBounds());
}

SxNoDisableButton& getSharedNoDisableButton()
{
    static auto* look = new SxNoDisableButton();
    return *look;
}
