/*
 * Checks evaluateEasingCurve, which is given a curve number, a time, a begin value, a change and a
 * duration. A table pins single values on the unit curve. Two loops then carry curves 0 to 17 over
 * to other begins, changes and durations, and compare them with the separately named functions.
 * The numbers 18 and -1 lie outside that range and are expected to give 0.
 */
#include "ui/kit/EasingCurves.h"

#include <gtest/gtest.h>

namespace
{
    struct CurveCase
    {
        int curve;
        float t;
        float expected;
    };

    // b = 0, c = 1, d = 1 throughout.
    const CurveCase curveCases[] = {
        { 0, 0.5f, 0.29289323f },  { 1, 0.5f, 0.70710677f },  { 9, 0.5f, -0.0876975f },
        { 10, 0.5f, 1.0876975f },  { 12, 0.5f, -0.015625f },  { 13, 0.5f, 1.015625f },
        { 5, 0.25f, 0.125f },      { 5, 0.5f, 0.5f },         { 5, 1.0f, 1.0f },
        { 8, 0.5f, 0.5f },         { 8, 1.0f, 1.0f },         { 16, 0.5f, 0.765625f },
        { 16, 1.0f, 1.0f },        { 18, 0.5f, 0.0f },        { -1, 0.5f, 0.0f },
        // Every curve starts at b and ends at b + c.
        { 2, 0.0f, 0.0f },         { 2, 1.0f, 1.0f },         { 3, 0.5f, 0.25f },
        { 4, 0.5f, 0.75f },        { 6, 1.0f, 1.0f },         { 7, 0.0f, 0.0f },
        { 11, 0.0f, 0.0f },        { 11, 1.0f, 1.0f },        { 14, 0.0f, 0.0f },
        { 14, 1.0f, 1.0f },        { 15, 0.0f, 0.0f },        { 15, 1.0f, 1.0f },
        { 17, 0.0f, 0.0f },        { 17, 0.5f, 0.5f },        { 17, 1.0f, 1.0f },
    };
}

TEST(EasingCurves, ValuesAtChosenTimes)
{
    for (const auto& c : curveCases)
        EXPECT_NEAR(evaluateEasingCurve(c.curve, c.t, 0.0f, 1.0f, 1.0f), c.expected, 1e-6)
            << "curve " << c.curve << " at t = " << c.t;
}

TEST(EasingCurves, ElasticInHitsItsEndsExactly)
{
    // EXPECT_EQ leaves no tolerance here: an end value off by one rounding step fails, where the
    // table above would accept it.
    EXPECT_EQ(evaluateEasingCurve(12, 0.0f, 0.0f, 1.0f, 1.0f), 0.0f);
    EXPECT_EQ(evaluateEasingCurve(12, 1.0f, 0.0f, 1.0f, 1.0f), 1.0f);
    // The same with a begin value and a duration that are not 0 and 1.
    EXPECT_EQ(evaluateEasingCurve(12, 0.0f, 40.0f, -25.0f, 300.0f), 40.0f);
    // At the full duration the result is begin plus change: 40 + (-25) = 15.
    EXPECT_EQ(evaluateEasingCurve(12, 300.0f, 40.0f, -25.0f, 300.0f), 15.0f);
}

TEST(EasingCurves, BeginChangeAndDurationScaleTheCurve)
{
    // A curve over (b, c, d) is the unit curve stretched: b + c * f(t / d).
    for (int curve = 0; curve < 18; ++curve)
        for (float fraction : { 0.1f, 0.35f, 0.6f, 0.9f })
        {
            const float unit = evaluateEasingCurve(curve, fraction, 0.0f, 1.0f, 1.0f);
            // Fraction 0.6 becomes time 240 of 400, so a unit value of 0.36 has to come out as 20
            // + 300 * 0.36 = 128. Results in the hundreds carry larger float errors, hence the
            // wider tolerance of 1e-3.
            const float scaled = evaluateEasingCurve(curve, fraction * 400.0f, 20.0f, 300.0f, 400.0f);
            EXPECT_NEAR(scaled, 20.0f + 300.0f * unit, 1e-3) << "curve " << curve << " at " << fraction;
        }
}

TEST(EasingCurves, SeparateFunctionsMatchTheNumbers)
{
    using Curve = float (*)(float, float, float, float);
    // The position in this array is the curve number, so a function put in the wrong place is
    // compared with another curve.
    const Curve byNumber[] = { easeSineIn,    easeSineOut,    easeSineInOut,    easeQuadIn,   easeQuadOut,
                               easeQuadInOut, easeCircIn,     easeCircOut,      easeCircInOut, easeBackIn,
                               easeBackOut,   easeBackInOut,  easeElasticIn,    easeElasticOut, easeElasticInOut,
                               easeBounceIn,  easeBounceOut,  easeBounceInOut };
    for (int curve = 0; curve < 18; ++curve)
        EXPECT_EQ(byNumber[curve](0.3f, 2.0f, 5.0f, 1.5f), evaluateEasingCurve(curve, 0.3f, 2.0f, 5.0f, 1.5f))
            << "curve " << curve;
}
