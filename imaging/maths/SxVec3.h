#pragma once

struct SxMat4;

// A 3-D vector of floats. Each operation takes its output first and returns
// it; the output may be one of the inputs.
struct SxVec3
{
    float x, y, z;
};

SxVec3* vec3Fill(SxVec3* out, float x, float y, float z) noexcept;
// Copies v; nothing is done when out and v are the same vector.
SxVec3* vec3Assign(SxVec3* out, const SxVec3* v) noexcept;
SxVec3* vec3Zero(SxVec3* out) noexcept;
SxVec3* vec3Add(SxVec3* out, const SxVec3* a, const SxVec3* b) noexcept;
SxVec3* vec3Subtract(SxVec3* out, const SxVec3* a, const SxVec3* b) noexcept;
// Each component times s (vec4Scale differs: it rescales to a length).
SxVec3* vec3Scale(SxVec3* out, const SxVec3* v, float s) noexcept;
float vec3Dot(const SxVec3* a, const SxVec3* b) noexcept;
SxVec3* vec3Cross(SxVec3* out, const SxVec3* a, const SxVec3* b) noexcept;
float vec3Length(const SxVec3* v) noexcept;
float vec3LengthSq(const SxVec3* v) noexcept;
// v / length; a zero vector stays zero.
SxVec3* vec3Normalize(SxVec3* out, const SxVec3* v) noexcept;
// The point v through m (translation included, no division by w).
SxVec3* vec3Transform(SxVec3* out, const SxVec3* v, const SxMat4* m) noexcept;
// The direction v through m: the same without the translation.
SxVec3* vec3TransformNormal(SxVec3* out, const SxVec3* v, const SxMat4* m) noexcept;
// (x, y, z, 1) through m, then divided by the resulting w.
SxVec3* vec3TransformCoord(SxVec3* out, const SxVec3* v, const SxMat4* m) noexcept;
// v less the translation, through the transpose of the rotation part: the
// inverse of vec3Transform for a rigid m.
SxVec3* vec3InverseTransform(SxVec3* out, const SxVec3* v, const SxMat4* m) noexcept;
// v through the transpose of the rotation part.
SxVec3* vec3InverseTransformNormal(SxVec3* out, const SxVec3* v, const SxMat4* m) noexcept;
// Each component almost equal (sxMathEpsilon).
bool vec3AreEqual(const SxVec3* a, const SxVec3* b) noexcept;
