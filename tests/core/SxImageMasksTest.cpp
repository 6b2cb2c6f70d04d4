/*
 * Pins down the byte mask's pixel operations: inversion, filling, grey conversion, bounds, whole
 * and partial copies, cloning and quarter turns. Tests typically fill a mask with a pattern of
 * distinct non-zero bytes, run one operation and compare single values or the full byte vector, so
 * writes in the wrong place show up as well as missing ones. Some calls change the rectangle they
 * are given, so the tests pass a copy and check what comes back.
 */
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace
{
    // A mask whose every byte differs from its neighbours.
    void fillMaskPattern(SxImageAlphaByte& mask)
    {
        // For the sizes used, y * 3 stays below 16, so no two pixels share a byte. The smallest
        // value is 1, so a copied pixel can't be mistaken for a cleared one.
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x)
                mask.getRowPointer(y)[x] = (uint8_t) (x * 16 + y * 3 + 1);
    }

    std::vector<uint8_t> maskBytes(const SxImageAlphaByte& mask)
    {
        return { mask.pixels, mask.pixels + (size_t) mask.width * mask.height };
    }
}

TEST(SxImageMasks, InvertingTwiceRestoresAndOnlyTheClippedRectIsInverted)
{
    SxImageAlphaByte mask(7, 5);
    fillMaskPattern(mask);
    const auto original = maskBytes(mask);

    mask.invertInRect();
    EXPECT_EQ(mask.getValue(2, 3), 255 - original[3 * 7 + 2]);
    mask.invertInRect();
    EXPECT_EQ(maskBytes(mask), original);

    // Bounds are inclusive, so a 7 x 5 mask clips to right 6 and bottom 4, and four pixels are
    // inverted.
    SxRect partly { 5.0f, 3.0f, 40.0f, 40.0f };
    mask.invertInRect(&partly);
    EXPECT_EQ(partly, SxRect(5.0f, 3.0f, 6.0f, 4.0f)) << "clipped in place";
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
        {
            const uint8_t was = original[(size_t) y * 7 + x];
            EXPECT_EQ(mask.getValue(x, y), x >= 5 && y >= 3 ? 255 - was : was) << x << ", " << y;
        }
}

TEST(SxImageMasks, RectanglesThatMissTheMaskChangeNothing)
{
    // Clipping alone would collapse these onto an edge row or column.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const SxRect misses[] = { { -9.0f, 1.0f, -2.0f, 3.0f }, { 1.0f, 8.0f, 4.0f, 12.0f }, { 20.0f, -5.0f, 30.0f, -1.0f },
                              { nan, 0.0f, 3.0f, 3.0f }, { 4.0f, 3.0f, 2.0f, 1.0f } };
    for (const auto& rect : misses)
    {
        SxImageAlphaByte mask(7, 5);
        fillMaskPattern(mask);
        const auto original = maskBytes(mask);
        // invertInRect writes the clipped bounds back, so it gets a copy and fillRect still sees
        // the original rectangle. The fill value 0 doesn't occur in the pattern, so one filled
        // pixel is enough to fail.
        SxRect r = rect;
        mask.invertInRect(&r);
        mask.fillRect(rect, 0);
        EXPECT_EQ(maskBytes(mask), original) << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom;
    }
}

TEST(SxImageMasks, FillRectTakesTruncatedInclusiveBoundsClippedToTheMask)
{
    struct Case
    {
        SxRect rect;
        int left, top, right, bottom;   // expected filled pixels; right < left: none
    };
    // The first case keeps columns 1 to 3 and rows 1 to 2, six pixels. A zero rectangle means
    // pixel (0, 0) here, while fillRect on the RGBA raster takes it as the whole image.
    const Case cases[] = {
        { { 1.7f, 1.2f, 3.9f, 2.0f }, 1, 1, 3, 2 },
        { { 0.0f, 0.0f, 0.0f, 0.0f }, 0, 0, 0, 0 },         // one pixel, not the whole mask
        { { -3.0f, 2.0f, 2.0f, 9.0f }, 0, 2, 2, 4 },
        { { 50000.0f, 50000.0f, -50000.0f, -50000.0f }, 0, 0, -1, -1 },
    };
    for (const auto& c : cases)
    {
        SxImageAlphaByte mask(6, 5);
        mask.fillRect(c.rect, 9);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x)
            {
                const bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
                EXPECT_EQ(mask.getValue(x, y), inside ? 9 : 0) << c.rect.left << ": " << x << ", " << y;
            }
    }
}

TEST(SxImageMasks, GreyFromRgbaIgnoresAlpha)
{
    SxImageRgbaBytes image(2, 1);
    // Grey is the plain mean, cut to an integer: (10 + 20 + 31) / 3 = 20. Alpha 0 doesn't darken
    // it.
    const uint8_t pixel[4] = { 0, 10, 20, 31 };
    image.setPixelBytes(pixel, 0, 0);
    const uint8_t white[4] = { 255, 255, 255, 255 };
    image.setPixelBytes(white, 1, 0);
    SxImageAlphaByte grey(image);
    ASSERT_EQ(grey.width, 2);
    EXPECT_EQ(grey.getValue(0, 0), 20);
    EXPECT_EQ(grey.getValue(1, 0), 255);
}

TEST(SxImageMasks, BoundsAboveThreshold)
{
    SxImageAlphaByte mask(10, 8);
    SxRect bounds;
    // With no pixel above the threshold, left and top are the mask's size and right and bottom are
    // 0, so left > right marks the empty answer.
    EXPECT_EQ(mask.getBoundsAboveThreshold(bounds, 0), SxRect(10.0f, 8.0f, 0.0f, 0.0f));

    mask.getRowPointer(7)[3] = 1;
    EXPECT_EQ(mask.getBoundsAboveThreshold(bounds, 0), SxRect(3.0f, 7.0f, 3.0f, 7.0f));
    EXPECT_EQ(mask.getBoundsAboveThreshold(bounds, 1), SxRect(10.0f, 8.0f, 0.0f, 0.0f)) << "strictly above";

    mask.getRowPointer(2)[8] = 200;
    // Left and bottom come from (3, 7), top and right from (8, 2), so the corner (3, 2) is not
    // itself a set pixel.
    EXPECT_EQ(mask.getBoundsAboveThreshold(bounds, 0), SxRect(3.0f, 2.0f, 8.0f, 7.0f));
}

TEST(SxImageMasks, CopyPixelsFromCopiesTheCommonArea)
{
    SxImageAlphaByte source(6, 5), destination(4, 3), larger(9, 7);
    fillMaskPattern(source);
    destination.copyPixelsFrom(source);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(destination.getValue(x, y), source.getValue(x, y));

    larger.copyPixelsFrom(source);
    // (5, 4) is the last source pixel; column 6 and row 5 lie beyond it and must keep their zeros.
    EXPECT_EQ(larger.getValue(5, 4), source.getValue(5, 4));
    EXPECT_EQ(larger.getValue(6, 4), 0);
    EXPECT_EQ(larger.getValue(5, 5), 0);

    SxImageAlphaByte same(6, 5);
    same.copyPixelsFrom(source);
    EXPECT_EQ(maskBytes(same), maskBytes(source));
}

TEST(SxImageMasks, CopyRectFromTruncatesTheCallersRectAndClipsToBothMasks)
{
    struct Case
    {
        SxRect rect;
        SxPoint point;
        SxRect truncated;
        int dx, dy;                         // destination = source shifted by (dx, dy)
        int firstX, firstY, lastX, lastY;   // destination pixels written
    };
    // The shift is the point minus the truncated left and top: 0 - 2 = -2 and 0 - 1 = -1 in the
    // first case. In the third, source columns 1 to 5 land on 3 to 7 and are cut at 4. In the
    // last, source row 0 lands on row 4 of a 4-row destination, so nothing is written and lastY is
    // below firstY.
    const Case cases[] = {
        { { 2.7f, 1.2f, 4.9f, 3.5f }, { 0.0f, 0.0f }, { 2, 1, 4, 3 }, -2, -1, 0, 0, 2, 2 },
        { { 0.0f, 0.0f, 5.0f, 4.0f }, { -2.0f, -1.0f }, { 0, 0, 5, 4 }, -2, -1, 0, 0, 3, 3 },
        { { 1.0f, 1.0f, 30.0f, 30.0f }, { 3.0f, 2.0f }, { 1, 1, 30, 30 }, 2, 1, 3, 2, 4, 3 },
        { { -4.0f, -4.0f, 2.0f, 2.0f }, { 0.0f, 0.0f }, { -4, -4, 2, 2 }, 4, 4, 4, 4, 4, 3 },
    };
    for (const auto& c : cases)
    {
        SxImageAlphaByte source(6, 5), destination(5, 4);
        fillMaskPattern(source);
        SxRect rect = c.rect;
        destination.copyRectFrom(source, rect, c.point);
        // The caller's rectangle comes back truncated but not clipped: 30 stays 30 although the
        // source ends at column 5.
        EXPECT_EQ(rect, c.truncated);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
            {
                const bool written = x >= c.firstX && x <= c.lastX && y >= c.firstY && y <= c.lastY;
                EXPECT_EQ(destination.getValue(x, y), written ? source.getValue(x - c.dx, y - c.dy) : 0)
                    << c.rect.left << ": " << x << ", " << y;
            }
    }

    // Wholly outside the source or the destination: nothing.
    SxImageAlphaByte source(6, 5), destination(5, 4);
    fillMaskPattern(source);
    SxRect outside { 10.0f, 10.0f, 12.0f, 12.0f };
    destination.copyRectFrom(source, outside, { 0.0f, 0.0f });
    SxRect inside { 0.0f, 0.0f, 2.0f, 2.0f };
    destination.copyRectFrom(source, inside, { 9.0f, -9.0f });
    EXPECT_EQ(maskBytes(destination), std::vector<uint8_t>(20, 0));
}

TEST(SxImageMasks, CloneIsAnIndependentCopy)
{
    SxImageAlphaByte mask(5, 3);
    fillMaskPattern(mask);
    SxImageAlphaByte* copy = mask.clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getReferenceCount(), 1);
    EXPECT_EQ(maskBytes(*copy), maskBytes(mask));
    copy->clear();
    // The pattern has no zeros, so these would be equal only if clearing the copy had cleared the
    // source too.
    EXPECT_NE(maskBytes(*copy), maskBytes(mask));
    EXPECT_EQ(maskBytes(*copy), std::vector<uint8_t>(15, 0));
    copy->release();
}

TEST(SxImageMasks, QuarterTurnsFollowTheIndexRules)
{
    // Source 3 x 2: byte (x, y) = 10 y + x + 1.
    auto makeSource = []
    {
        SxImageAlphaByte mask(3, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                mask.getRowPointer(y)[x] = (uint8_t) (10 * y + x + 1);
        return maskBytes(mask);
    };
    struct Case
    {
        const char* name;
        bool (SxImageAlphaByte::*turn)();
        int width, height;
        std::vector<uint8_t> expected;
    };
    // Bytes are listed row by row in the new size. In the 90 case 13, at (2, 1), goes to (2 - 1 -
    // 1, 2) = (0, 2), index 4 in a mask 2 wide.
    const Case cases[] = {
        // 90: (x, y) -> (H - 1 - y, x); the old top-left (1) ends at the top-right.
        { "90", &SxImageAlphaByte::rotate90, 2, 3, { 11, 1, 12, 2, 13, 3 } },
        // 180: (x, y) -> (W - 1 - x, H - 1 - y).
        { "180", &SxImageAlphaByte::rotate180, 3, 2, { 13, 12, 11, 3, 2, 1 } },
        // 270: (x, y) -> (y, W - 1 - x).
        { "270", &SxImageAlphaByte::rotate270, 2, 3, { 3, 13, 2, 12, 1, 11 } },
    };
    for (const auto& c : cases)
    {
        SxImageAlphaByte mask(3, 2);
        const auto source = makeSource();
        std::memcpy(mask.pixels, source.data(), source.size());
        EXPECT_TRUE((mask.*c.turn)());
        EXPECT_EQ(mask.width, c.width) << c.name;
        EXPECT_EQ(mask.height, c.height) << c.name;
        EXPECT_EQ(maskBytes(mask), c.expected) << c.name;
    }

    SxImageAlphaByte turnedFour(3, 2);
    fillMaskPattern(turnedFour);
    const auto original = maskBytes(turnedFour);
    // Each turn swaps width and height, so the second and fourth turns start from a 2 x 3 mask.
    for (int i = 0; i < 4; ++i)
        turnedFour.rotate90();
    EXPECT_EQ(maskBytes(turnedFour), original);
}
