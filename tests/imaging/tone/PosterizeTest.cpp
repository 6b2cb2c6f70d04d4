/*
 * Checks that posterize brings the colour channels of an image and the bytes of a mask down to a
 * few evenly spaced values, and that it refuses a bad level count. The two builders lay out all
 * 256 byte values, so a test finds the result for a byte from its position alone. Because
 * posterize works in place, each case starts from freshly built rasters and compares them with
 * expected runs or with an untouched copy.
 */
#include "imaging/tone/SxPosterize.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
    // One pixel per byte value: red = v, green = 255 - v, blue = v, alpha = v ^ 0x5a.
    SxImageRgbaBytes everyByteImage()
    {
        SxImageRgbaBytes image(256, 1);
        for (int v = 0; v < 256; ++v)
        {
            // The bytes go in the order alpha, red, green, blue. Green runs against red and blue,
            // so mixing it up with either shows.
            const uint8_t bytes[4] = { (uint8_t) (v ^ 0x5a), (uint8_t) v, (uint8_t) (255 - v), (uint8_t) v };
            image.setPixelBytes(bytes, v, 0);
        }
        return image;
    }

    SxImageAlphaByte everyByteMask()
    {
        // Value v sits at column v % 16 of row v / 16: 100 is at column 4 of row 6.
        SxImageAlphaByte mask(16, 16);
        for (int v = 0; v < 256; ++v)
            mask.getRowPointer(v / 16)[v % 16] = (uint8_t) v;
        return mask;
    }

    struct PosterizeRun
    {
        // Both ends belong to the run.
        int from, to, expected;
    };
}

TEST(Posterize, LevelsMapByteRangesToEvenlySpacedValues)
{
    struct Case
    {
        int levels;
        std::vector<PosterizeRun> runs;
    };
    // With 3 levels a range is 256 / 3 = 85 bytes wide and a step is 255 / 2 = 127, both
    // truncated. Byte 255 would then land in a fourth range, 255 / 85 = 3, but has to stay in the
    // last one and give 254.
    const std::vector<Case> cases = {
        { 4, { { 0, 63, 0 }, { 64, 127, 85 }, { 128, 191, 170 }, { 192, 255, 255 } } },
        { 2, { { 0, 127, 0 }, { 128, 255, 255 } } },
        { 3, { { 0, 84, 0 }, { 85, 169, 127 }, { 170, 255, 254 } } },
        { 1, { { 0, 255, 0 } } },
        { 256, { { 0, 0, 0 }, { 1, 1, 1 }, { 255, 255, 255 } } },
    };
    for (const Case& c : cases)
    {
        SxImageRgbaBytes image = everyByteImage();
        SxImageAlphaByte mask = everyByteMask();
        ASSERT_TRUE(posterize(image, c.levels));
        ASSERT_TRUE(posterize(mask, c.levels));
        for (const PosterizeRun& run : c.runs)
            for (int v = run.from; v <= run.to; ++v)
            {
                uint8_t bytes[4];
                image.getPixelBytes(bytes, v, 0);
                EXPECT_EQ(bytes[0], v ^ 0x5a) << "alpha stays, levels " << c.levels;
                EXPECT_EQ(bytes[1], run.expected) << "red " << v << ", levels " << c.levels;
                EXPECT_EQ(bytes[3], run.expected) << "blue " << v << ", levels " << c.levels;
                EXPECT_EQ(mask.getValue(v % 16, v / 16), run.expected) << "mask " << v << ", levels " << c.levels;
            }
    }
}

TEST(Posterize, GreenFollowsTheSameTable)
{
    SxImageRgbaBytes image = everyByteImage();
    ASSERT_TRUE(posterize(image, 4));
    uint8_t bytes[4];
    // Green is 255 - v, so pixel 0 tests the top byte and pixel 255 the bottom one.
    image.getPixelBytes(bytes, 0, 0);
    EXPECT_EQ(bytes[2], 255);
    image.getPixelBytes(bytes, 255, 0);
    EXPECT_EQ(bytes[2], 0);
    image.getPixelBytes(bytes, 100, 0);
    EXPECT_EQ(bytes[2], 170) << "155 lies in the third range";
}

TEST(Posterize, LevelCountsOutsideTheRangeLeaveTheRasterUnchanged)
{
    for (int levels : { 0, -3, 257, 100000 })
    {
        SxImageRgbaBytes image = everyByteImage();
        SxImageAlphaByte mask = everyByteMask();
        EXPECT_FALSE(posterize(image, levels)) << levels;
        EXPECT_FALSE(posterize(mask, levels)) << levels;
        const SxImageRgbaBytes original = everyByteImage();
        const SxImageAlphaByte originalMask = everyByteMask();
        EXPECT_EQ(0, std::memcmp(image.getPixels(), original.getPixels(), 256 * 4)) << levels;
        // The 16 rows are compared as one block of 256 bytes, which relies on them lying next to
        // each other in memory.
        EXPECT_EQ(0, std::memcmp(mask.getRowPointer(0), originalMask.getRowPointer(0), 256)) << levels;
    }
}

TEST(Posterize, EmptyRastersAreLeftAlone)
{
    SxImageRgbaBytes image;
    SxImageAlphaByte mask;
    // With a valid level count, having no pixels counts as success, not as a refusal.
    EXPECT_TRUE(posterize(image, 4));
    EXPECT_TRUE(posterize(mask, 4));
    EXPECT_FALSE(image.isValid());
}
