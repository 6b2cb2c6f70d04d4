/*
 * Intersects a finite 2-D ray with a segment or a triangle and derives edge normals. The segment
 * test solves for the crossing of the two infinite lines, then accepts it only if it lies on both
 * pieces. The triangle test runs it on the three edges in turn, keeps the nearest hit and can pass
 * the winning edge to lineNormal2.
 */
#include "imaging/maths/SxRay2.h"

#include "imaging/maths/SxScalarMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Whether value lies within [min - epsilon, max + epsilon] of the two ends.
bool ray2WithinSpan(double value, float end1, float end2) noexcept
{
    // The ends may come in either order: 3 and 1 accept values from 0.984375 to 3.015625, limits
    // included. Working in double keeps the small tolerance from being rounded away beside large
    // coordinates.
    const double low = std::min(end1, end2), high = std::max(end1, end2);
    return value >= low - sxMathEpsilon && value <= high + sxMathEpsilon;
}
}

bool ray2IntersectLineSegment(const SxRay2* ray, const SxVec2* p1, const SxVec2* p2, SxVec2* point) noexcept
{
    const SxVec2 s = ray->start;
    SxVec2 e;
    vec2Add(&e, &s, &ray->dir);
    // The cross product of the two directions; it nears 0 as the lines become parallel, and the
    // test below also keeps the division from dividing by 0.
    const float denominator = (e.x - s.x) * (p2->y - p1->y) - (p2->x - p1->x) * (e.y - s.y);
    if (-sxMathEpsilon < denominator && denominator < sxMathEpsilon)
        return false;
    // u is the fraction of dir travelled. From (0, 0) with dir (4, 0) to the edge (1, -1)-(1, 1),
    // the denominator is 8 and u is 2 / 8 = 0.25, so the crossing is (1, 0).
    const float u = ((s.y - p1->y) * (p2->x - p1->x) - (s.x - p1->x) * (p2->y - p1->y)) / denominator;
    const float x = s.x + u * (e.x - s.x), y = s.y + u * (e.y - s.y);
    // Both axes are needed: on a vertical segment the x span alone would accept a crossing at any
    // height.
    const bool onBoth = ray2WithinSpan(x, p1->x, p2->x) && ray2WithinSpan(x, s.x, e.x)
                     && ray2WithinSpan(y, p1->y, p2->y) && ray2WithinSpan(y, s.y, e.y);
    if (! onBoth)
        return false;
    vec2Fill(point, x, y);
    return true;
}

bool ray2IntersectTriangle(const SxRay2* ray, const SxVec2* p1, const SxVec2* p2, const SxVec2* p3, SxVec2* point,
                           SxVec2* normal) noexcept
{
    const SxVec2* const edges[3][2] = { { p1, p2 }, { p2, p3 }, { p3, p1 } };
    float nearestDistance = std::numeric_limits<float>::infinity();
    const SxVec2* const* nearestEdge = nullptr;
    SxVec2 nearestPoint {};
    for (const auto& edge : edges)
    {
        SxVec2 hit, offset;
        if (! ray2IntersectLineSegment(ray, edge[0], edge[1], &hit))
            continue;
        const float distance = vec2Length(vec2Subtract(&offset, &hit, &ray->start));
        // The strict comparison leaves an equal later hit out, so a ray through a shared corner
        // keeps the earlier edge.
        if (nearestEdge == nullptr || distance < nearestDistance)
        {
            nearestDistance = distance;
            // Points into edges, so that array has to outlive the loop for the normal below.
            nearestEdge = edge;
            nearestPoint = hit;
        }
    }
    if (nearestEdge == nullptr)
        return false;
    *point = nearestPoint;
    if (normal != nullptr)
        lineNormal2(nearestEdge[0], nearestEdge[1], normal);
    return true;
}

bool ray2IntersectCircle(const SxRay2*, const SxVec2*, float, SxVec2*) noexcept
{
    return false;
}

SxVec2* lineNormal2(const SxVec2* p1, const SxVec2* p2, SxVec2* out) noexcept
{
    SxVec2 d;
    vec2Subtract(&d, p2, p1);
    // Reversing the points flips the normal: (0, 0) to (2, 0) gives (0, 1), the other way (0, -1).
    // The triangle test therefore returns a side set by the corner order, not by the ray.
    const SxVec2 perpendicular { -d.y, d.x };
    return vec2Normalize(out, &perpendicular);
}
