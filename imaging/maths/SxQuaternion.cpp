/*
 * Creates, combines and applies rotations held as quaternions with the scalar part in w. Most
 * results are stored through one fill function that takes its components by value, so an output
 * may also be an input. Rotations come from an axis and angle, three angles, a 3 x 3 matrix or a
 * pair of vectors, and can be multiplied, blended, applied to a vector or turned back into an axis
 * and angle. Several functions expect unit input and do not check it.
 */
#include "imaging/maths/SxQuaternion.h"

#include "imaging/maths/SxMat3.h"
#include "imaging/maths/SxScalarMath.h"
#include "imaging/maths/SxVec3.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float quaternionHalfTurn = 3.141592f;
constexpr float quaternionFullTurn = 6.283184f;
// Below this sine of the angle between two inputs the spherical blend has no
// finite value and its limit is used.
constexpr double slerpSmallestSine = 1e-6;

// The result is not renormalised; quaternionSlerp uses it only where the inputs nearly coincide,
// so the length hardly changes.
SxQuaternion* quaternionLinearBlend(SxQuaternion* out, const SxQuaternion& a, const SxQuaternion& b, float t) noexcept
{
    const float u = 1.0f - t;
    return quaternionFill(out, a.x * u + b.x * t, a.y * u + b.y * t, a.z * u + b.z * t, a.w * u + b.w * t);
}

// The axis perpendicular to a used when no fallback is given.
SxVec3 quaternionPerpendicularAxis(const SxVec3* a) noexcept
{
    const SxVec3 unitX { 1.0f, 0.0f, 0.0f }, unitY { 0.0f, 1.0f, 0.0f };
    SxVec3 axis;
    vec3Cross(&axis, &unitX, a);
    // a lies almost along x, so the first product is close to zero and has no usable direction; y
    // is then far from parallel to a. For a = (0, 0, 1) the first product, (0, -1, 0), is kept.
    if (vec3LengthSq(&axis) < sxMathEpsilon)
        vec3Cross(&axis, &unitY, a);
    vec3Normalize(&axis, &axis);
    return axis;
}
}

SxQuaternion* quaternionFill(SxQuaternion* out, float x, float y, float z, float w) noexcept
{
    out->x = x;
    out->y = y;
    out->z = z;
    out->w = w;
    return out;
}

SxQuaternion* quaternionAssign(SxQuaternion* out, const SxQuaternion* q) noexcept
{
    *out = *q;
    return out;
}

SxQuaternion* quaternionIdentity(SxQuaternion* out) noexcept
{
    return quaternionFill(out, 0.0f, 0.0f, 0.0f, 1.0f);
}

// An exact test: (0, 0, 0, -1) stands for the same rotation but gives false, as does a w just
// short of 1.
bool quaternionIsIdentity(const SxQuaternion* q) noexcept
{
    return q->x == 0.0f && q->y == 0.0f && q->z == 0.0f && q->w == 1.0f;
}

SxQuaternion* quaternionAdd(SxQuaternion* out, const SxQuaternion* a, const SxQuaternion* b) noexcept
{
    return quaternionFill(out, a->x + b->x, a->y + b->y, a->z + b->z, a->w + b->w);
}

SxQuaternion* quaternionScale(SxQuaternion* out, const SxQuaternion* q, float s) noexcept
{
    return quaternionFill(out, q->x * s, q->y * s, q->z * s, q->w * s);
}

float quaternionDot(const SxQuaternion* a, const SxQuaternion* b) noexcept
{
    return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}

float quaternionLength(const SxQuaternion* q) noexcept
{
    return std::sqrt(quaternionLengthSq(q));
}

float quaternionLengthSq(const SxQuaternion* q) noexcept
{
    return quaternionDot(q, q);
}

SxQuaternion* quaternionNormalize(SxQuaternion* out, const SxQuaternion* q) noexcept
{
    const float length = quaternionLength(q);
    // A zero quaternion has no direction and stays zero; it does not become the identity.
    if (length == 0.0f)
        return quaternionFill(out, 0.0f, 0.0f, 0.0f, 0.0f);
    return quaternionFill(out, q->x / length, q->y / length, q->z / length, q->w / length);
}

SxQuaternion* quaternionConjugate(SxQuaternion* out, const SxQuaternion* q) noexcept
{
    return quaternionFill(out, -q->x, -q->y, -q->z, q->w);
}

SxQuaternion* quaternionInverse(SxQuaternion* out, const SxQuaternion* q) noexcept
{
    const float length = quaternionLength(q);
    if (std::fabs(length) <= sxMathEpsilon)
        return quaternionFill(out, 0.0f, 0.0f, 0.0f, 0.0f);
    return quaternionFill(out, -q->x / length, -q->y / length, -q->z / length, q->w / length);
}

// The product applies b first and then a, the same order as mat4Multiply.
SxQuaternion* quaternionMultiply(SxQuaternion* out, const SxQuaternion* a, const SxQuaternion* b) noexcept
{
    const SxQuaternion p = *a, q = *b;   // out may be a or b
    return quaternionFill(out,
                          p.x * q.w + p.w * q.x + p.y * q.z - p.z * q.y,
                          p.y * q.w + p.w * q.y + p.z * q.x - p.x * q.z,
                          p.z * q.w + p.w * q.z + p.x * q.y - p.y * q.x,
                          p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z);
}

// Computes v + 2w (u x v) + 2 u x (u x v), with u the vector part, which needs no matrix but
// expects a unit q. A quarter turn about z takes (1, 0, 0) to (1, 0, 0) + (0, 1, 0) + (-1, 0, 0) =
// (0, 1, 0).
SxVec3* quaternionMultiplyVec3(SxVec3* out, const SxQuaternion* q, const SxVec3* v) noexcept
{
    const SxVec3 u { q->x, q->y, q->z };
    SxVec3 uv, uuv;
    vec3Cross(&uv, &u, v);
    // Must come before uv is scaled, or the factor 2w would enter this term too.
    vec3Cross(&uuv, &u, &uv);
    vec3Scale(&uv, &uv, 2.0f * q->w);
    vec3Scale(&uuv, &uuv, 2.0f);
    return vec3Add(out, vec3Add(&uv, v, &uv), &uuv);
}

// The axis is used as given, so it must have unit length for a unit result. Half the angle goes
// in: a half turn about z is about (0, 0, 1, 0).
SxQuaternion* quaternionRotationAxis(SxQuaternion* out, const SxVec3* axis, float radians) noexcept
{
    const float s = std::sin(radians / 2.0f);
    return quaternionFill(out, axis->x * s, axis->y * s, axis->z * s, std::cos(radians / 2.0f));
}

// Expects a pure rotation without scale. Each branch first finds one component from the diagonal
// and divides by four times its size, so the branches exist to keep that divisor away from 0.
SxQuaternion* quaternionRotationMatrix(SxQuaternion* out, const SxMat3* m) noexcept
{
    if (out == nullptr || m == nullptr)
        return nullptr;
    const float* e = m->m;
    // For a rotation this sum is 4w²: the identity gives 4, so s = 4 and w = 1.
    const float trace = e[0] + e[4] + e[8] + 1.0f;
    if (trace > sxMathEpsilon)
    {
        const float s = (float) (2.0 * std::sqrt((double) trace));
        return quaternionFill(out, (e[5] - e[7]) / s, (e[6] - e[2]) / s, (e[1] - e[3]) / s, s / 4.0f);
    }
    // w is close to 0 here, so the largest diagonal element picks the component to start from. A
    // half turn about x has the diagonal 1, -1, -1, giving s = 4 and x = 1.
    if (e[0] > e[4] && e[0] > e[8])
    {
        const float s = 2.0f * std::sqrt(1.0f + e[0] - e[4] - e[8]);
        return quaternionFill(out, s / 4.0f, (e[1] + e[3]) / s, (e[2] + e[6]) / s, (e[5] - e[7]) / s);
    }
    if (e[4] > e[8])
    {
        const float s = 2.0f * std::sqrt(1.0f + e[4] - e[0] - e[8]);
        return quaternionFill(out, (e[1] + e[3]) / s, s / 4.0f, (e[5] + e[7]) / s, (e[6] - e[2]) / s);
    }
    const float s = 2.0f * std::sqrt(1.0f + e[8] - e[0] - e[4]);
    return quaternionFill(out, (e[2] + e[6]) / s, (e[5] + e[7]) / s, s / 4.0f, (e[1] - e[3]) / s);
}

// Takes degrees, unlike mat4RotationPitchYawRoll, which takes radians. Going by the components,
// yaw turns about x and acts first, then pitch about y, then roll about z.
SxQuaternion* quaternionRotationPitchYawRoll(SxQuaternion* out, float pitch, float yaw, float roll) noexcept
{
    const float p = degreesToRadians(pitch) / 2.0f, y = degreesToRadians(yaw) / 2.0f, r = degreesToRadians(roll) / 2.0f;
    const float cP = std::cos(p), sP = std::sin(p), cY = std::cos(y), sY = std::sin(y), cR = std::cos(r), sR = std::sin(r);
    const SxQuaternion rotation { cP * sY * cR - sP * cY * sR, cP * sY * sR + sP * cY * cR,
                                  cP * cY * sR - sP * sY * cR, cP * cY * cR + sP * sY * sR };
    // Removes the small length error left by rounding in the products.
    return quaternionNormalize(out, &rotation);
}

// Gives the shortest rotation that takes the direction of a to that of b; the lengths do not
// matter. Parallel and opposite directions are handled apart, because their cross product names no
// axis.
SxQuaternion* quaternionRotationBetweenVec3(SxQuaternion* out, const SxVec3* a, const SxVec3* b, const SxVec3* fallbackAxis) noexcept
{
    SxVec3 na, nb;
    vec3Normalize(&na, a);
    vec3Normalize(&nb, b);
    const float c = vec3Dot(&na, &nb);
    if (c >= 1.0f)
        return quaternionIdentity(out);
    if (c >= -0.999999f)
    {
        // s is twice the cosine of half the angle, which turns the cross product, of length sin,
        // into the half-angle sine. At a right angle c = 0, s = 1.414 and both the axis length and
        // w come to 0.707.
        const float s = std::sqrt((1.0f + c) * 2.0f);
        SxVec3 axis;
        vec3Cross(&axis, &na, &nb);
        const SxQuaternion rotation { axis.x / s, axis.y / s, axis.z / s, s / 2.0f };
        return quaternionNormalize(out, &rotation);
    }
    // Opposite directions allow any axis at right angles to them. The fallback goes in unchanged,
    // so it should be a unit vector perpendicular to a.
    if (fallbackAxis != nullptr && vec3LengthSq(fallbackAxis) >= sxMathEpsilon)
        return quaternionRotationAxis(out, fallbackAxis, quaternionHalfTurn);
    const SxVec3 axis = quaternionPerpendicularAxis(a);
    return quaternionRotationAxis(out, &axis, quaternionHalfTurn);
}

// For a unit q, s is the sine of half the angle and w its cosine. The half turn (0, 0, 1, 0) gives
// about 3.1416 radians about z.
void quaternionToAxisAngle(const SxQuaternion* q, SxVec3* axis, float* radians) noexcept
{
    const float s = std::sqrt(q->x * q->x + q->y * q->y + q->z * q->z);
    const bool nearZero = -sxMathEpsilon < s && s < sxMathEpsilon;
    const bool nearFullTurn = quaternionFullTurn - sxMathEpsilon < s && s < quaternionFullTurn + sxMathEpsilon;
    if (nearZero || nearFullTurn)
    {
        *radians = 0.0f;
        // Without a rotation any axis would do; a fixed one avoids dividing by a sine near 0.
        vec3Fill(axis, 0.0f, 0.0f, 1.0f);
        return;
    }
    *radians = 2.0f * std::acos(q->w);
    const SxVec3 direction { q->x / s, q->y / s, q->z / s };
    vec3Normalize(axis, &direction);
}

// Moves along the arc from a to b at constant angular speed. The signs are used as given: b and -b
// are the same rotation but lead along different arcs.
SxQuaternion* quaternionSlerp(SxQuaternion* out, const SxQuaternion* a, const SxQuaternion* b, float t) noexcept
{
    const SxQuaternion from = *a, to = *b;   // out may be a or b
    if (from.x == to.x && from.y == to.y && from.z == to.z && from.w == to.w)
        return quaternionAssign(out, &from);
    // Slightly non-unit inputs may give a dot product just past 1.
    const float c = std::clamp(quaternionDot(&from, &to), -1.0f, 1.0f);
    const double sine = std::sqrt(1.0 - (double) c * (double) c);
    // Two cases have a sine near 0. Nearly equal inputs are blended linearly; nearly opposite ones
    // have no single arc between them, so a is returned whatever t is.
    if (sine < slerpSmallestSine)
        return c > 0.0f ? quaternionLinearBlend(out, from, to, t) : quaternionAssign(out, &from);
    const float theta = std::acos(c);
    const float s = (float) sine;
    // The weights are 1 and 0 at t = 0, and 0 and 1 at t = 1. With inputs a quarter turn apart in
    // theta and t = 0.5 both are 0.707, so they need not add up to 1.
    const float weightFrom = std::sin((1.0f - t) * theta) / s, weightTo = std::sin(t * theta) / s;
    return quaternionFill(out,
                          from.x * weightFrom + to.x * weightTo,
                          from.y * weightFrom + to.y * weightTo,
                          from.z * weightFrom + to.z * weightTo,
                          from.w * weightFrom + to.w * weightTo);
}

SxQuaternion* quaternionExp(SxQuaternion* out, const SxQuaternion*) noexcept
{
    return out;
}

SxQuaternion* quaternionLn(SxQuaternion* out, const SxQuaternion*) noexcept
{
    return out;
}
