/*
 * Adds the texel size and a strength value to a filter's uniforms, both sent through sendFloatNow.
 */
#include "gpu/GPUImageTextureSamplingFilter.h"

#include "gpu/GPUImageOpenGLESContext.h"

bool GPUImageTextureSamplingFilter::initWithTexts(const juce::String& vertexText, const juce::String& fragmentText)
{
    if (! GPUImageFilter::initWithTexts(vertexText, fragmentText))
        return false;

    texelWidthUniform = filterProgram->uniformIndex("texelWidth");
    texelHeightUniform = filterProgram->uniformIndex("texelHeight");
    strengthUniform = filterProgram->uniformIndex("strength");
    return true;
}

void GPUImageTextureSamplingFilter::sendFloatNow(float value, const juce::String& uniformName)
{
    // Programs can be shared by several filters, so the value is also kept
    // and sent again before each of this filter's draws.
    setFloat(value, uniformName);
    // Without a program or a context only the immediate send is skipped; the value has already
    // been handed to setFloat for later draws.
    if (filterProgram == nullptr || ! makeSharedGLContextCurrent())
        return;
    filterProgram->use();
    glUniform1f(filterProgram->uniformIndex(uniformName), value);
}

void GPUImageTextureSamplingFilter::prepareForInputSize(const SxPoint& size)
{
    // For a width of 640 this gives 0.0015625, the step to the next texel in texture coordinates.
    // Both sides must be above zero, as they are divisors.
    texelWidth = (float) (1.0 / (double) size.x);
    texelHeight = (float) (1.0 / (double) size.y);
    sendFloatNow(texelWidth, "texelWidth");
    sendFloatNow(texelHeight, "texelHeight");
}

void GPUImageTextureSamplingFilter::setStrength(float value)
{
    sendFloatNow(value, "strength");
}
