#pragma once

#include <juce_core/juce_core.h>

// Shader texts of the structure-tensor filters. The three fragment texts are
// stored scrambled (descramble them with descrambleShaderText and
// shaderTextKey); their readable sources, with the byte encodings of the
// tensor and orientation images, are in gpu/filters/shaders/.

// The four direct neighbours of the pixel, one texel ("texelWidth",
// "texelHeight") away; no centre coordinate.
inline const juce::String tensorNeighbourVertexShaderText {
    "precision highp float; precision highp int;\n"
    "attribute vec4 position;\n"
    "attribute vec2 inputTextureCoordinate;\n"
    "uniform highp float texelWidth;\n"
    "uniform highp float texelHeight;\n"
    "varying highp vec2 textureCoordinate0;\n"
    "varying highp vec2 textureCoordinate1;\n"
    "varying highp vec2 textureCoordinate2;\n"
    "varying highp vec2 textureCoordinate3;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = position;\n"
    "    textureCoordinate0 = inputTextureCoordinate + vec2(-texelWidth, 0.0);\n"
    "    textureCoordinate1 = inputTextureCoordinate + vec2(texelWidth, 0.0);\n"
    "    textureCoordinate2 = inputTextureCoordinate + vec2(0.0, texelHeight);\n"
    "    textureCoordinate3 = inputTextureCoordinate + vec2(0.0, -texelHeight);\n"
    "}\n"
};

// Seven taps along the stage's axis, "blurSpread" texels apart; tap 3 is the centre.
inline const juce::String blurTensorsVertexShaderText {
    "attribute vec4 position;\n"
    "attribute vec2 inputTextureCoordinate;\n"
    "uniform highp float texelWidthOffset;\n"
    "uniform highp float texelHeightOffset;\n"
    "uniform highp float blurSpread;\n"
    "varying highp vec2 TextCoordOut0;\n"
    "varying highp vec2 TextCoordOut1;\n"
    "varying highp vec2 TextCoordOut2;\n"
    "varying highp vec2 TextCoordOut3;\n"
    "varying highp vec2 TextCoordOut4;\n"
    "varying highp vec2 TextCoordOut5;\n"
    "varying highp vec2 TextCoordOut6;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = position;\n"
    "    highp vec2 step = vec2(texelWidthOffset * blurSpread, texelHeightOffset * blurSpread);\n"
    "    TextCoordOut0 = inputTextureCoordinate - 3.0 * step;\n"
    "    TextCoordOut1 = inputTextureCoordinate - 2.0 * step;\n"
    "    TextCoordOut2 = inputTextureCoordinate - step;\n"
    "    TextCoordOut3 = inputTextureCoordinate;\n"
    "    TextCoordOut4 = inputTextureCoordinate + step;\n"
    "    TextCoordOut5 = inputTextureCoordinate + 2.0 * step;\n"
    "    TextCoordOut6 = inputTextureCoordinate + 3.0 * step;\n"
    "}\n"
};

// Scrambled fragment texts (defined in generated sources).
extern const juce::String getTensorsFragmentShaderText;
extern const juce::String blurTensorsFragmentShaderText;
extern const juce::String getTensorsAngleFragmentShaderText;

// Every stored scrambled text, by constant name (for checks that each one
// descrambles and builds).
struct SxScrambledShaderText
{
    const char* constantName;
    const juce::String* scrambledText;
};
juce::Array<SxScrambledShaderText> getTensorScrambledShaderTexts();

// The GLSL of a scrambled tensor text, with swizzleHelpersText in front as
// the filters build it.
juce::String makeTensorFragmentText(const juce::String& scrambledText);
