#pragma once

#include <juce_core/juce_core.h>

class SxImageRgbaBytes;

// Shader texts of the stroke filters: orientation-guided smoothing, motion and
// angled blur, Lab conversion, saturation-contrast-gamma, local contrast and
// the two-image composites. Scrambled texts are defined in generated sources
// (readable GLSL in gpu/filters/shaders/); descramble them with
// descrambleShaderText and shaderTextKey.

extern const juce::String anisotropicSmoothFragmentShaderText;
extern const juce::String edgeFlowFragmentShaderText;
extern const juce::String edgeFlowEdgeAwareFragmentShaderText;
extern const juce::String motionBlurKind0FragmentShaderText;
extern const juce::String motionBlurKind1FragmentShaderText;
extern const juce::String motionBlurKind2FragmentShaderText;
extern const juce::String motionBlurKind3FragmentShaderText;
extern const juce::String angledBlurFragmentShaderText;
extern const juce::String rgbToLabFragmentShaderText;
extern const juce::String labToRgbFragmentShaderText;
extern const juce::String saturateContrastGammaFragmentShaderText;

// How the motion blur weights its taps; the number picks the shader text.
enum class GpuMotionBlurWeights
{
    even = 0,       // every tap alike
    tent = 1,       // the centre counting most
    bell = 2,       // a bell of about a third of the reach
    brightTent = 3  // the tent, bright taps counting more
};

// The four motion-blur texts by weights.
extern const juce::String* const motionBlurFragmentShaderTexts[4];

// Every stored scrambled text of these filters, by constant name.
struct SxStrokeScrambledText
{
    const char* constantName;
    const juce::String* scrambledText;
};
juce::Array<SxStrokeScrambledText> getStrokeScrambledShaderTexts();

// Plain texts ------------------------------------------------------------------

// The highp pass-through vertex text of the composites and the local contrast.
extern const juce::String compositeVertexShaderText;
extern const juce::String localContrastVertexShaderText;

extern const juce::String colorConversionFragmentShaderText;
extern const juce::String localContrastFragmentShaderText;
extern const juce::String compositeFragmentShaderText;
extern const juce::String lightenFragmentShaderText;
extern const juce::String overlayFragmentShaderText;
extern const juce::String overlayMultiplyFragmentShaderText;
extern const juce::String vividLightColorBurnFragmentShaderText;
extern const juce::String handTintFragmentShaderText;
extern const juce::String maskBlendFragmentShaderText;

extern const juce::String angledBlurVertexShaderText;

// Numbers written into shader texts --------------------------------------------

// A smoothing length as loop count: truncated toward zero, at least 1
// (7.9 -> "7", 0.4 and -3 -> "1").
juce::String smoothingLengthText(float length);

// Fixed point with two decimals from the float's own value, halves rounded
// away from zero (0.125 -> "0.13", -0.125 -> "-0.13", 2.345 -> "2.35").
juce::String twoDecimalText(float value);

// True when a length may be written into a loop bound: finite and, in size,
// at most the GL texture limit of the current context (16384 when no context
// can be asked). Longer loops would make one draw run for minutes.
bool isUsableShaderLength(float length);

// Smoothing text as initWithOrientation builds it: the descrambled text with
// its length, behind the swizzle and colour-space helpers, with its scale.
juce::String makeSmoothingFragmentText(const juce::String& scrambledText, float length, float documentScale);

// Motion-blur text of the weights (a number outside them is even) and length.
juce::String makeMotionBlurFragmentText(GpuMotionBlurWeights weights, float length);
