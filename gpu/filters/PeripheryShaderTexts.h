#pragma once

#include <juce_core/juce_core.h>

// Shader texts of the noise, multi-pass and edge-guided operations. The
// fragment texts are stored scrambled: they are defined in generated sources
// from the readable GLSL in gpu/filters/shaders/. peripheryFragmentText
// descrambles one and puts swizzleHelpersText before it.

extern const juce::String fractalNoiseFragmentShaderText;
extern const juce::String fractalNoiseApplyFragmentShaderText;
extern const juce::String fractalNoiseApply2FragmentShaderText;

extern const juce::String diffuseFragmentShaderText;
extern const juce::String neighbourPassFragmentShaderText;
extern const juce::String repeatedPassFragmentShaderText;

extern const juce::String edgeJitterFragmentShaderText;
extern const juce::String edgeDiffuseFragmentShaderText;
// Carries "HARD_CODED_LENGTH", the number of steps on each side.
extern const juce::String tensorGuidedFragmentShaderText;

extern const juce::String noiseMapBlurFragmentShaderText;
extern const juce::String noiseMapBlur2FragmentShaderText;
extern const juce::String roughenEdgeFragmentShaderText;

extern const juce::String bumpLightingFragmentShaderText;
extern const juce::String bumpLightingTiledFragmentShaderText;

// The pass-through vertex text of the bump lighting (the default text's).
extern const juce::String bumpLightingVertexShaderText;

// Plain vertex texts of the multi-pass operations.
extern const juce::String samplingVertexShaderText;
extern const juce::String nearbyTexelPrecisionVertexShaderText;

juce::String peripheryFragmentText(const juce::String& scrambledText);

// The tensor-guided text with its step count: max(trunc(length), 1).
juce::String tensorGuidedFragmentText(float length);
