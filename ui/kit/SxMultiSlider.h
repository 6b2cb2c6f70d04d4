#pragma once

#include "ui/kit/SxColorPickerCallback.h"
#include "ui/kit/SxSlider.h"

class SxColorPicker;

// Parts shared by the composite slider rows.
namespace SxSliderRowParts
{
    // A caption of the rows: 12-px plain, light grey, left, 190 x 23 at (0, 0)
    // unless resized, taking no clicks.
    juce::Label* addCaption(juce::Component& row, const juce::String& name, const juce::String& text);
    // A further slider with the kit's settings (0..1 by 0.01 at 0.5, no text
    // box, the value pop-up in popupParent as given, told on release), sized
    // to the row and added to it.
    SxSliderBase* addExtraSlider(SxComponent& row, const juce::String& name, juce::Component* popupParent);
    // A colour chip of the rows, reporting to the row, showing (135, 206, 250).
    SxColorPicker* addPicker(juce::Component& row, const juce::String& name, bool inWindow,
                             SxColorPickerCallback& callback);
    // Shows the bound colour in the chip; nothing without one.
    void showBoundColour(SxColorPicker& picker, const uint32_t* colour);
}

// A row of several sliders, the first being SxSlider's: listeners and
// enabling reach all of them, and updateComponent refreshes them all.
class SxMultiSlider : public SxSlider
{
public:
    SxMultiSlider(const juce::String& componentName, juce::Component* popupParent);
    ~SxMultiSlider() override;

    // Adds the owner's listener (not owned) to every slider of the row.
    void addSliderListenerToAll(juce::Slider::Listener* listener);
    void setSliderEnabled(bool shouldBeEnabled) override;
    void updateComponent() override;

    // All sliders, the first one first.
    juce::Array<SxSliderBase*> getSliders() const;

protected:
    SxSliderBase* addSlider(const juce::String& name, juce::Component* popupParent);
    // Binds the slider at index (0 is the first); ignored past the end.
    void bindSlider(int index, float* value);

    juce::Array<SxSliderBase*> extraSliders;
    juce::Array<juce::Slider::Listener*> addedListeners;
};
