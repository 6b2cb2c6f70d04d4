#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// The owner of a history strip, told what the user asks of the history.
class ColorHistoryComponentCallback
{
public:
    virtual ~ColorHistoryComponentCallback() = default;
    // Kept for owners that want it; no strip calls it.
    virtual void historyStripNotification() {}
    virtual void addCurrentColour() {}
    virtual void removeCurrentColour() {}
    virtual void historyColourChosen(uint32_t packedColour) { juce::ignoreUnused(packedColour); }
};
