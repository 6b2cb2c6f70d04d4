#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

// Told by a colour picker when its colour changes: the picker's button and the
// chosen packed colour (bytes alpha, red, green, blue).
class SxColorPickerCallback
{
public:
    virtual void colourChanged(juce::Component* picker, uint32_t packedColour)
    {
        juce::ignoreUnused(picker, packedColour);
    }

protected:
    ~SxColorPickerCallback() = default;
};
