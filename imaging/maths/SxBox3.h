#pragma once

#include "imaging/maths/SxVec3.h"

// An axis-aligned box between two corners.
struct SxBox3
{
    SxVec3 min;
    SxVec3 max;
};

// Whether point lies in the box, bounds included; a NaN coordinate is never
// inside.
bool box3ContainsPoint(const SxVec3* point, const SxBox3* box) noexcept;
// Copies both corners; returns out.
SxBox3* box3Assign(SxBox3* out, const SxBox3* box) noexcept;
