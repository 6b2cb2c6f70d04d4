#pragma once

#include "gpu/GPUImageFilter.h"

// Scales colours about mid grey: rgb = (rgb - 0.5) x contrast + 0.5, alpha
// kept; the 8-bit output clamps. The contrast is 2.0 after initialise.
class GPUImageContrastFilter : public GPUImageFilter
{
public:
    bool initialize() override;

    // False (value kept) for a contrast that is not finite.
    virtual bool setContrast(float value);

    GLint contrastUniform = -1;
    float contrast = 2.0f;
};
