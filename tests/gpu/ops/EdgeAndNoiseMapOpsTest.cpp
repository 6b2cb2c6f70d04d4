/*
 * Checks edge-guided jitter and diffusion, noise-map blurring and roughening of masks, and the
 * per-tile inputs that feed the extra maps to filters. The same operations are run through tables
 * of named lambdas, once untiled and once under a LoweredTextureLimit, and must agree within two
 * levels. Margin functions are checked as numbers, because a tile has to read far enough past its
 * border for that agreement. Maps smaller than the image must act as if padded with zeros.
 */
#include "OpsTestSupport.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxPixelOps.h"
#include "gpu/GPUImageFilter.h"
#include "gpu/ops/EdgeGuidedOps.h"
#include "gpu/ops/MaskCropTileInputs.h"
#include "gpu/ops/NoiseMapOps.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace
{
    // A checkerboard of 0 and 200 with a fine ramp of 0 to 39 on top, so the largest value is 239.
    // With period 5, pixel (5, 0) gives 200 + 15 = 215.
    SxImageAlphaByte makePattern(int width, int height, int period)
    {
        SxImageAlphaByte mask(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                mask.getRowPointer(y)[x] = (uint8_t) (((x / period + y / period) % 2) * 200 + (x * 3 + y) % 40);
        return mask;
    }

    // A soft-edged disc: 255 inside, 0 outside, a ramp of the width between.
    SxImageAlphaByte makeSoftDisc(int width, int height, float radius, float ramp)
    {
        SxImageAlphaByte mask(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const float d = std::hypot(x - width * 0.5f, y - height * 0.5f);
                // The ramp is centred on the radius, where the value is 127. With radius 150 and
                // ramp 30 the mask is 255 up to a distance of 135 and 0 from 165; the clamp holds
                // the values beyond.
                mask.getRowPointer(y)[x] = (uint8_t) juce::jlimit(0.0f, 255.0f, (radius - d) / ramp * 255.0f + 127.5f);
            }
        return mask;
    }

    // The target must be at least as large as the mask, as nothing here checks bounds. Pixels
    // beyond the mask are not written, and the tests rely on them being 0.
    SxImageAlphaByte padded(const SxImageAlphaByte& mask, int width, int height)
    {
        SxImageAlphaByte bigger(width, height);
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x)
                bigger.getRowPointer(y)[x] = mask.getValue(x, y);
        return bigger;
    }

    // Walks the size of a, so b must not be smaller. A result of 0 means that the masks are equal
    // over that area.
    int maxMaskDifference(const SxImageAlphaByte& a, const SxImageAlphaByte& b)
    {
        int worst = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                worst = std::max(worst, std::abs(a.getValue(x, y) - b.getValue(x, y)));
        return worst;
    }

    using EdgeOperation = std::function<bool(SxImageRgbaBytes&, const SxImageAlphaByte&, uint32_t)>;

    // Pairs an operation with the name that SCOPED_TRACE prints, so a failure inside a shared loop
    // can be told apart.
    struct NamedEdgeOperation
    {
        const char* name;
        EdgeOperation run;
    };

    // All settings but the pass count are fixed here, which lets one loop drive both operations
    // through the same signature.
    std::vector<NamedEdgeOperation> edgeOperations()
    {
        return { { "jitter", [](SxImageRgbaBytes& i, const SxImageAlphaByte& e, uint32_t p)
                   { return applyEdgeJitterGpu(i, e, 2.6f, 60.0f, 0.0f, p); } },
                 { "diffuse", [](SxImageRgbaBytes& i, const SxImageAlphaByte& e, uint32_t p)
                   { return applyEdgeDiffuseGpu(i, e, 2.6f, 0.0f, p); } } };
    }
}

TEST(GpuEdgeGuidedOps, MarginsFollowRadiusAndPasses)
{
    struct Case
    {
        int width;
        float radius;
        uint32_t passes;
        int margin;
    };
    // Ten passes raise the margin from 12 to 30, far less than tenfold, and radius 0 needs none.
    // The last case would ask for more than the image has and ends at 40, its longer side.
    for (const Case& c : { Case { 2048, 3.0f, 1, 12 }, Case { 2048, 3.0f, 10, 30 }, Case { 2048, 0.0f, 5, 0 },
                           Case { 512, 2.4f, 3, 6 }, Case { 40, 5.0f, 100, 40 } })
    {
        SCOPED_TRACE(juce::String(c.width) + ", radius " + juce::String(c.radius) + ", passes " + juce::String((int) c.passes));
        // Starts at a value no case expects, so a plan that succeeds without writing the margin is
        // caught even where 0 is right.
        int margin = -1;
        ASSERT_TRUE(planEdgeGuidedMargin(c.width, 10, c.radius, c.passes, margin));
        EXPECT_EQ(margin, c.margin);
    }
    int margin = 0;
    EXPECT_FALSE(planEdgeGuidedMargin(100, 100, -1.0f, 1, margin));
    EXPECT_FALSE(planEdgeGuidedMargin(100, 100, std::numeric_limits<float>::quiet_NaN(), 1, margin));
}

TEST(GpuEdgeGuidedOps, TilesMatchOneTileAtOneAndFourPasses)
{
    GpuTestSession session;
    const auto input = makePhotoLikeImage(600, 420, 12, 8);
    const SxImageAlphaByte edges = makePattern(600, 420, 37);
    // Four passes matter beside one, since each further pass can carry an error at a tile's border
    // deeper into the tile.
    for (const NamedEdgeOperation& operation : edgeOperations())
        for (uint32_t passes : { 1u, 4u })
        {
            SCOPED_TRACE(juce::String(operation.name) + ", " + juce::String((int) passes) + " passes");
            auto once = copyOf(*input);
            ASSERT_TRUE(operation.run(*once, edges, passes));
            // Without a visible change the comparison of tiled and untiled output would prove
            // nothing.
            EXPECT_GT(maxByteDifference(*once, *input), 4);

            // 600 x 420 exceeds 256 both ways, so tiles meet along rows and columns. The untiled
            // run has to come first.
            const LoweredTextureLimit lowered(256);
            auto tiled = copyOf(*input);
            ASSERT_TRUE(operation.run(*tiled, edges, passes));
            EXPECT_LE(maxByteDifference(*tiled, *once), 2);
        }
}

TEST(GpuEdgeGuidedOps, EdgesGuideAndSmallMapsReadZeroBeyond)
{
    GpuTestSession session;
    // Left half red, right half blue; the edge map marks the right half.
    RasterPtr image(new SxImageRgbaBytes(120, 80));
    SxImageAlphaByte halves(120, 80);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x)
        {
            const bool right = x >= 60;
            const uint8_t bytes[4] = { 255, (uint8_t) (right ? 0 : 250), 0, (uint8_t) (right ? 250 : 0) };
            image->setPixelBytes(bytes, x, y);
            halves.getRowPointer(y)[x] = right ? 255 : 0;
        }
    // Each half is a single colour, so moving pixels within a half changes nothing. Only a sample
    // taken across x = 60 could alter a byte.
    auto jittered = copyOf(*image);
    ASSERT_TRUE(applyEdgeJitterGpu(*jittered, halves, 4.0f, 10.0f, 3.0f, 3));
    EXPECT_TRUE(sameBytes(*jittered, *image)) << "no colour crosses the edge";

    SxImageAlphaByte everywhere(120, 80);
    everywhere.fillRect(SxRect(0.0f, 0.0f, 119.0f, 79.0f), 255);
    // Noise differs from pixel to pixel, so even slight diffusion would show; unchanged bytes mean
    // that it was fully held back.
    const auto noisy = makeNoiseImage(120, 80, 5);
    auto held = copyOf(*noisy);
    ASSERT_TRUE(applyEdgeDiffuseGpu(*held, everywhere, 4.0f, 3.0f, 3));
    EXPECT_TRUE(sameBytes(*held, *noisy)) << "full edges stop the diffusion";

    // The 70 x 50 map lies in the top left corner of the 120 x 80 image. Stretching it or
    // repeating its last pixels would differ from the zero-padded copy.
    const SxImageAlphaByte small = makePattern(70, 50, 9);
    const SxImageAlphaByte full = padded(small, 120, 80);
    for (const NamedEdgeOperation& operation : edgeOperations())
    {
        SCOPED_TRACE(operation.name);
        auto fromSmall = copyOf(*noisy), fromFull = copyOf(*noisy);
        ASSERT_TRUE(operation.run(*fromSmall, small, 2));
        ASSERT_TRUE(operation.run(*fromFull, full, 2));
        EXPECT_TRUE(sameBytes(*fromSmall, *fromFull));
    }
}

TEST(GpuEdgeGuidedOps, MaskTwinsAndRefusals)
{
    GpuTestSession session;
    const SxImageAlphaByte mask = makePattern(160, 90, 11);
    const SxImageAlphaByte edges = makePattern(160, 90, 23);
    RasterPtr grey(new SxImageRgbaBytes(160, 90));
    // The mask overload must equal the image version run on a grey copy and reduced by the
    // whole-number mean of red, green and blue, so the grey copy serves as the expected result.
    setGreyFromAlpha(*grey, mask);
    ASSERT_TRUE(applyEdgeDiffuseGpu(*grey, edges, 2.0f, 5.0f, 2));
    SxImageAlphaByte twin(mask);
    ASSERT_TRUE(applyEdgeDiffuseGpu(twin, edges, 2.0f, 5.0f, 2));
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 160; ++x)
        {
            const uint8_t* p = pixelAt(*grey, x, y);
            ASSERT_EQ(twin.getValue(x, y), (p[1] + p[2] + p[3]) / 3);
        }
    SxImageAlphaByte jitterTwin(mask);
    ASSERT_TRUE(applyEdgeJitterGpu(jitterTwin, edges, 2.0f, 50.0f, 5.0f, 2));

    const auto input = makeNoiseImage(50, 40, 1);
    auto image = copyOf(*input);
    EXPECT_FALSE(applyEdgeJitterGpu(*image, edges, -1.0f, 10.0f, 0.0f, 1));
    EXPECT_FALSE(applyEdgeJitterGpu(*image, edges, 1.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f, 1));
    EXPECT_FALSE(applyEdgeDiffuseGpu(*image, SxImageAlphaByte(), 1.0f, 0.0f, 1));
    // 0x90000000 passes is more than a signed 32-bit int can hold and would turn negative there,
    // so it must be refused before such a conversion.
    EXPECT_FALSE(applyEdgeDiffuseGpu(*image, edges, 1.0f, 0.0f, 0x90000000u));
    EXPECT_TRUE(sameBytes(*image, *input));
}

TEST(GpuNoiseMapOps, MarginsAndRadiusZero)
{
    EXPECT_EQ(noiseMapBlurMargin(2048, 100, 0.0f), 0);
    EXPECT_EQ(noiseMapBlurMargin(2048, 100, 10.0f), 40);
    // The margin falls with the image width but not in proportion: a quarter of the width gives
    // 32, not 10.
    EXPECT_EQ(noiseMapBlurMargin(512, 100, 10.0f), 32);
    EXPECT_EQ(roughenEdgesMargin(512, 100, 4.0f, 2.0f), 14 + 8);
    EXPECT_EQ(roughenEdgesMargin(4096, 100, 4.0f, 2.0f), 32);
}

TEST(GpuNoiseMapOps, StayGreyMatchOneTileAndReadZeroBeyondSmallMaps)
{
    GpuTestSession session;
    const SxImageAlphaByte disc = makeSoftDisc(620, 400, 150.0f, 30.0f);
    const SxImageAlphaByte noise = makePattern(620, 400, 5);
    const SxImageAlphaByte noise2 = makePattern(620, 400, 8);

    struct Run
    {
        const char* name;
        std::function<bool(SxImageAlphaByte&, const SxImageAlphaByte&, const SxImageAlphaByte&)> run;
    };
    // The blur runs ignore the second noise map; they accept it so that all three share one
    // signature.
    for (const Run& r : { Run { "blur", [](SxImageAlphaByte& m, const SxImageAlphaByte& n, const SxImageAlphaByte&)
                                { return blurMaskWithNoiseMapGpu(m, n, 0.0f, 3.0f, false); } },
                          Run { "blur variant", [](SxImageAlphaByte& m, const SxImageAlphaByte& n, const SxImageAlphaByte&)
                                { return blurMaskWithNoiseMapGpu(m, n, 2.0f, 3.0f, true); } },
                          Run { "roughen", [](SxImageAlphaByte& m, const SxImageAlphaByte& n, const SxImageAlphaByte& n2)
                                { return roughenMaskEdgesGpu(m, n, n2, 1.0f, 3.0f, 2.0f); } } })
    {
        SCOPED_TRACE(r.name);
        SxImageAlphaByte once(disc);
        ASSERT_TRUE(r.run(once, noise, noise2));
        // (310, 200) is the disc's centre and (5, 5) lies about 362 px away, far beyond the ramp's
        // end at 165, so only the soft edge is allowed to move.
        EXPECT_EQ(once.getValue(310, 200), 255) << "the solid inside stays";
        EXPECT_EQ(once.getValue(5, 5), 0) << "the outside stays";
        EXPECT_GT(maxMaskDifference(once, disc), 20) << "the edge moves";

        const LoweredTextureLimit lowered(256);
        SxImageAlphaByte tiled(disc);
        ASSERT_TRUE(r.run(tiled, noise, noise2));
        EXPECT_LE(maxMaskDifference(tiled, once), 2);
    }

    // A half-size map reads as 0 beyond its reach: the same as the map padded
    // with zeros to the mask's size.
    SxImageAlphaByte half(310, 200);
    // Copies the top left quarter of the noise without scaling it. The map therefore ends at the
    // disc's centre, and much of the soft edge lies beyond its reach.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 310; ++x)
            half.getRowPointer(y)[x] = noise.getValue(x, y);
    SxImageAlphaByte fromHalf(disc), fromPadded(disc);
    ASSERT_TRUE(blurMaskWithNoiseMapGpu(fromHalf, half, 0.0f, 3.0f, false));
    const SxImageAlphaByte paddedHalf = padded(half, 620, 400);
    ASSERT_TRUE(blurMaskWithNoiseMapGpu(fromPadded, paddedHalf, 0.0f, 3.0f, false));
    EXPECT_EQ(maxMaskDifference(fromHalf, fromPadded), 0);
}

TEST(GpuNoiseMapOps, Refusals)
{
    GpuTestSession session;
    const SxImageAlphaByte disc = makeSoftDisc(60, 40, 15.0f, 5.0f);
    const SxImageAlphaByte noise = makePattern(60, 40, 5);
    SxImageAlphaByte mask(disc);
    EXPECT_FALSE(blurMaskWithNoiseMapGpu(mask, noise, 0.0f, -1.0f, false));
    EXPECT_FALSE(blurMaskWithNoiseMapGpu(mask, SxImageAlphaByte(), 0.0f, 1.0f, false));
    EXPECT_FALSE(roughenMaskEdgesGpu(mask, noise, noise, std::numeric_limits<float>::infinity(), 1.0f, 1.0f));
    // The second noise map is required too, even when the first one is valid.
    EXPECT_FALSE(roughenMaskEdgesGpu(mask, noise, SxImageAlphaByte(), 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(maxMaskDifference(mask, disc), 0);
    // An empty mask succeeds, as there is nothing to blur.
    SxImageAlphaByte empty;
    EXPECT_TRUE(blurMaskWithNoiseMapGpu(empty, noise, 0.0f, 1.0f, false));
}

TEST(GpuNoiseMapOps, TileInputsSendOriginAndTileSize)
{
    GpuTestSession session;
    // The tile inputs work with textures, so the shared context has to be current before they are
    // used.
    ASSERT_TRUE(makeSharedGLContextCurrent());
    const SxImageAlphaByte first = makePattern(300, 200, 7), second = makePattern(300, 200, 9);
    // Declared outside the block because the inputs hold pointers to both filters, and because
    // their uniforms are read after the inputs are gone.
    GPUImageFilter placed, sized;
    {
        // The inner block destroys the inputs while the context is still current;
        // releaseSharedGLContext comes after it.
        MaskCropTileInputs inputs(GL_TEXTURE4, first, &second);
        inputs.placedFilters = { &placed };
        inputs.sizedFilters = { &sized };
        inputs.sizeUniformName = "noiseMapSize";
        SxTileStep step;
        // Both corners are included: 179 - 80 + 1 = 100 wide and 199 - 40 + 1 = 160 high, the size
        // expected below. The origin is the top left corner, (80, 40).
        step.readRect = SxRect(80.0f, 40.0f, 179.0f, 199.0f);
        ASSERT_TRUE(inputs.prepareTile(step));
        inputs.finishTile();
    }
    releaseSharedGLContext();

    // Looks up a recorded uniform by name. (-1, -1) means that it was never set, which none of the
    // expected values can match.
    auto sizeNamed = [](const GPUImageFilter& filter, const char* name)
    {
        for (const auto& uniform : filter.sizeUniforms)
            if (uniform.name == name)
                return uniform.value;
        return SxPoint(-1.0f, -1.0f);
    };
    EXPECT_EQ(sizeNamed(placed, "tileOrigin").x, 80.0f);
    EXPECT_EQ(sizeNamed(placed, "tileOrigin").y, 40.0f);
    EXPECT_EQ(sizeNamed(sized, "noiseMapSize").x, 100.0f) << "the tile's read rectangle";
    EXPECT_EQ(sizeNamed(sized, "noiseMapSize").y, 160.0f);
}
