/*
 * Makes small A, R, G, B rasters by formula and reads single pixels back out of them. The filled
 * image is the base that the spike and the red square then paint over, while step, stripes and
 * rings pass a level function to one shared grey generator. Pixels are reached through getRow(y)
 * plus x * 4, so nothing here relies on the distance between rows. Coordinates are not checked:
 * callers must keep them inside the image.
 */
#include "FilterTestImages.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace
{
    constexpr double twoPi = 2.0 * 3.14159265358979323846;

    template <typename LevelAt>
    RasterPtr makeGreyImage(int width, int height, double noise, uint32_t seed, LevelAt levelAt)
    {
        RasterPtr image(new SxImageRgbaBytes(width, height));
        std::mt19937 random(seed);
        // At zero noise this range is empty and jitter is never drawn. A negative noise would
        // reverse the bounds, which the distribution does not allow.
        std::uniform_real_distribution<double> jitter(-noise, noise);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const double level = levelAt(x, y) + (noise > 0.0 ? jitter(random) : 0.0);
                // Rounded first, then clamped, so noise cannot wrap the byte: 228 + 40 gives 268
                // and is stored as 255.
                const auto grey = (uint8_t) std::clamp(std::lround(level), 0L, 255L);
                uint8_t* p = image->getRow(y) + (size_t) x * 4;
                p[0] = 255;
                p[1] = p[2] = p[3] = grey;
            }
        return image;
    }
}

RasterPtr makeFilledImage(int width, int height, uint8_t a, uint8_t r, uint8_t g, uint8_t b)
{
    RasterPtr image(new SxImageRgbaBytes(width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = image->getRow(y) + (size_t) x * 4;
            p[0] = a;
            p[1] = r;
            p[2] = g;
            p[3] = b;
        }
    return image;
}

RasterPtr makeSpikeImage(int width, int height, int x, int y)
{
    auto image = makeFilledImage(width, height, 255, 0, 0, 0);
    uint8_t* p = image->getRow(y) + (size_t) x * 4;
    p[1] = p[2] = p[3] = 255;
    return image;
}

RasterPtr makeRedSquareImage(int width, int height, int left, int top, int side)
{
    auto image = makeFilledImage(width, height, 0, 0, 0, 0);
    for (int y = top; y < top + side; ++y)
        for (int x = left; x < left + side; ++x)
        {
            uint8_t* p = image->getRow(y) + (size_t) x * 4;
            p[0] = 255;
            p[1] = 255;
        }
    return image;
}

RasterPtr makeStepImage(int width, int height, int edgeColumn, uint8_t leftLevel, uint8_t rightLevel)
{
    return makeGreyImage(width, height, 0.0, 0,
                         [&](int x, int) { return (double) (x < edgeColumn ? leftLevel : rightLevel); });
}

RasterPtr makeStripeImage(int width, int height, double angle, double period, double noise, uint32_t seed)
{
    // Distance across the stripes: along the normal (-sin, cos) of their direction.
    const double nx = -std::sin(angle), ny = std::cos(angle);
    return makeGreyImage(width, height, noise, seed, [&](int x, int y) {
        // At angle 0 the normal is (0, 1), so the level depends on y alone; with period 8, row 2
        // gets sin(pi / 2) and level 228.
        return 128.0 + 100.0 * std::sin(twoPi * (nx * x + ny * y) / period);
    });
}

RasterPtr makeRingImage(int width, int height, double period, double noise, uint32_t seed)
{
    // For width 40 the centre falls on pixel 20; for 41 it is 20.5, between two pixels.
    const double cx = width / 2.0, cy = height / 2.0;
    return makeGreyImage(width, height, noise, seed, [&](int x, int y) {
        return 128.0 + 100.0 * std::sin(twoPi * std::hypot(x - cx, y - cy) / period);
    });
}

const uint8_t* pixelAt(const SxImageRgbaBytes& image, int x, int y)
{
    return image.getRow(y) + (size_t) x * 4;
}

int channelAt(const SxImageRgbaBytes& image, int x, int y, int channel)
{
    return pixelAt(image, x, y)[channel];
}
