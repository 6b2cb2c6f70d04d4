#pragma once

#include "gpu/GPUImageMultiPassTextureSamplingFilter.h"

#include <cstdint>

class SxImageRgbaBytes;
class SxImageRgbaFloat;

// The orientation image of a tensor field (pixels 0, E, F, G of the symmetric
// matrix [[E, F], [F, G]]) for an angle in degrees: the tensor applied to the
// unit vector at that angle, normalised to length 1.1, in the A (x) and R (y)
// bytes as 128 + 64 x value, clamped; G and B are 0. The caller owns the
// result; null when memory runs out or the field has no pixels.
SxImageRgbaBytes* makeStreamlineOrientationImage(const SxImageRgbaFloat& tensorImage, float angleDegrees);

// Curvature-preserving smoothing along streamlines of a tensor field: one
// pass per rotation of angleStep degrees over a full turn (passCount =
// trunc(360 / angleStep)), each tracing streamlines through that rotation's
// orientation image over the source pixels and folding their mean into the
// running mean of the passes before. The result is the mean over all
// directions, opaque; the graph input only sets the size.
//
// The tensor image and the source pixels belong to the caller and must
// outlive the render. Calling order: construct, initWithTensor,
// setSourcePixels, link, render, read back, cleanup.
class GPUImageAnisotropic : public GPUImageMultiPassTextureSamplingFilter
{
public:
    ~GPUImageAnisotropic() override;

    void deleteOutputTexture() override;
    bool renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint sourceTexture) override;
    // The pass loop of the base sends the kept values, then this pass's
    // orientation image (unit 4) and index follow.
    bool applyUniforms() override;

    // False (no program) for a field without pixels, an angle step of 0 or
    // below, a negative amplitude, values that are not finite, a loop bound
    // beyond the GL texture limit, or a program that does not build.
    virtual bool initWithTensor(const SxImageRgbaFloat* tensor, float amplitude, float spatialStep, float angleStep,
                                float gaussPrecision);
    // Pixels in A, R, G, B order, rows packed; their alpha scales the length.
    void setSourcePixels(const uint8_t* pixels, int width, int height);
    SxImageRgbaBytes* makeOrientationImage(float angleDegrees) const;

    // The loop bound written into the text: sqrt(2 amplitude) x precision, at least 1.
    static float streamlineLength(float amplitude, float gaussPrecision);
    static int passCountForAngleStep(float angleStep);

    GLint tensorTextureUniform = -1;
    GLuint tensorTexture = 0;
    const uint8_t* sourcePixels = nullptr;
    int sourceWidth = 0;
    int sourceHeight = 0;
    GLint sourceTextureUniform = -1;
    GLuint sourceTexture = 0;
    float documentScale = 0.0f;
    float amplitude = 0.0f;
    float spatialStep = 0.0f;   // kept; the shader steps one texel per sample
    float angleStep = 0.0f;
    float gaussPrecision = 0.0f;
    GLint totalPassesUniform = -1;
    GLint passIndexUniform = -1;
    GLint gaussPrecisionUniform = -1;
    const SxImageRgbaFloat* tensorImage = nullptr;
    juce::String fragmentText;
};

// One pass of the streamline smoothing over the input itself, every
// direction turned by a start angle (radians). The input's alpha scales the
// length. Opaque result.
class GPUImageAnisotropicSinglePass : public GPUImageTextureSamplingFilter
{
public:
    ~GPUImageAnisotropicSinglePass() override;

    bool renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint sourceTexture) override;
    void deleteOutputTexture() override;

    // False as GPUImageAnisotropic::initWithTensor (no angle step here; the
    // start angle must be finite). The loop bound is sqrt(2 amplitude) x
    // precision, at least 1, so every streamline holds its start pixel.
    virtual bool initWithTensor(const SxImageRgbaFloat* tensor, float amplitude, float spatialStep,
                                float gaussPrecision, float startAngle);
    SxImageRgbaBytes* makeOrientationImage(float angleDegrees) const;

    GLint tensorTextureUniform = -1;
    GLuint tensorTexture = 0;
    float documentScale = 0.0f;
    float startAngle = 0.0f;
    GLint startAngleUniform = -1;
    float amplitude = 0.0f;
    float spatialStep = 0.0f;
    float gaussPrecision = 0.0f;
    GLint gaussPrecisionUniform = -1;
    const SxImageRgbaFloat* tensorImage = nullptr;
    juce::String fragmentText;
};
