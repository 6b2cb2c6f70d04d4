/*
 * Checks SxEllipseShape: hit tests, handles, rescaling, and the masks and outlines it draws. Most
 * tests start from ellipseAt50(), so expected pixels follow from a centre of (50, 50) and radii of
 * 20 and 10. A mask is near 0 at the centre and near 255 outside, with a smooth falloff and slight
 * random noise, which is why many checks allow a small range. The last two tests pass in a seeded
 * generator, so that the noise can be repeated and even predicted pixel by pixel.
 */
#include "core/SxEllipseShape.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    SxEllipseShape ellipseAt50(double orientation = 0.0)
    {
        SxEllipseShape e;
        e.centre = { 50, 50 };
        e.radii = { 20, 10 };
        e.orientation = orientation;
        // Called last, so that it sees the fields set above.
        e.updateCache();
        return e;
    }

    void expectShapePoint(const SxPoint& p, float x, float y, float tolerance = 1e-4f)
    {
        EXPECT_NEAR(p.x, x, tolerance);
        EXPECT_NEAR(p.y, y, tolerance);
    }
}

TEST(SxEllipseShape, HitTestAndBounds)
{
    const SxEllipseShape e = ellipseAt50();
    // Along x the distance is 19 / 20 = 0.95 inside and 21 / 20 = 1.05 outside; along y it is 9 /
    // 10 and 11 / 10.
    EXPECT_TRUE(e.containsPoint({ 69, 50 }));
    EXPECT_FALSE(e.containsPoint({ 71, 50 }));
    EXPECT_TRUE(e.containsPoint({ 50, 59 }));
    EXPECT_FALSE(e.containsPoint({ 50, 61 }));
    EXPECT_DOUBLE_EQ(e.normalizedDistance({ 50, 50 }), 0.0);
    EXPECT_NEAR(e.normalizedDistance({ 70, 50 }), 1.0, 1e-9);

    const SxRect r = e.getBoundingRect();
    // Right and bottom are the last pixels covered, not one past them: 50 + 20 - 1 = 69 and 50 +
    // 10 - 1 = 59.
    EXPECT_EQ(r, SxRect(30, 40, 69, 59));
    EXPECT_NEAR(e.radiusAtAngle(0.0f), 20.0f, 1e-4f);
    EXPECT_NEAR(e.radiusAtAngle(1.5707964f), 10.0f, 1e-4f);
}

TEST(SxEllipseShape, HandlesFollowTheTurnedBox)
{
    const SxEllipseShape flat = ellipseAt50();
    // Handles run top, right, bottom, left, with y growing downwards.
    const SxPoint expected[4] = { { 50, 40 }, { 70, 50 }, { 50, 60 }, { 30, 50 } };
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        expectShapePoint(flat.getHandlePoint(i), expected[i].x, expected[i].y);
        EXPECT_FLOAT_EQ(flat.getHandlePoint(i).weight, 1.0f);
    }
    // Index 4 is past the last handle and gives the zero point.
    expectShapePoint(flat.getHandlePoint(4), 0, 0);
    expectShapePoint(flat.getCornerPoint(3), 70, 60);

    const SxEllipseShape turned = ellipseAt50(M_PI / 2);
    // A quarter turn takes the top handle's offset (0, -10) to (10, 0), hence (60, 50). Unit
    // coordinates undo both the turn and the radii, so the same point is (0, -1) there.
    expectShapePoint(turned.getHandlePoint(0), 60, 50);
    const SxPoint unit = turned.toUnitCoordinates({ 60, 50 });
    expectShapePoint(unit, 0, -1);
    expectShapePoint(turned.fromUnitCoordinates(unit), 60, 50);
    expectShapePoint(turned.pointAtAngle(0.0f), 50, 70);
}

TEST(SxEllipseShape, RescaleScalesRadiiWithoutTheCentringOffset)
{
    // The size goes from 200 x 200 to 400 x 200. Mode 1 stretches x by 2; modes 3 and 4 keep the
    // scale at 1, and mode 4 also adds (400 - 200) / 2 = 100 to the centre, which must not reach
    // the radii.
    for (int mode : { 1, 3, 4 })
    {
        SCOPED_TRACE(mode);
        SxEllipseShape e = ellipseAt50();
        e.rescale({ 400, 200 }, { 200, 200 }, (SxFitMode) mode);
        const float s = mode == 1 ? 2.0f : 1.0f;
        EXPECT_FLOAT_EQ(e.radii.x, 20.0f * s);
        EXPECT_FLOAT_EQ(e.radii.y, 10.0f);
        EXPECT_FLOAT_EQ(e.centre.x, mode == 4 ? 150.0f : 50.0f * s);
    }
}

TEST(SxEllipseShape, MaskFallsOffToTheEllipse)
{
    SxEllipseShape e = ellipseAt50();
    SxImageAlphaByte mask(100, 100);
    e.drawMask(mask, false, false);
    // The noise adds from -1.5 to just under 1.5 before truncating and clamping, so a true 0 may
    // be stored as 1 and a true 255 as 253.
    EXPECT_LE(mask.getValue(50, 50), 1);
    for (auto p : { SxPoint(75, 50), SxPoint(0, 0), SxPoint(99, 99), SxPoint(50, 65) })
    {
        EXPECT_GE(mask.getValue((int) p.x, (int) p.y), 253);
    }
    EXPECT_GT(mask.getValue(60, 50), 20);
    EXPECT_LT(mask.getValue(60, 50), 235);

    SxImageAlphaByte inverted(100, 100);
    // The first flag inverts the mask and the second limits drawing to the ellipse's box, so (10,
    // 10) keeps the 0 of a fresh mask.
    e.drawMask(inverted, true, true);
    EXPECT_GE(inverted.getValue(50, 50), 253);
    EXPECT_LE(inverted.getValue(31, 50), 40);
    EXPECT_EQ(inverted.getValue(10, 10), 0) << "bounded drawing leaves pixels outside the box";
}

TEST(SxEllipseShape, DegenerateShapesWriteDefinedValues)
{
    // Zero radii, and inner 1 exactly on the ellipse, give 0 / 0 in the
    // falloff: such pixels count as outside.
    SxEllipseShape zero;
    zero.centre = { 5, 5 };
    SxImageAlphaByte mask(10, 10);
    zero.drawMask(mask, false, false);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_GE(mask.getValue(x, y), 253) << x << ", " << y;

    SxEllipseShape hard = ellipseAt50();
    // With inner at 1 the falloff has no width: (60, 50) at distance 0.5 is fully inside and (71,
    // 50) at 1.05 fully outside.
    hard.inner = 1.0;
    SxImageAlphaByte hardMask(100, 100);
    hard.drawMask(hardMask, false, false);
    EXPECT_LE(hardMask.getValue(60, 50), 1);
    EXPECT_GE(hardMask.getValue(71, 50), 253);
    EXPECT_GE(hardMask.getValue(90, 50), 253);

    SxImageAlphaByte outline(10, 10);
    // With zero radii the outline shrinks to the centre pixel, which is still drawn.
    zero.drawOutlineMask(outline, false);
    EXPECT_EQ(outline.getValue(5, 5), 255);
}

TEST(SxEllipseShape, FilledOutlineAndHandles)
{
    SxEllipseShape e = ellipseAt50();
    SxImageRgbaBytes image(100, 100);
    // The low byte of a pixel value is alpha and the next one up is red.
    e.drawFilled(image, 0x0000ffffu, true);   // opaque red, full inside
    EXPECT_EQ(image.getPixel(50, 50), 0x0000ffffu);
    EXPECT_EQ(image.getPixel(5, 5), 0u);

    SxImageAlphaByte outline(100, 100);
    e.drawOutlineMask(outline, false);
    EXPECT_EQ(outline.getValue(70, 50), 255);
    EXPECT_EQ(outline.getValue(50, 50), 0);
    // Drawn over the same mask on purpose: the flag has to turn the 255 just written back into 0,
    // which a fresh mask could not show.
    e.drawOutlineMask(outline, true);
    EXPECT_EQ(outline.getValue(70, 50), 0);

    SxImageRgbaBytes lines(100, 100);
    e.drawOutline(lines, false);
    EXPECT_EQ(lines.getPixel(70, 50), 0xffffffffu);
    e.drawHandles(lines, false, 2.0f, 5.0f, true);
    EXPECT_EQ(lines.getPixel(50, 40), 0xffffffffu);
    EXPECT_EQ(lines.getPixel(50, 50), 0xffffffffu);
    EXPECT_EQ(lines.getPixel(50, 47), 0x000000ffu) << "black ring around the centre handle";
}

TEST(SxEllipseShape, MaskOverASpanDrawsOnlyThereWithTheCallersGenerator)
{
    SxEllipseShape e = ellipseAt50();
    e.inner = 0.4;
    e.updateCache();
    auto drawn = [&e](SxPixelSpan span, juce::int64 seed) {
        SxImageAlphaByte mask(100, 100);
        // Fill with 7 so that pixels the call leaves alone can be told from drawn ones. One memset
        // for the whole mask relies on rows of 100 bytes with no gaps.
        std::memset(mask.getRowPointer(0), 7, 100 * 100);
        juce::Random random(seed);
        e.drawMask(mask, false, span, random);
        return std::vector<uint8_t>(mask.getRowPointer(0), mask.getRowPointer(0) + 100 * 100);
    };

    // Spans are left, top, right, bottom with both ends included, so rows 40 to 59 are drawn.
    const auto a = drawn({ 0, 40, 99, 59 }, 1234), b = drawn({ 0, 40, 99, 59 }, 1234);
    EXPECT_EQ(a, b) << "the same generator state gives the same noise";
    EXPECT_NE(a, drawn({ 0, 40, 99, 59 }, 99)) << "another seed, other noise";
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
        {
            const uint8_t v = a[(size_t) (y * 100 + x)];
            if (y < 40 || y > 59)
            {
                ASSERT_EQ(v, 7) << x << ", " << y;
                continue;
            }
            const double t = e.falloffAt({ (float) x, (float) y });
            // The tolerance is 1.5 for the noise plus up to 1 for truncation.
            ASSERT_NEAR(v, t * t * (3.0 - 2.0 * t) * 255.0, 2.5) << x << ", " << y;
        }

    // A span past the mask is clipped to it.
    const auto clipped = drawn({ -20, -20, 200, 5 }, 5);
    // Row 6 is the first below the span and keeps its 7, while the corner pixel in row 0 is drawn
    // as outside.
    EXPECT_EQ(clipped[6 * 100], 7);
    EXPECT_GE(clipped[0], 253);
}

TEST(SxEllipseShape, MaskOverASpanIsTheFalloffOfEveryPixelWithTheNoiseInRowOrder)
{
    for (const double angle : { 0.0, 0.7, -2.0 })
        for (const bool invert : { false, true })
        {
            SCOPED_TRACE(juce::String(angle) + (invert ? " inverted" : ""));
            SxEllipseShape e = ellipseAt50(angle);
            e.radii = { 30.5f, 12.25f };
            e.inner = 0.3;
            e.updateCache();
            SxImageAlphaByte mask(120, 90);
            juce::Random drawn(77);
            e.drawMask(mask, invert, SxPixelSpan { 0, 0, 119, 89 }, drawn);

            // A second generator with the same seed repeats the noise. This works just as long as
            // drawMask() takes one number for each pixel, row by row, also where the mask is flat;
            // one skipped draw would shift the noise of the pixels after it.
            juce::Random replay(77);
            for (int y = 0; y < 90; ++y)
                for (int x = 0; x < 120; ++x)
                {
                    const double t = e.falloffAt({ (float) x, (float) y });
                    const double s = t * t * (3.0 - 2.0 * t);
                    const double value = (replay.nextFloat() - 0.5) * 3.0 + (invert ? 1.0 - s : s) * 255.0;
                    // The cast truncates towards zero before the clamp, so 254.9 becomes 254 and
                    // -0.9 becomes 0.
                    ASSERT_EQ(mask.getValue(x, y), std::clamp((int) value, 0, 255)) << x << ", " << y;
                }
        }
}
