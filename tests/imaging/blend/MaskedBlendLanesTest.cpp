/*
 * Holds the masked multiply and overlay blends, across the supported SIMD targets, to the bytes of
 * plain scalar loops written out here. A test fills seeded images, runs the scalar loop on a copy
 * of the destination and the real blend on the same starting bytes, then compares every byte. The
 * scalar loops therefore define the expected rounding, and changing their evaluation order changes
 * what the blends must produce. The copy has to be taken before the blend, which writes in place.
 */
#include "core/SxGeometry.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPixelOps.h"
#include "imaging/blend/SxMaskedBlends.h"
#include "tests/imaging/detail/SimdTargets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace
{
    // The blends one pixel at a time, as they were written before the rows
    // went through vector lanes.
    int laneTestTruncByte(float v) { return std::isnan(v) ? 0 : (int) std::clamp(v, 0.0f, 255.0f); }

    // Divides a product of two bytes by 255, rounded to nearest, without a division. 255 * 255 =
    // 65025 gives (65025 + 254 + 128) >> 8 = 255, so full times full stays full, where a plain >>
    // 8 would give 254.
    int laneTestExactProduct(int x) { return (x + ((x + 128) >> 8) + 128) >> 8; }

    // The branch turns at base 128 and both divisions truncate. Base 127 under top 255 gives 2 *
    // 127 * 255 / 255 = 254; base 128 under top 0 gives 255 - 254 = 1.
    int laneTestOverlay(int b, int c)
    {
        return std::clamp(b < 128 ? 2 * b * c / 255 : 255 - 2 * (255 - b) * (255 - c) / 255, 0, 255);
    }

    enum class LaneTestProduct
    {
        once,
        squared
    };

    // The shift divides by 256 and truncates, so white times white is 65025 >> 8 = 254, and the
    // squared rule shifts again to 64516 >> 8 = 252.
    int laneTestProduct(int b, int t, LaneTestProduct rule)
    {
        const int p = (b * t) >> 8;
        return rule == LaneTestProduct::once ? p : (p * p) >> 8;
    }

    // Both ends are inclusive: a whole image of width w runs from 0 to w - 1.
    struct LaneTestSpan
    {
        int left, top, right, bottom;
    };

    void multiplyOnePixelAtATime(SxImageRgbaBytes& destination, const SxImageRgbaBytes& base, const SxImageRgbaBytes& top,
                                 const SxImageAlphaByte& mask, float opacity, LaneTestProduct rule, LaneTestSpan span)
    {
        for (int y = span.top; y <= span.bottom; ++y)
            for (int x = span.left; x <= span.right; ++x)
            {
                uint8_t* d = destination.getRow(y) + (size_t) x * 4;
                const uint8_t* b = base.getRow(y) + (size_t) x * 4;
                const uint8_t* t = top.getRow(y) + (size_t) x * 4;
                // Dividing by 65535 keeps the weight below 1 even at full mask, full top alpha and
                // opacity 1: 65025 / 65535 is about 0.992. Float products round, so regrouping
                // them can change the truncated byte.
                const float w = (float) mask.getRowPointer(y)[x] * ((float) t[0] * opacity) / 65535.0f;
                // Equal alphas are skipped because the float mix of a value with itself can land
                // just under it, and truncation would then lose a level.
                if (d[0] != b[0])
                    d[0] = (uint8_t) laneTestTruncByte((float) d[0] * (1.0f - w) + (float) b[0] * w);
                for (int c = 1; c < 4; ++c)
                    d[c] = (uint8_t) laneTestTruncByte((float) d[c] * (1.0f - w) + (float) laneTestProduct(b[c], t[c], rule) * w);
            }
    }

    void overlayOnePixelAtATime(SxImageRgbaBytes& destination, const SxImageRgbaBytes& base, const SxImageRgbaBytes& top,
                                const SxImageAlphaByte& mask, LaneTestSpan span)
    {
        for (int y = span.top; y <= span.bottom; ++y)
            for (int x = span.left; x <= span.right; ++x)
            {
                uint8_t* d = destination.getRow(y) + (size_t) x * 4;
                const uint8_t* b = base.getRow(y) + (size_t) x * 4;
                const uint8_t* t = top.getRow(y) + (size_t) x * 4;
                // Coverage is rounded twice, first the two alphas, then the mask; one combined
                // division could round differently. Alphas 255 and 255 with mask 128 give 255,
                // then 128.
                const int a = laneTestExactProduct(laneTestExactProduct(b[0] * t[0]) * mask.getRowPointer(y)[x]);
                const uint32_t colour = (uint32_t) a | (uint32_t) laneTestOverlay(b[1], t[1]) << 8
                                        | (uint32_t) laneTestOverlay(b[2], t[2]) << 16
                                        | (uint32_t) laneTestOverlay(b[3], t[3]) << 24;
                compositePixelOver(d, colour);
            }
    }

    // Random bytes, a third of them at the ends 0 and 255, where the blends
    // take their special roads.
    void fillLaneTestBytes(uint8_t* bytes, size_t count, std::mt19937& random)
    {
        for (size_t i = 0; i < count; ++i)
        {
            // One draw decides both the kind of byte and its value, so the sequence depends on
            // seed and count alone.
            const uint32_t pick = random();
            bytes[i] = pick % 6 == 0 ? 0 : (pick % 6 == 1 ? 255 : (uint8_t) (pick >> 8));
        }
    }

    struct LaneTestImages
    {
        LaneTestImages(int w, int h, unsigned seed) : destination(w, h), base(w, h), top(w, h), mask(w, h)
        {
            std::mt19937 random(seed);
            const size_t n = (size_t) w * (size_t) h;
            fillLaneTestBytes(destination.pixels, n * 4, random);
            fillLaneTestBytes(base.pixels, n * 4, random);
            fillLaneTestBytes(top.pixels, n * 4, random);
            fillLaneTestBytes(mask.pixels, n, random);
            // Some destination alphas equal to the base's.
            for (size_t i = 0; i < n; i += 3)
                destination.pixels[i * 4] = base.pixels[i * 4];
        }

        SxImageRgbaBytes destination, base, top;
        SxImageAlphaByte mask;
    };

    // The length comes from a alone, so both images must have the same size.
    bool sameLaneTestBytes(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
    {
        return std::memcmp(a.pixels, b.pixels, (size_t) a.width * (size_t) a.height * 4) == 0;
    }

    struct LaneTestSize
    {
        int width, height;
    };

    // Widths below, at and past each target's lane count (16, 32 or 64).
    const LaneTestSize laneTestSizes[] = { { 1, 1 },  { 2, 1 },  { 7, 2 },  { 15, 3 },  { 16, 2 },   { 17, 5 },
                                           { 33, 7 }, { 47, 1 }, { 64, 4 }, { 65, 2 }, { 1501, 2 } };
}

TEST(MaskedBlendLanes, MultiplyGivesTheOnePixelBytes)
{
    // Past the usual range, 2.5 and 1e30 can make weights above 1 and -3 makes them negative, so
    // the clamp to 0..255 has to agree in the lanes as well.
    const float opacities[] = { 0.8f, 1.0f, 0.0f, 2.5f, -3.0f, 1.0e30f };
    for (SxSimdTarget target : supportedSimdTargets())
    {
        // Named so that it lives to the end of the loop pass; an unnamed temporary would be gone
        // before the blends ran.
        const ForcedSimdTarget forced(target);
        // Restarting the seed for each target gives all targets the same images.
        unsigned seed = 5;
        for (const LaneTestSize& size : laneTestSizes)
            for (float opacity : opacities)
                for (LaneTestProduct rule : { LaneTestProduct::once, LaneTestProduct::squared })
                {
                    LaneTestImages images(size.width, size.height, seed++);
                    SxImageRgbaBytes expected(images.destination);
                    const LaneTestSpan whole { 0, 0, size.width - 1, size.height - 1 };
                    multiplyOnePixelAtATime(expected, images.base, images.top, images.mask, opacity, rule, whole);
                    if (rule == LaneTestProduct::once)
                        blendMultiplyMasked(images.destination, images.base, images.top, images.mask, opacity);
                    else
                        blendMultiplySquared(images.destination, images.base, images.top, images.mask, opacity);
                    EXPECT_TRUE(sameLaneTestBytes(images.destination, expected))
                        << size.width << " x " << size.height << " opacity " << opacity << " rule " << (int) rule << " on "
                        << simdTargetName(target);
                }
    }
}

TEST(MaskedBlendLanes, OverlayGivesTheOnePixelBytes)
{
    for (SxSimdTarget target : supportedSimdTargets())
    {
        const ForcedSimdTarget forced(target);
        unsigned seed = 50;
        for (const LaneTestSize& size : laneTestSizes)
        {
            LaneTestImages images(size.width, size.height, seed++);
            SxImageRgbaBytes expected(images.destination);
            overlayOnePixelAtATime(expected, images.base, images.top, images.mask, { 0, 0, size.width - 1, size.height - 1 });
            blendOverlayImagesMasked(images.destination, images.base, images.top, images.mask);
            EXPECT_TRUE(sameLaneTestBytes(images.destination, expected))
                << size.width << " x " << size.height << " on " << simdTargetName(target);
        }
    }
}

// A rectangle starts the lanes at an odd column and leaves the rest alone.
TEST(MaskedBlendLanes, RectanglesStartAtOddColumns)
{
    // Columns 3 to 37 inclusive make 35 pixels: three more than 32 or two runs of 16, and fewer
    // than 64. Columns 0 to 2 and 38 to 44 must stay as they were.
    const SxRect rect(3.0f, 1.0f, 37.0f, 4.0f);
    const LaneTestSpan span { 3, 1, 37, 4 };
    LaneTestImages overlay(45, 6, 7), multiply(45, 6, 8);
    SxImageRgbaBytes overlayExpected(overlay.destination), multiplyExpected(multiply.destination);
    overlayOnePixelAtATime(overlayExpected, overlay.base, overlay.top, overlay.mask, span);
    multiplyOnePixelAtATime(multiplyExpected, multiply.base, multiply.top, multiply.mask, 0.7f, LaneTestProduct::once, span);
    blendOverlayImagesMasked(overlay.destination, overlay.base, overlay.top, overlay.mask, rect);
    blendMultiplyMasked(multiply.destination, multiply.base, multiply.top, multiply.mask, 0.7f, rect);
    EXPECT_TRUE(sameLaneTestBytes(overlay.destination, overlayExpected));
    EXPECT_TRUE(sameLaneTestBytes(multiply.destination, multiplyExpected));
}

// Every base and top byte pair of the overlay, and every coverage over every
// destination alpha, through the lanes.
TEST(MaskedBlendLanes, OverlayCoversEveryBytePair)
{
    LaneTestImages images(256, 256, 1);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
        {
            uint8_t* b = images.base.getRow(y) + (size_t) x * 4;
            uint8_t* t = images.top.getRow(y) + (size_t) x * 4;
            uint8_t* d = images.destination.getRow(y) + (size_t) x * 4;
            // Column is the base byte and row the top byte, so the 65536 pixels hold each pair
            // once.
            b[1] = b[2] = b[3] = (uint8_t) x;
            t[1] = t[2] = t[3] = (uint8_t) y;
            // With base alpha 255 the first product is x itself, and a mask of 249 to 255 then
            // lowers it slightly: x = 200, y = 3 has mask 250 and coverage 196.
            b[0] = 255;
            t[0] = (uint8_t) x;
            d[0] = (uint8_t) y;
            images.mask.getRowPointer(y)[x] = (uint8_t) (255 - (x * y) % 7);
        }
    SxImageRgbaBytes expected(images.destination);
    overlayOnePixelAtATime(expected, images.base, images.top, images.mask, { 0, 0, 255, 255 });
    for (SxSimdTarget target : supportedSimdTargets())
    {
        const ForcedSimdTarget forced(target);
        SxImageRgbaBytes destination(images.destination);
        blendOverlayImagesMasked(destination, images.base, images.top, images.mask);
        EXPECT_TRUE(sameLaneTestBytes(destination, expected)) << simdTargetName(target);
    }
}
