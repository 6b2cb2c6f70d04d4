#pragma once

#include "gpu/GPUImageFilterGroup.h"

class GPUImageGaussianBlur;
class GPUImageTwoInputFilter;

// The unsharp mask with one intensity per colour (red, green, blue). With
// green and blue at 0 (lightness alone, in Lab) the blur takes the first
// colour only: the others' blurred values are multiplied by 0.
class GPUImageUnsharpMaskChannelFilter : public GPUImageFilterGroup
{
public:
    // False for a value that is not finite or a member that cannot be built.
    virtual bool setParameters(float radius, float redIntensity, float greenIntensity, float blueIntensity);
    // The reach of its blur (unsharpMaskReach).
    float pixelReach() const override;

    float blurRadius = 0.0f;
    GPUImageGaussianBlur* blurFilter = nullptr;
    GPUImageTwoInputFilter* unsharpFilter = nullptr;
};
