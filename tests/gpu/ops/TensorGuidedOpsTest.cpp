/*
 * Checks smoothing along a tensor image in three layers: the plan that sizes tiles and margins,
 * the shader text that carries the step count, and the finished operation. The tensors are
 * synthetic bytes whose direction turns across the image. The operation runs first whole and then
 * under a lowered texture limit, and the two results are compared.
 */
#include "OpsTestSupport.h"

#include "gpu/filters/PeripheryShaderTexts.h"
#include "gpu/ops/TensorGuidedOps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    uint8_t signedTensorCode(double v)
    {
        // Takes -1 to 1 and puts zero at 128, with the square root giving small values finer
        // codes: 0.5 gives 128 + 127 x 0.707 = 217.8, so 218, and -0.5 gives 38. A value beyond 1
        // in size would leave the byte's range.
        const double code = 128.0 + 127.0 * (v < 0 ? -1.0 : 1.0) * std::sqrt(std::abs(v));
        return (uint8_t) std::lround(code);
    }

    // Tensors whose gradient turns slowly across the image, at half strength.
    RasterPtr makeTurningTensors(int width, int height)
    {
        RasterPtr tensors(new SxImageRgbaBytes(width, height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // Radians: 3 across the width plus 1 down the height. The doubled angle below
                // gives a direction and its opposite the same code.
                const double g = (double) x / width * 3.0 + (double) y / height;
                const uint8_t bytes[4] = { 255, signedTensorCode(0.5 * std::cos(2.0 * g)),
                                           signedTensorCode(0.5 * std::sin(2.0 * g)), 180 };
                tensors->setPixelBytes(bytes, x, y);
            }
        return tensors;
    }
}

TEST(GpuTensorGuidedOps, PlanScalesTensorTiles)
{
    SxTensorGuidedPlan plan;
    ASSERT_TRUE(planTensorGuidedPasses(4000, 3000, 2000, 1500, 10.0f, 2.0f, 1, 16384, plan));
    EXPECT_FLOAT_EQ(plan.tensorScale, 0.5f);
    EXPECT_EQ(plan.margin, 21) << "one pass reaches 10 x 2 + 1";
    EXPECT_EQ(plan.side, 2000);
    EXPECT_EQ(plan.tensorSide, 1000);
    EXPECT_EQ(plan.tensorMargin, 12) << "half the margin, rounded up, plus a pixel";
    // The image tile starts at 2000 - 21 = 1979 and ends on column 3999, so the far edges are
    // inclusive. Its tensor tile starts at 1000 - 12 = 988 and is cut at 1999, the last tensor
    // column.
    const SxRect tile = tensorTileRect(plan, 2000, 1500, 1, 0, SxRect(1979.0f, 0.0f, 3999.0f, 2020.0f));
    EXPECT_EQ(tile.left, 988.0f);
    EXPECT_EQ(tile.right, 1999.0f);
    EXPECT_EQ(tile.bottom, 1012.0f);

    ASSERT_TRUE(planTensorGuidedPasses(1000, 500, 2000, 500, 10.0f, 2.0f, 1, 16384, plan));
    EXPECT_FLOAT_EQ(plan.tensorScale, 1.0f) << "ratios 2 and 1";
    ASSERT_TRUE(planTensorGuidedPasses(1000, 500, 1000, 500, 3.0f, 1.0f, 4, 16384, plan));
    EXPECT_EQ(plan.margin, 16) << "four passes of 3 x 1 + 1";

    EXPECT_FALSE(planTensorGuidedPasses(1000, 500, 1000, 500, 1e9f, 1.0f, 1, 16384, plan)) << "steps over the limit";
    EXPECT_FALSE(planTensorGuidedPasses(1000, 500, 1000, 500, 3.0f, -1.0f, 1, 16384, plan));
    EXPECT_FALSE(planTensorGuidedPasses(1000, 500, 0, 500, 3.0f, 1.0f, 1, 16384, plan));
}

TEST(GpuTensorGuidedOps, StepCountInTheText)
{
    struct Case
    {
        float length;
        const char* steps;
    };
    // The length is cut to a whole number and held to at least 1: 7.9 gives 7, while 0.5 and -3
    // give 1.
    for (const Case& c : { Case { 0.5f, "const int steps = 1;" }, Case { 7.9f, "const int steps = 7;" },
                           Case { -3.0f, "const int steps = 1;" }, Case { 12.0f, "const int steps = 12;" } })
    {
        SCOPED_TRACE(c.length);
        const juce::String text = tensorGuidedFragmentText(c.length);
        EXPECT_TRUE(text.contains(c.steps));
        EXPECT_FALSE(text.contains("HARD_CODED_LENGTH"));
    }
}

TEST(GpuTensorGuidedOps, TilesMatchOneTileAndFlatTensorsKeep)
{
    GpuTestSession session;
    const auto input = makePhotoLikeImage(520, 380, 15, 6);
    const auto halfTensors = makeTurningTensors(260, 190);
    for (uint32_t passes : { 1u, 4u })
    {
        SCOPED_TRACE(juce::String((int) passes) + " passes");
        auto once = copyOf(*input);
        ASSERT_TRUE(applyTensorGuidedPassesGpu(*once, *halfTensors, 4.0f, 2.0f, 1.0f, 0.0f, passes));
        // Without a visible change here, the match of tiled and whole results would prove nothing.
        EXPECT_GT(maxByteDifference(*once, *input), 4);

        // Made after the whole run, so that run is done without the lowered limit.
        const LoweredTextureLimit lowered(200);
        auto tiled = copyOf(*input);
        ASSERT_TRUE(applyTensorGuidedPassesGpu(*tiled, *halfTensors, 4.0f, 2.0f, 1.0f, 0.0f, passes));
        EXPECT_LE(maxByteDifference(*tiled, *once), 2);
    }

    // 128 is the code of zero, so these tensors have no direction.
    const auto flat = makeFilledImage(200, 150, 255, 128, 128, 0);
    auto image = copyOf(*input);
    ASSERT_TRUE(applyTensorGuidedPassesGpu(*image, *flat, 4.0f, 2.0f, 1.0f, 0.0f, 2));
    EXPECT_LE(maxByteDifference(*image, *input), 1) << "no direction, no smoothing";

    auto refused = copyOf(*input);
    EXPECT_FALSE(applyTensorGuidedPassesGpu(*refused, *flat, std::numeric_limits<float>::quiet_NaN(), 2.0f, 1.0f, 0.0f, 1));
    EXPECT_FALSE(applyTensorGuidedPassesGpu(*refused, SxImageRgbaBytes(), 4.0f, 2.0f, 1.0f, 0.0f, 1));
    EXPECT_TRUE(sameBytes(*refused, *input));
}
