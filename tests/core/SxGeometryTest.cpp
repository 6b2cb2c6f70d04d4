/*
 * Checks the rectangle and point helpers: intersecting, clipping to an image, fitting and filling
 * by aspect, mapping points between sizes, and small vector functions. Rectangle edges are
 * inclusive, so 0 to 99 is 100 wide, and many expected numbers depend on that 1. A null rectangle
 * stands for "not set", and intersecting or clipping replaces it with the whole area. Most helpers
 * change their first argument in place, so the tests build a fresh value for each case and inspect
 * it after the call.
 */
#include "core/SxGeometry.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <limits>

namespace
{
    void expectRect(const SxRect& r, float l, float t, float rt, float b)
    {
        EXPECT_FLOAT_EQ(r.left, l);
        EXPECT_FLOAT_EQ(r.top, t);
        EXPECT_FLOAT_EQ(r.right, rt);
        EXPECT_FLOAT_EQ(r.bottom, b);
    }
}

TEST(SxRect, NullRectangles)
{
    EXPECT_TRUE(SxRect(0, 0, 0, 0).isNull());
    // Limits turned inside out count as null too, whereas a rectangle with one nonzero edge does
    // not.
    EXPECT_TRUE(SxRect(50000, 50000, -50000, -50000).isNull());
    EXPECT_FALSE(SxRect(0, 0, 0, 1).isNull());
}

TEST(SxRect, IntersectReplacesNullAndCollapsesOutsideRects)
{
    SxRect none;
    EXPECT_TRUE(none.intersect({ 0, 0, 99, 49 }));
    expectRect(none, 0, 0, 99, 49);

    SxRect outside(120, 10, 130, 20);
    // Both x edges are pulled to 99, the nearest edge inside. With inclusive edges that looks like
    // a valid column, so callers must go by the false result.
    EXPECT_FALSE(outside.intersect({ 0, 0, 99, 49 }));
    expectRect(outside, 99, 10, 99, 20);
}

TEST(SxRect, ExtendToPoint)
{
    SxRect grown = SxRect::emptyStart;
    // From emptyStart the first point becomes the whole rectangle. A default rectangle starts at
    // the origin instead and keeps (0, 0) as a corner.
    grown.extendToPoint({ 3, 4 });
    expectRect(grown, 3, 4, 3, 4);

    SxRect fromZero;
    fromZero.extendToPoint({ 3, 4 });
    expectRect(fromZero, 0, 0, 3, 4);
}

TEST(SxRect, ClipToImageSkipsRectsThatDoNotOverlap)
{
    SxRect outside(120, 10, 130, 20);
    // The rectangle itself is still changed as by intersect(); the returned span is what tells
    // that nothing overlaps.
    EXPECT_TRUE(clipRectToImage(outside, 100, 50).isEmpty());
    expectRect(outside, 99, 10, 99, 20);

    SxRect inverted(10, 10, 5, 20);
    EXPECT_TRUE(clipRectToImage(inverted, 100, 50).isEmpty());

    SxRect none;
    const auto whole = clipRectToImage(none, 100, 50);
    EXPECT_EQ(whole.width(), 100);
    EXPECT_EQ(whole.height(), 50);
}

TEST(SxRect, AspectFitAndFill)
{
    SxRect photo(0, 0, 3999, 2999);
    // 4000 x 3000 scales to 1500 x 1125. The top is (1500 - 1125) / 2 = 187.5, cut to 187, and the
    // bottom is 187 + 1125 - 1 = 1311.
    aspectFitRect(photo, { 0, 0, 1499, 1499 });
    expectRect(photo, 0, 187, 1499, 1311);

    SxRect flat(0, 0, 99, 0);
    // With top and bottom equal the rectangle is left as it was instead of being scaled up.
    aspectFitRect(flat, { 0, 0, 1499, 1499 });
    expectRect(flat, 0, 0, 99, 0);

    SxRect wide(0, 0, 99, 49);
    // 100 x 50 has to double to cover the height, giving 200 x 100, so 50 columns stick out on
    // both sides.
    aspectFillRect(wide, { 0, 0, 99, 99 });
    expectRect(wide, -50, 0, 149, 99);
}

TEST(SxPoint, MapPointBetweenSizesInEveryMode)
{
    struct Case { int mode; float x, y; };
    // Going from 100 x 100 to 200 x 100, mode 1 scales each axis by itself, mode 2 uses the larger
    // scale of 2 for both and mode 3 the smaller one of 1. Mode 4 is mode 3 plus the centring
    // offset of 50 in x. Modes 0 and 5 leave the point alone.
    const Case cases[] = { { 1, 100, 50 }, { 2, 100, 100 }, { 3, 50, 50 }, { 4, 100, 50 }, { 0, 50, 50 }, { 5, 50, 50 } };
    for (const auto& c : cases)
    {
        SxPoint p(50, 50);
        mapPointBetweenSizes(p, { 200, 100 }, { 100, 100 }, (SxFitMode) c.mode);
        EXPECT_FLOAT_EQ(p.x, c.x) << "mode " << c.mode;
        EXPECT_FLOAT_EQ(p.y, c.y) << "mode " << c.mode;
    }
}

TEST(SxRect, ContainsPointIsInclusiveAndFalseForNull)
{
    const SxRect r(10, 20, 30, 40);
    struct Case { float x, y; bool inside; };
    const Case cases[] = { { 10, 20, true }, { 30, 40, true }, { 20, 30, true }, { 9.99f, 30, false },
                           { 20, 40.01f, false }, { 31, 20, false } };
    for (const auto& c : cases)
        EXPECT_EQ(r.containsPoint({ c.x, c.y }), c.inside) << c.x << ", " << c.y;

    // The point equals the corner of the default rectangle, but a null rectangle contains nothing.
    EXPECT_FALSE(SxRect().containsPoint({ 0, 0 }));
    EXPECT_FALSE(SxRect::emptyStart.containsPoint({ 0, 0 }));
}

TEST(SxRect, ClampPointToRect)
{
    const SxRect r(0, 0, 99, 49);
    struct Case { float x, y, cx, cy; };
    const Case cases[] = { { -5, 10, 0, 10 }, { 120, 60, 99, 49 }, { 50, 25, 50, 25 }, { 50, -1, 50, 0 } };
    for (const auto& c : cases)
    {
        SxPoint p(c.x, c.y);
        clampPointToRect(p, r);
        EXPECT_FLOAT_EQ(p.x, c.cx);
        EXPECT_FLOAT_EQ(p.y, c.cy);
    }
}

TEST(SxRect, ClipToImageForBadInput)
{
    struct Case { SxRect rect; int w, h; bool empty; const char* what; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Bounds such as 1e30 don't fit an int, so they have to be limited before conversion. The left
    // edge 9.5 is past the last index 9 but still within that pixel's column, so the span is not
    // empty.
    const Case cases[] = {
        { { 2, 2, 5, 5 }, 0, 10, true, "image without pixels" },
        { { 2, 2, 5, 5 }, 10, -3, true, "negative image height" },
        { { nan, 0, 5, 5 }, 10, 10, true, "NaN bound" },
        { { -1.0e30f, -1.0e30f, 1.0e30f, 1.0e30f }, 10, 10, false, "huge rect: the whole image" },
        { { 9.5f, 0, 30, 0 }, 10, 10, false, "starts in the last column" },
    };
    for (const auto& c : cases)
    {
        // Clipping writes to its argument, so each case works on a copy.
        SxRect r = c.rect;
        const auto span = clipRectToImage(r, c.w, c.h);
        EXPECT_EQ(span.isEmpty(), c.empty) << c.what;
        if (! span.isEmpty())
        {
            EXPECT_GE(span.left, 0) << c.what;
            EXPECT_LE(span.right, c.w - 1) << c.what;
            EXPECT_GE(span.top, 0) << c.what;
            EXPECT_LE(span.bottom, c.h - 1) << c.what;
        }
    }
}

TEST(SxRect, AspectFitOfLargeSizesDoesNotOverflow)
{
    // 49999 x 49999 overflows 32 bits.
    SxRect square(0, 0, 49999, 49999);
    // 50000 x 50000 goes into 50000 x 40000 as a 40000 square: left is (50000 - 40000) / 2 = 5000
    // and right is 5000 + 40000 - 1 = 44999.
    aspectFitRect(square, { 0, 0, 49999, 39999 });
    expectRect(square, 5000, 0, 44999, 39999);

    SxRect tall(0, 0, 0, 99);
    aspectFitRect(tall, { 0, 0, 1499, 1499 });
    expectRect(tall, 0, 0, 0, 99);

    SxRect tallPhoto(0, 0, 2999, 3999);
    aspectFitRect(tallPhoto, { 0, 0, 1499, 1499 });
    expectRect(tallPhoto, 187, 0, 1311, 1499);
}

TEST(SxPoint, DefaultsAndVectorHelpers)
{
    const SxPoint fresh;
    EXPECT_EQ(fresh.weight, 1.0f);
    EXPECT_EQ(fresh.extra1, 0.0f);
    EXPECT_EQ(fresh.extra3, 0.0f);

    const SxPoint a(0, 0), b(3, 4);
    EXPECT_FLOAT_EQ(pointDistance(a, b), 5.0f);
    EXPECT_FLOAT_EQ(pointDistanceSquared(a, b), 25.0f);
    EXPECT_FLOAT_EQ(vectorLength(b), 5.0f);
    EXPECT_TRUE(isZeroVector(a));
    // The square of 1e-30 is too small for a float and would become 0, so the test for zero has to
    // look at the components, not the length.
    EXPECT_FALSE(isZeroVector(SxPoint(0, 1e-30f)));
    EXPECT_FLOAT_EQ(squareFloat(-3), 9.0f);

    SxPoint weighted(3, 4, 0.25f);
    weighted.extra2 = 7;
    // The midpoint averages just x and y; weight and extras are the defaults, not a blend of the
    // inputs.
    const SxPoint mid = midPoint(weighted, SxPoint(5, 8));
    EXPECT_FLOAT_EQ(mid.x, 4);
    EXPECT_FLOAT_EQ(mid.y, 6);
    EXPECT_EQ(mid.weight, 1.0f);
    EXPECT_EQ(mid.extra2, 0.0f);

    EXPECT_FLOAT_EQ(distanceToLine(SxPoint(0, 5), SxPoint(-1, 0), SxPoint(1, 0)), 5.0f);

    // true turns (x, y) into (y, -x) and false into (-y, x); the length stays the same.
    const SxPoint cw = perpendicularVector(SxPoint(1, 2), true);
    const SxPoint ccw = perpendicularVector(SxPoint(1, 2), false);
    EXPECT_FLOAT_EQ(cw.x, 2);
    EXPECT_FLOAT_EQ(cw.y, -1);
    EXPECT_FLOAT_EQ(ccw.x, -2);
    EXPECT_FLOAT_EQ(ccw.y, 1);

    SxPoint v(1, 0);
    rotateVector(v, juce::MathConstants<float>::halfPi);
    // The float value of pi is rounded, so the result is close to 0 but not exactly 0.
    EXPECT_NEAR(v.x, 0, 1e-6f);
    EXPECT_NEAR(v.y, 1, 1e-6f);

    SxPoint p(2, 1);
    // The offset from the centre is (1, 0); half a turn makes it (-1, 0), which puts the point at
    // (0, 1).
    rotatePointAround(p, juce::MathConstants<float>::pi, SxPoint(1, 1));
    EXPECT_NEAR(p.x, 0, 1e-6f);
    EXPECT_NEAR(p.y, 1, 1e-6f);

    float n[3] = { 0, 3, 4 };
    // The return value is the length before scaling, and the array is divided by it in place: 3 /
    // 5 = 0.6.
    EXPECT_FLOAT_EQ(normalizeVector3(n), 5.0f);
    EXPECT_FLOAT_EQ(n[1], 0.6f);
    float zero[3] = { 0, 0, 0 };
    EXPECT_EQ(normalizeVector3(zero), 0.0f);
    EXPECT_EQ(zero[0], 0.0f) << "a zero vector stays zero, no NaN";
}
