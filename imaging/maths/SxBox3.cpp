/*
 * Tests points against closed ranges on each axis and copies boxes by corner; a box whose min
 * exceeds its max contains nothing.
 */
#include "imaging/maths/SxBox3.h"

bool box3ContainsPoint(const SxVec3* point, const SxBox3* box) noexcept
{
    return box->min.x <= point->x && point->x <= box->max.x
        && box->min.y <= point->y && point->y <= box->max.y
        && box->min.z <= point->z && point->z <= box->max.z;
}

SxBox3* box3Assign(SxBox3* out, const SxBox3* box) noexcept
{
    vec3Assign(&out->min, &box->min);
    vec3Assign(&out->max, &box->max);
    return out;
}
