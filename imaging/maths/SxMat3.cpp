/*
 * Builds, compares, combines and inverts 3 x 3 matrices held as nine floats in column-major order.
 * Most operations compute all nine elements first and then store them through one shared helper,
 * which is what lets the output be one of the inputs; the transpose copies its input instead, and
 * the scalar product works element by element. Inversion takes a determinant computed beforehand
 * and scales the adjugate by its reciprocal. Conversion to axis and angle goes through a
 * quaternion.
 */
#include "imaging/maths/SxMat3.h"

#include "imaging/maths/SxQuaternion.h"
#include "imaging/maths/SxScalarMath.h"
#include "imaging/maths/SxVec3.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr SxMat3 mat3IdentityValue { { 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f } };

// Callers pass either a finished matrix or a braced list, whose elements are all evaluated before
// this assignment runs. Assigning a matrix to itself is harmless.
SxMat3* mat3FillElements(SxMat3* out, const SxMat3& elements) noexcept
{
    *out = elements;
    return out;
}
}

SxMat3* mat3Assign(SxMat3* out, const SxMat3* m) noexcept
{
    return mat3FillElements(out, *m);
}

SxMat3* mat3Copy(SxMat3* out, const SxMat3* m) noexcept
{
    return mat3FillElements(out, *m);
}

SxMat3* mat3Identity(SxMat3* out) noexcept
{
    return mat3FillElements(out, mat3IdentityValue);
}

bool mat3IsIdentity(const SxMat3* m) noexcept
{
    // Comparing bytes is stricter than comparing floats: a matrix with -0.0 in place of 0.0 is not
    // the identity here.
    return std::memcmp(m->m, mat3IdentityValue.m, sizeof m->m) == 0;
}

bool mat3AreEqual(const SxMat3* a, const SxMat3* b) noexcept
{
    for (int i = 0; i < 9; ++i)
        if (! scalarAlmostEqual(a->m[i], b->m[i]))
            return false;
    return true;
}

SxMat3* mat3Transpose(SxMat3* out, const SxMat3* m) noexcept
{
    const SxMat3 in = *m;   // out may be m
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            out->m[3 * column + row] = in.m[3 * row + column];
    return out;
}

float mat3Determinant(const SxMat3* m) noexcept
{
    // Three products along the falling diagonals minus three along the rising ones; diag(2, 3, 1)
    // gives 6.
    const float* e = m->m;
    return e[0] * e[4] * e[8] + e[1] * e[5] * e[6] + e[2] * e[3] * e[7]
         - e[0] * e[5] * e[7] - e[2] * e[4] * e[6] - e[1] * e[3] * e[8];
}

SxMat3* mat3Multiply(SxMat3* out, const SxMat3* a, const SxMat3* b) noexcept
{
    // Collected in a local because out may be a or b, whose elements are still needed for later
    // sums. Applied to column vectors, a x b acts with b first: translation by (5, 0) times
    // scaling by 2 keeps m6 = 5, while the reverse order gives m6 = 10.
    SxMat3 product;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k)
                sum += a->m[3 * k + row] * b->m[3 * column + k];
            product.m[3 * column + row] = sum;
        }
    return mat3FillElements(out, product);
}

SxMat3* mat3ScalarMultiply(SxMat3* out, const SxMat3* m, float s) noexcept
{
    // Each element depends only on its own input, so this works in place without a copy.
    for (int i = 0; i < 9; ++i)
        out->m[i] = m->m[i] * s;
    return out;
}

SxMat3* mat3RotationX(SxMat3* out, float radians) noexcept
{
    const float c = std::cos(radians), s = std::sin(radians);
    return mat3FillElements(out, { { 1.0f, 0.0f, 0.0f, 0.0f, c, s, 0.0f, -s, c } });
}

SxMat3* mat3RotationY(SxMat3* out, float radians) noexcept
{
    const float c = std::cos(radians), s = std::sin(radians);
    return mat3FillElements(out, { { c, 0.0f, -s, 0.0f, 1.0f, 0.0f, s, 0.0f, c } });
}

SxMat3* mat3RotationZ(SxMat3* out, float radians) noexcept
{
    const float c = std::cos(radians), s = std::sin(radians);
    return mat3FillElements(out, { { c, -s, 0.0f, s, c, 0.0f, 0.0f, 0.0f, 1.0f } });
}

SxMat3* mat3Rotation(SxMat3* out, float radians) noexcept
{
    const float c = std::cos(radians), s = std::sin(radians);
    return mat3FillElements(out, { { c, s, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 1.0f } });
}

SxMat3* mat3RotationAxisAngle(SxMat3* out, const SxVec3* axis, float radians) noexcept
{
    // Rodrigues' formula, which yields a pure rotation only for an axis of unit length. The axis
    // (0, 0, 1) gives m1 = s and m3 = -s, the same matrix as mat3Rotation.
    const float c = std::cos(radians), s = std::sin(radians), t = 1.0f - c;
    const float x = axis->x, y = axis->y, z = axis->z;
    return mat3FillElements(out, { { x * x * t + c, x * y * t + z * s, x * z * t - y * s,
                                     x * y * t - z * s, y * y * t + c, y * z * t + x * s,
                                     x * z * t + y * s, y * z * t - x * s, z * z * t + c } });
}

SxMat3* mat3RotationQuaternion(SxMat3* out, const SxQuaternion* q) noexcept
{
    if (out == nullptr || q == nullptr)
        return nullptr;
    // The formula presumes a unit quaternion; other lengths do not give a pure rotation. For x = y
    // = 0, z = sin(a / 2) and w = cos(a / 2), m1 is -sin a and m3 is sin a, the sense of
    // mat3RotationZ.
    const float x = q->x, y = q->y, z = q->z, w = q->w;
    return mat3FillElements(out, { { 1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y - w * z), 2.0f * (x * z + w * y),
                                     2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z - w * x),
                                     2.0f * (x * z - w * y), 2.0f * (y * z + w * x), 1.0f - 2.0f * (x * x + y * y) } });
}

SxMat3* mat3Scaling(SxMat3* out, float x, float y) noexcept
{
    return mat3FillElements(out, { { x, 0.0f, 0.0f, 0.0f, y, 0.0f, 0.0f, 0.0f, 1.0f } });
}

SxMat3* mat3Translation(SxMat3* out, float x, float y) noexcept
{
    // The offset sits in the third column, so it moves a column vector (px, py, 1) to (px + x, py
    // + y, 1).
    return mat3FillElements(out, { { 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, x, y, 1.0f } });
}

SxVec3* mat3RotationToAxisAngle(SxVec3* axis, float* radians, const SxMat3* m) noexcept
{
    // Holds no values until the conversion succeeds, so a null result must return before it is
    // read.
    SxQuaternion rotation;
    if (quaternionRotationMatrix(&rotation, m) == nullptr)
        return nullptr;
    quaternionToAxisAngle(&rotation, axis, radians);
    return axis;
}

SxMat3* mat3Adjugate(SxMat3* out, const SxMat3* m) noexcept
{
    // All nine cofactors are evaluated from m before out is written, so out may be m.
    const float* e = m->m;
    return mat3FillElements(out, { { e[4] * e[8] - e[7] * e[5], e[7] * e[2] - e[8] * e[1], e[1] * e[5] - e[2] * e[4],
                                     e[5] * e[6] - e[8] * e[3], e[8] * e[0] - e[2] * e[6], e[3] * e[2] - e[5] * e[0],
                                     e[3] * e[7] - e[6] * e[4], e[6] * e[1] - e[0] * e[7], e[0] * e[4] - e[3] * e[1] } });
}

SxMat3* mat3InverseWithDeterminant(SxMat3* out, float determinant, const SxMat3* m) noexcept
{
    // Tested before any write, which keeps out unchanged on failure.
    if (determinant == 0.0f)
        return nullptr;
    // The reciprocal is taken in double and rounded once to float. For diag(2, 3, 1) with
    // determinant 6 the adjugate is diag(3, 2, 6), and scaling by 1/6 gives about diag(0.5, 0.333,
    // 1).
    const float factor = (float) (1.0 / (double) determinant);
    SxMat3 adjugate;
    mat3Adjugate(&adjugate, m);
    return mat3ScalarMultiply(out, &adjugate, factor);
}
