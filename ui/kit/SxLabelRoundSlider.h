#pragma once

#include "ui/kit/SxMultiSlider.h"

class SxColorPicker;
class SxOffsetControl;

// A captioned rotary slider.
class SxLabelRoundSlider : public SxSlider
{
public:
    SxLabelRoundSlider(const juce::String& componentName, juce::Component* popupParent, const juce::String& caption);
};

// A captioned slider with a direction pad and a colour chip. The bound
// colour is not owned; without one the chip writes nothing.
class SxLabelSliderColorPickerRoundSlider : public SxSlider, public SxColorPickerCallback
{
public:
    SxLabelSliderColorPickerRoundSlider(const juce::String& componentName, juce::Component* popupParent,
                                        const juce::String& caption, uint32_t* colour, bool inWindow);

    SxControlChangedCallback* controlChangedCallback = nullptr;

    void setColourPointer(uint32_t* colour) noexcept { boundColour = colour; }
    void colourChanged(juce::Component* picker, uint32_t packedColour) override;
    void updateComponent() override;

    SxOffsetControl* getOffsetControl() const noexcept { return offsetControl; }
    SxColorPicker* getPicker() const noexcept { return picker; }

private:
    SxOffsetControl* offsetControl = nullptr;
    SxColorPicker* picker = nullptr;
    uint32_t* boundColour = nullptr;
};

// A captioned slider with a direction pad and two colour chips; each chip's
// colour goes to its own bound colour, and the owner is told with the chip.
class SxLabelSliderDualColorPickerRoundSlider : public SxSlider, public SxColorPickerCallback
{
public:
    SxLabelSliderDualColorPickerRoundSlider(const juce::String& componentName, juce::Component* popupParent,
                                            const juce::String& caption, uint32_t* firstColour,
                                            uint32_t* secondColour, bool inWindow);

    SxControlChangedCallback* controlChangedCallback = nullptr;

    void setColourPointer(uint32_t* colour) noexcept { firstColour = colour; }
    void setSecondColourPointer(uint32_t* colour) noexcept { secondColour = colour; }
    void colourChanged(juce::Component* picker, uint32_t packedColour) override;
    void updateComponent() override;

    SxOffsetControl* getOffsetControl() const noexcept { return offsetControl; }
    SxColorPicker* getPicker() const noexcept { return firstPicker; }
    SxColorPicker* getSecondPicker() const noexcept { return secondPicker; }

private:
    SxOffsetControl* offsetControl = nullptr;
    SxColorPicker* firstPicker = nullptr;
    SxColorPicker* secondPicker = nullptr;
    uint32_t* firstColour = nullptr;
    uint32_t* secondColour = nullptr;
};
