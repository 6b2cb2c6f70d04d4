#pragma once

#include "imaging/maths/SxVec2.h"

// A 2-D ray that ends: the segment from start to start + dir.
struct SxRay2
{
    SxVec2 start;
    SxVec2 dir;
};

// Whether the ray's segment meets the segment p1-p2 (within sxMathEpsilon of
// both), writing the meeting point; false, nothing written, when they miss or
// are parallel.
bool ray2IntersectLineSegment(const SxRay2* ray, const SxVec2* p1, const SxVec2* p2, SxVec2* point) noexcept;
// Whether the ray meets an edge of the triangle (p1-p2, p2-p3, p3-p1). On a
// hit, point receives the hit nearest the ray's start and, when normal is
// given, lineNormal2 of that hit's edge; otherwise nothing is written. Of
// hits equally near, the first edge in that order wins.
bool ray2IntersectTriangle(const SxRay2* ray, const SxVec2* p1, const SxVec2* p2, const SxVec2* p3, SxVec2* point,
                           SxVec2* normal) noexcept;
// Not provided: always false, nothing written.
bool ray2IntersectCircle(const SxRay2* ray, const SxVec2* centre, float radius, SxVec2* point) noexcept;
// The unit normal (-d.y, d.x) of the line from p1 to p2 (d = p2 - p1), the
// output last; coincident points give (0, 0). Returns out.
SxVec2* lineNormal2(const SxVec2* p1, const SxVec2* p2, SxVec2* out) noexcept;
