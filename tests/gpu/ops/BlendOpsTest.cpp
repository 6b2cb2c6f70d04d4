/*
 * Blends a top image into a base, which is the first argument and receives the result, and checks
 * the pixels against values computed on the CPU. The main concern is geometry: a top smaller than
 * the base is stretched over it, while a smaller mask is not, and both must hold whether the blend
 * runs whole or in tiles. The helpers build noise for exact comparisons and a linear gradient
 * whose stretched values can be predicted. Each test opens a GpuTestSession first.
 */
#include "OpsTestSupport.h"

#include "core/SxImageAlphaByte.h"
#include "gpu/ops/BlendOps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
    RasterPtr makeOpaqueNoise(int width, int height, uint32_t seed)
    {
        auto image = makeNoiseImage(width, height, seed);
        // Alpha is overwritten after the noise is drawn, so the blends compare colours without
        // transparency playing a part.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image->getRow(y)[(size_t) x * 4] = 255;
        return image;
    }

    // Red 20..220 across, green 30..230 down, blue 90; opaque.
    RasterPtr makeGradient(int width, int height)
    {
        RasterPtr image(new SxImageRgbaBytes(width, height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                uint8_t* p = image->getRow(y) + (size_t) x * 4;
                p[0] = 255;
                // Dividing by width - 1 puts exactly 20 in the first column and 220 in the last;
                // both dimensions must therefore be at least 2.
                p[1] = (uint8_t) std::lround(20.0 + 200.0 * x / (width - 1));
                p[2] = (uint8_t) std::lround(30.0 + 200.0 * y / (height - 1));
                p[3] = 90;
            }
        return image;
    }

    // The gradient of `top` read at the centre of each pixel of a larger image.
    int worstStretchedGradientError(const SxImageRgbaBytes& result, int topWidth, int topHeight)
    {
        int worst = 0;
        for (int y = 0; y < result.height; ++y)
            for (int x = 0; x < result.width; ++x)
            {
                // Maps the centre of a result pixel to a position in the top and clamps it to the
                // outermost pixel centres, where there is nothing further to blend with. From 500
                // to 1000 columns, x = 0 gives -0.25, clamped to 0, x = 1 gives 0.25, and x = 999
                // gives 499.25, clamped to 499.
                const double u = juce::jlimit(0.0, topWidth - 1.0, (x + 0.5) * topWidth / result.width - 0.5);
                const double v = juce::jlimit(0.0, topHeight - 1.0, (y + 0.5) * topHeight / result.height - 0.5);
                const int red = (int) std::lround(20.0 + 200.0 * u / (topWidth - 1));
                const int green = (int) std::lround(30.0 + 200.0 * v / (topHeight - 1));
                // Blue is constant, so an error there points to mixed channels or a blend with the
                // base and not to a shifted position.
                worst = std::max({ worst, std::abs(channelAt(result, x, y, 1) - red),
                                   std::abs(channelAt(result, x, y, 2) - green),
                                   std::abs(channelAt(result, x, y, 3) - 90) });
            }
        return worst;
    }
}

TEST(GpuBlendOps, LightenKeepsTheLargerChannelWithTheTopsAlpha)
{
    GpuTestSession session;
    const auto base = makeOpaqueNoise(300, 200, 1);
    const auto top = makeOpaqueNoise(300, 200, 2);

    auto full = copyOf(*base);
    ASSERT_TRUE(blendLightenGpu(*full, *top, 1.0f));
    auto none = copyOf(*base);
    // Strength 0 must give back the base, strength 1 the full blend.
    ASSERT_TRUE(blendLightenGpu(*none, *top, 0.0f));

    int worstFull = 0, worstNone = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
        {
            EXPECT_EQ(channelAt(*full, x, y, 0), 255);
            for (int c = 1; c < 4; ++c)
            {
                const int larger = std::max(channelAt(*base, x, y, c), channelAt(*top, x, y, c));
                worstFull = std::max(worstFull, std::abs(channelAt(*full, x, y, c) - larger));
                worstNone = std::max(worstNone, std::abs(channelAt(*none, x, y, c) - channelAt(*base, x, y, c)));
            }
        }
    EXPECT_LE(worstFull, 1);
    EXPECT_LE(worstNone, 1);
}

TEST(GpuBlendOps, LightenStretchesASmallerTopInOneTileAndInTiles)
{
    GpuTestSession session;
    struct Case { int baseW, baseH, topW, topH; };
    // One tile (the GPU stretches the top), then tiles (the top resampled first).
    for (const Case c : { Case { 1000, 800, 500, 400 }, Case { 3000, 2000, 1500, 1000 } })
    {
        SCOPED_TRACE(juce::String(c.topW) + " over " + juce::String(c.baseW));
        // Over black the lighter channel is the top's own, so the result is the stretched top and
        // nothing else.
        auto base = makeFilledImage(c.baseW, c.baseH, 255, 0, 0, 0);
        const auto top = makeGradient(c.topW, c.topH);
        ASSERT_TRUE(blendLightenGpu(*base, *top, 1.0f));
        EXPECT_LE(worstStretchedGradientError(*base, c.topW, c.topH), 2);
    }
}

TEST(GpuBlendOps, OverlayTilesReadTheProportionalPartOfTheTop)
{
    GpuTestSession session;
    // Overlay over mid grey gives the top itself, so the result shows which
    // top columns each base column read.
    auto base = makeFilledImage(4000, 120, 255, 128, 128, 128);
    // Green climbs from 0 in column 0 to 255 in column 1999, about one level for every 8 columns.
    // A tile that restarted at the top's left edge would be some 127 levels off.
    const auto top = makeColumnCodedImage(2000, 60, 1);
    ASSERT_TRUE(blendOverlayGpu(*base, *top, 1.0f));

    int worst = 0;
    // The expected level does not depend on the row, so a sample of rows is enough.
    for (int y = 0; y < 120; y += 7)
        for (int x = 0; x < 4000; ++x)
        {
            const double u = juce::jlimit(0.0, 1999.0, (x + 0.5) / 2.0 - 0.5);
            // For base column 2000 the position is 999.75, which gives an expected level of about
            // 128.
            worst = std::max(worst, std::abs(channelAt(*base, x, y, 2) - (int) std::lround(u * 255.0 / 1999.0)));
        }
    EXPECT_LE(worst, 2);
    // Base column 2000 starts the second tile at top column 1000.
    EXPECT_NEAR(channelAt(*base, 2000, 10, 2), 1000 * 255 / 1999, 2);
    // The last column maps to 1999.25, clamped to 1999, so the top must be read right to its end.
    EXPECT_NEAR(channelAt(*base, 3999, 10, 2), 255, 1);
}

TEST(GpuBlendOps, MaskSmallerThanTheBaseShowsTheTopOutsideIt)
{
    GpuTestSession session;
    // The mask covers only the top left 500 x 400 pixels of the base. Its full value keeps the
    // base there, and the area beyond it behaves as a mask of 0 and takes the top.
    SxImageAlphaByte mask(500, 400);
    for (int y = 0; y < 400; ++y)
        std::fill(mask.getRowPointer(y), mask.getRowPointer(y) + 500, (uint8_t) 255);
    const auto top = makeFilledImage(1100, 800, 255, 200, 40, 90);

    auto check = [&](const SxImageRgbaBytes& result) {
        int wrong = 0;
        for (int y = 0; y < 800; y += 3)
            for (int x = 0; x < 1100; x += 3)
            {
                const bool inside = x < 500 && y < 400;
                const int red = channelAt(result, x, y, 1);
                // Masked pixels must keep the base's 10 exactly; the others may differ from the
                // top's 200 by one level.
                wrong += inside ? (red != 10) : (std::abs(red - 200) > 1);
            }
        return wrong;
    };

    auto whole = makeFilledImage(1100, 800, 255, 10, 10, 10);
    ASSERT_TRUE(blendWithMaskGpu(*whole, *top, mask, 1.0f));
    EXPECT_EQ(check(*whole), 0);

    auto tiled = makeFilledImage(1100, 800, 255, 10, 10, 10);
    {
        // With tiles at most 512 wide, the last column of tiles starts at 588 or later, wholly
        // outside the mask, so tiles without any mask pixels are covered too.
        LoweredTextureLimit limit(512);
        ASSERT_TRUE(blendWithMaskGpu(*tiled, *top, mask, 1.0f));
    }
    EXPECT_EQ(check(*tiled), 0);
    EXPECT_LE(maxByteDifference(*tiled, *whole), 1);
}

TEST(GpuBlendOps, EqualSizeBlendsGiveTheSameResultInTiles)
{
    GpuTestSession session;
    using Blend = std::function<bool(SxImageRgbaBytes&, const SxImageRgbaBytes&)>;
    struct Case { const char* name; Blend blend; };
    // Strengths below 1 make each result depend on both images and on the mixing step, not on the
    // blend formula alone.
    const Case cases[] = {
        { "overlay multiply", [](SxImageRgbaBytes& b, const SxImageRgbaBytes& t) { return blendOverlayMultiplyGpu(b, t, 0.8f); } },
        { "vivid light colour burn", [](SxImageRgbaBytes& b, const SxImageRgbaBytes& t) { return blendVividLightColorBurnGpu(b, t, 0.8f); } },
        { "lighten", [](SxImageRgbaBytes& b, const SxImageRgbaBytes& t) { return blendLightenGpu(b, t, 0.7f); } },
        { "overlay", [](SxImageRgbaBytes& b, const SxImageRgbaBytes& t) { return blendOverlayGpu(b, t, 0.7f); } },
    };
    // Values stay clear of 0 and 255, where vivid light divides by zero.
    auto base = makePhotoLikeImage(1500, 1200, 8, 3);
    auto top = makePhotoLikeImage(1500, 1200, 30, 4);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto whole = copyOf(*base);
        ASSERT_TRUE(c.blend(*whole, *top));
        // Guards against a blend that does nothing, for which both runs would trivially agree.
        EXPECT_FALSE(sameBytes(*whole, *base));
        auto tiled = copyOf(*base);
        {
            // 1500 x 1200 exceeds 1024 in both directions, so there are seams both ways.
            LoweredTextureLimit limit(1024);
            ASSERT_TRUE(c.blend(*tiled, *top));
        }
        EXPECT_LE(maxByteDifference(*tiled, *whole), 1);
    }
}

TEST(GpuBlendOps, BadArgumentsAreRefusedAndLeaveTheBase)
{
    GpuTestSession session;
    const auto input = makeOpaqueNoise(64, 48, 5);
    const auto top = makeOpaqueNoise(64, 48, 6);
    // Default construction gives an image without pixels, the empty top used below.
    SxImageRgbaBytes emptyTop;
    SxImageAlphaByte mask(64, 48), emptyMask;
    const float nan = std::numeric_limits<float>::quiet_NaN();

    using Operation = std::function<bool(SxImageRgbaBytes&)>;
    struct Case { const char* name; Operation operation; };
    // Each case receives a fresh base and captures the rest. Blending an image onto itself is
    // refused as well, since the same pixels would be both source and destination.
    const Case cases[] = {
        { "lighten NaN strength", [&](SxImageRgbaBytes& b) { return blendLightenGpu(b, *top, nan); } },
        { "lighten empty top", [&](SxImageRgbaBytes& b) { return blendLightenGpu(b, emptyTop, 1.0f); } },
        { "lighten onto itself", [&](SxImageRgbaBytes& b) { return blendLightenGpu(b, b, 1.0f); } },
        { "mask blend empty mask", [&](SxImageRgbaBytes& b) { return blendWithMaskGpu(b, *top, emptyMask, 1.0f); } },
        { "mask blend infinite strength", [&](SxImageRgbaBytes& b) { return blendWithMaskGpu(b, *top, mask, std::numeric_limits<float>::infinity()); } },
        { "overlay empty top", [&](SxImageRgbaBytes& b) { return blendOverlayGpu(b, emptyTop, 1.0f); } },
        { "overlay multiply NaN", [&](SxImageRgbaBytes& b) { return blendOverlayMultiplyGpu(b, *top, nan); } },
        { "vivid light empty top", [&](SxImageRgbaBytes& b) { return blendVividLightColorBurnGpu(b, emptyTop, 1.0f); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto base = copyOf(*input);
        EXPECT_FALSE(c.operation(*base));
        EXPECT_TRUE(sameBytes(*base, *input));
    }

    // An empty base has nothing to write, so it succeeds, unlike an empty top or mask, which is
    // refused.
    SxImageRgbaBytes emptyBase;
    EXPECT_TRUE(blendLightenGpu(emptyBase, *top, 1.0f));
    EXPECT_TRUE(blendWithMaskGpu(emptyBase, *top, mask, 1.0f));
}
