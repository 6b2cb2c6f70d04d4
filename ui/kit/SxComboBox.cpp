#include "SxComboBox.h"

namespace
{
    const juce::Colour comboGrey(65, 65, 65);
    constexpr int bubbleBackgroundColourId = 0x1000af0;
}

SxComboBox::SxComboBox(const juce::String& componentName, int maximumHeight, bool preview)
    : juce::ComboBox(componentName),
      maximumPopupHeight(maximumHeight),
      fontPreview(preview),
      look(std::make_unique<SxComboBoxLookAndFeel>())
{
    look->setFontPreview(preview);
    setLookAndFeel(look.get());

    setColour(juce::ComboBox::backgroundColourId, comboGrey);
    setColour(juce::ComboBox::textColourId, juce::Colours::white);
    setColour(bubbleBackgroundColourId, comboGrey);

    look->setColour(juce::PopupMenu::backgroundColourId, comboGrey);
    look->setColour(juce::PopupMenu::highlightedBackgroundColourId, juce::Colour(119, 119, 119));
    look->setColour(juce::PopupMenu::textColourId, juce::Colours::white);
    look->setColour(juce::ComboBox::arrowColourId, juce::Colour(180, 180, 180));

    // Choices made in the pop-up list become the last selected id as well.
    addListener(this);
}

SxComboBox::~SxComboBox()
{
    removeListener(this);
    setLookAndFeel(nullptr);
}

void SxComboBox::setSelectedId(int newItemId, juce::NotificationType notification)
{
    juce::String text;
    for (int i = 0; i < getNumItems(); ++i)
        if (getItemId(i) == newItemId)
            text = getItemText(i);

    if (newItemId == lastSelectedId && getText() == text)
        return;

    const bool announce = lastSelectedId != 0;
    lastSelectedId = newItemId;
    juce::ComboBox::setSelectedId(newItemId, announce ? notification : juce::dontSendNotification);
}

void SxComboBox::comboBoxChanged(juce::ComboBox*)
{
    const int shown = getSelectedId();
    if (shown != 0)
        lastSelectedId = shown;
}
