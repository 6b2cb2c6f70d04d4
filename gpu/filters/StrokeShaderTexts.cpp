/*
 * Supplies the GLSL source for smoothing, blurring and compositing strokes. Plain texts are joined
 * once, when the globals are constructed, from shared string pieces, with the swizzle helpers in
 * front wherever colours are read. Scrambled texts stay scrambled in their globals; the two make
 * functions descramble one on request, write numbers over its tokens and put the helper texts in
 * front. The number formatters decide how those values look in the source. Only
 * isUsableShaderLength touches the shared GL context.
 */
#include "gpu/filters/StrokeShaderTexts.h"

#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/ShaderTexts.h"

#include <cmath>
#include <limits>

// Indexed by the numeric value of GpuMotionBlurWeights in makeMotionBlurFragmentText, so the order
// here must follow the kind numbers. It holds addresses, so no text is copied.
const juce::String* const motionBlurFragmentShaderTexts[4] = {
    &motionBlurKind0FragmentShaderText, &motionBlurKind1FragmentShaderText,
    &motionBlurKind2FragmentShaderText, &motionBlurKind3FragmentShaderText
};

// Pairs each scrambled text with its own identifier. The entries point at the globals, which are
// still scrambled, so a reader has to descramble what it gets.
juce::Array<SxStrokeScrambledText> getStrokeScrambledShaderTexts()
{
    juce::Array<SxStrokeScrambledText> texts;
    texts.add({ "anisotropicSmoothFragmentShaderText", &anisotropicSmoothFragmentShaderText });
    texts.add({ "edgeFlowFragmentShaderText", &edgeFlowFragmentShaderText });
    texts.add({ "edgeFlowEdgeAwareFragmentShaderText", &edgeFlowEdgeAwareFragmentShaderText });
    texts.add({ "motionBlurKind0FragmentShaderText", &motionBlurKind0FragmentShaderText });
    texts.add({ "motionBlurKind1FragmentShaderText", &motionBlurKind1FragmentShaderText });
    texts.add({ "motionBlurKind2FragmentShaderText", &motionBlurKind2FragmentShaderText });
    texts.add({ "motionBlurKind3FragmentShaderText", &motionBlurKind3FragmentShaderText });
    texts.add({ "angledBlurFragmentShaderText", &angledBlurFragmentShaderText });
    texts.add({ "rgbToLabFragmentShaderText", &rgbToLabFragmentShaderText });
    texts.add({ "labToRgbFragmentShaderText", &labToRgbFragmentShaderText });
    texts.add({ "saturateContrastGammaFragmentShaderText", &saturateContrastGammaFragmentShaderText });
    return texts;
}

// Plain texts ------------------------------------------------------------------

namespace
{
    // Passes the position through untransformed, so vertices must arrive in clip space already.
    const char* const highpPassThroughVertexText =
        "precision highp float; precision highp int;\n"
        "attribute vec4 position;\n"
        "attribute vec2 inputTextureCoordinate;\n"
        "varying highp vec2 textureCoordinate;\n"
        "void main()\n"
        "{\n"
        "    gl_Position = position;\n"
        "    textureCoordinate = inputTextureCoordinate.xy;\n"
        "}\n";

    // Declarations every composite text shares; base and over are the two
    // colours at the coordinate, in R, G, B, A order.
    const char* const compositeHead =
        "precision highp int;\n"
        "varying highp vec2 textureCoordinate;\n"
        "uniform sampler2D inputImageTexture;\n"
        "uniform sampler2D srcImageTexture;\n"
        "uniform highp float texelWidth;\n"
        "uniform highp float texelHeight;\n"
        "uniform highp float srcWidth;\n"
        "uniform highp float srcHeight;\n"
        "uniform highp float strength;\n";

    // Opens main in the blend texts. The pieces after it rely on base, over and s, and must not
    // declare those names again in the same scope.
    const char* const readBaseAndOver =
        "    highp vec4 base = swizzleIn(texture2D(inputImageTexture, textureCoordinate));\n"
        "    highp vec4 over = swizzleIn(texture2D(srcImageTexture, textureCoordinate));\n"
        "    highp float s = strength;\n";

    // Needs readBaseAndOver before it and leaves the full-strength overlay in v, with the alpha of
    // base. Each channel is chosen separately: lessThan gives 1 for a base below 0.5, which makes
    // mix pick low. With over 0.6, base 0.25 gives 2 x 0.25 x 0.6 = 0.3 and base 0.75 gives 1 - 2
    // x 0.4 x 0.25 = 0.8. Both formulas give over at base 0.5, so there is no jump.
    const char* const overlayOfBaseAndOver =
        "    highp vec3 low = 2.0 * base.rgb * over.rgb;\n"
        "    highp vec3 high = 1.0 - 2.0 * (1.0 - over.rgb) * (1.0 - base.rgb);\n"
        "    highp vec4 v = vec4(mix(high, low, vec3(lessThan(base.rgb, vec3(0.5)))), base.a);\n";

    // Wraps a body in main. Helpers and declarations come first because GLSL needs a name declared
    // before its use. The shared head sets a default precision for int alone, so bodies write
    // highp on each float they declare.
    juce::String compositeText(const juce::String& body, const juce::String& extraDeclarations = {})
    {
        return swizzleHelpersText + compositeHead + extraDeclarations + "void main()\n{\n" + body + "}\n";
    }
}

const juce::String compositeVertexShaderText { highpPassThroughVertexText };
const juce::String localContrastVertexShaderText { highpPassThroughVertexText };

// Does no colour arithmetic of its own; any change between input and output comes from the two
// swizzle helpers.
const juce::String colorConversionFragmentShaderText {
    swizzleHelpersText
    + "varying highp vec2 textureCoordinate;\n"
      "uniform sampler2D inputImageTexture;\n"
      "void main()\n"
      "{\n"
      "    gl_FragColor = swizzleOut(swizzleIn(texture2D(inputImageTexture, textureCoordinate)));\n"
      "}\n"
};

// Pushes each channel away from its blurred value: sharp 0.6, blurred 0.5 and intensity 0.5 give
// 0.65. Intensity 0 leaves the colour alone, and a negative one moves it towards the blur. Alpha
// is taken from the sharp input.
const juce::String localContrastFragmentShaderText {
    swizzleHelpersText
    + "varying highp vec2 textureCoordinate;\n"
      "uniform sampler2D inputImageTexture;\n"
      "uniform sampler2D srcImageTexture;\n"
      "uniform highp float texelWidth;\n"
      "uniform highp float texelHeight;\n"
      "uniform highp float srcWidth;\n"
      "uniform highp float srcHeight;\n"
      "uniform highp float intensity;\n"
      "void main()\n"
      "{\n"
      "    highp vec4 sharp = swizzleIn(texture2D(inputImageTexture, textureCoordinate));\n"
      "    highp vec3 blurred = swizzleIn(texture2D(srcImageTexture, textureCoordinate)).rgb;\n"
      "    gl_FragColor = swizzleOut(vec4(sharp.rgb + (sharp.rgb - blurred) * intensity, sharp.a));\n"
      "}\n"
};

// Samples no texture and skips swizzleOut, so the result depends on neither the inputs nor the
// strength.
const juce::String compositeFragmentShaderText {
    compositeText("    gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0);\n")
};

// Strength dims over before the comparison: base 0.4 against over 0.8 at strength 0.25 compares
// 0.4 with 0.2 and keeps base. The second mix returns over itself where its alpha is 0 and the
// lightened colour where it is 1.
const juce::String lightenFragmentShaderText {
    compositeText(juce::String(readBaseAndOver)
                  + "    highp vec4 t = vec4(max(base.rgb, over.rgb * s), over.a);\n"
                    "    gl_FragColor = swizzleOut(mix(t, over, 1.0 - over.a));\n")
};

const juce::String overlayFragmentShaderText {
    compositeText(juce::String(readBaseAndOver) + overlayOfBaseAndOver
                  + "    gl_FragColor = swizzleOut(v * s + base * (1.0 - s));\n")
};

// Strength acts twice, before and after the multiplication. With base 0.5, over 0.6 and strength
// 0.5, the overlay 0.6 is eased to 0.55, multiplied to 0.33, then mixed with base to 0.415. The
// product also covers alpha.
const juce::String overlayMultiplyFragmentShaderText {
    compositeText(juce::String(readBaseAndOver) + overlayOfBaseAndOver
                  + "    v = (v * s + base * (1.0 - s)) * over;\n"
                    "    gl_FragColor = swizzleOut(base * (1.0 - s) + v * s);\n")
};

// Over values of exactly 0 or 1 divide by zero; what the target then holds is the GPU's.
const juce::String vividLightColorBurnFragmentShaderText {
    compositeText(juce::String(readBaseAndOver)
                  + "    highp vec3 burn = 1.0 - (1.0 - base.rgb) / (2.0 * over.rgb);\n"
                    "    highp vec3 dodge = base.rgb / (1.0 - 2.0 * (over.rgb - 0.5));\n"
                    "    highp vec3 c = mix(dodge, burn, vec3(lessThan(over.rgb, vec3(0.5))));\n"
                    "    highp vec4 v = vec4(c, base.a) * s + base * (1.0 - s);\n"
                    "    v = 1.0 - (1.0 - v) / over;\n"
                    "    gl_FragColor = swizzleOut(base * (1.0 - s) + v * s);\n")
};

// Uses the mean of the base channels as a tone: 0 gives black, 0.5 the pure over colour and 1
// white. A mean of 0.25 is halfway from black to over, and 0.75 halfway from over to white. The
// tint is then weighted by over's alpha times strength.
const juce::String handTintFragmentShaderText {
    compositeText(juce::String(readBaseAndOver)
                  + "    highp float amount = (base.r + base.g + base.b) / 3.0;\n"
                    "    highp vec4 t;\n"
                    "    if (amount <= 0.5)\n"
                    "        t = mix(vec4(0.0, 0.0, 0.0, 1.0), over, amount / 0.5);\n"
                    "    else\n"
                    "        t = mix(vec4(1.0, 1.0, 1.0, 1.0), over, 1.0 - (amount - 0.5) / 0.5);\n"
                    "    t.a = over.a;\n"
                    "    highp vec4 result = mix(base, t, over.a * s);\n"
                    "    result.a = base.a + 1.0 - t.a;\n"
                    "    gl_FragColor = swizzleOut(result);\n")
};

// The mask's red channel holds back over: red 0.5 at strength 0.5 gives 0.75 of over and 0.25 of
// base. Strength 0 therefore shows over everywhere, not base.
const juce::String maskBlendFragmentShaderText {
    compositeText(juce::String(readBaseAndOver)
                      + "    highp vec4 m = swizzleIn(texture2D(maskImageTexture, textureCoordinate));\n"
                        "    gl_FragColor = swizzleOut(mix(base, over, 1.0 - m.r * s));\n",
                  "uniform sampler2D maskImageTexture;\n")
};

// Computes the sample positions per vertex, as mirrored pairs around the centre. rotatedStep
// multiplies only the width offset by factor, applies blurSpread to both offsets and then rotates.
// With a height offset of 0, a quarter turn takes (x, 0) to (0, -x).
const juce::String angledBlurVertexShaderText {
    "attribute highp vec4 position;\n"
    "attribute highp vec4 inputTextureCoordinate;\n"
    "uniform highp float texelWidthOffset;\n"
    "uniform highp float texelHeightOffset;\n"
    "uniform highp float blurSpread;\n"
    "uniform highp float angle;\n"
    "varying highp vec2 centerTextureCoordinate;\n"
    "varying highp vec2 oneStepLeftTextureCoordinate;\n"
    "varying highp vec2 oneStepRightTextureCoordinate;\n"
    "varying highp vec2 twoStepsLeftTextureCoordinate;\n"
    "varying highp vec2 twoStepsRightTextureCoordinate;\n"
    "varying highp vec2 threeStepsLeftTextureCoordinate;\n"
    "varying highp vec2 threeStepsRightTextureCoordinate;\n"
    "varying highp vec2 fourStepsLeftTextureCoordinate;\n"
    "varying highp vec2 fourStepsRightTextureCoordinate;\n"
    "highp vec2 rotatedStep(highp float factor, highp float c, highp float s)\n"
    "{\n"
    "    highp vec2 v = vec2(factor * texelWidthOffset, texelHeightOffset) * blurSpread;\n"
    "    return vec2(v.x * c + v.y * s, -v.x * s + v.y * c);\n"
    "}\n"
    "void main()\n"
    "{\n"
    "    gl_Position = position;\n"
    "    highp float c = cos(angle);\n"
    "    highp float s = sin(angle);\n"
    "    highp vec2 one = rotatedStep(1.5, c, s);\n"
    "    highp vec2 two = rotatedStep(3.5, c, s);\n"
    "    highp vec2 three = rotatedStep(5.5, c, s);\n"
    "    highp vec2 four = rotatedStep(7.5, c, s);\n"
    "    centerTextureCoordinate = inputTextureCoordinate.xy;\n"
    "    oneStepLeftTextureCoordinate = inputTextureCoordinate.xy - one;\n"
    "    oneStepRightTextureCoordinate = inputTextureCoordinate.xy + one;\n"
    "    twoStepsLeftTextureCoordinate = inputTextureCoordinate.xy - two;\n"
    "    twoStepsRightTextureCoordinate = inputTextureCoordinate.xy + two;\n"
    "    threeStepsLeftTextureCoordinate = inputTextureCoordinate.xy - three;\n"
    "    threeStepsRightTextureCoordinate = inputTextureCoordinate.xy + three;\n"
    "    fourStepsLeftTextureCoordinate = inputTextureCoordinate.xy - four;\n"
    "    fourStepsRightTextureCoordinate = inputTextureCoordinate.xy + four;\n"
    "}\n"
};

// Numbers written into shader texts --------------------------------------------

juce::String smoothingLengthText(float length)
{
    const double truncated = std::trunc((double) length);
    // Negated so that NaN, for which every comparison is false, also ends up as "1", like zero,
    // negative values and fractions below 1. 7.9 becomes "7".
    if (! (truncated >= 1.0))
        return "1";
    return juce::String((juce::int64) truncated);
}

// Assembled from integers, so there are exactly two decimals and a point: 0.05 gives "0.05" and
// -1.256 gives "-1.26".
juce::String twoDecimalText(float value)
{
    if (! std::isfinite(value))
        return "0.00";
    const double hundredths = std::round((double) value * 100.0); // halves away from zero
    // The sign is read after rounding, so -0.001 is written "0.00" without a minus.
    const bool negative = hundredths < 0.0;
    const juce::int64 magnitude = (juce::int64) std::fabs(hundredths);
    const juce::int64 fraction = magnitude % 100;
    return (negative ? "-" : "") + juce::String(magnitude / 100) + "." + (fraction < 10 ? "0" : "")
           + juce::String(fraction);
}

// Judges magnitude alone: zero passes, and a negative length is treated like its positive
// counterpart.
bool isUsableShaderLength(float length)
{
    if (! std::isfinite(length))
        return false;
    int limit = 0;
    // The context is released only if it was made current; otherwise limit stays 0.
    if (makeSharedGLContextCurrent())
    {
        limit = queryMaxTextureSize();
        releaseSharedGLContext();
    }
    // Keeps the check working without a context or a usable query result.
    if (limit <= 0)
        limit = 16384;
    return std::fabs(length) <= (float) limit;
}

juce::String makeSmoothingFragmentText(const juce::String& scrambledText, float length, float documentScale)
{
    // The token can only be found once the text is descrambled, so the replacement has to follow
    // that step.
    const juce::String fragment = descrambleShaderText(shaderTextKey, scrambledText)
                                      .replace("HARD_CODED_LENGTH", smoothingLengthText(length));
    // Runs on the joined text, so DOC_SCALE is filled in within the helper texts too, unlike the
    // length token.
    return (swizzleHelpersText + colourSpaceHelpersText + fragment).replace("DOC_SCALE", twoDecimalText(documentScale));
}

juce::String makeMotionBlurFragmentText(GpuMotionBlurWeights weights, float length)
{
    const int kind = (int) weights;
    // A value outside 1 to 3 falls back to kind 0, which keeps the table index in range.
    const juce::String& scrambled = *motionBlurFragmentShaderTexts[kind >= 1 && kind <= 3 ? kind : 0];
    // Here the length keeps its sign and two decimals, so 12 is written "12.00", a float literal,
    // where the smoothing text gets a whole number.
    const juce::String fragment = descrambleShaderText(shaderTextKey, scrambled)
                                      .replace("HARD_CODED_LENGTH", twoDecimalText(length));
    return swizzleHelpersText + colourSpaceHelpersText + fragment;
}
