/*
 * Gives each stage of a two-pass filter its sampling step and can repeat the pair of stages. Init
 * looks up the offset uniforms, prepareForInputSize turns the image size into offsets that are
 * both stored and sent at once, and renderRuns feeds the output back in as the next input.
 */
#include "gpu/GPUImageTwoPassTextureSamplingFilter.h"

#include "gpu/GPUImageOpenGLESContext.h"

bool GPUImageTwoPassTextureSamplingFilter::initWithTwoStages(const juce::String& firstVertexText,
                                                             const juce::String& firstFragmentText,
                                                             const juce::String& secondVertexText,
                                                             const juce::String& secondFragmentText)
{
    // The base init must succeed first, since it sets the two programs that the lookups below
    // dereference.
    if (! GPUImageTwoPassFilter::initWithTwoStages(firstVertexText, firstFragmentText, secondVertexText,
                                                   secondFragmentText))
        return false;

    firstStageTexelWidthOffsetUniform = filterProgram->uniformIndex("texelWidthOffset");
    firstStageTexelHeightOffsetUniform = filterProgram->uniformIndex("texelHeightOffset");
    secondStageTexelWidthOffsetUniform = secondFilterProgram->uniformIndex("texelWidthOffset");
    secondStageTexelHeightOffsetUniform = secondFilterProgram->uniformIndex("texelHeightOffset");
    return true;
}

void GPUImageTwoPassTextureSamplingFilter::prepareForInputSize(const SxPoint& size)
{
    // Texture coordinates run from 0 to 1, so one texel is 1 / size. An unrotated 200 x 100 input
    // gives the first stage a step of (0, 0.01) and the second (0.005, 0).
    const float oneOverWidth = (float) (1.0 / (double) size.x);
    const float oneOverHeight = (float) (1.0 / (double) size.y);

    float firstWidthOffset = 0.0f, firstHeightOffset = oneOverHeight;
    if (inputRotation == GpuInputRotation::mirrorLeftRight || inputRotation == GpuInputRotation::mirrorTopBottom
        || inputRotation == GpuInputRotation::halfTurn)
    {
        firstWidthOffset = oneOverHeight;
        firstHeightOffset = 0.0f;
    }

    // Kept for every draw as well, since the programs may be shared.
    setFloat(firstWidthOffset, "texelWidthOffset");
    setFloat(firstHeightOffset, "texelHeightOffset");
    // The second stage ignores inputRotation because it reads the first stage's output with
    // unrotated coordinates.
    setSecondStageFloat(oneOverWidth, "texelWidthOffset");
    setSecondStageFloat(0.0f, "texelHeightOffset");

    if (! makeSharedGLContextCurrent() || filterProgram == nullptr || secondFilterProgram == nullptr)
        return;
    // glUniform1f writes to the program in use, so each program is made current before its own
    // offsets are sent.
    filterProgram->use();
    glUniform1f(firstStageTexelWidthOffsetUniform, firstWidthOffset);
    glUniform1f(firstStageTexelHeightOffsetUniform, firstHeightOffset);
    secondFilterProgram->use();
    glUniform1f(secondStageTexelWidthOffsetUniform, oneOverWidth);
    glUniform1f(secondStageTexelHeightOffsetUniform, 0.0f);
}

bool GPUImageTwoPassTextureSamplingFilter::renderRuns(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                                      GLuint sourceTexture, int runs)
{
    if (! GPUImageTwoPassFilter::renderToTexture(vertices, textureCoordinates, sourceTexture))
        return false;

    // The first run is done above: with runs = 3, one run reads sourceTexture and two read
    // secondOutputTexture. Reading it is allowed because the first stage writes to outputTexture,
    // and the second stage overwrites it only afterwards.
    for (int run = 1; run < runs; ++run)
    {
        if (! GPUImageTwoPassFilter::renderToTexture(vertices, textureCoordinatesForRotation(GpuInputRotation::none), secondOutputTexture))
            return false;
    }
    return true;
}
