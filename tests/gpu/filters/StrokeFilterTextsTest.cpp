/*
 * Checks how lengths, scales and weight kinds are written into stroke shader texts, and what
 * follows from it. A number becomes part of the source, so two filters share a compiled program
 * when their numbers round to the same characters. The tests go from the number formatting to the
 * built texts, then compile and link them in a GL context, and lastly count compilations and try
 * numbers that must be refused. The compiled-program count is shared by the whole process, so
 * tests compare it with a value taken just before.
 */
#include "FilterTestImages.h"

#include "gpu/GLProgram.h"
#include "gpu/ProgramCache.h"
#include "gpu/ShaderTexts.h"
#include "gpu/filters/GPUImageAnisotropicSmooth.h"
#include "gpu/filters/GPUImageEdgeFlow.h"
#include "gpu/filters/GPUImageMotionBlur.h"
#include "gpu/filters/StrokeShaderTexts.h"

#include <gtest/gtest.h>

#include <limits>

TEST(StrokeFilterTexts, NumbersWrittenIntoTheTexts)
{
    struct LengthCase { float length; const char* text; };
    // Lengths are cut down, not rounded, so 12.99 gives 12, and anything below 1, negatives
    // included, is raised to 1 so that the loop still runs.
    for (const LengthCase& c : { LengthCase { 0.4f, "1" }, { -3.0f, "1" }, { 0.0f, "1" }, { 7.9f, "7" },
                                 { 12.99f, "12" }, { 1.0f, "1" } })
        EXPECT_EQ(smoothingLengthText(c.length), juce::String(c.text)) << c.length;

    struct DecimalCase { float value; const char* text; };
    // Two decimals are always written, which keeps the literal a GLSL float. Halves go away from
    // zero: 0.125 is exact in binary and gives 0.13, and -0.125 gives -0.13.
    for (const DecimalCase& c : { DecimalCase { 1.0f, "1.00" }, { 0.75f, "0.75" }, { 0.125f, "0.13" },
                                  { 2.345f, "2.35" }, { 1.234f, "1.23" }, { -0.125f, "-0.13" },
                                  { 12.0f, "12.00" }, { 7.456f, "7.46" }, { 3.14159f, "3.14" },
                                  { 0.05f, "0.05" }, { -2.0f, "-2.00" } })
        EXPECT_EQ(twoDecimalText(c.value), juce::String(c.text)) << c.value;
}

// The texts as the filters build them: numbers in place of the tokens, helpers in front.
TEST(StrokeFilterTexts, BuiltTextsCarryTheirNumbers)
{
    // 7.9 is cut to 7 and 0.125 is rounded to 0.13, so both formatting rules show up in one text.
    // A token left behind would be an undeclared name to the GLSL compiler.
    const juce::String smoothing = makeSmoothingFragmentText(anisotropicSmoothFragmentShaderText, 7.9f, 0.125f);
    EXPECT_FALSE(smoothing.contains("HARD_CODED_LENGTH"));
    EXPECT_FALSE(smoothing.contains("DOC_SCALE"));
    EXPECT_TRUE(smoothing.contains("(7 + 1) / 2"));
    EXPECT_TRUE(smoothing.contains("stepLength = 0.13;"));
    // The helpers have to come first, since GLSL needs a function declared before it is called.
    EXPECT_TRUE(smoothing.startsWith(swizzleHelpersText + colourSpaceHelpersText));

    const juce::String motion = makeMotionBlurFragmentText(GpuMotionBlurWeights::even, 12.0f);
    EXPECT_TRUE(motion.contains("reach = 12.00 * 0.25"));
    EXPECT_TRUE(motion.startsWith(swizzleHelpersText + colourSpaceHelpersText));

    // Kinds outside 1..3 are kind 0; the four kinds differ.
    EXPECT_EQ(makeMotionBlurFragmentText((GpuMotionBlurWeights) 7, 5.0f), makeMotionBlurFragmentText(GpuMotionBlurWeights::even, 5.0f));
    EXPECT_EQ(makeMotionBlurFragmentText((GpuMotionBlurWeights) -1, 5.0f), makeMotionBlurFragmentText(GpuMotionBlurWeights::even, 5.0f));
    juce::StringArray kinds;
    // Equal texts are dropped on insertion, so four entries remain only if no two kinds build the
    // same text.
    for (int kind = 0; kind < 4; ++kind)
        kinds.addIfNotAlreadyThere(makeMotionBlurFragmentText((GpuMotionBlurWeights) kind, 5.0f));
    EXPECT_EQ(kinds.size(), 4);

    // Both lengths are written as 3.14, which is what later lets two filters share one program.
    EXPECT_EQ(makeMotionBlurFragmentText(GpuMotionBlurWeights::bell, 3.141f), makeMotionBlurFragmentText(GpuMotionBlurWeights::bell, 3.139f));
}

TEST(StrokeFilterTexts, EveryScrambledTextDescramblesAndBuilds)
{
    GpuTestSession session;
    // Compiling and linking need a current GL context, so the test stops here without one.
    ASSERT_TRUE(makeSharedGLContextCurrent());

    for (const auto& text : getStrokeScrambledShaderTexts())
    {
        SCOPED_TRACE(text.constantName);
        // Makes sure the stored form is not already plain GLSL, so that the descrambling step has
        // something to do.
        EXPECT_FALSE(text.scrambledText->contains("gl_FragColor"));
        juce::String source = descrambleShaderText(shaderTextKey, *text.scrambledText);
        EXPECT_TRUE(source.contains("void main()"));

        // The prefix of the constant's name picks the vertex text and the way the fragment is
        // completed. A new text with another prefix gets the default vertex text and no token
        // replacement.
        const juce::String name(text.constantName);
        juce::String vertex = defaultVertexShaderText;
        if (name.startsWith("angled"))
            vertex = angledBlurVertexShaderText;
        juce::String fragment = swizzleHelpersText + colourSpaceHelpersText + source;
        // This builder takes the stored text and descrambles it itself, so it replaces the
        // fragment made above instead of extending it.
        if (name.startsWith("anisotropic") || name.startsWith("edgeFlow"))
            fragment = makeSmoothingFragmentText(*text.scrambledText, 6.0f, 1.0f);
        else if (name.startsWith("motion"))
            fragment = fragment.replace("HARD_CODED_LENGTH", "6.00");

        GLProgram program(vertex, fragment);
        // Attributes are named before link() because OpenGL settles their locations when the
        // program is linked.
        program.addAttribute("position");
        program.addAttribute("inputTextureCoordinate");
        EXPECT_TRUE(program.link()) << program.fragmentShaderLog() << program.programLog();
    }

    // These texts are passed on as they are, without descrambling or tokens, and are all linked
    // with the same vertex text.
    for (const juce::String* fragment : { &compositeFragmentShaderText, &lightenFragmentShaderText,
                                          &overlayFragmentShaderText, &overlayMultiplyFragmentShaderText,
                                          &vividLightColorBurnFragmentShaderText, &handTintFragmentShaderText,
                                          &maskBlendFragmentShaderText, &localContrastFragmentShaderText })
    {
        GLProgram program(compositeVertexShaderText, *fragment);
        program.addAttribute("position");
        program.addAttribute("inputTextureCoordinate");
        EXPECT_TRUE(program.link()) << program.fragmentShaderLog();
    }
}

// Same numbers share one cached program; new numbers build their own text.
TEST(StrokeFilterTexts, FiltersShareProgramsOfTheSameText)
{
    GpuTestSession session;
    const auto guide = makeFilledImage(8, 8, 255, 128, 128, 0);

    // Both cache flags are set before the init call, because that call is what obtains the
    // program.
    auto makeSmooth = [&](float length, float scale) {
        NodePtr<GPUImageAnisotropicSmooth> smooth(new GPUImageAnisotropicSmooth());
        smooth->useProgramCache = true;
        smooth->checkCachedSource = true;
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // lambda that returns one.
        EXPECT_TRUE(smooth->initWithOrientation(guide.get(), length, scale));
        return smooth;
    };

    auto first = makeSmooth(9.0f, 1.0f);
    // Taken after the first filter is built, so its own compilation is not counted.
    const int compiled = GLProgram::getCompiledProgramCount();
    // 9.5 is cut to 9 and 1.001 is written as 1.00, so the text equals the first one and nothing
    // new is compiled.
    auto second = makeSmooth(9.5f, 1.001f);
    EXPECT_EQ(second->filterProgram, first->filterProgram);
    EXPECT_EQ(GLProgram::getCompiledProgramCount(), compiled);

    // Length 11 changes the text, which must cost exactly one more compilation.
    auto third = makeSmooth(11.0f, 1.0f);
    EXPECT_NE(third->filterProgram, first->filterProgram);
    EXPECT_EQ(GLProgram::getCompiledProgramCount(), compiled + 1);
    EXPECT_TRUE(ProgramCache::getInstance().contains(third->filterProgram));

    auto makeMotion = [](float length) {
        NodePtr<GPUImageMotionBlur> blur(new GPUImageMotionBlur());
        blur->useProgramCache = true;
        blur->checkCachedSource = true;
        EXPECT_TRUE(blur->initWithLength(length, GpuMotionBlurWeights::tent));
        return blur;
    };
    auto motionA = makeMotion(3.141f);
    // The motion blur holds two programs, so the count is taken once both exist, and both pointers
    // are compared below.
    const int compiledMotion = GLProgram::getCompiledProgramCount();
    auto motionB = makeMotion(3.139f);
    EXPECT_EQ(motionB->filterProgram, motionA->filterProgram);
    EXPECT_EQ(motionB->secondFilterProgram, motionA->secondFilterProgram);
    EXPECT_EQ(GLProgram::getCompiledProgramCount(), compiledMotion);
}

// Numbers that would put NaN or a run-away loop into a text are refused.
TEST(StrokeFilterTexts, UnusableNumbersAreRefused)
{
    GpuTestSession session;
    const auto guide = makeFilledImage(8, 8, 255, 128, 128, 0);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();

    struct Case { float length; float scale; };
    // NaN and infinity are tried in each position. 1.0e6 is finite but would be written as a loop
    // bound of a million steps, so it needs an upper limit and not just a finiteness check.
    for (const Case& c : { Case { nan, 1.0f }, Case { inf, 1.0f }, Case { 5.0f, nan }, Case { 5.0f, -inf },
                           Case { 1.0e6f, 1.0f } })
    {
        NodePtr<GPUImageAnisotropicSmooth> smooth(new GPUImageAnisotropicSmooth());
        EXPECT_FALSE(smooth->initWithOrientation(guide.get(), c.length, c.scale)) << c.length << " " << c.scale;
        NodePtr<GPUImageEdgeFlow> flow(new GPUImageEdgeFlow());
        EXPECT_FALSE(flow->initWithOrientation(guide.get(), c.length, 2, c.scale));
    }
    for (float length : { nan, -inf, 1.0e6f })
    {
        NodePtr<GPUImageMotionBlur> blur(new GPUImageMotionBlur());
        EXPECT_FALSE(blur->initWithLength(length, GpuMotionBlurWeights::even)) << length;
    }

    // A refused angle must leave the earlier one in place: 0.5 is set first and still has to be
    // there after the NaN.
    NodePtr<GPUImageMotionBlur> blur(new GPUImageMotionBlur());
    ASSERT_TRUE(blur->initWithLength(8.0f, GpuMotionBlurWeights::even));
    ASSERT_TRUE(blur->setAngle(0.5f));
    EXPECT_FALSE(blur->setAngle(nan));
    EXPECT_FLOAT_EQ(blur->angle, 0.5f);
}
