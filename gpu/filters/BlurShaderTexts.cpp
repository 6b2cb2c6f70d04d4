/*
 * Builds the GLSL source of symmetric blurs from lists of tap offsets and weights. The vertex text
 * works out one coordinate pair per offset, and the fragment text reads the centre and those pairs
 * and normalises the sum. Both take their varying names from stepVaryingName, so a program links
 * only if its fragment text asks for no more pairs than its vertex text has offsets. Offsets and
 * weights are written into the source as literals; only the texel size and the optional spread
 * stay uniforms.
 */
#include "gpu/filters/BlurShaderTexts.h"

#include "gpu/filters/ShaderNumberText.h"

namespace blurShaderTextBuilders
{
    // Calls deMultiplyAlpha and preMultiplyAlpha without defining them, so it has to follow the
    // helper text that does. With two taps of weight 1, one opaque red and one fully transparent,
    // the sum is (1, 0, 0, 1) and the division gives full red, not half.
    const char* const alphaWeightedResultText =
        "highp vec4 alphaWeightedTap(highp vec4 sample, highp float weight)\n"
        "{\n"
        "    highp vec4 colour = deMultiplyAlpha(sample);\n"
        "    return vec4(colour.rgb * (weight * colour.a), weight * colour.a);\n"
        "}\n"
        "highp vec4 alphaWeightedResult(highp vec4 weightedSum, highp vec4 centre)\n"
        "{\n"
        "    highp vec3 colour = weightedSum.a > 0.0 ? weightedSum.rgb / weightedSum.a : deMultiplyAlpha(centre).rgb;\n"
        "    return preMultiplyAlpha(vec4(colour, centre.a));\n"
        "}\n";

    // pair counts from 0: pair 0 on the left is "oneStepLeftTextureCoordinate", pair 2 on the
    // right is "threeStepsRightTextureCoordinate". Changing the pattern here changes vertex and
    // fragment texts together.
    juce::String stepVaryingName(int pair, bool left)
    {
        static const char* const counts[] = { "one", "two", "three", "four", "five", "six",
                                              "seven", "eight", "nine", "ten", "eleven", "twelve" };
        const juce::String count = pair >= 0 && pair < 12 ? counts[pair] : juce::String(pair + 1);
        return count + (pair == 0 ? "Step" : "Steps") + (left ? "Left" : "Right") + "TextureCoordinate";
    }

    // With offsets { 1.5 } and "blurSpread", the shader scales the texel offset by blurSpread
    // once, then sets the left varying to the input minus offset * 1.5 and the right one to the
    // input plus it.
    juce::String makeTapVertexText(const juce::Array<float>& offsets, const juce::String& spreadUniform)
    {
        juce::String text;
        text << "attribute vec4 position;\n"
                "attribute vec4 inputTextureCoordinate;\n"
                "uniform highp float texelWidthOffset;\n"
                "uniform highp float texelHeightOffset;\n";
        if (spreadUniform.isNotEmpty())
            text << "uniform highp float " << spreadUniform << ";\n";
        text << "varying highp vec2 centerTextureCoordinate;\n";
        for (int pair = 0; pair < offsets.size(); ++pair)
            text << "varying highp vec2 " << stepVaryingName(pair, true) << ";\n"
                 << "varying highp vec2 " << stepVaryingName(pair, false) << ";\n";

        text << "void main()\n"
                "{\n"
                "    gl_Position = position;\n"
                "    highp vec2 offset = vec2(texelWidthOffset, texelHeightOffset)";
        // The statement is still open at this point; the semicolon appended next closes it with or
        // without the spread factor.
        if (spreadUniform.isNotEmpty())
            text << " * " << spreadUniform;
        text << ";\n"
                "    centerTextureCoordinate = inputTextureCoordinate.xy;\n";
        for (int pair = 0; pair < offsets.size(); ++pair)
        {
            const juce::String offset = formatShaderFloat(offsets[pair]);
            text << "    " << stepVaryingName(pair, true) << " = inputTextureCoordinate.xy - offset * " << offset << ";\n"
                 << "    " << stepVaryingName(pair, false) << " = inputTextureCoordinate.xy + offset * " << offset << ";\n";
        }
        text << "}\n";
        return text;
    }

    // A plain pointer to a literal is set before dynamic initialisation starts, so the header's
    // inline strings can call makeTapFragmentText while they are being built, in whatever order.
    const char* const firstColourComponent = ".g";

    // pairWeights needs an entry for each of the pairCount pairs; every weight applies to both
    // taps of its pair.
    juce::String makeTapFragmentText(int pairCount, float centreWeight, const juce::Array<float>& pairWeights,
                                     bool alphaWeighted, BlurChannels channels)
    {
        juce::String text;
        if (alphaWeighted)
            text << swizzleHelpersText << alphaHelpersText << alphaWeightedResultText;
        else
            text << "precision highp float;\n";

        text << "uniform sampler2D inputImageTexture;\n"
                "varying highp vec2 centerTextureCoordinate;\n";
        for (int pair = 0; pair < pairCount; ++pair)
            text << "varying highp vec2 " << stepVaryingName(pair, true) << ";\n"
                 << "varying highp vec2 " << stepVaryingName(pair, false) << ";\n";

        // Each pair weight counts twice, once per side: centre 0.5 with four pairs of 1 gives 0.5
        // + 8 = 8.5. Only the plain branch divides by this; the alpha-weighted one divides by the
        // weight it sums in the shader.
        float totalWeight = centreWeight;
        for (int pair = 0; pair < pairCount; ++pair)
            totalWeight += 2.0f * pairWeights[pair];

        text << "void main()\n"
                "{\n";
        if (alphaWeighted)
        {
            // The centre texel is kept in a variable because the result needs it again, for its
            // alpha and as the fallback colour when the summed weight is 0.
            text << "    highp vec4 centre = swizzleIn(texture2D(inputImageTexture, centerTextureCoordinate));\n"
                    "    highp vec4 sum = alphaWeightedTap(centre, " << formatShaderFloat(centreWeight) << ");\n";
            for (int pair = 0; pair < pairCount; ++pair)
            {
                const juce::String weight = formatShaderFloat(pairWeights[pair]);
                text << "    sum += alphaWeightedTap(swizzleIn(texture2D(inputImageTexture, " << stepVaryingName(pair, true)
                     << ")), " << weight << ");\n"
                     << "    sum += alphaWeightedTap(swizzleIn(texture2D(inputImageTexture, " << stepVaryingName(pair, false)
                     << ")), " << weight << ");\n";
            }
            text << "    gl_FragColor = swizzleOut(alphaWeightedResult(sum, centre));\n";
        }
        else
        {
            // The plain text needs no swizzle: the same average is applied to each component, so
            // byte order does not affect the result.
            const bool firstColour = channels == BlurChannels::firstColour;
            const juce::String type = firstColour ? "float" : "vec4";
            const juce::String component = firstColour ? firstColourComponent : "";
            text << "    highp " << type << " sum = texture2D(inputImageTexture, centerTextureCoordinate)" << component
                 << " * " << formatShaderFloat(centreWeight) << ";\n";
            for (int pair = 0; pair < pairCount; ++pair)
                text << "    sum += (texture2D(inputImageTexture, " << stepVaryingName(pair, true) << ")" << component
                     << " + texture2D(inputImageTexture, " << stepVaryingName(pair, false) << ")" << component
                     << ") * " << formatShaderFloat(pairWeights[pair]) << ";\n";
            const juce::String result = "sum / " + formatShaderFloat(totalWeight);
            // vec4 of a single number copies it into all four components, so the one-channel blur
            // still fills the whole texel.
            text << "    gl_FragColor = " << (firstColour ? "vec4(" + result + ")" : result) << ";\n";
        }
        text << "}\n";
        return text;
    }
}
