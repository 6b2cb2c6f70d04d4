/*
 * Gives the raster its bounds and row arithmetic; callers reach the floats through getRow or the
 * public pixels, and neither of these checks anything.
 */
#pragma once

#include "SxGeometry.h"
#include "SxSmartPtr.h"

#include <cstddef>
#include <cstdint>

// A raster of four floats a pixel (16 bytes), rows packed.
class SxImageRgbaFloat : public SxSmartPtr
{
public:
    SxImageRgbaFloat();
    SxImageRgbaFloat(int width, int height);
    SxImageRgbaFloat(const SxImageRgbaFloat& other);
    SxImageRgbaFloat& operator=(const SxImageRgbaFloat&) = delete;
    ~SxImageRgbaFloat() override;

    SxImageRgbaFloat* clone() const;
    bool isValid() const noexcept { return pixels != nullptr && width > 0 && height > 0; }
    // False for every point of an empty raster, whose sides are 0.
    bool isInside(int x, int y) const noexcept { return x >= 0 && y >= 0 && x < width && y < height; }

    struct Pixel { float v[4] = { 0, 0, 0, 0 }; };

    Pixel getPixel(int x, int y) const noexcept;
    void readPixelIfInside(float* out, int x, int y) const noexcept;
    void setPixel(float a, float b, float c, float d, int x, int y) noexcept;
    // Counts in floats, not bytes: in a raster 10 wide, row 2 starts at float 80. The row must lie
    // inside the raster and pixels must not be null.
    float* getRow(int y) const noexcept { return pixels + (size_t) y * (size_t) width * 4; }

    void clear() noexcept;
    void copyPixelsFrom(const SxImageRgbaFloat& source) noexcept;
    // Copies the source rectangle to dest; clipped to both rasters.
    void copyRectFrom(const SxImageRgbaFloat& source, const SxRect& rect, const SxPoint& dest) noexcept;

    float* pixels = nullptr;
    int width = 0;
    int height = 0;
    // Tells the destructor whether to free pixels; allocate sets it.
    bool ownsPixels = false;

private:
    bool allocate(int newWidth, int newHeight);
};
