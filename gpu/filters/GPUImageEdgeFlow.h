#pragma once

#include "core/SxSmartPtr.h"
#include "gpu/GPUImageMultiPassTextureSamplingFilter.h"

class SxImageRgbaBytes;
class SxImageAlphaByte;

// Orientation-guided smoothing repeated over a number of passes (a count of 0
// or 1 draws once). The guide is not owned and must outlive the render;
// without a usable guide the filter refuses to draw.
class GPUImageEdgeFlow : public GPUImageMultiPassTextureSamplingFilter
{
public:
    ~GPUImageEdgeFlow() override;

    bool renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint sourceTexture) override;

    // False as GPUImageAnisotropicSmooth::initWithOrientation.
    virtual bool initWithOrientation(SxImageRgbaBytes* guide, float length, int passes, float documentScale);

    GLint tensorTextureUniform = -1;
    GLuint tensorTexture = 0;
    SxImageRgbaBytes* guideImage = nullptr;
};

// Edge flow that damps its tracks where they meet edges of an edge map:
// "SIGMA" says how much an edge stops the smoothing, a larger sigma letting
// more through (gpu/filters/shaders/EdgeFlowEdgeAware.glsl). Steps are
// counted in guide pixels. Keeps its own copies of the guide and of the edge
// map (as grey); refuses to draw without either. One pass unless setPassCount
// asks for more.
class GPUImageEdgeFlowEdgeAware : public GPUImageMultiPassTextureSamplingFilter
{
public:
    ~GPUImageEdgeFlowEdgeAware() override;

    bool renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint sourceTexture) override;

    // False as GPUImageAnisotropicSmooth::initWithOrientation, also for a
    // sigma that is not finite.
    virtual bool initWithOrientation(const SxImageRgbaBytes* guide, const SxImageAlphaByte* edgeMask, float length,
                                     float sigma, float documentScale);

    GLint tensorTextureUniform = -1;
    GLint tensorWidthUniform = -1;
    GLint tensorHeightUniform = -1;
    GLuint tensorTexture = 0;
    SxOwned<SxImageRgbaBytes> guideImage;
    GLint edgeMapUniform = -1;
    GLuint edgeTexture = 0;
    SxOwned<SxImageRgbaBytes> edgeImage;
    GLint sigmaUniform = -1;
    float sigma = 0.0f;
};
