#pragma once

#include "SxGeometry.h"

#include <limits>

// The inverse mapping from canvas pixels into the unit square of four
// corners (0 top-left, 1 bottom-left, 2 top-right, 3 bottom-right as seen
// unturned): corner 0 maps to (0, 0), 2 to (1, 0), 1 to (0, 1), 3 to (1, 1).
// Until it is set from corners, and whenever the corners are degenerate or
// not finite, it maps nothing (isValid false).
struct SxUnitMapping
{
    static constexpr float unset = std::numeric_limits<float>::quiet_NaN();

    float a = unset, b = unset, c = unset;
    SxPoint origin;
    float inverseLength = unset;
    float unitX = unset, unitY = unset;
    float heightFactor = unset;
    bool valid = false;

    void setFromCorners(const SxPoint* corners) noexcept;
    bool isValid() const noexcept { return valid; }

    // The point's (u, v); NaN for both when the mapping is not valid.
    void toUnit(float x, float y, float& u, float& v) const noexcept
    {
        const float dx = x - origin.x, dy = y - origin.y;
        const float v0 = (unitX * dy - unitY * dx) * heightFactor;
        const float u0 = a * v0 + (unitY * dy + unitX * dx) * inverseLength;
        if (b == 0.0f && c == 0.0f)
        {
            // A rectangle: the divisions below are by exactly 1.
            u = u0;
            v = v0;
            return;
        }
        u = u0 / (b * v0 + 1.0f);
        v = v0 / (u0 * c + 1.0f);
    }

    // The bilinear interpolation of the corners at (u, v).
    static SxPoint fromUnit(const SxPoint* corners, float u, float v) noexcept;
};
