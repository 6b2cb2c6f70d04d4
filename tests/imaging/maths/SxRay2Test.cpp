/*
 * Checks intersection of 2D rays with segments and triangles, and the edge normals reported with a
 * hit. A ray is an origin and a direction whose length is also its reach, so a hit counts only
 * between the origin and origin + direction. The triangle test reports the nearest of its edge
 * hits. Outputs start with marker values, because a miss must leave them as they were.
 */
#include "imaging/maths/SxRay2.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(SxRay2, LineSegmentHitsOnlyWithinBoth)
{
    const SxVec2 p1 { 5, -1 }, p2 { 5, 1 };
    struct Case
    {
        const char* name;
        SxRay2 ray;
        SxVec2 segmentStart, segmentEnd;
        bool hit;
        SxVec2 point;
    };
    // p1-p2 is the line x = 5 from y = -1 to 1. A direction of (10, 0) meets it halfway, (5, 0)
    // exactly at its end, which still counts, and (4, 0) would need 1.25 times its length. A ray
    // lying along the segment is treated as parallel and gives no hit.
    const Case cases[] = {
        { "crossing", { { 0, 0 }, { 10, 0 } }, p1, p2, true, { 5, 0 } },
        { "ending on the segment", { { 0, 0 }, { 5, 0 } }, p1, p2, true, { 5, 0 } },
        { "stopping short", { { 0, 0 }, { 4, 0 } }, p1, p2, false, {} },
        { "pointing away", { { 0, 0 }, { -10, 0 } }, p1, p2, false, {} },
        { "passing beside", { { 0, 3 }, { 10, 0 } }, p1, p2, false, {} },
        { "parallel", { { 0, 0 }, { 0, 10 } }, p1, p2, false, {} },
        { "along the segment", { { 5, -5 }, { 0, 10 } }, p1, p2, false, {} },
        { "slanted", { { 0, 0 }, { 10, 10 } }, { 0, 4 }, { 4, 0 }, true, { 2, 2 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SxVec2 point { 99, 99 };
        EXPECT_EQ(ray2IntersectLineSegment(&c.ray, &c.segmentStart, &c.segmentEnd, &point), c.hit);
        if (c.hit)
        {
            EXPECT_NEAR(point.x, c.point.x, 1e-5f);
            EXPECT_NEAR(point.y, c.point.y, 1e-5f);
        }
        else
        {
            EXPECT_EQ(point.x, 99.0f);
            EXPECT_EQ(point.y, 99.0f);
        }
    }
}

TEST(SxRay2, TriangleGivesTheNearestHitAndItsEdgeNormal)
{
    // The ray along y = 1 enters through the edge p3-p1 (x = 2) and leaves
    // through p1-p2 (the slanted edge); the entry is nearest.
    const SxVec2 p1 { 2, 0 }, p2 { 6, 4 }, p3 { 2, 4 };
    const SxRay2 ray { { 0, 1 }, { 20, 0 } };
    SxVec2 point, normal;
    ASSERT_TRUE(ray2IntersectTriangle(&ray, &p1, &p2, &p3, &point, &normal));
    EXPECT_NEAR(point.x, 2.0f, 1e-5f);
    EXPECT_NEAR(point.y, 1.0f, 1e-5f);
    SxVec2 edgeNormal;
    // The order p3 to p1 matters: swapping the ends flips the normal's sign.
    lineNormal2(&p3, &p1, &edgeNormal);
    EXPECT_FLOAT_EQ(normal.x, edgeNormal.x);
    EXPECT_FLOAT_EQ(normal.y, edgeNormal.y);
    EXPECT_FLOAT_EQ(normal.x, 1.0f);   // d = (0, -4): normal (4, 0) / 4

    // From the other side the slanted edge is met first; the normal may be left out.
    const SxRay2 back { { 20, 1 }, { -20, 0 } };
    ASSERT_TRUE(ray2IntersectTriangle(&back, &p1, &p2, &p3, &point, nullptr));
    // The slanted edge is y = x - 2, so y = 1 meets it at x = 3, closer to the start at x = 20
    // than the edge at x = 2.
    EXPECT_NEAR(point.x, 3.0f, 1e-5f);

    // A miss writes nothing.
    const SxRay2 miss { { 0, 10 }, { 20, 0 } };
    SxVec2 untouchedPoint { 7, 7 }, untouchedNormal { 8, 8 };
    EXPECT_FALSE(ray2IntersectTriangle(&miss, &p1, &p2, &p3, &untouchedPoint, &untouchedNormal));
    EXPECT_EQ(untouchedPoint.x, 7.0f);
    EXPECT_EQ(untouchedNormal.x, 8.0f);
}

TEST(SxRay2, TriangleFarFromTheRayStillWritesItsHit)
{
    const SxVec2 p1 { 20000, -10 }, p2 { 20000, 10 }, p3 { 20010, 0 };
    const SxRay2 ray { { 0, 0 }, { 30000, 0 } };
    SxVec2 point { -1, -1 }, normal { -1, -1 };
    // The hit is 20000 units away, so a nearest-so-far distance that began at a smaller fixed
    // bound would leave point and normal unwritten.
    ASSERT_TRUE(ray2IntersectTriangle(&ray, &p1, &p2, &p3, &point, &normal));
    // Neighbouring floats near 20000 are about 0.002 apart, hence the wider tolerance.
    EXPECT_NEAR(point.x, 20000.0f, 0.01f);
    EXPECT_NEAR(point.y, 0.0f, 0.01f);
    EXPECT_FLOAT_EQ(normal.x, -1.0f);   // the edge p1-p2
    EXPECT_FLOAT_EQ(normal.y, 0.0f);
}

TEST(SxRay2, LineNormalAndCircle)
{
    const SxVec2 a { 1, 1 }, b { 4, 5 };
    SxVec2 normal;
    EXPECT_EQ(lineNormal2(&a, &b, &normal), &normal);
    // The normal is (-dy, dx) over the length: d = (3, 4) gives (-4, 3) / 5.
    EXPECT_FLOAT_EQ(normal.x, -0.8f);
    EXPECT_FLOAT_EQ(normal.y, 0.6f);
    // Two equal points have no direction; the result is a zero vector, not NaN from 0 / 0.
    lineNormal2(&a, &a, &normal);
    EXPECT_EQ(normal.x, 0.0f);
    EXPECT_EQ(normal.y, 0.0f);

    const SxRay2 ray { { 0, 0 }, { 10, 0 } };
    const SxVec2 centre { 5, 0 };
    SxVec2 point { 3, 3 };
    EXPECT_FALSE(ray2IntersectCircle(&ray, &centre, 2.0f, &point));
    EXPECT_EQ(point.x, 3.0f);
}
