#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// The owner of a history strip, told what the user asks of the history.
class ColorHistoryComponentCallback
{
public:
    virtual ~ColorHistoryComponentCallback() = default;
    virtual void addCurrentColour() {}
    virtual void removeCurrentColour() {}
    virtual void historyColourChosen(uint32_t packedColour) { juce::ignoreUnused(packedColour); }
};
