#pragma once

#include "core/SxPropertySet.h"

#include <juce_core/juce_core.h>

// The settings form of a built-in preset: the four bytes "VER2" followed
// directly by the property-set byte stream (little-endian 32-bit pair count,
// then NUL-terminated UTF-8 keys and values).
struct PresetResourceV2
{
    static bool hasTag(const void* data, size_t size) noexcept;

    // The bytes of a resource holding the set's pairs.
    static juce::MemoryBlock write(const SxPropertySet& settings);

    // Fills settings from the stream after the tag; false (settings left
    // empty) when the tag is missing.
    static bool read(const void* data, size_t size, SxPropertySet& settings);
};
