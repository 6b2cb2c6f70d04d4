#pragma once

#include "core/SxPropertySet.h"

#include <juce_core/juce_core.h>

// The text form of nested settings: a child set stored as its plist XML text
// under a key of its parent, and read back from there.

// A set filled from the plist text under key; empty when the key is absent or
// its text is not readable plist XML (any root element is accepted).
SxPropertySet readChildSetFromText(const juce::PropertySet& parent, const juce::String& key);
// Stores the child's plist XML text under key.
void writeChildSetAsText(const SxPropertySet& child, juce::PropertySet& parent, const juce::String& key);

// The numbered entries that saved data really holds: every i with
// firstIndex <= i < firstIndex + storedCount for which the set has the key
// prefix + i, ascending. Counts read from files are not trusted: a huge or
// negative count costs nothing beyond the keys present.
juce::Array<int> findStoredIndices(const juce::PropertySet& set, const juce::String& prefix,
                                   int storedCount, int firstIndex);

// Keys of a layer stack in a property set.
namespace LayerStackKeys
{
    inline const char* const layerCount = "LayerCount";
    inline const char* const selectedLayer = "SelectedLayer";
    inline const char* const activeUndoLayer = "ActiveUndoLayer";

    juce::String className(int index);
    juce::String effectDictionary(int index);
    juce::String subLayerCount(int index);
    juce::String subLayerPrefix(int index);   // "SubLayerClassName" + index + "Sub"
    juce::String subLayerClassName(int index, int subIndex);
    juce::String subLayerEffectDictionary(int index, int subIndex);
}
