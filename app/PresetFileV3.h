#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// The layout of the current preset and project container:
//
//   offset 0   "VER3" (the LE 32-bit value 0x33524556)
//   offset 4   thumbnailOffset, LE i32: where the JPEG starts (12 + stream length)
//   offset 8   thumbnailLength, LE i32: JPEG bytes up to the end of the file
//   offset 12  the settings as a property-set byte stream
//   then       a 400 x 400 JPEG of the rendered picture
//
// The older "VER2" form is the tag followed by the byte stream alone.
struct PresetFileV3
{
    static constexpr int32_t tag = 0x33524556;        // "VER3"
    static constexpr int32_t olderTag = 0x32524556;   // "VER2"
    static constexpr int headerSize = 12;
    static constexpr int thumbnailSide = 400;
    static constexpr float thumbnailQuality = 0.85f;
    static constexpr int writeBufferSize = 16384;

    int32_t thumbnailOffset = 0;
    int32_t thumbnailLength = 0;

    // Reads the header; false when the stream does not start with "VER3".
    bool readHeader(juce::InputStream& input);
};
