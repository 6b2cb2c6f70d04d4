#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

class SxImageRgbaBytes;

// Framework pixel data (ARGB, premultiplied B, G, R, A in memory) holding its
// own premultiplied copy of a raster's pixels, made when it is constructed.
class ImageRGBAPixelData : public juce::ImagePixelData
{
public:
    // Copies and premultiplies the raster's pixels. The raster must be valid
    // (isValid()); check isValid() on the result: false when memory ran out.
    explicit ImageRGBAPixelData(const SxImageRgbaBytes& source);
    ~ImageRGBAPixelData() override;

    bool isValid() const noexcept { return pixelCopy != nullptr; }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override;
    // A copy of these pixels (including anything drawn into them).
    juce::ImagePixelData::Ptr clone() override;
    std::unique_ptr<juce::ImageType> createType() const override;
    void initialiseBitmapData(juce::Image::BitmapData& bitmap, int x, int y,
                              juce::Image::BitmapData::ReadWriteMode mode) override;

    const int pixelStride = 4;
    const int lineStride;
    uint8_t* pixelCopy = nullptr;
    // Not retained: only a note of where the pixels came from.
    const SxImageRgbaBytes* sourceRaster;

private:
    ImageRGBAPixelData(const ImageRGBAPixelData& other);
};

// Framework pixel data over a raster's own memory, which the raster's
// wrapAsJuceImage has already converted to premultiplied B, G, R, A. Owns
// nothing: the raster must outlive every image made over it.
class ImageRGBAPixelDataNoCopy : public juce::ImagePixelData
{
public:
    explicit ImageRGBAPixelDataNoCopy(SxImageRgbaBytes& source);
    ~ImageRGBAPixelDataNoCopy() override;

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override;
    // An independent software copy of the viewed pixels, so that changing
    // the copy never writes into the raster.
    juce::ImagePixelData::Ptr clone() override;
    std::unique_ptr<juce::ImageType> createType() const override;
    void initialiseBitmapData(juce::Image::BitmapData& bitmap, int x, int y,
                              juce::Image::BitmapData::ReadWriteMode mode) override;

    const int pixelStride = 4;
    const int lineStride;
    SxImageRgbaBytes* sourceRaster;
};
