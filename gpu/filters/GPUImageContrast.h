#pragma once

#include "gpu/GPUImageFilter.h"

#include <cstdint>

// Local contrast: input + (input - second image) x intensity, with the second
// image (usually a blur of the input) handed in as pixels (A, R, G, B, rows
// packed) and sampled in normalised coordinates. The 8-bit target clamps.
// The pixels are not owned and must outlive the render; without them the
// filter refuses to draw.
class GPUImageContrast : public GPUImageFilter
{
public:
    ~GPUImageContrast() override;

    bool initialize() override;
    void deleteOutputTexture() override;
    void prepareForInputSize(const SxPoint& size) override;
    bool renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint sourceTexture) override;

    virtual void setSecondImage(const uint8_t* pixels, int width, int height);
    virtual void setIntensity(float amount);

    GLint texelWidthUniform = -1;
    GLint texelHeightUniform = -1;
    float texelWidth = 0.0f;
    float texelHeight = 0.0f;
    GLint sourceTextureUniform = -1;
    GLuint sourceTexture = 0;
    GLint sourceWidthUniform = -1;
    GLint sourceHeightUniform = -1;
    float intensity = 0.0f;
    GLint intensityUniform = -1;
    const uint8_t* sourcePixels = nullptr;
    int sourceWidth = 0;
    int sourceHeight = 0;

protected:
    void bindAdditionalInputs() override;
};
