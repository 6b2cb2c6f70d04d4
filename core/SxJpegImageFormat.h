#pragma once

#include "SxImageFileFormat.h"

// JPEG on the system libjpeg-turbo. Decoding (to a framework RGB image, or
// to an opaque raster; greyscale and CMYK files are converted) keeps the JFIF
// density as "resX"/"resY" (72 when the file gives none) and the first
// maxKeptMarkers APP0..APP15 and COM markers in file order as "markerCount",
// "Marker" + i (the code) and "MarkerData" + i (the payload as MemoryBlock
// base-64 text); later ones are read past.
// Writing puts them back: its own JFIF header carries the resolution, and the
// kept markers follow byte for byte, except old JFIF headers and Adobe
// colour-transform markers, which would contradict the new file.
class SxJpegImageFormat : public SxImageFileFormat
{
public:
    // 0..1; any negative value means the default quality, 0.85.
    void setQuality(float newQuality) noexcept { quality = newQuality; }
    float getQuality() const noexcept { return quality; }

    juce::String getFormatName() override { return "JPEG"; }
    bool canUnderstand(juce::InputStream& input) override;
    bool usesFileExtension(const juce::File& file) override;

    juce::Image decodeImageWithReason(juce::InputStream& input, juce::String& failureReason) override;
    // Decodes into the raster's own memory in its A, R, G, B order (no
    // framework image, no copy); the markers are only read when properties
    // are asked for.
    SxImageRgbaBytes* decodeRasterWithReason(juce::InputStream& input, juce::String& failureReason,
                                             juce::NamedValueSet* properties) override;
    bool writeImageToStream(const juce::Image& image, juce::OutputStream& output) override;
    // Converts a band of rows at a time, without the framework image.
    bool writeRasterToStream(const SxImageRgbaBytes& raster, const juce::NamedValueSet& properties,
                             juce::OutputStream& output) override;

    // The 16-bit JFIF density written for a resolution property: rounded to
    // the nearest integer, 72 for missing or unusable values.
    static int densityForResolution(const juce::var& resolution) noexcept;

    // Far more than a photo carries (an ICC profile takes at most 255); a file
    // of nothing but empty markers has hundreds of thousands.
    static constexpr int maxKeptMarkers = 1024;

private:
    float quality = -1.0f;
};
