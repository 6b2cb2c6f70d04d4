/*
 * Checks that two-level thresholding and the saliency map give exact results on small made-up
 * images. thresholdAlphaOtsu works in place and turns the dark side white, while saliencyMapRgba
 * writes to a separate map of the same size. Pixels are four bytes with the colour in bytes 1 to
 * 3.
 */
#include "LineMaskFixtures.h"

#include "imaging/mask/SxThresholdMaps.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// The tests sit in the fixtures' namespace, which keeps their helpers out of
// the other files of a unity batch.
namespace lineMaskFixtures
{

TEST(ThresholdMaps, OtsuSplitsTwoValuesInAnyProportion)
{
    for (const int darkShare : { 1, 5, 9 })
    {
        auto mask = maskOf(10, 10, [darkShare](int x, int) { return (uint8_t) (x < darkShare ? 50 : 200); });
        thresholdAlphaOtsu(*mask);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                ASSERT_EQ(mask->getValue(x, y), x < darkShare ? 255 : 0) << darkShare << " of 10 at " << x << "," << y;
    }
}

TEST(ThresholdMaps, OtsuOfOneValueKeepsLevelZero)
{
    for (const uint8_t value : { (uint8_t) 0, (uint8_t) 90 })
    {
        auto mask = filledMask(8, 8, value);
        EXPECT_EQ(otsuLevel(*mask), 0);
        thresholdAlphaOtsu(*mask);
        // The level itself counts as dark: with level 0 a mask of 0 turns to 255, one of 90 to 0.
        EXPECT_EQ(countWhere(*mask, [value](uint8_t v) { return v == (value == 0 ? 255 : 0); }), 64);
    }
}

TEST(ThresholdMaps, SaliencyIsZeroForOneColourAndPeaksInAnOddSquare)
{
    SxImageRgbaBytes flat(40, 30), map(40, 30);
    flat.fill(0x80604020u);
    saliencyMapRgba(map, flat, 2.0f);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            for (int c = 1; c < 4; ++c)
                ASSERT_EQ(map.getRow(y)[x * 4 + c], 0) << x << "," << y;

    SxImageRgbaBytes scene(40, 30);
    // The low byte of the fill comes first in memory, so byte 0 is 255 and the three colour bytes
    // are 128.
    scene.fill(0x808080ffu);
    for (int y = 12; y < 18; ++y)
        for (int x = 16; x < 24; ++x)
        {
            uint8_t* p = scene.getRow(y) + x * 4;
            p[0] = 255;
            p[1] = 255;
            p[2] = 0;
            p[3] = 0;
        }
    saliencyMapRgba(map, scene, 1.0f);
    int best = -1, bestX = 0, bestY = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
        {
            const uint8_t* p = map.getRow(y) + x * 4;
            ASSERT_TRUE(p[1] == p[2] && p[2] == p[3]) << "grey at " << x << "," << y;
            // Starting at -1 takes the first pixel even if it is 0, and the strict comparison
            // keeps the first of equal peaks.
            if (p[1] > best)
            {
                best = p[1];
                bestX = x;
                bestY = y;
            }
        }
    EXPECT_EQ(best, 255);
    EXPECT_TRUE(bestX >= 16 && bestX < 24 && bestY >= 12 && bestY < 18) << bestX << "," << bestY;
    EXPECT_EQ(map.getRow(0)[4 * 0 + 1], 0) << "the grey far away is the mean";
}

TEST(ThresholdMaps, SaliencyRefusesARadiusThatIsNotANumber)
{
    SxImageRgbaBytes scene(12, 10), map(12, 10);
    scene.fill(0xff2040a0u);
    map.fill(0x12345678u);
    saliencyMapRgba(map, scene, std::numeric_limits<float>::quiet_NaN());
    // Offset 20 is the start of pixel 5; its bytes still hold the fill, low byte first.
    EXPECT_EQ(map.getRow(5)[20], 0x78);
    EXPECT_EQ(map.getRow(5)[21], 0x56);
}
} // namespace lineMaskFixtures
