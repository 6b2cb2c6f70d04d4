#pragma once

#include "imaging/texture/SxFractalNoise.h"

// Edge profiles: small objects that turn a band value in 0..1 (how deep a
// pixel lies in a grown edge) into how much of it is kept, point by point.
// The mask grows call profile(value, column, row, 1.0) from several threads at
// once, so a profile must not change its own state while it answers.

// The base profile keeps the value as it is.
class SxBevelCallback
{
public:
    virtual ~SxBevelCallback();
    virtual float profile(float value, float x, float y, float scale) const;
};

// Any point inside the band is kept whole: 1 above 0 (and for NaN), else 0.
class SxBevelStraight : public SxBevelCallback
{
public:
    float profile(float value, float x, float y, float scale) const override;
};

// Ripped paper: inside the band (0 < value < 1) a point is kept where the
// value passes fractal noise at (x / scale / (noiseScale x 12) + 100, y
// likewise), so the noise decides how far into the band the paper reaches.
// Both keep 1 and drop 0 whatever the noise. The noise is built with seed 200
// and then takes the given seed (its octave tables are not rebuilt).
class SxBevelRipInside : public SxBevelCallback
{
public:
    SxBevelRipInside(int seed, float noiseScale);
    // Kept where value > noise.
    float profile(float value, float x, float y, float scale) const override;

    FractalNoise noise;
    float noiseScale;
};

class SxBevelRipOutside : public SxBevelCallback
{
public:
    SxBevelRipOutside(int seed, float noiseScale);
    // Kept where value >= noise.
    float profile(float value, float x, float y, float scale) const override;

    FractalNoise noise;
    float noiseScale;
};

// A profile's answer at scale 1 clamped to 0..1, a NaN answer counting as 0.
float bevelProfileClamped(const SxBevelCallback& bevel, float value, float x, float y);
// The same as a byte, trunc(v x 255).
unsigned char bevelProfileByte(const SxBevelCallback& bevel, float value, float x, float y);
