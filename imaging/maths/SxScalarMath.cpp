/*
 * Stateless float helpers for choosing, comparing and converting single values.
 */
#include "imaging/maths/SxScalarMath.h"

float scalarSquare(float x) noexcept
{
    return x * x;
}

float scalarMin(float a, float b) noexcept
{
    return a < b ? a : b;
}

float scalarMax(float a, float b) noexcept
{
    return a > b ? a : b;
}

bool scalarAlmostEqual(float a, float b) noexcept
{
    // Both comparisons are strict, so 0 and 0.015625, exactly one tolerance apart, are unequal; a
    // NaN on either side also gives false.
    const double tolerance = sxMathEpsilon;
    return (double) a + tolerance > (double) b && (double) b > (double) a - tolerance;
}

float degreesToRadians(float degrees) noexcept
{
    return degrees * 0.017453f;
}

float radiansToDegrees(float radians) noexcept
{
    return radians * 57.29578f;
}
