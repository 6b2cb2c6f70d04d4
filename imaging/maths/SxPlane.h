#pragma once

struct SxVec3;
struct SxVec4;

// The plane a x + b y + c z + d = 0. Each operation takes its output first
// and returns it; the output may be one of the inputs.
struct SxPlane
{
    float a, b, c, d;
};

// Where a point lies: on the side the normal points to, the other side, or
// within 0.001 of the plane (in units of the normal's length).
enum SxPlaneSide : int
{
    sxPlaneInFront = 0,
    sxPlaneBehind = 1,
    sxPlaneOn = 2
};

// a x + b y + c z + d w.
float planeDot(const SxPlane* p, const SxVec4* v) noexcept;
// a x + b y + c z + d.
float planeDotCoord(const SxPlane* p, const SxVec3* v) noexcept;
// a x + b y + c z.
float planeDotNormal(const SxPlane* p, const SxVec3* v) noexcept;
// The plane through point with normal as given (not normalised).
SxPlane* planeFromPointNormal(SxPlane* out, const SxVec3* point, const SxVec3* normal) noexcept;
// The plane through three points with the unit normal (p2 - p1) x (p3 - p1);
// points on one line give the normal (0, 0, 0) and d = 0.
SxPlane* planeFromPoints(SxPlane* out, const SxVec3* p1, const SxVec3* p2, const SxVec3* p3) noexcept;
// a, b, c and d divided by the length of (a, b, c); a plane whose normal is
// zero is copied as it is.
SxPlane* planeNormalize(SxPlane* out, const SxPlane* p) noexcept;
SxPlaneSide planeClassifyPoint(const SxPlane* p, const SxVec3* v) noexcept;
// Not provided: return null and write nothing.
SxVec3* planeIntersectLine(SxVec3* out, const SxPlane* p, const SxVec3* v1, const SxVec3* v2) noexcept;
SxPlane* planeScale(SxPlane* out, const SxPlane* p, float s) noexcept;
