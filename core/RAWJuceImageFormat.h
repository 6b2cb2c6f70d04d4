#pragma once

#include "SxImageFileFormat.h"

// "JRA": the rows of a framework software image as they lie in memory.
// Header: the bytes "JRA", then width, height and a has-alpha flag as 32-bit
// little-endian integers (flag 0: RGB rows, otherwise premultiplied ARGB rows).
// Each row is padded to a multiple of 4 bytes. Used by the disk image cache.
class RAWJuceImageFormat : public SxImageFileFormat
{
public:
    juce::String getFormatName() override { return "JRA"; }
    bool canUnderstand(juce::InputStream& input) override;
    bool usesFileExtension(const juce::File& file) override;

    // Refuses empty or over-limit sizes before allocating, and gives a null
    // image unless every row arrives.
    juce::Image decodeImageWithReason(juce::InputStream& input, juce::String& failureReason) override;

    // Single-channel images are stored as ARGB so that they read back.
    bool writeImageToStream(const juce::Image& image, juce::OutputStream& output) override;

    static int lineStrideFor(juce::Image::PixelFormat format, int width) noexcept;
};
