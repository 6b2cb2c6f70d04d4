#pragma once

#include "gpu/GPUImageTwoPassTextureSamplingFilter.h"

// Edge-preserving smoothing in two one-dimensional stages (vertical, then
// horizontal): each stage averages 2 radius + 1 samples, "blurMultiply" texels
// apart, weighted by the distance and by the colour difference.
//
// Settings are kept and sent at every draw; initialize sets radius 5, blur
// multiply 1 and the range sigma 0 (uploaded 0.005).
class GPUImageBilateralFilter : public GPUImageTwoPassTextureSamplingFilter
{
public:
    ~GPUImageBilateralFilter() override;

    bool initialize() override;

    // The radius is truncated toward zero. False (nothing changed) for a value
    // that isUsableBilateralRadius refuses.
    bool setRadius(float value);
    // Uploads "range_sigma" = value x 0.09 + 0.005. False (nothing changed)
    // when that is not finite or not above 0.
    bool setRangeSigma(float value);
    // False (nothing changed) for a value that is not finite.
    bool setBlurMultiply(float value);

    GLint radiusUniform = -1;
    GLint secondStageRadiusUniform = -1;
    GLint rangeSigmaUniform = -1;
    GLint secondStageRangeSigmaUniform = -1;
    GLint blurMultiplyUniform = -1;
    GLint secondStageBlurMultiplyUniform = -1;
    int radius = 5;
    float rangeSigma = 0.0f;
    float blurMultiply = 1.0f;
};

// What "range_sigma" receives for a range sigma, and whether the shaders can
// divide by it.
float mapBilateralRangeSigma(float rangeSigma) noexcept;
bool isUsableBilateralRangeSigma(float rangeSigma) noexcept;
// Finite, not negative and at most 65536 texels.
bool isUsableBilateralRadius(float radius) noexcept;
