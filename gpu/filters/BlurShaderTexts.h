#pragma once

#include "gpu/ShaderTexts.h"

#include <juce_core/juce_core.h>

// Shader texts of the blur, resize, unsharp-mask and contrast filters (all
// stored plain).
//
// A tap at k is one bilinear read at the centre plus k times the stage's
// texel offset ("texelWidthOffset", "texelHeightOffset"), times the spread
// uniform where the vertex text has one; a tap at k.5 averages two texels.
//
// Plain blur texts average all four bytes alike. Alpha-weighted texts take
// each tap's colour de-multiplied, weight it by w x its alpha, divide by the
// summed w x alpha, keep the centre's alpha and premultiply again: colour =
// sum(w a c) / sum(w a). Straight-alpha colour comes out unchanged where the
// alpha is uniform, and over transparent black, also at the half-texel taps
// where the hardware mixes a colour with its transparent neighbour.

// Which channels a plain blur text averages: all four bytes alike, or the
// first colour channel alone (the lightness of a Lab image), written to all
// four. The second is for a blur of which nothing reads the other channels,
// and does a quarter of the sums. Alpha-weighted texts always take all four.
enum class BlurChannels
{
    all,
    firstColour
};

namespace blurShaderTextBuilders
{
    // Vertex text of taps at plus and minus each offset; spreadUniform empty
    // for none. Varyings "centerTextureCoordinate", "oneStepLeftTextureCoordinate",
    // "oneStepRightTextureCoordinate", "twoStepsLeftTextureCoordinate", ...
    juce::String makeTapVertexText(const juce::Array<float>& offsets, const juce::String& spreadUniform);

    // Centre x centreWeight plus each pair of taps x its weight, divided by the
    // total weight; plain (of the given channels) or alpha-weighted.
    juce::String makeTapFragmentText(int pairCount, float centreWeight, const juce::Array<float>& pairWeights,
                                     bool alphaWeighted, BlurChannels channels = BlurChannels::all);

    // The texture component of the image's first colour channel (its bytes
    // are A, R, G, B): ".g".
    extern const char* const firstColourComponent;

    juce::String stepVaryingName(int pair, bool left);

    // alphaWeightedTap (weight x alpha times the de-multiplied colour, and
    // weight x alpha) and alphaWeightedResult (the weighted colour with the
    // centre's alpha, premultiplied; a sum without weight keeps the centre).
    extern const char* const alphaWeightedResultText;
}

inline const juce::String fractionalBoxVertexShaderText {
    "attribute vec4 position;\n"
    "attribute vec4 inputTextureCoordinate;\n"
    "uniform highp float texelWidthOffset;\n"
    "uniform highp float texelHeightOffset;\n"
    "uniform highp float blurSize;\n"
    "varying highp vec2 centerTextureCoordinate;\n"
    "varying highp vec2 oneStepLeftTextureCoordinate;\n"
    "varying highp vec2 oneStepRightTextureCoordinate;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = position;\n"
    "    highp vec2 offset = vec2(texelWidthOffset, texelHeightOffset) * blurSize;\n"
    "    centerTextureCoordinate = inputTextureCoordinate.xy;\n"
    "    oneStepLeftTextureCoordinate = inputTextureCoordinate.xy - offset;\n"
    "    oneStepRightTextureCoordinate = inputTextureCoordinate.xy + offset;\n"
    "}\n"
};

// Centre x 0.2, before and after x 0.4 each.
inline const juce::String fractionalBoxFragmentShaderText {
    blurShaderTextBuilders::makeTapFragmentText(1, 0.2f, { 0.4f }, false)
};
inline const juce::String fractionalBoxAlphaFragmentShaderText {
    blurShaderTextBuilders::makeTapFragmentText(1, 0.2f, { 0.4f }, true)
};
inline const juce::String fractionalBoxFirstColourFragmentShaderText {
    blurShaderTextBuilders::makeTapFragmentText(1, 0.2f, { 0.4f }, false, BlurChannels::firstColour)
};

// Taps at 1.5, 3.5, 5.5 and 7.5 x "blurSpread"; centre 0.5, taps 1, divided by 8.5.
inline const juce::String box8VertexShaderText {
    blurShaderTextBuilders::makeTapVertexText({ 1.5f, 3.5f, 5.5f, 7.5f }, "blurSpread")
};
inline const juce::String box8FragmentShaderText {
    blurShaderTextBuilders::makeTapFragmentText(4, 0.5f, { 1.0f, 1.0f, 1.0f, 1.0f }, false)
};
inline const juce::String box8AlphaFragmentShaderText {
    blurShaderTextBuilders::makeTapFragmentText(4, 0.5f, { 1.0f, 1.0f, 1.0f, 1.0f }, true)
};
inline const juce::String box8FirstColourFragmentShaderText {
    blurShaderTextBuilders::makeTapFragmentText(4, 0.5f, { 1.0f, 1.0f, 1.0f, 1.0f }, false, BlurChannels::firstColour)
};

// Taps at 1.5 .. 11.5 (no spread); centre 0.5, taps 1, divided by 12.5.
inline const juce::String box12VertexShaderText {
    blurShaderTextBuilders::makeTapVertexText({ 1.5f, 3.5f, 5.5f, 7.5f, 9.5f, 11.5f }, {})
};
inline const juce::String box12FragmentShaderText {
    blurShaderTextBuilders::makeTapFragmentText(6, 0.5f, { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f }, false)
};
inline const juce::String box12AlphaFragmentShaderText {
    blurShaderTextBuilders::makeTapFragmentText(6, 0.5f, { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f }, true)
};
inline const juce::String box12FirstColourFragmentShaderText {
    blurShaderTextBuilders::makeTapFragmentText(6, 0.5f, { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f }, false,
                                                BlurChannels::firstColour)
};

inline const juce::String resizeVertexShaderText {
    "attribute vec4 position;\n"
    "attribute vec4 inputTextureCoordinate;\n"
    "varying highp vec2 textureCoordinate;\n"
    "void main()\n"
    "{\n"
    "    gl_Position = position;\n"
    "    textureCoordinate = inputTextureCoordinate.xy;\n"
    "}\n"
};

// The source texture sampled across the whole output; the texture's own
// filtering (nearest or linear) does the resampling.
inline const juce::String resizeFragmentShaderText {
    swizzleHelpersText
    + "varying highp vec2 textureCoordinate;\n"
      "uniform sampler2D inputImageTexture;\n"
      "uniform sampler2D srcImageTexture;\n"
      "uniform highp float texelWidth;\n"
      "uniform highp float texelHeight;\n"
      "uniform highp float srcWidth;\n"
      "uniform highp float srcHeight;\n"
      "uniform highp float scale;\n"
      "uniform int resizeType;\n"
      "void main()\n"
      "{\n"
      "    gl_FragColor = texture2D(srcImageTexture, textureCoordinate);\n"
      "}\n"
};

// sharp + (sharp - blurred) x "intensity", alpha kept, clamped to 0..1.
inline const juce::String unsharpMaskFragmentShaderText {
    swizzleHelpersText
    + "varying highp vec2 textureCoordinate;\n"
      "varying highp vec2 textureCoordinate2;\n"
      "uniform sampler2D inputImageTexture;\n"
      "uniform sampler2D inputImageTexture2;\n"
      "uniform highp float intensity;\n"
      "void main()\n"
      "{\n"
      "    highp vec4 sharp = swizzleIn(texture2D(inputImageTexture, textureCoordinate));\n"
      "    highp vec3 blurred = swizzleIn(texture2D(inputImageTexture2, textureCoordinate2)).rgb;\n"
      "    gl_FragColor = swizzleOut(clamp(vec4(sharp.rgb + (sharp.rgb - blurred) * intensity, sharp.a), 0.0, 1.0));\n"
      "}\n"
};

// As the unsharp mask with one factor per colour.
inline const juce::String unsharpMaskChannelFragmentShaderText {
    swizzleHelpersText
    + "varying highp vec2 textureCoordinate;\n"
      "varying highp vec2 textureCoordinate2;\n"
      "uniform sampler2D inputImageTexture;\n"
      "uniform sampler2D inputImageTexture2;\n"
      "uniform highp float intensityRed;\n"
      "uniform highp float intensityGreen;\n"
      "uniform highp float intensityBlue;\n"
      "void main()\n"
      "{\n"
      "    highp vec4 sharp = swizzleIn(texture2D(inputImageTexture, textureCoordinate));\n"
      "    highp vec3 blurred = swizzleIn(texture2D(inputImageTexture2, textureCoordinate2)).rgb;\n"
      "    highp vec3 intensity = vec3(intensityRed, intensityGreen, intensityBlue);\n"
      "    gl_FragColor = swizzleOut(clamp(vec4(sharp.rgb + (sharp.rgb - blurred) * intensity, sharp.a), 0.0, 1.0));\n"
      "}\n"
};

// rgb = (rgb - 0.5) x "contrast" + 0.5, alpha kept; the 8-bit target clamps.
inline const juce::String contrastFragmentShaderText {
    swizzleHelpersText
    + "varying highp vec2 textureCoordinate;\n"
      "uniform sampler2D inputImageTexture;\n"
      "uniform highp float contrast;\n"
      "void main()\n"
      "{\n"
      "    highp vec4 colour = swizzleIn(texture2D(inputImageTexture, textureCoordinate));\n"
      "    gl_FragColor = swizzleOut(vec4((colour.rgb - vec3(0.5)) * contrast + vec3(0.5), colour.a));\n"
      "}\n"
};
