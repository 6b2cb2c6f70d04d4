/*
 * Draws a caller's raster at the output size. setSourceImage only records a pointer and size; the
 * upload waits for renderToTexture, which refreshes the uniforms, fills the texture on unit 3 and
 * runs the inherited draw. The scale computed with the uniforms also decides the texture's
 * filtering.
 */
#include "gpu/filters/GPUImageResize.h"

#include "gpu/GLErrorCheck.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/filters/BlurShaderTexts.h"

bool GPUImageResize::initialize()
{
    if (! initWithTexts(resizeVertexShaderText, resizeFragmentShaderText))
        return false;

    srcImageTextureUniform = filterProgram->uniformIndex("srcImageTexture");
    texelWidthUniform = filterProgram->uniformIndex("texelWidth");
    texelHeightUniform = filterProgram->uniformIndex("texelHeight");
    srcWidthUniform = filterProgram->uniformIndex("srcWidth");
    srcHeightUniform = filterProgram->uniformIndex("srcHeight");
    scaleUniform = filterProgram->uniformIndex("scale");
    resizeTypeUniform = filterProgram->uniformIndex("resizeType");
    return true;
}

void GPUImageResize::setSourceImage(const uint8_t* pixels, int width, int height, GpuResizeType type)
{
    // An unusable source clears pointer and size together, so hasSource never sees half a source.
    const bool usable = pixels != nullptr && width > 0 && height > 0;
    sourcePixels = usable ? pixels : nullptr;
    sourceWidth = usable ? width : 0;
    sourceHeight = usable ? height : 0;
    resizeType = type;
}

void GPUImageResize::storeSourceUniforms(const SxPoint& size)
{
    // The frame size may arrive before a source does; dividing by a zero size is avoided here.
    if (! hasSource())
        return;

    // Taken from the widths alone: 100 pixels drawn to 200 give 2.
    scale = size.x / (float) sourceWidth;
    setFloat(1.0f / (float) sourceWidth, "texelWidth");
    setFloat(1.0f / (float) sourceHeight, "texelHeight");
    setFloat((float) sourceWidth, "srcWidth");
    setFloat((float) sourceHeight, "srcHeight");
    setFloat(scale, "scale");
    setInteger((int) resizeType, "resizeType");
}

void GPUImageResize::prepareForInputSize(const SxPoint& size)
{
    storeSourceUniforms(size);
}

bool GPUImageResize::uploadSource()
{
    // Drops older errors, so the check at the end reports this upload alone.
    clearGLErrors();
    glActiveTexture(GL_TEXTURE3);
    if (sourceTexture == 0)
        glGenTextures(1, &sourceTexture);
    glBindTexture(GL_TEXTURE_2D, sourceTexture);

    // A scale of exactly 1 is not enlarging and stays linear.
    const GLint filter = scale > 1.0f && resizeType == GpuResizeType::nearestWhenEnlarging ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Four-byte pixels keep packed rows aligned at any width.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, sourceWidth, sourceHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, sourcePixels);
    return checkGLErrors("resize source upload");
}

bool GPUImageResize::renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates, GLuint inputSource)
{
    // Reports success without drawing again while pixels are being read.
    if (readingPixels)
        return true;

    if (! hasSource())
    {
        logGpuFailure("resize has no source image to sample");
        return false;
    }
    if (! makeSharedGLContextCurrent())
        return false;

    // Repeated here because the source may have changed since prepareForInputSize, and
    // uploadSource needs the current scale.
    storeSourceUniforms(framebufferSize());
    if (! uploadSource())
        return false;

    return GPUImageFilter::renderToTexture(vertices, textureCoordinates, inputSource);
}

void GPUImageResize::bindAdditionalInputs()
{
    // Bound again for the draw itself, with the sampler pointed at the same unit.
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, sourceTexture);
    glUniform1i(srcImageTextureUniform, 3);
}

void GPUImageResize::deleteOutputTexture()
{
    GPUImageFilter::deleteOutputTexture();
    // Frees the texture only; the pixels belong to the caller.
    deleteSharedTexture(sourceTexture);
}
