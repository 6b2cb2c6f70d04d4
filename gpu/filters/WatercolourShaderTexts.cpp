/*
 * Builds the plain region-mask and region-mark fragment texts while static objects are
 * initialized, and lists the scrambled wet-paint, roughen and shadow texts by constant name. The
 * three mark texts share one frame, regionMarkText, and differ in the statements spliced into it.
 * Since the plain texts copy swizzleHelpersText when they are built, that string has to be
 * constructed before them.
 */
#include "gpu/filters/WatercolourShaderTexts.h"

#include "gpu/ShaderTexts.h"
#include "gpu/filters/GPUImageRenderShadowPaper.h"

const juce::String watercolourInfuseFragmentShaderText {
    swizzleHelpersText
    + "varying highp vec2 textureCoordinate;\n"
      "uniform sampler2D inputImageTexture;\n"
      "uniform highp float colorID;\n"
      "void main()\n"
      "{\n"
      "    highp float id = swizzleIn(texture2D(inputImageTexture, textureCoordinate)).a;\n"
      "    highp float d = abs(id - colorID) < 0.0025 ? 1.0 : 0.0;\n"
      "    gl_FragColor = swizzleOut(vec4(d, d, d, 1.0));\n"
      "}\n"
};

namespace
{
    // The marking is GLSL that may read the mark m and change a, the accumulated pixel, so those
    // names are a contract with the callers. Channels it leaves alone pass through from the other
    // buffer; alpha is written as 1.
    juce::String regionMarkText(const char* marking)
    {
        return swizzleHelpersText
               + "varying highp vec2 textureCoordinate;\n"
                 "uniform sampler2D inputImageTexture;\n"
                 "uniform sampler2D accumulateTexture;\n"
                 "uniform highp float texelWidth;\n"
                 "uniform highp float texelHeight;\n"
                 "uniform highp float adjustedFBOWidth;\n"
                 "uniform highp float adjustedFBOHeight;\n"
                 "uniform highp float perceivedColor;\n"
                 "uniform highp float colorID;\n"
                 "void main()\n"
                 "{\n"
                 "    highp vec4 m = swizzleIn(texture2D(inputImageTexture, textureCoordinate));\n"
                 "    highp vec2 p = vec2(textureCoordinate.x * adjustedFBOWidth, textureCoordinate.y * adjustedFBOHeight);\n"
                 "    highp vec4 a = swizzleIn(texture2D(accumulateTexture, p));\n"
               + marking
               + "    gl_FragColor = swizzleOut(vec4(a.r, a.g, a.b, 1.0));\n"
                 "}\n";
    }
}

const juce::String regionMarkAllFragmentShaderText { regionMarkText("    if (m.r > 0.5)\n"
                                                                    "    {\n"
                                                                    "        a.r = perceivedColor;\n"
                                                                    "        a.g = colorID;\n"
                                                                    "        a.b = perceivedColor;\n"
                                                                    "    }\n") };

// Red and green keep what the accumulation buffer held, so tone and region survive an edge mark.
const juce::String regionMarkEdgeFragmentShaderText { regionMarkText("    if (m.r > 0.5)\n"
                                                                     "        a.b = perceivedColor;\n") };

// The two tests are independent: a pixel with both r and b above 0.5 gets all three values, one
// with just b keeps its accumulated tone and region.
const juce::String regionMarkRoughFragmentShaderText { regionMarkText("    if (m.r > 0.5)\n"
                                                                      "    {\n"
                                                                      "        a.r = perceivedColor;\n"
                                                                      "        a.g = colorID;\n"
                                                                      "    }\n"
                                                                      "    if (m.b > 0.5)\n"
                                                                      "        a.b = perceivedColor;\n") };

// The names are typed by hand beside the addresses, so renaming a constant means changing both.
// The entries point at the strings and copy nothing.
juce::Array<SxWatercolourScrambledText> getWatercolourScrambledShaderTexts()
{
    juce::Array<SxWatercolourScrambledText> texts;
    texts.add({ "shadowPaperFragmentShaderText", &shadowPaperFragmentShaderText });
    texts.add({ "dropShadowFragmentShaderText", &dropShadowFragmentShaderText });
    texts.add({ "shadowPaperDualDepthFragmentShaderText", &shadowPaperDualDepthFragmentShaderText });
    texts.add({ "watercolourRoughenEdgeFragmentShaderText", &watercolourRoughenEdgeFragmentShaderText });
    texts.add({ "watercolourRoughenEdge2FragmentShaderText", &watercolourRoughenEdge2FragmentShaderText });
    texts.add({ "wetFillFragmentShaderText", &wetFillFragmentShaderText });
    texts.add({ "wetOutlineFragmentShaderText", &wetOutlineFragmentShaderText });
    texts.add({ "wetFlowFragmentShaderText", &wetFlowFragmentShaderText });
    return texts;
}
