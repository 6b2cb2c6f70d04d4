#pragma once

#include "core/SxSmartPtr.h"
#include "gpu/GPUImageTextureSamplingFilter.h"

class FloatPlane;
class SxImageRgbaBytes;
class SxShading;

// The range and size of the whole height map a tile was cut from. Tiles set
// up with it share one depth normalisation, one shadow length and one
// document scale, so their shadows join without seams.
struct SxShadowDepthFrame
{
    float minimum = 0.0f;
    float maximum = 0.0f;
    int width = 0;
    int height = 0;
};

// Shadow density of a relief under one light of a shading. The height map is
// normalised on the CPU into an 8-bit depth image (R depth; the dual-depth
// form adds G, the second map in the first map's range) that the shader reads
// on texture unit 4 with nearest sampling; the light gives the displacement
// toward it. The output's R byte is the density (0 none, 255 full); the
// filter's input only sets the output size.
//
// initWithDepth replaces initialize. A flat map (range 0) gives depth 0 and
// no displacement, so it casts no shadow.
class GPUImageRenderShadowPaper : public GPUImageTextureSamplingFilter
{
public:
    ~GPUImageRenderShadowPaper() override;

    void deleteOutputTexture() override;
    bool renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint sourceTexture) override;

    // Without a frame the map's own range and size are used. False for a map
    // without samples, a strength that is not finite, or a program that does
    // not build.
    virtual bool initWithDepth(const FloatPlane& heights, const SxShading& shading, int lightIndex, float strength,
                               const SxShadowDepthFrame* frame = nullptr);

    GLint depthTextureUniform = -1;
    GLuint depthTexture = 0;
    SxOwned<SxImageRgbaBytes> depthImage;

protected:
    // The shadow length before the light's slope: range x 0.1 x strength.
    virtual float shadowDistance(float range, float strength, const SxShadowDepthFrame& frame) const;
    virtual const juce::String& scrambledFragmentText() const;

    // Builds the depth image of one or two maps in the frame's range.
    bool makeDepthImage(const FloatPlane& heights, const FloatPlane* secondHeights, const SxShadowDepthFrame& frame);
    bool buildProgram(const juce::String& lengthText);
    void setDisplacement(const SxShading& shading, int lightIndex, float distance);
    void freeDepthImage();

    void bindAdditionalInputs() override;
    void unbindAdditionalInputs() override;
};

// The paper shadow with its length scaled by the document size,
// max(width, height) / 1024 of the whole map.
class GPUImageDropShadow : public GPUImageRenderShadowPaper
{
protected:
    float shadowDistance(float range, float strength, const SxShadowDepthFrame& frame) const override;
    const juce::String& scrambledFragmentText() const override;
};

// Two height maps (say paper and paint): the second counts where it stands
// more than "depthClosenessCheck" above the first. Its loop bound is the
// integer part of 1 / s, s being the depth step over the range in single
// precision (254 or 255).
class GPUImageRenderShadowPaperDualDepth : public GPUImageRenderShadowPaper
{
public:
    // False as the single form, also for a second map smaller than the first
    // or a scale that is not finite.
    virtual bool initWithDepth(const FloatPlane& heights, const FloatPlane& secondHeights, const SxShading& shading,
                               int lightIndex, float strength, float scale, const SxShadowDepthFrame* frame = nullptr);

    // The depth scale s for a range (1 / 255 for a flat map).
    static float depthScaleFor(float range) noexcept;
    // The loop bound written into the text for a range: (int)(1 / s), and
    // 255 for a flat map.
    static juce::String lengthTextFor(float range);

protected:
    const juce::String& scrambledFragmentText() const override;

private:
    using GPUImageRenderShadowPaper::initWithDepth;
};

// The whole-map frame of a plane: its range by FloatPlane::getRange and its size.
SxShadowDepthFrame makeShadowDepthFrame(const FloatPlane& heights);

// A whole-map frame as the single-depth filters find their own range, from
// the start values 16384 and -16384 (so a map wholly above 16384 keeps 16384
// as its minimum).
SxShadowDepthFrame withSingleDepthStart(SxShadowDepthFrame frame);

// Scrambled texts (readable GLSL in gpu/filters/shaders/).
extern const juce::String shadowPaperFragmentShaderText;
extern const juce::String dropShadowFragmentShaderText;
extern const juce::String shadowPaperDualDepthFragmentShaderText;
