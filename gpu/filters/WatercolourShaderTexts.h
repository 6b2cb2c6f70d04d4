#pragma once

#include <juce_core/juce_core.h>

// Shader texts of the watercolour region masks and the wet paint. The plain
// texts begin with swizzleHelpersText; the scrambled ones are defined in
// generated sources (readable GLSL in gpu/filters/shaders/) and are
// descrambled with descrambleShaderText and shaderTextKey.

// The pixels whose alpha (the region number / 255) is within 0.0025 of
// "colorID" become white (1, 1, 1, 1), all others black.
extern const juce::String watercolourInfuseFragmentShaderText;

// The region marks: "inputImageTexture" the mark (unit 0), "accumulateTexture"
// the other accumulation buffer (unit 4), read at the texture coordinate
// scaled by "adjustedFBOWidth", "adjustedFBOHeight". Where the mark's r is
// above 0.5 the all-channel mark writes tone ("perceivedColor"), region
// ("colorID") and edge tone; the edge mark only the edge tone; the rough mark
// tone and region where r is above 0.5 and edge tone where b is.
extern const juce::String regionMarkAllFragmentShaderText;
extern const juce::String regionMarkEdgeFragmentShaderText;
extern const juce::String regionMarkRoughFragmentShaderText;

// Scrambled: the two roughen passes (go after swizzleHelpersText).
extern const juce::String watercolourRoughenEdgeFragmentShaderText;
extern const juce::String watercolourRoughenEdge2FragmentShaderText;

// Scrambled: the wet sheet's fill, outline and flow passes. Fill and outline
// go after swizzleHelpersText; the flow after swizzleHelpersText and
// colourSpaceHelpersText, with "HARD_CODED_LENGTH" replaced by its step count.
extern const juce::String wetFillFragmentShaderText;
extern const juce::String wetOutlineFragmentShaderText;
extern const juce::String wetFlowFragmentShaderText;

// Every scrambled text above and the three shadow texts, by constant name.
struct SxWatercolourScrambledText
{
    const char* constantName;
    const juce::String* scrambledText;
};
juce::Array<SxWatercolourScrambledText> getWatercolourScrambledShaderTexts();
