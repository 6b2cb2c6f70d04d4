/*
 * Tests ray shadows on a small relief scene lit from the left. The first test compares pixels
 * past, before and beside a raised block with a copy of the unshaded image, then repeats the
 * render through an empty mask. The second covers the cases that must change nothing: flat
 * heights, no lights and a refused amount. Each render gets a new scene because the image is
 * shaded in place.
 */
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "gpu/ops/ShadowOps.h"
#include "imaging/raster/FloatPlane.h"
#include "imaging/relief/SxShading.h"
#include "tests/gpu/GpuTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    // A flat map with a raised block in columns 60..99, and a light grey image.
    struct RayShadowScene
    {
        SxImageRgbaBytes image { 200, 100 };
        FloatPlane heights { 200, 100 };

        RayShadowScene()
        {
            image.fill(0xffe0e0e0u);
            // The block fills rows 20 to 79, which leaves 20 free rows above and below it.
            for (int y = 20; y < 80; ++y)
                for (int x = 60; x < 100; ++x)
                    heights.data[y * 200 + x] = 1.0f;
        }
    };

    SxShading lightFromTheLeft()
    {
        SxShading shading;
        shading.lights[0]->azimuth = 0.5f;
        shading.lights[0]->elevation = 0.2f;
        return shading;
    }
}

TEST(GpuRayShadows, ARaisedBlockShadowsThePaperAwayFromTheLight)
{
    GpuTestSession session;
    RayShadowScene scene;
    const SxImageRgbaBytes before(scene.image);
    ASSERT_TRUE(renderRayShadows(lightFromTheLeft(), scene.image, nullptr, scene.heights, 3.0f));
    // Column 102 is three pixels past the block's last column, 99. The + 1 skips the alpha byte
    // and reads red.
    EXPECT_LT(scene.image.getRow(50)[102 * 4 + 1], before.getRow(50)[102 * 4 + 1]) << "just past the block";
    // The check stops at column 54, five pixels short of the block, so its edge is not tested.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 55; ++x)
            ASSERT_EQ(scene.image.getPixel(x, y), before.getPixel(x, y)) << "the lit side, " << x << ", " << y;
    EXPECT_EQ(scene.image.getPixel(150, 5), before.getPixel(150, 5)) << "beside the block's rows";

    SxImageAlphaByte mask(200, 100);
    mask.clear();
    RayShadowScene masked;
    ASSERT_TRUE(renderRayShadows(lightFromTheLeft(), masked.image, &mask, masked.heights, 3.0f));
    EXPECT_TRUE(masked.image.isEqualTo(before)) << "a mask of 0 lets no shadow through";
}

TEST(GpuRayShadows, FlatPaperNoLightsAndRefusedAmountsLeaveTheImage)
{
    GpuTestSession session;
    RayShadowScene flat;
    // Every height becomes 0.5, the block included. What matters is the difference between
    // heights, not their level.
    for (int i = 0; i < 200 * 100; ++i)
        flat.heights.data[i] = 0.5f;
    // This copy serves all three scenes, since each starts with the same grey fill.
    const SxImageRgbaBytes before(flat.image);
    EXPECT_TRUE(renderRayShadows(lightFromTheLeft(), flat.image, nullptr, flat.heights, 3.0f));
    EXPECT_TRUE(flat.image.isEqualTo(before)) << "a zero rise casts no shadow";

    RayShadowScene dark;
    SxShading noLights;
    noLights.lights.clear();
    EXPECT_TRUE(renderRayShadows(noLights, dark.image, nullptr, dark.heights, 3.0f));
    EXPECT_TRUE(dark.image.isEqualTo(before));

    RayShadowScene refused;
    EXPECT_FALSE(renderRayShadows(lightFromTheLeft(), refused.image, nullptr, refused.heights,
                                  std::numeric_limits<float>::quiet_NaN()));
    EXPECT_TRUE(refused.image.isEqualTo(before));
    // An empty text means no refusal, so the same scene is accepted once the amount is a finite 1.
    EXPECT_TRUE(rayShadowsRefusal(lightFromTheLeft(), refused.image, refused.heights, 1.0f).isEmpty());
}
