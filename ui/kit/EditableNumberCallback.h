#pragma once

#include <juce_core/juce_core.h>

// Told by a number box when the user finishes typing: the typed text and
// its number clamped to the box's limits.
class EditableNumberCallback
{
public:
    virtual ~EditableNumberCallback() = default;
    // Return was pressed.
    virtual void numberEntered(const juce::String& text, int value) { juce::ignoreUnused(text, value); }
    // The box lost the keyboard focus while editing.
    virtual void numberEditEnded(const juce::String& text, int value) { juce::ignoreUnused(text, value); }
};
