/*
 * Works out how far a light throws a shadow sideways for a given height, from the light's azimuth
 * and its limited elevation.
 */
#include "SxShading.h"

#include <algorithm>
#include <cmath>

SxShading::SxShading()
{
    auto* light = lights.add(new SxLight());
    light->selected = true;
}

void SxShading::lightShadowOffset(float* offset, float distance, float lightIndex) const noexcept
{
    if (offset == nullptr || lights.isEmpty())
        return;

    // Clamping before the cast keeps large indices in range: with two lights 1.9 gives 1, and not
    // a number gives 0.
    const float last = (float) (lights.size() - 1);
    const int index = lightIndex > 0.0f ? (int) std::min(lightIndex, last) : 0;
    const SxLight& light = *lights.getUnchecked(index);

    const float pi = 3.141592f;
    const float low = std::max(light.lightElevationLowerModifier, 0.35f);
    const float e = low + (light.lightElevationUpperModifier - low) * light.elevation;
    const float t = std::min(std::tan((1.0f - e) * pi * 0.5f), 10.0f);
    const float a = light.azimuth * pi * 2.0f;
    offset[0] = std::cos(a) * t * distance - offset[0];
    offset[1] = std::sin(a) * t * distance - offset[1];
}
