/*
 * Checks a halftone that compares each colour channel with a repeating matrix of thresholds and
 * averages several samples per pixel, leaving alpha alone. The tests work from the spot function
 * table to the matrices built from it and then to whole images made by halftoneRgba, mostly
 * through the halftoned helper. One rule ties them together: thresholds stop at 254 and a channel
 * must exceed its threshold to be set, so 0 stays 0 and 255 stays 255 on every screen.
 */
#include "imaging/texture/SxHalftone.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <opencv2/core/utility.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace halftone_test
{
    // Alpha goes in the lowest byte and blue in the highest, so (255, 1, 0, 255) becomes
    // 0xFF0001FF.
    uint32_t argbWord(int a, int r, int g, int b)
    {
        return (uint32_t) a | ((uint32_t) r << 8) | ((uint32_t) g << 16) | ((uint32_t) b << 24);
    }

    // Ramps in red and green, seeded noise in blue, varied alpha.
    SxImageRgbaBytes rampImage(int w, int h)
    {
        // The generator is created with a fixed seed on each call, so two images of the same size
        // are identical. The max(1, ...) divisors below keep an image one pixel wide or high from
        // dividing by zero.
        SxImageRgbaBytes image(w, h);
        std::mt19937 random(71);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixel(argbWord(40 + (x + y) % 200, x * 255 / std::max(1, w - 1), y * 255 / std::max(1, h - 1),
                                        (int) (random() & 255)),
                               x, y);
        return image;
    }

    SxImageRgbaBytes halftoned(const SxImageRgbaBytes& source, float cell, int samples, int type, int spot, int angle = 30)
    {
        SxImageRgbaBytes out(source.width, source.height);
        halftoneRgba(out, source, cell, samples, type, spot, angle);
        return out;
    }


TEST(Halftone, SpotTableNamesItsFunctionsAndEnds)
{
    const char* names[] = { "Round", "Line", "Diamond", "PS Square (Euclidean Dot)", "PS Diamond" };
    for (int k = 0; k < halftoneSpotFunctionCount; ++k)
    {
        // names is indexed by the table's own count, so a new spot function needs its name added
        // here too.
        EXPECT_EQ(std::string(halftoneSpotFunctions[k].name), names[k]);
        EXPECT_EQ(halftoneSpotFunctions[k].directValues, k == 2 ? 1 : 0);
        EXPECT_EQ(halftoneSpotFunctions[k].thresholdMatrix, nullptr);
    }
    // The entry after the last has a null name, so the table can also be walked without the count.
    EXPECT_EQ(halftoneSpotFunctions[halftoneSpotFunctionCount].name, nullptr);
}

TEST(Halftone, BlackAndWhiteStayForEverySpotAndScreen)
{
    SxImageRgbaBytes black(23, 17), white(23, 17);
    // Alpha is 200 here and 99 below, so the comparison also notices an alpha that was overwritten
    // instead of copied.
    black.fill(argbWord(200, 0, 0, 0));
    white.fill(argbWord(99, 255, 255, 255));
    for (int spot = 0; spot < halftoneSpotFunctionCount; ++spot)
        for (int type : { 0, 1, 3 })
            for (int samples : { 1, 2, 4 })
            {
                EXPECT_TRUE(halftoned(black, 6.0f, samples, type, spot).isEqualTo(black)) << spot << " " << type;
                EXPECT_TRUE(halftoned(white, 6.0f, samples, type, spot).isEqualTo(white)) << spot << " " << type;
            }
}

TEST(Halftone, OneSampleGivesOnlyFullOrEmptyChannels)
{
    const SxImageRgbaBytes source = rampImage(64, 48);
    for (int type : { 0, 1, 3 })
    {
        const SxImageRgbaBytes out = halftoned(source, 5.0f, 1, type, 0);
        int full = 0;
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x)
            {
                uint8_t p[4];
                out.getPixelBytes(p, x, y);
                EXPECT_EQ(p[0], (source.getPixel(x, y) & 0xff));
                for (int c = 1; c <= 3; ++c)
                {
                    // With a single sample there is nothing to average, so a channel is either set
                    // or not. The count afterwards rules out a result that is all 0 or all 255.
                    ASSERT_TRUE(p[c] == 0 || p[c] == 255) << (int) p[c];
                    full += p[c] == 255;
                }
            }
        EXPECT_GT(full, 0);
        EXPECT_LT(full, 64 * 48 * 3);
    }
}

TEST(Halftone, ScreenTypesAndCellSizesThatActAsOthers)
{
    const SxImageRgbaBytes source = rampImage(40, 30);
    const SxImageRgbaBytes threeScreens = halftoned(source, 4.5f, 3, 1, 3);
    // Any type other than 0 and 3 has to act as type 1.
    for (int sameAsThree : { 2, 7, -1 })
        EXPECT_TRUE(halftoned(source, 4.5f, 3, sameAsThree, 3).isEqualTo(threeScreens)) << sameAsThree;
    // Type 3 is type 0 at 45 degrees.
    EXPECT_TRUE(halftoned(source, 4.5f, 3, 3, 3).isEqualTo(halftoned(source, 4.5f, 3, 0, 3, 45)));

    // Sizes below 1 in magnitude, and NaN, are raised to a cell of 1; -0.7 is such a case, whereas
    // -4.5 simply loses its sign.
    const SxImageRgbaBytes unitCell = halftoned(source, 1.0f, 2, 1, 1);
    for (float small : { 0.3f, 0.0f, -0.7f, std::numeric_limits<float>::quiet_NaN() })
        EXPECT_TRUE(halftoned(source, small, 2, 1, 1).isEqualTo(unitCell)) << small;
    // A negative cell size is its size.
    EXPECT_TRUE(halftoned(source, -4.5f, 3, 1, 3).isEqualTo(threeScreens));
    // An index outside the table is "Round".
    const SxImageRgbaBytes round = halftoned(source, 4.0f, 2, 1, 0);
    for (int outside : { -1, 5, 1000 })
        EXPECT_TRUE(halftoned(source, 4.0f, 2, 1, outside).isEqualTo(round)) << outside;
}

TEST(Halftone, DiamondThresholdsAreTheFunctionValues)
{
    const int h = 21;
    const auto m = buildHalftoneThresholdMatrix(2, h);
    ASSERT_EQ(m.size(), (size_t) h * h);
    // The matrix is stored row by row, h entries to a row.
    auto at = [&](int row, int column) { return (int) m[(size_t) row * h + column]; };
    // Thresholds grow with the row distance plus the column distance from the centre, 254 at a sum
    // of 20. The edge middles have a sum of 10, as does (5, 5) with 5 + 5, and 254 * 10 / 20 is
    // 127.
    EXPECT_EQ(at(10, 10), 0);
    for (const auto& [row, column] : std::vector<std::pair<int, int>> { { 10, 0 }, { 0, 10 }, { 20, 10 }, { 10, 20 }, { 5, 5 } })
        EXPECT_EQ(at(row, column), 127) << row << "," << column;
    for (const auto& [row, column] : std::vector<std::pair<int, int>> { { 0, 0 }, { 0, 20 }, { 20, 0 }, { 20, 20 } })
        EXPECT_EQ(at(row, column), 254);
}

TEST(Halftone, RankedThresholdsSpreadEvenlyAndNeverReach255)
{
    const int h = 16;
    // Spot 2 is left out because it uses its function values directly instead of ranking the
    // cells.
    for (int spot : { 0, 1, 3, 4 })
    {
        const auto m = buildHalftoneThresholdMatrix(spot, h);
        std::vector<int> counts(256, 0);
        for (uint8_t v : m)
            ++counts[v];
        EXPECT_EQ(counts[255], 0) << spot;
        // 16 x 16 gives 256 cells for the 255 levels 0 to 254, so one level occurs twice and the
        // others once.
        for (int v = 0; v < 255; ++v)
        {
            EXPECT_GE(counts[(size_t) v], 1) << spot << " level " << v;
            EXPECT_LE(counts[(size_t) v], 2) << spot << " level " << v;
        }
    }
    for (int spot = 0; spot < halftoneSpotFunctionCount; ++spot)
    {
        const auto one = buildHalftoneThresholdMatrix(spot, 1);
        ASSERT_EQ(one.size(), 1u);
        EXPECT_EQ(one[0], 0) << spot;
        // A size of 0 is treated as 1, so the matrix is never empty.
        EXPECT_EQ(buildHalftoneThresholdMatrix(spot, 0).size(), 1u);
    }
}

TEST(Halftone, OneCellMatrixAndLargeSampleCountsGiveFullRange)
{
    // Cell 1 at one sample: a one-cell matrix of threshold 0.
    SxImageRgbaBytes tiny(5, 4);
    tiny.fill(argbWord(255, 1, 0, 255));
    // Red 1 exceeds the threshold 0 and becomes 255, while green 0 does not exceed it and stays 0.
    EXPECT_EQ(halftoned(tiny, 1.0f, 1, 1, 2).getPixel(3, 2), argbWord(255, 255, 0, 255));

    // Sums over (e + 1)^4 x 255 beyond the 32-bit range still give 255 and 0.
    for (int samples : { 106, 128, 100000 })
    {
        SxImageRgbaBytes white(3, 2);
        white.fill(argbWord(255, 255, 0, 255));
        EXPECT_TRUE(halftoned(white, 1.0f, samples, 0, 0).isEqualTo(white)) << samples;
    }
}

TEST(Halftone, WorksOnTheAreaSourceAndDestinationShareAndInPlace)
{
    const SxImageRgbaBytes source = rampImage(30, 20);
    SxImageRgbaBytes wide(45, 12);
    wide.fill(0x11223344u);
    // Only the shared 30 x 12 area may change; columns from 30 on keep their fill. The angle is 0
    // here but 30 in the expected image, so the match also shows that type 1 ignores it.
    halftoneRgba(wide, source, 3.0f, 2, 1, 4, 0);
    const SxImageRgbaBytes expected = halftoned(source, 3.0f, 2, 1, 4);
    for (int y = 0; y < wide.height; ++y)
        for (int x = 0; x < wide.width; ++x)
            ASSERT_EQ(wide.getPixel(x, y), x < source.width ? expected.getPixel(x, y) : 0x11223344u) << x << "," << y;

    SxImageRgbaBytes inPlace(source);
    // Source and destination are the same image, so writing a pixel must not disturb the input of
    // those still to come.
    halftoneRgba(inPlace, inPlace, 3.0f, 2, 1, 4, 0);
    EXPECT_TRUE(inPlace.isEqualTo(expected));
}

TEST(Halftone, RowBandsGiveTheOneThreadResult)
{
    const SxImageRgbaBytes source = rampImage(120, 90);
    const int threads = cv::getNumThreads();
    cv::setNumThreads(1);
    const SxImageRgbaBytes alone = halftoned(source, 6.0f, 4, 1, 0);
    // At least four threads are requested so that the rows can be divided even where the default
    // is lower.
    cv::setNumThreads(std::max(4, threads));
    const SxImageRgbaBytes banded = halftoned(source, 6.0f, 4, 1, 0);
    // The thread count is global to OpenCV, so it is restored before the check for the tests that
    // follow.
    cv::setNumThreads(threads);
    EXPECT_TRUE(banded.isEqualTo(alone));
}

TEST(Halftone, ThresholdByMaskUsesTheMaskEdgeBeyondItsSize)
{
    const SxImageRgbaBytes source = rampImage(9, 7);
    SxImageAlphaByte mask(4, 3);
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            mask.getRowPointer(y)[x] = (uint8_t) (30 + 50 * x + 20 * y);

    SxImageRgbaBytes out(9, 7);
    thresholdByMask(out, source, mask);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
        {
            // Pixels beyond the 4 x 3 mask take its nearest edge value: (8, 6) uses mask (3, 2),
            // which is 30 + 150 + 40 = 220. The comparison is strict, so a channel of exactly 220
            // gives 0.
            const int d = mask.getValue(std::min(x, 3), std::min(y, 2));
            uint8_t in[4], q[4];
            source.getPixelBytes(in, x, y);
            out.getPixelBytes(q, x, y);
            EXPECT_EQ(q[0], in[0]);
            for (int c = 1; c <= 3; ++c)
                EXPECT_EQ(q[c], d < in[c] ? 255 : 0) << x << "," << y << " channel " << c;
        }
}
}
