/*
 * Checks the geometry of a line segment: crossings, distances, direction, storage in a property
 * set, and its relation to the border of a rectangle. Most expectations are small cases worked out
 * by hand, many of them in tables whose names appear in the failure text. A good part fixes what
 * happens with ends that are not finite, zero length, a null rectangle or a useless step, where
 * the answer is a defined value or unchanged ends. Cached values such as length and unitY are read
 * only after updateDirection has run.
 */
#include "core/SxGeometry.h"
#include "core/SxPropertySet.h"
#include "core/SxSegment.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    // The point is compared only where a crossing is expected, so the other cases leave it empty.
    struct CrossingCase
    {
        const char* name;
        SxSegment a, b;
        bool crosses;
        SxPoint at;
    };
}

TEST(SxSegment, IntersectsInIntegers)
{
    // Collinear segments that overlap, here from 5 to 10, do not count as crossing, as no single
    // point could be given, while a shared end does. The diagonals beyond the limit meet at the
    // origin and are refused all the same because of the size of their coordinates.
    const CrossingCase cases[] = {
        { "diagonals", { { 0, 0 }, { 10, 10 } }, { { 0, 10 }, { 10, 0 } }, true, { 5, 5 } },
        { "parallel", { { 0, 0 }, { 10, 0 } }, { { 0, 5 }, { 10, 5 } }, false, {} },
        { "collinear", { { 0, 0 }, { 10, 0 } }, { { 5, 0 }, { 15, 0 } }, false, {} },
        { "touching ends", { { 0, 0 }, { 10, 0 } }, { { 10, 0 }, { 10, 10 } }, true, { 10, 0 } },
        { "apart", { { 0, 0 }, { 10, 0 } }, { { 20, -5 }, { 20, 5 } }, false, {} },
        // Products of about 5e9 once flipped the sign of a 32-bit comparison.
        { "far out", { { 0, 0 }, { 50000, 0 } }, { { 25000, -50000 }, { 25000, -10000 } }, false, {} },
        { "far out crossing", { { 0, 0 }, { 50000, 0 } }, { { 25000, -50000 }, { 25000, 10000 } }, true, { 25000, 0 } },
        { "not finite", { { 0, 0 }, { std::numeric_limits<float>::quiet_NaN(), 10 } }, { { 0, 10 }, { 10, 0 } },
          false, {} },
        { "beyond the limit", { { -1.0e8f, -1.0e8f }, { 1.0e8f, 1.0e8f } }, { { -1.0e8f, 1.0e8f }, { 1.0e8f, -1.0e8f } },
          false, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts at a point that none of the expected crossings has, so an answer that was never
        // written cannot pass.
        SxPoint out(-1, -1);
        ASSERT_EQ(c.a.intersect(c.b, out), c.crosses);
        if (c.crosses)
        {
            EXPECT_FLOAT_EQ(out.x, c.at.x);
            EXPECT_FLOAT_EQ(out.y, c.at.y);
        }
    }
}

TEST(SxSegment, Distances)
{
    const SxSegment s({ 0, 0 }, { 10, 0 });
    // Past an end the distance is taken to that end, not to the endless line: (15, 0) lies on the
    // line and is still 5 away. (-3, -4) is 5 from the start, and a segment of no length acts as a
    // point.
    EXPECT_FLOAT_EQ(s.distanceToPoint({ 15, 0 }), 5.0f);
    EXPECT_FLOAT_EQ(s.distanceToPoint({ 5, 3 }), 3.0f);
    EXPECT_FLOAT_EQ(s.distanceToPoint({ -3, -4 }), 5.0f);
    EXPECT_FLOAT_EQ(SxSegment({ 2, 2 }, { 2, 2 }).distanceToPoint({ 5, 6 }), 5.0f);

    EXPECT_FLOAT_EQ(segmentDistance({ { 0, 0 }, { 10, 10 } }, { { 0, 10 }, { 10, 0 } }), 0.0f);
    EXPECT_FLOAT_EQ(segmentDistance({ { 0, 0 }, { 10, 0 } }, { { 0, 7 }, { 10, 7 } }), 7.0f);
    // The true distance is about 141414; the result is capped at 65535.
    EXPECT_FLOAT_EQ(segmentDistance({ { 0, 0 }, { 10, 0 } }, { { 100000, 100000 }, { 100010, 100000 } }), 65535.0f);
}

TEST(SxSegment, UpdateDirectionNeverLeavesZeroLength)
{
    // A vertical segment has its second end moved sideways by 0.01, so the end itself changes and
    // not just the cached direction. The length becomes about 10.000005, well within the
    // tolerance.
    SxSegment vertical({ 0, 0 }, { 0, 10 });
    vertical.updateDirection();
    EXPECT_FLOAT_EQ(vertical.mPt2.x, 0.01f);
    EXPECT_FLOAT_EQ(vertical.mPt2.y, 10.0f);
    EXPECT_NEAR(vertical.length, 10.0, 1e-4);
    EXPECT_NEAR(vertical.unitY, 1.0, 1e-5);

    // With equal ends the length must still come out above zero, otherwise its inverse would not
    // be finite.
    SxSegment point({ 3, 3 }, { 3, 3 });
    point.updateDirection();
    EXPECT_GT(point.length, 0.0);
    EXPECT_NEAR(point.inverseLength * point.length, 1.0, 1e-9);
}

TEST(SxSegment, RectIntersectSegmentTestsTheTopEdgeFirst)
{
    SxPoint out;
    ASSERT_TRUE(SxRect(0, 0, 10, 10).intersectSegment({ { 5, -5 }, { 5, 5 } }, out));
    EXPECT_FLOAT_EQ(out.x, 5.0f);
    EXPECT_FLOAT_EQ(out.y, 0.0f);

    ASSERT_TRUE(SxRect(0, 0, 10, 10).intersectSegment({ { 5, 5 }, { 15, 5 } }, out));
    EXPECT_FLOAT_EQ(out.x, 10.0f);
    EXPECT_FLOAT_EQ(out.y, 5.0f);

    // Only the four edges count: a segment wholly inside the rectangle crosses none of them and
    // gives false.
    EXPECT_FALSE(SxRect(0, 0, 10, 10).intersectSegment({ { 2, 2 }, { 8, 8 } }, out));
}

TEST(SxSegment, SavesAndLoadsItsEnds)
{
    SxPropertySet set;
    SxSegment({ 1.5f, -2 }, { 300, 4e6f }).saveToPropertySet(set, "crease");

    // The four numbers are stored under one key as an XML text on a single line.
    const juce::String text = set.getValue("crease");
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?> "));
    EXPECT_FALSE(text.containsChar('\n'));
    SxPropertySet values = set.getPropertySetValue("crease");
    EXPECT_EQ(values.getAllProperties().getAllKeys().joinIntoString(","), "mPt1.x,mPt1.y,mPt2.x,mPt2.y");
    EXPECT_EQ(values.getValue("mPt2.y"), "4e+06");

    // The ends start at 9, so each coordinate checked below must have come from the set, including
    // the one written with an exponent.
    SxSegment loaded({ 9, 9 }, { 9, 9 });
    loaded.loadFromPropertySet(set, "crease");
    EXPECT_FLOAT_EQ(loaded.mPt1.x, 1.5f);
    EXPECT_FLOAT_EQ(loaded.mPt1.y, -2.0f);
    EXPECT_FLOAT_EQ(loaded.mPt2.x, 300.0f);
    EXPECT_FLOAT_EQ(loaded.mPt2.y, 4e6f);

    SxSegment untouched({ 7, 8 }, { 9, 10 });
    untouched.loadFromPropertySet(set, "absent");
    EXPECT_FLOAT_EQ(untouched.mPt1.x, 7.0f);
    EXPECT_FLOAT_EQ(untouched.mPt2.y, 10.0f);

    // Stored numbers that are missing or not finite read as 0.
    SxPropertySet partial;
    partial.setValue("mPt1.x", "inf");
    partial.setValue("mPt2.x", "12");
    SxPropertySet holder;
    holder.setPropertySetValue("line", partial);
    // Once the key exists all coordinates are replaced: the missing mPt1.y becomes 0 and does not
    // keep its 5. Only an absent key leaves the segment alone.
    SxSegment fromPartial({ 5, 5 }, { 5, 5 });
    fromPartial.loadFromPropertySet(holder, "line");
    EXPECT_FLOAT_EQ(fromPartial.mPt1.x, 0.0f);
    EXPECT_FLOAT_EQ(fromPartial.mPt1.y, 0.0f);
    EXPECT_FLOAT_EQ(fromPartial.mPt2.x, 12.0f);

    // A non-finite end is saved as 0, never as "nan".
    SxPropertySet withNan;
    SxSegment({ std::numeric_limits<float>::quiet_NaN(), 1 }, { 2, 3 }).saveToPropertySet(withNan, "s");
    EXPECT_EQ(withNan.getPropertySetValue("s").getValue("mPt1.x"), "0");
}

TEST(SxSegment, ExtendsToTheChordOfARectangleThroughItsMidpoint)
{
    struct Case
    {
        const char* name;
        SxSegment segment;
        SxPoint start, end;
    };
    const SxRect rect(0, 0, 99, 99);
    // The ends keep their order along the direction of the segment: the one running from y = 70 to
    // 60 starts at 99 and ends at 0. A segment that is already longer is cut back to the
    // rectangle.
    const Case cases[] = {
        { "horizontal", { { 40, 50 }, { 60, 50 } }, { 0, 50 }, { 99, 50 } },
        { "vertical upward", { { 30, 70 }, { 30, 60 } }, { 30, 99 }, { 30, 0 } },
        { "diagonal", { { 45, 45 }, { 55, 55 } }, { 0, 0 }, { 99, 99 } },
        { "already longer", { { -50, 20 }, { 150, 20 } }, { 0, 20 }, { 99, 20 } },
    };
    for (const Case& c : cases)
    {
        SxSegment s = c.segment;
        // Marks the old end, so that the checks below show the whole point being replaced and not
        // just its x and y.
        s.mPt1.weight = 0.5f;
        s.mPt1.extra2 = 7.0f;
        s.extendToRect(rect);
        EXPECT_FLOAT_EQ(s.mPt1.x, c.start.x) << c.name;
        EXPECT_FLOAT_EQ(s.mPt1.y, c.start.y) << c.name;
        EXPECT_FLOAT_EQ(s.mPt2.x, c.end.x) << c.name;
        EXPECT_FLOAT_EQ(s.mPt2.y, c.end.y) << c.name;
        EXPECT_EQ(s.mPt1.weight, 1.0f) << "the crossing's own weight";
        EXPECT_EQ(s.mPt1.extra2, 0.0f) << c.name;
    }
}

TEST(SxSegment, KeepsItsEndsWhenTheChordCannotBeFound)
{
    const SxSegment cases[] = {
        { { 140, 10 }, { 160, 10 } },   // midpoint outside
        { { 20, 20 }, { 20, 20 } },     // no direction
    };
    for (const SxSegment& original : cases)
    {
        SxSegment s = original;
        s.extendToRect(SxRect(0, 0, 99, 99));
        EXPECT_EQ(s.mPt1.x, original.mPt1.x);
        EXPECT_EQ(s.mPt2.x, original.mPt2.x);
    }
    SxSegment s({ 40, 50 }, { 60, 50 });
    s.extendToRect(SxRect());
    EXPECT_EQ(s.mPt1.x, 40.0f) << "a null rectangle";
    EXPECT_EQ(s.mPt2.x, 60.0f);
}

TEST(SxSegment, FarthestBorderPointIsTheNearestSideOfTheDeepestWalkedPoint)
{
    struct Case
    {
        const char* name;
        SxSegment segment;
        float step;
        SxPoint expected;
    };
    // The depth of a walked point is its distance to the nearest side. At y = 25 the bottom is 24
    // away, so the depth is x up to 24 and stays at 24 after that; the first point to reach it is
    // kept. Steps of 5 visit 10, 15, 20 and 25, and at 25 the bottom is nearer than the left side.
    const SxRect wide(0, 0, 99, 49);
    const Case cases[] = {
        // Left side while x < 24; at x = 24 the bottom ties and wins.
        { "along the middle", { { 10, 25 }, { 30, 25 } }, 1.0f, { 24, 49 } },
        { "from outside", { { -50, 20 }, { -10, 20 } }, 1.0f, { 0, 20 } },
        { "coarse steps", { { 10, 25 }, { 30, 25 } }, 5.0f, { 25, 49 } },
    };
    for (const Case& c : cases)
    {
        const SxPoint p = c.segment.farthestBorderPoint(wide, c.step);
        EXPECT_FLOAT_EQ(p.x, c.expected.x) << c.name;
        EXPECT_FLOAT_EQ(p.y, c.expected.y) << c.name;
        EXPECT_EQ(p.weight, 1.0f) << c.name;
    }
}

TEST(SxSegment, FarthestBorderPointAnswersTheStartForNoLengthOrNoStep)
{
    // The weight 0.25 shows that the start itself comes back; a point found on the border has
    // weight 1.
    const SxSegment line({ 10, 25, 0.25f }, { 30, 25 });
    // A walk by zero or backwards would never reach the far end, and neither would one by a step
    // that is not a number.
    for (float step : { 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        const SxPoint p = line.farthestBorderPoint(SxRect(0, 0, 99, 49), step);
        EXPECT_EQ(p.x, 10.0f);
        EXPECT_EQ(p.weight, 0.25f);
    }
    const SxPoint still = SxSegment({ 7, 8 }, { 7, 8 }).farthestBorderPoint(SxRect(0, 0, 99, 49), 1.0f);
    EXPECT_EQ(still.x, 7.0f);
    EXPECT_EQ(still.y, 8.0f);
}
