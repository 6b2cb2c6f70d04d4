#pragma once

struct SxMat3;
struct SxVec3;

// A rotation quaternion: (x, y, z) the vector part, w the real part. Each
// operation takes its output first and returns it; the output may be one of
// the inputs.
struct SxQuaternion
{
    float x, y, z, w;
};

SxQuaternion* quaternionFill(SxQuaternion* out, float x, float y, float z, float w) noexcept;
SxQuaternion* quaternionAssign(SxQuaternion* out, const SxQuaternion* q) noexcept;
// (0, 0, 0, 1).
SxQuaternion* quaternionIdentity(SxQuaternion* out) noexcept;
// Exactly (0, 0, 0, 1).
bool quaternionIsIdentity(const SxQuaternion* q) noexcept;
SxQuaternion* quaternionAdd(SxQuaternion* out, const SxQuaternion* a, const SxQuaternion* b) noexcept;
SxQuaternion* quaternionScale(SxQuaternion* out, const SxQuaternion* q, float s) noexcept;
float quaternionDot(const SxQuaternion* a, const SxQuaternion* b) noexcept;
float quaternionLength(const SxQuaternion* q) noexcept;
float quaternionLengthSq(const SxQuaternion* q) noexcept;
// q / length; a zero quaternion stays zero.
SxQuaternion* quaternionNormalize(SxQuaternion* out, const SxQuaternion* q) noexcept;
// (-x, -y, -z, w).
SxQuaternion* quaternionConjugate(SxQuaternion* out, const SxQuaternion* q) noexcept;
// The conjugate divided by the length (the inverse of a unit quaternion);
// (0, 0, 0, 0) when the length is within sxMathEpsilon of 0.
SxQuaternion* quaternionInverse(SxQuaternion* out, const SxQuaternion* q) noexcept;
// The Hamilton product a b (b's rotation first, then a's).
SxQuaternion* quaternionMultiply(SxQuaternion* out, const SxQuaternion* a, const SxQuaternion* b) noexcept;
// v rotated by the unit quaternion q.
SxVec3* quaternionMultiplyVec3(SxVec3* out, const SxQuaternion* q, const SxVec3* v) noexcept;
// (axis sin(angle / 2), cos(angle / 2)); the axis is used as given.
SxQuaternion* quaternionRotationAxis(SxQuaternion* out, const SxVec3* axis, float radians) noexcept;
// The rotation of m (as mat3RotationQuaternion writes it); null when m is
// missing.
SxQuaternion* quaternionRotationMatrix(SxQuaternion* out, const SxMat3* m) noexcept;
// Pitch, yaw and roll in degrees; the result is normalised.
SxQuaternion* quaternionRotationPitchYawRoll(SxQuaternion* out, float pitch, float yaw, float roll) noexcept;
// The rotation that takes the direction of a to that of b. For opposite
// directions, a half-turn about fallbackAxis when it is given and its
// squared length is at least sxMathEpsilon, else about an axis
// perpendicular to a.
SxQuaternion* quaternionRotationBetweenVec3(SxQuaternion* out, const SxVec3* a, const SxVec3* b, const SxVec3* fallbackAxis) noexcept;
// The unit axis and the angle (radians) of q. A vector part of length near 0
// (or near 2 pi) gives angle 0 about (0, 0, 1).
void quaternionToAxisAngle(const SxQuaternion* q, SxVec3* axis, float* radians) noexcept;
// The spherical blend from a (t = 0) to b (t = 1). It does not take the
// shorter arc: a negative dot product goes the long way round. Exactly equal
// inputs give a; inputs a hair apart (dot product within 1e-6 of 1) give the
// linear blend, and exactly opposite ones give a.
SxQuaternion* quaternionSlerp(SxQuaternion* out, const SxQuaternion* a, const SxQuaternion* b, float t) noexcept;
// Not provided: return out unchanged.
SxQuaternion* quaternionExp(SxQuaternion* out, const SxQuaternion* q) noexcept;
SxQuaternion* quaternionLn(SxQuaternion* out, const SxQuaternion* q) noexcept;
