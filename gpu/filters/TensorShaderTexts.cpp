/*
 * Lists the three scrambled tensor texts by constant name and address, and turns one into GLSL by
 * descrambling it and joining it on after the plain swizzle helpers.
 */
#include "gpu/filters/TensorShaderTexts.h"

#include "gpu/ShaderTexts.h"

juce::Array<SxScrambledShaderText> getTensorScrambledShaderTexts()
{
    juce::Array<SxScrambledShaderText> texts;
    texts.add({ "getTensorsFragmentShaderText", &getTensorsFragmentShaderText });
    texts.add({ "blurTensorsFragmentShaderText", &blurTensorsFragmentShaderText });
    texts.add({ "getTensorsAngleFragmentShaderText", &getTensorsAngleFragmentShaderText });
    return texts;
}

juce::String makeTensorFragmentText(const juce::String& scrambledText)
{
    return swizzleHelpersText + descrambleShaderText(shaderTextKey, scrambledText);
}
