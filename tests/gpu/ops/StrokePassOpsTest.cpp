#include "OpsTestSupport.h"

#include "core/SxPixelLimit.h"
#include "gpu/ops/BlendOps.h"
#include "gpu/ops/StrokePassOps.h"
#include "gpu/ops/StructureTensorAngles.h"
#include "gpu/ops/TiledFilterChain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    // The effect's pass settings with every control at 0.5, for a scale s.
    struct PassSettings
    {
        float smooth, length, angle, sharpRadius, sharpAmount, lightRadius, lightAmount, scale;
    };

    PassSettings effectPass(float s, int pass)
    {
        const float angle = (float) ((2 * pass - 11) * 3.14159265358979323846 / 24.0);
        return { 5.5f, 13.125f * s, angle, 1.5f * s, 1.638f, 7.5f * s, 0.75f, s };
    }

    SxStrokePassSettings strokeSettings(const PassSettings& p)
    {
        return { p.smooth, p.length, p.sharpRadius, p.sharpAmount, p.lightRadius, p.lightAmount, p.scale };
    }

    bool runPass(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, const SxImageRgbaBytes& field,
                 const PassSettings& p)
    {
        return renderStrokePassGpu(destination, source, field, p.angle, strokeSettings(p));
    }

    RasterPtr makeField(const SxImageRgbaBytes& image, bool fullSize)
    {
        auto field = copyOf(image);
        if (! computeStructureTensorAngles(*field, 1.0f, 15.0f, fullSize))
            return nullptr;
        return field;
    }
}

TEST(GpuStrokePass, PlanMarginsAndFieldTiles)
{
    SxStrokePassPlan plan;
    ASSERT_TRUE(planStrokePass(3000, 1000, 16384,
                               SxStrokePassSettings { 10.0f, 12.0f, 1.5f, 0.0f, 7.5f, 0.0f, 1.5f }, plan));
    EXPECT_NEAR(plan.reach, 31.5f, 1e-4f);
    EXPECT_EQ(plan.imageMargin, 31);
    EXPECT_EQ(plan.side, 2000);
    EXPECT_EQ(plan.fieldSide, (int) (2000.0f * (1000.0f / 3000.0f)));
    EXPECT_EQ(plan.fieldSide, 666);
    EXPECT_EQ(plan.fieldMargin, (int) (plan.reach / 3.0f));

    // 95 % of a 1024 limit is 972; with its margins the tile must shrink to fit.
    const int grown = 31 + strokeFieldAlignmentAllowance;
    ASSERT_TRUE(planStrokePass(3000, 3000, 1024,
                               SxStrokePassSettings { 10.0f, 12.0f, 1.5f, 0.0f, 7.5f, 0.0f, 1.5f }, plan));
    EXPECT_EQ(plan.side, 1024 - 2 * grown);
    ASSERT_TRUE(planStrokePass(3000, 3000, 4096,
                               SxStrokePassSettings { 10.0f, 12.0f, 1.5f, 0.0f, 7.5f, 0.0f, 1.5f }, plan));
    EXPECT_EQ(plan.side, 2000);

    // A field larger than the image keeps its tiles within the limit too.
    ASSERT_TRUE(planStrokePass(1000, 3000, 1024,
                               SxStrokePassSettings { 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f }, plan));
    EXPECT_LE(plan.fieldSide + 2 * plan.fieldMargin, 1024);

    EXPECT_FALSE(planStrokePass(3000, 1000, 16384,
                                SxStrokePassSettings { std::numeric_limits<float>::quiet_NaN(), 12.0f, 1.5f, 0.0f,
                                                       7.5f, 0.0f, 1.5f }, plan));
    EXPECT_FALSE(planStrokePass(3000, 1000, 16384,
                                SxStrokePassSettings { 10.0f, 12.0f, 1.5f, 0.0f, 7.5f, 0.0f, 0.0f }, plan));
    EXPECT_FALSE(planStrokePass(3000, 1000, 2 * grown,
                                SxStrokePassSettings { 10.0f, 12.0f, 1.5f, 0.0f,
                                                       7.5f, 0.0f, 1.5f }, plan)) << "margins fill the limit";
}

// The field of a tiny image is enlarged to its working size, hundreds of
// times the image: the one tile such an image needs reads the whole field,
// which fits the texture limit. A field too large for the limit still
// bounds the tiles.
TEST(GpuStrokePass, AFieldLargerThanATinyImageIsPlannedAsOneTile)
{
    struct Case
    {
        int imageWidth, fieldWidth, textureLimit;
        bool accepted;
    };
    const Case cases[] = {
        { 1, 1000, 16384, true }, { 2, 1000, 16384, true }, { 2, 500, 16384, true },
        { 16, 1000, 2048, true }, { 3, 1000, 1024, true },  { 1, 3000, 1024, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.imageWidth) + " wide, field " + juce::String(c.fieldWidth) + ", limit "
                     + juce::String(c.textureLimit));
        const float scale = (float) c.imageWidth / 1024.0f;
        SxStrokePassPlan plan;
        ASSERT_EQ(planStrokePass(c.imageWidth, c.fieldWidth, c.textureLimit,
                                 SxStrokePassSettings { 5.5f, 13.125f * scale, 1.5f * scale, 0.0f,
                                                        7.5f * scale, 0.0f, scale }, plan),
                  c.accepted);
        if (c.accepted)
        {
            EXPECT_GE(plan.side, c.imageWidth);
        }
    }
}

// Images tiled anyway get tiles whose read rectangle keeps to the memory side;
// one that fits a tile keeps its one tile, and large margins keep a usable tile.
TEST(GpuStrokePass, TiledImagesKeepTheirTilesToTheMemorySide)
{
    struct Case
    {
        const char* name;
        int width, height;
        float motionLength;
        int expectedSide;   // 0: as planned, else the side after the limit
    };
    const int smallMargin = (int) (2.1f * 12.0f) + strokeFieldAlignmentAllowance;
    const Case cases[] = {
        { "one tile", 1500, 1125, 12.0f, 0 },
        { "square of the planned side", 2000, 2000, 12.0f, 0 },
        { "wide", 4000, 1000, 12.0f, tileMemoryReadSide - 2 * smallMargin },
        { "tall", 1000, 4000, 12.0f, tileMemoryReadSide - 2 * smallMargin },
        { "margins larger than the memory side", 6000, 4000, 300.0f, tileMemorySmallestSide },
    };
    for (const auto& c : cases)
    {
        SxStrokePassPlan plan;
        ASSERT_TRUE(planStrokePass(c.width, 1000, 16384,
                                   SxStrokePassSettings { 1.0f, c.motionLength, 1.5f, 0.0f,
                                                          7.5f, 0.0f, 1.0f }, plan)) << c.name;
        const int planned = plan.side;
        limitStrokeTilesForMemory(c.width, c.height, plan);
        EXPECT_EQ(plan.side, c.expectedSide == 0 ? planned : c.expectedSide) << c.name;
        EXPECT_EQ(plan.fieldSide, std::max(1, (int) ((float) plan.side * plan.fieldScale))) << c.name;
    }

    // A side the texture limit made smaller already stays.
    SxStrokePassPlan plan;
    ASSERT_TRUE(planStrokePass(4000, 1000, 1024,
                               SxStrokePassSettings { 1.0f, 12.0f, 1.5f, 0.0f, 7.5f, 0.0f, 1.0f }, plan));
    const int limited = plan.side;
    ASSERT_LT(limited + 2 * smallMargin, tileMemoryReadSide);
    limitStrokeTilesForMemory(4000, 3000, plan);
    EXPECT_EQ(plan.side, limited);
}

TEST(GpuStrokePass, TiledRunWithAFieldOfTheImageSizeEqualsOneTile)
{
    GpuTestSession session;
    const auto source = makePhotoLikeImage(1100, 800, 6, 21);
    const auto field = makeField(*source, true);
    ASSERT_NE(field, nullptr);
    const PassSettings settings = effectPass(1100.0f / 1024.0f, 3);

    auto whole = copyOf(*source);
    ASSERT_TRUE(runPass(*whole, *source, *field, settings));
    EXPECT_FALSE(sameBytes(*whole, *source));

    auto tiled = copyOf(*source);
    {
        LoweredTextureLimit limit(512);
        ASSERT_TRUE(runPass(*tiled, *source, *field, settings));
    }
    // Tiles address their textures in their own normalised coordinates, so
    // a few colours round one level apart inside the chain, and the 8-bit Lab
    // stage between the two sharpenings turns such a level into several. Every
    // other value is within 2, seams included.
    long long beyond = 0, total = 0;
    int worst = 0;
    for (int y = 0; y < whole->height; ++y)
        for (int x = 0; x < whole->width; ++x)
            for (int c = 0; c < 4; ++c, ++total)
            {
                const int d = std::abs(channelAt(*tiled, x, y, c) - channelAt(*whole, x, y, c));
                worst = std::max(worst, d);
                beyond += d > 2 ? 1 : 0;
            }
    EXPECT_LE((double) beyond / (double) total, 5.0e-4) << beyond << " values differ by more than 2";
    EXPECT_LE(worst, 16);
    SxStrokePassPlan plan;
    ASSERT_TRUE(planStrokePass(1100, 1100, 512, strokeSettings(settings), plan));
    for (int seam = plan.side; seam < 1100; seam += plan.side)
        EXPECT_LT(meanSeamDifference(*tiled, *whole, seam, true), 0.1) << "column seam " << seam;
    for (int seam = plan.side; seam < 800; seam += plan.side)
        EXPECT_LT(meanSeamDifference(*tiled, *whole, seam, false), 0.1) << "row seam " << seam;
}

TEST(GpuStrokePass, SmallerFieldIsCutWithTheTilesWithoutSeams)
{
    GpuTestSession session;
    const auto source = makePhotoLikeImage(1500, 1125, 6, 5);
    const auto field = makeField(*source, false);
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(field->width, 1000);
    const PassSettings settings = effectPass(1500.0f / 1024.0f, 1);

    auto whole = copyOf(*source);
    ASSERT_TRUE(runPass(*whole, *source, *field, settings));

    auto tiled = copyOf(*source);
    SxStrokePassPlan plan;
    ASSERT_TRUE(planStrokePass(1500, 1000, 512, strokeSettings(settings), plan));
    {
        LoweredTextureLimit limit(512);
        ASSERT_TRUE(runPass(*tiled, *source, *field, settings));
    }
    ASSERT_LT(plan.side, 1125);
    for (int seam = plan.side; seam < 1500; seam += plan.side)
        EXPECT_LT(meanSeamDifference(*tiled, *whole, seam, true), 1.0) << "column seam " << seam;
    for (int seam = plan.side; seam < 1125; seam += plan.side)
        EXPECT_LT(meanSeamDifference(*tiled, *whole, seam, false), 1.0) << "row seam " << seam;
}

TEST(GpuStrokePass, BadArgumentsAreRefusedAndLeaveTheDestination)
{
    GpuTestSession session;
    const auto source = makePhotoLikeImage(120, 90, 4, 2);
    const auto field = makeField(*source, true);
    ASSERT_NE(field, nullptr);
    const PassSettings good = effectPass(1.0f, 4);
    const float nan = std::numeric_limits<float>::quiet_NaN();

    auto destination = makeNoiseImage(120, 90, 9);
    const auto before = copyOf(*destination);

    auto smaller = makeNoiseImage(100, 90, 9);
    const auto smallerBefore = copyOf(*smaller);
    EXPECT_FALSE(runPass(*smaller, *source, *field, good));
    EXPECT_TRUE(sameBytes(*smaller, *smallerBefore));

    auto same = copyOf(*source);
    EXPECT_FALSE(runPass(*same, *same, *field, good));
    EXPECT_TRUE(sameBytes(*same, *source));

    SxImageRgbaBytes emptyField;
    EXPECT_FALSE(runPass(*destination, *source, emptyField, good));

    struct Case { const char* name; PassSettings settings; };
    const Case cases[] = {
        { "NaN smoothing", { nan, good.length, good.angle, good.sharpRadius, good.sharpAmount, good.lightRadius, good.lightAmount, 1.0f } },
        { "infinite length", { good.smooth, std::numeric_limits<float>::infinity(), good.angle, good.sharpRadius, good.sharpAmount, good.lightRadius, good.lightAmount, 1.0f } },
        { "NaN angle", { good.smooth, good.length, nan, good.sharpRadius, good.sharpAmount, good.lightRadius, good.lightAmount, 1.0f } },
        { "negative radius", { good.smooth, good.length, good.angle, -1.0f, good.sharpAmount, good.lightRadius, good.lightAmount, 1.0f } },
        { "NaN amount", { good.smooth, good.length, good.angle, good.sharpRadius, good.sharpAmount, good.lightRadius, nan, 1.0f } },
        { "zero scale", { good.smooth, good.length, good.angle, good.sharpRadius, good.sharpAmount, good.lightRadius, good.lightAmount, 0.0f } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(runPass(*destination, *source, *field, c.settings));
    }
    EXPECT_TRUE(sameBytes(*destination, *before));

    SxImageRgbaBytes emptyDestination, emptySource;
    EXPECT_TRUE(runPass(emptyDestination, emptySource, *field, good));
}

// Images of one or a few pixels, with their field at its working size (1000
// pixels on the longer side), are drawn whole: a uniform one keeps its colour,
// as at any size. Also under lower texture limits.
TEST(GpuStrokePass, TinyImagesAreDrawnWholeWithTheirEnlargedField)
{
    GpuTestSession session;
    struct Case
    {
        int width, height;
        int textureLimit;   // 0: the driver's
    };
    const Case cases[] = { { 1, 1, 0 }, { 2, 1, 0 }, { 1, 2, 0 }, { 2, 2, 0 }, { 16, 16, 2048 }, { 1, 7, 1024 } };
    const float angles[] = { effectPass(1.0f, 1).angle, effectPass(1.0f, 7).angle };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.width) + " x " + juce::String(c.height) + ", limit "
                     + juce::String(c.textureLimit));
        RasterPtr source(new SxImageRgbaBytes(c.width, c.height));
        source->fill(0xffu | 200u << 8 | 100u << 16 | 50u << 24);   // A, R, G, B bytes
        const auto field = makeField(*source, false);
        ASSERT_NE(field, nullptr);
        ASSERT_EQ(std::max(field->width, field->height), 1000);

        const LoweredTextureLimit limit(c.textureLimit);
        const PassSettings settings = effectPass((float) std::max(c.width, c.height) / 1024.0f, 1);
        auto destination = makeNoiseImage(c.width, c.height, 3);
        ASSERT_TRUE(renderStrokePassesGpu(*destination, *source, *field, angles, 2, strokeSettings(settings)));
        EXPECT_LE(maxByteDifference(*destination, *source), 2);
    }
}

// The passes merged on the GPU give, byte for byte, what one pass per angle
// lightened into the first gives: in one tile and in tiles (forced by a low
// texture limit, so the merge also runs per tile).
TEST(GpuStrokePass, MergedPassesEqualPassesLightenedOneByOne)
{
    GpuTestSession session;
    const auto source = makePhotoLikeImage(700, 500, 6, 17);
    const auto field = makeField(*source, false);
    ASSERT_NE(field, nullptr);
    const float scale = 700.0f / 1024.0f;
    const PassSettings settings = effectPass(scale, 1);
    const float angles[3] = { effectPass(scale, 1).angle, effectPass(scale, 5).angle, effectPass(scale, 9).angle };

    for (const int textureLimit : { 0, 400 })
    {
        LoweredTextureLimit limit(textureLimit);
        auto oneByOne = copyOf(*source);
        auto pass = copyOf(*source);
        for (int i = 0; i < 3; ++i)
        {
            PassSettings p = settings;
            p.angle = angles[i];
            ASSERT_TRUE(runPass(i == 0 ? *oneByOne : *pass, *source, *field, p));
            if (i > 0)
            {
                ASSERT_TRUE(blendLightenGpu(*oneByOne, *pass, 1.0f));
            }
        }

        auto merged = makeNoiseImage(700, 500, 3);
        ASSERT_TRUE(renderStrokePassesGpu(*merged, *source, *field, angles, 3, strokeSettings(settings)));
        EXPECT_TRUE(sameBytes(*merged, *oneByOne)) << "texture limit " << textureLimit;
    }

    auto untouched = makeNoiseImage(700, 500, 3);
    const auto before = copyOf(*untouched);
    EXPECT_FALSE(renderStrokePassesGpu(*untouched, *source, *field, angles, 0, strokeSettings(settings)));
    EXPECT_TRUE(sameBytes(*untouched, *before));
}

// A lightness amount of 0 leaves the lightness mask out of the chain; the
// bytes are those of the full chain with an amount too small to change any
// value, in one tile and in tiles.
TEST(GpuStrokePass, ANoOpLightnessMaskIsLeftOutWithTheSameBytes)
{
    GpuTestSession session;
    const auto source = makePhotoLikeImage(600, 450, 6, 23);
    const auto field = makeField(*source, true);
    ASSERT_NE(field, nullptr);
    PassSettings withoutMask = effectPass(600.0f / 1024.0f, 2);
    withoutMask.lightAmount = 0.0f;
    PassSettings negligibleMask = withoutMask;
    negligibleMask.lightAmount = 1.0e-9f;

    for (const int textureLimit : { 0, 300 })
    {
        LoweredTextureLimit limit(textureLimit);
        auto left = copyOf(*source);
        auto drawn = copyOf(*source);
        ASSERT_TRUE(runPass(*left, *source, *field, withoutMask));
        ASSERT_TRUE(runPass(*drawn, *source, *field, negligibleMask));
        EXPECT_FALSE(sameBytes(*left, *source));
        EXPECT_TRUE(sameBytes(*left, *drawn)) << "texture limit " << textureLimit;
    }
}

// The merged passes write their tiles straight into the destination: with
// rasters kept to the largest tile's field part (a full-size scratch copy
// would be refused), a tiled run still draws the bytes it draws without that
// limit.
TEST(GpuStrokePass, MergedPassesInTilesNeedNoFullSizeCopy)
{
    GpuTestSession session;
    const auto source = makePhotoLikeImage(900, 700, 6, 29);
    const auto field = makeField(*source, true);
    ASSERT_NE(field, nullptr);
    const PassSettings settings = effectPass(900.0f / 1024.0f, 3);
    const float angles[2] = { settings.angle, effectPass(settings.scale, 7).angle };
    const auto run = [&](SxImageRgbaBytes& destination) {
        return renderStrokePassesGpu(destination, *source, *field, angles, 2, strokeSettings(settings));
    };

    constexpr int textureLimit = 400;
    SxStrokePassPlan plan;
    ASSERT_TRUE(planStrokePass(900, 900, textureLimit, strokeSettings(settings), plan));
    const int64_t readSide = plan.side + 2 * plan.imageMargin + 2;
    const int64_t largestRead = readSide * readSide;
    ASSERT_LT(largestRead, 900 * 700 / 2);

    auto expected = copyOf(*source);
    auto tiled = copyOf(*source);
    {
        LoweredTextureLimit limit(textureLimit);
        ASSERT_TRUE(run(*expected));
        const auto pixelLimit = SxPixelLimit::getMaxPixels();
        SxPixelLimit::setMaxPixels(largestRead);
        const bool ok = run(*tiled);
        SxPixelLimit::setMaxPixels(pixelLimit);
        ASSERT_TRUE(ok);
    }
    EXPECT_TRUE(sameBytes(*tiled, *expected));
}
