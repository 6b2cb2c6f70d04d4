#pragma once

#include "gpu/GPUImageTextureSamplingFilter.h"

// Saturation, contrast and gamma in one pass (gpu/filters/shaders/
// SaturateContrastGamma.glsl). setSaturation 1, setContrast 0 and setGamma 0
// leave the image as it is; until a setter is called its factor is 0.
class GPUImageSaturateContrastGamma : public GPUImageTextureSamplingFilter
{
public:
    ~GPUImageSaturateContrastGamma() override;

    bool initialize() override;
    bool renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint sourceTexture) override;

    // The luma weights of the grey are x, y, z; the first value is not used.
    virtual void setLumaWeights(float unused, float x, float y, float z);
    virtual void setSaturation(float amount);
    virtual void setContrast(float amount);
    virtual void setGamma(float amount);

    GLint saturateAmountUniform = -1;
    GLint contrastAmountUniform = -1;
    GLint gammaAmountUniform = -1;
    GLint conversionMatrixUniform = -1;
    float lumaWeights[3] = { 0.2125f, 0.7154f, 0.0721f };
};
