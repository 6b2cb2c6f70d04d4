#pragma once

#include "SxImageRgbaBytes.h"

#include <juce_core/juce_core.h>

// Encoded images registered by name at start-up (for example by the extra
// tools' art). Entries are only appended, and their bytes must stay valid for
// the whole run; lookups take the first entry with an equal name (case counts).
class NamedImageStore
{
public:
    void addEntry(const juce::String& name, const void* data, int numBytes);
    int getNumEntries() const;

    // True when an entry of that name exists; data and numBytes are then its
    // bytes (which may be empty).
    bool findEntry(const juce::String& name, const void*& data, int& numBytes) const;

    // The entry decoded into a new raster; null when missing, empty or undecodable.
    SxImageRgbaBytes* loadImage(const juce::String& name) const;

private:
    juce::StringArray names;
    juce::Array<int> byteCounts;
    juce::Array<const void*> dataPointers;
    juce::CriticalSection lock;
};

// The process-wide store, created empty on first use.
NamedImageStore& getNamedImageStore();
