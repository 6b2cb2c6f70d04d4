/*
 * Runs the GPU unsharp mask, resize and contrast filters on small made-up images and compares the
 * output bytes with the input or with values worked out by hand. Each test opens a GpuTestSession
 * before it creates any filter, and the filters run through runTiledFilterChain, which writes its
 * result into the image it is given. Channel 0 is alpha and channels 1 to 3 are the colours.
 * Tolerances of one level leave room for rounding to bytes, while alpha is compared exactly. The
 * last test covers the GL error reader instead of a filter.
 */
#include "FilterTestImages.h"

#include "gpu/filters/GLError.h"
#include "gpu/filters/GPUImageContrastFilter.h"
#include "gpu/filters/GPUImageResize.h"
#include "gpu/filters/GPUImageUnsharpMaskChannelFilter.h"
#include "gpu/filters/GPUImageUnsharpMaskFilter.h"
#include "gpu/ops/TiledFilterChain.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // The same group is passed as both node arguments of the chain, so one filter runs by itself.
    // A template lets the plain and the channel form share the call without a common base type
    // here.
    template <typename Group>
    bool runGroup(SxImageRgbaBytes& image, Group& group)
    {
        return runTiledFilterChain(image, TestFilterChain(&group, &group, 0.0f), 2000);
    }
}

TEST(GpuUnsharpMask, IntensityZeroReturnsTheInput)
{
    GpuTestSession session;
    const auto input = makeDistinctBytesImage(40, 30);

    NodePtr<GPUImageUnsharpMaskFilter> unsharp(new GPUImageUnsharpMaskFilter());
    ASSERT_TRUE(unsharp->setParameters(6.0f, 0.0f));
    auto result = copyOf(*input);
    ASSERT_TRUE(runGroup(*result, *unsharp));

    EXPECT_LE(maxByteDifference(*result, *input), 1);
    // Alpha gets its own exact check, since the tolerance of one above would let a drift in
    // opacity pass.
    for (int y = 0; y < input->height; ++y)
        for (int x = 0; x < input->width; ++x)
            ASSERT_EQ(channelAt(*result, x, y, 0), channelAt(*input, x, y, 0)) << x << ", " << y;
}

// A grey step edge overshoots on both sides; a strong step is clamped at 0 and 255.
TEST(GpuUnsharpMask, StepEdgeOvershootsAndIsClamped)
{
    GpuTestSession session;
    struct Case { uint8_t left, right; };
    // The first pair leaves 80 levels below and 85 above, so the overshoot can be measured freely.
    // The second leaves only 20 at each end, so the same sharpening must run into the limits.
    for (const Case& c : { Case { 80, 170 }, Case { 20, 235 } })
    {
        SCOPED_TRACE(juce::String(c.left) + " | " + juce::String(c.right));
        const auto step = makeStepImage(48, 8, 24, c.left, c.right);
        NodePtr<GPUImageUnsharpMaskFilter> unsharp(new GPUImageUnsharpMaskFilter());
        ASSERT_TRUE(unsharp->setParameters(6.0f, 1.0f));
        auto result = copyOf(*step);
        ASSERT_TRUE(runGroup(*result, *unsharp));

        // The step starts at column 24, so 23 is the last pixel of the left level and 24 the first
        // of the right one, where the overshoot shows most.
        const int before = channelAt(*result, 23, 4, 1);
        const int after = channelAt(*result, 24, 4, 1);
        if (c.left == 80)
        {
            EXPECT_LT(before, 80 - 10);
            EXPECT_GT(after, 170 + 10);
        }
        else
        {
            EXPECT_EQ(before, 0);
            EXPECT_EQ(after, 255);
        }
        // Far from the edge nothing changes; alpha stays opaque.
        EXPECT_NEAR(channelAt(*result, 2, 4, 1), c.left, 1);
        EXPECT_NEAR(channelAt(*result, 45, 4, 1), c.right, 1);
        EXPECT_EQ(channelAt(*result, 23, 4, 0), 255);
    }
}

TEST(GpuUnsharpMask, ChannelFormChangesOnlyTheChannelsAsked)
{
    GpuTestSession session;
    const auto input = makeDistinctBytesImage(40, 30);

    NodePtr<GPUImageUnsharpMaskChannelFilter> unsharp(new GPUImageUnsharpMaskChannelFilter());
    // Only the first amount is non-zero, so red alone may change; green and blue go through the
    // same passes and may differ by rounding only.
    ASSERT_TRUE(unsharp->setParameters(6.0f, 1.0f, 0.0f, 0.0f));
    auto result = copyOf(*input);
    ASSERT_TRUE(runGroup(*result, *unsharp));

    // Counts pixels whose red moved by more than one level, so rounding alone can't satisfy the
    // check. At 40 x 30 more than 300 of the 1200 pixels must change.
    int redChanges = 0;
    for (int y = 0; y < input->height; ++y)
        for (int x = 0; x < input->width; ++x)
        {
            EXPECT_EQ(channelAt(*result, x, y, 0), channelAt(*input, x, y, 0));
            EXPECT_NEAR(channelAt(*result, x, y, 2), channelAt(*input, x, y, 2), 1);
            EXPECT_NEAR(channelAt(*result, x, y, 3), channelAt(*input, x, y, 3), 1);
            redChanges += std::abs(channelAt(*result, x, y, 1) - channelAt(*input, x, y, 1)) > 1 ? 1 : 0;
        }
    EXPECT_GT(redChanges, input->width * input->height / 4);
}

TEST(GpuUnsharpMask, ValuesThatAreNotNumbersAreRefused)
{
    GpuTestSession session;
    NodePtr<GPUImageUnsharpMaskFilter> unsharp(new GPUImageUnsharpMaskFilter());
    // NaN compares false with every number, so a plain range test such as "less than zero" would
    // let it through; it needs a check of its own.
    EXPECT_FALSE(unsharp->setParameters(std::nanf(""), 1.0f));
    EXPECT_FALSE(unsharp->setParameters(4.0f, INFINITY));
    NodePtr<GPUImageUnsharpMaskChannelFilter> channel(new GPUImageUnsharpMaskChannelFilter());
    EXPECT_FALSE(channel->setParameters(4.0f, 1.0f, std::nanf(""), 0.0f));
}

// Enlarging with type 2 gives crisp blocks, with type 1 blended ones;
// shrinking samples linearly whatever the type.
TEST(GpuResize, EnlargeNearestOrLinearShrinkAlwaysLinear)
{
    GpuTestSession session;
    auto checker = makeFilledImage(2, 2, 255, 0, 0, 0);
    // Pixels 0 and 3 are the diagonal of the 2 x 2 image, so white sits at (0, 0) and (1, 1) and
    // black at the other two.
    for (int i : { 0, 3 })
        for (int c = 1; c <= 3; ++c)
            checker->getPixels()[i * 4 + c] = 255;

    for (int type : { 1, 2 })
    {
        SCOPED_TRACE("type " + juce::String(type));
        NodePtr<GPUImageResize> resize(new GPUImageResize());
        ASSERT_TRUE(resize->initialize());
        // The picture to draw comes from here, while the image given to the chain sets the output
        // size: 4 over 2 gives the scale of 2 checked after the run.
        resize->setSourceImage(checker->getPixels(), 2, 2, (GpuResizeType) type);

        auto output = makeFilledImage(4, 4, 0, 0, 0, 0);
        ASSERT_TRUE(runTiledFilterChain(*output, TestFilterChain(resize.get(), resize.get(), 0.0f), 2000));
        EXPECT_FLOAT_EQ(resize->scale, 2.0f);

        int blended = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
            {
                const int level = channelAt(*output, x, y, 1);
                // Integer halving maps output columns 0 and 1 to source column 0, and 2 and 3 to
                // column 1, which is the block each pixel belongs to.
                const int crisp = channelAt(*checker, x / 2, y / 2, 1);
                if (type == 2)
                {
                    EXPECT_EQ(level, crisp) << x << ", " << y;
                }
                // Levels within 5 of either end count as crisp. With linear sampling, output pixel
                // (1, 1) reads source position (0.25, 0.25) and gives 255 x (0.5625 + 0.0625),
                // about 159.
                blended += level > 5 && level < 250 ? 1 : 0;
                EXPECT_EQ(channelAt(*output, x, y, 0), 255);
            }
        EXPECT_EQ(blended > 0, type == 1);
    }

    // An 8 x 8 one-pixel checker shrunk to 4 x 4 averages each 2 x 2 block.
    auto fine = makeFilledImage(8, 8, 255, 0, 0, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if ((x + y) % 2 == 0)
                fine->getPixels()[(y * 8 + x) * 4 + 1] = 255;
    // Each output centre falls on the corner shared by four source pixels, two at 255 and two at
    // 0, so the mean is 127.5. Nearest sampling would give 0 or 255, so type 2 must not use it
    // here.
    for (int type : { 1, 2 })
    {
        NodePtr<GPUImageResize> resize(new GPUImageResize());
        ASSERT_TRUE(resize->initialize());
        resize->setSourceImage(fine->getPixels(), 8, 8, (GpuResizeType) type);
        auto output = makeFilledImage(4, 4, 0, 0, 0, 0);
        ASSERT_TRUE(runTiledFilterChain(*output, TestFilterChain(resize.get(), resize.get(), 0.0f), 2000));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_NEAR(channelAt(*output, x, y, 1), 128, 1) << "type " << type << " at " << x << ", " << y;
    }
}

// Drawing with no source fails and leaves the image as it was.
TEST(GpuResize, NoSourceRefusesToDraw)
{
    GpuTestSession session;
    NodePtr<GPUImageResize> resize(new GPUImageResize());
    ASSERT_TRUE(resize->initialize());
    const auto original = makeDistinctBytesImage(6, 5);

    const uint8_t* sources[] = { nullptr, original->getPixels() };
    for (const uint8_t* pixels : sources)
    {
        // Two ways of having no source: null pixels with a valid size, then valid pixels with a
        // width of 0.
        resize->setSourceImage(pixels, pixels == nullptr ? 4 : 0, 4, GpuResizeType::linear);
        EXPECT_FALSE(resize->hasSource());
        auto image = copyOf(*original);
        EXPECT_FALSE(runTiledFilterChain(*image, TestFilterChain(resize.get(), resize.get(), 0.0f), 2000));
        EXPECT_TRUE(sameBytes(*image, *original));
    }
}

TEST(GpuContrast, DefaultScalesAboutMidGreyAndKeepsAlpha)
{
    GpuTestSession session;
    NodePtr<GPUImageContrastFilter> contrast(new GPUImageContrastFilter());
    ASSERT_TRUE(contrast->initialize());
    EXPECT_FLOAT_EQ(contrast->contrast, 2.0f);

    auto image = makeFilledImage(3, 1, 0, 0, 0, 0);
    // Contrast 2 about 127.5 gives 2 x level - 127.5, so 64, 128 and 191 become 0.5, 128.5 and
    // 254.5. The tolerance of one accepts either rounding.
    const uint8_t levels[3] = { 64, 128, 191 };
    // Low alphas would expose colour that was stored multiplied by alpha: level 128 at alpha 3
    // would shrink to about 1.5 and could not be restored accurately.
    const uint8_t alphas[3] = { 255, 77, 3 };
    for (int x = 0; x < 3; ++x)
    {
        uint8_t* p = image->getPixels() + x * 4;
        p[0] = alphas[x];
        p[1] = p[2] = p[3] = levels[x];
    }
    ASSERT_TRUE(runTiledFilterChain(*image, TestFilterChain(contrast.get(), contrast.get(), 0.0f), 2000));

    const int expected[3] = { 0, 128, 254 };
    for (int x = 0; x < 3; ++x)
    {
        EXPECT_EQ(channelAt(*image, x, 0, 0), alphas[x]);
        for (int c = 1; c <= 3; ++c)
            EXPECT_NEAR(channelAt(*image, x, 0, c), expected[x], 1) << "level " << (int) levels[x];
    }

    // A refused value must not reach the field, so the contrast set before stays in force.
    EXPECT_FALSE(contrast->setContrast(std::nanf("")));
    EXPECT_FLOAT_EQ(contrast->contrast, 2.0f);
}

TEST(GpuGLError, ReportsAndClearsThePendingError)
{
    GpuTestSession session;
    // GL calls act on the context current on this thread, so one must be current before errors can
    // be raised or read.
    ASSERT_TRUE(makeSharedGLContextCurrent());
    // Errors left by earlier GL work are drained first; otherwise the first read below could
    // return one of them.
    while (getGLError() != GL_NO_ERROR) {}
    glEnable(0x7fff); // not a capability
    EXPECT_EQ(getGLError(), (GLenum) GL_INVALID_ENUM);
    EXPECT_EQ(getGLError(), (GLenum) GL_NO_ERROR);
}
