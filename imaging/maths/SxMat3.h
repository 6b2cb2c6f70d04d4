#pragma once

struct SxQuaternion;
struct SxVec3;

// A 3 x 3 float matrix in column-major order: the element in row r and
// column c is m[3c + r]. Each operation takes its output first and returns
// it; the output may be one of the inputs. The builders write every element.
struct SxMat3
{
    float m[9];
};

SxMat3* mat3Assign(SxMat3* out, const SxMat3* m) noexcept;
SxMat3* mat3Copy(SxMat3* out, const SxMat3* m) noexcept;
SxMat3* mat3Identity(SxMat3* out) noexcept;
// Bit-for-bit equal to the identity.
bool mat3IsIdentity(const SxMat3* m) noexcept;
// Each element almost equal (sxMathEpsilon).
bool mat3AreEqual(const SxMat3* a, const SxMat3* b) noexcept;
SxMat3* mat3Transpose(SxMat3* out, const SxMat3* m) noexcept;
float mat3Determinant(const SxMat3* m) noexcept;
// out = a x b.
SxMat3* mat3Multiply(SxMat3* out, const SxMat3* a, const SxMat3* b) noexcept;
SxMat3* mat3ScalarMultiply(SxMat3* out, const SxMat3* m, float s) noexcept;
SxMat3* mat3RotationX(SxMat3* out, float radians) noexcept;
SxMat3* mat3RotationY(SxMat3* out, float radians) noexcept;
// m1 = -sin, m3 = sin: the opposite sense of mat3Rotation and mat4RotationZ.
SxMat3* mat3RotationZ(SxMat3* out, float radians) noexcept;
// The 2-D rotation: m1 = sin, m3 = -sin, m8 = 1.
SxMat3* mat3Rotation(SxMat3* out, float radians) noexcept;
// The rotation about axis, which is used as given (not normalised).
SxMat3* mat3RotationAxisAngle(SxMat3* out, const SxVec3* axis, float radians) noexcept;
// The transpose of the upper-left 3 x 3 of mat4RotationQuaternion; null when
// out or q is missing.
SxMat3* mat3RotationQuaternion(SxMat3* out, const SxQuaternion* q) noexcept;
// The 2-D scaling and translation: diag(x, y, 1), and the identity with
// m6 = x, m7 = y.
SxMat3* mat3Scaling(SxMat3* out, float x, float y) noexcept;
SxMat3* mat3Translation(SxMat3* out, float x, float y) noexcept;
// The axis and angle of the rotation m (through quaternionRotationMatrix and
// quaternionToAxisAngle); returns axis, or null with nothing written when m
// is missing.
SxVec3* mat3RotationToAxisAngle(SxVec3* axis, float* radians, const SxMat3* m) noexcept;
// The transposed cofactor matrix of m.
SxMat3* mat3Adjugate(SxMat3* out, const SxMat3* m) noexcept;
// The adjugate of m times 1 / determinant; null, out untouched, when the
// determinant is exactly 0. The determinant is the caller's and is trusted:
// pass mat3Determinant (m), since any other value gives a wrongly scaled
// result.
SxMat3* mat3InverseWithDeterminant(SxMat3* out, float determinant, const SxMat3* m) noexcept;
