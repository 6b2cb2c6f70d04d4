/*
 * Checks the shadows that raised cut-outs and paper relief throw under one light, several lights
 * or none. Small scenes pair an image with height planes, a shading renders into the image, and
 * the result is compared with a copy taken beforehand. The cut-out tests look at blurred shadows
 * around an opaque square. The terrain tests look at ray-marched shadows and at splitting that
 * work into bands, where the result of one band is the reference. CPU overrides and OpenCV's
 * thread count are process-wide, so the tests that change them put them back.
 */
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/raster/FloatPlane.h"
#include "imaging/raster/SxWorkerRowBands.h"
#include "imaging/relief/SxShading.h"
#include "imaging/relief/SxShadowMasks.h"
#include "tests/imaging/relief/CpuCountOverride.h"

#include <opencv2/core/utility.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace
{
    constexpr int castSide = 72;

    // A transparent picture with an opaque square cut-out raised to height 1.
    struct CutOutScene
    {
        // The default square covers columns and rows 26 to 45, both inclusive, so it is 20 pixels
        // wide and leaves 26 free pixels on each side for the shadow.
        SxImageRgbaBytes image { castSide, castSide };
        FloatPlane heights { castSide, castSide };

        explicit CutOutScene(int from = 26, int to = 45)
        {
            image.clear();
            for (int y = from; y <= to; ++y)
                for (int x = from; x <= to; ++x)
                {
                    image.setPixel(0x4080c0ffu, x, y);
                    // Planes are stored row by row, so a sample sits at y * width + x.
                    heights.data[y * castSide + x] = 1.0f;
                }
        }
    };

    // Relies on a new SxShading already having a light at index 0. Its azimuth stays at the
    // default unless the test changes it.
    SxShading shadingWithLight(float elevation, float shadowRadius)
    {
        SxShading shading;
        shading.lights[0]->elevation = elevation;
        shading.lights[0]->shadowRadius = shadowRadius;
        return shading;
    }

    // The size comes from a, so b must be at least as large. Whole pixels are compared, so a
    // change in alpha alone counts.
    int changedPixels(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
    {
        int count = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                count += a.getPixel(x, y) != b.getPixel(x, y) ? 1 : 0;
        return count;
    }

    // A flat map with a raised block, its second plane a lower copy.
    struct TerrainScene
    {
        SxImageRgbaBytes image;
        FloatPlane heights, second;

        // The block fills the middle third of both axes: a 300 x 120 scene raises columns 100 to
        // 199 and rows 40 to 79. Tests derive the lit and shaded sides from these bounds.
        TerrainScene(int width, int height) : image(width, height), heights(width, height), second(width, height)
        {
            image.fill(0xffe0e0e0u);
            for (int y = height / 3; y < height * 2 / 3; ++y)
                for (int x = width / 3; x < width * 2 / 3; ++x)
                {
                    heights.data[y * width + x] = 1.0f;
                    second.data[y * width + x] = 0.5f;
                }
        }
    };
}

TEST(SxCastShadows, OneLightChangesOnlyPixelsOutsideAnOpaqueCutOut)
{
    for (float radius : { 10.0f, 4.0f })   // supersampling 1 and 3
    {
        CutOutScene scene;
        // The render writes into the scene's image, so the copy must be taken first.
        const SxImageRgbaBytes before(scene.image);
        const SxShading shading = shadingWithLight(0.3f, radius);
        shading.renderCastShadows(scene.image, nullptr, scene.heights, nullptr, 1.0f, 1.0f, true);
        int outsideChanged = 0;
        for (int y = 0; y < castSide; ++y)
            for (int x = 0; x < castSide; ++x)
            {
                // Byte 0 is alpha, so 255 picks out the square, where the picture must hide the
                // shadow completely. Outside it the picture was transparent, and a difference
                // there is the shadow.
                if (before.getRow(y)[x * 4] == 255)
                    ASSERT_EQ(scene.image.getPixel(x, y), before.getPixel(x, y)) << x << ", " << y;
                else
                    outsideChanged += scene.image.getPixel(x, y) != before.getPixel(x, y) ? 1 : 0;
            }
        EXPECT_GT(outsideChanged, 200) << radius;
        // The default light stands at the upper left: the shadow falls to the lower right.
        EXPECT_GT(scene.image.getRow(50)[50 * 4], scene.image.getRow(21)[21 * 4]) << radius;
    }
}

TEST(SxCastShadows, AGivenMaskCutsTheImageAndShieldsOnlyItsOpaquePixels)
{
    CutOutScene scene;
    SxImageAlphaByte mask(castSide, castSide);
    mask.clear();
    // The mask takes only columns 26 to 35, the left half of the square. Pixel (40, 30) is
    // therefore opaque in the picture but outside the mask, and must change.
    for (int y = 26; y <= 45; ++y)
        for (int x = 26; x <= 35; ++x)
            mask.getRowPointer(y)[x] = 255;
    const SxImageRgbaBytes before(scene.image);
    shadingWithLight(0.3f, 10.0f).renderCastShadows(scene.image, &mask, scene.heights, nullptr, 1.0f, 1.0f, false);
    EXPECT_EQ(scene.image.getPixel(30, 30), before.getPixel(30, 30)) << "under the mask";
    EXPECT_NE(scene.image.getPixel(40, 30), before.getPixel(40, 30)) << "the picture outside the mask is cut";
}

TEST(SxCastShadows, TheLightsElevationSetsTheShadowsRun)
{
    struct Case
    {
        float elevation;
        float run;
    };
    // An elevation of 1 is a light straight above and gives no offset, while 0 is the lowest light
    // and gives the longest run. Using hypot measures the length alone, so the result does not
    // depend on the azimuth.
    for (const Case& c : { Case { 1.0f, 0.0f }, Case { 0.0f, 1.632f } })
    {
        const SxShading shading = shadingWithLight(c.elevation, 10.0f);
        float offset[2] = { 0.0f, 0.0f };
        shading.lightShadowOffset(offset, 1.0f, 0.0f);
        EXPECT_NEAR(std::hypot(offset[0], offset[1]), c.run, 1e-3) << c.elevation;
    }

    // Straight above, the shadow lies under the cut-out and shows only through
    // the blur, alike on every side.
    CutOutScene scene;
    const SxShading overhead = shadingWithLight(1.0f, 10.0f);
    overhead.renderCastShadows(scene.image, nullptr, scene.heights, nullptr, 1.0f, 0.0f, true);
    // Each d is a distance from the square on both sides: for d = 4, column 22 on the left is
    // compared with column 49 on the right. Two levels of tolerance allow for rounding in the
    // blur. The left side must also be above 0, since two empty sides would match as well.
    for (int d : { 1, 4, 9 })
    {
        const uint8_t left = scene.image.getRow(35)[(26 - d) * 4], right = scene.image.getRow(35)[(45 + d) * 4];
        EXPECT_GT(left, 0) << d;
        EXPECT_NEAR(left, right, 2) << d;
        EXPECT_NEAR(scene.image.getRow(26 - d)[35 * 4], scene.image.getRow(45 + d)[35 * 4], 2) << d;
    }
}

TEST(SxCastShadows, BlurRadiusAndSupersamplingFollowTheShadowRadius)
{
    struct Case
    {
        float shadowRadius, sizeFactor, blur;
        int supersampling;
    };
    // The expected blurs fit (3 + 0.85 * shadowRadius) * sizeFactor: radius 4 gives 3 + 3.4 = 6.4,
    // and radius 0 at factor 2.2 gives 6.6. The narrower the blur, the finer the sampling: 6.4
    // takes 3, 6.6 takes 2, and 7.5 or more takes 1.
    const Case cases[] = { { 10.0f, 1.0f, 11.5f, 1 }, { 4.0f, 1.0f, 6.4f, 3 }, { 0.0f, 2.5f, 7.5f, 1 },
                           { 0.0f, 2.2f, 6.6f, 2 } };
    for (const Case& c : cases)
    {
        const SxShading shading = shadingWithLight(0.5f, c.shadowRadius);
        EXPECT_FLOAT_EQ(castShadowBlurRadius(*shading.lights[0], c.sizeFactor), c.blur);
        EXPECT_EQ(castShadowSupersampling(shading, c.sizeFactor, true), c.supersampling) << c.shadowRadius;
        // With the last argument false, the factor stays 1 however narrow the blur is.
        EXPECT_EQ(castShadowSupersampling(shading, c.sizeFactor, false), 1);
    }
    SxShading mixed = shadingWithLight(0.5f, 10.0f);
    // Alone, radius 10 needs a factor of 1 and radius 4 needs 3. All lights share one factor, so
    // the finest need wins.
    mixed.lights.add(new SxLight())->shadowRadius = 4.0f;
    EXPECT_EQ(castShadowSupersampling(mixed, 1.0f, true), 3) << "the smallest radius decides";
}

TEST(SxCastShadows, SeveralLightsGatherTheirShadowsUnderTheCutOut)
{
    CutOutScene scene;
    const SxImageRgbaBytes before(scene.image);
    SxShading shading = shadingWithLight(0.3f, 6.0f);
    SxLight* second = shading.lights.add(new SxLight());
    // The default light stands at the upper left, so the two shadows fall on opposite corners and
    // can be checked apart.
    second->azimuth = 0.125f;   // from the lower right
    second->elevation = 0.3f;
    second->shadowRadius = 6.0f;
    shading.renderCastShadowsFromAlpha(scene.image, scene.heights, nullptr, 1.0f, 1.0f);
    for (int y = 26; y <= 45; ++y)
        for (int x = 26; x <= 45; ++x)
            ASSERT_EQ(scene.image.getPixel(x, y), before.getPixel(x, y));
    // The scene starts with alpha 0 outside the square, so any alpha at these two points comes
    // from a shadow.
    EXPECT_GT(scene.image.getRow(50)[50 * 4], 0) << "the first light's shadow";
    EXPECT_GT(scene.image.getRow(21)[21 * 4], 0) << "the second light's shadow";
}

TEST(SxCastShadows, ARegionLimitsTheChangeAndItsBoundsCoverTheReach)
{
    CutOutScene scene;
    const SxImageRgbaBytes before(scene.image);
    // The right and bottom bounds of a region are inclusive: column 40 may still change, and the
    // check starts at column 41.
    SxRect region(0, 0, 40, 71);
    const SxShading shading = shadingWithLight(0.3f, 10.0f);
    shading.renderCastShadows(scene.image, nullptr, scene.heights, &region, 1.0f, 1.0f, true);
    for (int y = 0; y < castSide; ++y)
        for (int x = 41; x < castSide; ++x)
            ASSERT_EQ(scene.image.getPixel(x, y), before.getPixel(x, y)) << x << ", " << y;

    FloatPlane flat(100, 100);
    SxRect area(20, 20, 30, 30), bounds;
    const SxShading plain = shadingWithLight(0.5f, 10.0f);
    plain.shadowBounds(bounds, area, flat, 1.0f, 1.0f);
    float offset[2] = { 0.0f, 0.0f };
    plain.lightShadowOffset(offset, 10.0f, 0.0f);   // size factor x shadowHeight
    // The blur of 11.5 for radius 10 is widened by an eighth and 4 is added: 12.9375 + 4 =
    // 16.9375, cut to 16 pixels. The cast must stay in the same place as here, or the bounds
    // differ by one.
    const int reach = (int) (11.5f * 1.125f + 4.0f);
    // The shadow lies at the area minus the light's offset, and the reach widens it on both sides.
    // The min and max keep the area itself inside the bounds even when the shadow falls wholly to
    // one side.
    EXPECT_EQ(bounds.left, std::min(20.0f, (float) ((int) (20.0f - offset[0]) - reach)));
    EXPECT_EQ(bounds.right, std::max(30.0f, (float) ((int) (30.0f - offset[0]) + reach)));
    EXPECT_EQ(bounds.top, std::min(20.0f, (float) ((int) (20.0f - offset[1]) - reach)));

    // The area is an in-out argument: a 100 x 100 plane cuts it to 0..99, and a caller that still
    // needs the larger rectangle must keep a copy.
    SxRect outside(-50, -50, 500, 500), clipped;
    plain.shadowBounds(clipped, outside, flat, 1.0f, 1.0f);
    EXPECT_EQ(outside, SxRect(0, 0, 99, 99)) << "the region is clipped in place";
    EXPECT_EQ(clipped, SxRect(0, 0, 99, 99));
}

TEST(SxCastShadows, AShadingWithoutLightsLeavesTheImageInEveryOperation)
{
    SxShading dark;
    dark.lights.clear();
    using Operation = std::function<void(TerrainScene&)>;
    const Operation operations[] = {
        [&](TerrainScene& s) { dark.renderCastShadows(s.image, nullptr, s.heights, nullptr, 1.0f, 1.0f, true); },
        [&](TerrainScene& s) { dark.renderCastShadowsFromAlpha(s.image, s.heights, nullptr, 1.0f, 1.0f); },
        [&](TerrainScene& s) { dark.renderBandShadows(s.image, nullptr, s.heights, 1.0f); },
        [&](TerrainScene& s) { dark.renderShadowPaper(s.image, nullptr, s.heights, s.second, 1.0f, nullptr); },
        [&](TerrainScene& s) { dark.renderShadowPaperThreaded(s.image, nullptr, s.heights, s.second, 1.0f); },
    };
    for (const Operation& operation : operations)
    {
        TerrainScene scene(60, 50);
        // This pixel has alpha 0 but a colour that is not black. An operation that merely blended
        // and wrote back every pixel could lose that colour, and the comparison would catch it.
        scene.image.setPixel(0x10203000u, 3, 3);
        const SxImageRgbaBytes before(scene.image);
        operation(scene);
        EXPECT_TRUE(scene.image.isEqualTo(before));
    }
}

TEST(SxCastShadows, RayMarchedShadowsFallAwayFromTheLightAndNotOnFlatPaper)
{
    SxShading shading = shadingWithLight(0.2f, 10.0f);
    shading.lights[0]->azimuth = 0.5f;   // light from the left: shadows fall to the right
    using Operation = std::function<void(TerrainScene&, float)>;
    const Operation operations[] = {
        [&](TerrainScene& s, float amount) { shading.renderBandShadows(s.image, nullptr, s.heights, amount); },
        [&](TerrainScene& s, float amount) { shading.renderShadowPaper(s.image, nullptr, s.heights, s.second, amount, nullptr); },
    };
    for (const Operation& operation : operations)
    {
        TerrainScene scene(300, 120);
        const SxImageRgbaBytes before(scene.image);
        // The block starts at column 100 and the light comes from the left, so columns 0 to 99
        // must stay as they were.
        operation(scene, 30.0f);
        const int changed = changedPixels(scene.image, before);
        EXPECT_GT(changed, 50);
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 100; ++x)
                ASSERT_EQ(scene.image.getPixel(x, y), before.getPixel(x, y)) << "the lit side, " << x << ", " << y;

        TerrainScene flat(80, 60);
        for (int i = 0; i < 80 * 60; ++i)
            flat.heights.data[i] = flat.second.data[i] = 0.25f;
        const SxImageRgbaBytes flatBefore(flat.image);
        operation(flat, 30.0f);
        EXPECT_TRUE(flat.image.isEqualTo(flatBefore));
    }
}

TEST(SxCastShadows, ThreadedPaperShadowsSplitTheRowsInHalvesAndMatchOneThread)
{
    // Band ends are inclusive and the last band takes the spare row: 101 rows give 50 and 51.
    EXPECT_EQ(workerRowBands(101, 2), (std::vector<SxRowBand> { { 0, 49 }, { 50, 100 } }));
    SxShading shading = shadingWithLight(0.2f, 10.0f);
    shading.lights[0]->azimuth = 0.25f;   // from below: shadows run up through the middle row
    SxImageAlphaByte mask(90, 101);
    for (int y = 0; y < 101; ++y)
        for (int x = 0; x < 90; ++x)
            mask.getRowPointer(y)[x] = (uint8_t) (x < 45 ? 255 : 128);

    TerrainScene reference(90, 101);
    {
        // The inner scope ends this override before the next one starts. The destructor sets the
        // count to 0 and not to the previous value, so overlapping overrides would cancel each
        // other.
        const ScopedCpuCountOverride one(1);
        shading.renderShadowPaperThreaded(reference.image, &mask, reference.heights, reference.second, 30.0f);
    }
    TerrainScene untouched(90, 101);
    // Without this check the comparisons below would also pass if no shadow were drawn at all.
    EXPECT_GT(changedPixels(reference.image, untouched.image), 50);
    for (int cpus : { 2, 4 })
    {
        const ScopedCpuCountOverride forced(cpus);
        TerrainScene scene(90, 101);
        shading.renderShadowPaperThreaded(scene.image, &mask, scene.heights, scene.second, 30.0f);
        EXPECT_TRUE(scene.image.isEqualTo(reference.image)) << cpus;
    }
}

// A map of odd size under an image s times larger, the raised block reaching
// the map's right edge so that shadows fall on the last columns too.
struct ScaledPaperScene
{
    static constexpr int mapWidth = 61, mapHeight = 45;
    SxImageRgbaBytes image;
    SxImageAlphaByte mask;
    FloatPlane heights { mapWidth, mapHeight }, second { mapWidth, mapHeight };

    // Only the image and the mask grow with s; the height planes stay at 61 x 45. At scale 3 the
    // image is 183 x 135, and one map sample stands for 3 x 3 pixels.
    explicit ScaledPaperScene(int s) : image(mapWidth * s, mapHeight * s), mask(mapWidth * s, mapHeight * s)
    {
        image.fill(0xffe0e0e0u);
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x)
                mask.getRowPointer(y)[x] = (uint8_t) (x % 3 == 0 ? 255 : 160);
        // The block covers map rows 15 to 29 and columns 20 to 60, the last column included.
        for (int y = mapHeight / 3; y < mapHeight * 2 / 3; ++y)
            for (int x = mapWidth / 3; x < mapWidth; ++x)
            {
                heights.data[y * mapWidth + x] = 1.0f;
                second.data[y * mapWidth + x] = 0.5f;
            }
    }
};

// Every band split of the paper shadows gives the one-band result, at image
// scales 1, 2 and 3: the threaded form on any number of threads, and the
// region form split at any row.
TEST(SxCastShadows, EveryBandSplitOfThePaperShadowsGivesTheOneBandResultAtEveryScale)
{
    SxShading shading = shadingWithLight(0.2f, 10.0f);
    shading.lights[0]->azimuth = 0.25f;   // from below: shadows run up across the rows
    // The OpenCV thread count belongs to the whole process and would otherwise carry over into
    // other tests.
    const int threadsBefore = cv::getNumThreads();
    for (const int s : { 1, 2, 3 })
    {
        SCOPED_TRACE("scale " + std::to_string(s));
        ScaledPaperScene reference(s);
        {
            const ScopedCpuCountOverride one(1);
            shading.renderShadowPaperThreaded(reference.image, &reference.mask, reference.heights, reference.second,
                                              30.0f);
        }
        const ScaledPaperScene untouched(s);
        // The shaded area grows with the square of the scale, so the least count does too: 30
        // pixels at scale 1 and 270 at scale 3.
        ASSERT_GT(changedPixels(reference.image, untouched.image), 30 * s * s);
        int lastColumnShaded = 0;
        // Each row adds 1 when its last pixel differs from the untouched scene, because != binds
        // tighter than +=.
        for (int y = 0; y < reference.image.height; ++y)
            lastColumnShaded += reference.image.getPixel(reference.image.width - 1, y)
                                != untouched.image.getPixel(reference.image.width - 1, y);
        ASSERT_GT(lastColumnShaded, 0) << "the scene shades the last column";

        ScaledPaperScene whole(s);
        // A null region stands for the whole map, so this must match the threaded form on one CPU.
        shading.renderShadowPaper(whole.image, &whole.mask, whole.heights, whole.second, 30.0f, nullptr);
        EXPECT_TRUE(whole.image.isEqualTo(reference.image)) << "the region form over the whole map";

        for (const int threads : { 2, 3, 4, 7 })
        {
            // Both counts are set, since one decides how many bands are asked for and the other
            // how many OpenCV threads may run them.
            const ScopedCpuCountOverride cpus(threads);
            cv::setNumThreads(threads);
            ScaledPaperScene scene(s);
            shading.renderShadowPaperThreaded(scene.image, &scene.mask, scene.heights, scene.second, 30.0f);
            EXPECT_EQ(changedPixels(scene.image, reference.image), 0) << threads << " threads";
        }
        // Only EXPECT checks run between the first setNumThreads and this line, so a mismatch does
        // not skip the restore.
        cv::setNumThreads(threadsBefore);

        const float right = (float) (ScaledPaperScene::mapWidth - 1);
        // Regions are given in map rows, not image rows, with inclusive ends. A split of 1 gives
        // an upper part of row 0 alone and a lower part of rows 1 to 44.
        for (int split = 1; split < ScaledPaperScene::mapHeight; ++split)
        {
            ScaledPaperScene scene(s);
            const SxRect upper(0.0f, 0.0f, right, (float) split - 1.0f);
            const SxRect lower(0.0f, (float) split, right, (float) ScaledPaperScene::mapHeight - 1.0f);
            // The lower part is drawn first, so the upper one runs on an image that already holds
            // shadows. A pixel shaded by both calls would come out too dark, and a row missed by
            // both would stay light.
            shading.renderShadowPaper(scene.image, &scene.mask, scene.heights, scene.second, 30.0f, &lower);
            shading.renderShadowPaper(scene.image, &scene.mask, scene.heights, scene.second, 30.0f, &upper);
            EXPECT_EQ(changedPixels(scene.image, reference.image), 0) << "split before map row " << split;
        }
    }
}

TEST(SxCastShadows, RaysAreBlockedOnlyBehindRaisedTerrainAndNeverOnFlatPaper)
{
    SxShading shading = shadingWithLight(0.2f, 10.0f);
    shading.lights[0]->azimuth = 0.5f;
    TerrainScene scene(300, 120);
    SxImageAlphaByte shadow(300, 120);
    // The march settings are derived from the same heights that are marched, so they must be
    // computed again when the heights change, as they are further down.
    marchRayShadowMask(shadow, scene.heights, shading, 0, rayShadowMarchFor(scene.heights, 3.0f));
    int marked = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 300; ++x)
        {
            const bool shaded = shadow.getRowPointer(y)[x] == 255;
            marked += shaded ? 1 : 0;
            if (shaded)
            {
                // The block covers columns 100 to 199 and rows 40 to 79, and the light comes level
                // from the left. A shaded pixel may therefore lie only to the right of it and in
                // the same rows.
                ASSERT_TRUE(x >= 200 && y >= 40 && y < 80) << x << ", " << y;
            }
        }
    EXPECT_GT(marked, 100);

    for (int i = 0; i < 300 * 120; ++i)
        scene.heights.data[i] = 0.75f;
    const SxRayShadowMarch flat = rayShadowMarchFor(scene.heights, 3.0f);
    // The rise follows the spread of the heights and not their level: a plane of 0.75 throughout
    // gives exactly 0.
    EXPECT_EQ(flat.rise, 0.0f);
    // The mask still holds the marks of the first march and is not cleared here, so the march must
    // write 0 to unshaded pixels too.
    marchRayShadowMask(shadow, scene.heights, shading, 0, flat);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 300; ++x)
            ASSERT_EQ(shadow.getRowPointer(y)[x], 0);
}
