#pragma once

#include "extras/wizards/SxColorPaletteListCallback.h"
#include "ui/kit/ColorHistoryChangedCallback.h"
#include "ui/kit/ColorHistoryComponentCallback.h"
#include "ui/kit/SxComponent.h"
#include "ui/kit/SxNamingDialog.h"
#include "extras/wizards/SxPaletteMenu.h"
#include "ui/kit/SxPopoverComboBox.h"

class ColorHistoryAddon;
class SxColorButton;

// A strip of the 14 newest history colours with add, remove and a
// load/save menu; it leaves every decision to its owner.
class ColorHistoryComponent : public SxComponent,
                              public juce::Button::Listener,
                              public SxPopoverComboBoxCallback,
                              public SxNamingDialogCallback,
                              public ColorHistoryChangedCallback,
                              public SxColorPaletteListCallback
{
public:
    static constexpr int swatchCount = 14;

    // Neither is owned; the strip is the history's listener until it goes.
    ColorHistoryComponent(const juce::String& componentName, ColorHistoryAddon* history,
                          ColorHistoryComponentCallback* owner);
    ~ColorHistoryComponent() override;

    virtual void setHistoryColours(const SxColourList& colours);
    virtual void openPaletteList();
    // The strip keeps no palette files: nothing is written.
    virtual void savePalette(const juce::String& name) { juce::ignoreUnused(name); }

    void updateComponent() override;
    void buttonClicked(juce::Button* button) override;
    void nameChosen(const juce::String& name, SxNamingDialog* dialog) override { juce::ignoreUnused(name, dialog); }
    using SxNamingDialogCallback::nameChosen;

    SxColorButton* getSwatch(int index) const noexcept { return swatches[index]; }
    juce::Button* findButton(const juce::String& name) const;
    SxPaletteMenu& getMenu() noexcept { return menu; }

private:
    uint32_t entry(int index) const;

    ColorHistoryAddon* history = nullptr;
    ColorHistoryComponentCallback* owner = nullptr;
    juce::Array<SxColorButton*> swatches;
    juce::Button* loadButton = nullptr;
    juce::Button* removeButton = nullptr;
    SxPaletteMenu menu { *this, *this };
};

// The strips' image buttons: the art's first image for normal and hover,
// the second pressed, stretched with the button.
juce::Button* sxAddHistoryImageButton(juce::Component& parent, juce::Button::Listener& listener,
                                      const juce::String& name, const juce::String& art, const juce::String& boundsText);
