#pragma once

#include "ui/kit/ColorHistoryChangedCallback.h"

// Told the palette the user chose in the palette chooser: its name and colours.
class SxColorPaletteListCallback
{
public:
    virtual ~SxColorPaletteListCallback() = default;
    virtual void paletteChosen(juce::String name, SxColourList colours) { juce::ignoreUnused(name, colours); }
};
