/*
 * Generates box blur shaders with the kernel and spread written in as constants. initWithBlurSize
 * stores the settings, has both texts written from them and gives the same pair to both stages.
 * kernelForBlurSize serves the fragment text and reachFor alike, so the reported reach follows the
 * taps that are drawn. A later change of size, spread or channels reaches the shader when
 * initWithBlurSize runs again.
 */
#include "gpu/filters/GPUImageBoxBlur.h"

#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/ShaderTexts.h"
#include "gpu/filters/BlurShaderTexts.h"
#include "gpu/filters/ShaderNumberText.h"

#include <algorithm>
#include <cmath>

GPUImageBoxBlur::Kernel GPUImageBoxBlur::kernelForBlurSize(float size)
{
    Kernel kernel;
    // A size of 0 or below has no pairs and total weight 0.5: the centre alone.
    kernel.halfTaps = std::max(std::min(size, 12.0f), 0.0f) * 0.5f;
    // Size 5 gives 2.5 half taps, 3 pairs, a last weight of 1 - (3 - 2.5) = 0.5 and a total of 0.5
    // + 4 + 1 = 5.5. From size 12 upwards it stays at 6 full pairs and 12.5.
    kernel.pairCount = (int) std::ceil(kernel.halfTaps);
    kernel.lastPairWeight = 1.0f - ((float) kernel.pairCount - kernel.halfTaps);
    // With no pairs the last weight is 1, so the -2 and +2 cancel and 0.5 remains.
    kernel.totalWeight = 0.5f + 2.0f * (float) (kernel.pairCount - 1) + 2.0f * kernel.lastPairWeight;
    return kernel;
}

bool GPUImageBoxBlur::initWithBlurSize(float size, float spread, int iterationCount, bool alpha)
{
    if (! std::isfinite(size) || ! std::isfinite(spread))
    {
        logGpuFailure("box blur refused a size or spread that is not a number");
        return false;
    }

    // The text builders read these members, so they must be stored before the texts are made.
    blurSize = size;
    blurSpread = spread;
    iterations = iterationCount;
    alphaWeighted = alpha;

    const juce::String vertexText = makeVertexShaderText();
    const juce::String fragmentText = makeFragmentShaderText();
    return initWithTwoStages(vertexText, fragmentText, vertexText, fragmentText);
}

double GPUImageBoxBlur::reachFor(float size, float spread, int runs)
{
    const auto kernel = kernelForBlurSize(size);
    // The last pair sits at 2 (n - 1) + 1.5 = 2 n - 0.5 texels. Size 5 at spread 1 gives 5.5,
    // rounded up to 6, which beats the 5 of size x spread; three runs reach 18. At size 20 the
    // taps stop at 12 and the 20 wins.
    const double tapReach = std::ceil((2.0 * kernel.pairCount - 0.5) * (double) spread);
    const double perRun = std::max(tapReach, std::ceil((double) size * (double) spread));
    return perRun * (double) std::max(runs, 1);
}

juce::String GPUImageBoxBlur::makeVertexShaderText() const
{
    const juce::String spread = formatShaderFloat(blurSpread);
    juce::String text;
    text << "attribute vec4 position;\n"
            "attribute vec4 inputTextureCoordinate;\n"
            "uniform highp float texelWidthOffset;\n"
            "uniform highp float texelHeightOffset;\n"
            "varying highp vec2 centerTextureCoordinate;\n"
            "varying highp vec2 texelOffset;\n"
            "void main()\n"
            "{\n"
            "    gl_Position = position;\n"
            "    centerTextureCoordinate = inputTextureCoordinate.xy;\n"
            "    texelOffset = vec2(texelWidthOffset * " << spread << ", texelHeightOffset * " << spread << ");\n"
            "}\n";
    return text;
}

juce::String GPUImageBoxBlur::makeFragmentShaderText() const
{
    const Kernel kernel = kernelForBlurSize(blurSize);

    juce::String text = swizzleHelpersText;
    if (alphaWeighted)
        text << alphaHelpersText << "precision highp float;\n" << blurShaderTextBuilders::alphaWeightedResultText;

    text << "uniform sampler2D inputImageTexture;\n"
            "varying highp vec2 centerTextureCoordinate;\n"
            "varying highp vec2 texelOffset;\n"
            "void main()\n"
            "{\n";

    // Alpha weighting takes precedence: the first-colour setting is ignored with it, since the
    // weighting needs whole samples.
    const bool firstColour = ! alphaWeighted && channels == BlurChannels::firstColour;
    const juce::String component = firstColour ? blurShaderTextBuilders::firstColourComponent : "";
    if (alphaWeighted)
        text << "    highp vec4 centre = swizzleIn(texture2D(inputImageTexture, centerTextureCoordinate));\n"
                "    highp vec4 fragmentColor = alphaWeightedTap(centre, 0.5);\n";
    else
        text << "    highp " << (firstColour ? "float" : "vec4")
             << " fragmentColor = texture2D(inputImageTexture, centerTextureCoordinate)" << component << " * 0.5;\n";

    for (int pair = 0; pair < kernel.pairCount; ++pair)
    {
        // At spread 1 with linear filtering, a tap at 1.5 reads midway between texels 1 and 2, so
        // weight 1 gives each of them 0.5, the same as the centre.
        const juce::String offset = formatShaderFloat(2.0f * (float) pair + 1.5f);
        // The fraction lets the blur grow smoothly: size 4 has two full pairs, and 4.5 adds a
        // third at weight 0.25.
        const juce::String weight = formatShaderFloat(pair < kernel.pairCount - 1 ? 1.0f : kernel.lastPairWeight);
        const juce::String before = "texture2D(inputImageTexture, centerTextureCoordinate - texelOffset * " + offset + ")";
        const juce::String after = "texture2D(inputImageTexture, centerTextureCoordinate + texelOffset * " + offset + ")";
        if (alphaWeighted)
            text << "    fragmentColor += alphaWeightedTap(swizzleIn(" << before << "), " << weight << ");\n"
                 << "    fragmentColor += alphaWeightedTap(swizzleIn(" << after << "), " << weight << ");\n";
        else
            text << "    fragmentColor += (" << before << component << " + " << after << component << ") * " << weight
                 << ";\n";
    }

    // The weighted sum goes on together with the unweighted centre sample; totalWeight is used in
    // the plain branch alone.
    if (alphaWeighted)
        text << "    gl_FragColor = swizzleOut(alphaWeightedResult(fragmentColor, centre));\n";
    else
    {
        // Dividing by the sum of the weights leaves a flat area unchanged. The first-colour result
        // is one float, copied to all four channels, alpha included.
        const juce::String result = "fragmentColor / " + formatShaderFloat(kernel.totalWeight);
        text << "    gl_FragColor = " << (firstColour ? "vec4(" + result + ")" : result) << ";\n";
    }
    text << "}\n";
    return text;
}
