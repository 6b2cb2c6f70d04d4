/*
 * Feeds the shader program the size of one texel as a fraction of the image. The size follows the
 * input through prepareForInputSize() until a caller sets either value by hand. Each change is
 * stored for later draws and also sent at once if the program and context are there.
 */
#include "gpu/GPUImage3x3TextureSamplingFilter.h"

#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/ShaderTexts.h"

bool GPUImage3x3TextureSamplingFilter::initWithFragmentText(const juce::String& fragmentText)
{
    if (! initWithTexts(nearbyTexelVertexShaderText, fragmentText))
        return false;

    texelWidthUniform = filterProgram->uniformIndex("texelWidth");
    texelHeightUniform = filterProgram->uniformIndex("texelHeight");
    return true;
}

void GPUImage3x3TextureSamplingFilter::sendTexelSizes()
{
    // Kept for every draw too: the program may be shared with other filters.
    setFloat(texelWidth, "texelWidth");
    setFloat(texelHeight, "texelHeight");
    if (filterProgram == nullptr || ! makeSharedGLContextCurrent())
        return;
    filterProgram->use();
    glUniform1f(texelWidthUniform, texelWidth);
    glUniform1f(texelHeightUniform, texelHeight);
}

void GPUImage3x3TextureSamplingFilter::prepareForInputSize(const SxPoint& size)
{
    if (texelSizeOverridden)
        return;

    // A 200 x 100 input gives 0.005 and 0.01.
    texelWidth = (float) (1.0 / (double) size.x);
    texelHeight = (float) (1.0 / (double) size.y);
    sendTexelSizes();
}

void GPUImage3x3TextureSamplingFilter::setTexelWidth(float value)
{
    // One flag covers both sides: after this call the height stops following the input too and
    // keeps its last value.
    texelSizeOverridden = true;
    texelWidth = value;
    sendTexelSizes();
}

void GPUImage3x3TextureSamplingFilter::setTexelHeight(float value)
{
    texelSizeOverridden = true;
    texelHeight = value;
    sendTexelSizes();
}
