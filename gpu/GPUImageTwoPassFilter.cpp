#include "gpu/GPUImageTwoPassFilter.h"

#include "gpu/GLErrorCheck.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/ProgramCache.h"
#include "gpu/ShaderTexts.h"

#include <algorithm>

namespace
{
    template <typename List, typename Value>
    void storeStageUniform(List& list, const Value& value, const juce::String& uniformName)
    {
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const auto& entry) { return entry.name == uniformName; }),
                   list.end());
        list.push_back({ value, uniformName });
    }
}

GPUImageTwoPassFilter::~GPUImageTwoPassFilter()
{
    giveBackProgram(secondFilterProgram, secondProgramFromCache);
}

bool GPUImageTwoPassFilter::initWithTexts(const juce::String& firstFragmentText, const juce::String& secondFragmentText)
{
    return initWithTwoStages(defaultVertexShaderText, firstFragmentText, defaultVertexShaderText, secondFragmentText);
}

bool GPUImageTwoPassFilter::initWithTwoStages(const juce::String& firstVertexText, const juce::String& firstFragmentText,
                                              const juce::String& secondVertexText,
                                              const juce::String& secondFragmentText)
{
    if (! GPUImageFilter::initWithTexts(firstVertexText, firstFragmentText))
        return false;

    releaseSecondProgram();
    secondFilterProgram = cachedSecondProgramFor(secondVertexText, secondFragmentText);
    if (secondFilterProgram == nullptr)
        return false;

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
    secondProgramFromCache = false;
    const juce::String key = "secondProgram" + getCacheKey();

    if (useProgramCache)
        if (GLProgram* cached = ProgramCache::getInstance().find(key, vertexText, fragmentText, checkCachedSource))
        {
            secondProgramFromCache = true;
            return cached;
        }

    return new GLProgram(vertexText, fragmentText);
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

    clearGLErrors();
    glActiveTexture(GL_TEXTURE0);
    if (outputTexture == 0)
        outputTexture = createOutputTextureObject();
    if (secondOutputTexture == 0)
        secondOutputTexture = createOutputTextureObject();
    const bool ok = outputTexture != 0 && secondOutputTexture != 0 && checkGLErrors("two-pass textures");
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
    if (secondOutputTexture == 0)
        return;
    if (makeSharedGLContextCurrent())
        glDeleteTextures(1, &secondOutputTexture);
    secondOutputTexture = 0;
}

bool GPUImageTwoPassFilter::createFramebuffer(const SxPoint& size)
{
    if (! makeSharedGLContextCurrent())
        return false;

    if (! attachTextureToNewFramebuffer(outputTexture, size, filterFramebuffer))
        return false;
    if (! attachTextureToNewFramebuffer(secondOutputTexture, size, secondFramebuffer))
    {
        deleteFramebufferObject(filterFramebuffer);
        return false;
    }
    return true;
}

void GPUImageTwoPassFilter::deleteFramebuffer()
{
    GPUImageFilter::deleteFramebuffer();
    if (secondFramebuffer == 0)
        return;
    if (makeSharedGLContextCurrent())
        deleteFramebufferObject(secondFramebuffer);
    secondFramebuffer = 0;
}

bool GPUImageTwoPassFilter::bindSecondFramebuffer()
{
    const SxPoint size = framebufferSize();
    if ((int) size.x <= 0 || (int) size.y <= 0)
        return false;

    if (filterFramebuffer == 0 || secondFramebuffer == 0)
    {
        deleteFramebuffer();
        if (! createFramebuffer(size))
            return false;
        prepareForInputSize(size);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, secondFramebuffer);
    glViewport(0, 0, (int) size.x, (int) size.y);
    return true;
}

bool GPUImageTwoPassFilter::bindOutputFramebuffer()
{
    return bindSecondFramebuffer();
}

bool GPUImageTwoPassFilter::renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                            GLuint sourceTexture)
{
    if (readingPixels)
        return true;

    if (! GPUImageFilter::renderToTexture(vertices, textureCoordinates, sourceTexture))
        return false;

    if (secondFilterProgram == nullptr || ! secondFilterProgram->initialized)
    {
        logGpuFailure("filter " + getCacheKey() + " has no linked second-stage program");
        return false;
    }

    clearGLErrors();
    if (! bindSecondFramebuffer())
        return false;

    secondFilterProgram->use();
    if (! applySecondStageUniforms())
        return false;

    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, outputTexture);
    glUniform1i(secondInputImageTextureUniform, 3);

    const GLint positionLocation = secondPositionAttribute;
    const GLint coordinateLocation = secondTextureCoordinateAttribute;
    if (positionLocation >= 0)
    {
        glEnableVertexAttribArray((GLuint) positionLocation);
        glVertexAttribPointer((GLuint) positionLocation, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    }
    if (coordinateLocation >= 0)
    {
        glEnableVertexAttribArray((GLuint) coordinateLocation);
        glVertexAttribPointer((GLuint) coordinateLocation, 2, GL_FLOAT, GL_FALSE, 0, textureCoordinatesForRotation(0));
    }
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    if (positionLocation >= 0)
        glDisableVertexAttribArray((GLuint) positionLocation);
    if (coordinateLocation >= 0)
        glDisableVertexAttribArray((GLuint) coordinateLocation);

    return checkGLErrors("second stage of " + getCacheKey());
}

void GPUImageTwoPassFilter::setSecondStageInteger(int value, const juce::String& uniformName)
{
    storeStageUniform(secondStageIntegerUniforms, value, uniformName);
}

void GPUImageTwoPassFilter::setSecondStageFloat(float value, const juce::String& uniformName)
{
    storeStageUniform(secondStageFloatUniforms, value, uniformName);
}

void GPUImageTwoPassFilter::setSecondStageSize(const SxPoint& size, const juce::String& uniformName)
{
    storeStageUniform(secondStageSizeUniforms, size, uniformName);
}

bool GPUImageTwoPassFilter::applySecondStageUniforms()
{
    if (! makeSharedGLContextCurrent() || secondFilterProgram == nullptr)
        return false;

    secondFilterProgram->use();
    for (const auto& uniform : secondStageIntegerUniforms)
        glUniform1i(secondFilterProgram->uniformIndex(uniform.name), uniform.value);
    for (const auto& uniform : secondStageFloatUniforms)
        glUniform1f(secondFilterProgram->uniformIndex(uniform.name), uniform.value);
    for (const auto& uniform : secondStageSizeUniforms)
    {
        const GLfloat pair[2] = { uniform.value.x, uniform.value.y };
        glUniform2fv(secondFilterProgram->uniformIndex(uniform.name), 1, pair);
    }
    return true;
}
