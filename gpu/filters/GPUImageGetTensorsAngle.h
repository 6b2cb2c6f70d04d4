#pragma once

#include "gpu/GPUImageTextureSamplingFilter.h"

// Turns a smoothed tensor image into the orientation image (encoding of
// gpu/filters/shaders/TensorEncoding.glsl; CPU side in imaging/effect/SxOrientationEncoding.h).
// Switches the program cache on itself.
class GPUImageGetTensorsAngle : public GPUImageTextureSamplingFilter
{
public:
    bool initialize() override;
};
