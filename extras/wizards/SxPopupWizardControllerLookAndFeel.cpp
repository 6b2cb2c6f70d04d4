/*
 * Draws a label's background, wrapped text and outline, leaving the text out while the label is
 * being edited.
 */
#include "extras/wizards/SxPopupWizardControllerLookAndFeel.h"

void SxPopupWizardControllerLookAndFeel::drawLabel(juce::Graphics& g, juce::Label& label)
{
    g.fillAll(label.findColour(juce::Label::backgroundColourId));

    if (! label.isBeingEdited())
    {
        const float alpha = label.isEnabled() ? 1.0f : 0.5f;
        const auto font = getLabelFont(label);
        const auto border = label.getBorderSize();
        g.setColour(label.findColour(juce::Label::textColourId).withMultipliedAlpha(alpha));
        g.setFont(font);
        // The y argument is the first line's baseline, hence the ascent. The left border is taken
        // off twice: 200 wide with a border of 5 leaves 190.
        g.drawMultiLineText(label.getText(), border.getLeft(), (int) font.getAscent(),
                            label.getWidth() - 2 * border.getLeft());
    }

    g.setColour(label.findColour(juce::Label::outlineColourId));
    g.drawRect(label.getLocalBounds());
}
