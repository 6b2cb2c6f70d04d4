/*
 * Checks how images and single points are shifted by a height plane around a centre. The images
 * carry their own coordinates as colours, so the byte found at a pixel tells which position it was
 * sampled from, and that is compared with the displacement formula worked out by hand. Raised
 * heights pull colours from nearer the centre and sunk ones from farther out. The remaining tests
 * cover points held to the map, input that is not a number, and equal results for different CPU
 * counts.
 */
#include "core/SxImageRgbaBytes.h"
#include "imaging/raster/FloatPlane.h"
#include "imaging/raster/SxWorkerRowBands.h"
#include "imaging/relief/SxHeightDisplacement.h"
#include "imaging/relief/SxMaterial.h"
#include "tests/imaging/relief/CpuCountOverride.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    // Red = column x 2, green = row x 2, so a sampled position can be read back.
    void paintDisplacementGrid(SxImageRgbaBytes& image)
    {
        // Doubled coordinates fit a byte up to 127; the largest grid here, 90 x 100, reaches 198.
        // Halving red or green therefore gives back the source column or row.
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
            {
                uint8_t* p = image.getRow(y) + x * 4;
                p[0] = 255;
                p[1] = (uint8_t) (x * 2);
                p[2] = (uint8_t) (y * 2);
                p[3] = (uint8_t) ((x * 31 + y * 17) & 0xff);
            }
    }

    void fillDisplacementHeights(FloatPlane& plane, float value)
    {
        for (int i = 0; i < plane.width * plane.height; ++i)
            plane.data[i] = value;
    }

    SxMaterial displacingMaterial(float displacement)
    {
        SxMaterial material;
        material.textureDisplacement = displacement;
        return material;
    }

    using DisplaceCall = std::function<void(SxImageRgbaBytes&, const FloatPlane&, const SxMaterial&)>;

    // Both image calls are given one signature so that a test can loop over them. The centre (40,
    // 30) is the middle of the 80 x 60 images used with it.
    const DisplaceCall perspectiveAroundMiddle = [](SxImageRgbaBytes& image, const FloatPlane& heights,
                                                    const SxMaterial& material) {
        perspectiveDisplace(image, heights, material, SxPoint(40.0f, 30.0f));
    };
    const DisplaceCall byHeight = [](SxImageRgbaBytes& image, const FloatPlane& heights, const SxMaterial& material) {
        displaceImageByHeight(image, heights, material);
    };
}

TEST(SxHeightDisplacement, FlatHeightsOrNoDisplacementLeaveTheImage)
{
    struct Case
    {
        const char* name;
        float height;
        float displacement;
    };
    const Case cases[] = { { "zero heights", 0.0f, 1.0f }, { "no displacement", 2.0f, 0.0f } };
    for (const DisplaceCall& call : { perspectiveAroundMiddle, byHeight })
        for (const Case& c : cases)
        {
            SxImageRgbaBytes image(80, 60), original(80, 60);
            paintDisplacementGrid(image);
            paintDisplacementGrid(original);
            FloatPlane heights(80, 60);
            fillDisplacementHeights(heights, c.height);
            call(image, heights, displacingMaterial(c.displacement));
            EXPECT_TRUE(image.isEqualTo(original)) << c.name;
        }
}

TEST(SxHeightDisplacement, TheCentreStaysAndRaisedPaperSwellsOutward)
{
    for (float height : { 0.5f, -0.5f })
    {
        SxImageRgbaBytes image(80, 60), original(80, 60);
        paintDisplacementGrid(image);
        paintDisplacementGrid(original);
        FloatPlane heights(80, 60);
        fillDisplacementHeights(heights, height);
        perspectiveDisplace(image, heights, displacingMaterial(40.0f), SxPoint(40.0f, 30.0f));

        EXPECT_EQ(image.getPixel(40, 30), original.getPixel(40, 30)) << "the centre never moves";
        // x = 60: u = 60 - (20 / 40) x h x 2.75 x (80 / 1024 x 40).
        const float u = 60.0f - 0.5f * height * 2.75f * (80.0f / 1024.0f * 40.0f);
        // For height 0.5 the shift is 0.5 x 0.5 x 2.75 x 3.125 = 2.15, so u is 57.85 and red about
        // 115.7; for -0.5, u is 62.15 and red about 124.3. The factor 80 / 1024 makes the shift
        // grow with the image width.
        EXPECT_NEAR(image.getRow(30)[60 * 4 + 1], u * 2.0f, 1.0f) << height;
        if (height > 0.0f)
        {
            EXPECT_LT(image.getRow(30)[60 * 4 + 1], 120) << "right of the centre: a colour from nearer it";
            EXPECT_GT(image.getRow(30)[20 * 4 + 1], 40);
            EXPECT_LT(image.getRow(50)[40 * 4 + 2], 100) << "below the centre";
        }
        else
        {
            EXPECT_GT(image.getRow(30)[60 * 4 + 1], 120) << "sunk paper pulls from farther out";
        }
    }
}

TEST(SxHeightDisplacement, TheResultDoesNotDependOnTheCpuCount)
{
    FloatPlane heights(90, 100);
    // Heights run from -0.3 to 0.7, which mixes raised and sunk pixels.
    for (int y = 0; y < heights.height; ++y)
        for (int x = 0; x < heights.width; ++x)
            heights.data[y * heights.width + x] = (float) ((x * 7 + y * 3) % 11) * 0.1f - 0.3f;
    const SxMaterial material = displacingMaterial(3.0f);

    SxImageRgbaBytes reference(90, 100);
    paintDisplacementGrid(reference);
    {
        // The override lives inside these braces, so it is gone before the loop below forces other
        // counts.
        const ScopedCpuCountOverride one(1);
        perspectiveDisplace(reference, heights, material, SxPoint(30.0f, 55.0f));
    }
    // Both rows of a band are included: 25 + 24 + 24 + 27 = 100, with no row left out or done
    // twice.
    EXPECT_EQ(workerRowBands(100, 4), (std::vector<SxRowBand> { { 0, 24 }, { 25, 48 }, { 49, 72 }, { 73, 99 } }));
    for (int cpus : { 2, 4 })
    {
        const ScopedCpuCountOverride forced(cpus);
        SxImageRgbaBytes image(90, 100);
        paintDisplacementGrid(image);
        perspectiveDisplace(image, heights, material, SxPoint(30.0f, 55.0f));
        EXPECT_TRUE(image.isEqualTo(reference)) << cpus << " CPUs";
    }
}

TEST(SxHeightDisplacement, APointMovesByItsHeightAndStaysOnTheMap)
{
    FloatPlane heights(100, 50);
    fillDisplacementHeights(heights, 1.0f);
    // The point (80.5, 10.2) must use the height 2 of cell (80, 10) alone, as a blend with the
    // neighbours' 1 would move it less. In x the shift is 0.61 x 2 x 2.75 x 0.5 = 1.6775.
    heights.data[10 * 100 + 80] = 2.0f;

    float x = 80.5f, y = 10.2f;
    displacePointTowardCentre(x, y, SxPoint(50.0f, 25.0f), heights, 0.5f);
    EXPECT_FLOAT_EQ(x, 80.5f - (30.5f / 50.0f) * 2.0f * 2.75f * 0.5f);
    EXPECT_FLOAT_EQ(y, 10.2f - (-14.8f / 25.0f) * 2.0f * 2.75f * 0.5f);

    // A negative amount pushes outward: unheld, x would reach 99 + 1.98 x 275 = 643.5 and y would
    // reach -539.
    float farX = 99.0f, farY = 0.0f;
    displacePointTowardCentre(farX, farY, SxPoint(0.0f, 49.0f), heights, -100.0f);
    EXPECT_EQ(farX, 99.0f) << "held to the map";
    EXPECT_EQ(farY, 0.0f);

    float nanX = std::numeric_limits<float>::quiet_NaN(), keptY = 3.0f;
    // One coordinate that is not a number must leave the other one as it was.
    displacePointTowardCentre(nanX, keptY, SxPoint(50.0f, 25.0f), heights, 1.0f);
    EXPECT_EQ(keptY, 3.0f);
}

TEST(SxHeightDisplacement, DisplacementByHeightWorksAroundTheMapsCentreAtTheMaterialsScale)
{
    SxImageRgbaBytes image(80, 60), original(80, 60);
    paintDisplacementGrid(image);
    paintDisplacementGrid(original);
    FloatPlane heights(80, 60);
    fillDisplacementHeights(heights, 0.5f);
    SxMaterial material = displacingMaterial(2.0f);
    material.scale = 1.5f;
    displaceImageByHeight(image, heights, material);
    EXPECT_EQ(image.getPixel(40, 30), original.getPixel(40, 30));
    // The last factor, 3, is displacement 2 x scale 1.5; the image width over 1024 plays no part
    // here. The shift is 3.09, so u is 66.91 and red about 133.8.
    const float u = 70.0f - (30.0f / 40.0f) * 0.5f * 2.75f * 3.0f;
    EXPECT_NEAR(image.getRow(30)[70 * 4 + 1], u * 2.0f, 1.0f);
}
