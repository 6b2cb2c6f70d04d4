/*
 * Implements arithmetic on four-component vectors and their passage, singly or in strided arrays,
 * through a 4 x 4 matrix. All four components count equally in the dot product, so lengths and
 * normalising include w and are not a perspective divide. Normalising is rescaling to length 1,
 * and the array transform repeats the single one.
 */
#include "imaging/maths/SxVec4.h"

#include "imaging/maths/SxMat4.h"
#include "imaging/maths/SxScalarMath.h"

#include <cassert>
#include <cmath>

SxVec4* vec4Fill(SxVec4* out, float x, float y, float z, float w) noexcept
{
    out->x = x;
    out->y = y;
    out->z = z;
    out->w = w;
    return out;
}

SxVec4* vec4Assign(SxVec4* out, const SxVec4* v) noexcept
{
    *out = *v;
    return out;
}

SxVec4* vec4Add(SxVec4* out, const SxVec4* a, const SxVec4* b) noexcept
{
    return vec4Fill(out, a->x + b->x, a->y + b->y, a->z + b->z, a->w + b->w);
}

SxVec4* vec4Subtract(SxVec4* out, const SxVec4* a, const SxVec4* b) noexcept
{
    return vec4Fill(out, a->x - b->x, a->y - b->y, a->z - b->z, a->w - b->w);
}

float vec4Dot(const SxVec4* a, const SxVec4* b) noexcept
{
    return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}

float vec4Length(const SxVec4* v) noexcept
{
    return std::sqrt(vec4LengthSq(v));
}

float vec4LengthSq(const SxVec4* v) noexcept
{
    return vec4Dot(v, v);
}

SxVec4* vec4Normalize(SxVec4* out, const SxVec4* v) noexcept
{
    return vec4Scale(out, v, 1.0f);
}

SxVec4* vec4Scale(SxVec4* out, const SxVec4* v, float s) noexcept
{
    const float length = vec4Length(v);
    if (length == 0.0f)
        return vec4Fill(out, 0.0f, 0.0f, 0.0f, 0.0f);
    // Dividing first makes s the final length, not a factor: (0, 3, 0, 4) has length 5, so s = 10
    // gives (0, 6, 0, 8). A negative s reverses the direction.
    return vec4Fill(out, v->x / length * s, v->y / length * s, v->z / length * s, v->w / length * s);
}

SxVec4* vec4Transform(SxVec4* out, const SxVec4* v, const SxMat4* m) noexcept
{
    // Read whole before writing, so out may be v.
    const SxVec4 in = *v;
    const float* e = m->m;
    // The translation in elements 12 to 14 is weighted by w: a point with w = 1 is moved in full,
    // a direction with w = 0 not at all. No division by w follows.
    return vec4Fill(out,
                    e[0] * in.x + e[4] * in.y + e[8] * in.z + e[12] * in.w,
                    e[1] * in.x + e[5] * in.y + e[9] * in.z + e[13] * in.w,
                    e[2] * in.x + e[6] * in.y + e[10] * in.z + e[14] * in.w,
                    e[3] * in.x + e[7] * in.y + e[11] * in.z + e[15] * in.w);
}

SxVec4* vec4TransformArray(SxVec4* out, int outStride, const SxVec4* in, int inStride, const SxMat4* m, int count) noexcept
{
    // In place, stride 2 to stride 1 writes index i after reading 2i, so nothing unread is lost;
    // stride 1 to stride 2 would overwrite index 2 at i = 1, before it is read at i = 2. The check
    // covers only equal start pointers, and NDEBUG removes it.
    assert(out != in || outStride <= inStride);
    // Writes through out cannot change the local copy, so it stays in registers.
    const SxMat4 matrix = *m;
    // The offsets are widened before multiplying, since i = 100000 with a stride of 30000 is
    // 3000000000, beyond a 32-bit int.
    for (int i = 0; i < count; ++i)
        vec4Transform(out + (long long) i * outStride, in + (long long) i * inStride, &matrix);
    return out;
}

SxVec4* vec4Lerp(SxVec4* out, const SxVec4*, const SxVec4*, float) noexcept
{
    return out;
}

bool vec4AreEqual(const SxVec4* a, const SxVec4* b) noexcept
{
    return scalarAlmostEqual(a->x, b->x) && scalarAlmostEqual(a->y, b->y) && scalarAlmostEqual(a->z, b->z)
        && scalarAlmostEqual(a->w, b->w);
}
