/*
 * Checks channel posterising from its parts up to whole images. A level map names the values that
 * may remain, tables built from it send each of the 256 channel values to a level, and the image
 * passes apply these tables to colour and alpha. Other tests cover the weighted histogram and the
 * refinement that moves the levels. Most expected numbers follow from a map with the two levels 0
 * and 255.
 */
#include "imaging/segmentation/SxChannelPosteriser.h"

#include "core/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

#include <set>

namespace channelPosteriserTest
{
    // A level is stored at its own index, and 0xffffffff marks a slot without one. The values must
    // lie in 0 to 255, because they are used as indices without a check.
    SxLevelMap levelsAt(std::initializer_list<int> values)
    {
        SxLevelMap map;
        map.fill(0xffffffffu);
        for (int v : values)
            map[(size_t) v] = (uint32_t) v;
        return map;
    }

    // Gives 256 when no value reaches 255, which cannot be mistaken for a real turning point.
    int firstValueGoingUp(const SxLevelTable& table)
    {
        for (int v = 0; v < 256; ++v)
            if (table[(size_t) v] == 255)
                return v;
        return 256;
    }

    TEST(ChannelPosteriser, TablesBetweenBlackAndWhite)
    {
        const SxLevelMap ends = levelsAt({ 0, 255 });
        SxLevelTable nearest, down, up;
        mapValuesToLevels(ends, nearest, false);
        mapValuesToLevels(ends, down, true);
        mapValuesToLevelsBiasedUp(ends, up);
        // The nearest level changes at 187 and not near 128, so distance is not measured on the
        // plain values. Raised to the power 2.2, 187/255 is about 0.505, 213/255 about 0.673 and
        // 155/255 about 0.334: just past a half, two thirds and one third.
        EXPECT_EQ(firstValueGoingUp(nearest), 187);
        EXPECT_EQ(firstValueGoingUp(down), 213);
        EXPECT_EQ(firstValueGoingUp(up), 155);
        for (const SxLevelTable* table : { &nearest, &down, &up })
            for (int v = 0; v < 256; ++v)
                ASSERT_TRUE((*table)[(size_t) v] == 0 || (*table)[(size_t) v] == 255);
    }

    TEST(ChannelPosteriser, TransparentAndOpaquePixels)
    {
        SxImageRgbaBytes clear(16, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
                clear.setPixel(0x00u | (0x80u << 8) | (0xc0u << 16) | (0x20u << 24), x, y);
        // The pixels carry colour under alpha 0, and that colour must be cleared as well.
        posterizeChannelLevels(clear, 4, true);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(clear.getPixel(x, y), 0u);

        SxImageRgbaBytes mixed(32, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 32; ++x)
                mixed.setPixel((x < 16 ? 255u : 20u) | ((uint32_t) (x * 8) << 8) | (200u << 16) | (250u << 24), x, y);
        // Copied before the next call changes mixed, so both passes start from the same pixels.
        SxImageRgbaBytes remapped(mixed);
        posterizeChannelLevels(mixed, 5, true);
        // Alpha goes through the same table as colour: 20 lies below the turning point 187 and
        // becomes 0.
        remapImageToLevels(remapped, levelsAt({ 0, 255 }), false);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 32; ++x)
            {
                if (x < 16)
                {
                    EXPECT_EQ(mixed.getPixel(x, y) & 0xffu, 255u) << "opaque stays opaque";
                }
                else
                {
                    EXPECT_EQ(remapped.getPixel(x, y), 0u) << "alpha 20 maps to 0 and takes the colour with it";
                }
            }
    }

    TEST(ChannelPosteriser, DitherMakesACheckerboardWhereTheTablesDisagree)
    {
        struct Case
        {
            int grey;
            bool checkerboard;
        };
        // Between 0 and 255: 160 lies where up and down disagree, 230 where both go up.
        for (const Case& c : { Case { 160, true }, Case { 230, false }, Case { 60, false } })
        {
            SCOPED_TRACE(c.grey);
            SxImageRgbaBytes image(8, 8);
            image.fill(255u | ((uint32_t) c.grey << 8) | ((uint32_t) c.grey << 16) | ((uint32_t) c.grey << 24));
            remapImageToLevels(image, levelsAt({ 0, 255 }), true);
            std::set<uint32_t> values;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                {
                    const uint32_t red = (image.getPixel(x, y) >> 8) & 0xffu;
                    values.insert(red);
                    if (c.checkerboard)
                    {
                        // The lowest bit of x ^ y is the parity of x + y, so (0, 0) takes the
                        // upper level and (1, 0) the lower.
                        EXPECT_EQ(red, ((x ^ y) & 1) == 0 ? 255u : 0u) << x << ", " << y;
                    }
                }
            EXPECT_EQ(values.size(), c.checkerboard ? 2u : 1u);
        }
    }

    TEST(ChannelPosteriser, RefinementStopsWhenTheErrorHolds)
    {
        SxChannelHistogram histogram {};
        for (int v = 0; v < 256; ++v)
            histogram[(size_t) v] = 1.0 + (v % 17);
        // Three levels sit side by side at 40 to 42, which leaves the refinement something to
        // spread out, while the ends must stay at 0 and 255.
        SxLevelMap map = levelsAt({ 0, 40, 41, 42, 200, 255 });
        const int passes = refineLevelsUntilStable(histogram, map);
        EXPECT_GE(passes, 1);
        EXPECT_LE(passes, 100);
        EXPECT_EQ(map[0], 0u);
        EXPECT_EQ(map[255], 255u);
        // Below 100 passes the loop ended because the error held, so one more pass must change
        // nothing. At the limit of 100 that does not follow.
        if (passes < 100)
        {
            const SxLevelMap settled = map;
            refineLevelsByMeans(histogram, map);
            EXPECT_EQ(map, settled) << "a pass that keeps the error keeps the levels";
        }
        SxChannelHistogram empty {};
        SxLevelMap onlyEnds = levelsAt({ 0, 255 });
        // With no weights the error is the same in each pass, and the second pass is the first
        // that can find it unchanged.
        EXPECT_EQ(refineLevelsUntilStable(empty, onlyEnds), 2) << "an unchanged error ends the refinement";
    }

    TEST(ChannelPosteriser, HistogramCountsColourByAlphaAndAlphaOnce)
    {
        SxImageRgbaBytes image(2, 1);
        image.setPixel(51u | (10u << 8) | (10u << 16) | (30u << 24), 0, 0);
        image.setPixel(0u | (99u << 8), 1, 0);
        SxChannelHistogram histogram {};
        accumulateChannelHistogram(image, histogram);
        // Alpha 51 gives each colour the weight 51 / 255 = 0.2. Red and green share bin 10 and
        // make 0.4, blue adds 0.2 to bin 30, and alpha itself counts 1.
        EXPECT_DOUBLE_EQ(histogram[10], 0.4);
        EXPECT_DOUBLE_EQ(histogram[30], 0.2);
        EXPECT_DOUBLE_EQ(histogram[51], 1.0);
        // The clear pixel adds 1 for its alpha and 3 for its colours, all in bin 0; its red of 99
        // leaves no trace.
        EXPECT_DOUBLE_EQ(histogram[0], 4.0);
        EXPECT_DOUBLE_EQ(histogram[99], 0.0);
    }

    TEST(ChannelPosteriser, LevelsCountIsHeldOnARamp)
    {
        SxImageRgbaBytes image(256, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 256; ++x)
                image.setPixel(255u | ((uint32_t) x << 8) | ((uint32_t) x << 16) | ((uint32_t) x << 24), x, y);
        posterizeChannelLevels(image, 4, false);
        std::set<uint32_t> reds;
        for (int x = 0; x < 256; ++x)
            reds.insert((image.getPixel(x, 0) >> 8) & 0xffu);
        EXPECT_GE(reds.size(), 2u);
        EXPECT_LE(reds.size(), 6u);
        // Each count is 0 or 1, so a sum of 2 means that black and white are both present.
        EXPECT_EQ(reds.count(0u) + reds.count(255u), 2u);
    }
}
