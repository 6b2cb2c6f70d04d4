/*
 * Checks three ways of drawing a drop shadow: from a mask, from an image's own alpha, and from a
 * mask placed by an origin point. Without blur, an opaque black shadow on a white image has hard
 * edges, so scanning for changed pixels gives its exact bounds and count. Blurred and translucent
 * shadows are checked by sampled pixels, by total darkness or by comparing two finished images.
 */
#include "core/SxGeometry.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/relief/SxDropShadows.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <algorithm>
#include <limits>

namespace
{
    // Pixels are packed with alpha in the lowest byte.
    constexpr uint32_t opaqueBlack = 0x000000ffu;
    constexpr uint32_t opaqueWhite = 0xffffffffu;

    SxImageRgbaBytes filledImage(int width, int height, uint32_t colour)
    {
        SxImageRgbaBytes image(width, height);
        image.fill(colour);
        return image;
    }

    // The rectangle's right and bottom are inclusive, hence the - 1: size 10 at left 10 fills
    // columns 10 to 19.
    SxImageAlphaByte squareMask(int width, int height, int left, int top, int size)
    {
        SxImageAlphaByte mask(width, height);
        mask.fillRect(SxRect((float) left, (float) top, (float) (left + size - 1), (float) (top + size - 1)), 255);
        return mask;
    }

    // The image pixels that are not white, as inclusive bounds and a count.
    struct Darkened
    {
        // The bounds start reversed so that the first pixel found replaces all four; without one,
        // count stays 0.
        int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
    };

    // Fits only unblurred, opaque black shadows, since it expects each changed pixel to be solid
    // black.
    Darkened darkenedOf(const SxImageRgbaBytes& image)
    {
        Darkened d;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (image.getPixel(x, y) != opaqueWhite)
                {
                    EXPECT_EQ(image.getPixel(x, y), opaqueBlack) << x << ", " << y;
                    d = { std::min(d.left, x), std::min(d.top, y), std::max(d.right, x), std::max(d.bottom, y),
                          d.count + 1 };
                }
        return d;
    }
}

TEST(SxDropShadows, MaskShadowLandsAtItsOffset)
{
    struct Case
    {
        const char* name;
        int squareLeft, squareTop;
        float dx, dy;
        Darkened expected;
    };
    // The fraction of an offset is cut towards zero: -6.9 moves the last square by -6, so columns
    // 3 to 12 become -3 to 6, and rows 3 to 12 become -2 to 7. What stays on the image is 7
    // columns by 8 rows, 56 pixels.
    const Case cases[] = {
        { "square at (10, 10), offset (3, 0)", 10, 10, 3.0f, 0.0f, { 13, 10, 22, 19, 100 } },
        // The part of the mask left of the offset still lands on the image.
        { "square on the left edge, offset (3, 0)", 0, 10, 3.0f, 0.0f, { 3, 10, 12, 19, 100 } },
        { "negative offset, partly off the image", 3, 3, -6.9f, -5.0f, { 0, 0, 6, 7, 56 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SxImageRgbaBytes image = filledImage(40, 30, opaqueWhite);
        dropShadowFromMask(image, squareMask(40, 30, c.squareLeft, c.squareTop, 10), opaqueBlack, 0.0f, c.dx, c.dy,
                           nullptr);
        const Darkened d = darkenedOf(image);
        EXPECT_EQ(d.left, c.expected.left);
        EXPECT_EQ(d.top, c.expected.top);
        EXPECT_EQ(d.right, c.expected.right);
        EXPECT_EQ(d.bottom, c.expected.bottom);
        EXPECT_EQ(d.count, c.expected.count);
    }
}

TEST(SxDropShadows, MaskShadowStaysNearItsRectangle)
{
    const SxImageAlphaByte mask = squareMask(40, 30, 10, 10, 10);
    SxImageRgbaBytes image = filledImage(40, 30, opaqueWhite);
    // The rectangle limits where the shadow lands, not which mask pixels cast it: of shadow
    // columns 13 to 22 it keeps 14 to 18, which over 10 rows makes 50 pixels.
    const SxRect rect(14.0f, 0.0f, 18.0f, 29.0f);
    dropShadowFromMask(image, mask, opaqueBlack, 0.0f, 3.0f, 0.0f, &rect);
    const Darkened d = darkenedOf(image);
    EXPECT_EQ(d.left, 14);
    EXPECT_EQ(d.right, 18);
    EXPECT_EQ(d.count, 50);

    SxImageRgbaBytes untouched = filledImage(40, 30, opaqueWhite);
    // Reversed bounds, a NaN blur and an empty mask must each draw nothing. One image takes all
    // three calls, so a mark left by any of them shows in the count.
    const SxRect inverted(20.0f, 0.0f, 10.0f, 29.0f);
    dropShadowFromMask(untouched, mask, opaqueBlack, 0.0f, 3.0f, 0.0f, &inverted);
    dropShadowFromMask(untouched, mask, opaqueBlack, std::numeric_limits<float>::quiet_NaN(), 3.0f, 0.0f, nullptr);
    dropShadowFromMask(untouched, SxImageAlphaByte(), opaqueBlack, 0.0f, 3.0f, 0.0f, nullptr);
    EXPECT_EQ(darkenedOf(untouched).count, 0);
}

TEST(SxDropShadows, BlurredShadowFadesAndKeepsItsWeight)
{
    SxImageRgbaBytes image = filledImage(60, 60, opaqueWhite);
    // The shadow covers 20 to 43 both ways, which leaves at least 16 pixels on each side for the
    // fade. Column 20 is its outermost one, and (32, 32) lies near the middle.
    dropShadowFromMask(image, squareMask(60, 60, 16, 16, 24), 0x000000ffu, 8.0f, 4.0f, 4.0f, nullptr);
    uint8_t centre[4], edge[4], far[4];
    image.getPixelBytes(centre, 32, 32);
    image.getPixelBytes(edge, 20, 32);
    image.getPixelBytes(far, 2, 2);
    EXPECT_EQ(centre[1], 0) << "the middle of the shadow is solid";
    EXPECT_GT(edge[1], 20) << "its edge is soft";
    EXPECT_LT(edge[1], 235);
    EXPECT_EQ(far[1], 255);
    long darkness = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
        {
            uint8_t bytes[4];
            image.getPixelBytes(bytes, x, y);
            darkness += 255 - bytes[1];
        }
    // The unblurred shadow would be 24 * 24 = 576 solid pixels, so the ratio should stay near 1.
    EXPECT_NEAR((double) darkness / (255.0 * 576.0), 1.0, 0.05) << "a blur spreads the shadow, it does not grow it";
}

TEST(SxDropShadows, AlphaShadowGoesUnderTheImage)
{
    SxImageRgbaBytes opaque(12, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            opaque.setPixel(0x000000ffu | (uint32_t) (x * 20) << 8 | (uint32_t) (y * 20) << 16, x, y);
    const SxImageRgbaBytes before(opaque);
    dropShadowFromAlpha(opaque, 0x0000ffffu, 0.0f, 0.0f, 0.0f);
    EXPECT_TRUE(opaque.isEqualTo(before)) << "every pixel is in front of its shadow";

    const uint32_t shadow = 0x40302080u;    // alpha 128
    SxImageRgbaBytes image(30, 30);
    const uint32_t square = 0x112233ffu;
    image.fillRect(SxRect(5.0f, 5.0f, 14.0f, 14.0f), square);
    const uint32_t halfSeen = 0x44556680u;  // alpha 128
    image.setPixel(halfSeen, 16, 16);
    // The square's shadow covers 10 to 19 both ways and is hidden where the square itself, 5 to
    // 14, is in front. The pixel at (16, 16) lies over that shadow and casts its own at (21, 21),
    // so the loop leaves both to the checks after it.
    dropShadowFromAlpha(image, shadow, 0.0f, 5.0f, 5.0f);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
        {
            const bool inSquare = x >= 5 && x <= 14 && y >= 5 && y <= 14;
            const bool inShadow = x >= 10 && x <= 19 && y >= 10 && y <= 19;
            if ((x == 16 && y == 16) || (x == 21 && y == 21))
                continue;
            if (inSquare || inShadow)
            {
                ASSERT_EQ(image.getPixel(x, y), inSquare ? square : shadow) << x << ", " << y;
            }
            else
            {
                ASSERT_EQ(image.getPixel(x, y) & 0xffu, 0u) << "stays transparent at " << x << ", " << y;
            }
        }
    // The alphas multiply, 128 * 128 / 255 being about 64, while the colour bytes are not scaled.
    EXPECT_EQ(image.getPixel(21, 21), 0x40302040u) << "the half-transparent pixel's own shadow, alpha 64";
    // A half-transparent pixel lies over the shadow: its colour in front.
    uint8_t bytes[4];
    image.getPixelBytes(bytes, 16, 16);
    // Byte 0 is alpha: the pixel's own 128, plus about 64 from the shadow's 128 seen through the
    // remaining 127 / 255.
    EXPECT_EQ(bytes[0], 128 + 64);
    EXPECT_GT(bytes[1], 0x44 / 2);
    EXPECT_LT(bytes[1], 0x66);
}

TEST(SxDropShadows, ShadowAtAnOriginMatchesTheShadowOfTheMask)
{
    const SxImageAlphaByte mask = squareMask(50, 40, 12, 9, 14);
    SxImageRgbaBytes viaMask(50, 40), viaOrigin(50, 40);
    for (SxImageRgbaBytes* image : { &viaMask, &viaOrigin })
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 50; ++x)
                image->setPixel(0x000000c0u | (uint32_t) (x * 5) << 8 | (uint32_t) (y * 6) << 24, x, y);
    dropShadowFromMask(viaMask, mask, 0x203040e0u, 3.0f, 4.0f, -2.0f, nullptr);
    dropShadowFromMaskAt(viaOrigin, mask, 0x203040e0u, 3.0f, 4.0f, -2.0f, SxPoint(0.0f, 0.0f));
    EXPECT_TRUE(viaOrigin.isEqualTo(viaMask));

    // The origin moves where the mask lands: mask (x, y) reaches image
    // (x - origin.x + dx, y - origin.y + dy).
    SxImageRgbaBytes moved = filledImage(50, 40, opaqueWhite);
    // The left edge lands at 12 - 10 + 4 = 6 and the top at 9 - 5 + 0 = 4.
    dropShadowFromMaskAt(moved, squareMask(50, 40, 12, 9, 10), opaqueBlack, 0.0f, 4.0f, 0.0f, SxPoint(10.0f, 5.0f));
    const Darkened d = darkenedOf(moved);
    EXPECT_EQ(d.left, 6);
    EXPECT_EQ(d.top, 4);
    EXPECT_EQ(d.count, 100);
}

TEST(SxDropShadows, RowBandsGiveTheOneThreadResult)
{
    SxImageRgbaBytes base(800, 500);
    // Coordinates above 255 run into the next byte; all that matters is a varied pattern with many
    // alpha values.
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 800; ++x)
            base.setPixel((uint32_t) ((x * y) % 256) | (uint32_t) x << 8 | (uint32_t) y << 16, x, y);
    const SxImageAlphaByte mask = squareMask(800, 500, 100, 80, 300);
    // Each run starts from a fresh copy of base and chains all three functions, so one comparison
    // covers them all.
    auto shadowed = [&]
    {
        SxImageRgbaBytes image(base);
        dropShadowFromAlpha(image, 0x102030c0u, 6.0f, 7.0f, 5.0f);
        dropShadowFromMask(image, mask, 0x00000080u, 6.0f, -3.0f, 9.0f, nullptr);
        dropShadowFromMaskAt(image, mask, 0x00ff0080u, 2.0f, 3.0f, 3.0f, SxPoint(5.0f, 5.0f));
        return image;
    };
    const int threads = cv::getNumThreads();
    cv::setNumThreads(1);
    const SxImageRgbaBytes alone = shadowed();
    // At least four threads are requested even where the default is one, so that the work can be
    // split. The setting is global to OpenCV, hence the restore afterwards.
    cv::setNumThreads(std::max(4, threads));
    const SxImageRgbaBytes banded = shadowed();
    cv::setNumThreads(threads);
    EXPECT_TRUE(banded.isEqualTo(alone));
}
