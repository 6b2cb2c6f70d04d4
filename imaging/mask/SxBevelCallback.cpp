/*
 * Answers how much of an edge value is kept, through a virtual profile that the two free functions
 * call at scale 1 and clamp. The straight and ripped profiles return only 0 or 1, the ripped ones
 * by comparing the value with noise sampled at the pixel's position.
 */
#include "imaging/mask/SxBevelCallback.h"

#include <algorithm>
#include <cmath>

SxBevelCallback::~SxBevelCallback() = default;

float SxBevelCallback::profile(float value, float, float, float) const
{
    return value;
}

float SxBevelStraight::profile(float value, float, float, float) const
{
    return value > 0.0f || std::isnan(value) ? 1.0f : 0.0f;
}

namespace
{
    constexpr int ripNoiseConstructionSeed = 200;

    float ripNoiseAt(const FractalNoise& noise, float noiseScale, float x, float y, float scale) noexcept
    {
        const float cell = noiseScale * 12.0f;
        // With noiseScale 2 and scale 1 a cell is 24 pixels, so x = 48 samples the noise at 48 /
        // 24 + 100 = 102.
        return noise.evaluate(x / scale / cell + 100.0f, y / scale / cell + 100.0f);
    }
}

SxBevelRipInside::SxBevelRipInside(int seed, float scaleOfNoise)
    : noise(ripNoiseConstructionSeed), noiseScale(scaleOfNoise)
{
    noise.setSeed(seed);
}

float SxBevelRipInside::profile(float value, float x, float y, float scale) const
{
    if (value >= 1.0f)
        return 1.0f;
    // The negated test also catches NaN, which therefore counts as 0 here.
    if (! (value > 0.0f))
        return 0.0f;
    return value > ripNoiseAt(noise, noiseScale, x, y, scale) ? 1.0f : 0.0f;
}

SxBevelRipOutside::SxBevelRipOutside(int seed, float scaleOfNoise)
    : noise(ripNoiseConstructionSeed), noiseScale(scaleOfNoise)
{
    noise.setSeed(seed);
}

float SxBevelRipOutside::profile(float value, float x, float y, float scale) const
{
    if (value >= 1.0f)
        return 1.0f;
    if (! (value > 0.0f))
        return 0.0f;
    return value >= ripNoiseAt(noise, noiseScale, x, y, scale) ? 1.0f : 0.0f;
}

float bevelProfileClamped(const SxBevelCallback& bevel, float value, float x, float y)
{
    const float v = bevel.profile(value, x, y, 1.0f);
    if (! (v > 0.0f))
        return 0.0f;
    return std::min(v, 1.0f);
}

unsigned char bevelProfileByte(const SxBevelCallback& bevel, float value, float x, float y)
{
    // The cast truncates, so 0.5 gives 127; the clamp before it keeps the product within a byte.
    return (unsigned char) (bevelProfileClamped(bevel, value, x, y) * 255.0f);
}
