/*
 * Blends a second image, uploaded afresh for each draw, onto the image of the graph, and gives the
 * blend subclasses their common path. initWithTexts builds the program and finds the shared
 * uniforms; the setters then store the image and strength. renderToTexture checks the image, sets
 * the texel sizes and draws, while bindAdditionalInputs uploads during that draw and reports
 * trouble through uploadFailed. The mask blend hooks into the same steps with one more texture.
 */
#include "gpu/filters/GPUImageComposite.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/filters/FilterTextures.h"
#include "gpu/filters/StrokeShaderTexts.h"

GPUImageComposite::~GPUImageComposite() = default;

bool GPUImageComposite::initialize()
{
    return initWithTexts(compositeVertexShaderText, compositeFragmentShaderText);
}

bool GPUImageComposite::initWithTexts(const juce::String& vertexText, const juce::String& fragmentText)
{
    if (! GPUImageFilter::initWithTexts(vertexText, fragmentText))
        return false;

    // Locations belong to a linked program, so they are looked up only once the base has built
    // filterProgram.
    sourceTextureUniform = filterProgram->uniformIndex("srcImageTexture");
    texelWidthUniform = filterProgram->uniformIndex("texelWidth");
    texelHeightUniform = filterProgram->uniformIndex("texelHeight");
    sourceWidthUniform = filterProgram->uniformIndex("srcWidth");
    sourceHeightUniform = filterProgram->uniformIndex("srcHeight");
    strengthUniform = filterProgram->uniformIndex("strength");
    strength = 1.0f;
    return true;
}

void GPUImageComposite::setStrength(float value)
{
    strength = value;
    setFloat(value, "strength");
}

void GPUImageComposite::setSecondImage(SxImageRgbaBytes* image)
{
    // Null is stored too, which makes the next draw refuse; the size uniforms then keep their
    // earlier values.
    sourceImage = image;
    if (image == nullptr)
        return;
    setFloat((float) image->width, "srcWidth");
    setFloat((float) image->height, "srcHeight");
}

void GPUImageComposite::prepareForInputSize(const SxPoint& /*size*/)
{
    if (! isUsableRaster(sourceImage))
        return;
    // One step is a pixel of the second image, not of the tile: an image of 400 x 200 gives 0.0025
    // and 0.005.
    texelWidth = 1.0f / (float) sourceImage->width;
    texelHeight = 1.0f / (float) sourceImage->height;
    setFloat(texelWidth, "texelWidth");
    setFloat(texelHeight, "texelHeight");
}

bool GPUImageComposite::renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                        GLuint sourceTextureOfGraph)
{
    // While pixels are being read nothing is drawn and no second image is needed; the call still
    // counts as a success.
    if (readingPixels)
        return true;
    if (! isUsableRaster(sourceImage))
    {
        logGpuFailure("filter " + getCacheKey() + " has no second image to draw with");
        return false;
    }
    // Worked out again for each draw, so that a second image set since the last one gets its own
    // texel sizes.
    prepareForInputSize(inputTextureSize);
    // bindAdditionalInputs runs inside the base's draw and returns nothing, so a failed upload
    // shows only in this flag. It is cleared first, or one failure would spoil every later draw.
    uploadFailed = false;
    const bool drawn = GPUImageFilter::renderToTexture(vertices, textureCoordinates, sourceTextureOfGraph);
    return drawn && ! uploadFailed;
}

void GPUImageComposite::bindAdditionalInputs()
{
    // Replaces the texture of the previous draw. Uploading each time means that pixels changed by
    // the caller since then are picked up; renderToTexture has already checked the image
    // dereferenced here.
    deleteFilterTexture(sourceTexture);
    sourceTexture = uploadRasterTexture(GL_TEXTURE3, *sourceImage);
    uploadFailed = uploadFailed || sourceTexture == 0;
    glUniform1i(sourceTextureUniform, 3);
}

void GPUImageComposite::deleteOutputTexture()
{
    GPUImageFilter::deleteOutputTexture();
    // Deleting a texture needs the shared context, which is asked for only when there is a
    // texture.
    if (sourceTexture != 0 && makeSharedGLContextCurrent())
        deleteFilterTexture(sourceTexture);
    sourceTexture = 0;
}

// Blends --------------------------------------------------------------------------

bool GPUImageLightenMode::initialize()
{
    return initWithTexts(compositeVertexShaderText, lightenFragmentShaderText);
}

bool GPUImageOverlay::initialize()
{
    return initWithTexts(compositeVertexShaderText, overlayFragmentShaderText);
}

bool GPUImageOverlayMultiply::initialize()
{
    return initWithTexts(compositeVertexShaderText, overlayMultiplyFragmentShaderText);
}

bool GPUImageVividLightColorBurn::initialize()
{
    return initWithTexts(compositeVertexShaderText, vividLightColorBurnFragmentShaderText);
}

bool GPUImageHandTintComposite::initWithTintMode(GpuHandTintMode mode)
{
    if (mode != GpuHandTintMode::byBrightness)
        return false;
    return initWithTexts(compositeVertexShaderText, handTintFragmentShaderText);
}

// Mask blend -----------------------------------------------------------------------

GPUImageMaskBlend::~GPUImageMaskBlend() = default;

bool GPUImageMaskBlend::initialize()
{
    if (! initWithTexts(compositeVertexShaderText, maskBlendFragmentShaderText))
        return false;
    // The shared uniforms were found by initWithTexts; the mask's sampler is this class's
    // addition.
    maskTextureUniform = filterProgram->uniformIndex("maskImageTexture");
    return true;
}

void GPUImageMaskBlend::setMask(const SxImageAlphaByte* newMask)
{
    mask = newMask;
}

bool GPUImageMaskBlend::renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                        GLuint sourceTextureOfGraph)
{
    // Tested before the base draws, because bindAdditionalInputs dereferences the mask. The second
    // image is left to the base's own check.
    if (! readingPixels && (mask == nullptr || ! mask->isValid()))
    {
        logGpuFailure("filter " + getCacheKey() + " has no mask to draw with");
        return false;
    }
    return GPUImageComposite::renderToTexture(vertices, textureCoordinates, sourceTextureOfGraph);
}

void GPUImageMaskBlend::bindAdditionalInputs()
{
    // The base fills unit 3 with the second image; the mask takes unit 4, so neither displaces the
    // other.
    GPUImageComposite::bindAdditionalInputs();
    deleteFilterTexture(maskTexture);
    maskTexture = uploadMaskTexture(GL_TEXTURE4, *mask);
    // Joined with the earlier result, so that a good mask upload does not hide a failed one of the
    // second image.
    uploadFailed = uploadFailed || maskTexture == 0;
    glUniform1i(maskTextureUniform, 4);
}

void GPUImageMaskBlend::deleteOutputTexture()
{
    GPUImageComposite::deleteOutputTexture();
    if (maskTexture != 0 && makeSharedGLContextCurrent())
        deleteFilterTexture(maskTexture);
    maskTexture = 0;
}
