/*
 * Checks the bilateral filters, one with two stages and four that take a pass count, through their
 * setters and through rendered images. The helpers build a filter, set its radius, range sigma and
 * spacing, and render it once over a raster. The setter test reads the values kept for the
 * shaders; the others compare bytes with the input, with a known clean image or with an equivalent
 * series of single passes. Behind many numbers stands the mapping of the range sigma, 0.09 x sigma
 * + 0.005, which the shaders get in place of the sigma itself.
 */
#include "FilterTestImages.h"

#include "gpu/filters/GPUImageBilateralFilter.h"
#include "gpu/filters/GPUImageSinglePassBilateralFilter.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    template <typename List>
    float keptValue(const List& list, const juce::String& name)
    {
        // A missing name yields NaN, which equals nothing and is near nothing, so a uniform that
        // was never stored fails the check instead of passing as 0.
        for (const auto& entry : list)
            if (entry.name == name)
                return entry.value;
        return std::numeric_limits<float>::quiet_NaN();
    }

    template <typename Filter>
    NodePtr<Filter> makeBilateralFilter(float radius, float rangeSigma, float blurMultiply, int passes = 1)
    {
        NodePtr<Filter> filter(new Filter());
        // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
        // function that returns the filter.
        EXPECT_TRUE(filter->initialize());
        EXPECT_TRUE(filter->setRadius(radius));
        EXPECT_TRUE(filter->setRangeSigma(rangeSigma));
        EXPECT_TRUE(filter->setBlurMultiply(blurMultiply));
        // The two-stage filter is not given a pass count. With if constexpr the call is dropped
        // for that type at compile time, so the type needs no setPassCount, and the passes
        // argument has no effect on it.
        if constexpr (! std::is_same_v<Filter, GPUImageBilateralFilter>)
            filter->setPassCount(passes);
        return filter;
    }

    template <typename Filter>
    RasterPtr runFilter(const SxImageRgbaBytes& image, float radius, float rangeSigma, float blurMultiply,
                        int passes = 1)
    {
        auto filter = makeBilateralFilter<Filter>(radius, rangeSigma, blurMultiply, passes);
        return renderOnce(image, filter.get(), filter.get());
    }

    // The range sigma whose mapping is the given "range_sigma" value.
    float rangeSigmaMappingTo(float mapped) { return (mapped - 0.005f) / 0.09f; }
}

TEST(GpuBilateralFilters, SettersTruncateMapAndRefuse)
{
    GpuTestSession session;
    NodePtr<GPUImageBilateralFilter> twoStage(new GPUImageBilateralFilter());
    ASSERT_TRUE(twoStage->initialize());
    EXPECT_EQ(twoStage->radius, 5);
    EXPECT_FLOAT_EQ(twoStage->blurMultiply, 1.0f);
    // Before any setRangeSigma the shaders already see the mapping of 0.
    EXPECT_FLOAT_EQ(keptValue(twoStage->floatUniforms, "range_sigma"), 0.005f);
    EXPECT_FLOAT_EQ(keptValue(twoStage->secondStageFloatUniforms, "range_sigma"), 0.005f);

    // The fraction is cut off, not rounded: 2.9 becomes 2. Both stages keep their own uniform
    // list, so each setter has to reach both, or the two stages would work with different values.
    ASSERT_TRUE(twoStage->setRadius(2.9f));
    EXPECT_EQ(twoStage->radius, 2);
    EXPECT_FLOAT_EQ(keptValue(twoStage->floatUniforms, "radius"), 2.0f);
    EXPECT_FLOAT_EQ(keptValue(twoStage->secondStageFloatUniforms, "radius"), 2.0f);
    ASSERT_TRUE(twoStage->setRangeSigma(10.0f));
    EXPECT_FLOAT_EQ(twoStage->rangeSigma, 10.0f);
    // 10 x 0.09 + 0.005 = 0.905, while the rangeSigma field keeps the unmapped 10.
    EXPECT_NEAR(keptValue(twoStage->floatUniforms, "range_sigma"), 0.905f, 1e-6);
    EXPECT_NEAR(keptValue(twoStage->secondStageFloatUniforms, "range_sigma"), 0.905f, 1e-6);

    NodePtr<GPUImageSinglePassBilateralFilter> singlePass(new GPUImageSinglePassBilateralFilter());
    ASSERT_TRUE(singlePass->initialize());
    EXPECT_EQ(singlePass->passCount, 1);
    EXPECT_FLOAT_EQ(keptValue(singlePass->floatUniforms, "range_sigma"), 0.005f);
    ASSERT_TRUE(singlePass->setRangeSigma(0.0f));
    EXPECT_FLOAT_EQ(keptValue(singlePass->floatUniforms, "range_sigma"), 0.005f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const float bad : { -0.5f, nan, inf })
    {
        SCOPED_TRACE(bad);
        // -0.5 would become 0 if it were truncated first, and 0 is a valid radius, so the refusal
        // shows that the sign is checked on the value as given.
        EXPECT_FALSE(twoStage->setRadius(bad));
        EXPECT_FALSE(singlePass->setRadius(bad));
        // The test makes no statement about a negative multiplier, so NaN takes the place of -0.5
        // here.
        EXPECT_FALSE(singlePass->setBlurMultiply(bad == -0.5f ? nan : bad));
    }
    // A mapping of 0 or below would be divided by.
    for (const float bad : { rangeSigmaMappingTo(0.0f), -1.0f, nan, inf })
    {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(twoStage->setRangeSigma(bad));
        EXPECT_FALSE(singlePass->setRangeSigma(bad));
    }
    // The refused calls must not have changed anything: the radius is still the 2 from 2.9 and the
    // sigma still 10.
    EXPECT_EQ(twoStage->radius, 2);
    EXPECT_FLOAT_EQ(twoStage->rangeSigma, 10.0f);
}

TEST(GpuBilateralFilters, RadiusZeroReturnsTheInputColourOpaque)
{
    GpuTestSession session;
    const auto input = makeNoiseImage(64, 48, 3);
    const auto output = runFilter<GPUImageBilateralFilter>(*input, 0.0f, 4.0f, 1.0f);
    ASSERT_NE(output, nullptr);
    // The largest difference is collected over the whole image and checked once, which gives one
    // failure message instead of thousands.
    int worst = 0;
    for (int y = 0; y < input->height; ++y)
        for (int x = 0; x < input->width; ++x)
        {
            ASSERT_EQ(channelAt(*output, x, y, 0), 255);
            for (int c = 1; c < 4; ++c)
                worst = std::max(worst, std::abs(channelAt(*output, x, y, c) - channelAt(*input, x, y, c)));
        }
    EXPECT_LE(worst, 1);
}

TEST(GpuBilateralFilters, EveryFilterKeepsAUniformImage)
{
    GpuTestSession session;
    // A weighted mean of equal colours is that colour, whatever the weights, so only rounding may
    // change a byte. The image is opaque because the two-stage filter writes an alpha of 255.
    const auto uniform = makeFilledImage(80, 60, 255, 90, 140, 210);
    const std::pair<const char*, RasterPtr> results[] = {
        { "two-stage", runFilter<GPUImageBilateralFilter>(*uniform, 6.0f, 3.0f, 1.5f) },
        { "single-pass", runFilter<GPUImageSinglePassBilateralFilter>(*uniform, 5.0f, 3.0f, 1.0f, 2) },
        { "edge", runFilter<GPUImageBilateralEdgeFilter>(*uniform, 5.0f, 3.0f, 1.0f, 2) },
        { "cartoon", runFilter<GPUImageCartoonBilateralFilter>(*uniform, 5.0f, 3.0f, 1.0f, 3) },
        { "vectoon", runFilter<GPUImageVectoonBilateralFilter>(*uniform, 5.0f, 3.0f, 1.0f, 4) },
    };
    for (const auto& [name, result] : results)
    {
        SCOPED_TRACE(name);
        ASSERT_NE(result, nullptr);
        EXPECT_LE(maxByteDifference(*result, *uniform), 1);
    }
}

TEST(GpuBilateralFilters, SmoothsNoiseAndKeepsAnEdge)
{
    GpuTestSession session;
    auto step = makeStepImage(96, 64, 48, 60, 200);
    auto noisy = copyOf(*step);
    uint32_t state = 7;
    for (int y = 0; y < noisy->height; ++y)
        for (int x = 0; x < noisy->width; ++x)
            for (int c = 1; c < 4; ++c)
            {
                // A fixed seed gives the same noise in each run, and the unsigned product wraps
                // around as intended. The top byte is used because the low bits of such a
                // generator repeat after short periods.
                state = state * 1664525u + 1013904223u;
                uint8_t& v = noisy->getRow(y)[(size_t) x * 4 + (size_t) c];
                // The offset runs from -6 to 6, so the levels 60 and 200 become 54..66 and
                // 194..206 and no byte wraps. The cast to int comes before the - 6, which would
                // otherwise wrap in unsigned arithmetic.
                v = (uint8_t) (v + (int) ((state >> 24) % 13) - 6);
            }
    const auto smoothed = runFilter<GPUImageSinglePassBilateralFilter>(*noisy, 5.0f, 1.0f, 1.0f);
    ASSERT_NE(smoothed, nullptr);
    // Inside each side the noise goes; across the step the levels stay apart.
    EXPECT_NEAR(channelAt(*smoothed, 20, 30, 1), 60, 3);
    EXPECT_NEAR(channelAt(*smoothed, 75, 30, 1), 200, 3);
    // No pixel, not even beside the step, may end up farther from the clean image than the noise
    // could push it. A plain blur would mix 60 and 200 there and miss this by far.
    EXPECT_LE(maxByteDifference(*smoothed, *step), 6);
}

TEST(GpuBilateralFilters, EdgeFilterNeverBrightens)
{
    GpuTestSession session;
    auto input = makeNoiseImage(70, 50, 11);
    const auto output = runFilter<GPUImageBilateralEdgeFilter>(*input, 5.0f, 2.0f, 1.0f, 2);
    ASSERT_NE(output, nullptr);
    // Two passes: each only darkens what the one before left.
    for (int y = 0; y < input->height; ++y)
        for (int x = 0; x < input->width; ++x)
            for (int c = 1; c < 4; ++c)
                ASSERT_LE(channelAt(*output, x, y, c), channelAt(*input, x, y, c) + 1) << x << ", " << y;
    // An output equal to the input would also pass the loop above, so the filter must have changed
    // something.
    EXPECT_FALSE(sameBytes(*output, *input));
}

TEST(GpuBilateralFilters, PassesEqualRunsInSequence)
{
    GpuTestSession session;
    const auto input = makeStripeImage(90, 70, 0.6, 14.0, 20.0, 5);

    const auto fourPasses = runFilter<GPUImageSinglePassBilateralFilter>(*input, 5.0f, 1.5f, 1.0f, 4);
    // Each run in the sequence starts from the byte image of the one before. The tolerance of 2
    // leaves room for the rounding this adds.
    auto sequence = copyOf(*input);
    for (int i = 0; i < 4; ++i)
        sequence = runFilter<GPUImageSinglePassBilateralFilter>(*sequence, 5.0f, 1.5f, 1.0f, 1);
    ASSERT_NE(fourPasses, nullptr);
    ASSERT_NE(sequence, nullptr);
    EXPECT_LE(maxByteDifference(*fourPasses, *sequence), 2);

    // Vectoon at 5 passes: spacing x 1, 1.25, 0.5, 0.5, 0.5, the mapped range
    // sigma halved from pass 2 on.
    const float rangeSigma = 1.5f;
    // The halving applies to the mapped value: 1.5 maps to 0.14, half is 0.07, and the sigma for
    // that is 0.065 / 0.09, about 0.722. Halving the sigma to 0.75 would map to 0.0725 instead,
    // because of the offset.
    const float halved = rangeSigmaMappingTo(mapBilateralRangeSigma(rangeSigma) * 0.5f);
    const auto vectoon = runFilter<GPUImageVectoonBilateralFilter>(*input, 5.0f, rangeSigma, 1.2f, 5);
    const std::pair<float, float> steps[] = {
        { 1.0f, rangeSigma }, { 1.25f, rangeSigma }, { 0.5f, halved }, { 0.5f, halved }, { 0.5f, halved }
    };
    auto singles = copyOf(*input);
    // The spacing factor scales the blur multiplier, so the passes run at 1.2, 1.5, 0.6, 0.6 and
    // 0.6. Passes are counted from 0, which makes the third entry pass 2.
    for (const auto& [spacing, sigma] : steps)
        singles = runFilter<GPUImageSinglePassBilateralFilter>(*singles, 5.0f, sigma, 1.2f * spacing, 1);
    ASSERT_NE(vectoon, nullptr);
    ASSERT_NE(singles, nullptr);
    EXPECT_LE(maxByteDifference(*vectoon, *singles), 2);

    // One pass halves nothing; the cartoon filter widens its odd passes.
    const auto vectoonOne = runFilter<GPUImageVectoonBilateralFilter>(*input, 5.0f, rangeSigma, 1.2f, 1);
    const auto plainOne = runFilter<GPUImageSinglePassBilateralFilter>(*input, 5.0f, rangeSigma, 1.2f, 1);
    EXPECT_LE(maxByteDifference(*vectoonOne, *plainOne), 1);

    const auto cartoon = runFilter<GPUImageCartoonBilateralFilter>(*input, 5.0f, rangeSigma, 1.2f, 2);
    auto cartoonSingles = runFilter<GPUImageSinglePassBilateralFilter>(*input, 5.0f, rangeSigma, 1.2f, 1);
    // Pass 1 is the first odd one, and its multiplier is 1.2 x 1.25 = 1.5; the sigma stays the
    // same.
    cartoonSingles = runFilter<GPUImageSinglePassBilateralFilter>(*cartoonSingles, 5.0f, rangeSigma, 1.5f, 1);
    EXPECT_LE(maxByteDifference(*cartoon, *cartoonSingles), 2);
}
