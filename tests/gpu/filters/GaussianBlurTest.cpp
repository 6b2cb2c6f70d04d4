/*
 * Checks the Gaussian blur group from two sides: which box blurs it builds for a radius, and what
 * those blurs do to pixels. Most tests go through makeBlur, which sets up a group, and then either
 * look into its members or draw with it through blurImage and compare bytes. Kernel numbers, the
 * generated shader text and cache keys are checked too, because blurs of different radius or alpha
 * mode must not be handed each other's program. Tests that build filters open a GpuTestSession
 * first, so that it is destroyed after them.
 */
#include "FilterTestImages.h"

#include "gpu/GLProgram.h"
#include "gpu/ops/TiledFilterChain.h"
#include "gpu/filters/GPUImageBox12BlurFilter.h"
#include "gpu/filters/GPUImageBox8BlurFilter.h"
#include "gpu/filters/GPUImageBoxBlur.h"
#include "gpu/filters/GPUImageFractionalBoxBlurFilter.h"
#include "gpu/filters/GPUImageGaussianBlur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    // The name goes in before setParameters, which fills the group, because members take their own
    // names from it: the sharing test expects the group name followed by the class name. A refused
    // radius is recorded as a failure, but the blur is still returned and the test goes on.
    NodePtr<GPUImageGaussianBlur> makeBlur(float radius, int iterations = 1, bool alpha = false,
                                           const juce::String& groupName = {})
    {
        NodePtr<GPUImageGaussianBlur> blur(new GPUImageGaussianBlur());
        blur->name = groupName;
        EXPECT_TRUE(blur->setParameters(radius, iterations, alpha)) << "radius " << radius;
        return blur;
    }

    // Blurs a copy, so the caller's image stays available for comparison. The group is both the
    // first and the last filter of the chain, and it is held in a local because the chain receives
    // plain pointers.
    RasterPtr blurImage(const SxImageRgbaBytes& image, float radius, int iterations = 1, bool alpha = false)
    {
        auto blur = makeBlur(radius, iterations, alpha);
        auto result = copyOf(image);
        EXPECT_TRUE(runTiledFilterChain(*result, TestFilterChain(blur.get(), blur.get(), 0.0f), 2000));
        return result;
    }

    // Nonzero red bytes: how far the blur of a spike reached.
    int litPixelCount(const SxImageRgbaBytes& image)
    {
        int count = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                count += channelAt(image, x, y, 1) > 0 ? 1 : 0;
        return count;
    }
}

// Which box blurs a radius turns into (half radius h; comparisons inclusive).
TEST(GpuGaussianBlur, RadiusSelectsTheBoxBlurArrangement)
{
    GpuTestSession session;

    {
        SCOPED_TRACE("radius 3: one fractional box blur of size 1.5");
        auto blur = makeBlur(3.0f, 2);
        ASSERT_EQ(blur->filters.size(), 1);
        // The cast gives null when the group chose another kind of blur, so the assertion has to
        // come before any member is read.
        auto* fractional = dynamic_cast<GPUImageFractionalBoxBlurFilter*>(blur->memberAt(0));
        ASSERT_NE(fractional, nullptr);
        // The box size is half the radius, 3 / 2 = 1.5. Radius 3 still belongs to this
        // arrangement; 3.2 no longer does.
        EXPECT_FLOAT_EQ(fractional->blurSize, 1.5f);
        EXPECT_EQ(fractional->iterations, 2);
        EXPECT_TRUE(fractional->useProgramCache);
        EXPECT_EQ(blur->exitFilter, fractional);
    }
    {
        SCOPED_TRACE("radius 3.2: a written box blur");
        auto blur = makeBlur(3.2f);
        ASSERT_EQ(blur->filters.size(), 1);
        auto* box = dynamic_cast<GPUImageBoxBlur*>(blur->memberAt(0));
        ASSERT_NE(box, nullptr);
        EXPECT_FLOAT_EQ(box->blurSize, 1.6f);
        EXPECT_FLOAT_EQ(box->blurSpread, 1.0f);
    }
    {
        SCOPED_TRACE("radius 23: a = 5.75, n = 6, c = 0.75, W = 12");
        auto blur = makeBlur(23.0f);
        auto* box = dynamic_cast<GPUImageBoxBlur*>(blur->memberAt(0));
        ASSERT_NE(box, nullptr);
        // The half radius 11.5 is halved again to 5.75 taps a side. That takes six pairs, the last
        // weighing the remaining 0.75. With 0.5 for the centre, the total is 0.5 + 2 * 5.75 = 12.
        const auto kernel = GPUImageBoxBlur::kernelForBlurSize(box->blurSize);
        EXPECT_FLOAT_EQ(kernel.halfTaps, 5.75f);
        EXPECT_EQ(kernel.pairCount, 6);
        EXPECT_FLOAT_EQ(kernel.lastPairWeight, 0.75f);
        EXPECT_FLOAT_EQ(kernel.totalWeight, 12.0f);
        const juce::String text = box->makeFragmentShaderText();
        // These match digits as the shader text prints them, with six decimals, so a change of
        // number format fails here even if the kernel is right.
        EXPECT_TRUE(text.contains("* 0.750000;")) << text;
        EXPECT_TRUE(text.contains("/ 12.000000;")) << text;
        EXPECT_TRUE(text.contains("texelOffset * 11.500000")) << text;
        // An offset of 13.5 would mean a pair beyond the sixth.
        EXPECT_FALSE(text.contains("texelOffset * 13.500000"));
    }
    {
        SCOPED_TRACE("radius 24: six pairs, last weight 1, W = 12.5");
        auto blur = makeBlur(24.0f);
        auto* box = dynamic_cast<GPUImageBoxBlur*>(blur->memberAt(0));
        ASSERT_NE(box, nullptr);
        // Half radius 12 gives exactly 6 taps a side, so the last pair counts in full and the
        // total is 0.5 + 2 * 6 = 12.5.
        const auto kernel = GPUImageBoxBlur::kernelForBlurSize(box->blurSize);
        EXPECT_EQ(kernel.pairCount, 6);
        EXPECT_FLOAT_EQ(kernel.lastPairWeight, 1.0f);
        EXPECT_FLOAT_EQ(kernel.totalWeight, 12.5f);
        EXPECT_TRUE(box->makeFragmentShaderText().contains("/ 12.500000;"));
    }
    {
        SCOPED_TRACE("radius 175: two Box8 blurs, the first spread 8.75");
        auto blur = makeBlur(175.0f, 2);
        ASSERT_EQ(blur->filters.size(), 2);
        auto* first = dynamic_cast<GPUImageBox8BlurFilter*>(blur->memberAt(0));
        auto* second = dynamic_cast<GPUImageBox8BlurFilter*>(blur->memberAt(1));
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        // 8.75 is a tenth of the half radius 87.5. The second blur keeps spread 1, and both run
        // the 2 iterations that were asked for.
        EXPECT_FLOAT_EQ(first->blurSpread, 8.75f);
        EXPECT_FLOAT_EQ(second->blurSpread, 1.0f);
        EXPECT_EQ(first->iterations, 2);
        EXPECT_EQ(second->iterations, 2);
        // The wiring matters as much as the members: the image enters at the first blur, passes to
        // the second as its target and leaves there.
        EXPECT_TRUE(blur->entryFilters.contains(first));
        EXPECT_EQ(blur->exitFilter, second);
        EXPECT_TRUE(first->targets.contains(second));
    }
    {
        SCOPED_TRACE("radius 176: Box8 (4 runs, spread 6.16), then Box12 (3 runs)");
        auto blur = makeBlur(176.0f, 2);
        ASSERT_EQ(blur->filters.size(), 2);
        auto* first = dynamic_cast<GPUImageBox8BlurFilter*>(blur->memberAt(0));
        auto* last = dynamic_cast<GPUImageBox12BlurFilter*>(blur->memberAt(1));
        ASSERT_NE(first, nullptr);
        ASSERT_NE(last, nullptr);
        // 6.16 is 0.07 times the half radius 88. Just past 175 the iteration counts are no longer
        // passed on unchanged: a request for 2 becomes 4 and 3.
        EXPECT_NEAR(first->blurSpread, 6.16f, 1.0e-5f);
        EXPECT_EQ(first->iterations, 4);
        EXPECT_EQ(last->iterations, 3);
        EXPECT_EQ(blur->exitFilter, last);
    }
}

TEST(GpuGaussianBlur, RadiusThatIsNotANumberIsRefused)
{
    GpuTestSession session;
    // NaN compares false with every bound, so it would slip through plain range comparisons. Each
    // value gets a fresh group, which must stay empty after the refusal.
    for (float radius : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() })
    {
        NodePtr<GPUImageGaussianBlur> blur(new GPUImageGaussianBlur());
        EXPECT_FALSE(blur->setParameters(radius, 2, false));
        EXPECT_TRUE(blur->filters.isEmpty());
    }

    NodePtr<GPUImageBoxBlur> box(new GPUImageBoxBlur());
    // Size and spread are refused independently: each call has one bad value beside a usable one.
    EXPECT_FALSE(box->initWithBlurSize(std::nanf(""), 1.0f, 1, false));
    EXPECT_FALSE(box->initWithBlurSize(4.0f, std::numeric_limits<float>::infinity(), 1, false));

    NodePtr<GPUImageBox8BlurFilter> box8(new GPUImageBox8BlurFilter());
    ASSERT_TRUE(box8->initWithAlphaMode(false));
    EXPECT_FALSE(box8->setBlurSpread(std::nanf("")));
    // A refused spread must leave the earlier value in place, not a half-made change.
    EXPECT_FLOAT_EQ(box8->blurSpread, 1.0f);
}

// A box blur of no size draws its centre alone (no pairs, total weight 0.5),
// never dividing by a negative weight.
TEST(GpuGaussianBlur, BoxBlurKernelOfNoSizeIsTheCentre)
{
    // No session is needed, since kernelForBlurSize is a static calculation and nothing is drawn.
    // Negative sizes give the same kernel as zero.
    for (float size : { 0.0f, -3.0f })
    {
        const auto kernel = GPUImageBoxBlur::kernelForBlurSize(size);
        EXPECT_EQ(kernel.pairCount, 0);
        EXPECT_FLOAT_EQ(kernel.totalWeight, 0.5f);
    }
    // Size 40 would need 20 taps a side, but the kernel stops at six full pairs and so equals that
    // of size 12.
    const auto widest = GPUImageBoxBlur::kernelForBlurSize(40.0f);
    EXPECT_EQ(widest.pairCount, 6);
    EXPECT_FLOAT_EQ(widest.totalWeight, 12.5f);
}

// A named group shares its written box blur with every group of that name and
// gets a program of the new text when the radius changes; unnamed groups are
// cached too, so building the same blur again compiles nothing.
TEST(GpuGaussianBlur, WrittenBoxBlurProgramsAreShared)
{
    GpuTestSession session;

    auto first = makeBlur(10.0f, 1, false, "sharedBlurTest");
    auto second = makeBlur(10.0f, 1, false, "sharedBlurTest");
    auto* firstBox = dynamic_cast<GPUImageBoxBlur*>(first->memberAt(0));
    auto* secondBox = dynamic_cast<GPUImageBoxBlur*>(second->memberAt(0));
    ASSERT_NE(firstBox, nullptr);
    ASSERT_NE(secondBox, nullptr);
    EXPECT_EQ(firstBox->name, "sharedBlurTestGPUImageBoxBlur");
    // Both groups are alive here, so equal programs mean that they share one and not that one
    // replaced the other.
    EXPECT_EQ(firstBox->filterProgram, secondBox->filterProgram);

    // Counted after the radius 10 blurs exist, so the difference belongs to radius 14 alone. It
    // must be exactly two, so nothing earlier may have built radius 14 under this name.
    const int compiledBefore = GLProgram::getCompiledProgramCount();
    auto wider = makeBlur(14.0f, 1, false, "sharedBlurTest");
    auto* widerBox = dynamic_cast<GPUImageBoxBlur*>(wider->memberAt(0));
    ASSERT_NE(widerBox, nullptr);
    EXPECT_NE(widerBox->filterProgram, firstBox->filterProgram);
    EXPECT_EQ(GLProgram::getCompiledProgramCount(), compiledBefore + 2); // both stages
    EXPECT_TRUE(widerBox->makeFragmentShaderText().contains("/ 7.500000;")); // half radius 7: 3.5 pairs

    // The same unnamed blur built twice compiles once.
    makeBlur(7.3f, 1);
    // Only the second build is measured, because the first may or may not find its program already
    // cached. The first blur is not kept, so the second cannot borrow from a filter the test still
    // holds.
    const int compiledAfterFirst = GLProgram::getCompiledProgramCount();
    auto again = makeBlur(7.3f, 1);
    EXPECT_EQ(GLProgram::getCompiledProgramCount(), compiledAfterFirst);
    // The key carries no radius, so it cannot tell two written texts apart by itself.
    EXPECT_EQ(dynamic_cast<GPUImageBoxBlur*>(again->memberAt(0))->getCacheKey(), "GPUImageBoxBlur");
}

// A uniform image stays uniform whatever the arrangement.
TEST(GpuGaussianBlur, UniformImageStaysUniform)
{
    GpuTestSession session;
    const auto image = makeFilledImage(96, 64, 255, 90, 160, 30);

    // The radii run from below 3 to beyond 176, across the points where the choice of box blurs
    // changes.
    for (float radius : { 1.0f, 3.0f, 10.0f, 30.0f, 200.0f })
    {
        SCOPED_TRACE("radius " + juce::String(radius));
        auto result = blurImage(*image, radius, 2);
        // One level of difference is left for rounding to bytes. Alpha is compared as well.
        EXPECT_LE(maxByteDifference(*result, *image), 1);
    }
}

// The blur of one white pixel is symmetric along both axes and reaches
// further at a larger radius.
TEST(GpuGaussianBlur, SpikeSpreadsSymmetricallyAndWiderAtLargerRadius)
{
    GpuTestSession session;
    // An odd size puts the spike on a true middle pixel with 30 pixels on every side, so the
    // borders affect all four directions alike.
    const int size = 61, centre = 30;
    const auto spike = makeSpikeImage(size, size, centre, centre);

    // The unblurred spike lights one pixel, so even the smallest radius has to spread it.
    int previousLit = 1;
    for (float radius : { 2.0f, 6.0f, 16.0f })
    {
        SCOPED_TRACE("radius " + juce::String(radius));
        auto result = blurImage(*spike, radius, 1);
        for (int d = 1; d <= 12; ++d)
            for (int channel = 1; channel <= 3; ++channel)
            {
                // The pixel to the right is the reference for left, below and above. Alpha is left
                // out, being 255 throughout the spike image.
                const int right = channelAt(*result, centre + d, centre, channel);
                EXPECT_NEAR(channelAt(*result, centre - d, centre, channel), right, 1) << "d " << d;
                EXPECT_NEAR(channelAt(*result, centre, centre + d, channel), right, 1) << "d " << d;
                EXPECT_NEAR(channelAt(*result, centre, centre - d, channel), right, 1) << "d " << d;
            }
        const int lit = litPixelCount(*result);
        // A pixel counts only while its byte is above 0. Spread evenly over 600 pixels, 255 leaves
        // less than half a level each, so much larger radii could make this count fall.
        EXPECT_GT(lit, previousLit);
        EXPECT_LT(channelAt(*result, centre, centre, 1), 255);
        previousLit = lit;
    }
}

// Alpha-weighted blurs keep the colour of an opaque red square on transparent
// black; the plain ones darken its rim. Plain, alpha-weighted and plain again
// in one process each give their own result.
TEST(GpuGaussianBlur, AlphaWeightedFormsKeepColourAndAreCachedApart)
{
    GpuTestSession session;
    const auto square = makeRedSquareImage(48, 48, 16, 16, 16);

    for (float radius : { 3.0f, 8.0f, 40.0f, 200.0f })
    {
        SCOPED_TRACE("radius " + juce::String(radius));
        // The second plain run would show the alpha-weighted result if the cache handed back that
        // program under the plain key.
        for (bool alpha : { false, true, false })
        {
            SCOPED_TRACE(alpha ? "alpha-weighted" : "plain");
            auto result = blurImage(*square, radius, 2, alpha);
            // Fully transparent pixels are skipped, as their colour is not visible. On a rim pixel
            // half covered by the square, a plain average of red 255 and 0 gives about 128, while
            // weighting by alpha ignores the transparent half and keeps 255.
            int darkestVisibleRed = 255;
            for (int y = 0; y < result->height; ++y)
                for (int x = 0; x < result->width; ++x)
                    if (channelAt(*result, x, y, 0) > 0)
                        darkestVisibleRed = std::min(darkestVisibleRed, channelAt(*result, x, y, 1));
            if (alpha)
                EXPECT_GE(darkestVisibleRed, 254);
            else
                EXPECT_LT(darkestVisibleRed, 200);
        }
    }
}

// The alpha form of a fixed-text box blur is keyed apart from the plain one.
TEST(GpuGaussianBlur, AlphaFormHasItsOwnCacheKey)
{
    GpuTestSession session;
    NodePtr<GPUImageFractionalBoxBlurFilter> plain(new GPUImageFractionalBoxBlurFilter());
    NodePtr<GPUImageFractionalBoxBlurFilter> alpha(new GPUImageFractionalBoxBlurFilter());
    // Set before initWithAlphaMode, since the program and key examined below are those left by
    // that call.
    plain->useProgramCache = alpha->useProgramCache = true;
    ASSERT_TRUE(plain->initWithAlphaMode(false));
    ASSERT_TRUE(alpha->initWithAlphaMode(true));
    EXPECT_EQ(plain->getCacheKey(), "GPUImageFractionalBoxBlurFilter");
    EXPECT_EQ(alpha->getCacheKey(), "GPUImageFractionalBoxBlurFilterAlpha");
    EXPECT_NE(plain->filterProgram, alpha->filterProgram);

    NodePtr<GPUImageBox12BlurFilter> box12(new GPUImageBox12BlurFilter());
    ASSERT_TRUE(box12->initWithAlphaMode(true));
    EXPECT_EQ(box12->getCacheKey(), "GPUImageBox12BlurFilterAlpha");
}
