/*
 * Implements 2-D vector arithmetic on caller-owned storage, with no state of its own. Most results
 * go through vec2Fill, whose arguments are computed before it writes; that is what lets out be one
 * of the inputs.
 */
#include "imaging/maths/SxVec2.h"

#include "imaging/maths/SxMat3.h"
#include "imaging/maths/SxScalarMath.h"

#include <cmath>

SxVec2* vec2Fill(SxVec2* out, float x, float y) noexcept
{
    out->x = x;
    out->y = y;
    return out;
}

SxVec2* vec2Add(SxVec2* out, const SxVec2* a, const SxVec2* b) noexcept
{
    return vec2Fill(out, a->x + b->x, a->y + b->y);
}

SxVec2* vec2Subtract(SxVec2* out, const SxVec2* a, const SxVec2* b) noexcept
{
    return vec2Fill(out, a->x - b->x, a->y - b->y);
}

SxVec2* vec2Scale(SxVec2* out, const SxVec2* v, float s) noexcept
{
    return vec2Fill(out, v->x * s, v->y * s);
}

float vec2Dot(const SxVec2* a, const SxVec2* b) noexcept
{
    return a->x * b->x + a->y * b->y;
}

float vec2Length(const SxVec2* v) noexcept
{
    return std::sqrt(vec2LengthSq(v));
}

float vec2LengthSq(const SxVec2* v) noexcept
{
    return v->x * v->x + v->y * v->y;
}

SxVec2* vec2Normalize(SxVec2* out, const SxVec2* v) noexcept
{
    const float length = vec2Length(v);
    // Only an exact length of 0 is special, to avoid 0 / 0; (3, 4) has length 5 and gives (0.6,
    // 0.8).
    if (length == 0.0f)
        return vec2Fill(out, 0.0f, 0.0f);
    return vec2Fill(out, v->x / length, v->y / length);
}

SxVec2* vec2Transform(SxVec2* out, const SxVec2* v, const SxMat3* m) noexcept
{
    const float* e = m->m;
    // The vector is a row on the left of the matrix, so e[6] and e[7] hold the translation: with
    // an identity upper part and (10, 20) there, (1, 2) becomes (11, 22).
    return vec2Fill(out, v->x * e[0] + v->y * e[3] + e[6], v->x * e[1] + v->y * e[4] + e[7]);
}

SxVec2* vec2TransformCoord(SxVec2*, const SxVec2*, const SxMat3*) noexcept
{
    return nullptr;
}

bool vec2AreEqual(const SxVec2* a, const SxVec2* b) noexcept
{
    return scalarAlmostEqual(a->x, b->x) && scalarAlmostEqual(a->y, b->y);
}
