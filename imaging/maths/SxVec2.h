#pragma once

struct SxMat3;

// A 2-D vector of floats. Like the rest of the vector and matrix maths, each
// operation takes its output first and returns it; the output may be one of
// the inputs.
struct SxVec2
{
    float x, y;
};

SxVec2* vec2Fill(SxVec2* out, float x, float y) noexcept;
SxVec2* vec2Add(SxVec2* out, const SxVec2* a, const SxVec2* b) noexcept;
SxVec2* vec2Subtract(SxVec2* out, const SxVec2* a, const SxVec2* b) noexcept;
SxVec2* vec2Scale(SxVec2* out, const SxVec2* v, float s) noexcept;
float vec2Dot(const SxVec2* a, const SxVec2* b) noexcept;
float vec2Length(const SxVec2* v) noexcept;
float vec2LengthSq(const SxVec2* v) noexcept;
// v / length; a zero vector stays zero.
SxVec2* vec2Normalize(SxVec2* out, const SxVec2* v) noexcept;
// (x m0 + y m3 + m6, x m1 + y m4 + m7): the point through the 3 x 3 matrix.
SxVec2* vec2Transform(SxVec2* out, const SxVec2* v, const SxMat3* m) noexcept;
// Not provided: returns null and writes nothing.
SxVec2* vec2TransformCoord(SxVec2* out, const SxVec2* v, const SxMat3* m) noexcept;
// Each component almost equal (sxMathEpsilon).
bool vec2AreEqual(const SxVec2* a, const SxVec2* b) noexcept;
