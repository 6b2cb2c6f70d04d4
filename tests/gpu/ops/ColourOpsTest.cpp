/*
 * Checks saturation, contrast and gamma adjustment, and a local contrast step that works against a
 * reduced, blurred reference of the image. Neutral settings must reproduce the input within one
 * level, tiled runs must equal whole ones, and invalid numbers must be refused with the image left
 * as it was. Plans are checked as plain numbers before a GPU session is opened.
 */
#include "OpsTestSupport.h"

#include "gpu/ops/ColourOps.h"

#include <gtest/gtest.h>

#include <limits>

// Weight 0 stands in alpha's place in the alpha, red, green, blue order and must have no
// influence; the other three add up to 1.
TEST(GpuColourOps, NeutralSettingsKeepTheImageWhateverTheUnusedWeight)
{
    GpuTestSession session;
    const auto input = makePhotoLikeImage(300, 200, 10, 1);
    for (const float unused : { 0.0f, 17.0f, -3.5f })
    {
        SCOPED_TRACE(unused);
        const float weights[4] = { unused, 0.2125f, 0.7154f, 0.0721f };
        auto neutral = copyOf(*input);
        ASSERT_TRUE(applySaturateContrastGammaGpu(*neutral, 1.0f, 0.0f, 0.0f, weights));
        EXPECT_LE(maxByteDifference(*neutral, *input), 1);
    }

    const float first[4] = { 0.0f, 0.2125f, 0.7154f, 0.0721f };
    const float second[4] = { 123.0f, 0.2125f, 0.7154f, 0.0721f };
    auto a = copyOf(*input);
    auto b = copyOf(*input);
    // Neutral settings could hide a stray use of weight 0, so the comparison is repeated with a
    // strong change, where the bytes must be equal.
    ASSERT_TRUE(applySaturateContrastGammaGpu(*a, 2.1f, 0.4f, 0.0f, first));
    ASSERT_TRUE(applySaturateContrastGammaGpu(*b, 2.1f, 0.4f, 0.0f, second));
    EXPECT_TRUE(sameBytes(*a, *b));
    EXPECT_FALSE(sameBytes(*a, *input));
}

TEST(GpuColourOps, SaturationTilesAtTheFullLimitEqualOneTile)
{
    GpuTestSession session;
    const float weights[4] = { 0.0f, 0.2125f, 0.7154f, 0.0721f };
    const auto input = makePhotoLikeImage(2500, 1000, 10, 2);
    auto whole = copyOf(*input);
    ASSERT_TRUE(applySaturateContrastGammaGpu(*whole, 1.9f, 0.5f, 0.0f, weights));
    auto tiled = copyOf(*input);
    {
        // A width of 2500 needs at least three tiles at this limit.
        LoweredTextureLimit limit(1024);
        ASSERT_TRUE(applySaturateContrastGammaGpu(*tiled, 1.9f, 0.5f, 0.0f, weights));
    }
    EXPECT_TRUE(sameBytes(*tiled, *whole));
}

TEST(GpuColourOps, LocalContrastReferenceAndIntensity)
{
    SxLocalContrastPlan plan;
    // The reference is an eighth of the image: 1600 / 8 = 200 and 1200 / 8 = 150.
    ASSERT_TRUE(planLocalContrast(1600, 1200, 80.0f, plan));
    EXPECT_EQ(plan.referenceWidth, 200);
    EXPECT_EQ(plan.referenceHeight, 150);
    EXPECT_FLOAT_EQ(plan.blurRadius, 25.0f);
    // 5 / 8 would round down to 0, so each side is held at 1 pixel or more.
    ASSERT_TRUE(planLocalContrast(5, 5, 80.0f, plan));
    EXPECT_EQ(plan.referenceWidth, 1);
    EXPECT_EQ(plan.referenceHeight, 1);

    GpuTestSession session;
    const auto input = makePhotoLikeImage(1600, 1200, 4, 3);
    auto unchanged = copyOf(*input);
    ASSERT_TRUE(applyLocalContrastGpu(*unchanged, 80.0f, 0.0f));
    EXPECT_LE(maxByteDifference(*unchanged, *input), 1);

    auto raised = copyOf(*input);
    ASSERT_TRUE(applyLocalContrastGpu(*raised, 80.0f, 0.8f));
    EXPECT_FALSE(sameBytes(*raised, *input));

    // Under 8 pixels the reference is one pixel, sampled at the centre.
    const auto tiny = makeFilledImage(5, 5, 255, 100, 100, 100);
    // Byte 1 is red, so only the red of pixel (0, 0) is raised. The reference is the centre's 100:
    // the corner's 180 lies above it and is pushed further up, while the centre equals it and
    // stays. An average of the 25 pixels would be 103.2 instead.
    tiny->getRow(0)[1] = 180;
    auto first = copyOf(*tiny);
    auto second = copyOf(*tiny);
    ASSERT_TRUE(applyLocalContrastGpu(*first, 80.0f, 1.0f));
    ASSERT_TRUE(applyLocalContrastGpu(*second, 80.0f, 1.0f));
    EXPECT_TRUE(sameBytes(*first, *second));
    EXPECT_GT(channelAt(*first, 0, 0, 1), 180);
    EXPECT_NEAR(channelAt(*first, 2, 2, 1), 100, 1);
}

TEST(GpuColourOps, BadSettingsAreRefusedAndLeaveTheImage)
{
    GpuTestSession session;
    const float weights[4] = { 0.0f, 0.2125f, 0.7154f, 0.0721f };
    // The NaN is in a weight that is used, unlike slot 0.
    const float badWeights[4] = { 0.0f, std::numeric_limits<float>::quiet_NaN(), 0.7f, 0.1f };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto input = makePhotoLikeImage(64, 48, 10, 4);
    auto image = copyOf(*input);
    EXPECT_FALSE(applySaturateContrastGammaGpu(*image, 1.0f, 0.0f, 0.0f, nullptr));
    EXPECT_FALSE(applySaturateContrastGammaGpu(*image, nan, 0.0f, 0.0f, weights));
    EXPECT_FALSE(applySaturateContrastGammaGpu(*image, 1.0f, 0.0f, 0.0f, badWeights));
    EXPECT_FALSE(applyLocalContrastGpu(*image, nan, 0.5f));
    EXPECT_FALSE(applyLocalContrastGpu(*image, -1.0f, 0.5f));
    EXPECT_FALSE(applyLocalContrastGpu(*image, 10.0f, std::numeric_limits<float>::infinity()));
    EXPECT_TRUE(sameBytes(*image, *input));

    // An empty image counts as success, since there is nothing to change.
    SxImageRgbaBytes empty;
    EXPECT_TRUE(applySaturateContrastGammaGpu(empty, 1.0f, 0.0f, 0.0f, weights));
    EXPECT_TRUE(applyLocalContrastGpu(empty, 10.0f, 0.5f));
}
