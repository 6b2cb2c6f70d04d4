#pragma once

#include "../filters/FilterTestImages.h"

#include <cstdint>
#include <functional>

// Lowers the GL texture limit for the scope, so that test images need tiles.
class LoweredTextureLimit
{
public:
    explicit LoweredTextureLimit(int limit) { GPUImageOpenGLESContext::setMaxTextureSizeOverride(limit); }
    ~LoweredTextureLimit() { GPUImageOpenGLESContext::setMaxTextureSizeOverride(0); }
    LoweredTextureLimit(const LoweredTextureLimit&) = delete;
    LoweredTextureLimit& operator=(const LoweredTextureLimit&) = delete;
};

// Opaque image with a smooth gradient in every channel, large features and
// a few hard edges, plus seeded noise of +-noise levels.
inline RasterPtr makePhotoLikeImage(int width, int height, int noise, uint32_t seed)
{
    RasterPtr image(new SxImageRgbaBytes(width, height));
    uint32_t state = seed * 2654435761u + 1u;
    for (int y = 0; y < height; ++y)
    {
        uint8_t* row = image->getRow(y);
        for (int x = 0; x < width; ++x)
        {
            state = state * 1664525u + 1013904223u;
            const int n = noise > 0 ? (int) ((state >> 8) % (uint32_t) (2 * noise + 1)) - noise : 0;
            const double u = (double) x / width, v = (double) y / height;
            const bool edge = ((int) (u * 7.0) + (int) (v * 5.0)) % 2 == 0;
            const int r = (int) (40 + 150 * u) + (edge ? 40 : 0) + n;
            const int g = (int) (60 + 120 * v) + (edge ? 0 : 30) + n;
            const int b = (int) (200 - 140 * u * v) + n;
            uint8_t* p = row + (size_t) x * 4;
            p[0] = 255;
            p[1] = (uint8_t) juce::jlimit(0, 255, r);
            p[2] = (uint8_t) juce::jlimit(0, 255, g);
            p[3] = (uint8_t) juce::jlimit(0, 255, b);
        }
    }
    return image;
}

// The mean absolute colour difference of two images of one size over the
// two columns (vertical) or rows (horizontal) either side of a seam at `at`.
inline double meanSeamDifference(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b, int at, bool vertical)
{
    double sum = 0.0;
    long long count = 0;
    const int length = vertical ? a.height : a.width;
    for (int offset = -1; offset <= 0; ++offset)
        for (int i = 0; i < length; ++i)
        {
            const int x = vertical ? at + offset : i, y = vertical ? i : at + offset;
            for (int c = 1; c < 4; ++c)
            {
                sum += std::abs(channelAt(a, x, y, c) - channelAt(b, x, y, c));
                ++count;
            }
        }
    return count > 0 ? sum / (double) count : 0.0;
}

// Red at column x encodes x: a top whose columns can be told apart.
inline RasterPtr makeColumnCodedImage(int width, int height, int divisor)
{
    RasterPtr image(new SxImageRgbaBytes(width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = image->getRow(y) + (size_t) x * 4;
            p[0] = 255;
            p[1] = (uint8_t) ((x / divisor) % 256);
            p[2] = (uint8_t) (x * 255 / std::max(width - 1, 1));
            p[3] = 100;
        }
    return image;
}
