#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// The bound on anything the program inflates from a file ("CPRP" property
// files, the compressed settings form). The largest legitimate payload is a
// property set holding one image of the pixel limit as base-64 text (4 bytes
// a pixel, 4/3 for the text) plus room for its other keys; a stream that
// inflates past that is refused as a whole instead of filling memory.
namespace SxInflationLimit
{
    constexpr int64_t roomForOtherKeys = 16LL * 1024 * 1024;

    // Follows SxPixelLimit (tests that lower it lower this too).
    int64_t getMaxInflatedBytes() noexcept;

    // Inflates the zlib stream from its current position into block. A
    // damaged or cut stream gives what came before the damage. False (block
    // emptied, failureReason set when given) once the bound would be passed.
    bool inflate(juce::InputStream& compressed, juce::MemoryBlock& block, juce::String* failureReason = nullptr);
}
