/*
 * Checks the float plane's range scan, its ownership of samples, and the conversions between
 * planes and byte masks. The planes are either allocated by size or laid over an array of the
 * test, and the expected bytes are worked out by hand. Planes without samples and values that are
 * not finite get the same attention as ordinary ones.
 */
#include "core/SxImageAlphaByte.h"
#include "imaging/raster/FloatPlane.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace
{
    // Copies width * height bytes in one run, which relies on mask rows lying next to each other
    // without padding.
    std::vector<uint8_t> bytesOf(const SxImageAlphaByte& mask)
    {
        return { mask.pixels, mask.pixels + (size_t) mask.width * mask.height };
    }
}

TEST(FloatPlane, RangeHoldsTheExtremesThenOneAndZeros)
{
    FloatPlane plane(5, 4);
    ASSERT_TRUE(plane.isValid());
    for (int i = 0; i < 20; ++i)
        plane.data[i] = 0.5f;
    FloatPlaneRange range;
    EXPECT_EQ(&plane.getRange(range), &range);
    EXPECT_FLOAT_EQ(range.minimum, 0.5f);
    EXPECT_FLOAT_EQ(range.maximum, 0.5f);
    EXPECT_FLOAT_EQ(range.further[0], 1.0f);
    EXPECT_FLOAT_EQ(range.further[1], 0.0f);
    EXPECT_FLOAT_EQ(range.further[2], 0.0f);
    EXPECT_FLOAT_EQ(range.further[3], 0.0f);

    // Sample 19 is the last one, so a scan that stops early misses the maximum. The NaN at index 3
    // comes before both extremes and must not displace them.
    plane.data[7] = -3.25f;
    plane.data[19] = 70000.0f;
    plane.data[3] = std::numeric_limits<float>::quiet_NaN();
    plane.getRange(range);
    EXPECT_FLOAT_EQ(range.minimum, -3.25f);
    EXPECT_FLOAT_EQ(range.maximum, 70000.0f);
}

TEST(FloatPlane, PlaneWithoutSamplesKeepsTheStartValues)
{
    FloatPlane empty;
    FloatPlaneRange range;
    range.minimum = 1.0f;
    range.maximum = 2.0f;
    empty.getRange(range);
    // The old 1 and 2 are overwritten, and the minimum ends above the maximum, a state that no
    // scanned sample produces.
    EXPECT_FLOAT_EQ(range.minimum, 65535.0f);
    EXPECT_FLOAT_EQ(range.maximum, -65535.0f);
    EXPECT_FLOAT_EQ(range.further[0], 1.0f);

    FloatPlane refused(-3, 4);
    EXPECT_FALSE(refused.isValid());
    refused.getRange(range);
    EXPECT_FLOAT_EQ(range.minimum, 65535.0f);
}

TEST(FloatPlane, ViewedSamplesAreNotOwned)
{
    float samples[6] = { 1, 2, 3, 4, 5, 6 };
    {
        // The view covers a stack array, so its destructor must not free the samples.
        FloatPlane view(3, 2, samples);
        EXPECT_FALSE(view.ownsData);
        FloatPlaneRange range;
        view.getRange(range);
        EXPECT_FLOAT_EQ(range.maximum, 6.0f);
    }
    EXPECT_FLOAT_EQ(samples[5], 6.0f);
}

TEST(FloatPlane, WidenedMaskPlaneKeepsTheByteOnTop)
{
    SxImageAlphaByte mask(3, 1);
    mask.pixels[0] = 0;
    mask.pixels[1] = 128;
    mask.pixels[2] = 255;
    Plane16 plane;
    EXPECT_EQ(&alphaToPlane16(plane, mask), &plane);
    ASSERT_EQ(plane.width, 3);
    ASSERT_EQ(plane.height, 1);
    EXPECT_EQ(plane.data[0], 255);
    // Each byte b becomes b * 256 + 255, so 0 gives 255 and 255 gives the full 65535.
    EXPECT_EQ(plane.data[1], 128 * 256 + 255);
    EXPECT_EQ(plane.data[2], 65535);
    SxImageAlphaByte empty;
    alphaToPlane16(plane, empty);
    EXPECT_EQ(plane.data, nullptr);
    EXPECT_EQ(plane.width, 0);
}

TEST(FloatPlane, FloatPlaneValuesBecomeClampedBytesOverTheCommonArea)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    float samples[] = { -0.5f, 0.5f, 1.5f, nan, inf, -inf, 0.25f, 1.0f };
    FloatPlane plane(4, 2, samples);

    SxImageAlphaByte mask(4, 2);
    setFromFloatPlane(mask, plane);
    // Values are clamped to 0..1, multiplied by 255 and cut: 0.25 gives 63.75, hence 63. NaN
    // becomes 0.
    EXPECT_EQ(bytesOf(mask), (std::vector<uint8_t> { 0, 127, 255, 0, 255, 0, 63, 255 }));

    SxImageAlphaByte wider(6, 1);
    std::memset(wider.pixels, 77, 6);
    setFromFloatPlane(wider, plane);
    // A 6 x 1 mask and a 4 x 2 plane share four pixels of one row, so the last two keep 77.
    EXPECT_EQ(bytesOf(wider), (std::vector<uint8_t> { 0, 127, 255, 0, 77, 77 }));
}
