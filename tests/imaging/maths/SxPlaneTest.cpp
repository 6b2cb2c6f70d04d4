/*
 * Checks the plane functions, where a plane holds a, b, c and d and a point's side follows from
 * the sign of a*x + b*y + c*z + d. Planes are built from three points or from a point and a
 * normal, then evaluated, classified and normalised. Degenerate input has to give finite planes.
 */
#include "imaging/maths/SxPlane.h"
#include "imaging/maths/SxVec3.h"
#include "imaging/maths/SxVec4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

TEST(SxPlane, FromPointsAndClassify)
{
    const SxVec3 origin { 0, 0, 0 }, alongX { 1, 0, 0 }, alongY { 0, 1, 0 };
    SxPlane plane;
    // The order of the points sets the normal's direction, and with it the side that counts as in
    // front: the edges along x and then y give +z.
    ASSERT_EQ(planeFromPoints(&plane, &origin, &alongX, &alongY), &plane);
    EXPECT_EQ(plane.a, 0.0f);
    EXPECT_EQ(plane.b, 0.0f);
    EXPECT_EQ(plane.c, 1.0f);
    EXPECT_EQ(plane.d, 0.0f);

    struct Case
    {
        SxVec3 point;
        SxPlaneSide side;
    };
    // A point counts as on the plane within a small band: 0.0005 to either side is still on it,
    // 0.0011 is already in front.
    const Case cases[] = {
        { { 0, 0, 2 }, sxPlaneInFront },
        { { 0, 0, -2 }, sxPlaneBehind },
        { { 5, 5, 0.0005f }, sxPlaneOn },
        { { 5, 5, -0.0005f }, sxPlaneOn },
        { { -3, 7, 0.0011f }, sxPlaneInFront },
    };
    for (const Case& c : cases)
        EXPECT_EQ(planeClassifyPoint(&plane, &c.point), c.side) << c.point.z;
    EXPECT_EQ((int) sxPlaneInFront, 0);
    EXPECT_EQ((int) sxPlaneBehind, 1);
    EXPECT_EQ((int) sxPlaneOn, 2);

    // Off the origin: the plane z = 3 through three of its points.
    const SxVec3 p1 { 1, 1, 3 }, p2 { 4, 1, 3 }, p3 { 1, 9, 3 };
    // The edges (3, 0, 0) and (0, 8, 0) have the cross product (0, 0, 24), so c = 1 shows that the
    // normal is brought to unit length. d is then -(1 * 3) = -3.
    planeFromPoints(&plane, &p1, &p2, &p3);
    EXPECT_FLOAT_EQ(plane.c, 1.0f);
    EXPECT_FLOAT_EQ(plane.d, -3.0f);
}

TEST(SxPlane, DotsPointNormalAndNormalize)
{
    const SxVec3 point { 1, 2, 3 }, normal { 0, 2, 0 };
    SxPlane plane;
    ASSERT_EQ(planeFromPointNormal(&plane, &point, &normal), &plane);
    EXPECT_EQ(plane.b, 2.0f);   // kept at its length
    // d is minus the dot product of normal and point: -(2 * 2) = -4.
    EXPECT_EQ(plane.d, -4.0f);

    const SxVec3 v { 1, 5, 1 };
    const SxVec4 homogeneous { 1, 5, 1, 0.5f };
    // With b = 2 and d = -4: the coordinate form adds d in full, 10 - 4 = 6; the normal form
    // leaves it out, 10; the four-component form weights it by w, 10 - 4 * 0.5 = 8.
    EXPECT_FLOAT_EQ(planeDotCoord(&plane, &v), 6.0f);
    EXPECT_FLOAT_EQ(planeDotNormal(&plane, &v), 10.0f);
    EXPECT_FLOAT_EQ(planeDot(&plane, &homogeneous), 8.0f);

    // Works in place and divides d by the normal's length too, -4 / 2 = -2; otherwise the plane
    // would move.
    EXPECT_EQ(planeNormalize(&plane, &plane), &plane);
    EXPECT_FLOAT_EQ(plane.b, 1.0f);
    EXPECT_FLOAT_EQ(plane.d, -2.0f);
}

TEST(SxPlane, DegenerateNormalsStayFinite)
{
    // Three points on one line give no normal: a zero plane, not NaN.
    const SxVec3 p1 { 0, 0, 0 }, p2 { 1, 1, 1 }, p3 { 2, 2, 2 };
    SxPlane plane;
    planeFromPoints(&plane, &p1, &p2, &p3);
    EXPECT_EQ(plane.a, 0.0f);
    EXPECT_EQ(plane.b, 0.0f);
    EXPECT_EQ(plane.c, 0.0f);
    EXPECT_EQ(plane.d, 0.0f);

    // A zero normal is copied as it is.
    const SxPlane noNormal { 0, 0, 0, 5 };
    SxPlane normalised;
    planeNormalize(&normalised, &noNormal);
    // Dividing by the zero length would turn d = 5 into infinity, so d has to come through
    // unchanged as well.
    EXPECT_EQ(std::memcmp(&normalised, &noNormal, sizeof noNormal), 0);
}

TEST(SxPlane, UnprovidedFormsWriteNothing)
{
    const SxPlane plane { 0, 0, 1, 0 };
    const SxVec3 from { 0, 0, -1 }, to { 0, 0, 1 };
    SxVec3 hit { 7, 7, 7 };
    EXPECT_EQ(planeIntersectLine(&hit, &plane, &from, &to), nullptr);
    EXPECT_EQ(hit.x, 7.0f);
    SxPlane scaled { 1, 2, 3, 4 };
    EXPECT_EQ(planeScale(&scaled, &plane, 2.0f), nullptr);
    EXPECT_EQ(scaled.a, 1.0f);
    EXPECT_EQ(scaled.d, 4.0f);
}
