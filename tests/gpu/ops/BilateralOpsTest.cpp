/*
 * Checks how bilateral filtering is split into tiles, and that the split does not show in the
 * result. planBilateralFilter turns the settings, texture limit and CPU count into a margin and a
 * tile side, and computeTileCounts turns that side into columns and rows; this arithmetic is
 * tested without a GPU session. The other tests open a session and run the two-stage, single-pass
 * and edge filters in place, comparing tiled with whole runs and checking that refused settings
 * leave the bytes alone.
 */
#include "OpsTestSupport.h"

#include "gpu/ops/BilateralOps.h"
#include "gpu/ops/TiledFilterChain.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

TEST(GpuBilateralOps, PlanRadiusMarginAndSide)
{
    struct Case
    {
        const char* name;
        SxBilateralForm form;
        float radius, blurMultiply;
        // In these rows the CPU count matters to the two-stage form only: one CPU lowers its side
        // to 768, while the single-pass form keeps 1000.
        int passes, limit, cpus;
        float wantRadius, wantBlurMultiply;
        int wantMargin, wantSide;
    };
    // Margins round up to whole pixels: one single pass reaches 12.5 and needs 13, two reach 25
    // exactly. At a limit of 512 the side is what both margins leave: 512 - 2 x 5 = 502 and 512 -
    // 2 x 25 = 462.
    const Case cases[] = {
        // A blur multiply below 1 shrinks the two-stage radius instead.
        { "two-stage shrunk", SxBilateralForm::twoStage, 8.0f, 0.5f, 1, 16384, 8, 4.0f, 1.0f, 8, 1000 },
        // Its samples reach radius x blurMultiply, beyond the classic margin 8.
        { "two-stage spread", SxBilateralForm::twoStage, 8.0f, 2.0f, 1, 16384, 8, 8.0f, 2.0f, 16, 1000 },
        { "two-stage one cpu", SxBilateralForm::twoStage, 5.0f, 1.0f, 1, 16384, 1, 5.0f, 1.0f, 5, 768 },
        { "single-pass one cpu", SxBilateralForm::singlePass, 5.0f, 1.0f, 1, 16384, 1, 5.0f, 1.0f, 13, 1000 },
        // The fixed window reaches 12.5 x blurMultiply per pass.
        { "single-pass 2 passes", SxBilateralForm::singlePass, 4.0f, 1.0f, 2, 16384, 8, 4.0f, 1.0f, 25, 1000 },
        { "single-pass wide radius", SxBilateralForm::singlePass, 20.0f, 1.0f, 1, 16384, 8, 20.0f, 1.0f, 40, 1000 },
        // Classic 15; the window reaches 18.75.
        { "edge", SxBilateralForm::edge, 5.0f, 1.5f, 1, 16384, 8, 5.0f, 1.5f, 19, 1000 },
        // The side is min(1000, limit), shrunk so that both margins fit.
        { "small limit", SxBilateralForm::twoStage, 5.0f, 1.0f, 1, 512, 8, 5.0f, 1.0f, 5, 502 },
        { "small limit passes", SxBilateralForm::singlePass, 5.0f, 1.0f, 2, 512, 8, 5.0f, 1.0f, 25, 462 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SxBilateralPlan plan;
        ASSERT_TRUE(planBilateralFilter(c.form, c.radius, c.blurMultiply, c.passes, c.limit, c.cpus, plan));
        EXPECT_FLOAT_EQ(plan.radius, c.wantRadius);
        EXPECT_FLOAT_EQ(plan.blurMultiply, c.wantBlurMultiply);
        EXPECT_EQ(plan.margin, c.wantMargin);
        EXPECT_EQ(plan.side, c.wantSide);
    }

    SxBilateralPlan plan;
    // 12.5 x 30 x 2 passes is 750, and both margins together take 1500 pixels.
    EXPECT_FALSE(planBilateralFilter(SxBilateralForm::singlePass, 5.0f, 30.0f, 2, 1024, 8, plan))
        << "a margin of 750 leaves no tile in 1024";
    EXPECT_FALSE(planBilateralFilter(SxBilateralForm::twoStage, -1.0f, 1.0f, 1, 1024, 8, plan));

    const SxTileCounts whole = computeTileCounts(SxPoint(900.0f, 700.0f), 1000);
    EXPECT_EQ(whole.total(), 1);
    ASSERT_TRUE(planBilateralFilter(SxBilateralForm::singlePass, 5.0f, 1.0f, 2, 512, 8, plan));
    // The limit of 512 gives a side of 462, so 900 and 700 pixels each need two tiles, where a
    // side of 1000 held the whole image.
    const SxTileCounts tiled = computeTileCounts(SxPoint(900.0f, 700.0f), plan.side);
    EXPECT_EQ(tiled.columns, 2);
    EXPECT_EQ(tiled.rows, 2);
}

TEST(GpuBilateralOps, TiledRunsEqualOneTile)
{
    GpuTestSession session;
    // Tiles of about 200 to 240 pixels at the lowered limit: two by two or more.
    const auto input = makePhotoLikeImage(450, 350, 12, 4);
    using Run = std::function<bool(SxImageRgbaBytes&, int)>;
    // The two-stage filter takes no pass count, so its wrapper ignores the argument and both
    // rounds do the same work.
    const std::pair<const char*, Run> operations[] = {
        { "two-stage", [](SxImageRgbaBytes& image, int) { return bilateralFilterGpu(image, 5.0f, 1.0f, 1.5f); } },
        { "single-pass",
          [](SxImageRgbaBytes& image, int passes) { return bilateralFilterSinglePassGpu(image, 4.0f, 1.0f, 1.0f, passes); } },
        { "edge", [](SxImageRgbaBytes& image, int passes) { return bilateralEdgeFilterGpu(image, 4.0f, 1.0f, 1.0f, passes); } },
    };
    for (const auto& [name, run] : operations)
        for (const int passes : { 1, 2 })
        {
            SCOPED_TRACE(juce::String(name) + ", passes " + juce::String(passes));
            auto whole = copyOf(*input);
            ASSERT_TRUE(run(*whole, passes));
            // Without this, a filter that did nothing would pass the tile comparison.
            EXPECT_FALSE(sameBytes(*whole, *input));
            auto tiled = copyOf(*input);
            {
                // The block keeps the lowered limit away from the next whole run. Two single
                // passes need a margin of 25, which leaves a side of 256 - 50 = 206, so 450 x 350
                // takes three by two tiles.
                LoweredTextureLimit limit(256);
                ASSERT_TRUE(run(*tiled, passes));
            }
            EXPECT_LE(maxByteDifference(*tiled, *whole), 2);
        }
}

TEST(GpuBilateralOps, BadSettingsAreRefusedAndLeaveTheImage)
{
    GpuTestSession session;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const auto input = makeNoiseImage(60, 40, 9);
    struct Case
    {
        float radius, rangeSigma, blurMultiply;
    };
    const Case cases[] = {
        { -1.0f, 1.0f, 1.0f }, { nan, 1.0f, 1.0f }, { inf, 1.0f, 1.0f },
        { 3.0f, -0.0555556f, 1.0f }, { 3.0f, -5.0f, 1.0f }, { 3.0f, nan, 1.0f },
        { 3.0f, 1.0f, nan }, { 3.0f, 1.0f, inf },
        // Reach 12.5 x 1000 per pass: no tile fits.
        { 3.0f, 1.0f, 1000.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.radius) + ", " + juce::String(c.rangeSigma) + ", " + juce::String(c.blurMultiply));
        auto image = copyOf(*input);
        // The two-stage form reaches only radius x blur multiply, here 3000, so whether a tile
        // fits depends on the device's limit. The other two need margins of 12500 on both sides,
        // 25000 in all.
        if (c.blurMultiply != 1000.0f)
        {
            EXPECT_FALSE(bilateralFilterGpu(*image, c.radius, c.rangeSigma, c.blurMultiply));
        }
        EXPECT_FALSE(bilateralFilterSinglePassGpu(*image, c.radius, c.rangeSigma, c.blurMultiply, 1));
        EXPECT_FALSE(bilateralEdgeFilterGpu(*image, c.radius, c.rangeSigma, c.blurMultiply, 1));
        // The same copy went through all the refused calls, so one comparison catches a write by
        // any of them.
        EXPECT_TRUE(sameBytes(*image, *input));
    }

    // An empty image with good settings is a success with nothing to do, not a refusal.
    SxImageRgbaBytes empty(0, 0);
    EXPECT_TRUE(bilateralFilterGpu(empty, 3.0f, 1.0f, 1.0f));
    EXPECT_TRUE(bilateralFilterSinglePassGpu(empty, 3.0f, 1.0f, 1.0f, 2));
    EXPECT_TRUE(bilateralEdgeFilterGpu(empty, 3.0f, 1.0f, 1.0f, 2));
}
