#pragma once

// Scalar helpers of the vector and matrix maths (SxVec2 ... SxMatrixStack).
// The maths calls nothing but the standard library and allocates nothing
// except the matrix stacks' entries.

// The tolerance of every "almost equal" comparison of the maths.
constexpr float sxMathEpsilon = 1.0f / 64.0f;

float scalarSquare(float x) noexcept;
float scalarMin(float a, float b) noexcept;
float scalarMax(float a, float b) noexcept;
// a + epsilon > b and b > a - epsilon, evaluated in double precision.
bool scalarAlmostEqual(float a, float b) noexcept;
// Multiply by 0.017453 and 57.29578, in single precision.
float degreesToRadians(float degrees) noexcept;
float radiansToDegrees(float radians) noexcept;
