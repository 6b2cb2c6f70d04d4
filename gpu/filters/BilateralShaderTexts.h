#pragma once

#include <juce_core/juce_core.h>

// Shader texts of the bilateral filters. The fragment texts begin with the
// swizzle helpers. Every weight is a Gaussian of the offset (the domain term,
// sigma 18 texels) times a Gaussian of the value difference (the range term,
// "range_sigma").

// Pass-through vertex text of the whole family: "position" and
// "inputTextureCoordinate" in, lowp "textureCoordinate" out.
extern const juce::String bilateralVertexShaderText;

// One axis of the separable filter: 2 "radius" + 1 samples spaced
// "blurMultiply" texel offsets ("texelWidthOffset", "texelHeightOffset") apart;
// the range term per channel. Opaque result.
extern const juce::String bilateralFragmentShaderText;

// A fixed 26 x 26 window, samples "blurMultiply" texels ("texelWidth",
// "texelHeight") apart; "radius" and "filterPass" are declared and not read.
extern const juce::String singlePassBilateralFragmentShaderText;

// The same window, whose range term compares alpha; the result can only
// darken the centre (per channel the smaller of the mean and the centre) and
// keeps the centre's alpha.
extern const juce::String bilateralEdgeFragmentShaderText;
