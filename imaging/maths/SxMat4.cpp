/*
 * Builds, combines and takes apart 4 x 4 float matrices stored column by column. Results are
 * assembled in locals or read from a copy of the input, and most are stored through one small
 * helper, which is why an output may also be an input and why a failed inverse or projection
 * leaves it untouched. The inverse works in place on a copy through three helpers that find a
 * pivot, address an element and eliminate. Directions, rotation parts and clipping planes are read
 * back out of finished matrices with the help of the vector, 3 x 3 and plane functions.
 */
#include "imaging/maths/SxMat4.h"

#include "imaging/maths/SxMat3.h"
#include "imaging/maths/SxPlane.h"
#include "imaging/maths/SxQuaternion.h"
#include "imaging/maths/SxScalarMath.h"
#include "imaging/maths/SxVec3.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace
{
constexpr SxMat4 mat4IdentityValue { { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                                       0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f } };

// The shared last step of most builders: elements is complete before out is written, so a builder
// may read its inputs right up to this call. Returning out lets callers nest the call in an
// expression.
SxMat4* mat4FillElements(SxMat4* out, const SxMat4& elements) noexcept
{
    *out = elements;
    return out;
}

// Element (row, column) of a column-major 4 x 4 array.
float& inverseElement(float* a, int row, int column) noexcept
{
    return a[4 * column + row];
}

// Where one elimination step found its pivot, before the row swap. mat4Inverse keeps all four so
// that it can undo the swaps afterwards.
struct InversePivot
{
    int row = 0;
    int column = 0;
};

// The largest remaining element in a row and a column not yet used. The
// first candidate is always taken, so a NaN matrix still names a pivot.
InversePivot findInversePivot(float* a, const int* pivotCount) noexcept
{
    InversePivot pivot;
    bool found = false;
    float largest = 0.0f;
    for (int j = 0; j < 4; ++j)
    {
        // One array marks both rows and columns: mat4Inverse swaps the pivot row to the index of
        // its column, so a used column index is also a used row index.
        if (pivotCount[j] == 1)
            continue;
        for (int k = 0; k < 4; ++k)
        {
            if (pivotCount[k] != 0)
                continue;
            const float magnitude = std::fabs(inverseElement(a, j, k));
            // With >= the last of several equal elements wins, so the identity is eliminated from
            // (3, 3) down to (0, 0). A NaN taken first stays, because comparisons with it are
            // false.
            if (! found || magnitude >= largest)
            {
                found = true;
                largest = magnitude;
                pivot = { j, k };
            }
        }
    }
    return pivot;
}

// Divides row column by its pivot and clears the pivot's column in every other
// row; false when the pivot is exactly 0.
bool eliminateWithPivot(float* a, int column) noexcept
{
    const float pivotValue = inverseElement(a, column, column);
    // A NaN pivot is not equal to 0 and passes, so a NaN matrix gives a non-finite inverse rather
    // than null.
    if (pivotValue == 0.0f)
        return false;
    const float factor = 1.0f / pivotValue;
    // The inverse grows in the cells that elimination frees. Setting the pivot to 1 before the row
    // is scaled leaves 1 / pivot there: a pivot of 4 becomes 0.25.
    inverseElement(a, column, column) = 1.0f;
    for (int c = 0; c < 4; ++c)
        inverseElement(a, column, c) *= factor;
    for (int l = 0; l < 4; ++l)
    {
        if (l == column)
            continue;
        const float d = inverseElement(a, l, column);
        // Cleared after d is saved, so the loop below leaves -d / pivot here, this row's part of
        // the inverse. Without the clearing, the old element would be mixed into it.
        inverseElement(a, l, column) = 0.0f;
        for (int c = 0; c < 4; ++c)
            inverseElement(a, l, c) -= inverseElement(a, column, c) * d;
    }
    return true;
}

SxVec3* mat4NormalisedColumn(SxVec3* out, const SxMat4* m, int column) noexcept
{
    const SxVec3 axis { m->m[4 * column], m->m[4 * column + 1], m->m[4 * column + 2] };
    return vec3Normalize(out, &axis);
}
}

// memmove rather than memcpy, so elements may overlap out, for example when both point into the
// same array.
SxMat4* mat4Fill(SxMat4* out, const float* elements) noexcept
{
    std::memmove(out->m, elements, sizeof out->m);
    return out;
}

SxMat4* mat4Assign(SxMat4* out, const SxMat4* m) noexcept
{
    return mat4FillElements(out, *m);
}

SxMat4* mat4Identity(SxMat4* out) noexcept
{
    return mat4FillElements(out, mat4IdentityValue);
}

// Compares bytes, so -0 differs from 0: mat4RotationX of 0 radians stores -sin 0 = -0 in m9 and is
// not reported as the identity. mat4AreEqual is the comparison with a tolerance.
bool mat4IsIdentity(const SxMat4* m) noexcept
{
    return std::memcmp(m->m, mat4IdentityValue.m, sizeof m->m) == 0;
}

bool mat4AreEqual(const SxMat4* a, const SxMat4* b) noexcept
{
    for (int i = 0; i < 16; ++i)
        if (! scalarAlmostEqual(a->m[i], b->m[i]))
            return false;
    return true;
}

SxMat4* mat4Transpose(SxMat4* out, const SxMat4* m) noexcept
{
    const SxMat4 in = *m;   // out may be m
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            out->m[4 * column + row] = in.m[4 * row + column];
    return out;
}

SxMat4* mat4Multiply(SxMat4* out, const SxMat4* a, const SxMat4* b) noexcept
{
    // The sums go to a local because out is often a or b; SxMatrixStack.cpp multiplies the top of
    // a stack into itself. With column vectors b acts first: translation by (1, 0, 0) times
    // scaling by 2 takes x = 1 to 2 and then to 3.
    SxMat4 product;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a->m[4 * k + row] * b->m[4 * column + k];
            product.m[4 * column + row] = sum;
        }
    return mat4FillElements(out, product);
}

// Four steps each pick the largest unused element, swap its row onto the diagonal and eliminate
// its column. All of it happens in work, so returning null halfway leaves out as it was.
SxMat4* mat4Inverse(SxMat4* out, const SxMat4* m) noexcept
{
    SxMat4 work = *m;
    float* a = work.m;
    int pivotCount[4] = { 0, 0, 0, 0 };
    InversePivot steps[4];
    for (int i = 0; i < 4; ++i)
    {
        const InversePivot pivot = findInversePivot(a, pivotCount);
        ++pivotCount[pivot.column];
        // Brings the pivot onto the diagonal, where eliminateWithPivot expects it. A whole row is
        // swapped, including cells that already hold parts of the inverse.
        if (pivot.row != pivot.column)
            for (int c = 0; c < 4; ++c)
                std::swap(inverseElement(a, pivot.row, c), inverseElement(a, pivot.column, c));
        steps[i] = pivot;
        if (! eliminateWithPivot(a, pivot.column))
            return nullptr;
    }
    // Swapping two rows of a matrix swaps the same two columns of its inverse, so the recorded
    // swaps are undone on columns, the last one first. Another order would leave the columns
    // permuted whenever swaps overlap.
    for (int i = 3; i >= 0; --i)
        if (steps[i].row != steps[i].column)
            for (int r = 0; r < 4; ++r)
                std::swap(inverseElement(a, r, steps[i].row), inverseElement(a, r, steps[i].column));
    return mat4FillElements(out, work);
}

// Turns y toward z: at a quarter turn column 1, the image of the y axis, is about (0, 0, 1).
SxMat4* mat4RotationX(SxMat4* out, float radians) noexcept
{
    const float c = std::cos(radians), s = std::sin(radians);
    return mat4FillElements(out, { { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, c, s, 0.0f, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f } });
}

// Turns z toward x, so the minus sign sits in m2, not in m8.
SxMat4* mat4RotationY(SxMat4* out, float radians) noexcept
{
    const float c = std::cos(radians), s = std::sin(radians);
    return mat4FillElements(out, { { c, 0.0f, -s, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, s, 0.0f, c, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f } });
}

SxMat4* mat4RotationZ(SxMat4* out, float radians) noexcept
{
    const float c = std::cos(radians), s = std::sin(radians);
    return mat4FillElements(out, { { c, s, 0.0f, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f } });
}

// The axis is normalised into a local, so the caller's vector is not changed and its length does
// not affect the result.
SxMat4* mat4RotationAxisAngle(SxMat4* out, const SxVec3* axis, float radians) noexcept
{
    SxVec3 unitAxis;
    vec3Normalize(&unitAxis, axis);
    SxMat3 rotation;
    mat3RotationAxisAngle(&rotation, &unitAxis, radians);
    const SxVec3 noTranslation { 0.0f, 0.0f, 0.0f };
    return mat4RotationTranslation(out, &rotation, &noTranslation);
}

// The result is the transpose of mat4RotationZ(roll) x mat4RotationY(yaw) x mat4RotationX(pitch),
// so each angle turns the opposite way to its single-axis builder. A roll of a quarter turn gives
// m1 = -1 and m4 = 1, where mat4RotationZ gives 1 and -1.
SxMat4* mat4RotationPitchYawRoll(SxMat4* out, float pitch, float yaw, float roll) noexcept
{
    // The letters do not follow the parameter names: cr and sr belong to pitch, cp and sp to yaw,
    // cy and sy to roll.
    const double cr = std::cos((double) pitch), sr = std::sin((double) pitch);
    const double cp = std::cos((double) yaw), sp = std::sin((double) yaw);
    const double cy = std::cos((double) roll), sy = std::sin((double) roll);
    SxMat4 rotation = mat4IdentityValue;
    float* e = rotation.m;
    e[0] = (float) (cp * cy);
    e[4] = (float) (cp * sy);
    e[8] = (float) -sp;
    e[1] = (float) (sr * sp * cy - cr * sy);
    e[5] = (float) (sr * sp * sy + cr * cy);
    e[9] = (float) (sr * cp);
    e[2] = (float) (cr * sp * cy + sr * sy);
    e[6] = (float) (cr * sp * sy - sr * cy);
    e[10] = (float) (cr * cp);
    return mat4FillElements(out, rotation);
}

// Expects a unit quaternion, since nothing is normalised here and another length would bring in
// scale or shear. The half turn (0, 0, 1, 0) gives the diagonal -1, -1, 1, 1.
SxMat4* mat4RotationQuaternion(SxMat4* out, const SxQuaternion* q) noexcept
{
    const float x = q->x, y = q->y, z = q->z, w = q->w;
    return mat4FillElements(out, { { 1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + z * w), 2.0f * (x * z - y * w), 0.0f,
                                     2.0f * (x * y - z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + x * w), 0.0f,
                                     2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y), 0.0f,
                                     0.0f, 0.0f, 0.0f, 1.0f } });
}

// The nine rotation elements are also stored by columns, so each group of three moves over
// unchanged and gets a 0 below it.
SxMat4* mat4RotationTranslation(SxMat4* out, const SxMat3* rotation, const SxVec3* translation) noexcept
{
    const float* r = rotation->m;
    return mat4FillElements(out, { { r[0], r[1], r[2], 0.0f, r[3], r[4], r[5], 0.0f, r[6], r[7], r[8], 0.0f,
                                     translation->x, translation->y, translation->z, 1.0f } });
}

SxMat4* mat4Scaling(SxMat4* out, float x, float y, float z) noexcept
{
    return mat4FillElements(out, { { x, 0.0f, 0.0f, 0.0f, 0.0f, y, 0.0f, 0.0f, 0.0f, 0.0f, z, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f } });
}

SxMat4* mat4Translation(SxMat4* out, float x, float y, float z) noexcept
{
    return mat4FillElements(out, { { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, x, y, z, 1.0f } });
}

SxVec3* mat4GetRightVec3(SxVec3* out, const SxMat4* m) noexcept
{
    return mat4NormalisedColumn(out, m, 0);
}

SxVec3* mat4GetUpVec3(SxVec3* out, const SxMat4* m) noexcept
{
    return mat4NormalisedColumn(out, m, 1);
}

SxVec3* mat4GetForwardVec3(SxVec3* out, const SxMat4* m) noexcept
{
    return mat4NormalisedColumn(out, m, 2);
}

// Skips m3, m7 and the last column. Any scale in m stays in the result, as the columns are not
// normalised.
SxMat3* mat4ExtractRotation(SxMat3* out, const SxMat4* m) noexcept
{
    const float* e = m->m;
    const SxMat3 rotation { { e[0], e[1], e[2], e[4], e[5], e[6], e[8], e[9], e[10] } };
    return mat3Assign(out, &rotation);
}

SxVec3* mat4RotationToAxisAngle(SxVec3* axis, float* radians, const SxMat4* m) noexcept
{
    SxMat3 rotation;
    mat4ExtractRotation(&rotation, m);
    return mat3RotationToAxisAngle(axis, radians, &rotation);
}

// With fovY 90, aspect 2, near 1 and far 3 the cotangent is 1, m0 = 0.5, m5 = 1, m10 = -2 and m14
// = -3. A point at z = -1 then gets z / w = -1 / 1 and one at z = -3 gets 3 / 3, so near maps to
// -1 and far to 1.
SxMat4* mat4PerspectiveProjection(SxMat4* out, float fovYDegrees, float aspect, float zNear, float zFar) noexcept
{
    const float halfAngle = degreesToRadians(fovYDegrees / 2.0f);
    const float depth = zFar - zNear;
    const float sine = (float) std::sin((double) halfAngle);
    if (depth == 0.0f || sine == 0.0f || aspect == 0.0f)
        return nullptr;
    const float cotangent = (float) std::cos((double) halfAngle) / sine;
    SxMat4 projection {};
    projection.m[0] = cotangent / aspect;
    projection.m[5] = cotangent;
    projection.m[10] = -(zFar + zNear) / depth;
    // Makes w = -z, so the later division by w shrinks things with distance; m15 has to stay 0 for
    // this.
    projection.m[11] = -1.0f;
    projection.m[14] = -2.0f * zNear * zFar / depth;
    return mat4FillElements(out, projection);
}

// The two bounds of each pair must differ, as their difference is a divisor. With left 0 and right
// 4, m0 = 0.5 and m12 = -1, which takes x = 0 to -1 and x = 4 to 1.
SxMat4* mat4OrthographicProjection(SxMat4* out, float left, float right, float bottom, float top, float zNear, float zFar) noexcept
{
    SxMat4 projection {};
    projection.m[0] = 2.0f / (right - left);
    projection.m[5] = 2.0f / (top - bottom);
    projection.m[10] = -2.0f / (zFar - zNear);
    projection.m[12] = -(right + left) / (right - left);
    projection.m[13] = -(top + bottom) / (top - bottom);
    projection.m[14] = -(zFar + zNear) / (zFar - zNear);
    projection.m[15] = 1.0f;
    return mat4FillElements(out, projection);
}

// Needs eye and centre to differ and up not to be parallel to the line of sight, or a direction
// vanishes. Eye (0, 0, 5) looking at the origin with up (0, 1, 0) gives side (1, 0, 0), and the
// origin lands at z = -5.
SxMat4* mat4LookAt(SxMat4* out, const SxVec3* eye, const SxVec3* centre, const SxVec3* up) noexcept
{
    SxVec3 forward, unitUp, side, trueUp;
    vec3Normalize(&forward, vec3Subtract(&forward, centre, eye));
    vec3Normalize(&unitUp, up);
    vec3Normalize(&side, vec3Cross(&side, &forward, &unitUp));
    // Already of unit length, because side and forward are unit vectors at right angles.
    vec3Cross(&trueUp, &side, &forward);
    SxMat4 view {};
    // The three directions fill the rows, not the columns: this is the inverse of the camera's own
    // rotation. Forward is negated because the view looks along -z.
    view.m[0] = side.x;
    view.m[4] = side.y;
    view.m[8] = side.z;
    view.m[1] = trueUp.x;
    view.m[5] = trueUp.y;
    view.m[9] = trueUp.z;
    view.m[2] = -forward.x;
    view.m[6] = -forward.y;
    view.m[10] = -forward.z;
    view.m[15] = 1.0f;
    SxMat4 toEye;
    mat4Translation(&toEye, -eye->x, -eye->y, -eye->z);
    // The translation stands on the right so that it acts first: the eye moves to the origin
    // before the axes are turned.
    return mat4Multiply(out, &view, &toEye);
}

// Adds a row of m to its fourth row or subtracts it, since a point is inside when -w <= x, y, z <=
// w. The normals therefore point inward, and the planes lie in the space m maps from. For which =
// 3 the row is 1 and the sign -1, giving w - y >= 0, the top.
SxPlane* mat4ExtractPlane(SxPlane* out, const SxMat4* m, int which) noexcept
{
    // Checked before the division below, as -1 / 2 is 0 and would pass for a valid row.
    if (which < 0 || which > 5)
        return nullptr;
    const int row = which / 2;
    const float sign = which % 2 == 0 ? 1.0f : -1.0f;
    const float* e = m->m;
    const SxPlane plane { e[3] + sign * e[row], e[7] + sign * e[4 + row], e[11] + sign * e[8 + row], e[15] + sign * e[12 + row] };
    return planeNormalize(out, &plane);
}
