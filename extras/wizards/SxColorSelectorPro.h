/*
 * Declares a colour panel that joins a selector, channel sliders, history swatches and a palette
 * menu in one object. Selector broadcasts, slider moves, button clicks, history changes and the
 * menu's callbacks all arrive here through the listener bases. Handlers share the history, owner
 * and bound-colour pointers given to the constructor, so those objects must stay valid while the
 * panel may use them.
 */
#pragma once

#include "extras/wizards/SxColorPaletteListCallback.h"
#include "ui/kit/ColorHistoryChangedCallback.h"
#include "ui/kit/SxComponent.h"
#include "ui/kit/SxNamingDialog.h"
#include "extras/wizards/SxPaletteMenu.h"
#include "ui/kit/SxPopoverComboBox.h"

#include <memory>

class ColorHistoryAddon;
class SxColorButton;
class SxColourSelectorBase;
class SxLabelSliderPro;
class SxSliderLookAndFeel;

// A colour selector with red, green and blue number sliders and the 14
// newest history colours. Every change lands in the bound colour and is
// told to the owner once the selector has broadcast it.
class SxColorSelectorPro : public SxComponent,
                           public juce::ChangeListener,
                           public juce::Slider::Listener,
                           public juce::Button::Listener,
                           public ColorHistoryChangedCallback,
                           public SxPopoverComboBoxCallback,
                           public SxNamingDialogCallback,
                           public SxColorPaletteListCallback
{
public:
    static constexpr int swatchCount = 14;

    // History, owner and bound colour are not owned; the flags are the
    // selector's (1 alpha, 2 preview, 4 sliders, 8 colour space).
    SxColorSelectorPro(const juce::String& componentName, ColorHistoryAddon* history, SxControlChangedCallback* owner,
                       uint32_t* boundColour, int selectorFlags, int edgeGap, int gapAroundColourSpace);
    // Defined out of line because unique_ptr needs the full SxSliderLookAndFeel type to delete it,
    // and this header just forward-declares it.
    ~SxColorSelectorPro() override;

    virtual void setHistoryColours(const SxColourList& colours);

    void updateComponent() override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void sliderValueChanged(juce::Slider* slider) override;
    void buttonClicked(juce::Button* button) override;
    // The name is ignored; the using-declaration below keeps the base's other overloads visible,
    // which this override would hide.
    void nameChosen(const juce::String& name, SxNamingDialog* dialog) override { juce::ignoreUnused(name, dialog); }
    using SxNamingDialogCallback::nameChosen;

    SxColourSelectorBase* getSelector() const noexcept { return selector; }
    // juce::Array returns a null pointer for an index outside its filled range, so callers must
    // test the result.
    SxLabelSliderPro* getChannelSlider(int index) const noexcept { return channelSliders[index]; }
    SxColorButton* getSwatch(int index) const noexcept { return swatches[index]; }
    juce::Button* findButton(const juce::String& name) const;
    SxPaletteMenu& getMenu() noexcept { return menu; }

private:
    uint32_t entry(int index) const;
    void tellOwner();

    ColorHistoryAddon* history = nullptr;
    // JUCE components must not outlive a look-and-feel they still use, and members are destroyed
    // before the SxComponent base.
    std::unique_ptr<SxSliderLookAndFeel> selectorLook;
    SxColourSelectorBase* selector = nullptr;
    SxControlChangedCallback* owner = nullptr;
    uint32_t* boundColour = nullptr;
    juce::Array<SxColorButton*> swatches;
    juce::Array<SxLabelSliderPro*> channelSliders;
    juce::Button* loadButton = nullptr;
    juce::Button* removeButton = nullptr;
    float channelValues[3] = { 0.0f, 0.0f, 0.0f };
    bool historyColourPicked = false;
    // Declared last, so it is built after the members above and destroyed before them.
    SxPaletteMenu menu { *this, *this };
};
