/*
 * Runs a directional blur whose two stages share the same shader texts, so each setting is sent to
 * both programs. initialize has to succeed before the setters are used, since they write to the
 * programs it makes. Drawing hands the stored iteration count to renderRuns.
 */
#include "gpu/filters/GPUImageAngledBlur.h"

#include "gpu/ShaderTexts.h"
#include "gpu/filters/StrokeShaderTexts.h"

#include <cmath>

bool GPUImageAngledBlur::initialize()
{
    const juce::String fragmentText = swizzleHelpersText + descrambleShaderText(shaderTextKey, angledBlurFragmentShaderText);
    if (! initWithTwoStages(angledBlurVertexShaderText, fragmentText, angledBlurVertexShaderText, fragmentText))
        return false;

    blurSpreadUniform = filterProgram->uniformIndex("blurSpread");
    secondStageBlurSpreadUniform = secondFilterProgram->uniformIndex("blurSpread");
    angleUniform = filterProgram->uniformIndex("angle");
    secondStageAngleUniform = secondFilterProgram->uniformIndex("angle");
    // Defaults go through the setters so that the fields and both programs start out equal. The
    // setters are virtual, so a subclass's overrides run here.
    setAngle(0.0f);
    setBlurSpread(1.0f);
    setIterations(1);
    return true;
}

void GPUImageAngledBlur::prepareForInputSize(const SxPoint& size)
{
    // One texel as a fraction of the width: 200 pixels give 0.005. size.x must not be 0.
    const float oneOverWidth = (float) (1.0 / (double) size.x);
    setFloat(oneOverWidth, "texelWidthOffset");
    setFloat(0.0f, "texelHeightOffset");
    setSecondStageFloat(oneOverWidth, "texelWidthOffset");
    setSecondStageFloat(0.0f, "texelHeightOffset");
}

bool GPUImageAngledBlur::setAngle(float radians)
{
    if (! std::isfinite(radians))
        return false;
    angle = radians;
    // The shader gets the negated angle while the field keeps the caller's: 0.5 is stored as 0.5
    // and sent as -0.5.
    setFloat(-radians, "angle");
    setSecondStageFloat(-radians, "angle");
    return true;
}

bool GPUImageAngledBlur::setBlurSpread(float spread)
{
    if (! std::isfinite(spread))
        return false;
    blurSpread = spread;
    setFloat(spread, "blurSpread");
    setSecondStageFloat(spread, "blurSpread");
    return true;
}

void GPUImageAngledBlur::setIterations(int count)
{
    iterations = count;
}

bool GPUImageAngledBlur::renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                         GLuint sourceTexture)
{
    return renderRuns(vertices, textureCoordinates, sourceTexture, iterations);
}
