/*
 * Checks the shadow filters from two sides: the depth image and float uniforms they hold after
 * initWithDepth, and the density they draw. Height maps come from small lambdas, so a sample, its
 * depth byte and the resulting displacement can be worked out by hand. Expected displacements go
 * through the same SxShading call as displacementFor, which leaves the distance as the thing under
 * test. The last test uses no height map: it descrambles the watercolour shader texts and links
 * each of them as a program.
 */
#include "FilterTestImages.h"

#include "gpu/GLProgram.h"
#include "gpu/GPUImageRawDataInput.h"
#include "gpu/ShaderTexts.h"
#include "gpu/filters/GPUImageRenderShadowPaper.h"
#include "gpu/filters/WatercolourShaderTexts.h"
#include "imaging/raster/FloatPlane.h"
#include "imaging/relief/SxShading.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

namespace
{
    // Looks a uniform up by name in the filter's own list, so values can be checked without
    // drawing. A missing name records a failure as well as returning 0, because several tests
    // expect exactly 0 and would otherwise pass on a misspelt name.
    float keptFloat(const GPUImageFilter& filter, const char* name)
    {
        for (const auto& uniform : filter.floatUniforms)
            if (uniform.name == name)
                return uniform.value;
        ADD_FAILURE() << "no value kept for " << name;
        return 0.0f;
    }

    // The displacement lightShadowOffset gives for a distance.
    std::pair<float, float> displacementFor(const SxShading& shading, float distance, int lightIndex = 0)
    {
        float offset[2] = { 0.0f, 0.0f };
        shading.lightShadowOffset(offset, distance, (float) lightIndex);
        return { offset[0], offset[1] };
    }

    // Samples are stored row by row, (x, y) at y * width + x, and height_at is called once for
    // each of them.
    std::unique_ptr<FloatPlane> makeHeightPlane(int width, int height, const std::function<float(int, int)>& height_at)
    {
        auto plane = std::make_unique<FloatPlane>(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                plane->data[(size_t) y * (size_t) width + (size_t) x] = height_at(x, y);
        return plane;
    }

    // Channel 0 is alpha, 1 holds the first map's depth and 2 the second map's, which is filled by
    // the dual-depth filter.
    int depthByteAt(const GPUImageRenderShadowPaper& filter, int x, int y, int channel = 1)
    {
        return filter.depthImage->getRow(y)[(size_t) x * 4 + (size_t) channel];
    }

    // Draws the filter's density over a blank tile of the map's size.
    RasterPtr drawDensity(GPUImageRenderShadowPaper& filter, int width, int height)
    {
        // The input tile is zero in all four channels, so a density above zero cannot have come
        // from the source image.
        const auto blank = makeFilledImage(width, height, 0, 0, 0, 0);
        return renderOnce(*blank, &filter, &filter);
    }
}

TEST(GpuShadowFilters, DepthBytesAndDistanceFollowTheMapsRange)
{
    // Locals are destroyed in reverse order, so a session declared first outlives the filters that
    // the NodePtr variables below hold.
    GpuTestSession session;
    SxShading shading;
    const float strength = 1.5f;

    // Samples 0 and 10: range 10, step 10 / 255, bytes 0 and 254 in single
    // precision, paper distance 1.0 x strength.
    const auto ramp = makeHeightPlane(2, 1, [](int x, int) { return x == 0 ? 0.0f : 10.0f; });
    NodePtr<GPUImageRenderShadowPaper> paper(new GPUImageRenderShadowPaper());
    ASSERT_TRUE(paper->initWithDepth(*ramp, shading, 0, strength));
    EXPECT_EQ(depthByteAt(*paper, 0, 0), 0);
    // The top sample gives 254 and not 255: the step 10 / 255 is rounded in single precision, the
    // quotient falls just short of 255, and the conversion to a byte cuts the fraction off.
    EXPECT_EQ(depthByteAt(*paper, 1, 0), 254);
    EXPECT_EQ(depthByteAt(*paper, 1, 0, 0), 0) << "alpha stays 0";
    // A range of 10 counts as a distance of 1.0, so the factor is 0.1 per unit of height; with
    // strength 1.5 the distance is 1.5.
    const auto expected = displacementFor(shading, 1.0f * strength);
    EXPECT_FLOAT_EQ(keptFloat(*paper, "shadowDisplaceX"), expected.first);
    EXPECT_FLOAT_EQ(keptFloat(*paper, "shadowDisplaceY"), expected.second);
    EXPECT_FLOAT_EQ(keptFloat(*paper, "depthScaler"), 0.01f);
    EXPECT_FLOAT_EQ(keptFloat(*paper, "maxDepth"), 1.0f);

    // All samples above 16384 keep the start value as minimum.
    const auto high = makeHeightPlane(2, 1, [](int x, int) { return x == 0 ? 20000.0f : 20010.0f; });
    NodePtr<GPUImageRenderShadowPaper> highPaper(new GPUImageRenderShadowPaper());
    ASSERT_TRUE(highPaper->initWithDepth(*high, shading, 0, 1.0f));
    // The minimum stays at 16384, so the range is 20010 - 16384 = 3626 and the step about 14.22.
    // The lower sample gives 3616 / 14.22 = 254.3, cut to 254, and the upper one falls just short
    // of 255, so both samples share a byte.
    EXPECT_EQ(depthByteAt(*highPaper, 0, 0), 254);
    EXPECT_EQ(depthByteAt(*highPaper, 1, 0), 254);

    // The drop shadow on 2048 x 1024 doubles the paper distance.
    const auto wide = makeHeightPlane(2048, 1024, [](int x, int) { return x == 0 ? 0.0f : (x == 1 ? 10.0f : 5.0f); });
    // Both filters get the same map, shading and strength, so the ratio of their displacements
    // shows the size factor alone. The map's range is still 10, as in the ramp above.
    NodePtr<GPUImageRenderShadowPaper> widePaper(new GPUImageRenderShadowPaper());
    NodePtr<GPUImageDropShadow> drop(new GPUImageDropShadow());
    ASSERT_TRUE(widePaper->initWithDepth(*wide, shading, 0, strength));
    ASSERT_TRUE(drop->initWithDepth(*wide, shading, 0, strength));
    EXPECT_FLOAT_EQ(keptFloat(*drop, "shadowDisplaceX"), 2.0f * keptFloat(*widePaper, "shadowDisplaceX"));
    EXPECT_FLOAT_EQ(keptFloat(*drop, "shadowDisplaceY"), 2.0f * keptFloat(*widePaper, "shadowDisplaceY"));

    // A whole-map frame replaces the tile's own range and size.
    const SxShadowDepthFrame frame { 0.0f, 20.0f, 4096, 1024 };
    NodePtr<GPUImageDropShadow> framed(new GPUImageDropShadow());
    ASSERT_TRUE(framed->initWithDepth(*ramp, shading, 0, strength, &frame));
    // In the frame's range 0..20 the sample 10 gives 10 / (20 / 255) = 127.5, cut to 127. With the
    // ramp's own range it would be 254, as for the paper filter above.
    EXPECT_EQ(depthByteAt(*framed, 1, 0), 127);
    // The frame's range 20 x 0.1 x strength 1.5 is 3, and its width of 4096 makes the size factor
    // 4, so the distance is 12. The ramp itself is only 2 x 1 and plays no part in this.
    const auto framedExpected = displacementFor(shading, 20.0f * 0.1f * strength * 4.0f);
    EXPECT_FLOAT_EQ(keptFloat(*framed, "shadowDisplaceX"), framedExpected.first);
}

TEST(GpuShadowFilters, DualDepthLengthClosenessAndSecondMap)
{
    GpuTestSession session;
    SxShading shading;
    const auto first = makeHeightPlane(3, 1, [](int x, int) { return (float) x * 5.0f; });
    const auto second = makeHeightPlane(3, 1, [](int x, int) { return x == 0 ? 5.0f : (x == 1 ? 20.0f : -1.0f); });

    NodePtr<GPUImageRenderShadowPaperDualDepth> dual(new GPUImageRenderShadowPaperDualDepth());
    ASSERT_TRUE(dual->initWithDepth(*first, *second, shading, 0, 2.0f, 1.5f));

    // The volatile floats force each intermediate result to be rounded to single precision.
    // Without them the quotient could be folded or kept at a higher precision, and 1 / s could be
    // cut to the other of 254 and 255.
    volatile float range = 10.0f;
    volatile float step = range / 255.0f;
    volatile float s = step / range;
    const int length = (int) (1.0f / s);
    EXPECT_TRUE(length == 254 || length == 255);
    // The length depends on the range through rounding alone: s is close to 1 / 255 whatever the
    // range, and the cut decides between the two neighbouring values.
    EXPECT_EQ(GPUImageRenderShadowPaperDualDepth::lengthTextFor(10.0f),
              juce::String(length));
    EXPECT_FLOAT_EQ(keptFloat(*dual, "depthScaler"), s);
    EXPECT_FLOAT_EQ(keptFloat(*dual, "depthClosenessCheck"), 4.0f * s);
    EXPECT_FLOAT_EQ(keptFloat(*dual, "closenessAccuracy"), 3.0f);
    // The last two arguments of initWithDepth, 2.0 and 1.5, both multiply the distance: 10 x
    // 0.021568628 x 3 is about 0.647.
    const auto expected = displacementFor(shading, 10.0f * 0.021568628f * 2.0f * 1.5f);
    EXPECT_FLOAT_EQ(keptFloat(*dual, "shadowDisplaceX"), expected.first);

    // G holds the second map in the first map's range (0..10), clamped.
    EXPECT_EQ(depthByteAt(*dual, 0, 0, 2), 127);
    // The second map's 20 lies above the first map's maximum and is clamped to 255, while the
    // first map's own maximum of 10 still gives 254 by the division. In the same way -1 is clamped
    // to 0, and 5 is 127.5 cut to 127.
    EXPECT_EQ(depthByteAt(*dual, 1, 0, 2), 255);
    EXPECT_EQ(depthByteAt(*dual, 2, 0, 2), 0);
    EXPECT_EQ(depthByteAt(*dual, 2, 0, 1), 254);

    // A second map smaller than the first is refused.
    const auto narrow = makeHeightPlane(2, 1, [](int, int) { return 1.0f; });
    NodePtr<GPUImageRenderShadowPaperDualDepth> refused(new GPUImageRenderShadowPaperDualDepth());
    EXPECT_FALSE(refused->initWithDepth(*first, *narrow, shading, 0, 1.0f, 1.0f));
}

TEST(GpuShadowFilters, AFlatMapHasDepthZeroAndNoDisplacement)
{
    GpuTestSession session;
    SxShading shading;
    const auto flat = makeHeightPlane(4, 4, [](int, int) { return 7.0f; });

    NodePtr<GPUImageRenderShadowPaper> paper(new GPUImageRenderShadowPaper());
    ASSERT_TRUE(paper->initWithDepth(*flat, shading, 0, 3.0f));
    // The byte is the height above the map's minimum, so a sample of 7 in a map of sevens is 0.
    EXPECT_EQ(depthByteAt(*paper, 2, 2), 0);
    EXPECT_EQ(keptFloat(*paper, "shadowDisplaceX"), 0.0f);
    EXPECT_EQ(keptFloat(*paper, "shadowDisplaceY"), 0.0f);

    NodePtr<GPUImageRenderShadowPaperDualDepth> dual(new GPUImageRenderShadowPaperDualDepth());
    ASSERT_TRUE(dual->initWithDepth(*flat, *flat, shading, 0, 3.0f, 1.0f));
    // With a range of 0 the quotient step / range would be 0 / 0. The scaler is 1 / 255 instead,
    // and the length text is 255 to match.
    EXPECT_FLOAT_EQ(keptFloat(*dual, "depthScaler"), 1.0f / 255.0f);
    EXPECT_EQ(GPUImageRenderShadowPaperDualDepth::lengthTextFor(0.0f),
              "255");
    EXPECT_EQ(keptFloat(*dual, "shadowDisplaceX"), 0.0f);

    // Bad input: no samples, strengths that are not finite.
    const FloatPlane empty;
    // One filter object is tried twice here, and the dual filter below was already set up
    // successfully: an infinite strength must be refused on a repeated call too.
    NodePtr<GPUImageRenderShadowPaper> refused(new GPUImageRenderShadowPaper());
    EXPECT_FALSE(refused->initWithDepth(empty, shading, 0, 1.0f));
    EXPECT_FALSE(refused->initWithDepth(*flat, shading, 0, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(dual->initWithDepth(*flat, *flat, shading, 0, 1.0f, std::numeric_limits<float>::infinity()));
}

TEST(GpuShadowFilters, ARaisedSquareCastsOnlyAwayFromTheLightWithinItsDisplacement)
{
    GpuTestSession session;
    SxShading shading; // light from the upper left: the displacement points up and left
    // The raised square covers 24..39 in both directions, 16 pixels a side, which leaves 24 pixels
    // of flat ground all round for the shadow to fall on.
    constexpr int side = 64, low = 24, high = 39;
    const auto square = makeHeightPlane(side, side, [&](int x, int y)
                                  { return x >= low && x <= high && y >= low && y <= high ? 10.0f : 0.0f; });
    const auto flat = makeHeightPlane(side, side, [](int, int) { return 3.0f; });

    struct FilterCase
    {
        const char* name;
        // Returns a new filter that the caller must take into a NodePtr. The lambdas use
        // EXPECT_TRUE because the fatal ASSERT macros need a function that returns void.
        std::function<GPUImageRenderShadowPaper*(const FloatPlane&)> make;
    };
    // The three strengths are matched so that each filter gets the distance 20 on the square:
    // paper 1.0 x 20; drop 1.0 x 320 x 64 / 1024; dual depth 10 x 0.021568628 x 20 x 0.1 /
    // 0.021568628.
    const float strength = 20.0f;
    const FilterCase cases[] = {
        { "paper", [&](const FloatPlane& map) {
              auto* f = new GPUImageRenderShadowPaper();
              EXPECT_TRUE(f->initWithDepth(map, shading, 0, strength));
              return f;
          } },
        { "drop", [&](const FloatPlane& map) {
              auto* f = new GPUImageDropShadow();
              EXPECT_TRUE(f->initWithDepth(map, shading, 0, strength * 16.0f));
              return f;
          } },
        { "dual depth", [&](const FloatPlane& map) {
              auto* f = new GPUImageRenderShadowPaperDualDepth();
              EXPECT_TRUE(f->initWithDepth(map, map, shading, 0, strength, 0.1f / 0.021568628f));
              return f;
          } },
    };
    for (const FilterCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        NodePtr<GPUImageRenderShadowPaper> flatFilter(c.make(*flat));
        const auto none = drawDensity(*flatFilter, side, side);
        ASSERT_NE(none, nullptr);
        int flatMax = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                flatMax = std::max(flatMax, channelAt(*none, x, y, 1));
        EXPECT_EQ(flatMax, 0) << "a flat map casts no shadow";

        NodePtr<GPUImageRenderShadowPaper> filter(c.make(*square));
        const float dx = keptFloat(*filter, "shadowDisplaceX"), dy = keptFloat(*filter, "shadowDisplaceY");
        // A displacement of over 4 pixels each way is needed for the checks below to mean
        // anything: with a shorter one the pixel 2 steps behind the corner might not be in full
        // shadow.
        ASSERT_LT(dx, -4.0f);
        ASSERT_LT(dy, -4.0f);
        const auto density = drawDensity(*filter, side, side);
        ASSERT_NE(density, nullptr);
        int shadowed = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
            {
                if (channelAt(*density, x, y, 1) == 0)
                    continue;
                ++shadowed;
                const bool onTop = x >= low && x <= high && y >= low && y <= high;
                EXPECT_FALSE(onTop) << x << ", " << y;
                // A shadowed pixel finds the square by looking up and to the left, so it must lie
                // to the right of the square or below it.
                EXPECT_TRUE(x > high || y > high) << "only away from the light: " << x << ", " << y;
                // The reach is the displacement rounded up, plus one pixel of slack for sampling
                // between texels.
                EXPECT_LE(x, high + (int) std::ceil(-dx) + 1) << x << ", " << y;
                EXPECT_LE(y, high + (int) std::ceil(-dy) + 1) << x << ", " << y;
                EXPECT_GE(x, low) << x << ", " << y;
                EXPECT_GE(y, low) << x << ", " << y;
            }
        // The checks in the loop run on shadowed pixels alone, so an empty density would pass them
        // all; this count rules that out.
        EXPECT_GT(shadowed, 20);
        EXPECT_EQ(channelAt(*density, high + 2, high + 2, 1), 255) << "close behind the square the shadow is full";
    }
}

TEST(GpuShadowFilters, EveryScrambledTextDescramblesAndBuilds)
{
    GpuTestSession session;
    ASSERT_TRUE(makeSharedGLContextCurrent());
    for (const auto& text : getWatercolourScrambledShaderTexts())
    {
        SCOPED_TRACE(text.constantName);
        // The stored form must not hold plain shader code, while the descrambled one must have a
        // main function.
        EXPECT_FALSE(text.scrambledText->contains("gl_FragColor"));
        const juce::String source = descrambleShaderText(shaderTextKey, *text.scrambledText);
        EXPECT_TRUE(source.contains("void main()"));
        const juce::String name(text.constantName);
        // HARD_CODED_LENGTH has to become a number before the text can compile. The "wet" texts
        // get 7 and the others 0, which is enough here because the programs are linked and not
        // drawn with.
        juce::String fragment = swizzleHelpersText + source.replace("HARD_CODED_LENGTH", name.startsWith("wet") ? "7" : "0");
        // The wetFlow texts also call the colour space helpers, which must stand before the source
        // that uses them.
        if (name.startsWith("wetFlow"))
            fragment = swizzleHelpersText + colourSpaceHelpersText + source.replace("HARD_CODED_LENGTH", "7");
        if (name.startsWith("shadow") || name.startsWith("drop"))
        {
            // Replacing a placeholder that is absent changes nothing and reports nothing, so its
            // presence is checked separately.
            EXPECT_TRUE(source.contains("HARD_CODED_LENGTH"));
        }
        GLProgram program(defaultVertexShaderText, fragment);
        program.addAttribute("position");
        program.addAttribute("inputTextureCoordinate");
        EXPECT_TRUE(program.link()) << program.fragmentShaderLog() << program.programLog();
    }
    // The loop uses non-fatal checks, so one bad text neither hides the next nor skips this
    // release. Each GLProgram has been destroyed by now, while the context was still current.
    releaseSharedGLContext();
}
