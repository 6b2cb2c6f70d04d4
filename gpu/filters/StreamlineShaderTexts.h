#pragma once

#include <juce_core/juce_core.h>

// Shader texts of the rotating streamline filters. The fragment texts carry
// the token "HARD_CODED_LENGTH", the loop bound, replaced by a float literal
// before they are built; the swizzle helpers go in front of them.
//
// The tensor texture holds an orientation image: its A byte the x and its R
// byte the y of a direction, each 128 + 64 x value, so that after swizzleIn
// u = (a - 0.5) x 4 and v = (r - 0.5) x 4.

// Pass-through vertex text with highp coordinates.
extern const juce::String streamlineVertexShaderText;

// One rotation of the multi-pass smoothing: traces the streamline from the
// pixel through the tensor texture over "srcImageTexture" (whose alpha scales
// the length) and folds its mean into the running mean of the passes before
// ("inputImageTexture"): previous + (mean - previous) / (passIndex + 1).
// Opaque result.
extern const juce::String anisotropicFragmentShaderText;

// One pass over the input itself, each direction turned by "startAngle"
// (radians); the input's alpha scales the length. Opaque result.
extern const juce::String anisotropicSinglePassFragmentShaderText;

// A value as GLSL float literal: at most six significant digits, no trailing
// zeros, ".0" when there is no decimal point (7.0710678 -> "7.07107", 1 ->
// "1.0"), whatever the locale.
juce::String streamlineFloatLiteral(float value);
