/*
 * Checks that colours are replaced through a 512 x 512 lookup image holding 64 squares, one for
 * each blue level. Generated tables with a known answer are applied to test images, and the output
 * is compared with the input, with swapped channels or with an untiled run. Alpha has to pass
 * through unchanged, and a lookup of another size or a NaN strength has to be refused without
 * touching the image.
 */
#include "OpsTestSupport.h"

#include "gpu/ops/ColourLookupOps.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    // Square k (row k / 8, column k % 8) of 64 x 64: red x / 63, green
    // y / 63, blue k / 63; swapped exchanges red and blue.
    RasterPtr makeLookup(bool swapRedAndBlue)
    {
        RasterPtr lookup(new SxImageRgbaBytes(512, 512));
        for (int k = 0; k < 64; ++k)
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                {
                    // Square 10 sits in row 1, column 2, so its first pixel is (128, 64).
                    uint8_t* p = lookup->getRow((k / 8) * 64 + y) + (size_t) ((k % 8) * 64 + x) * 4;
                    // Adding 31, half of 63 rounded down, rounds to the nearest byte: level 32
                    // gives 8191 / 63 = 130, where plain division would give 129.
                    const int red = (x * 255 + 31) / 63, green = (y * 255 + 31) / 63, blue = (k * 255 + 31) / 63;
                    p[0] = 255;
                    p[1] = (uint8_t) (swapRedAndBlue ? blue : red);
                    p[2] = (uint8_t) green;
                    p[3] = (uint8_t) (swapRedAndBlue ? red : blue);
                }
        return lookup;
    }
}

TEST(GpuColourLookupOps, IdentityKeepsAndSwapSwaps)
{
    GpuTestSession session;
    const auto identity = makeLookup(false);
    const auto input = makeNoiseImage(300, 200, 21);

    // The table has only 64 byte-rounded levels per channel, so looked-up colours get one level
    // more tolerance than strength 0.
    for (const auto& [strength, tolerance] : { std::pair { 0.0f, 1 }, { 0.5f, 2 }, { 1.0f, 2 } })
    {
        SCOPED_TRACE(strength);
        auto image = copyOf(*input);
        ASSERT_TRUE(applyColourLookupGpu(*image, *identity, strength));
        EXPECT_LE(maxByteDifference(*image, *input), tolerance);
    }

    const auto swap = makeLookup(true);
    auto swapped = copyOf(*input);
    ASSERT_TRUE(applyColourLookupGpu(*swapped, *swap, 1.0f));
    int worst = 0;
    for (int y = 0; y < input->height; ++y)
        for (int x = 0; x < input->width; ++x)
        {
            ASSERT_EQ(channelAt(*swapped, x, y, 0), channelAt(*input, x, y, 0)) << "alpha is kept";
            // Output red is compared with input blue and the reverse, while green must stay in
            // place.
            worst = std::max({ worst, std::abs(channelAt(*swapped, x, y, 1) - channelAt(*input, x, y, 3)),
                               std::abs(channelAt(*swapped, x, y, 2) - channelAt(*input, x, y, 2)),
                               std::abs(channelAt(*swapped, x, y, 3) - channelAt(*input, x, y, 1)) });
        }
    EXPECT_LE(worst, 2);
}

TEST(GpuColourLookupOps, FullBlueReadsTheLastSquareOnly)
{
    GpuTestSession session;
    // Every square a flat colour of its own; square 63 green 200.
    RasterPtr lookup(new SxImageRgbaBytes(512, 512));
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
        {
            const int k = (y / 64) * 8 + x / 64;
            uint8_t* p = lookup->getRow(y) + (size_t) x * 4;
            p[0] = 255;
            // The last square gets 63 * 4 = 252, which still fits a byte.
            p[1] = (uint8_t) (k * 4);
            p[2] = (uint8_t) (k == 63 ? 200 : 10);
            p[3] = 0;
        }
    // Blue 255 selects square 63 exactly. Any share of square 62, with green 10, would pull the
    // result below 200: an even blend would give 105. Red and green of the input don't matter, as
    // each square is flat.
    auto image = makeFilledImage(40, 30, 77, 130, 60, 255);
    ASSERT_TRUE(applyColourLookupGpu(*image, *lookup, 1.0f));
    EXPECT_NEAR(channelAt(*image, 5, 5, 1), 252, 1);
    EXPECT_NEAR(channelAt(*image, 5, 5, 2), 200, 1);
    EXPECT_EQ(channelAt(*image, 5, 5, 0), 77);
}

TEST(GpuColourLookupOps, TilesEqualOneTile)
{
    GpuTestSession session;
    const auto swap = makeLookup(true);
    const auto input = makePhotoLikeImage(1800, 1000, 8, 5);
    auto whole = copyOf(*input);
    ASSERT_TRUE(applyColourLookupGpu(*whole, *swap, 0.7f));
    auto tiled = copyOf(*input);
    {
        // 512 is the smallest limit that still holds the lookup itself, and it splits 1800 x 1000
        // into at least 4 x 2 tiles. Each result depends on its own pixel alone, so the bytes must
        // be identical.
        LoweredTextureLimit limit(512);
        ASSERT_TRUE(applyColourLookupGpu(*tiled, *swap, 0.7f));
    }
    EXPECT_TRUE(sameBytes(*tiled, *whole));
}

TEST(GpuColourLookupOps, RefusesOtherLookupSizesAndBadStrength)
{
    GpuTestSession session;
    const auto input = makeNoiseImage(50, 40, 2);
    const auto identity = makeLookup(false);
    auto image = copyOf(*input);
    // Too small, one row short, and too large: only exactly 512 x 512 is accepted.
    for (const auto& size : { std::pair { 256, 256 }, { 512, 511 }, { 1024, 1024 } })
    {
        SxImageRgbaBytes other(size.first, size.second);
        EXPECT_FALSE(applyColourLookupGpu(*image, other, 1.0f));
    }
    EXPECT_FALSE(applyColourLookupGpu(*image, *identity, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_TRUE(sameBytes(*image, *input));

    SxImageRgbaBytes empty(0, 0);
    EXPECT_TRUE(applyColourLookupGpu(empty, *identity, 1.0f));
}
