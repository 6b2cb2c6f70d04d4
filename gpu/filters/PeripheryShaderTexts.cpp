/*
 * Assembles vertex texts for the multi-pass operations and turns stored fragment texts into
 * compilable GLSL. The vertex texts are joined once, as constants; the fragment texts are
 * descrambled on each call, and the tensor-guided one also gets its step count written in.
 */
#include "gpu/filters/PeripheryShaderTexts.h"

#include "gpu/ShaderTexts.h"
#include "gpu/filters/StrokeShaderTexts.h"

const juce::String bumpLightingVertexShaderText { defaultVertexShaderText };

namespace
{
    const char* const peripheryVertexPrecisionText = "precision highp float; precision highp int;\n";
}

const juce::String samplingVertexShaderText {
    peripheryVertexPrecisionText + texelSizeVertexInputsText
    + "varying vec2 textureCoordinate;\n"
      "void main()\n"
      "{\n"
      "    gl_Position = position;\n"
      "    textureCoordinate = inputTextureCoordinate.xy;\n"
      "}\n"
};

// nearbyTexelVertexOpeningText has to open main and provide widthStep and heightStep, since the
// lines here use both and close a brace they do not open. Top means smaller y: top right is
// (+width, -height), bottom left its opposite.
const juce::String nearbyTexelPrecisionVertexShaderText {
    peripheryVertexPrecisionText + nearbyTexelVertexOpeningText
    + "    vec2 widthHeightStep = vec2(texelWidth, texelHeight);\n"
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
    // The marker is replaced after descrambling, when it is readable text. The final false makes
    // the match case-sensitive. A length of 3.7 gives 3 steps, 0.4 gives 1.
    return peripheryFragmentText(tensorGuidedFragmentShaderText)
        .replace("HARD_CODED_LENGTH", smoothingLengthText(length), false);
}
