#pragma once

#include "ui/kit/SxComboBoxCallback.h"
#include "ui/kit/SxComboBoxLookAndFeel.h"
#include "ui/kit/SxComponentCallbacks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The framework's combo box in the kit's dark colours, with a look of its own
// (owned, detached before it goes). The owner adds items with addItem and
// listens with a juce::ComboBox::Listener.
class SxComboBox : public juce::ComboBox,
                   public SxUpdateComponent,
                   private juce::ComboBox::Listener
{
public:
    // maximumPopupHeight: the tallest the pop-up list may be (-1: the display
    // area less 24); fontPreview: the list shows font names in their own face.
    SxComboBox(const juce::String& componentName, int maximumPopupHeight, bool fontPreview);
    ~SxComboBox() override;

    // Selects the item with that id (none when no item has it). Selecting the
    // shown id again does nothing; the first selection after construction
    // announces nothing, later ones announce with the given notification.
    void setSelectedId(int newItemId, juce::NotificationType notification = juce::sendNotificationAsync);

    int getMaximumPopupHeight() const noexcept { return maximumPopupHeight; }
    bool hasFontPreview() const noexcept { return fontPreview; }
    int getLastSelectedId() const noexcept { return lastSelectedId; }
    SxComboBoxLookAndFeel& getComboLook() noexcept { return *look; }

    void updateComponent() override {}

private:
    void comboBoxChanged(juce::ComboBox* box) override;

    int maximumPopupHeight;
    bool fontPreview;
    int lastSelectedId = 0;
    std::unique_ptr<SxComboBoxLookAndFeel> look;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxComboBox)
};
