/*
 * Runs one shader program several times over a frame by alternating between two texture and
 * framebuffer pairs: the inherited pair takes the even-numbered passes, counted from 0, and the
 * second pair the odd ones. renderToTexture records which pair the last pass wrote, and
 * bindOutputFramebuffer goes by that record. Targets are linked by the pass count instead, so the
 * count has to be settled before they are added.
 */
#include "gpu/GPUImageMultiPassTextureSamplingFilter.h"

#include "gpu/GLErrorCheck.h"
#include "gpu/GPUImageOpenGLESContext.h"

#include <algorithm>

bool GPUImageMultiPassTextureSamplingFilter::initializeOutputTexture()
{
    if (! makeSharedGLContextCurrent())
        return false;
    return createOutputTexturePair(GL_TEXTURE1, secondOutputTexture, "multi-pass textures");
}

void GPUImageMultiPassTextureSamplingFilter::deleteOutputTexture()
{
    GPUImageTextureSamplingFilter::deleteOutputTexture();
    deleteSharedTexture(secondOutputTexture);
}

bool GPUImageMultiPassTextureSamplingFilter::createFramebuffer(const SxPoint& size)
{
    return createFramebufferPair(size, secondOutputTexture, secondFramebuffer);
}

void GPUImageMultiPassTextureSamplingFilter::deleteFramebuffer()
{
    GPUImageTextureSamplingFilter::deleteFramebuffer();
    deleteSharedFramebuffer(secondFramebuffer);
}

bool GPUImageMultiPassTextureSamplingFilter::bindSecondFramebuffer()
{
    return bindSecondOfFramebufferPair(secondFramebuffer);
}

// Follows the last pass drawn, not passCount: before the first draw, or after a single pass, this
// is the first framebuffer.
bool GPUImageMultiPassTextureSamplingFilter::bindOutputFramebuffer()
{
    return resultInSecondFramebuffer ? bindSecondFramebuffer() : bindFramebuffer();
}

void GPUImageMultiPassTextureSamplingFilter::setInputTextureForTarget(GPUImageInput* target, int inputIndex)
{
    // An even number of passes ends in the second framebuffer; targets are
    // linked before drawing, so they get the texture the pass count leads to.
    target->setInputTexture(std::max(passCount, 1) % 2 == 0 ? secondOutputTexture : outputTexture, inputIndex);
}

bool GPUImageMultiPassTextureSamplingFilter::renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                                             GLuint sourceTexture)
{
    // While readingPixels is set nothing is redrawn: the results already in the framebuffers stay,
    // and the call still reports success.
    if (readingPixels)
        return true;

    if (! filterProgramReadyToDraw())
        return false;

    clearGLErrors();
    // passCount is a public field, so the clamp in setPassCount alone does not guarantee at least
    // one pass.
    const int passes = std::max(passCount, 1);

    for (int pass = 0; pass < passes; ++pass)
    {
        passIndex = pass;
        // With three passes, pass 0 draws into the first framebuffer, pass 1 into the second and
        // pass 2 into the first again, so the result ends up in outputTexture.
        const bool intoSecond = pass % 2 == 1;
        if (! (intoSecond ? bindSecondFramebuffer() : bindFramebuffer()))
        {
            logGpuFailure("filter " + getCacheKey() + " has no framebuffer to draw into");
            return false;
        }

        // glUniform calls act on the program in use, so it is selected before the uniforms and the
        // pass index are sent.
        filterProgram->use();
        if (! applyUniforms())
            return false;
        glUniform1f(filterPassUniform, (float) pass);

        if (pass == 0)
            glClearColor(backgroundColorRed, backgroundColorGreen, backgroundColorBlue, backgroundColorAlpha);
        else
            glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);

        glActiveTexture(GL_TEXTURE2);
        glUniform1i(inputImageTextureUniform, 2);

        // Later passes read the previous pass as it lies: never rotated again.
        const GLuint texture = pass == 0 ? sourceTexture : (intoSecond ? outputTexture : secondOutputTexture);
        const GLfloat* coordinates = pass == 0 ? textureCoordinates : textureCoordinatesForRotation(GpuInputRotation::none);
        drawQuad(texture, vertices, coordinates, positionAttribute, textureCoordinateAttribute);

        // Updated after each draw, so when a later pass fails it still names the framebuffer drawn
        // last.
        resultInSecondFramebuffer = intoSecond;
    }

    // Equals the number of passes once all are drawn; a run that fails inside the loop leaves it
    // at the failing pass.
    passIndex = passes;
    return checkGLErrors("passes of " + getCacheKey());
}

uint8_t* GPUImageMultiPassTextureSamplingFilter::readPixels(int& rowStride)
{
    if (! makeSharedGLContextCurrent())
        return nullptr;
    // Blocks until the queued passes have completed. It needs a current context, hence the check
    // before it.
    glFinish();
    return GPUImageTextureSamplingFilter::readPixels(rowStride);
}

bool GPUImageMultiPassTextureSamplingFilter::readPixelsInto(SxImageRgbaBytes& raster)
{
    if (! makeSharedGLContextCurrent())
        return false;
    glFinish();
    return GPUImageTextureSamplingFilter::readPixelsInto(raster);
}

bool GPUImageMultiPassTextureSamplingFilter::initWithTextsAndPasses(const juce::String& vertexText,
                                                                    const juce::String& fragmentText, int passes)
{
    // Has to come first: the uniform lookup below dereferences the filterProgram that this call
    // sets up.
    if (! GPUImageTextureSamplingFilter::initWithTexts(vertexText, fragmentText))
        return false;

    setPassCount(passes);
    passIndex = 0;
    filterPassUniform = filterProgram->uniformIndex("filterPass");
    return true;
}

void GPUImageMultiPassTextureSamplingFilter::setPassCount(int passes)
{
    passCount = std::max(passes, 1);
}
