#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// Packed colours (bytes alpha, red, green, blue), newest first.
using SxColourList = juce::Array<uint32_t>;

// Told by the colour history after each change: a copy of the list, and
// whether the user changed it (add, remove, clear) or a palette replaced it.
class ColorHistoryChangedCallback
{
public:
    virtual ~ColorHistoryChangedCallback() = default;
    virtual void colourHistoryChanged(SxColourList colours, bool userChange) { juce::ignoreUnused(colours, userChange); }
};
