/*
 * Checks that the roughening noise depends only on position, size, scale and seed, so a mask can
 * be filled in pieces. Fills that start at an offset are compared byte for byte with a fill of the
 * whole mask. On that property rests the split into a top and a bottom band, one of which a worker
 * thread can fill. The tests need no GPU session.
 */
#include "core/SxImageAlphaByte.h"
#include "gpu/ops/GenerateRoughenImageThread.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
    std::vector<uint8_t> bytesOf(const SxImageAlphaByte& mask)
    {
        // Copies the pixels as one run, which relies on rows following each other without padding.
        return std::vector<uint8_t>(mask.pixels, mask.pixels + (size_t) mask.width * mask.height);
    }

    // The rows first to first + count - 1 must lie inside the mask; there is no check.
    std::vector<uint8_t> rowsOf(const SxImageAlphaByte& mask, int first, int count)
    {
        return std::vector<uint8_t>(mask.getRowPointer(first), mask.getRowPointer(first) + (size_t) mask.width * count);
    }

    // A mask filled in one call from offset (0, 0).
    SxImageAlphaByte wholeFill(int width, int height, float size, float scale, int seed)
    {
        SxImageAlphaByte mask(width, height);
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns a mask.
        EXPECT_TRUE(fillRoughenNoise(mask, size, scale, seed, SxPoint(0.0f, 0.0f)));
        return mask;
    }
}

TEST(GpuRoughenNoise, BandsContinueTheRowsAbove)
{
    const int width = 181, height = 97, t = 40;
    const SxImageAlphaByte whole = wholeFill(width, height, 30.0f, 1.5f, 12345);

    SxImageAlphaByte top(width, t), bottom(width, height - t);
    ASSERT_TRUE(fillRoughenNoise(top, 30.0f, 1.5f, 12345, SxPoint(0.0f, 0.0f)));
    // The offset moves the origin, so row r of this band has to equal row 40 + r of the whole.
    ASSERT_TRUE(fillRoughenNoise(bottom, 30.0f, 1.5f, 12345, SxPoint(0.0f, (float) t)));
    EXPECT_EQ(bytesOf(top), rowsOf(whole, 0, t));
    EXPECT_EQ(bytesOf(bottom), rowsOf(whole, t, height - t));

    EXPECT_EQ(bytesOf(wholeFill(width, height, 30.0f, 1.5f, 12345)), bytesOf(whole)) << "repeatable";
    EXPECT_NE(bytesOf(wholeFill(width, height, 30.0f, 1.5f, 999)), bytesOf(whole)) << "the seed matters";

    int lowest = 255, highest = 0;
    for (uint8_t v : bytesOf(whole))
    {
        lowest = std::min<int>(lowest, v);
        highest = std::max<int>(highest, v);
    }
    // On a constant mask the band comparisons above would pass without proving anything, so a
    // spread of values is required.
    EXPECT_GT(highest - lowest, 40) << "the noise is not flat";
}

TEST(GpuRoughenNoise, ShiftedColumnsContinueTheColumnsLeftOfThem)
{
    const SxImageAlphaByte whole = wholeFill(200, 30, 45.0f, 1.0f, 7);
    SxImageAlphaByte right(120, 30);
    // 80 columns skipped and 120 filled make up the 200 of the whole, so column x here is column x
    // + 80 there.
    ASSERT_TRUE(fillRoughenNoise(right, 45.0f, 1.0f, 7, SxPoint(80.0f, 0.0f)));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x)
            ASSERT_EQ(right.getValue(x, y), whole.getValue(x + 80, y)) << x << ", " << y;
}

TEST(GpuRoughenNoise, NegativeSeedsAreRepeatable)
{
    const SxImageAlphaByte first = wholeFill(64, 48, 30.0f, 1.0f, -123456);
    EXPECT_EQ(bytesOf(wholeFill(64, 48, 30.0f, 1.0f, -123456)), bytesOf(first));
    // The sign must count: a seed reduced to its absolute value would give equal bytes here.
    EXPECT_NE(bytesOf(wholeFill(64, 48, 30.0f, 1.0f, 123456)), bytesOf(first));
}

TEST(GpuRoughenNoise, RefusesCellSizesThatDivideByZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float size;
        float scale;
    };
    for (const Case& c : { Case { 0.0f, 1.0f }, Case { 30.0f, 0.0f }, Case { -30.0f, 1.0f }, Case { nan, 1.0f },
                           Case { 30.0f, inf } })
    {
        SCOPED_TRACE(juce::String(c.size) + " x " + juce::String(c.scale));
        SxImageAlphaByte mask(16, 8);
        // Fills the whole 16 x 8 mask, as the rectangle is inclusive. Any byte written before a
        // refusal would then differ from 66.
        mask.fillRect(SxRect(0.0f, 0.0f, 15.0f, 7.0f), 66);
        EXPECT_FALSE(fillRoughenNoise(mask, c.size, c.scale, 1, SxPoint()));
        EXPECT_FALSE(generateRoughenImage(mask, c.size, c.scale, 1));
        EXPECT_EQ(bytesOf(mask), std::vector<uint8_t>(16 * 8, 66));
    }
    SxImageAlphaByte empty;
    // With no pixels to fill there is success, although the settings are valid here too.
    EXPECT_TRUE(generateRoughenImage(empty, 30.0f, 1.0f, 1));
}

TEST(GpuRoughenNoise, BandPlanSplitsAtHalfTheHeight)
{
    struct Case
    {
        int height;
        int top;
        int bottom;
    };
    // The top half is rounded down and the bottom takes the rest, so 5 rows split into 2 and 3,
    // and a single row goes to the bottom.
    for (const Case& c : { Case { 5, 2, 3 }, Case { 1, 0, 1 }, Case { 2, 1, 1 }, Case { 0, 0, 0 } })
    {
        SCOPED_TRACE(c.height);
        const SxRoughenBands bands = planRoughenBands(c.height);
        EXPECT_EQ(bands.topRows, c.top);
        EXPECT_EQ(bands.bottomRows, c.bottom);
    }
}

TEST(GpuRoughenNoise, TwoThreadFillEqualsOneFill)
{
    // Height 1 gives an empty top band, and 301 splits unevenly into 150 and 151 rows.
    for (int height : { 1, 5, 301 })
    {
        SCOPED_TRACE(height);
        const SxImageAlphaByte whole = wholeFill(257, height, 30.0f, 1.0f, 4242);
        SxImageAlphaByte split(257, height);
        ASSERT_TRUE(generateRoughenImage(split, 30.0f, 1.0f, 4242));
        EXPECT_EQ(bytesOf(split), bytesOf(whole));
    }
}

TEST(GpuRoughenNoise, WorkerFillsItsBandFromItsOffset)
{
    // Height 5: the worker's rows 0-1 from offset (0, 0), as the whole fill's.
    const SxImageAlphaByte whole = wholeFill(64, 5, 30.0f, 1.0f, 77);
    SxImageAlphaByte band(64, 2);
    // The worker gets a pointer to the band, which is declared first and therefore outlives it.
    GenerateRoughenImageThread worker(&band, 30.0f, 1.0f, 77, SxPoint(0.0f, 0.0f));
    EXPECT_EQ(worker.getThreadName(), "GenerateRoughenImageThread");
    ASSERT_TRUE(worker.startThread());
    // -1 waits without a time limit. The flag and the pixels are read only after the thread has
    // ended, so the two threads never touch them at once.
    ASSERT_TRUE(worker.waitForThreadToExit(-1));
    EXPECT_TRUE(worker.filled);
    EXPECT_EQ(bytesOf(band), rowsOf(whole, 0, 2));
}
