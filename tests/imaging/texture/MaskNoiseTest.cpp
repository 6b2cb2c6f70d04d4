/*
 * Checks the generators of jittered points and fractal noise masks and the noise-driven erosion of
 * mask edges, using small synthetic masks. The helpers build a rectangle mask, compare two masks
 * byte for byte and count cleared pixels. Seeded calls are run with equal and with different
 * seeds, so both repeatability and dependence on the seed are covered. Erosion results are
 * compared with the reference mask they came from, which bounds them from above.
 */
#include "imaging/texture/SxMaskNoise.h"

#include "core/SxImageAlphaByte.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>

namespace mask_noise_test
{
    // The sizes are compared first, so memcmp reads a byte count that holds for both buffers. Rows
    // are taken to follow each other without padding.
    bool sameMaskBytes(const SxImageAlphaByte& a, const SxImageAlphaByte& b)
    {
        return a.width == b.width && a.height == b.height
               && std::memcmp(a.pixels, b.pixels, (size_t) a.width * (size_t) a.height) == 0;
    }

    // A 255 rectangle on 0 (or a full mask when it covers everything).
    SxImageAlphaByte shapeMask(int width, int height, int left, int top, int right, int bottom)
    {
        // Right and bottom are exclusive, and pixels outside the rectangle keep the value the
        // constructor gave them, which the tests take as 0. shapeMask(60, 50, 10, 8, 45, 40) sets
        // 35 x 32 = 1120 pixels and leaves 1880.
        SxImageAlphaByte mask(width, height);
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                mask.getRowPointer(y)[x] = 255;
        return mask;
    }

    int countZeros(const SxImageAlphaByte& mask)
    {
        int zeros = 0;
        for (int i = 0; i < mask.width * mask.height; ++i)
            zeros += mask.pixels[i] == 0 ? 1 : 0;
        return zeros;
    }

TEST(MaskNoise, JitteredGridCoversTheImageInRows)
{
    SxPointList points;
    jitteredGridPoints(points, 100, 100, 10.0f, 42);
    // 144 is 12 x 12: a 100 pixel side at spacing 10 gets grid positions 0 to 110, one step past
    // the image.
    ASSERT_EQ(points.size(), 144u);
    for (size_t i = 0; i < points.size(); ++i)
    {
        // Points come row by row, so index 27 is column 3 of row 2, with its grid position at (30,
        // 20). The jitter stays within half a spacing, -5 included and 5 excluded.
        const float gridX = (float) (i % 12) * 10.0f, gridY = (float) (i / 12) * 10.0f;
        ASSERT_GE(points[i].x - gridX, -5.0f) << i;
        ASSERT_LT(points[i].x - gridX, 5.0f) << i;
        ASSERT_GE(points[i].y - gridY, -5.0f) << i;
        ASSERT_LT(points[i].y - gridY, 5.0f) << i;
        ASSERT_EQ(points[i].x, std::trunc(points[i].x));
        ASSERT_EQ(points[i].weight, 1.0f);
    }

    // The list already holds one point. New points are appended after it, hence 145 entries and
    // the shift by one index below.
    SxPointList again { SxPoint(1.0f, 2.0f) };
    jitteredGridPoints(again, 100, 100, 10.0f, 42);
    ASSERT_EQ(again.size(), 145u);
    for (size_t i = 0; i < points.size(); ++i)
    {
        EXPECT_EQ(again[i + 1].x, points[i].x);
        EXPECT_EQ(again[i + 1].y, points[i].y);
    }

    SxPointList other;
    jitteredGridPoints(other, 100, 100, 10.0f, 43);
    bool differs = false;
    for (size_t i = 0; i < points.size(); ++i)
        differs = differs || other[i].x != points[i].x || other[i].y != points[i].y;
    EXPECT_TRUE(differs);
}

TEST(MaskNoise, JitteredGridRefusesSpacingsThatCannotMakeAGrid)
{
    // NaN fails every ordered comparison, so a plain "spacing <= 0" test would let it through. A
    // spacing of 1e-9 is positive and finite but would ask for about 1e11 columns.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (const float spacing : { 0.0f, -10.0f, nan, inf, 1.0e-9f })
    {
        SxPointList points;
        jitteredGridPoints(points, 100, 100, spacing, 1);
        EXPECT_TRUE(points.empty()) << spacing;
    }
    SxPointList none;
    jitteredGridPoints(none, -500, 100, 10.0f, 1);
    EXPECT_TRUE(none.empty());
}

TEST(MaskNoise, FractalNoiseMasksFollowTheSeed)
{
    SxImageAlphaByte a(40, 30), b(40, 30), c(40, 30);
    fillMaskWithFractalNoise(a, 5, 0.5f, 10.0f, 4.0f, 2.0f);
    fillMaskWithFractalNoise(b, 5, 0.5f, 10.0f, 4.0f, 2.0f);
    fillMaskWithFractalNoise(c, 6, 0.5f, 10.0f, 4.0f, 2.0f);
    EXPECT_TRUE(sameMaskBytes(a, b));
    EXPECT_FALSE(sameMaskBytes(a, c));
    // Equal seeds would also agree on a flat fill, so the mask must hold more than 10 distinct
    // byte values as well.
    std::set<uint8_t> values(a.pixels, a.pixels + 40 * 30);
    EXPECT_GT(values.size(), 10u);
}

TEST(MaskNoise, ErosionOnlyClearsInsideTheShape)
{
    const SxImageAlphaByte reference = shapeMask(60, 50, 10, 8, 45, 40);

    // Without a positive amplitude nothing is eroded, but the reference is still copied into the
    // new destination.
    for (const double amplitude : { 0.0, -30.0 })
    {
        SxImageAlphaByte destination(60, 50);
        erodeMaskEdgesWithNoise(destination, reference, 8, 3, amplitude);
        EXPECT_TRUE(sameMaskBytes(destination, reference)) << amplitude;
    }

    SxImageAlphaByte eroded(60, 50);
    erodeMaskEdgesWithNoise(eroded, reference, 8, 3, 12.0);
    for (int i = 0; i < 60 * 50; ++i)
        ASSERT_LE(eroded.pixels[i], reference.pixels[i]) << i;
    // The loop above would pass for a plain copy too; the higher zero count shows that pixels were
    // cleared.
    EXPECT_GT(countZeros(eroded), countZeros(reference));

    // With one mask as both source and destination the result must match the separate one, so
    // pixels already written must not influence later reads.
    SxImageAlphaByte inPlace(reference);
    erodeMaskEdgesWithNoise(inPlace, inPlace, 8, 3, 12.0);
    EXPECT_TRUE(sameMaskBytes(inPlace, eroded));
}

TEST(MaskNoise, ErosionNeverStartsAtTheImageBorder)
{
    // Shapes that reach every border, and rows that end in unset pixels.
    const SxImageAlphaByte full = shapeMask(30, 20, 0, 0, 30, 20);
    const SxImageAlphaByte rightStrip = shapeMask(30, 20, 28, 0, 30, 20);
    const SxImageAlphaByte empty = shapeMask(30, 20, 0, 0, 0, 0);
    for (const SxImageAlphaByte* reference : { &full, &rightStrip, &empty })
    {
        SxImageAlphaByte destination(30, 20);
        erodeMaskEdgesWithNoise(destination, *reference, 4, 9, 25.0);
        for (int i = 0; i < 30 * 20; ++i)
            ASSERT_LE(destination.pixels[i], reference->pixels[i]);
    }
    // A full mask has no zero pixel, so it has no edge inside the image. The image border does not
    // count as one, and even amplitude 25 leaves the mask whole.
    SxImageAlphaByte destination(30, 20);
    erodeMaskEdgesWithNoise(destination, full, 4, 9, 25.0);
    EXPECT_TRUE(sameMaskBytes(destination, full));
}

TEST(MaskNoise, ErosionWorksOverTheSharedArea)
{
    const SxImageAlphaByte reference = shapeMask(40, 30, 5, 5, 35, 25);
    SxImageAlphaByte smaller(20, 12);
    // The 9s show whether the shared area is written: where the reference is 0, as in columns 0 to
    // 4, a 9 left behind would fail the comparison.
    std::memset(smaller.pixels, 9, 20 * 12);
    erodeMaskEdgesWithNoise(smaller, reference, 5, 2, 10.0);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_LE(smaller.getValue(x, y), reference.getValue(x, y));

    SxImageAlphaByte untouched(reference);
    erodeMaskEdgesWithNoise(untouched, reference, 5, 2, std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(sameMaskBytes(untouched, reference));
}
} // namespace mask_noise_test
