/*
 * Checks the in-place random scatter of pixels for colour images and for masks. Each test scatters
 * copies and holds them against the untouched original, since the functions overwrite the raster
 * they are given. Equal seeds must agree, another seed must differ, and distances that are zero,
 * negative, not finite or far too large must leave the raster unchanged.
 */
#include "imaging/texture/SxScatterPixels.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

namespace scatter_pixels_test
{
    // Multiplying by an odd number modulo 2^32 maps different inputs to different results, so
    // every pixel gets a unique word and any move can be seen.
    SxImageRgbaBytes numberedImage(int w, int h)
    {
        SxImageRgbaBytes image(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixel((uint32_t) (y * w + x) * 2654435761u, x, y);
        return image;
    }

    // The generator is seeded with a constant, so two calls with the same size return the same
    // bytes. The last check in this group relies on that to rebuild its original.
    SxImageAlphaByte noiseMask(int w, int h)
    {
        SxImageAlphaByte mask(w, h);
        std::mt19937 random(13);
        for (int i = 0; i < w * h; ++i)
            mask.pixels[i] = (uint8_t) random();
        return mask;
    }

    // Only the size of a sets how much is compared; b must have at least as many pixels. The
    // callers pass masks of equal size.
    bool sameMask(const SxImageAlphaByte& a, const SxImageAlphaByte& b)
    {
        return std::equal(a.pixels, a.pixels + (size_t) a.width * a.height, b.pixels);
    }


TEST(ScatterPixels, SameSeedGivesTheSameScatter)
{
    const SxImageRgbaBytes source = numberedImage(31, 23);
    SxImageRgbaBytes a(source), b(source), other(source);
    scatterPixelsRgba(a, 4.0f, 7);
    scatterPixelsRgba(b, 4.0f, 7);
    scatterPixelsRgba(other, 4.0f, 8);
    EXPECT_TRUE(a.isEqualTo(b));
    EXPECT_FALSE(a.isEqualTo(source));
    EXPECT_FALSE(a.isEqualTo(other));

    // Every pixel afterwards is one of the original pixels.
    std::vector<uint32_t> originals;
    // The sorted list allows a binary search for each result pixel. This tests membership, not
    // counts: an original may appear twice or vanish, but a blended or invented value fails.
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x)
            originals.push_back(source.getPixel(x, y));
    std::sort(originals.begin(), originals.end());
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            ASSERT_TRUE(std::binary_search(originals.begin(), originals.end(), a.getPixel(x, y)));

    const SxImageAlphaByte maskSource = noiseMask(31, 23);
    SxImageAlphaByte m1(maskSource), m2(maskSource);
    scatterPixels(m1, 3.0f, 99);
    scatterPixels(m2, 3.0f, 99);
    EXPECT_TRUE(sameMask(m1, m2));
    EXPECT_FALSE(sameMask(m1, maskSource));
}

TEST(ScatterPixels, NoDistanceOrABadOneLeavesTheRasterUnchanged)
{
    for (float distance : { 0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        // The rasters are rebuilt for every distance, so a change made by one case cannot hide in
        // the next.
        const SxImageRgbaBytes source = numberedImage(17, 12);
        SxImageRgbaBytes image(source);
        scatterPixelsRgba(image, distance, 5);
        EXPECT_TRUE(image.isEqualTo(source)) << distance;

        const SxImageAlphaByte maskSource = noiseMask(17, 12);
        SxImageAlphaByte mask(maskSource);
        scatterPixels(mask, distance, 5);
        EXPECT_TRUE(sameMask(mask, maskSource)) << distance;
    }
    // Offsets far beyond the raster all land outside it and are dropped.
    SxImageRgbaBytes far = numberedImage(9, 8);
    // 1e30 is finite and positive, so it is not one of the bad distances above. It is also far
    // beyond the range of int, where a direct conversion of such an offset would be undefined.
    scatterPixelsRgba(far, 1.0e30f, 1);
    EXPECT_TRUE(far.isEqualTo(numberedImage(9, 8)));
    SxImageAlphaByte farMask = noiseMask(9, 8);
    scatterPixels(farMask, 1.0e30f, 1);
    EXPECT_TRUE(sameMask(farMask, noiseMask(9, 8)));
}
}
