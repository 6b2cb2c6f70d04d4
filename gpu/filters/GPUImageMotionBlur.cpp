/*
 * Compiles one directional blur text for both stages and feeds them identical uniforms.
 * initWithLength must succeed first, because the angle and texel setters write into the programs
 * it builds. renderToTexture then hands the stored repeat count to the inherited renderRuns.
 */
#include "gpu/filters/GPUImageMotionBlur.h"

#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/ShaderTexts.h"
#include "gpu/filters/StrokeShaderTexts.h"

#include <cmath>

GPUImageMotionBlur::~GPUImageMotionBlur() = default;

bool GPUImageMotionBlur::initWithLength(float newLength, GpuMotionBlurWeights newWeights)
{
    weights = newWeights;
    // A refused length leaves the earlier one, and so pixelReach, as it was.
    if (! isUsableShaderLength(newLength))
    {
        logGpuFailure("motion-blur length " + juce::String(newLength) + " cannot be written into a shader");
        return false;
    }

    length = newLength;
    const juce::String fragmentText = makeMotionBlurFragmentText(newWeights, newLength);
    if (! initWithTwoStages(defaultVertexShaderText, fragmentText, defaultVertexShaderText, fragmentText))
        return false;

    angleUniform = filterProgram->uniformIndex("angle");
    secondStageAngleUniform = secondFilterProgram->uniformIndex("angle");
    // Starts from known values, so an angle or count set before this call is lost.
    setAngle(0.0f);
    setIterations(1);
    return true;
}

bool GPUImageMotionBlur::setAngle(float radians)
{
    if (! std::isfinite(radians))
        return false;

    angle = radians;
    // The shader gets the negated angle: a quarter turn stores a cosa near 0 and a sina of -1,
    // while the member keeps the angle as given.
    const float cosine = std::cos(-radians), sine = std::sin(-radians);
    setFloat(cosine, "cosa");
    setFloat(sine, "sina");
    setSecondStageFloat(cosine, "cosa");
    setSecondStageFloat(sine, "sina");
    setFloat(-radians, "angle");
    setSecondStageFloat(-radians, "angle");
    return true;
}

void GPUImageMotionBlur::setIterations(int count)
{
    iterations = count;
}

void GPUImageMotionBlur::prepareForInputSize(const SxPoint& size)
{
    // Divided in double and rounded once to float; the size must not be zero.
    const float oneOverWidth = (float) (1.0 / (double) size.x);
    const float oneOverHeight = (float) (1.0 / (double) size.y);
    setFloat(oneOverWidth, "texelWidthOffset");
    setFloat(oneOverHeight, "texelHeightOffset");
    setSecondStageFloat(oneOverWidth, "texelWidthOffset");
    setSecondStageFloat(oneOverHeight, "texelHeightOffset");
}

bool GPUImageMotionBlur::renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                         GLuint sourceTexture)
{
    return renderRuns(vertices, textureCoordinates, sourceTexture, iterations);
}
