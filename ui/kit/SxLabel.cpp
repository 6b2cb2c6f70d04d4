#include "ui/kit/SxLabel.h"

SxLabel::SxLabel(const juce::String& componentName, const juce::String& labelText)
{
    setName(componentName);
    setText(labelText, juce::dontSendNotification);
}

SxLabel::~SxLabel()
{
    // The framework owns its own text editor; it must go before the kit's
    // delete-all-children so it is not deleted twice.
    hideEditor(true);
    deleteAllChildren();
}

int SxLabel::getPreferredWidth()
{
    const int textWidth = (int) getFont().getStringWidthFloat(getText());
    return textWidth + getBorderSize().getLeft();
}
