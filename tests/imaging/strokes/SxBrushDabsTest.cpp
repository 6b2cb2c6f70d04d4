/*
 * Checks how one brush dab raises or lowers the coverage bytes of an alpha mask, by stamping or
 * erasing and reading pixels back. FlatDabBrush gives the dab one known stamp byte, so the
 * expected results follow from opacity, weight, strength and an optional limit mask alone. A dab
 * of side s centred at c starts at c - s / 2, which is how the tests know the pixels it covers.
 * The last test uses an ordinary round brush instead, to check the scale.
 */
#include "imaging/strokes/SxBrushDabs.h"
#include "core/SxImageAlphaByte.h"
#include "imaging/strokes/SxBrush.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
    // A real brush whose whole stamp holds one value, so that every covered
    // pixel sees the same stamp byte.
    struct FlatDabBrush
    {
        SxBrush brush;

        // The side is a whole number and no texture is set, so the stamp is side by side bytes and
        // the memset fits it exactly.
        FlatDabBrush(int side, uint8_t value) : brush((float) side, 0.0f, 1.0f)
        {
            // buildStamp has to run first, as it creates the stamp; the memset then also
            // overwrites the corners that a disc leaves at 0.
            brush.buildStamp();
            std::memset(brush.stamp->pixels, value, (size_t) side * (size_t) side);
        }
    };

    std::vector<uint8_t> maskDabBytesOf(const SxImageAlphaByte& mask)
    {
        return { mask.pixels, mask.pixels + (size_t) mask.width * mask.height };
    }

    SxPoint dabAt(float x, float y, float weight = 1.0f) { return { x, y, weight }; }
}

TEST(SxBrushDabs, FullDabRaisesAnyByteTo255)
{
    FlatDabBrush flat(6, 255);
    SxImageAlphaByte mask(8, 8);
    for (int i = 0; i < 64; ++i)
        mask.pixels[i] = (uint8_t) (i * 4);
    // The dab starts at 4 - 6 / 2 = 1 and covers 1 to 6, leaving a border one pixel wide.
    stampBrushDab(mask, nullptr, dabAt(4.0f, 4.0f), 255, flat.brush, 1.0f);
    for (int y = 1; y <= 6; ++y)
        for (int x = 1; x <= 6; ++x)
            EXPECT_EQ(mask.getValue(x, y), 255) << x << ", " << y;
    EXPECT_EQ(mask.getValue(0, 0), 0);
    // 63 * 4 = 252 is the pixel's starting value, so the border was left alone.
    EXPECT_EQ(mask.getValue(7, 7), 63 * 4);
}

TEST(SxBrushDabs, StampingAddsCoverageTowardFull)
{
    FlatDabBrush flat(4, 128);
    SxImageAlphaByte mask(6, 6);
    stampBrushDab(mask, nullptr, dabAt(3.0f, 3.0f), 255, flat.brush, 1.0f);
    EXPECT_EQ(mask.getValue(2, 2), 128);
    stampBrushDab(mask, nullptr, dabAt(3.0f, 3.0f), 255, flat.brush, 1.0f);
    // The second dab adds its share of the 127 still missing: 128 * 127 / 255 = 63 in whole
    // numbers, giving 191.
    EXPECT_EQ(mask.getValue(2, 2), 128 + 128 * 127 / 255);

    // Opacity and weight each scale the dab, truncating.
    SxImageAlphaByte faint(6, 6);
    stampBrushDab(faint, nullptr, dabAt(3.0f, 3.0f, 0.5f), 100, flat.brush, 1.0f);
    // Truncation happens twice: 50.19 becomes 50 for the opacity, then 50 * 0.5 gives 25 for the
    // weight.
    const int n = (int) (128.0f / 255.0f * 100.0f), q = (int) ((float) n * 0.5f);
    EXPECT_EQ(faint.getValue(2, 2), q);
}

TEST(SxBrushDabs, ErasingTakesCoverageAway)
{
    struct Case
    {
        float strength, weight;
        int before, after;
    };
    // The subtraction comes before the truncation: cutting 89.25 to 89 first would give 166 in the
    // first row, not 165.
    const Case cases[] = {
        { 0.35f, 1.0f, 255, 165 },      // trunc(255 - 89.25)
        { 1.0f, 1.0f, 255, 0 },
        { 1.0f, 1.0f, 40, 0 },          // clamped at 0
        { 0.35f, 0.5f, 255, 210 },      // trunc(255 - 44.625)
        { 0.0f, 1.0f, 77, 77 },
    };
    FlatDabBrush flat(4, 255);
    for (const auto& c : cases)
    {
        SxImageAlphaByte mask(6, 6);
        std::memset(mask.pixels, c.before, 36);
        eraseBrushDab(mask, nullptr, dabAt(3.0f, 3.0f, c.weight), flat.brush, c.strength);
        EXPECT_EQ(mask.getValue(2, 2), c.after) << c.strength << " x " << c.weight;
        EXPECT_EQ(mask.getValue(0, 0), c.before) << "outside the dab";
    }
}

TEST(SxBrushDabs, LimitMaskScalesAndProtects)
{
    FlatDabBrush flat(4, 255);
    SxImageAlphaByte limit(6, 6);
    std::memset(limit.pixels, 255, 36);
    // The limit is indexed by row and then column, while getValue takes x first, so row 2, column
    // 3 is read back as (3, 2).
    limit.getRowPointer(2)[2] = 0;
    limit.getRowPointer(2)[3] = 128;

    SxImageAlphaByte stamped(6, 6);
    stampBrushDab(stamped, &limit, dabAt(3.0f, 3.0f), 255, flat.brush, 1.0f);
    EXPECT_EQ(stamped.getValue(2, 2), 0);
    EXPECT_EQ(stamped.getValue(3, 2), 128);
    EXPECT_EQ(stamped.getValue(3, 3), 255);

    SxImageAlphaByte erased(6, 6);
    std::memset(erased.pixels, 200, 36);
    eraseBrushDab(erased, &limit, dabAt(3.0f, 3.0f), flat.brush, 1.0f);
    EXPECT_EQ(erased.getValue(2, 2), 200);
    // The limit of 128 lets through 128 of the full 255, and 200 - 128 = 72.
    EXPECT_EQ(erased.getValue(3, 2), 72);
    EXPECT_EQ(erased.getValue(3, 3), 0);

    // A smaller limit mask clips the dab to its own area.
    SxImageAlphaByte smallLimit(3, 3);
    // The dab covers 1 to 4 and the limit 0 to 2, so only 1 and 2 are painted. The limit is
    // matched pixel for pixel; stretched over the mask, it would let (3, 3) through.
    std::memset(smallLimit.pixels, 255, 9);
    SxImageAlphaByte clipped(6, 6);
    stampBrushDab(clipped, &smallLimit, dabAt(3.0f, 3.0f), 255, flat.brush, 1.0f);
    EXPECT_EQ(clipped.getValue(2, 2), 255);
    EXPECT_EQ(clipped.getValue(3, 3), 0);
}

TEST(SxBrushDabs, DabsAreClippedToTheMask)
{
    // A 10 x 10 dab centred at (-3, -3) spans columns and rows -8 .. 1.
    FlatDabBrush flat(10, 255);
    SxImageAlphaByte stamped(6, 6), erased(6, 6);
    // Erasing needs a full mask to show its effect, stamping an empty one.
    std::memset(erased.pixels, 255, 36);
    stampBrushDab(stamped, nullptr, dabAt(-3.0f, -3.0f), 255, flat.brush, 1.0f);
    eraseBrushDab(erased, nullptr, dabAt(-3.0f, -3.0f), flat.brush, 1.0f);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
        {
            const bool covered = x <= 1 && y <= 1;
            EXPECT_EQ(stamped.getValue(x, y), covered ? 255 : 0) << x << ", " << y;
            EXPECT_EQ(erased.getValue(x, y), covered ? 0 : 255) << x << ", " << y;
        }

    // Wholly outside, or at a position that is not a number: nothing.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    SxImageAlphaByte untouched(6, 6);
    // The first two dabs lie beyond an edge. Converting the NaN, infinite or 1e30 positions to int
    // would be undefined, so they have to be turned away while still floats.
    for (const SxPoint& p : { dabAt(-20.0f, 2.0f), dabAt(2.0f, 60.0f), dabAt(nan, 2.0f), dabAt(2.0f, inf), dabAt(1.0e30f, -1.0e30f) })
        stampBrushDab(untouched, nullptr, p, 255, flat.brush, 1.0f);
    EXPECT_EQ(maskDabBytesOf(untouched), std::vector<uint8_t>(36, 0));
}

TEST(SxBrushDabs, OutOfRangePressureAndOpacityAreClamped)
{
    // Weights above 1 act as 1 and opacities above 255 as 255, instead of
    // wrapping round to an arbitrary strength; negative ones paint nothing.
    struct Case
    {
        float weight;
        int opacity;
        int expected;
    };
    const Case cases[] = {
        { 3.0f, 200, (int) (128.0f / 255.0f * 200.0f) },
        { 1.0f, 400, 128 },
        { 1.7f, 1000, 128 },
        { -1.0f, 255, 0 },
        { std::numeric_limits<float>::quiet_NaN(), 255, 0 },
        { 1.0f, -50, 0 },
    };
    // A stamp byte of 128 keeps the results below 255, so a strength past its limit would show. In
    // the first case the weight counts as 1 and 100.39 is cut to 100.
    FlatDabBrush flat(4, 128);
    for (const auto& c : cases)
    {
        SxImageAlphaByte mask(6, 6);
        stampBrushDab(mask, nullptr, dabAt(3.0f, 3.0f, c.weight), c.opacity, flat.brush, 1.0f);
        EXPECT_EQ(mask.getValue(2, 2), c.expected) << "weight " << c.weight << ", opacity " << c.opacity;
    }

    FlatDabBrush full(4, 255);
    SxImageAlphaByte mask(6, 6);
    std::memset(mask.pixels, 255, 36);
    // Unclamped, 0.35 * 4 would take away 357 and leave 0; with the weight held at 1 it takes
    // 89.25.
    eraseBrushDab(mask, nullptr, dabAt(3.0f, 3.0f, 4.0f), full.brush, 0.35f);
    EXPECT_EQ(mask.getValue(2, 2), 165) << "erasing clamps the weight too";
}

TEST(SxBrushDabs, StampingUsesTheStampAtTheScale)
{
    SxBrush brush(40.0f, 0.0f, 1.0f);
    SxImageAlphaByte mask(60, 60);
    // No buildStamp call is needed, as the stamp is built when first asked for. At half scale it
    // is 20 wide and spans 20 to 39.
    stampBrushDab(mask, nullptr, dabAt(30.0f, 30.0f), 255, brush, 0.5f);
    SxRect bounds;
    mask.getBoundsAboveThreshold(bounds, 0);
    // These are inequalities because the outermost pixels of a round stamp may be 0.
    EXPECT_GE(bounds.left, 20.0f);
    EXPECT_LE(bounds.right, 39.0f);
    EXPECT_EQ(mask.getValue(30, 30), 255);
    // At full scale the dab would span 10 to 49 and cover this pixel.
    EXPECT_EQ(mask.getValue(15, 30), 0);
}
