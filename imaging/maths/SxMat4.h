#pragma once

struct SxMat3;
struct SxPlane;
struct SxQuaternion;
struct SxVec3;

// A 4 x 4 float matrix in column-major order, the OpenGL layout: the element
// in row r and column c is m[4c + r], and a translation sits in m12, m13,
// m14. Each operation takes its output first and returns it; the output may
// be one of the inputs (each reads all it needs before it writes). The
// builders write every element; those that can fail return null and leave
// the output as it was.
struct SxMat4
{
    float m[16];
};

// Copies 16 elements, in column-major order.
SxMat4* mat4Fill(SxMat4* out, const float* elements) noexcept;
SxMat4* mat4Assign(SxMat4* out, const SxMat4* m) noexcept;
SxMat4* mat4Identity(SxMat4* out) noexcept;
// Bit-for-bit equal to the identity.
bool mat4IsIdentity(const SxMat4* m) noexcept;
// Each element almost equal (sxMathEpsilon).
bool mat4AreEqual(const SxMat4* a, const SxMat4* b) noexcept;
SxMat4* mat4Transpose(SxMat4* out, const SxMat4* m) noexcept;
// out = a x b: out(r, c) = sum over k of a(r, k) b(k, c).
SxMat4* mat4Multiply(SxMat4* out, const SxMat4* a, const SxMat4* b) noexcept;
// Gauss-Jordan elimination with full pivoting, without a tolerance: null for
// a pivot of exactly 0 (out untouched); a nearly singular m gives very large
// elements.
SxMat4* mat4Inverse(SxMat4* out, const SxMat4* m) noexcept;
SxMat4* mat4RotationX(SxMat4* out, float radians) noexcept;
SxMat4* mat4RotationY(SxMat4* out, float radians) noexcept;
// m1 = sin, m4 = -sin: counter-clockwise in a y-up frame.
SxMat4* mat4RotationZ(SxMat4* out, float radians) noexcept;
// The rotation about axis, normalised first (a zero axis stays zero).
SxMat4* mat4RotationAxisAngle(SxMat4* out, const SxVec3* axis, float radians) noexcept;
// Pitch about x, yaw about y, roll about z, in radians (computed in double).
SxMat4* mat4RotationPitchYawRoll(SxMat4* out, float pitch, float yaw, float roll) noexcept;
SxMat4* mat4RotationQuaternion(SxMat4* out, const SxQuaternion* q) noexcept;
// rotation in the upper-left 3 x 3, translation in m12 ... m14.
SxMat4* mat4RotationTranslation(SxMat4* out, const SxMat3* rotation, const SxVec3* translation) noexcept;
SxMat4* mat4Scaling(SxMat4* out, float x, float y, float z) noexcept;
SxMat4* mat4Translation(SxMat4* out, float x, float y, float z) noexcept;
// The first, second and third columns' upper three elements, normalised.
SxVec3* mat4GetRightVec3(SxVec3* out, const SxMat4* m) noexcept;
SxVec3* mat4GetUpVec3(SxVec3* out, const SxMat4* m) noexcept;
SxVec3* mat4GetForwardVec3(SxVec3* out, const SxMat4* m) noexcept;
// The upper-left 3 x 3.
SxMat3* mat4ExtractRotation(SxMat3* out, const SxMat4* m) noexcept;
// The axis and angle of the upper-left 3 x 3 (as mat3RotationToAxisAngle);
// returns axis.
SxVec3* mat4RotationToAxisAngle(SxVec3* axis, float* radians, const SxMat4* m) noexcept;
// The symmetric perspective frustum of fovY degrees; null (out untouched)
// when zNear = zFar, fovY gives a zero sine or aspect is 0.
SxMat4* mat4PerspectiveProjection(SxMat4* out, float fovYDegrees, float aspect, float zNear, float zFar) noexcept;
// Maps the box to -1 ... 1 on each axis (z negated).
SxMat4* mat4OrthographicProjection(SxMat4* out, float left, float right, float bottom, float top, float zNear, float zFar) noexcept;
// The view from eye toward centre with up roughly up.
SxMat4* mat4LookAt(SxMat4* out, const SxVec3* eye, const SxVec3* centre, const SxVec3* up) noexcept;
// The clipping planes of a projection, normalised: 0 left, 1 right,
// 2 bottom, 3 top, 4 near, 5 far. Any other which returns null, out untouched.
SxPlane* mat4ExtractPlane(SxPlane* out, const SxMat4* m, int which) noexcept;
