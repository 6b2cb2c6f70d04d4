#pragma once

struct SxMat4;

// A 4-D (homogeneous) vector of floats. Each operation takes its output first
// and returns it; the output may be one of the inputs.
struct SxVec4
{
    float x, y, z, w;
};

SxVec4* vec4Fill(SxVec4* out, float x, float y, float z, float w) noexcept;
SxVec4* vec4Assign(SxVec4* out, const SxVec4* v) noexcept;
SxVec4* vec4Add(SxVec4* out, const SxVec4* a, const SxVec4* b) noexcept;
SxVec4* vec4Subtract(SxVec4* out, const SxVec4* a, const SxVec4* b) noexcept;
float vec4Dot(const SxVec4* a, const SxVec4* b) noexcept;
float vec4Length(const SxVec4* v) noexcept;
float vec4LengthSq(const SxVec4* v) noexcept;
// v / length; a zero vector stays zero.
SxVec4* vec4Normalize(SxVec4* out, const SxVec4* v) noexcept;
// A vector of length s in the direction of v (unlike vec3Scale, which
// multiplies); a zero vector stays zero.
SxVec4* vec4Scale(SxVec4* out, const SxVec4* v, float s) noexcept;
// m x v (column vector).
SxVec4* vec4Transform(SxVec4* out, const SxVec4* v, const SxMat4* m) noexcept;
// For i = 0 ... count - 1: out[i x outStride] = m x in[i x inStride] (strides
// in vectors). A count of 0 or below writes nothing. out may be in itself
// when outStride is no larger than inStride (each vector is read before it
// is written); other overlaps of out and in are not allowed.
SxVec4* vec4TransformArray(SxVec4* out, int outStride, const SxVec4* in, int inStride, const SxMat4* m, int count) noexcept;
// Not provided: returns out unchanged.
SxVec4* vec4Lerp(SxVec4* out, const SxVec4* a, const SxVec4* b, float t) noexcept;
// Each component almost equal (sxMathEpsilon).
bool vec4AreEqual(const SxVec4* a, const SxVec4* b) noexcept;
