/*
 * Checks the resize plan and the resize itself. The plan cuts each axis into tiles by its own
 * ratio, with margins where the image is enlarged. The resize is judged on a gradient whose value
 * at a fractional source position is known by formula, so no stored picture is needed. Refused
 * sizes must leave the image's bytes as they were.
 */
#include "OpsTestSupport.h"

#include "gpu/ops/ResizeOps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    // Red 20..220 across, green 30..230 down; opaque.
    double redAt(double u, int width) { return 20.0 + 200.0 * u / (width - 1); }
    // Like redAt, this takes fractional positions: row 1499.5 of 3000 gives 30 + 100 = 130. The
    // size must be at least 2, or the division is by zero.
    double greenAt(double v, int height) { return 30.0 + 200.0 * v / (height - 1); }

    RasterPtr makeLinearGradient(int width, int height)
    {
        RasterPtr image(new SxImageRgbaBytes(width, height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                uint8_t* p = image->getRow(y) + (size_t) x * 4;
                // Bytes lie in the order alpha, red, green, blue. Blue is constant and is not
                // compared later.
                p[0] = 255;
                p[1] = (uint8_t) std::lround(redAt(x, width));
                p[2] = (uint8_t) std::lround(greenAt(y, height));
                p[3] = 60;
            }
        return image;
    }

    // Each output pixel against the gradient at its source position.
    int worstGradientError(const SxImageRgbaBytes& result, int oldWidth, int oldHeight)
    {
        int worst = 0;
        const double sx = (double) oldWidth / result.width, sy = (double) oldHeight / result.height;
        for (int y = 0; y < result.height; ++y)
            for (int x = 0; x < result.width; ++x)
            {
                // Maps pixel centre to pixel centre. Shrinking 4000 to 1000 puts output 0 at 0.5 x
                // 4 - 0.5 = 1.5. Enlarging 1000 to 3000 puts it at -0.33, which is clamped to the
                // edge pixel 0.
                const double u = juce::jlimit(0.0, oldWidth - 1.0, (x + 0.5) * sx - 0.5);
                const double v = juce::jlimit(0.0, oldHeight - 1.0, (y + 0.5) * sy - 0.5);
                worst = std::max({ worst, std::abs(channelAt(result, x, y, 1) - (int) std::lround(redAt(u, oldWidth))),
                                   std::abs(channelAt(result, x, y, 2) - (int) std::lround(greenAt(v, oldHeight))),
                                   std::abs(channelAt(result, x, y, 0) - 255) });
            }
        return worst;
    }
}

TEST(GpuResizeOps, PlanTilesEachAxisByItsOwnRatio)
{
    SxResizePlan plan;
    // Source tiles of 2000 shrink to 500 at scale 0.25. The height of 3000 needs a second, partly
    // filled tile.
    ASSERT_TRUE(planResize(4000, 3000, SxPoint(1000.0f, 750.0f), 16384, plan));
    EXPECT_FLOAT_EQ(plan.x.scale, 0.25f);
    EXPECT_EQ(plan.x.sourceSide, 2000);
    EXPECT_EQ(plan.x.destinationSide, 500);
    EXPECT_EQ(plan.x.tiles, 2);
    EXPECT_EQ(plan.y.tiles, 2);

    ASSERT_TRUE(planResize(1000, 1000, SxPoint(3000.0f, 3000.0f), 16384, plan));
    // Margins and sides keep the ratio of 3 on both sides of the plan: 20 to 60 and 646 to 1938. A
    // source of 1000 then takes two tiles.
    EXPECT_EQ(plan.x.destinationMargin, 60);
    EXPECT_EQ(plan.x.sourceMargin, 20);
    EXPECT_EQ(plan.x.sourceSide, 646);
    EXPECT_EQ(plan.x.destinationSide, 1938);
    EXPECT_EQ(plan.x.tiles, 2);
    EXPECT_EQ(plan.y.tiles, 2);

    // The height no longer follows the width ratio.
    ASSERT_TRUE(planResize(2000, 4000, SxPoint(1000.0f, 500.0f), 16384, plan));
    EXPECT_EQ(plan.x.destinationSide, 1000);
    EXPECT_EQ(plan.y.sourceSide, 2000);
    // The height shrinks by 8, so 2000 source rows become 250, while the width on the same plan
    // shrinks by 2.
    EXPECT_EQ(plan.y.destinationSide, 250);
    EXPECT_EQ(plan.y.tiles, 2);

    // With a lower limit the enlarging tiles and their margins still fit.
    ASSERT_TRUE(planResize(1000, 1000, SxPoint(3000.0f, 3000.0f), 2048, plan));
    // The tile planned above would need 1938 + 2 x 60 = 2058 pixels, more than 2048, so the side
    // has to shrink with the limit.
    EXPECT_LE(plan.x.destinationSide + 2 * plan.x.destinationMargin, 2048);
    EXPECT_LE(plan.x.sourceSide + 2 * plan.x.sourceMargin, 2048);

    EXPECT_FALSE(planResize(100, 100, SxPoint(0.5f, 10.0f), 16384, plan));
    EXPECT_FALSE(planResize(100, 100, SxPoint(10.0f, std::numeric_limits<float>::quiet_NaN()), 16384, plan));
}

TEST(GpuResizeOps, ResizedGradientMatchesItsSourcePositions)
{
    GpuTestSession session;
    struct Case { int w, h, newW, newH; };
    const Case cases[] = {
        { 4000, 3000, 1000, 750 },   // shrinking, 2 x 2 tiles
        { 1000, 1000, 3000, 3000 },  // enlarging with margins, 2 x 2 tiles
        { 2000, 4000, 1000, 500 },   // not proportional
        { 1200, 900, 1200, 900 },    // same size
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.w) + " x " + juce::String(c.h) + " to " + juce::String(c.newW) + " x "
                     + juce::String(c.newH));
        auto image = makeLinearGradient(c.w, c.h);
        image->identifier = "kept";
        // The fractions are dropped, not rounded: 1000.7 must give 1000. The same image object is
        // resized, so its identifier has to survive.
        ASSERT_TRUE(resizeImageGpu(*image, SxPoint((float) c.newW + 0.7f, (float) c.newH + 0.2f), GpuResizeType::linear));
        ASSERT_EQ(image->width, c.newW);
        ASSERT_EQ(image->height, c.newH);
        EXPECT_TRUE(image->ownsPixels);
        EXPECT_EQ(image->identifier, "kept");
        EXPECT_LE(worstGradientError(*image, c.w, c.h), 2);
    }
}

TEST(GpuResizeOps, BadSizesAreRefusedAndLeaveTheImage)
{
    GpuTestSession session;
    const auto input = makeLinearGradient(64, 48);
    // 0.9 is refused because dropping its fraction leaves no pixel.
    for (const SxPoint size : { SxPoint(0.9f, 10.0f), SxPoint(10.0f, 0.0f), SxPoint(-5.0f, 10.0f),
                                SxPoint(std::numeric_limits<float>::infinity(), 10.0f) })
    {
        auto image = copyOf(*input);
        EXPECT_FALSE(resizeImageGpu(*image, size, GpuResizeType::linear));
        EXPECT_TRUE(sameBytes(*image, *input));
    }
    SxImageRgbaBytes empty;
    // An empty image succeeds and stays empty; it is not grown to 10 x 10.
    EXPECT_TRUE(resizeImageGpu(empty, SxPoint(10.0f, 10.0f), GpuResizeType::linear));
    EXPECT_EQ(empty.width, 0);
}
