#pragma once

#include "SxImageFileFormat.h"

// PNG on the system libpng. Decoding keeps the pHYs resolution as "resX" and
// "resY" (dots per inch) and says in "originalImageHadAlpha" whether the file
// had an alpha channel or a tRNS chunk; every colour type and bit depth is
// read. Writing stores "resX" and "resY" (72 when absent) as a pHYs chunk.
class SxPngImageFormat : public SxImageFileFormat
{
public:
    juce::String getFormatName() override { return "PNG"; }
    bool canUnderstand(juce::InputStream& input) override;
    bool usesFileExtension(const juce::File& file) override;

    juce::Image decodeImageWithReason(juce::InputStream& input, juce::String& failureReason) override;
    bool writeImageToStream(const juce::Image& image, juce::OutputStream& output) override;
    // Converts a band of rows at a time, without the framework image.
    bool writeRasterToStream(const SxImageRgbaBytes& raster, const juce::NamedValueSet& properties,
                             juce::OutputStream& output) override;

    // Pixels per metre written for a resolution in dots per inch.
    static uint32_t pixelsPerMetreForDpi(float dotsPerInch) noexcept;
};
