#pragma once

#include "SxLight.h"

#include <juce_core/juce_core.h>

// The relief-lighting set-up: its ordered list of lights and the in-plane
// shadow offset toward each of them.
class SxShading
{
public:
    // One default light, selected.
    SxShading();
    SxShading(const SxShading&) = delete;
    SxShading& operator=(const SxShading&) = delete;
    virtual ~SxShading() = default;

    // For light lightIndex (truncated; clamped to the list) and a height
    // distance, sets offset[0], offset[1] (x, y, in and out) to
    // (d t cos a - x, d t sin a - y), where a is the light's azimuth angle and
    // t = min(tan((1 - e) pi / 2), 10) its horizontal run per unit of height
    // (e: the effective elevation, the lower modifier raised to at least 0.35).
    // From (0, 0) this is the shadow displacement. An empty list leaves the
    // offset unchanged.
    void lightShadowOffset(float* offset, float distance, float lightIndex) const noexcept;

    juce::OwnedArray<SxLight> lights;
};
