#pragma once

#include "extras/wizards/SxColorPaletteListCallback.h"
#include "ui/kit/ColorHistoryChangedCallback.h"
#include "ui/kit/EaseComponentAnimator.h"
#include "ui/kit/SxColorPickerCallback.h"
#include "ui/kit/SxColorSelector.h"
#include "ui/kit/SxComponent.h"
#include "ui/kit/SxNamingDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ColorHistoryAddon;
class SxColorButton;
class SxColorPaletteList;
class SxColorPicker;
class SxImageComponent;
class SxLabel;

// A captioned colour chip with the colour history below it: 27 swatches in
// three rows of nine, add and remove buttons, palettes loaded from and saved
// to files, and a reset. A swatch click makes its colour the bound colour; a
// marker frames the current swatch while the remove button is enabled.
class SxLabelColorPickerWithColorHistory : public SxComponent,
                                           public juce::Button::Listener,
                                           public SxColorPickerCallback,
                                           public ColorHistoryChangedCallback,
                                           public SxNamingDialogCallback,
                                           public SxColorPaletteListCallback,
                                           public juce::ColourSelectorDelegate
{
public:
    static constexpr int swatchCount = 27;

    // The history and the bound colour are not owned and must outlive the
    // row; the row registers as the history's listener until it goes.
    SxLabelColorPickerWithColorHistory(const juce::String& componentName, const juce::String& captionText,
                                       ColorHistoryAddon* history, uint32_t* boundColour, bool unused, bool inWindow);
    ~SxLabelColorPickerWithColorHistory() override;

    // Not owned; null at construction.
    SxControlChangedCallback* controlChangedCallback = nullptr;

    void setBoundColour(uint32_t* colour) noexcept { boundColour = colour; }

    virtual void openPaletteList();
    // Writes the history as the named palette; false (old files and label
    // kept) when the name is refused or a file cannot be written.
    virtual bool savePalette(const juce::String& name);

    void updateComponent() override;
    void buttonClicked(juce::Button* button) override;
    void colourChanged(juce::Component* picker, uint32_t packedColour) override;
    void colourHistoryChanged(SxColourList colours, bool userChange) override;
    void nameChosen(const juce::String& name, SxNamingDialog* dialog) override;
    using SxNamingDialogCallback::nameChosen;
    void paletteChosen(juce::String name, SxColourList colours) override;
    void closeColourSelector() override;

    SxColorPicker* getPicker() const noexcept { return picker; }
    SxColorButton* getSwatch(int index) const noexcept { return swatches[index]; }
    juce::Button* findButton(const juce::String& name) const;
    SxImageComponent* getMarker() const noexcept { return marker; }
    SxComponent* getSwatchContainer() const noexcept { return swatchContainer; }
    SxLabel* getPaletteLabel() const noexcept { return paletteLabel; }
    EaseComponentAnimator& getAnimator() noexcept { return animator; }
    SxColorPaletteList* getOpenPaletteList() const noexcept { return paletteList.getComponent(); }
    SxNamingDialog* getOpenNamingDialog() const noexcept { return namingDialog.getComponent(); }

    static const char* const paletteLabelPrefix; // "Color Palette : "

private:
    void addImageButton(const juce::String& name, const juce::String& normalArt, const juce::String& downArt,
                        const juce::String& boundsText, const juce::String& tooltip, bool keepProportions);
    void swatchClicked(int index);
    void askToReset();
    void resetConfirmed();
    void showMarkerAt(juce::Component& swatch);
    void hideMarker();
    void tellOwner();
    uint32_t entry(int index) const;

    ColorHistoryAddon* history = nullptr;
    uint32_t* boundColour = nullptr;
    SxColorPicker* picker = nullptr;
    juce::Array<SxColorButton*> swatches;
    juce::Button* removeButton = nullptr;
    SxImageComponent* marker = nullptr;
    SxComponent* swatchContainer = nullptr;
    SxLabel* paletteLabel = nullptr;
    EaseComponentAnimator animator;
    juce::Component::SafePointer<SxColorPaletteList> paletteList;
    juce::Component::SafePointer<SxNamingDialog> namingDialog;
};
