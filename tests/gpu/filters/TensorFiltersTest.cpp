/*
 * Checks the filters that turn an image into structure tensors and blur those tensors, along with
 * the byte encodings they rely on. Test images are built or encoded on the CPU, run in place
 * through the tiled filter chain, then decoded and compared with worked-out values. Because a run
 * overwrites its image, tests work on a copy and keep the input for comparison. The last test
 * needs no GPU and checks the orientation encoder against its decoder.
 */
#include "FilterTestImages.h"

#include "gpu/GLProgram.h"
#include "gpu/ShaderTexts.h"
#include "gpu/filters/GPUImageBlurTensors.h"
#include "gpu/filters/GPUImageGetTensors.h"
#include "gpu/filters/GPUImageGetTensorsAngle.h"
#include "imaging/effect/SxOrientationEncoding.h"
#include "gpu/filters/TensorShaderTexts.h"
#include "gpu/ops/TiledFilterChain.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // Pass setIterations as false to leave the filter's own default in force; the iterations
    // argument is then ignored. The cache flag is set before initialize(), and the spread after
    // it.
    NodePtr<GPUImageBlurTensors> makeTensorBlur(float spread, int iterations, bool setIterations = true)
    {
        NodePtr<GPUImageBlurTensors> blur(new GPUImageBlurTensors());
        blur->useProgramCache = true;
        EXPECT_TRUE(blur->initialize());
        EXPECT_TRUE(blur->setBlurSpread(spread));
        if (setIterations)
            blur->setIterations(iterations);
        return blur;
    }

    // A zero tensor field with one strong tensor in the middle.
    RasterPtr makeTensorSpike(int size)
    {
        auto image = makeFilledImage(size, size, 0, 0, 0, 0);
        // Each pixel goes through the encoder, so the background holds whatever bytes it writes
        // for a default sample.
        SxTensorSample zero;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                encodeTensorPixel(image->getRow(y) + (size_t) x * 4, zero);
        // The ratio of anisotropy to trace is 0.8 here, and the iteration test expects to find it
        // again after blurring.
        SxTensorSample spike;
        spike.anisotropyX = 0.8f;
        spike.trace = 1.0f;
        encodeTensorPixel(image->getRow(size / 2) + (size_t) (size / 2) * 4, spike);
        return image;
    }

    // How far from the centre a blurred spike still has trace along its row.
    int reachOfSpike(const SxImageRgbaBytes& image)
    {
        // Looks to the right of the centre only and keeps the largest distance with trace, so a
        // gap in between goes unnoticed. It returns 0 if nothing spread. For 41 pixels the centre
        // is 20 and distances 1 to 19 are tried.
        const int centre = image.width / 2;
        int reach = 0;
        for (int d = 1; d < centre; ++d)
            if (decodeTensorPixel(pixelAt(image, centre + d, centre)).trace > 0.0f)
                reach = d;
        return reach;
    }
}

// Every stored scrambled text turns back into GLSL that builds with its vertex text.
TEST(GpuTensorFilters, EveryScrambledTextDescramblesAndBuilds)
{
    GpuTestSession session;
    ASSERT_TRUE(makeSharedGLContextCurrent());

    // Matched by index with the list of stored texts, so the two orders must agree.
    const juce::String vertexTexts[] = { tensorNeighbourVertexShaderText, blurTensorsVertexShaderText,
                                         defaultVertexShaderText };
    const auto texts = getTensorScrambledShaderTexts();
    // Has to stop the test, since a fourth text would index past the end of vertexTexts.
    ASSERT_EQ(texts.size(), 3);
    for (int i = 0; i < texts.size(); ++i)
    {
        SCOPED_TRACE(texts[i].constantName);
        const juce::String& scrambled = *texts[i].scrambledText;
        EXPECT_FALSE(scrambled.contains("gl_FragColor"));

        const juce::String source = descrambleShaderText(shaderTextKey, scrambled);
        EXPECT_TRUE(source.contains("void main()"));
        EXPECT_TRUE(source.contains("gl_FragColor"));

        // The stored text is passed here, not source: makeTensorFragmentText does its own
        // descrambling.
        GLProgram program(vertexTexts[i], makeTensorFragmentText(scrambled));
        program.addAttribute("position");
        program.addAttribute("inputTextureCoordinate");
        EXPECT_TRUE(program.link()) << program.fragmentShaderLog() << program.programLog();
    }
}

TEST(GpuTensorFilters, SpreadZeroReturnsTheInput)
{
    GpuTestSession session;
    // Three iterations are asked for on purpose, so that a loss in a repeated pass could add up
    // beyond the one level allowed.
    auto blur = makeTensorBlur(0.0f, 3);
    const auto input = makeNoiseImage(33, 21, 9);
    auto result = copyOf(*input);
    ASSERT_TRUE(runTiledFilterChain(*result, TestFilterChain(blur.get(), blur.get(), 0.0f), 2000));
    EXPECT_LE(maxByteDifference(*result, *input), 1);
}

// Fewer than two iterations, or none set, run once; three run three times,
// each reading the previous run: the spike reaches three times as far.
TEST(GpuTensorFilters, IterationsRepeatTheWholeBlur)
{
    GpuTestSession session;
    // 41 pixels leave 20 on each side of the centre, enough for the longest expected reach of 9.
    const auto spike = makeTensorSpike(41);

    struct Case { const char* label; int iterations; bool set; int reach; };
    // One run at spread 1 reaches 3 pixels, and three chained runs reach 3 * 3 = 9. If each run
    // read the original image again, the last case would stay at 3.
    const Case cases[] = { { "not set", 0, false, 3 }, { "0", 0, true, 3 }, { "1", 1, true, 3 },
                           { "-4", -4, true, 3 }, { "3", 3, true, 9 } };
    RasterPtr once;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // A new filter for each case, so no iteration count carries over from the one before.
        auto blur = makeTensorBlur(1.0f, c.iterations, c.set);
        auto result = copyOf(*spike);
        ASSERT_TRUE(runTiledFilterChain(*result, TestFilterChain(blur.get(), blur.get(), 0.0f), 2000));
        EXPECT_EQ(reachOfSpike(*result), c.reach);

        // The encoding is kept: the blurred spike keeps its anisotropy to trace ratio.
        const auto middle = decodeTensorPixel(pixelAt(*result, 20, 20));
        // A blur scales anisotropy and trace by the same weights, so their ratio stays 0.8 while
        // both values shrink.
        EXPECT_NEAR(middle.anisotropyX / middle.trace, 0.8f, 0.05f);
        EXPECT_NEAR(middle.anisotropyY, 0.0f, 1.0e-4f);

        if (c.reach == 3)
        {
            // The first case that runs once becomes the reference, and the later ones must match
            // it byte for byte.
            if (once == nullptr)
                once = copyOf(*result);
            EXPECT_TRUE(sameBytes(*result, *once));
        }
    }
}

TEST(GpuTensorFilters, AngleFiltersShareOneProgram)
{
    GpuTestSession session;
    NodePtr<GPUImageGetTensorsAngle> first(new GPUImageGetTensorsAngle());
    ASSERT_TRUE(first->initialize());
    // Read after the first filter has its program, so any increase would come from the second.
    const int compiled = GLProgram::getCompiledProgramCount();

    NodePtr<GPUImageGetTensorsAngle> second(new GPUImageGetTensorsAngle());
    ASSERT_TRUE(second->initialize());
    // The test never sets this flag, so it shows that the angle filter turns caching on by itself.
    EXPECT_TRUE(second->useProgramCache);
    EXPECT_EQ(second->filterProgram, first->filterProgram);
    EXPECT_EQ(second->getCacheKey(), "GPUImageGetTensorsAngle");
    EXPECT_EQ(GLProgram::getCompiledProgramCount(), compiled);
}

// One pixel wide (or high): the neighbours across read the clamped edge texel,
// so that difference is 0 and the tensor holds the other axis only.
TEST(GpuTensorFilters, OnePixelWideImageReadsTheClampedEdge)
{
    GpuTestSession session;
    NodePtr<GPUImageGetTensors> tensors(new GPUImageGetTensors());
    tensors->useProgramCache = true;
    ASSERT_TRUE(tensors->initialize());

    for (bool tall : { true, false })
    {
        SCOPED_TRACE(tall ? "1 x 16" : "16 x 1");
        const int width = tall ? 1 : 16, height = tall ? 16 : 1;
        auto ramp = makeFilledImage(width, height, 255, 0, 0, 0);
        // The highest level is 15 * 16 = 240, which still fits a byte. Stepping 4 bytes per pixel
        // serves both shapes, as long as the rows of the 1 x 16 image lie next to each other.
        for (int i = 0; i < 16; ++i)
        {
            uint8_t* p = ramp->getPixels() + i * 4;
            p[1] = p[2] = p[3] = (uint8_t) (i * 16);
        }

        auto first = copyOf(*ramp);
        ASSERT_TRUE(runTiledFilterChain(*first, TestFilterChain(tensors.get(), tensors.get(), 0.0f), 2000));
        // The same filter runs again on the same input; equal bytes show that the first run left
        // nothing behind that changes the second.
        auto second = copyOf(*ramp);
        ASSERT_TRUE(runTiledFilterChain(*second, TestFilterChain(tensors.get(), tensors.get(), 0.0f), 2000));
        EXPECT_TRUE(sameBytes(*first, *second));

        // Away from the ends the ramp rises 16 levels a pixel: d = 16 / 255,
        // squared over three colours and divided by the range.
        const double d = 16.0 / 255.0;
        const double expectedTrace = 3.0 * d * d / structureTensorRange;
        const auto middle = decodeTensorPixel(first->getPixels() + 8 * 4);
        EXPECT_NEAR(middle.trace, expectedTrace, expectedTrace * 0.12);
        // With a slope along one axis only, the anisotropy is as large as the trace and its sign
        // tells the axis: positive across, negative down.
        EXPECT_NEAR(middle.anisotropyX, tall ? -expectedTrace : expectedTrace, expectedTrace * 0.12);
        EXPECT_NEAR(middle.anisotropyY, 0.0, 1.0e-4);
        EXPECT_EQ(first->getPixels()[8 * 4], 255);
    }
}

// The CPU encoder and decoder of the orientation image round-trip.
TEST(OrientationEncoding, EncoderAndDecoderAgree)
{
    // Angles stop short of 180 degrees, because an orientation repeats there and 180 would equal
    // 0.
    for (float degrees : { 0.0f, 10.0f, 45.0f, 89.0f, 90.0f, 135.0f, 179.0f })
        for (float coherence : { 1.0f, 0.5f, 0.1f })
        {
            uint8_t pixel[4];
            const float angle = degrees * 3.14159265f / 180.0f;
            encodeOrientationPixel(pixel, angle, coherence, 0.25f);
            const auto sample = decodeOrientationPixel(pixel);
            EXPECT_EQ(pixel[0], 255);
            // A weak coherence leaves less of the byte range to hold the direction, so rounding
            // turns the angle further and 0.1 gets the wider limit of 3 degrees.
            EXPECT_LT(orientationDifferenceDegrees(sample.angle, angle), coherence >= 0.5f ? 0.5f : 3.0f)
                << degrees << " deg at " << coherence;
            EXPECT_NEAR(sample.coherence, coherence, 0.01f);
            EXPECT_NEAR(sample.contrast, 0.25f, 0.003f);
        }

    EXPECT_NEAR(orientationDifferenceDegrees(0.0f, 3.14159265f), 0.0f, 1.0e-4f);
    // The angles are 3.0 radians or 171.89 degrees apart, and going the other way round the half
    // turn leaves 180 - 171.89 = 8.11.
    EXPECT_NEAR(orientationDifferenceDegrees(0.1f, 3.1f), 8.11f, 0.02f);

    // 128 in both middle bytes must decode to a coherence of exactly 0, so the decoder's centre
    // has to be 128 and not 127.5.
    const uint8_t flat[4] = { 255, 128, 128, 0 };
    EXPECT_FLOAT_EQ(decodeOrientationPixel(flat).coherence, 0.0f);
}
