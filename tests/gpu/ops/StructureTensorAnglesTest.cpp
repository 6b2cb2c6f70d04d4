/*
 * Checks how an image is turned, in place, into an image of its local edge directions, from the
 * planned sizes down to the decoded pixels. Tests of the plan alone need no GPU; those that run
 * the chain open a GpuTestSession first, except the failure test, which holds the context itself.
 * Direction tests draw stripes or rings of known angle, compute, decode the result and take the
 * worst error over chosen pixels. Tile tests first work out from the plan that the image really
 * splits, then compare with a one-tile run or look along the seams.
 */
#include "../filters/FilterTestImages.h"

#include "gpu/filters/GPUImageGetTensors.h"
#include "imaging/effect/SxOrientationEncoding.h"
#include "gpu/ops/StructureTensorAngles.h"
#include "gpu/ops/TiledFilterChain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>

namespace
{
    constexpr double pi = 3.14159265358979323846;

    double degrees(double value) { return value * pi / 180.0; }

    // The largest orientation error over the pixels that `include` accepts.
    float worstOrientationError(const SxImageRgbaBytes& field, const std::function<bool(int, int)>& include,
                                const std::function<double(int, int)>& expectedAngle)
    {
        // Starting at 0 means that an `include` which accepts no pixel returns 0 and meets any
        // limit, so borders must stay well under half the image.
        float worst = 0.0f;
        for (int y = 0; y < field.height; ++y)
            for (int x = 0; x < field.width; ++x)
                if (include(x, y))
                {
                    const auto sample = decodeOrientationPixel(pixelAt(field, x, y));
                    worst = std::max(worst, orientationDifferenceDegrees(sample.angle, (float) expectedAngle(x, y)));
                }
        return worst;
    }

    std::function<bool(int, int)> awayFromBorder(const SxImageRgbaBytes& image, int border)
    {
        // The size is copied into locals and captured by value, so the returned predicate holds no
        // reference to the image. It keeps the size from the moment of the call: make it after the
        // computation, which may resize the image.
        const int w = image.width, h = image.height;
        return [=](int x, int y) { return x >= border && y >= border && x < w - border && y < h - border; };
    }
}

// Working size: longer side 1000 unless full size; tensor blur settings.
TEST(StructureTensorAngles, PlanGivesWorkingSizeAndTensorBlurSettings)
{
    struct SizeCase { int w, h; bool fullSize; int expectedW, expectedH; };
    // The two extreme strips guard the short side: 1 x 1000 / 180000000 would round to 0, so it is
    // held at 1. The 500 x 400 case shows that small images are enlarged, not just large ones
    // reduced.
    const SizeCase sizes[] = {
        { 4000, 3000, false, 1000, 750 }, { 3000, 4000, false, 750, 1000 }, { 1000, 1000, false, 1000, 1000 },
        { 500, 400, false, 1000, 800 },   { 4000, 3000, true, 4000, 3000 }, { 500, 400, true, 500, 400 },
        { 1, 180000000, false, 1, 1000 },    { 180000000, 1, false, 1000, 1 },
    };
    for (const auto& c : sizes)
    {
        SCOPED_TRACE(juce::String(c.w) + " x " + juce::String(c.h) + (c.fullSize ? " full size" : ""));
        SxStructureTensorPlan plan;
        ASSERT_TRUE(planStructureTensorAngles(c.w, c.h, 1.0f, 30.0f, c.fullSize, plan));
        EXPECT_EQ(plan.workingWidth, c.expectedW);
        EXPECT_EQ(plan.workingHeight, c.expectedH);
        EXPECT_EQ(plan.resizes, c.expectedW != c.w || c.expectedH != c.h);
        // The scale follows the working size, not the input: 4000 x 3000 gives 1000 / 1024
        // normally and 4000 / 1024 at full size.
        EXPECT_FLOAT_EQ(plan.scale, (float) std::max(c.expectedW, c.expectedH) / 1024.0f);
    }

    // From 12 to 13 a second run is added and the spread of a run drops from 1.5 to 0.65; a blur
    // of 0 still plans one run. For the margin, 30 gives the larger of 65 x 0.977 = 63.5 and 3 x
    // 1.5 x 4 + 6 = 24, so the first term wins, while 0 gives 4.9 against 6 and the second wins.
    struct BlurCase { float tensorBlur, spread; int runs; };
    for (const auto& c : { BlurCase { 12.0f, 1.5f, 1 }, BlurCase { 13.0f, 0.65f, 2 }, BlurCase { 30.0f, 1.5f, 4 },
                           BlurCase { 0.0f, 0.0f, 1 } })
    {
        SCOPED_TRACE("tensor blur " + juce::String(c.tensorBlur));
        SxStructureTensorPlan plan;
        ASSERT_TRUE(planStructureTensorAngles(4000, 3000, 1.0f, c.tensorBlur, false, plan));
        EXPECT_FLOAT_EQ(plan.tensorSpread, c.spread);
        EXPECT_EQ(plan.tensorRuns, c.runs);
        // The margin covers the blur's reach: three taps of the spread a run.
        EXPECT_FLOAT_EQ(plan.margin, std::max((2.0f * c.tensorBlur + 5.0f) * 1000.0f / 1024.0f,
                                              3.0f * c.spread * (float) c.runs + 6.0f));
    }

    SxStructureTensorPlan plan;
    ASSERT_TRUE(planStructureTensorAngles(6000, 4000, 1.0f, 12.0f, true, plan));
    EXPECT_FLOAT_EQ(plan.scale, 5.859375f);
    // The tile code takes the margin in whole pixels, cut down: 29 x 5.859375 = 169.9 becomes 169.
    EXPECT_EQ((int) plan.margin, (int) (29.0f * 5.859375f));
    EXPECT_TRUE(plan.preBlur);

    ASSERT_TRUE(planStructureTensorAngles(6000, 4000, 0.0f, 12.0f, true, plan));
    EXPECT_FALSE(plan.preBlur);
}

TEST(StructureTensorAngles, WithoutPreBlurTheTensorsFilterIsTheFirstNode)
{
    GpuTestSession session;
    // A negative amount is accepted and acts like 0: only a value above 0 puts a pre-blur node in
    // front of the tensors.
    for (float preBlur : { 0.0f, -1.0f, 1.0f })
    {
        SxStructureTensorPlan plan;
        ASSERT_TRUE(planStructureTensorAngles(200, 100, preBlur, 12.0f, false, plan));
        SxStructureTensorChain chain;
        ASSERT_TRUE(chain.build(plan));
        if (preBlur > 0.0f)
        {
            ASSERT_NE(chain.preBlur, nullptr);
            EXPECT_EQ(chain.firstNode(), (GPUImageInput*) chain.preBlur);
        }
        else
        {
            EXPECT_EQ(chain.preBlur, nullptr);
            EXPECT_EQ(chain.firstNode(), (GPUImageInput*) chain.tensors);
        }
        EXPECT_EQ(chain.lastNode(), (GPUImageOutput*) chain.angle);
    }
}

// A zero-size image, and settings that are not numbers, are refused and the
// image is left as it was.
TEST(StructureTensorAngles, BadInputIsRefusedAndLeavesTheImage)
{
    GpuTestSession session;
    SxImageRgbaBytes empty;
    EXPECT_FALSE(computeStructureTensorAngles(empty, 1.0f, 30.0f, false));
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(empty.height, 0);

    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Pairs of pre-blur and tensor blur, each with one value that is not finite.
    const float settings[][2] = { { nan, 30.0f }, { 1.0f, nan }, { inf, 30.0f }, { 1.0f, -inf } };
    const auto original = makeStripeImage(120, 80, 0.0, 8.0, 10.0, 3);
    for (const auto& s : settings)
        for (bool fullSize : { false, true })
        {
            // The computation writes into its argument, so a fresh copy keeps one case from
            // affecting the next. Both size modes are tried because without full size a 120 x 80
            // image would also be enlarged.
            auto image = copyOf(*original);
            EXPECT_FALSE(computeStructureTensorAngles(*image, s[0], s[1], fullSize));
            EXPECT_TRUE(sameBytes(*image, *original));
        }
}

// On straight stripes the orientation is the stripes' direction (the edges,
// perpendicular to the gradient) everywhere away from the border.
TEST(StructureTensorAngles, StripesGiveTheirDirection)
{
    GpuTestSession session;
    for (double angle : { 0.0, 45.0, 90.0 })
        for (float tensorBlur : { 6.0f, 12.0f })
        {
            SCOPED_TRACE("stripes at " + juce::String(angle) + " deg, tensor blur " + juce::String(tensorBlur));
            auto image = makeStripeImage(160, 128, degrees(angle), 8.0, 10.0, 11);
            // Full size keeps one output pixel for one input pixel, so positions and border widths
            // hold for both images.
            ASSERT_TRUE(computeStructureTensorAngles(*image, 1.0f, tensorBlur, true));
            ASSERT_EQ(image->width, 160);

            EXPECT_LE(worstOrientationError(*image, awayFromBorder(*image, 10),
                                            [&](int, int) { return degrees(angle); }),
                      5.0f);
            // Coherence is checked too, since a right angle with low coherence would mean that the
            // stripes were barely recognised.
            const auto middle = decodeOrientationPixel(pixelAt(*image, 80, 64));
            EXPECT_GT(middle.coherence, 0.7f);
            EXPECT_EQ(pixelAt(*image, 80, 64)[0], 255);
        }
}

// On concentric rings the orientation is tangential.
TEST(StructureTensorAngles, RingsGiveTheTangent)
{
    GpuTestSession session;
    auto image = makeRingImage(200, 200, 8.0, 10.0, 5);
    ASSERT_TRUE(computeStructureTensorAngles(*image, 1.0f, 12.0f, true));

    const auto border = awayFromBorder(*image, 10);
    // Near the centre the rings turn so sharply that the blur mixes many directions, so pixels
    // within 20 of it are left out.
    const auto include = [&](int x, int y) { return border(x, y) && std::hypot(x - 100.0, y - 100.0) >= 20.0; };
    // The tangent is the radius direction plus a quarter turn: at (150, 100) the radius is at 0
    // degrees and the tangent at 90. The sum runs from -90 to 270 degrees, so the comparison has
    // to treat angles half a turn apart as the same orientation.
    const auto tangent = [](int x, int y) { return std::atan2(y - 100.0, x - 100.0) + pi / 2.0; };
    EXPECT_LE(worstOrientationError(*image, include, tangent), 10.0f);
}

// Without full size the orientation image has the working size; a photo
// smaller than it is enlarged.
TEST(StructureTensorAngles, WorkingSizeResizesTheImage)
{
    GpuTestSession session;
    struct Case { int w, h, expectedW, expectedH; };
    for (const auto& c : { Case { 2000, 1500, 1000, 750 }, Case { 400, 500, 800, 1000 } })
    {
        SCOPED_TRACE(juce::String(c.w) + " x " + juce::String(c.h));
        auto image = makeStripeImage(c.w, c.h, 0.0, 16.0, 0.0, 1);
        ASSERT_TRUE(computeStructureTensorAngles(*image, 1.0f, 12.0f, false));
        ASSERT_EQ(image->width, c.expectedW);
        ASSERT_EQ(image->height, c.expectedH);
        // Both sides scale by the same factor, so the stripes keep their angle of 0. The border
        // counts output pixels: 20 of them are 10 source pixels in the enlarged case.
        EXPECT_LE(worstOrientationError(*image, awayFromBorder(*image, 20), [](int, int) { return 0.0; }), 5.0f);
    }
}

// With the texture limit lowered to 1024 the working image runs in two tiles
// and matches the one-tile result.
TEST(StructureTensorAngles, TwoTilesMatchOneTile)
{
    GpuTestSession session;
    const auto photo = makeRingImage(1000, 750, 16.0, 10.0, 21);

    SxStructureTensorPlan plan;
    ASSERT_TRUE(planStructureTensorAngles(1000, 750, 1.0f, 30.0f, false, plan));
    // Proves that the lowered limit really splits the image; otherwise the comparison below would
    // set one tile against one tile. The margin, 63 here, is needed on both sides, which leaves at
    // most 1024 - 126 = 898 pixels: two columns for 1000, one row for 750.
    const int side = computeTileSide(1024, structureTensorTileLimit, (int) plan.margin);
    const auto tiles = computeTileCounts(SxPoint(1000.0f, 750.0f), side);
    EXPECT_EQ(tiles.columns, 2);
    EXPECT_EQ(tiles.rows, 1);

    auto single = copyOf(*photo);
    ASSERT_TRUE(computeStructureTensorAngles(*single, 1.0f, 30.0f, false));

    auto tiled = copyOf(*photo);
    GPUImageOpenGLESContext::setMaxTextureSizeOverride(1024);
    // The result is stored and asserted only after the override is back at 0, because a failing
    // ASSERT returns at once and would leave the limit lowered for later tests.
    const bool ok = computeStructureTensorAngles(*tiled, 1.0f, 30.0f, false);
    GPUImageOpenGLESContext::setMaxTextureSizeOverride(0);
    ASSERT_TRUE(ok);

    EXPECT_LE(maxByteDifference(*tiled, *single), 2);
}

// Beyond a tensor blur of about 130 the runs reach further than twice the
// blur: the margin must follow them or the tiles show seams.
TEST(StructureTensorAngles, TilesMatchOneTileAtALargeTensorBlur)
{
    GpuTestSession session;
    const auto photo = makeRingImage(1000, 750, 16.0, 10.0, 21);
    const float tensorBlur = 200.0f;

    SxStructureTensorPlan plan;
    ASSERT_TRUE(planStructureTensorAngles(1000, 750, 1.0f, tensorBlur, false, plan));
    EXPECT_GE(plan.margin, 3.0f * plan.tensorSpread * (float) plan.tensorRuns);
    // The margin is at least 405 x 0.977 = 395, so a limit of 1700 leaves at most 910 pixels for a
    // tile: fewer than the 1000 columns, yet more than 0.
    const int textureLimit = 1700;
    const int side = computeTileSide(textureLimit, structureTensorTileLimit, (int) plan.margin);
    ASSERT_GT(side, 0);
    EXPECT_GE(computeTileCounts(SxPoint(1000.0f, 750.0f), side).columns, 2);

    auto single = copyOf(*photo);
    ASSERT_TRUE(computeStructureTensorAngles(*single, 1.0f, tensorBlur, false));

    auto tiled = copyOf(*photo);
    GPUImageOpenGLESContext::setMaxTextureSizeOverride(textureLimit);
    const bool ok = computeStructureTensorAngles(*tiled, 1.0f, tensorBlur, false);
    GPUImageOpenGLESContext::setMaxTextureSizeOverride(0);
    ASSERT_TRUE(ok);

    EXPECT_LE(maxByteDifference(*tiled, *single), 2);
}

// Blur amounts beyond what any caller can mean are refused before they are
// turned into a run count.
TEST(StructureTensorAngles, TensorBlursOutsideTheAcceptedRangeAreRefused)
{
    SxStructureTensorPlan plan;
    // The first two lie just outside the ends of the range. The last two are finite, so a check
    // for finite numbers alone would let them through, and both exceed what an int can hold.
    for (float tensorBlur : { -0.5f, maxStructureTensorBlur + 1.0f, 3.0e10f, 1.0e38f })
        EXPECT_FALSE(planStructureTensorAngles(1000, 750, 1.0f, tensorBlur, false, plan)) << tensorBlur;
    // The upper end itself is accepted.
    ASSERT_TRUE(planStructureTensorAngles(1000, 750, 1.0f, maxStructureTensorBlur, false, plan));
    EXPECT_EQ(plan.tensorRuns, 31);
    EXPECT_GE(plan.margin, 3.0f * plan.tensorSpread * 31.0f);
}

// A full-size 6000 x 4000 image runs as 3 x 2 tiles of 2000 and shows no seam.
TEST(StructureTensorAngles, FullSizeTilesShowNoSeam)
{
    GpuTestSession session;
    const double angle = degrees(30.0);
    auto image = makeStripeImage(6000, 4000, angle, 8.0, 10.0, 8);

    SxStructureTensorPlan plan;
    ASSERT_TRUE(planStructureTensorAngles(6000, 4000, 1.0f, 6.0f, true, plan));
    EXPECT_EQ((int) plan.margin, (int) (17.0f * 5.859375f));
    // With a margin of 99 a tile of 2000 reads 2198 pixels, far below 16384, so the tile limit
    // sets the side here and not the texture size.
    const int side = computeTileSide(16384, structureTensorTileLimit, (int) plan.margin);
    EXPECT_EQ(side, 2000);
    const auto tiles = computeTileCounts(SxPoint(6000.0f, 4000.0f), side);
    EXPECT_EQ(tiles.columns, 3);
    EXPECT_EQ(tiles.rows, 2);

    ASSERT_TRUE(computeStructureTensorAngles(*image, 1.0f, 6.0f, true));
    ASSERT_EQ(image->width, 6000);

    // Takes a band of five pixels across the seams at x = 2000, x = 4000 and y = 2000, and every
    // seventh position along them, which keeps the number of decoded pixels small. The outer 10
    // pixels are left out, as in the other direction tests.
    const auto nearSeam = [](int x, int y) {
        const bool onColumnSeam = (std::abs(x - 2000) <= 2 || std::abs(x - 4000) <= 2) && y % 7 == 0;
        const bool onRowSeam = std::abs(y - 2000) <= 2 && x % 7 == 0;
        return (onColumnSeam || onRowSeam) && x >= 10 && y >= 10 && x < 5990 && y < 3990;
    };
    EXPECT_LE(worstOrientationError(*image, nearSeam, [&](int, int) { return angle; }), 5.0f);
}

// A GPU failure (the context is bound on another thread) is reported and the
// image keeps its size and pixels.
TEST(StructureTensorAngles, GpuFailureLeavesTheImage)
{
    const auto original = makeStripeImage(300, 200, 0.0, 8.0, 10.0, 2);
    ASSERT_TRUE(makeSharedGLContextCurrent()); // held here, so the worker cannot bind it

    for (bool fullSize : { false, true })
    {
        auto image = copyOf(*original);
        // Starts as true, so only a refusal by the worker can make it false. The join comes before
        // the read, so the plain bool needs no lock.
        bool ok = true;
        std::thread([&] { ok = computeStructureTensorAngles(*image, 1.0f, 12.0f, fullSize); }).join();
        // EXPECT lets the loop go on after a failure, so the release of the context below is still
        // reached.
        EXPECT_FALSE(ok);
        EXPECT_TRUE(sameBytes(*image, *original));
    }
    releaseSharedGLContextFully();
}
