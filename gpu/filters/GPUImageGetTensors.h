#pragma once

#include "gpu/GPUImageTextureSamplingFilter.h"

// The structure tensor of every pixel from its four direct neighbours, in the
// tensor encoding of gpu/filters/shaders/TensorEncoding.glsl. Its creator sets
// useProgramCache, so all tiles share one program under the class name.
class GPUImageGetTensors : public GPUImageTextureSamplingFilter
{
public:
    bool initialize() override;
};
