#pragma once

#include "gpu/GPUImage3x3TextureSamplingFilter.h"

// Weighs the nine texels of a 3 x 3 neighbourhood by a kernel given row by
// row from the top left. Starts with the identity kernel.
class GPUImage3x3ConvolutionFilter : public GPUImage3x3TextureSamplingFilter
{
public:
    bool initialize() override;
    bool applyUniforms() override;

    void setConvolutionKernel(const float (&kernel)[9]);

    GLint convolutionMatrixUniform = -1;
    float convolutionKernel[9] = { 0, 0, 0, 0, 1, 0, 0, 0, 0 };
};
