/*
 * Turns four corners into the terms that toUnit applies to each pixel, and interpolates the
 * corners for the opposite direction. setFromCorners must run again whenever the corners change,
 * because the terms are stored; fromUnit reads the corners directly and needs no setup.
 */
#include "SxUnitMapping.h"

#include <cmath>
#include <limits>

void SxUnitMapping::setFromCorners(const SxPoint* corners) noexcept
{
    origin = corners[0];
    const float ex = corners[2].x - corners[0].x, ey = corners[2].y - corners[0].y;
    const float length = std::sqrt(ex * ex + ey * ey);
    inverseLength = 1.0f / length;
    unitX = ex / length;
    unitY = ey / length;

    // Corners 1 and 3 in the frame of the edge from corner 0 to corner 2, in units of its length.
    auto inEdgeFrame = [&](const SxPoint& p, float& x, float& y)
    {
        const float dx = p.x - origin.x, dy = p.y - origin.y;
        x = ((dx * ex + dy * ey) / length) / length;
        y = ((dy * ex - dx * ey) / length) / length;
    };
    float p1x, p1y, p3x, p3y;
    inEdgeFrame(corners[1], p1x, p1y);
    inEdgeFrame(corners[3], p3x, p3y);

    a = -p1x;
    // Compares the heights of corners 3 and 1 above the edge. In a parallelogram k is 1, so b and
    // c come out 0, barring rounding, and toUnit skips its divisions.
    const float k = p3y / p1y;
    b = (k * a + p3x - 1.0f) / k;
    c = k - 1.0f;
    heightFactor = inverseLength * (1.0f / p1y);

    // Coinciding corners 0 and 2, or a zero p1y, divide by zero above without an early return; the
    // resulting infinities or NaNs are caught here.
    valid = std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(heightFactor)
         && std::isfinite(inverseLength) && std::isfinite(unitX) && std::isfinite(unitY)
         && std::isfinite(origin.x) && std::isfinite(origin.y);
    if (! valid)
    {
        // Every term NaN: whatever a caller computes from them covers nothing.
        a = b = c = heightFactor = inverseLength = unitX = unitY = unset;
    }
}

SxPoint SxUnitMapping::fromUnit(const SxPoint* corners, float u, float v) noexcept
{
    const float lx = corners[0].x + (corners[1].x - corners[0].x) * v;
    const float ly = corners[0].y + (corners[1].y - corners[0].y) * v;
    const float rx = corners[2].x + (corners[3].x - corners[2].x) * v;
    const float ry = corners[2].y + (corners[3].y - corners[2].y) * v;
    return { lx + (rx - lx) * u, ly + (ry - ly) * u };
}
