/*
 * Turns a time within a duration into an eased value, using stateless functions that
 * evaluateEasingCurve() selects by number. The "in" shapes start slowly, the "out" shapes end
 * slowly, and the "in-out" shapes join two halves that meet at b + c/2. Several of those rescale
 * time to h, which runs from 0 to 2 with the join at 1. Back and elastic curves leave the range
 * between b and b + c on the way, so callers must accept values outside it.
 */
#include "ui/kit/EasingCurves.h"

#include <cmath>

namespace
{
    constexpr float halfPi = 1.5707964f;
    constexpr float pi = 3.1415927f;
    constexpr float twoPi = 6.2831855f;
    // Sets how far the back curves swing past the range: about a tenth of c. For c = 200,
    // easeBackIn dips roughly 20 below b near p = 0.42.
    constexpr float backOvershoot = 1.70158f;
    // Has to stay one above the overshoot, so that the bracket equals 1 at p = 1 and the curve
    // ends on b + c.
    constexpr float backOvershootPlusOne = 2.70158f;
    constexpr float backInOutOvershoot = 2.5949094f; // 1.70158 x 1.525
    constexpr float backInOutOvershootPlusOne = 3.5949094f;

    float powerOfTwo(float exponent) { return (float) std::pow(2.0, (double) exponent); }
}

float easeSineIn(float t, float b, float c, float d) { return c - c * std::cos(t / d * halfPi) + b; }

float easeSineOut(float t, float b, float c, float d) { return c * std::sin(t / d * halfPi) + b; }

float easeSineInOut(float t, float b, float c, float d) { return b - (c / 2.0f) * (std::cos(pi * t / d) - 1.0f); }

float easeQuadIn(float t, float b, float c, float d)
{
    const float p = t / d;
    return c * p * p + b;
}

float easeQuadOut(float t, float b, float c, float d)
{
    const float p = t / d;
    // Halfway, p (p - 2) is -0.75, so three quarters of the change is already done.
    return b - c * p * (p - 2.0f);
}

float easeQuadInOut(float t, float b, float c, float d)
{
    const float h = t / (d * 0.5f);
    if (h < 1.0f)
        return (c / 2.0f) * h * h + b;
    // At h = 1 the bracket is -1, giving b + c/2 as the first half does; at h = 2 it is -2, giving
    // b + c.
    return b - (c / 2.0f) * ((h - 1.0f) * (h - 3.0f) - 1.0f);
}

float easeCircIn(float t, float b, float c, float d)
{
    const float p = t / d;
    // Valid for t within 0 to d; beyond that the root of a negative number gives NaN. With c = 100
    // and p = 0.6 the root is 0.8 and the value b + 20.
    return b - c * (std::sqrt(1.0f - p * p) - 1.0f);
}

float easeCircOut(float t, float b, float c, float d)
{
    const float q = t / d - 1.0f;
    return c * std::sqrt(1.0f - q * q) + b;
}

float easeCircInOut(float t, float b, float c, float d)
{
    const float h = t / (d * 0.5f);
    if (h < 1.0f)
        return b - (c / 2.0f) * (std::sqrt(1.0f - h * h) - 1.0f);
    const float q = h - 2.0f;
    return (c / 2.0f) * (std::sqrt(1.0f - q * q) + 1.0f) + b;
}

float easeBackIn(float t, float b, float c, float d)
{
    const float p = t / d;
    return c * p * p * (backOvershootPlusOne * p - backOvershoot) + b;
}

float easeBackOut(float t, float b, float c, float d)
{
    const float q = t / d - 1.0f;
    return c * (q * q * (backOvershootPlusOne * q + backOvershoot) + 1.0f) + b;
}

float easeBackInOut(float t, float b, float c, float d)
{
    const float h = t / (d * 0.5f);
    if (h < 1.0f)
        return (c / 2.0f) * h * h * (backInOutOvershootPlusOne * h - backInOutOvershoot) + b;
    const float q = h - 2.0f;
    return (c / 2.0f) * (q * q * (backInOutOvershootPlusOne * q + backInOutOvershoot) + 2.0f) + b;
}

float easeElasticIn(float t, float b, float c, float d)
{
    // The decaying wave is not quite zero at the start (its factor is 2 to the power -10, about
    // 0.001), so the exact begin value is returned.
    if (t == 0.0f)
        return b;
    const float p = t / d;
    if (p == 1.0f)
        return b + c;
    // One swing takes 0.3 of the duration, 300 ms out of 1000. The quarter-period shift puts the
    // sine at -1 when q is 0, which makes the curve arrive at b + c.
    const float period = 0.3f * d;
    const float q = p - 1.0f;
    return b - c * powerOfTwo(10.0f * q) * std::sin((q * d - period / 4.0f) * twoPi / period);
}

float easeElasticOut(float t, float b, float c, float d)
{
    if (t == 0.0f)
        return b;
    const float p = t / d;
    if (p == 1.0f)
        return b + c;
    const float period = 0.3f * d;
    return c * powerOfTwo(-10.0f * p) * std::sin((p * d - period / 4.0f) * twoPi / period) + c + b;
}

float easeElasticInOut(float t, float b, float c, float d)
{
    if (t == 0.0f)
        return b;
    const float h = t / (d * 0.5f);
    if (h == 2.0f)
        return b + c;
    // The wave runs on h, which passes twice as fast as t, so one swing lasts 0.225 of the
    // duration.
    const float period = 0.45f * d;
    const float q = h - 1.0f;
    const float wave = std::sin((q * d - period / 4.0f) * twoPi / period);
    if (h < 1.0f)
        return b - 0.5f * c * powerOfTwo(10.0f * q) * wave;
    return 0.5f * c * powerOfTwo(-10.0f * q) * wave + c + b;
}

float easeBounceOut(float t, float b, float c, float d)
{
    // Four parabolas with the same factor, 2.75 squared, each reaching the full change where it
    // meets the next. Their low points rise from 0 to 0.75, 0.9375 and 0.984375 of c, so the
    // bounces shrink. Changing a boundary, centre or offset alone would make the value jump.
    const float p = t / d;
    if (p < 0.36363637f)
        return c * 7.5625f * p * p + b;
    if (p < 0.72727275f)
    {
        const float q = p - 0.54545456f;
        return c * (7.5625f * q * q + 0.75f) + b;
    }
    if ((double) p < 0.9090909090909091)
    {
        const float q = p - 0.8181818f;
        return c * (7.5625f * q * q + 0.9375f) + b;
    }
    const float q = p - 0.95454544f;
    return c * (7.5625f * q * q + 0.984375f) + b;
}

// The bounce-out curve mirrored in time and value; b is added once, outside the inner call.
float easeBounceIn(float t, float b, float c, float d) { return c - easeBounceOut(d - t, 0.0f, c, d) + b; }

float easeBounceInOut(float t, float b, float c, float d)
{
    // Each half plays a complete bounce at double speed and half height. At t = d/4 with c = 100,
    // bounce-out at its midpoint gives 76.56, so the result is b + 11.72.
    if (t < d / 2.0f)
        return 0.5f * (c - easeBounceOut(d - 2.0f * t, 0.0f, c, d)) + b;
    return 0.5f * easeBounceOut(2.0f * t - d, 0.0f, c, d) + 0.5f * c + b;
}

float evaluateEasingCurve(int curve, float t, float b, float c, float d)
{
    using Curve = float (*)(float, float, float, float);
    // The position in this table is the curve number callers pass, so reordering or inserting
    // entries changes existing animations. The count below follows the table by itself.
    static constexpr Curve curves[] = {
        easeSineIn,    easeSineOut,    easeSineInOut,    easeQuadIn,    easeQuadOut,    easeQuadInOut,
        easeCircIn,    easeCircOut,    easeCircInOut,    easeBackIn,    easeBackOut,    easeBackInOut,
        easeElasticIn, easeElasticOut, easeElasticInOut, easeBounceIn,  easeBounceOut,  easeBounceInOut,
    };
    constexpr int curveCount = (int) (sizeof(curves) / sizeof(curves[0]));
    if (curve < 0 || curve >= curveCount)
        return 0.0f;
    return curves[curve](t, b, c, d);
}
