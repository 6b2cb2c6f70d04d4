#pragma once

#include "gpu/GPUImageFilter.h"

class SxImageRgbaBytes;
class SxImageAlphaByte;

// Blends a second image onto the image in the graph, pixel by pixel at the
// same normalised coordinate (a second image of another size is stretched over
// the tile), with a strength. By itself it draws a constant test colour; each
// subclass chooses its blend. The second image is not owned and must outlive
// the render; without it the filter refuses to draw. The strength uniform is
// 0 until setStrength is called.
class GPUImageComposite : public GPUImageFilter
{
public:
    ~GPUImageComposite() override;

    bool initialize() override;
    void deleteOutputTexture() override;
    bool initWithTexts(const juce::String& vertexText, const juce::String& fragmentText) override;
    void prepareForInputSize(const SxPoint& size) override;
    bool renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint sourceTexture) override;

    virtual void setStrength(float value);
    virtual void setSecondImage(SxImageRgbaBytes* image);

    GLint texelWidthUniform = -1;
    GLint texelHeightUniform = -1;
    float texelWidth = 0.0f;
    float texelHeight = 0.0f;
    GLint sourceTextureUniform = -1;
    GLint sourceWidthUniform = -1;
    GLint sourceHeightUniform = -1;
    GLint strengthUniform = -1;
    GLuint sourceTexture = 0;
    float strength = 1.0f;
    SxImageRgbaBytes* sourceImage = nullptr;

protected:
    void bindAdditionalInputs() override;
    bool uploadFailed = false;
};

// Lighten: max(base, over x strength) per channel with the second image's
// alpha, mixed toward the second image where it is transparent.
class GPUImageLightenMode : public GPUImageComposite
{
public:
    bool initialize() override;
};

class GPUImageOverlay : public GPUImageComposite
{
public:
    bool initialize() override;
};

class GPUImageOverlayMultiply : public GPUImageComposite
{
public:
    bool initialize() override;
};

// Over values of exactly 0 or 1 divide by zero in this blend.
class GPUImageVividLightColorBurn : public GPUImageComposite
{
public:
    bool initialize() override;
};

// The hand tint's ways of tinting; only one has a program.
enum class GpuHandTintMode
{
    byBrightness = 0
};

// Tints the base toward the second image's colour by the base's brightness.
// Set up with initWithTintMode(GpuHandTintMode::byBrightness); any other
// number builds nothing, and the filter then refuses to draw.
class GPUImageHandTintComposite : public GPUImageComposite
{
public:
    virtual bool initWithTintMode(GpuHandTintMode mode);
};

// mix(base, second image, 1 - mask x strength); the mask is not owned and
// must outlive the render; without it the filter refuses to draw.
class GPUImageMaskBlend : public GPUImageComposite
{
public:
    ~GPUImageMaskBlend() override;

    bool initialize() override;
    void deleteOutputTexture() override;
    bool renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint sourceTexture) override;

    virtual void setMask(const SxImageAlphaByte* newMask);

    GLuint maskTexture = 0;
    GLint maskTextureUniform = -1;
    const SxImageAlphaByte* mask = nullptr;

protected:
    void bindAdditionalInputs() override;
};
