/*
 * Checks the filters that go beyond one input and one draw: two passes, many passes, two inputs, a
 * 3 x 3 kernel and stepped sampling. Each test builds a filter from a small shader or its built-in
 * one, sends in an image through renderOnce or raw-data sources, and compares bytes with values
 * worked out by hand. Flat images make the sums easy to follow, and images with varied pixels show
 * where each output pixel was taken from.
 */
#include "GpuTestSupport.h"

#include "gpu/GPUImage3x3ConvolutionFilter.h"
#include "gpu/GPUImageMultiPassTextureSamplingFilter.h"
#include "gpu/GPUImageRawDataInput.h"
#include "gpu/GPUImageTwoInputFilter.h"
#include "gpu/GPUImageTwoPassTextureSamplingFilter.h"
#include "gpu/ShaderTexts.h"
#include "gpu/ops/TiledFilterChain.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    // Common start of the fragment texts below; each test appends its own uniforms and main.
    const juce::String header = "precision highp float;\n"
                                "varying vec2 textureCoordinate;\n"
                                "uniform sampler2D inputImageTexture;\n";

    RasterPtr uniformImage(int width, int height, uint8_t value)
    {
        RasterPtr image(new SxImageRgbaBytes(width, height));
        // Sets all four channels, alpha included, to the same value, so a shader that adds a
        // constant to every channel leaves the image uniform.
        std::memset(image->getPixels(), value, (size_t) width * (size_t) height * 4);
        return image;
    }

    uint32_t pixelBitsAt(const SxImageRgbaBytes& image, int x, int y)
    {
        uint32_t value;
        std::memcpy(&value, image.getRow(y) + (size_t) x * 4, 4);
        return value;
    }

    bool allBytesAre(const SxImageRgbaBytes& image, int value)
    {
        // Goes through getRow for each line, so the check does not depend on how rows follow each
        // other in memory.
        for (int y = 0; y < image.height; ++y)
            for (int i = 0; i < image.width * 4; ++i)
                if (image.getRow(y)[i] != value)
                    return false;
        return true;
    }
}

TEST(GpuFilterVariants, TwoPassFilterHandsOnItsSecondStage)
{
    GpuTestSession session;
    NodePtr<GPUImageTwoPassFilter> twoPass(new GPUImageTwoPassFilter());
    twoPass->useProgramCache = true;
    twoPass->name = "TwoPassVariantTest";
    ASSERT_TRUE(twoPass->initWithTexts(header + "void main() { gl_FragColor = vec4(50.0 / 255.0); }\n",
                                       header + "void main() { gl_FragColor = texture2D(inputImageTexture, "
                                                "textureCoordinate) + vec4(25.0 / 255.0); }\n"));
    // Program caching is switched on above, and the two stages with their different texts must
    // still get two separate programs.
    EXPECT_NE(twoPass->secondFilterProgram, twoPass->filterProgram);

    auto target = makePassthroughFilter();
    twoPass->addTarget(target.get());
    // The target is given the second stage's texture as soon as it is added, before any frame has
    // been pushed.
    EXPECT_EQ(target->inputTexture, twoPass->secondOutputTexture);

    auto image = uniformImage(6, 5, 0);
    auto readBack = renderOnce(*image, twoPass.get(), twoPass.get());
    ASSERT_NE(readBack, nullptr);
    // The first stage writes 50 whatever the input, and the second adds 25 to what it reads. 50
    // would mean that the second stage was left out, 25 that it read the black input image.
    EXPECT_TRUE(allBytesAre(*readBack, 75));

    SxImageRgbaBytes targetResult(6, 5);
    ASSERT_TRUE(target->readPixelsInto(targetResult));
    EXPECT_TRUE(allBytesAre(targetResult, 75));
}

TEST(GpuFilterVariants, MultiPassFilterRunsItsPassesAgainForEveryTile)
{
    GpuTestSession session;
    // Pass k, counted from 0, adds k + 1 to every byte, so the sum tells which passes ran.
    const juce::String addPass = header + "uniform float filterPass;\n"
                                          "void main() { gl_FragColor = texture2D(inputImageTexture, textureCoordinate)"
                                          " + vec4((filterPass + 1.0) / 255.0); }\n";
    struct Case { int passes; int added; };
    // Two passes add 1 + 2 = 3 and five add 1 + 2 + 3 + 4 + 5 = 15, which takes 10 to 25. A count
    // of 0 still draws once and adds 1.
    const Case cases[] = { { 1, 1 }, { 2, 3 }, { 5, 15 }, { 0, 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE("passes " + juce::String(c.passes));
        NodePtr<GPUImageMultiPassTextureSamplingFilter> filter(new GPUImageMultiPassTextureSamplingFilter());
        ASSERT_TRUE(filter->initWithTextsAndPasses(defaultVertexShaderText, addPass, c.passes));

        auto target = makePassthroughFilter();
        filter->addTarget(target.get());

        auto image = uniformImage(9, 4, 10);
        auto result = renderOnce(*image, filter.get(), filter.get());
        ASSERT_NE(result, nullptr);
        EXPECT_TRUE(allBytesAre(*result, 10 + c.added));

        SxImageRgbaBytes targetResult(9, 4);
        ASSERT_TRUE(target->readPixelsInto(targetResult));
        EXPECT_TRUE(allBytesAre(targetResult, 10 + c.added)) << "targets get the last pass";
        // Takes the extra target off so that the tiled run below drives the filter alone.
        filter->removeAllTargets();

        // Two tiles through one filter object: each starts again at pass 0.
        auto tiled = uniformImage(60, 30, 10);
        // If the pass number ran on into the second tile, two passes would add 3 + 4 = 7 there
        // instead of 3, and the tiles would differ.
        ASSERT_TRUE(runTiledFilterChain(*tiled, TestFilterChain(filter.get(), filter.get(), 0.0f), 40));
        EXPECT_TRUE(allBytesAre(*tiled, 10 + c.added));
    }
}

TEST(GpuFilterVariants, TwoInputFilterTakesItsSourcesInOrder)
{
    GpuTestSession session;
    NodePtr<GPUImageTwoInputFilter> filter(new GPUImageTwoInputFilter());
    filter->useProgramCache = true;
    // Puts the red of input 0 into red and the red of input 1 into green, so the first two bytes
    // of a pixel name the source behind each input.
    ASSERT_TRUE(filter->initWithFragmentText(
        "precision highp float;\n"
        "varying vec2 textureCoordinate;\n"
        "varying vec2 textureCoordinate2;\n"
        "uniform sampler2D inputImageTexture;\n"
        "uniform sampler2D inputImageTexture2;\n"
        "void main()\n"
        "{\n"
        "    gl_FragColor = vec4(texture2D(inputImageTexture, textureCoordinate).r,\n"
        "                        texture2D(inputImageTexture2, textureCoordinate2).r, 0.0, 1.0);\n"
        "}\n"));

    auto firstImage = uniformImage(4, 4, 30);
    auto secondImage = uniformImage(4, 4, 60);
    auto thirdImage = uniformImage(4, 4, 90);
    GPUImageRawDataInput first, second, third;
    ASSERT_TRUE(first.replaceData(firstImage->getPixels(), SxPoint(4, 4)));
    ASSERT_TRUE(second.replaceData(secondImage->getPixels(), SxPoint(4, 4)));
    ASSERT_TRUE(third.replaceData(thirdImage->getPixels(), SxPoint(4, 4)));

    first.addTarget(filter.get());
    second.addTarget(filter.get());
    // The index is given out when the target is added, first come first served, and does not
    // depend on which source pushes first.
    EXPECT_EQ(first.targetInputIndices[0], 0);
    EXPECT_EQ(second.targetInputIndices[0], 1);

    // Pushed in the opposite order to the inputs. The result must still have 30 in red and 60 in
    // green, read here from bytes 12 and 13, the start of pixel 3 in the row.
    ASSERT_TRUE(second.pushFrame());
    ASSERT_TRUE(first.pushFrame());
    SxImageRgbaBytes result(4, 4);
    ASSERT_TRUE(filter->readPixelsInto(result));
    EXPECT_EQ(result.getRow(3)[12], 30);
    EXPECT_EQ(result.getRow(3)[13], 60);

    // A zero size on input 0 frees it for the next source.
    first.removeTarget(filter.get());
    // The second source still holds input 1, so the new one takes the place that was freed and not
    // the next number.
    third.addTarget(filter.get());
    EXPECT_EQ(third.targetInputIndices[0], 0);
    // Only the new source pushes. Green stays at 60 below, so the frame input 1 received earlier
    // still counts for this draw.
    ASSERT_TRUE(third.pushFrame());
    ASSERT_TRUE(filter->readPixelsInto(result));
    EXPECT_EQ(result.getRow(0)[0], 90);
    EXPECT_EQ(result.getRow(0)[1], 60);

    // Both inputs are taken at this point and the answer is 1, so 1 does not prove that input 1 is
    // free. Once input 0 gets a zero size, the answer becomes 0.
    EXPECT_EQ(filter->freeInputIndex(), 1);
    filter->setInputSize(zeroFrameSize(), 0);
    EXPECT_EQ(filter->freeInputIndex(), 0);

    first.cleanup();
    second.cleanup();
    third.cleanup();
}

TEST(GpuFilterVariants, ConvolutionKernelRunsRowByRowFromTheTopLeft)
{
    GpuTestSession session;
    NodePtr<GPUImage3x3ConvolutionFilter> filter(new GPUImage3x3ConvolutionFilter());
    ASSERT_TRUE(filter->initialize());

    auto image = makeDistinctBytesImage(7, 6);
    auto identity = renderOnce(*image, filter.get(), filter.get());
    ASSERT_NE(identity, nullptr);
    EXPECT_TRUE(sameBytes(*identity, *image)) << "the start kernel is the identity";

    // The whole weight sits on the first entry, so each output pixel copies its upper-left
    // neighbour: output (1, 1) shows input (0, 0).
    const float topLeft[9] = { 1, 0, 0, 0, 0, 0, 0, 0, 0 };
    filter->setConvolutionKernel(topLeft);
    auto moved = renderOnce(*image, filter.get(), filter.get());
    ASSERT_NE(moved, nullptr);
    // Row 0 and column 0 are left out because their upper-left neighbour lies outside the image.
    for (int y = 1; y < 6; ++y)
        for (int x = 1; x < 7; ++x)
            ASSERT_EQ(pixelBitsAt(*moved, x, y), pixelBitsAt(*image, x - 1, y - 1)) << x << ", " << y;
}

TEST(GpuFilterVariants, OverriddenTexelWidthHoldsAcrossSizeChanges)
{
    GpuTestSession session;
    NodePtr<GPUImage3x3ConvolutionFilter> filter(new GPUImage3x3ConvolutionFilter());
    ASSERT_TRUE(filter->initialize());
    // Entry 3 is the left place of the middle row, so the output shows the pixel one texel width
    // to the left.
    const float left[9] = { 0, 0, 0, 1, 0, 0, 0, 0, 0 };
    filter->setConvolutionKernel(left);
    // Without the override the step would follow the image, 1/8 at the first size and 1/16 at the
    // second. The set value has to survive both renders.
    filter->setTexelWidth(0.25f);

    auto small = makeDistinctBytesImage(8, 3);
    ASSERT_NE(renderOnce(*small, filter.get(), filter.get()), nullptr);
    EXPECT_FLOAT_EQ(filter->texelWidth, 0.25f);

    // At 16 pixels a quarter of the width is four texels.
    auto wide = makeDistinctBytesImage(16, 3);
    auto moved = renderOnce(*wide, filter.get(), filter.get());
    ASSERT_NE(moved, nullptr);
    EXPECT_FLOAT_EQ(filter->texelWidth, 0.25f);
    // Starts at 4 because 0.25 * 16 = 4 columns have no source inside the image. With a step of
    // 1/16 the picture would move by one pixel only.
    for (int x = 4; x < 16; ++x)
        ASSERT_EQ(pixelBitsAt(*moved, x, 1), pixelBitsAt(*wide, x - 4, 1)) << x;
}

TEST(GpuFilterVariants, TwoPassSamplingStepsDownThenAcross)
{
    GpuTestSession session;
    // Both stages use this text, which samples at an offset along both axes. Which way a stage
    // moves therefore depends on the two offsets the filter gives it.
    const juce::String step = header + "uniform float texelWidthOffset;\n"
                                       "uniform float texelHeightOffset;\n"
                                       "void main() { gl_FragColor = texture2D(inputImageTexture, textureCoordinate"
                                       " + vec2(texelWidthOffset, texelHeightOffset)); }\n";
    NodePtr<GPUImageTwoPassTextureSamplingFilter> filter(new GPUImageTwoPassTextureSamplingFilter());
    ASSERT_TRUE(filter->initWithTwoStages(defaultVertexShaderText, step, defaultVertexShaderText, step));

    auto image = makeDistinctBytesImage(9, 7);
    auto result = renderOnce(*image, filter.get(), filter.get());
    ASSERT_NE(result, nullptr);
    // One texel across and one down in total means that each axis is stepped once; both offsets
    // set in both stages would give x + 2, y + 2. The last row and column are left out because
    // their source lies outside the 9 x 7 image.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(pixelBitsAt(*result, x, y), pixelBitsAt(*image, x + 1, y + 1)) << x << ", " << y;
}
