#pragma once

#include "core/SxImageRgbaBytes.h"

#include <array>
#include <cstdint>

using MosaicTestPixel = std::array<uint8_t, 4>; // A, R, G, B

inline MosaicTestPixel mosaicTestPixelAt(const SxImageRgbaBytes& image, int x, int y)
{
    MosaicTestPixel p {};
    image.getPixelBytes(p.data(), x, y);
    return p;
}

inline void fillMosaicTestImage(SxImageRgbaBytes& image, const MosaicTestPixel& pixel)
{
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.setPixelBytes(pixel.data(), x, y);
}

// A photo-like test image: smooth gradients under a bright disc, so that the
// mosaic finds both flat areas and strong edges.
inline SxImageRgbaBytes mosaicTestScene(int width, int height)
{
    SxImageRgbaBytes image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const int dx = x - width / 2, dy = y - height / 2;
            const bool disc = dx * dx + dy * dy < (height / 3) * (height / 3);
            const MosaicTestPixel p = { 255, (uint8_t) (disc ? 240 : x * 200 / width),
                                        (uint8_t) (disc ? 220 : y * 180 / height), (uint8_t) (disc ? 30 : 90) };
            image.setPixelBytes(p.data(), x, y);
        }
    return image;
}
