/*
 * Adjusts saturation, contrast and gamma with one fragment program. initialize builds the program
 * and looks up the uniform locations; the amount setters then hand their values to the base by
 * uniform name. The luma weights take another path: setLumaWeights only stores them, and
 * renderToTexture uploads them before each draw it passes to the base.
 */
#include "gpu/filters/GPUImageSaturateContrastGamma.h"

#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/ShaderTexts.h"
#include "gpu/filters/StrokeShaderTexts.h"

GPUImageSaturateContrastGamma::~GPUImageSaturateContrastGamma() = default;

bool GPUImageSaturateContrastGamma::initialize()
{
    const juce::String fragmentText = swizzleHelpersText + colourSpaceHelpersText
                                      + descrambleShaderText(shaderTextKey, saturateContrastGammaFragmentShaderText);
    if (! initWithTexts(defaultVertexShaderText, fragmentText))
        return false;

    // A new initialize puts these defaults back, so other weights have to be set after it.
    lumaWeights[0] = 0.2125f;
    lumaWeights[1] = 0.7154f;
    lumaWeights[2] = 0.0721f;
    saturateAmountUniform = filterProgram->uniformIndex("saturateAmount");
    contrastAmountUniform = filterProgram->uniformIndex("contrastAmount");
    conversionMatrixUniform = filterProgram->uniformIndex("CONVERSION_MATRIX");
    gammaAmountUniform = filterProgram->uniformIndex("gammaAmount");
    return true;
}

void GPUImageSaturateContrastGamma::setLumaWeights(float /*unused*/, float x, float y, float z)
{
    lumaWeights[0] = x;
    lumaWeights[1] = y;
    lumaWeights[2] = z;
}

void GPUImageSaturateContrastGamma::setSaturation(float amount)
{
    setFloat(amount, "saturateAmount");
}

void GPUImageSaturateContrastGamma::setContrast(float amount)
{
    // The offset turns the neutral amount 0 into factor 1; an amount of 0.2 sends 1.2.
    setFloat(amount + 1.0f, "contrastAmount");
}

void GPUImageSaturateContrastGamma::setGamma(float amount)
{
    setFloat(amount + 1.0f, "gammaAmount");
}

bool GPUImageSaturateContrastGamma::renderToTexture(const GLfloat* vertices, const GLfloat* textureCoordinates,
                                                    GLuint sourceTexture)
{
    // Reports success without drawing while readingPixels is set.
    if (readingPixels)
        return true;
    // Without a current context or a program there is nothing to upload to, so the base alone
    // decides the result.
    if (! makeSharedGLContextCurrent() || filterProgram == nullptr)
        return GPUImageTextureSamplingFilter::renderToTexture(vertices, textureCoordinates, sourceTexture);

    // glUniform3f writes to the program in use, so this has to come first.
    filterProgram->use();
    glUniform3f(conversionMatrixUniform, lumaWeights[0], lumaWeights[1], lumaWeights[2]);
    return GPUImageTextureSamplingFilter::renderToTexture(vertices, textureCoordinates, sourceTexture);
}
