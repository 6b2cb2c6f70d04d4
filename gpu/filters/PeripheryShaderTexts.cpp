#include "gpu/filters/PeripheryShaderTexts.h"

#include "gpu/ShaderTexts.h"
#include "gpu/filters/StrokeShaderTexts.h"

const juce::String bumpLightingVertexShaderText { defaultVertexShaderText };

const juce::String samplingVertexShaderText {
    "precision highp float; precision highp int;\n"
    "attribute vec4 position;\n"
    "attribute vec4 inputTextureCoordinate;\n"
    "uniform float texelWidth;\n"
    "uniform float texelHeight;\n"
    "varying vec2 textureCoordinate;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = position;\n"
    "    textureCoordinate = inputTextureCoordinate.xy;\n"
    "}\n"
};

const juce::String nearbyTexelPrecisionVertexShaderText {
    "precision highp float; precision highp int;\n"
    "attribute vec4 position;\n"
    "attribute vec4 inputTextureCoordinate;\n"
    "uniform float texelWidth;\n"
    "uniform float texelHeight;\n"
    "varying vec2 textureCoordinate;\n"
    "varying vec2 leftTextureCoordinate;\n"
    "varying vec2 rightTextureCoordinate;\n"
    "varying vec2 topTextureCoordinate;\n"
    "varying vec2 topLeftTextureCoordinate;\n"
    "varying vec2 topRightTextureCoordinate;\n"
    "varying vec2 bottomTextureCoordinate;\n"
    "varying vec2 bottomLeftTextureCoordinate;\n"
    "varying vec2 bottomRightTextureCoordinate;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = position;\n"
    "    vec2 widthStep = vec2(texelWidth, 0.0);\n"
    "    vec2 heightStep = vec2(0.0, texelHeight);\n"
    "    vec2 widthHeightStep = vec2(texelWidth, texelHeight);\n"
    "    vec2 widthNegativeHeightStep = vec2(texelWidth, -texelHeight);\n"
    "    textureCoordinate = inputTextureCoordinate.xy;\n"
    "    leftTextureCoordinate = inputTextureCoordinate.xy - widthStep;\n"
    "    rightTextureCoordinate = inputTextureCoordinate.xy + widthStep;\n"
    "    topTextureCoordinate = inputTextureCoordinate.xy - heightStep;\n"
    "    topLeftTextureCoordinate = inputTextureCoordinate.xy - widthHeightStep;\n"
    "    topRightTextureCoordinate = inputTextureCoordinate.xy + widthNegativeHeightStep;\n"
    "    bottomTextureCoordinate = inputTextureCoordinate.xy + heightStep;\n"
    "    bottomLeftTextureCoordinate = inputTextureCoordinate.xy - widthNegativeHeightStep;\n"
    "    bottomRightTextureCoordinate = inputTextureCoordinate.xy + widthHeightStep;\n"
    "}\n"
};

juce::String peripheryFragmentText(const juce::String& scrambledText)
{
    return swizzleHelpersText + descrambleShaderText(shaderTextKey, scrambledText);
}

juce::String tensorGuidedFragmentText(float length)
{
    return peripheryFragmentText(tensorGuidedFragmentShaderText)
        .replace("HARD_CODED_LENGTH", smoothingLengthText(length), false);
}
