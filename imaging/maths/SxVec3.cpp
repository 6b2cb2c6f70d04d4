/*
 * Implements 3-D vector arithmetic and the passage of points and directions through a 4 x 4
 * matrix. Results are computed in full before vec3Fill stores them, so out may alias an input. The
 * matrix functions agree on one layout, with the translation in elements 12 to 14, and the inverse
 * pair undoes the forward pair without inverting the matrix.
 */
#include "imaging/maths/SxVec3.h"

#include "imaging/maths/SxMat4.h"
#include "imaging/maths/SxScalarMath.h"
#include "imaging/maths/SxVec4.h"

#include <cmath>

SxVec3* vec3Fill(SxVec3* out, float x, float y, float z) noexcept
{
    out->x = x;
    out->y = y;
    out->z = z;
    return out;
}

SxVec3* vec3Assign(SxVec3* out, const SxVec3* v) noexcept
{
    if (out != v)
        *out = *v;
    return out;
}

SxVec3* vec3Zero(SxVec3* out) noexcept
{
    return vec3Fill(out, 0.0f, 0.0f, 0.0f);
}

SxVec3* vec3Add(SxVec3* out, const SxVec3* a, const SxVec3* b) noexcept
{
    return vec3Fill(out, a->x + b->x, a->y + b->y, a->z + b->z);
}

SxVec3* vec3Subtract(SxVec3* out, const SxVec3* a, const SxVec3* b) noexcept
{
    return vec3Fill(out, a->x - b->x, a->y - b->y, a->z - b->z);
}

SxVec3* vec3Scale(SxVec3* out, const SxVec3* v, float s) noexcept
{
    return vec3Fill(out, v->x * s, v->y * s, v->z * s);
}

float vec3Dot(const SxVec3* a, const SxVec3* b) noexcept
{
    return a->x * b->x + a->y * b->y + a->z * b->z;
}

SxVec3* vec3Cross(SxVec3* out, const SxVec3* a, const SxVec3* b) noexcept
{
    // Right-handed order: (1, 0, 0) x (0, 1, 0) is (0, 0, 1), and swapping a and b negates it.
    return vec3Fill(out, a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x);
}

float vec3Length(const SxVec3* v) noexcept
{
    return std::sqrt(vec3LengthSq(v));
}

float vec3LengthSq(const SxVec3* v) noexcept
{
    return v->x * v->x + v->y * v->y + v->z * v->z;
}

SxVec3* vec3Normalize(SxVec3* out, const SxVec3* v) noexcept
{
    const float length = vec3Length(v);
    // Prevents 0 / 0, which would fill the result with NaN; any other length, however small, is
    // divided by.
    if (length == 0.0f)
        return vec3Zero(out);
    return vec3Fill(out, v->x / length, v->y / length, v->z / length);
}

SxVec3* vec3Transform(SxVec3* out, const SxVec3* v, const SxMat4* m) noexcept
{
    const float* e = m->m;
    // Elements 3, 7, 11 and 15 are not read, so a projective matrix needs vec3TransformCoord
    // instead.
    return vec3Fill(out,
                    v->x * e[0] + v->y * e[4] + v->z * e[8] + e[12],
                    v->x * e[1] + v->y * e[5] + v->z * e[9] + e[13],
                    v->x * e[2] + v->y * e[6] + v->z * e[10] + e[14]);
}

SxVec3* vec3TransformNormal(SxVec3* out, const SxVec3* v, const SxMat4* m) noexcept
{
    const float* e = m->m;
    // Leaving out elements 12 to 14 keeps a direction independent of position. Scaling in m still
    // changes its length.
    return vec3Fill(out,
                    v->x * e[0] + v->y * e[4] + v->z * e[8],
                    v->x * e[1] + v->y * e[5] + v->z * e[9],
                    v->x * e[2] + v->y * e[6] + v->z * e[10]);
}

SxVec3* vec3TransformCoord(SxVec3* out, const SxVec3* v, const SxMat4* m) noexcept
{
    const SxVec4 point { v->x, v->y, v->z, 1.0f };
    SxVec4 transformed;
    vec4Transform(&transformed, &point, m);
    // The resulting w must not be 0. When elements 3, 7 and 11 are 0 and element 15 is 1, w is 1
    // and the result matches vec3Transform.
    return vec3Fill(out, transformed.x / transformed.w, transformed.y / transformed.w, transformed.z / transformed.w);
}

SxVec3* vec3InverseTransform(SxVec3* out, const SxVec3* v, const SxMat4* m) noexcept
{
    const SxVec3 translation { m->m[12], m->m[13], m->m[14] };
    SxVec3 untranslated;
    // The translation was added last on the way forward, so it has to come off first. With a
    // quarter turn about z and translation (5, 0, 0), (1, 0, 0) goes to (5, 1, 0); subtracting
    // gives (0, 1, 0), and the transpose returns (1, 0, 0).
    vec3Subtract(&untranslated, v, &translation);
    return vec3InverseTransformNormal(out, &untranslated, m);
}

SxVec3* vec3InverseTransformNormal(SxVec3* out, const SxVec3* v, const SxMat4* m) noexcept
{
    const float* e = m->m;
    // Rows and columns are swapped against vec3TransformNormal. The transpose equals the inverse
    // only for an orthonormal upper 3 x 3: a uniform scale of 2 comes back multiplied by 4 rather
    // than undone.
    return vec3Fill(out,
                    v->x * e[0] + v->y * e[1] + v->z * e[2],
                    v->x * e[4] + v->y * e[5] + v->z * e[6],
                    v->x * e[8] + v->y * e[9] + v->z * e[10]);
}

bool vec3AreEqual(const SxVec3* a, const SxVec3* b) noexcept
{
    return scalarAlmostEqual(a->x, b->x) && scalarAlmostEqual(a->y, b->y) && scalarAlmostEqual(a->z, b->z);
}
