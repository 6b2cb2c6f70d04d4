/*
 * Smooths an image along a guide's orientation, with the length and scale written into the shader
 * text. Set-up checks those numbers and builds the program; drawing goes through
 * renderGuidedPasses, which uploads the guide, runs the base's pass loop and deletes the texture
 * again. The guide's texture therefore exists just for the length of one draw, while the guide
 * pointer is kept between draws.
 */
#include "gpu/filters/GPUImageAnisotropicSmooth.h"

#include "core/SxImageRgbaBytes.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/ShaderTexts.h"
#include "gpu/filters/FilterTextures.h"
#include "gpu/filters/StrokeShaderTexts.h"

#include <cmath>

bool areUsableSmoothingSettings(float length, float documentScale)
{
    if (! std::isfinite(documentScale) || ! isUsableShaderLength(length))
    {
        logGpuFailure("smoothing length " + juce::String(length) + " or scale " + juce::String(documentScale)
                      + " cannot be written into a shader");
        return false;
    }
    return true;
}

bool renderGuidedPasses(GPUImageMultiPassTextureSamplingFilter& filter, const SxImageRgbaBytes* guide,
                        GLuint& guideTexture, const GLfloat* vertices, const GLfloat* textureCoordinates,
                        GLuint sourceTexture)
{
    // While pixels are being read the call succeeds without drawing, before the guide is looked
    // at.
    if (filter.readingPixels)
        return true;

    if (! isUsableRaster(guide))
    {
        logGpuFailure("filter " + filter.getCacheKey() + " has no guide image to draw with");
        return false;
    }
    if (! makeSharedGLContextCurrent())
        return false;

    // The id lives in the filter's own field, so whatever it holds is released before the upload
    // overwrites it. Both steps need the context made current above.
    deleteFilterTexture(guideTexture);
    guideTexture = uploadRasterTexture(GL_TEXTURE4, *guide);
    if (guideTexture == 0)
        return false;

    // Unit 4 has to match the GL_TEXTURE4 of the upload.
    filter.setInteger(4, "tensorImageTexture");
    // The qualified name bypasses the override: GPUImageAnisotropicSmooth::renderToTexture calls
    // this function, so a virtual call would recurse without end.
    const bool drawn = filter.GPUImageMultiPassTextureSamplingFilter::renderToTexture(vertices, textureCoordinates,
                                                                                      sourceTexture);
    deleteFilterTexture(guideTexture);
    return drawn;
}

GPUImageAnisotropicSmooth::~GPUImageAnisotropicSmooth() = default;

bool GPUImageAnisotropicSmooth::initWithOrientation(SxImageRgbaBytes* guide, float length, float documentScale)
{
    // Stored before the checks and not examined here; an unusable guide is refused at draw time.
    guideImage = guide;
    if (! areUsableSmoothingSettings(length, documentScale))
        return false;

    const juce::String fragmentText
        = makeSmoothingFragmentText(anisotropicSmoothFragmentShaderText, length, documentScale);
    if (! GPUImageTextureSamplingFilter::initWithTexts(defaultVertexShaderText, fragmentText))
        return false;

    tensorTextureUniform = filterProgram->uniformIndex("tensorImageTexture");
    return true;
}

bool GPUImageAnisotropicSmooth::renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                                GLuint sourceTexture)
{
    return renderGuidedPasses(*this, guideImage, tensorTexture, vertices, textureCoordinates, sourceTexture);
}
