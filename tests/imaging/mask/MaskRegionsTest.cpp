/*
 * Checks polygon filling, flood filling, region search, colour selection and mask simplification
 * on masks whose results can be worked out by hand. A test draws shapes into a mask, runs the
 * operation and compares the bytes, labels or bounds with exact numbers. Masks that are not drawn
 * on first are expected to start all zero. Some tests pass the same mask, label map or lists to
 * several calls, so the later checks also show whether old contents are kept or replaced.
 */
#include "imaging/mask/SxMaskRegions.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
    // All four bounds are inclusive, so 2 to 6 covers five columns. Nothing is clipped: the caller
    // must keep the rectangle inside the mask.
    void fillRegionTestRect(SxImageAlphaByte& mask, int left, int top, int right, int bottom, uint8_t value)
    {
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                mask.getRowPointer(y)[x] = value;
    }

    int countRegionTestBytes(const SxImageAlphaByte& mask, uint8_t value)
    {
        int count = 0;
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x)
                count += mask.getValue(x, y) == value ? 1 : 0;
        return count;
    }

    // Right and bottom are the last column and row covered, not one past them. The floats are
    // compared exactly, which works because the expected bounds are whole pixel positions.
    void expectRegionRect(const SxRect& rect, float left, float top, float right, float bottom, const char* why)
    {
        EXPECT_EQ(rect.left, left) << why;
        EXPECT_EQ(rect.top, top) << why;
        EXPECT_EQ(rect.right, right) << why;
        EXPECT_EQ(rect.bottom, bottom) << why;
    }
}

TEST(MaskRegions, PolygonFillLeavesTheBoundaryColumnsAndLastRow)
{
    struct Case
    {
        // Up to 1 the value is a fraction of 255, rounded down: 0.5 gives 127.5 and so 127. The
        // larger ones here are byte levels capped at 255, so 200 stays and 900 becomes 255.
        float value;
        int written;
    };
    for (const Case c : { Case { 1.0f, 255 }, Case { 0.5f, 127 }, Case { 200.0f, 200 }, Case { 900.0f, 255 } })
    {
        SxImageAlphaByte mask(32, 32);
        // Built anew for each case because fillPolygon adds the closing point to the caller's own
        // list.
        SxPointList square = { { 10, 10 }, { 20, 10 }, { 20, 20 }, { 10, 20 } };
        ASSERT_TRUE(fillPolygon(mask, square, c.value));
        EXPECT_EQ(square.size(), 5u) << "closed with a copy of the first point";
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
            {
                // Columns 10 and 20 and row 20 stay zero although the outline runs along them,
                // while row 10 is filled: 9 by 10 pixels.
                const bool inside = x >= 11 && x <= 19 && y >= 10 && y <= 19;
                ASSERT_EQ(mask.getValue(x, y), inside ? c.written : 0) << x << "," << y << " value " << c.value;
            }
    }
}

TEST(MaskRegions, PolygonFillRefusesBadValuesAndSkipsFlatOrFarPolygons)
{
    SxImageAlphaByte mask(16, 16);
    SxPointList flat = { { 1, 5 }, { 9, 5 }, { 14, 5 } };
    // Having nothing to fill still counts as success; false is returned for a value that cannot be
    // used.
    EXPECT_TRUE(fillPolygon(mask, flat, 1.0f));
    EXPECT_EQ(countRegionTestBytes(mask, 0), 256) << "points on one row add no edges";

    for (float bad : { -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        SxPointList square = { { 2, 2 }, { 8, 2 }, { 8, 8 }, { 2, 8 } };
        EXPECT_FALSE(fillPolygon(mask, square, bad));
    }
    // The refused calls must not have touched the mask, so all 16 by 16 zeros are still there.
    EXPECT_EQ(countRegionTestBytes(mask, 0), 256);

    // The outline lies far outside on every side, so the unfilled boundary columns do not show and
    // all 256 pixels are set.
    SxPointList huge = { { -1.0e6f, -1.0e6f }, { 1.0e6f, -1.0e6f }, { 1.0e6f, 1.0e6f }, { -1.0e6f, 1.0e6f } };
    EXPECT_TRUE(fillPolygon(mask, huge, 1.0f));
    EXPECT_EQ(countRegionTestBytes(mask, 255), 256) << "a polygon around the mask fills all of it";
}

TEST(MaskRegions, LabelFillMarksTheFourConnectedRegionAndItsBounds)
{
    SxImageAlphaByte mask(12, 10);
    fillRegionTestRect(mask, 2, 1, 6, 3, 200);
    fillRegionTestRect(mask, 6, 4, 6, 8, 150);  // a tail below the right end
    fillRegionTestRect(mask, 7, 8, 9, 8, 90);   // too faint for the threshold
    mask.getRowPointer(4)[7 + 1] = 255;   // diagonal only: not connected
    RegionLabelMap labels(12, 10);
    SxRect bounds;
    // The fill spreads from (3, 2) through the 200s and 150s, which pass the threshold of 100, and
    // stops at the 90s. The tail hangs on column 6 alone and takes the lower bound from row 3 to
    // row 8.
    fillRegionLabel(mask, labels, 100, bounds, 3, 2, 7);
    expectRegionRect(bounds, 2, 1, 6, 8, "block and tail");
    int labelled = 0;
    for (int16_t label : labels.labels)
        labelled += label == 7 ? 1 : 0;
    EXPECT_EQ(labelled, 5 * 3 + 5);
    EXPECT_EQ(labels.at(8, 4), 0);
    EXPECT_EQ(labels.at(7, 8), 0);

    // Column 40 is beyond the 12 columns. The bounds then collapse to the seed point, the same
    // bounds a region of one pixel would have.
    fillRegionLabel(mask, labels, 100, bounds, 40, 2, 8);
    expectRegionRect(bounds, 40, 2, 40, 2, "a seed outside fills nothing");
}

TEST(MaskRegions, GradedFillWritesAtLeastOneAndFullForFull)
{
    struct Case
    {
        int threshold, value, expected;
    };
    // The expected values fit (value - threshold) * 255 / (255 - threshold), rounded down, plus
    // one and capped at 255. For 177 over 100 that is 126 + 1 = 127. With both at 255 the divisor
    // would be zero, and the result must still be full.
    const std::vector<Case> cases = { { 100, 100, 1 }, { 100, 255, 255 }, { 100, 177, 127 },
                                      { 255, 255, 255 }, { 0, 0, 1 },     { 0, 254, 255 } };
    for (const Case& c : cases)
    {
        SxImageAlphaByte mask(4, 3);
        fillRegionTestRect(mask, 0, 0, 3, 2, (uint8_t) c.value);
        SxImageAlphaByte graded(4, 3);
        SxRect bounds;
        fillRegionGraded(graded, mask, c.threshold, bounds, 1, 1);
        EXPECT_EQ(countRegionTestBytes(graded, (uint8_t) c.expected), 12) << c.threshold << " / " << c.value;
        expectRegionRect(bounds, 0, 0, 3, 2, "the whole mask");
    }
}

TEST(MaskRegions, RegionsAreFoundSeparatelyOrAsOne)
{
    SxImageAlphaByte mask(20, 12);
    fillRegionTestRect(mask, 1, 1, 4, 3, 255);
    fillRegionTestRect(mask, 10, 6, 15, 10, 255);
    RegionLabelMap labels(20, 12);
    // A leftover label outside both blobs, which would survive if the search wrote only to the
    // pixels of its regions.
    labels.at(0, 0) = 99;
    std::vector<SxRect> regions;
    std::vector<SxPoint> seeds;
    // Separate regions are numbered from 1 in the order a row-by-row scan meets them. The second
    // seed is the first pixel met of its blob, the top left corner at (10, 6).
    EXPECT_TRUE(findRegions(mask, &labels, regions, seeds, 200, true));
    ASSERT_EQ(regions.size(), 2u);
    expectRegionRect(regions[0], 1, 1, 4, 3, "first blob");
    expectRegionRect(regions[1], 10, 6, 15, 10, "second blob");
    EXPECT_EQ(labels.at(2, 2), 1);
    EXPECT_EQ(labels.at(12, 8), 2);
    EXPECT_EQ(labels.at(0, 0), 0) << "the given map is cleared first";
    ASSERT_EQ(seeds.size(), 2u);
    EXPECT_EQ(seeds[1].x, 10.0f);
    EXPECT_EQ(seeds[1].y, 6.0f);

    // The lists still hold two entries from the call before; a size of one shows that they are
    // replaced, not added to.
    EXPECT_TRUE(findRegions(mask, nullptr, regions, seeds, 200, false));
    ASSERT_EQ(regions.size(), 1u);
    expectRegionRect(regions[0], 1, 1, 15, 10, "one rectangle around both");

    const SxRect rightHalf(8, 0, 19, 11);
    EXPECT_TRUE(findRegions(mask, nullptr, regions, seeds, 200, true, &rightHalf));
    ASSERT_EQ(regions.size(), 1u);
    expectRegionRect(regions[0], 10, 6, 15, 10, "only the blob in the area");

    SxImageAlphaByte empty(5, 5);
    // No pixel reaches the threshold, so even the joint search gives no rectangle, and that still
    // counts as success.
    EXPECT_TRUE(findRegions(empty, nullptr, regions, seeds, 1, false));
    EXPECT_TRUE(regions.empty());
}

TEST(MaskRegions, RegionSearchReportsItsLimit)
{
    // A checkerboard of single pixels: far more regions than the limit.
    SxImageAlphaByte mask(100, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = (y % 2); x < 100; x += 2)
            mask.getRowPointer(y)[x] = 255;
    std::vector<SxRect> regions;
    std::vector<SxPoint> seeds;
    // The 5000 white pixels touch only at corners, so each is a region of its own. False reports
    // the early stop, but what was found up to the limit stays in both lists.
    EXPECT_FALSE(findRegions(mask, nullptr, regions, seeds, 128, true));
    EXPECT_EQ((int) regions.size(), regionSearchLimit);
    EXPECT_EQ((int) seeds.size(), regionSearchLimit);
}

TEST(MaskRegions, LargeRegionsNeedNoRecursion)
{
    SxImageAlphaByte mask(1500, 1500);
    fillRegionTestRect(mask, 0, 0, 1499, 1499, 255);
    // A comb of walls makes many short runs.
    for (int x = 3; x < 1500; x += 4)
        fillRegionTestRect(mask, x, (x / 4) % 2 == 0 ? 0 : 1, x, (x / 4) % 2 == 0 ? 1498 : 1499, 0);
    RegionLabelMap labels(1500, 1500);
    SxRect bounds;
    fillRegionLabel(mask, labels, 128, bounds, 0, 0, 1);
    // The last wall stands in column 1499 and is open only in its bottom row, so this right bound
    // is reached only at the very end of the path.
    expectRegionRect(bounds, 0, 0, 1499, 1499, "the whole maze");
    int unlabelledOpen = 0;
    for (int y = 0; y < 1500; ++y)
        for (int x = 0; x < 1500; ++x)
            unlabelledOpen += mask.getValue(x, y) == 255 && labels.at(x, y) == 0 ? 1 : 0;
    EXPECT_EQ(unlabelledOpen, 0);
}

TEST(MaskRegions, SelectionWithZeroToleranceTakesOnlyConnectedEqualPixels)
{
    SxImageRgbaBytes image(8, 6);
    // The colours differ by one in a single byte, the smallest step that zero tolerance has to
    // reject.
    const uint32_t seedColour = 0x30201040u, other = 0x30201041u;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel(x < 4 ? seedColour : other, x, y);
    image.setPixel(other, 1, 1);
    image.setPixel(seedColour, 6, 3);  // equal but cut off from the seed
    SxImageAlphaByte selection(8, 6);
    ASSERT_TRUE(floodFillSelection(selection, image, SxPoint(0, 0), 0, 0, 0, 0));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const bool selected = x < 4 && !(x == 1 && y == 1);
            EXPECT_EQ(selection.getValue(x, y), selected ? 255 : 0) << x << "," << y;
        }
}

TEST(MaskRegions, SelectionGradesByDistanceAndKeepsTheLargerValue)
{
    SxImageRgbaBytes image(5, 1);
    for (int x = 0; x < 5; ++x)
        image.setPixel(0xff000000u | ((uint32_t) (x * 10) << 8) | 0xffu, x, 0);  // red 0, 10, 20, 30, 40
    SxImageAlphaByte selection(5, 1);
    selection.getRowPointer(0)[3] = 100;
    // The seed is cut down to pixel (0, 0). Red differences of 10 and 20 against a tolerance of 40
    // leave 0.75 and 0.5 of 255, so 191 and 127. The difference of 30 gives only 63, so the 100
    // already there stays, and 40 gives zero.
    ASSERT_TRUE(floodFillSelection(selection, image, SxPoint(0.7f, 0.2f), 40, 1, 1, 1));
    const int expected[5] = { 255, 191, 127, 100, 0 };
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(selection.getValue(x, 0), expected[x]) << x;

    EXPECT_FALSE(floodFillSelection(selection, image, SxPoint(0, 0), -1, 0, 0, 0));
    EXPECT_FALSE(floodFillSelection(selection, image, SxPoint(0, 0), 0, 0, std::nanf(""), 0));
    SxImageAlphaByte small(2, 1);
    // A difference of 10 against 255 leaves 245 of 255; one level either way allows for rounding.
    EXPECT_TRUE(floodFillSelection(small, image, SxPoint(0, 0), 255, 255, 255, 255));
    EXPECT_NEAR(small.getValue(1, 0), 245, 1) << "only the overlap is read and written";
}

namespace
{
    // The sizes are compared first, so the byte comparison never runs over masks of unequal size.
    // It treats the rows as one block without gaps.
    bool sameRegionTestBytes(const SxImageAlphaByte& a, const SxImageAlphaByte& b)
    {
        return a.width == b.width && a.height == b.height
            && std::equal(a.getRowPointer(0), a.getRowPointer(0) + (size_t) a.width * (size_t) a.height,
                          b.getRowPointer(0));
    }
}

TEST(MaskRegions, SimplifyingAnAllWhiteOrEmptyMaskFindsNoRegion)
{
    for (const uint8_t value : { (uint8_t) 255, (uint8_t) 0 })
    {
        SxImageAlphaByte mask(20, 12);
        fillRegionTestRect(mask, 0, 0, 19, 11, value);
        const SxImageAlphaByte before(mask);
        EXPECT_FALSE(simplifyToRegions(mask, 3)) << (int) value;
        EXPECT_TRUE(sameRegionTestBytes(mask, before)) << (int) value;
    }
}

TEST(MaskRegions, SimplifyingKeepsFewEnoughRegionsInBlackAndWhite)
{
    SxImageAlphaByte mask(40, 20);
    fillRegionTestRect(mask, 0, 0, 39, 19, 100);
    fillRegionTestRect(mask, 2, 2, 9, 9, 130);
    fillRegionTestRect(mask, 25, 5, 35, 15, 250);
    const SxImageAlphaByte before(mask);

    struct Case
    {
        int maximum;
        bool simplified;
    };
    for (const Case c : { Case { 2, true }, Case { 5, true }, Case { 1, false }, Case { 0, false }, Case { -3, false } })
    {
        SxImageAlphaByte work(before);
        // Both blocks turn white, although one is only 30 levels above the background. A maximum
        // of 1 therefore fails; the function does not fall back to keeping the brighter block
        // alone, and the mask stays as it was.
        EXPECT_EQ(simplifyToRegions(work, c.maximum), c.simplified) << c.maximum;
        if (!c.simplified)
        {
            EXPECT_TRUE(sameRegionTestBytes(work, before)) << c.maximum;
            continue;
        }
        EXPECT_EQ(countRegionTestBytes(work, 255), 8 * 8 + 11 * 11) << c.maximum;
        EXPECT_EQ(countRegionTestBytes(work, 0), 40 * 20 - 8 * 8 - 11 * 11) << c.maximum;
    }
}

TEST(MaskRegions, SimplifyingMedianFiltersAwaySpecksAndTurnsAWhiteBackgroundBlack)
{
    // 256 pixels: the median radius is 1, which clears single-pixel specks.
    SxImageAlphaByte specks(256, 256);
    fillRegionTestRect(specks, 0, 0, 255, 255, 0);
    for (int y = 5; y < 256; y += 16)
        for (int x = 5; x < 256; x += 16)
            specks.getRowPointer(y)[x] = 255;
    fillRegionTestRect(specks, 100, 100, 139, 139, 255);
    ASSERT_TRUE(simplifyToRegions(specks, 1));
    EXPECT_EQ(specks.getValue(5, 5), 0);
    // A corner of the square has 4 white pixels among the 9 in its window, so the median turns it
    // black, while an edge pixel has 6 and stays.
    EXPECT_EQ(countRegionTestBytes(specks, 255), 40 * 40 - 4) << "the square, its corners cut by the median";

    // Black shapes on white: the copy is inverted, so the shape comes back white.
    SxImageAlphaByte inked(30, 30);
    fillRegionTestRect(inked, 0, 0, 29, 29, 255);
    fillRegionTestRect(inked, 10, 12, 19, 21, 0);
    ASSERT_TRUE(simplifyToRegions(inked, 1));
    // All 100 pixels come back, corners included, so a mask this small is not cut by the median.
    EXPECT_EQ(countRegionTestBytes(inked, 255), 100);
    EXPECT_EQ(inked.getValue(10, 12), 255);
    EXPECT_EQ(inked.getValue(0, 0), 0);

    SxImageAlphaByte empty;
    EXPECT_FALSE(simplifyToRegions(empty, 1));
}
