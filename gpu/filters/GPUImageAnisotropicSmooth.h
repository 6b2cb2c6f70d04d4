#pragma once

#include "gpu/GPUImageMultiPassTextureSamplingFilter.h"

class SxImageRgbaBytes;

// Smooths the image along the local orientation of a guide (an orientation
// image of the structure-tensor chain), sampled in normalised coordinates so
// that a guide of another size is stretched over the tile. One pass unless
// setPassCount asks for more. The guide is not owned and must outlive the
// render; without a usable guide the filter refuses to draw.
//
// A creator that wants the program cached sets useProgramCache and
// checkCachedSource: the text depends on the length and the document scale.
class GPUImageAnisotropicSmooth : public GPUImageMultiPassTextureSamplingFilter
{
public:
    ~GPUImageAnisotropicSmooth() override;

    bool renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint sourceTexture) override;

    // Builds the program for the length (loop steps) and the document scale
    // (step length in pixels). False for a length or scale that is not finite,
    // a length beyond the GL texture limit, or a program that does not build.
    virtual bool initWithOrientation(SxImageRgbaBytes* guide, float length, float documentScale);

    GLint tensorTextureUniform = -1;
    GLuint tensorTexture = 0;
    SxImageRgbaBytes* guideImage = nullptr;
};

// The multi-pass draw of a guided filter with the guide bound on unit 4 for its
// duration; false (nothing drawn) without a usable guide.
bool renderGuidedPasses(GPUImageMultiPassTextureSamplingFilter& filter, const SxImageRgbaBytes* guide,
                        GLuint& guideTexture, const GLfloat* vertices, const GLfloat* textureCoordinates,
                        GLuint sourceTexture);

// The checks every guided filter makes of its set-up numbers.
bool areUsableSmoothingSettings(float length, float documentScale);
