#pragma once

#include "ui/kit/SxColorPickerCallback.h"
#include "ui/kit/SxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

class SxCheckbox;
class SxSettingsFile;
class SxLabelColorPicker;
class SxImageButton;
class SxThreeImageButton;

// The content of the preferences drop-down: where saved photos go by default,
// whether tooltips show, the canvas background colour, a button that rebuilds
// the built-in presets and a Done button. Every change is written into the
// frame's main settings file and saved at once; Done applies nothing. The
// owner sizes it (450 x 235); it owns all its controls.
class SxPreferenceComponent : public SxComponent,
                              public juce::Button::Listener,
                              public SxControlChangedCallback,
                              public SxColorPickerCallback
{
public:
    SxPreferenceComponent();
    ~SxPreferenceComponent() override;

    // "savePreferenceDoneButton" and "cancelPreferenceButton" go to the
    // frame's controlChanged (which closes the panel); "rebuildButton" asks
    // the frame to rebuild the default presets.
    void buttonClicked(juce::Button* button) override;
    // Stores the setting of the control that changed, saves and repaints.
    void controlChanged(juce::Component* control) override;

    // The packed canvas background colour bound to the colour row.
    uint32_t getBackgroundColour() const noexcept { return backgroundColour; }

    SxCheckbox* getImageLocationCheckbox() const noexcept { return imageLocationBox; }
    SxCheckbox* getSaveLocationCheckbox() const noexcept { return saveLocationBox; }
    SxCheckbox* getTooltipsCheckbox() const noexcept { return tooltipsBox; }
    SxLabelColorPicker* getColourRow() const noexcept { return colourRow; }
    SxImageButton* getRebuildButton() const noexcept { return rebuildButton; }
    SxThreeImageButton* getDoneButton() const noexcept { return doneButton; }

    // A settings value as a colour byte: out-of-range numbers are clamped,
    // text that is no number reads as 0.
    static juce::uint8 readColourByte(SxSettingsFile* settings, const juce::String& key, int fallback);

private:
    void buildBackdrop();
    void buildHeading();
    void buildLocationChoice(SxSettingsFile* settings);
    void buildTooltipsBox(SxSettingsFile* settings);
    void buildColourRow(SxSettingsFile* settings);
    void buildRebuildButton();
    void buildDoneButton();
    void chooseImageLocation(bool useImageLocation);
    void storeTooltipsSetting();
    void storeBackgroundColour();
    void saveAndRepaint();

    uint32_t backgroundColour = 0;
    SxCheckbox* imageLocationBox = nullptr;
    SxCheckbox* saveLocationBox = nullptr;
    SxCheckbox* tooltipsBox = nullptr;
    SxLabelColorPicker* colourRow = nullptr;
    SxImageButton* rebuildButton = nullptr;
    SxThreeImageButton* doneButton = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxPreferenceComponent)
};
