/*
 * Declares slider rows whose colour pickers write straight into the caller's packed colours. The
 * colour pointers are borrowed and must stay valid while the row holds them, since a pick writes
 * through them and a refresh uses them again. Rebinding a pointer only stores it, so
 * updateComponent has to follow before the picker can show the new colour.
 */
#pragma once

#include "ui/kit/SxMultiSlider.h"

class SxColorPicker;

// A captioned slider with a colour chip at its right. Disabling the row
// reaches its slider only; the chip stays usable.
class SxColorChipSelectionSlider : public SxSlider, public SxColorPickerCallback
{
public:
    // compact starts the slider at 60 px instead of 5 and raises it and the picker by 10 px.
    SxColorChipSelectionSlider(const juce::String& componentName, juce::Component* popupParent,
                               const juce::String& caption, uint32_t* colour, bool inWindow, bool compact);

    // Null until the owner sets it, and then told of a pick after the bound colour has been
    // written.
    SxControlChangedCallback* controlChangedCallback = nullptr;

    void setColourPointer(uint32_t* colour) noexcept { boundColour = colour; }
    void colourChanged(juce::Component* picker, uint32_t packedColour) override;
    void updateComponent() override;
    SxColorPicker* getPicker() const noexcept { return picker; }

private:
    // Set by the constructor and dereferenced without a check in updateComponent.
    SxColorPicker* picker = nullptr;
    uint32_t* boundColour = nullptr;
};

// Two captioned sliders and a colour chip.
class SxColorChipDualSelectionSlider : public SxMultiSlider, public SxColorPickerCallback
{
public:
    SxColorChipDualSelectionSlider(const juce::String& componentName, juce::Component* popupParent,
                                   const juce::String& caption, const juce::String& secondCaption, uint32_t* colour,
                                   bool inWindow);

    SxControlChangedCallback* controlChangedCallback = nullptr;

    void setColourPointer(uint32_t* colour) noexcept { boundColour = colour; }
    // Index 1 is the second slider, which the constructor adds through addSlider; the bound colour
    // is not touched.
    void setSecondValuePointer(float* value) { bindSlider(1, value); }
    void colourChanged(juce::Component* picker, uint32_t packedColour) override;
    void updateComponent() override;
    SxColorPicker* getPicker() const noexcept { return picker; }

private:
    SxColorPicker* picker = nullptr;
    uint32_t* boundColour = nullptr;
};

// A captioned slider with two colour chips, each writing its own colour.
class SxTwoColorChipSelectionSlider : public SxSlider, public SxColorPickerCallback
{
public:
    SxTwoColorChipSelectionSlider(const juce::String& componentName, juce::Component* popupParent,
                                  const juce::String& caption, uint32_t* firstColour, uint32_t* secondColour,
                                  bool inWindow);

    SxControlChangedCallback* controlChangedCallback = nullptr;

    void setColourPointer(uint32_t* colour) noexcept { firstColour = colour; }
    void setSecondColourPointer(uint32_t* colour) noexcept { secondColour = colour; }
    void colourChanged(juce::Component* picker, uint32_t packedColour) override;
    void updateComponent() override;
    SxColorPicker* getPicker() const noexcept { return firstPicker; }
    SxColorPicker* getSecondPicker() const noexcept { return secondPicker; }

private:
    // Compared with the reporting component in colourChanged to choose which colour is written.
    SxColorPicker* firstPicker = nullptr;
    SxColorPicker* secondPicker = nullptr;
    uint32_t* firstColour = nullptr;
    uint32_t* secondColour = nullptr;
};
