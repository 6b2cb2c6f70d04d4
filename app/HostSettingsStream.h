#pragma once

#include "core/SxPropertySet.h"

#include <juce_core/juce_core.h>

// The settings handed back with a photo in host kind 8: the tag "VER2" and the
// property-set byte stream, the layout of the built-in preset container (one
// writer serves both).
struct HostSettingsStream
{
    static juce::MemoryBlock write(const SxPropertySet& settings);

    // Replaces the file safely (temporary file, then rename); an existing
    // folder at the path is refused, never removed.
    static bool writeToFile(const SxPropertySet& settings, const juce::File& file, juce::String& failureReason);

    static bool read(const juce::MemoryBlock& data, SxPropertySet& settings);
};
