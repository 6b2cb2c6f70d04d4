/*
 * Builds planes from points and normals, rescales them and measures points against them.
 * Construction from three points reduces to construction from a point and a normal, and
 * classification rests on the signed value of the plane equation.
 */
#include "imaging/maths/SxPlane.h"

#include "imaging/maths/SxVec3.h"
#include "imaging/maths/SxVec4.h"

#include <cmath>

namespace
{
constexpr double planeSideTolerance = 0.001;
}

// With w = 1 this equals planeDotCoord, and with w = 0 planeDotNormal.
float planeDot(const SxPlane* p, const SxVec4* v) noexcept
{
    return p->a * v->x + p->b * v->y + p->c * v->z + p->d * v->w;
}

float planeDotCoord(const SxPlane* p, const SxVec3* v) noexcept
{
    return p->a * v->x + p->b * v->y + p->c * v->z + p->d;
}

float planeDotNormal(const SxPlane* p, const SxVec3* v) noexcept
{
    return p->a * v->x + p->b * v->y + p->c * v->z;
}

SxPlane* planeFromPointNormal(SxPlane* out, const SxVec3* point, const SxVec3* normal) noexcept
{
    // d is chosen so that point itself gives 0: normal (0, 1, 0) through (3, 2, 0) has d = -2.
    const SxPlane plane { normal->x, normal->y, normal->z, -vec3Dot(normal, point) };
    *out = plane;
    return out;
}

// The order of the points sets the side the normal faces: (0, 0, 0), (1, 0, 0), (0, 1, 0) faces
// +z, and swapping the last two turns it round.
SxPlane* planeFromPoints(SxPlane* out, const SxVec3* p1, const SxVec3* p2, const SxVec3* p3) noexcept
{
    SxVec3 edge1, edge2, normal;
    vec3Subtract(&edge1, p2, p1);
    vec3Subtract(&edge2, p3, p1);
    vec3Normalize(&normal, vec3Cross(&normal, &edge1, &edge2));
    return planeFromPointNormal(out, p1, &normal);
}

// Dividing d as well keeps the same set of points: (0, 0, 2, -6) becomes (0, 0, 1, -3), still z =
// 3.
SxPlane* planeNormalize(SxPlane* out, const SxPlane* p) noexcept
{
    const SxPlane plane = *p;
    const float length = std::sqrt(plane.a * plane.a + plane.b * plane.b + plane.c * plane.c);
    if (length == 0.0f)
        *out = plane;
    else
        *out = { plane.a / length, plane.b / length, plane.c / length, plane.d / length };
    return out;
}

SxPlaneSide planeClassifyPoint(const SxPlane* p, const SxVec3* v) noexcept
{
    const double distance = planeDotCoord(p, v);
    if (distance > planeSideTolerance)
        return sxPlaneInFront;
    if (distance < -planeSideTolerance)
        return sxPlaneBehind;
    return sxPlaneOn;
}

SxVec3* planeIntersectLine(SxVec3*, const SxPlane*, const SxVec3*, const SxVec3*) noexcept
{
    return nullptr;
}

SxPlane* planeScale(SxPlane*, const SxPlane*, float) noexcept
{
    return nullptr;
}
