#pragma once

#include "gpu/filters/GPUImageRepeatedTwoPassFilter.h"

// Smooths a tensor image (encoding of gpu/filters/shaders/TensorEncoding.glsl)
// with a separable seven-tap Gaussian, taps "blurSpread" texels apart; the
// whole two-stage blur runs `iterations` times (below 2: once). The encoding
// is kept, so runs can follow one another. Its creator sets useProgramCache.
class GPUImageBlurTensors : public GPUImageRepeatedTwoPassFilter
{
public:
    bool initialize() override;

    // False (spread kept) for a spread that is not finite. A spread of 0
    // makes every tap read the centre.
    virtual bool setBlurSpread(float spread);

    GLint blurSpreadUniform = -1;
    GLint secondStageBlurSpreadUniform = -1;
    float blurSpread = 1.0f;
};
