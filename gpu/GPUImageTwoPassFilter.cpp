/*
 * Draws an image through two GL programs in turn. The init calls obtain both programs, and each
 * stage has its own texture and framebuffer. renderToTexture lets the base class draw the source
 * into outputTexture, then draws that into secondOutputTexture, which is what targets receive.
 * Second-stage uniform values are stored when set and sent at each draw.
 */
#include "gpu/GPUImageTwoPassFilter.h"

#include "gpu/GLErrorCheck.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/ProgramCache.h"
#include "gpu/ShaderTexts.h"


GPUImageTwoPassFilter::~GPUImageTwoPassFilter()
{
    giveBackProgram(secondFilterProgram, secondProgramFromCache);
}

bool GPUImageTwoPassFilter::initWithTexts(const juce::String& firstFragmentText, const juce::String& secondFragmentText)
{
    // The call is virtual, so a subclass that overrides initWithTwoStages also gets its own
    // uniform lookups done on this path.
    return initWithTwoStages(defaultVertexShaderText, firstFragmentText, defaultVertexShaderText, secondFragmentText);
}

bool GPUImageTwoPassFilter::initWithTwoStages(const juce::String& firstVertexText, const juce::String& firstFragmentText,
                                              const juce::String& secondVertexText,
                                              const juce::String& secondFragmentText)
{
    // The base version is named explicitly: it takes a vertex and a fragment text, while the
    // override above takes two fragment texts and would call back here without end.
    if (! GPUImageFilter::initWithTexts(firstVertexText, firstFragmentText))
        return false;

    // A repeated init lets go of the earlier program first; a hold left behind in the cache would
    // keep that program from ever being deleted as unused.
    releaseSecondProgram();
    secondFilterProgram = cachedSecondProgramFor(secondVertexText, secondFragmentText);
    if (secondFilterProgram == nullptr)
        return false;

    // A program found in the cache is already linked and skips this block. For a new one the
    // attribute names come before the link, because GL settles attribute locations when it links.
    if (! secondFilterProgram->initialized)
    {
        secondFilterProgram->addAttribute("position");
        secondFilterProgram->addAttribute("inputTextureCoordinate");
        if (! linkSecondProgram())
        {
            logGpuFailure("filter " + getCacheKey() + " has no second-stage program");
            giveBackProgram(secondFilterProgram, secondProgramFromCache);
            return false;
        }
        // The cache refuses unlinked programs, so this follows the link. The key must match the
        // one in cachedSecondProgramFor, or later lookups would miss the program.
        if (useProgramCache)
            secondProgramFromCache = ProgramCache::getInstance().insert("secondProgram" + getCacheKey(),
                                                                        secondFilterProgram, secondVertexText,
                                                                        secondFragmentText);
    }

    secondPositionAttribute = secondFilterProgram->attributeIndex("position");
    secondTextureCoordinateAttribute = secondFilterProgram->attributeIndex("inputTextureCoordinate");
    secondInputImageTextureUniform = secondFilterProgram->uniformIndex("inputImageTexture");
    secondInputImageTexture2Uniform = secondFilterProgram->uniformIndex("inputImageTexture2");
    secondFilterProgram->use();
    return true;
}

GLProgram* GPUImageTwoPassFilter::cachedSecondProgramFor(const juce::String& vertexText, const juce::String& fragmentText)
{
    return cachedOrNewProgram("secondProgram" + getCacheKey(), vertexText, fragmentText, secondProgramFromCache);
}

bool GPUImageTwoPassFilter::linkSecondProgram()
{
    if (secondFilterProgram == nullptr)
        return false;
    return secondFilterProgram->initialized || secondFilterProgram->link();
}

void GPUImageTwoPassFilter::releaseSecondProgram()
{
    giveBackProgram(secondFilterProgram, secondProgramFromCache);
    secondProgramFromCache = false;
}

void GPUImageTwoPassFilter::cleanup()
{
    GPUImageFilter::cleanup();
    releaseSecondProgram();
}

bool GPUImageTwoPassFilter::initializeOutputTexture()
{
    if (! makeSharedGLContextCurrent())
        return false;

    const bool ok = createOutputTexturePair(GL_TEXTURE0, secondOutputTexture, "two-pass textures");
    releaseSharedGLContext();
    return ok;
}

void GPUImageTwoPassFilter::setInputTextureForTarget(GPUImageInput* target, int inputIndex)
{
    target->setInputTexture(secondOutputTexture, inputIndex);
}

void GPUImageTwoPassFilter::deleteOutputTexture()
{
    GPUImageFilter::deleteOutputTexture();
    deleteSharedTexture(secondOutputTexture);
}

bool GPUImageTwoPassFilter::createFramebuffer(const SxPoint& size)
{
    return createFramebufferPair(size, secondOutputTexture, secondFramebuffer);
}

void GPUImageTwoPassFilter::deleteFramebuffer()
{
    GPUImageFilter::deleteFramebuffer();
    deleteSharedFramebuffer(secondFramebuffer);
}

bool GPUImageTwoPassFilter::bindSecondFramebuffer()
{
    return bindSecondOfFramebufferPair(secondFramebuffer);
}

bool GPUImageTwoPassFilter::bindOutputFramebuffer()
{
    return bindSecondFramebuffer();
}

bool GPUImageTwoPassFilter::renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                            GLuint sourceTexture)
{
    // During a read-back nothing is drawn and the call still succeeds, so the last render's result
    // stays in place.
    if (readingPixels)
        return true;

    if (! GPUImageFilter::renderToTexture(vertices, textureCoordinates, sourceTexture))
        return false;

    if (secondFilterProgram == nullptr || ! secondFilterProgram->initialized)
    {
        logGpuFailure("filter " + getCacheKey() + " has no linked second-stage program");
        return false;
    }

    // Errors left by earlier calls would otherwise be blamed on the second stage by the check at
    // the end.
    clearGLErrors();
    // Drawing must move to the other framebuffer before outputTexture is read: GL leaves sampling
    // a texture that is being drawn into undefined.
    if (! bindSecondFramebuffer())
        return false;

    secondFilterProgram->use();
    if (! applySecondStageUniforms())
        return false;

    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    // The 3 is the unit of GL_TEXTURE3 below; the two must change together.
    glUniform1i(secondInputImageTextureUniform, 3);
    // The first stage has already applied the input rotation. Passing the caller's coordinates
    // again would apply it twice, so a half turn would cancel itself out.
    drawQuad(outputTexture, vertices, textureCoordinatesForRotation(GpuInputRotation::none), secondPositionAttribute,
             secondTextureCoordinateAttribute, GL_TEXTURE3);

    return checkGLErrors("second stage of " + getCacheKey());
}

void GPUImageTwoPassFilter::setSecondStageInteger(int value, const juce::String& uniformName)
{
    storeUniformValue(secondStageIntegerUniforms, value, uniformName);
}

void GPUImageTwoPassFilter::setSecondStageFloat(float value, const juce::String& uniformName)
{
    storeUniformValue(secondStageFloatUniforms, value, uniformName);
}

void GPUImageTwoPassFilter::setSecondStageSize(const SxPoint& size, const juce::String& uniformName)
{
    storeUniformValue(secondStageSizeUniforms, size, uniformName);
}

bool GPUImageTwoPassFilter::applySecondStageUniforms()
{
    // Uniform values belong to the program, and another filter holding the same cached program may
    // have changed them since the last draw.
    return sendUniformValues(secondFilterProgram, secondStageIntegerUniforms, secondStageFloatUniforms,
                             secondStageSizeUniforms);
}
