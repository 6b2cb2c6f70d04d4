#pragma once

#include "ui/kit/SxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class SxImageButton;
class SxLabelSegmentController;
class SxPanelComponent;

// The "Settings" pop-up: the image quality (Low, Medium, High) kept in the
// frame's main settings, a button that rebuilds the built-in presets and a
// Done button. The owner sizes it, builds it and may listen for its end.
class SxPreferenceController : public SxComponent, public SxControlChangedCallback, public juce::Button::Listener
{
public:
    static constexpr const char* imageQualityKey = "sxPreferenceControllerImageQuality";
    static constexpr const char* closeButtonName = "sxPreferenceControllerCloseButton";
    static constexpr const char* rebuildButtonName = "rebuildButton";
    enum ImageQuality
    {
        lowQuality = 0,
        mediumQuality = 1,
        highQuality = 2
    };

    SxPreferenceController();
    ~SxPreferenceController() override;

    // --- Own operations, in slot order ---
    // Builds inside the current bounds and takes the keyboard focus.
    virtual void buildPanel();
    // Stores the image quality, then tells the owner, passing the clicked control.
    virtual void finish(juce::Component* clicked);

    // The stored image quality; 2 when missing, not a number or out of range.
    static int readImageQuality();

    // Told when the panel is finished; not owned, may be null.
    SxControlChangedCallback* ownerCallback = nullptr;

    int getImageQuality() const noexcept { return imageQuality; }
    SxPanelComponent* getPanel() const noexcept { return panel; }
    SxLabelSegmentController* getQualityChoice() const noexcept { return qualityChoice; }
    SxImageButton* getRebuildButton() const noexcept { return rebuildButton; }
    SxImageButton* getDoneButton() const noexcept { return doneButton; }

    // The image quality choice.
    void controlChanged(juce::Component* control) override;
    void buttonClicked(juce::Button* button) override;
    // Escape acts as Done.
    bool keyPressed(const juce::KeyPress& key) override;

private:
    void storeImageQuality();
    SxImageButton* addImageButton(const juce::String& name, const juce::Image& normal, const juce::Image& down);
    static void addButtonLabel(SxImageButton& button, const juce::String& name, const juce::String& text);

    int imageQuality = highQuality;
    SxImageButton* doneButton = nullptr;
    SxPanelComponent* panel = nullptr;
    SxLabelSegmentController* qualityChoice = nullptr;
    SxImageButton* rebuildButton = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxPreferenceController)
};
