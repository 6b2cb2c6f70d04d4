/*
 * Tests the motion blur and the angled blur by drawing one white pixel and looking at where its
 * light goes. litReach measures how far it travels along a direction, and brightOutside proves
 * that nothing leaks beside it. Further tests read the stored uniforms, repeat the run and blur a
 * flat image. The motion blur tests loop over kinds 0 to 3 where the weighting could change the
 * result.
 */
#include "FilterTestImages.h"

#include "gpu/filters/GPUImageAngledBlur.h"
#include "gpu/filters/GPUImageMotionBlur.h"
#include "gpu/ops/TiledFilterChain.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    constexpr float halfTurn = 3.14159265f;

    // The cache switches are set before initWithLength, so that they are in force when the filter
    // is set up. The kind is a plain int so that tests can loop over it.
    NodePtr<GPUImageMotionBlur> makeMotionBlur(float length, int kind, float angle, int iterations)
    {
        NodePtr<GPUImageMotionBlur> blur(new GPUImageMotionBlur());
        blur->useProgramCache = true;
        blur->checkCachedSource = true;
        EXPECT_TRUE(blur->initWithLength(length, (GpuMotionBlurWeights) kind));
        EXPECT_TRUE(blur->setAngle(angle));
        blur->setIterations(iterations);
        return blur;
    }

    RasterPtr blurred(const SxImageRgbaBytes& input, GPUImageMotionBlur& blur)
    {
        auto result = copyOf(input);
        EXPECT_TRUE(runTiledFilterChain(*result, TestFilterChain(&blur, &blur, 0.0f), 2000));
        return result;
    }

    float storedFloat(const std::vector<GPUImageFilter::FloatUniform>& uniforms, const char* name)
    {
        for (const auto& uniform : uniforms)
            if (uniform.name == name)
                return uniform.value;
        // The recorded failure is what exposes a missing name: the 0 returned here would pass for
        // a uniform expected to be 0, such as cosa at a quarter turn.
        ADD_FAILURE() << "no stored uniform " << name;
        return 0.0f;
    }

    // The furthest distance from the spike along the offset (dx, dy) still lit.
    int litReach(const SxImageRgbaBytes& image, int cx, int cy, int dx, int dy)
    {
        // Dark gaps do not end the search; the last lit step wins. Steps are counted, not pixels
        // of length, so 2 steps along (1, 1) are about 2.8 pixels.
        int reach = 0;
        for (int d = 1; d < image.width; ++d)
        {
            const int x = cx + d * dx, y = cy + d * dy;
            if (x < 0 || y < 0 || x >= image.width || y >= image.height)
                break;
            if (channelAt(image, x, y, 1) > 0)
                reach = d;
        }
        return reach;
    }

    // Returns the brightest red byte where light is not allowed, so 0 means that not even a
    // rounding trace escaped.
    int brightOutside(const SxImageRgbaBytes& image, const std::function<bool(int, int)>& allowed)
    {
        int worst = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (! allowed(x, y))
                    worst = std::max(worst, channelAt(image, x, y, 1));
        return worst;
    }
}

// The spike spreads along the direction only and never further than the length.
TEST(GpuMotionBlur, SpreadsAlongItsAngleWithinItsLength)
{
    GpuTestSession session;
    const int size = 41, c = 20;
    const auto spike = makeSpikeImage(size, size, c, c);
    const float length = 12.0f;

    for (int kind = 0; kind < 4; ++kind)
    {
        SCOPED_TRACE("kind " + juce::String(kind));
        auto blur = makeMotionBlur(length, kind, 0.0f, 1);
        auto along = blurred(*spike, *blur);
        EXPECT_GE(litReach(*along, c, c, 1, 0), 4);
        EXPECT_LE(litReach(*along, c, c, 1, 0), (int) length);
        // One row on either side is tolerated, and beyond it the image must be fully black.
        EXPECT_EQ(brightOutside(*along, [&](int, int y) { return std::abs(y - c) <= 1; }), 0);
        EXPECT_EQ(channelAt(*along, c + 3, c, 0), 255); // alpha kept

        // A quarter turn points along +y. The same filter is turned without being set up again, so
        // setAngle alone must be enough to redirect it.
        blur->setAngle(halfTurn / 2.0f);
        auto down = blurred(*spike, *blur);
        EXPECT_GE(litReach(*down, c, c, 0, 1), 4);
        EXPECT_EQ(brightOutside(*down, [&](int x, int) { return std::abs(x - c) <= 1; }), 0);

        blur->setAngle(halfTurn / 4.0f);
        auto diagonal = blurred(*spike, *blur);
        EXPECT_GE(litReach(*diagonal, c, c, 1, 1), 2);
        EXPECT_GE(litReach(*diagonal, c, c, -1, -1), 2);
        // Zero on the diagonal itself, this difference grows by one for each pixel sideways, so
        // the band is two pixels wide on each side.
        EXPECT_EQ(brightOutside(*diagonal, [&](int x, int y) { return std::abs((x - c) - (y - c)) <= 2; }), 0);
    }
}

TEST(GpuMotionBlur, AngleSetsItsUniforms)
{
    GpuTestSession session;
    auto blur = makeMotionBlur(8.0f, 0, halfTurn / 2.0f, 1);
    // Both stages must receive the same values. They hold the negated angle: a quarter turn is
    // stored as minus a quarter turn, with cosine 0 and sine -1.
    for (const auto* list : { &blur->floatUniforms, &blur->secondStageFloatUniforms })
    {
        EXPECT_NEAR(storedFloat(*list, "cosa"), 0.0f, 1.0e-6f);
        EXPECT_NEAR(storedFloat(*list, "sina"), -1.0f, 1.0e-6f);
        EXPECT_NEAR(storedFloat(*list, "angle"), -halfTurn / 2.0f, 1.0e-6f);
    }
    EXPECT_EQ(blur->iterations, 1);
}

// Three runs reach further than one, each reading the last; 0 and 1 run once.
TEST(GpuMotionBlur, IterationsRepeatTheRun)
{
    GpuTestSession session;
    const int size = 61, c = 30;
    const auto spike = makeSpikeImage(size, size, c, c);

    auto once = blurred(*spike, *makeMotionBlur(8.0f, 0, 0.0f, 1));
    // Counts below one must still draw, and give exactly the bytes of a single run.
    for (int iterations : { 0, -2 })
        EXPECT_TRUE(sameBytes(*blurred(*spike, *makeMotionBlur(8.0f, 0, 0.0f, iterations)), *once));

    auto thrice = blurred(*spike, *makeMotionBlur(8.0f, 0, 0.0f, 3));
    EXPECT_GT(litReach(*thrice, c, c, 1, 0), litReach(*once, c, c, 1, 0));
    // Each run may carry light 8 pixels at most, so three may reach 24. That is within the 30
    // pixels beside the spike, so the border does not cut the measurement short.
    EXPECT_LE(litReach(*thrice, c, c, 1, 0), 3 * 8);
}

TEST(GpuMotionBlur, FlatImageStaysFlat)
{
    GpuTestSession session;
    // Alpha 200 instead of 255 lets the comparison also catch a blur that alters or ignores
    // transparency.
    const auto flat = makeFilledImage(24, 24, 200, 10, 120, 240);
    for (int kind = 0; kind < 4; ++kind)
    {
        auto blur = makeMotionBlur(10.0f, kind, 0.7f, 2);
        EXPECT_LE(maxByteDifference(*blurred(*flat, *blur), *flat), 1) << kind;
    }
}

// The angled blur taps along (cos a, sin a) too, over 7.5 texels each way.
TEST(GpuAngledBlur, TapsAlongItsAngle)
{
    GpuTestSession session;
    const int size = 41, c = 20;
    const auto spike = makeSpikeImage(size, size, c, c);

    NodePtr<GPUImageAngledBlur> blur(new GPUImageAngledBlur());
    ASSERT_TRUE(blur->initialize());
    ASSERT_TRUE(blur->setAngle(halfTurn / 2.0f));
    auto result = copyOf(*spike);
    // Asserted, not just expected: if drawing failed, the reach measured below would describe the
    // untouched spike.
    ASSERT_TRUE(runTiledFilterChain(*result, TestFilterChain(blur.get(), blur.get(), 0.0f), 2000));
    EXPECT_GE(litReach(*result, c, c, 0, 1), 4);
    EXPECT_LE(litReach(*result, c, c, 0, 1), 16);
    EXPECT_EQ(brightOutside(*result, [&](int x, int) { return std::abs(x - c) <= 1; }), 0);
}
