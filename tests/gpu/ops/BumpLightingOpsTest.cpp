/*
 * Checks bump-map lighting, first as arithmetic on the tile plan and then on rendered pixels, and
 * ends with hand-tint compositing. Generated height maps drive the calls, and results are compared
 * with the input, a second run or a filter driven by hand. Rendering tests open a GpuTestSession
 * before their first GPU call. A LoweredTextureLimit forces tiling while it is in scope, so the
 * untiled reference has to be rendered before it.
 */
#include "OpsTestSupport.h"

#include "core/SxImageAlphaByte.h"
#include "gpu/ops/BumpLightingOps.h"
#include "gpu/filters/GPUImageComposite.h"
#include "gpu/ops/HandTintOps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    // A dome of the radius around (cx, cy): height 255 at the top, 0 outside.
    SxImageAlphaByte makeDome(int width, int height, float cx, float cy, float radius)
    {
        SxImageAlphaByte dome(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // Inside the radius the height follows a half sphere, and the cast drops the
                // fraction. For the dome used below, pixel (200, 100) has d = 50 / 80 = 0.625 and
                // gets 255 * 0.7806 = 199.
                const float d = std::hypot(x - cx, y - cy) / radius;
                dome.getRowPointer(y)[x] = (uint8_t) (d < 1.0f ? 255.0f * std::sqrt(1.0f - d * d) : 0.0f);
            }
        return dome;
    }

    // A tileable bumpy texture.
    SxImageAlphaByte makeBumps(int width, int height)
    {
        // Three whole waves across and two down make opposite edges join when the map repeats.
        // Values stay between 0.5 and 254.5, so the cast to a byte can't overflow.
        SxImageAlphaByte bumps(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                bumps.getRowPointer(y)[x] = (uint8_t) (127.5 + 127.0 * std::sin(x * 2.0 * 3.14159265 / width * 3.0)
                                                                * std::cos(y * 2.0 * 3.14159265 / height * 2.0));
        return bumps;
    }

    // Sum of the colour bytes, 0 to 765; byte 0 is alpha and stays out.
    int brightness(const SxImageRgbaBytes& image, int x, int y)
    {
        const uint8_t* p = pixelAt(image, x, y);
        return p[1] + p[2] + p[3];
    }
}

// Each planBumpLighting call refills the same plan, so a bumpTileFor has to follow the plan it
// belongs to.
TEST(GpuBumpLightingOps, PlanTilesOffsetsAndLight)
{
    SxBumpLightingPlan plan;
    ASSERT_TRUE(planBumpLighting(1500, 1000, 1500, 1000, 16384, 0.0f, 45.0f, 5.0f, plan));
    EXPECT_FALSE(plan.offsetMode);
    EXPECT_EQ(plan.columns * plan.rows, 1);
    SxBumpTile tile = bumpTileFor(plan, 1500, 1000, 1500, 1000, 0, 0);
    EXPECT_EQ(tile.bumpMapOffset.x, 0.0f);
    EXPECT_EQ(tile.bumpMapOffset.y, 0.0f);
    EXPECT_EQ(tile.readRect.right, 1499.0f);

    // A map of another size than the image switches to offset mode: it stays whole at 256 x 128,
    // and the offset says where in the image the tile begins.
    ASSERT_TRUE(planBumpLighting(1500, 1000, 256, 128, 16384, 0.0f, 45.0f, 5.0f, plan));
    EXPECT_TRUE(plan.offsetMode);
    tile = bumpTileFor(plan, 1500, 1000, 256, 128, 0, 0);
    EXPECT_EQ(tile.bumpMapResolution.x, 256.0f);
    EXPECT_EQ(tile.bumpMapResolution.y, 128.0f);
    EXPECT_EQ(tile.bumpMapOffset.x, 0.0f);

    // 4500 x 3000 at a side of 2000: 3 x 2 tiles grown by 20 on inner sides.
    ASSERT_TRUE(planBumpLighting(4500, 3000, 300, 300, 16384, 0.0f, 45.0f, 5.0f, plan));
    EXPECT_EQ(plan.side, 2000);
    EXPECT_EQ(plan.columns, 3);
    EXPECT_EQ(plan.rows, 2);
    struct Expected
    {
        int column, row;
        float left, top, right, bottom;
    };
    // Rectangles include their last pixel. Column 1 covers 2000 to 3999 and grows to 1980 to 4019,
    // while growth stops at the image's border, so column 2 ends at 4499. The offset is the grown
    // corner, 1980, not 2000.
    for (const Expected& e : { Expected { 0, 0, 0, 0, 2019, 2019 }, Expected { 1, 1, 1980, 1980, 4019, 2999 },
                               Expected { 2, 0, 3980, 0, 4499, 2019 } })
    {
        SCOPED_TRACE(juce::String(e.column) + ", " + juce::String(e.row));
        tile = bumpTileFor(plan, 4500, 3000, 300, 300, e.column, e.row);
        EXPECT_EQ(tile.readRect.left, e.left);
        EXPECT_EQ(tile.readRect.top, e.top);
        EXPECT_EQ(tile.readRect.right, e.right);
        EXPECT_EQ(tile.readRect.bottom, e.bottom);
        EXPECT_EQ(tile.bumpMapOffset.x, e.left);
        EXPECT_EQ(tile.bumpMapOffset.y, e.top);
    }
    ASSERT_TRUE(planBumpLighting(4500, 3000, 4500, 3000, 16384, 0.0f, 45.0f, 5.0f, plan));
    tile = bumpTileFor(plan, 4500, 3000, 4500, 3000, 1, 1);
    EXPECT_EQ(tile.bumpMapOffset.x, 0.0f) << "a map of the image's size is cut, not offset";
    // The piece cut from the map matches the read rectangle: 4019 - 1980 + 1 = 2040.
    EXPECT_EQ(tile.bumpMapResolution.x, 2040.0f);

    ASSERT_TRUE(planBumpLighting(1500, 1000, 1500, 1000, 1024, 0.0f, 45.0f, 5.0f, plan));
    EXPECT_EQ(plan.side, 1024 - 40) << "tile and margins fit the limit";

    // Height 0 must still give a finite value. Azimuth 90 with elevation 0 is a light lying flat
    // along +x.
    ASSERT_TRUE(planBumpLighting(100, 100, 100, 100, 16384, 90.0f, 0.0f, 0.0f, plan));
    EXPECT_FLOAT_EQ(plan.normalizedHeight, 10000.0f);
    EXPECT_NEAR(plan.lightNormal[0], 1.0f, 1e-6f);
    EXPECT_NEAR(plan.lightNormal[1], 0.0f, 1e-6f);
    EXPECT_NEAR(plan.lightNormal[2], 0.0f, 1e-6f);
    // As a plain angle 360 would equal elevation 0 and point along +x again; the overhead light
    // expected here shows that the elevation is limited first.
    ASSERT_TRUE(planBumpLighting(100, 100, 100, 100, 16384, 90.0f, 360.0f, 0.0f, plan));
    EXPECT_NEAR(plan.lightNormal[0], 0.0f, 1e-6f);
    EXPECT_NEAR(plan.lightNormal[2], 1.0f, 1e-6f);
    // Height 8 on 1024: scaled height 8, normalised 10 / 3.2.
    ASSERT_TRUE(planBumpLighting(1024, 10, 1024, 10, 16384, 90.0f, 0.0f, 8.0f, plan));
    EXPECT_NEAR(plan.normalizedHeight, 3.125f, 1e-5f);
}

// The grey input is flat, so a brightness change can only come from the map. The probes lie 50 px
// either side of the dome's centre, at equal height but on opposite slopes.
TEST(GpuBumpLightingOps, DomeBrightensTowardTheLightAndFlatMapsKeep)
{
    GpuTestSession session;
    const auto input = makeFilledImage(300, 200, 200, 128, 128, 128);
    const SxImageAlphaByte dome = makeDome(300, 200, 150.0f, 100.0f, 80.0f);

    // Azimuth 90 puts the light toward +x.
    auto lit = copyOf(*input);
    ASSERT_TRUE(applyBumpMapLightingGpu(*lit, dome, 1.0f, 90.0f, 45.0f, 40.0f, 1.0f, 1.0f));
    EXPECT_GT(brightness(*lit, 200, 100), brightness(*input, 200, 100) + 15) << "the side facing the light";
    EXPECT_LT(brightness(*lit, 100, 100), brightness(*input, 100, 100) - 15) << "the far side";
    for (int x = 0; x < 300; x += 7)
        ASSERT_EQ(channelAt(*lit, x, 100, 0), 200) << "alpha is kept";

    SxImageAlphaByte flat(300, 200);
    // A constant height has no slope, so nothing may change beyond one level of rounding.
    flat.fillRect(SxRect(0.0f, 0.0f, 299.0f, 199.0f), 90);
    auto still = copyOf(*input);
    ASSERT_TRUE(applyBumpMapLightingGpu(*still, flat, 1.0f, 90.0f, 45.0f, 2.0f, 1.0f, 1.0f));
    EXPECT_LE(maxByteDifference(*still, *input), 1);
    auto noGain = copyOf(*input);
    ASSERT_TRUE(applyBumpMapLightingGpu(*noGain, dome, 1.0f, 90.0f, 45.0f, 2.0f, 0.0f, 0.0f));
    EXPECT_LE(maxByteDifference(*noGain, *input), 1);

    // The fixed variant takes no angles and must equal azimuth -45 and elevation 55 to the byte.
    // The last check rules out that both agree because neither did anything.
    auto fixed = copyOf(*input), given = copyOf(*input);
    ASSERT_TRUE(applyFixedBumpMapLightingGpu(*fixed, dome, 1.0f, 2.0f, 0.8f, 0.6f));
    ASSERT_TRUE(applyBumpMapLightingGpu(*given, dome, 1.0f, -45.0f, 55.0f, 2.0f, 0.8f, 0.6f));
    EXPECT_TRUE(sameBytes(*fixed, *given));
    EXPECT_FALSE(sameBytes(*fixed, *input));
}

TEST(GpuBumpLightingOps, TilesMatchOneTileInBothModes)
{
    GpuTestSession session;
    const auto input = makePhotoLikeImage(1500, 260, 6, 3);
    const SxImageAlphaByte ownSize = makeBumps(1500, 260);
    const SxImageAlphaByte repeated = makeBumps(128, 96);

    // The first map has the image's size and is cut per tile; the second differs and is repeated.
    for (const SxImageAlphaByte* map : { &ownSize, &repeated })
    {
        SCOPED_TRACE(map == &ownSize ? "own size" : "repeated");
        auto once = copyOf(*input);
        ASSERT_TRUE(applyBumpMapLightingGpu(*once, *map, 1.5f, 30.0f, 40.0f, 40.0f, 1.0f, 0.8f));
        EXPECT_GT(maxByteDifference(*once, *input), 10);

        // A width of 1500 can't fit a limit of 1024, so several tiles are needed. The limit ends
        // with each loop pass, which leaves the next map's reference untiled.
        const LoweredTextureLimit lowered(1024);
        auto tiled = copyOf(*input);
        ASSERT_TRUE(applyBumpMapLightingGpu(*tiled, *map, 1.5f, 30.0f, 40.0f, 40.0f, 1.0f, 0.8f));
        EXPECT_LE(maxByteDifference(*tiled, *once), 2);
    }
}

TEST(GpuBumpLightingOps, RefusalsLeaveTheImage)
{
    GpuTestSession session;
    const auto input = makeNoiseImage(120, 80, 4);
    const SxImageAlphaByte map = makeBumps(120, 80);
    const SxImageAlphaByte small = makeBumps(30, 20);
    const float nan = std::numeric_limits<float>::quiet_NaN();

    auto image = copyOf(*input);
    EXPECT_FALSE(applyBumpMapLightingGpu(*image, map, 1.0f, nan, 45.0f, 2.0f, 1.0f, 1.0f));
    EXPECT_FALSE(applyBumpMapLightingGpu(*image, map, 1.0f, 0.0f, 45.0f, 2.0f, std::numeric_limits<float>::infinity(), 1.0f));
    EXPECT_FALSE(applyBumpMapLightingGpu(*image, SxImageAlphaByte(), 1.0f, 0.0f, 45.0f, 2.0f, 1.0f, 1.0f));
    EXPECT_FALSE(applyBumpMapLightingGpu(*image, small, 0.0f, 0.0f, 45.0f, 2.0f, 1.0f, 1.0f)) << "scale 0";
    {
        const LoweredTextureLimit lowered(64);
        // At 70 px the map exceeds the limit of 64, and as its size isn't the image's it can't be
        // cut into tile pieces.
        EXPECT_FALSE(applyBumpMapLightingGpu(*image, makeBumps(70, 10), 1.0f, 0.0f, 45.0f, 2.0f, 1.0f, 1.0f))
            << "a repeated map over the limit";
    }
    EXPECT_TRUE(sameBytes(*image, *input));

    // An empty image succeeds with nothing to do, even with the empty map that was refused above
    // for a real image.
    SxImageRgbaBytes empty;
    EXPECT_TRUE(applyBumpMapLightingGpu(empty, SxImageAlphaByte(), 1.0f, 0.0f, 45.0f, 2.0f, 1.0f, 1.0f));
}

// On mid grey at full strength the result is the tint's own colour, while alpha 200 stays that of
// the base.
TEST(GpuHandTintOps, ModeZeroTintsAndOthersRefuse)
{
    GpuTestSession session;
    auto base = makeFilledImage(40, 30, 200, 128, 128, 127);
    const auto top = makeFilledImage(20, 20, 255, 30, 160, 220);
    ASSERT_TRUE(compositeHandTintGpu(*base, *top, GpuHandTintMode::byBrightness, 1.0f));
    const uint8_t* p = pixelAt(*base, 13, 17);
    EXPECT_EQ(p[0], 200);
    EXPECT_NEAR(p[1], 30, 2);
    EXPECT_NEAR(p[2], 160, 2);
    EXPECT_NEAR(p[3], 220, 2);

    // The same as the filter run by hand.
    const auto input = makePhotoLikeImage(300, 200, 5, 2);
    // A noisy tint at partial strength also tests blending and placement, which the flat colours
    // above can't show.
    const auto tint = makeNoiseImage(64, 64, 9);
    NodePtr<GPUImageHandTintComposite> filter(new GPUImageHandTintComposite());
    ASSERT_TRUE(filter->initWithTintMode(GpuHandTintMode::byBrightness));
    filter->setSecondImage(tint.get());
    filter->setStrength(0.6f);
    const auto expected = renderOnce(*input, filter.get(), filter.get());
    ASSERT_NE(expected, nullptr);
    auto image = copyOf(*input);
    ASSERT_TRUE(compositeHandTintGpu(*image, *tint, GpuHandTintMode::byBrightness, 0.6f));
    EXPECT_LE(maxByteDifference(*image, *expected), 1);

    auto untouched = copyOf(*input);
    EXPECT_FALSE(compositeHandTintGpu(*untouched, *tint, (GpuHandTintMode) 1, 0.6f));
    EXPECT_FALSE(compositeHandTintGpu(*untouched, *tint, GpuHandTintMode::byBrightness, std::numeric_limits<float>::quiet_NaN()));
    {
        // Unlike bump lighting, an image over the limit is refused here, not split into tiles.
        const LoweredTextureLimit lowered(256);
        EXPECT_FALSE(compositeHandTintGpu(*untouched, *tint, GpuHandTintMode::byBrightness, 0.6f)) << "300 px over a limit of 256";
    }
    EXPECT_TRUE(sameBytes(*untouched, *input));
}
