/*
 * Smooths an image along the directions of a guide image, in a plain form and in one that also
 * reads an edge map. Setup checks the length and document scale, makes a fragment text from them
 * and builds the program, so another length or scale needs another initWithOrientation. Both forms
 * draw through renderGuidedPasses with their guide and tensorTexture. The edge-aware form wraps
 * that call in the upload and deletion of its edge map.
 */
#include "gpu/filters/GPUImageEdgeFlow.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPixelOps.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/ShaderTexts.h"
#include "gpu/filters/FilterTextures.h"
#include "gpu/filters/GPUImageAnisotropicSmooth.h"
#include "gpu/filters/StrokeShaderTexts.h"

#include <cmath>

GPUImageEdgeFlow::~GPUImageEdgeFlow() = default;

bool GPUImageEdgeFlow::initWithOrientation(SxImageRgbaBytes* guide, float length, int passes, float documentScale)
{
    // Stored before the settings are checked, so even a refused call replaces the guide.
    guideImage = guide;
    if (! areUsableSmoothingSettings(length, documentScale))
        return false;

    const juce::String fragmentText = makeSmoothingFragmentText(edgeFlowFragmentShaderText, length, documentScale);
    if (! initWithTextsAndPasses(defaultVertexShaderText, fragmentText, passes))
        return false;

    tensorTextureUniform = filterProgram->uniformIndex("tensorImageTexture");
    return true;
}

bool GPUImageEdgeFlow::renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                       GLuint sourceTexture)
{
    return renderGuidedPasses(*this, guideImage, tensorTexture, vertices, textureCoordinates, sourceTexture);
}

// Edge-aware -------------------------------------------------------------------

GPUImageEdgeFlowEdgeAware::~GPUImageEdgeFlowEdgeAware() = default;

bool GPUImageEdgeFlowEdgeAware::initWithOrientation(const SxImageRgbaBytes* guide, const SxImageAlphaByte* edgeMask,
                                                    float length, float newSigma, float documentScale)
{
    // An unusable guide becomes null without failing the setup; the refusal comes when drawing.
    guideImage.reset(isUsableRaster(guide) ? guide->clone() : nullptr);
    // Cleared first, so that a missing or invalid mask does not leave the map of an earlier setup
    // in use.
    edgeImage.reset();
    if (edgeMask != nullptr && edgeMask->isValid())
    {
        edgeImage.reset(new SxImageRgbaBytes(edgeMask->width, edgeMask->height));
        // The new raster may itself be invalid, in which case it stays unfilled and
        // renderToTexture turns it down.
        if (edgeImage->isValid())
            setGreyFromAlpha(*edgeImage, *edgeMask);
    }
    sigma = newSigma;

    // By now the guide, edge map and sigma have been replaced; a refusal here only stops the
    // program from being built.
    if (! std::isfinite(newSigma) || ! areUsableSmoothingSettings(length, documentScale))
        return false;

    const juce::String fragmentText
        = makeSmoothingFragmentText(edgeFlowEdgeAwareFragmentShaderText, length, documentScale);
    if (! initWithTextsAndPasses(defaultVertexShaderText, fragmentText, 1))
        return false;

    tensorTextureUniform = filterProgram->uniformIndex("tensorImageTexture");
    tensorWidthUniform = filterProgram->uniformIndex("tensorWidth");
    tensorHeightUniform = filterProgram->uniformIndex("tensorHeight");
    edgeMapUniform = filterProgram->uniformIndex("edgeMap");
    sigmaUniform = filterProgram->uniformIndex("SIGMA");
    return true;
}

bool GPUImageEdgeFlowEdgeAware::renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                                GLuint sourceTexture)
{
    if (readingPixels)
        return true;
    if (! isUsableRaster(edgeImage.get()))
    {
        logGpuFailure("filter " + getCacheKey() + " has no edge map to draw with");
        return false;
    }
    // Without a usable guide or a context no edge map is uploaded. The shared routine is called at
    // once, so its answer for a bad guide is the same in both forms.
    if (! isUsableRaster(guideImage.get()) || ! makeSharedGLContextCurrent())
        return renderGuidedPasses(*this, guideImage.get(), tensorTexture, vertices, textureCoordinates, sourceTexture);

    setFloat((float) guideImage->width, "tensorWidth");
    setFloat((float) guideImage->height, "tensorHeight");
    setFloat(sigma, "SIGMA");
    // Must name the unit of the upload below.
    setInteger(5, "edgeMap");

    // Uploaded once ahead of the passes; if that fails nothing is drawn.
    deleteFilterTexture(edgeTexture);
    edgeTexture = uploadRasterTexture(GL_TEXTURE5, *edgeImage);
    if (edgeTexture == 0)
        return false;

    const bool drawn = renderGuidedPasses(*this, guideImage.get(), tensorTexture, vertices, textureCoordinates,
                                          sourceTexture);
    // Deleted whether or not the draw worked, so the edge map takes up texture memory only during
    // a render.
    deleteFilterTexture(edgeTexture);
    return drawn;
}
