/*
 * Raises or lowers local contrast by drawing the graph's image against a second one given as raw
 * pixels. After initialize the caller sets the pixels and the intensity; renderToTexture checks
 * them, sets the texel sizes and draws. bindAdditionalInputs uploads the pixels during the draw
 * and leaves the outcome in sourceTexture.
 */
#include "gpu/filters/GPUImageContrast.h"

#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/filters/FilterTextures.h"
#include "gpu/filters/StrokeShaderTexts.h"

GPUImageContrast::~GPUImageContrast() = default;

bool GPUImageContrast::initialize()
{
    if (! initWithTexts(localContrastVertexShaderText, localContrastFragmentShaderText))
        return false;

    sourceTextureUniform = filterProgram->uniformIndex("srcImageTexture");
    texelWidthUniform = filterProgram->uniformIndex("texelWidth");
    texelHeightUniform = filterProgram->uniformIndex("texelHeight");
    sourceWidthUniform = filterProgram->uniformIndex("srcWidth");
    sourceHeightUniform = filterProgram->uniformIndex("srcHeight");
    intensityUniform = filterProgram->uniformIndex("intensity");
    return true;
}

void GPUImageContrast::setSecondImage(const uint8_t* pixels, int width, int height)
{
    // Nothing is checked or read here: null pixels or a size of 0 are caught when drawing.
    sourcePixels = pixels;
    sourceWidth = width;
    sourceHeight = height;
    setFloat((float) width, "srcWidth");
    setFloat((float) height, "srcHeight");
}

void GPUImageContrast::setIntensity(float amount)
{
    intensity = amount;
    setFloat(amount, "intensity");
}

void GPUImageContrast::prepareForInputSize(const SxPoint& /*size*/)
{
    if (sourceWidth <= 0 || sourceHeight <= 0)
        return;
    // The return above keeps a size of 0 from dividing. A width of 500 gives a step of 0.002.
    texelWidth = 1.0f / (float) sourceWidth;
    texelHeight = 1.0f / (float) sourceHeight;
    setFloat(texelWidth, "texelWidth");
    setFloat(texelHeight, "texelHeight");
}

bool GPUImageContrast::renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                       GLuint sourceTextureOfGraph)
{
    // No draw takes place while pixels are being read, so missing pixels are no failure then.
    if (readingPixels)
        return true;
    if (sourcePixels == nullptr || sourceWidth <= 0 || sourceHeight <= 0)
    {
        logGpuFailure("filter " + getCacheKey() + " has no second image to draw with");
        return false;
    }
    prepareForInputSize(inputTextureSize);
    const bool drawn = GPUImageFilter::renderToTexture(vertices, textureCoordinates, sourceTextureOfGraph);
    // The draw itself may succeed without the second texture, so the upload made inside it is
    // judged here by its texture name.
    return drawn && sourceTexture != 0;
}

void GPUImageContrast::bindAdditionalInputs()
{
    // The texture of the previous draw is replaced, so the buffer is read again for each draw.
    deleteFilterTexture(sourceTexture);
    sourceTexture = uploadRasterTexture(GL_TEXTURE3, sourcePixels, sourceWidth, sourceHeight);
    glUniform1i(sourceTextureUniform, 3);
}

void GPUImageContrast::deleteOutputTexture()
{
    GPUImageFilter::deleteOutputTexture();
    if (sourceTexture != 0 && makeSharedGLContextCurrent())
        deleteFilterTexture(sourceTexture);
    sourceTexture = 0;
}
