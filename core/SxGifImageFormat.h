#pragma once

#include "SxImageFileFormat.h"

// GIF through the framework's decoder, after our own walk over the header:
// the logical screen and first image descriptor must lie within the pixel
// limit, and a graphic control extension with a transparent index makes the
// image ARGB ("originalImageHadAlpha" true); without one it is RGB. Only the
// first frame is read. There is no GIF writer.
class SxGifImageFormat : public SxImageFileFormat
{
public:
    juce::String getFormatName() override { return "GIF"; }
    bool canUnderstand(juce::InputStream& input) override;
    bool usesFileExtension(const juce::File& file) override;

    juce::Image decodeImageWithReason(juce::InputStream& input, juce::String& failureReason) override;
    bool writeImageToStream(const juce::Image&, juce::OutputStream&) override { return false; }

private:
    juce::GIFImageFormat frameworkDecoder;
};
