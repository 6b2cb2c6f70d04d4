/*
 * Checks shadows drawn from height planes and lights onto images: a paper shadow over the image, a
 * variant with two depth planes, and a drop shadow under the image. Margins, tile plans and
 * blending are first checked against arithmetic written out in the tests. The GPU tests then
 * render small scenes with known geometry and look at chosen pixels, or compare one run with
 * another. Pixels are handled as alpha, red, green, blue, while colour words hold blue in the top
 * byte and alpha in the lowest.
 */
#include "OpsTestSupport.h"

#include "core/SxPixelOps.h"
#include "gpu/ops/ShadowOps.h"
#include "imaging/raster/FloatPlane.h"
#include "imaging/relief/SxShading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace
{
    // Samples heightAt once for each cell and stores the result row by row, so the cell (x, y)
    // lies at y x width + x.
    std::unique_ptr<FloatPlane> makePlane(int width, int height, const std::function<float(int, int)>& heightAt)
    {
        auto plane = std::make_unique<FloatPlane>(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                plane->data[(size_t) y * (size_t) width + (size_t) x] = heightAt(x, y);
        return plane;
    }

    // The far edges are excluded: a square at 24 with side 16 covers 24 to 39.
    bool insideSquare(int x, int y, int left, int top, int side)
    {
        return x >= left && x < left + side && y >= top && y < top + side;
    }

    // A shadow image of one density everywhere (R byte).
    RasterPtr densityImage(int width, int height, uint8_t density)
    {
        return makeFilledImage(width, height, 255, density, 0, 0);
    }

    std::array<int, 4> channelsAt(const SxImageRgbaBytes& image, int x, int y)
    {
        const uint8_t* p = pixelAt(image, x, y);
        return { p[0], p[1], p[2], p[3] };
    }

    // The straight-alpha over of a colour at alpha a onto a pixel, written out.
    std::array<int, 4> overByHand(std::array<int, 4> colour, int a, std::array<int, 4> pixel)
    {
        // The part of the pixel's alpha that still shows through. For a = 128 over a pixel of
        // alpha 200 it is 127 x 200 / 255, rounded to 100, so the result has alpha 228. A red of
        // 16 over 100 then becomes (16 x 128 + 100 x 100) / 228 = 52, cut and not rounded. The
        // tests compare exactly, so both kinds of rounding matter.
        const int term = (int) std::lround((255.0 - a) * pixel[0] / 255.0);
        const int outAlpha = a + term;
        std::array<int, 4> out { outAlpha, 0, 0, 0 };
        // Two transparent inputs give alpha 0; the colours are then set to 0 to avoid dividing by
        // it. The colour's own alpha byte is not used here, only a.
        for (int c = 1; c < 4; ++c)
            out[(size_t) c] = outAlpha > 0 ? (colour[(size_t) c] * a + pixel[(size_t) c] * term) / outAlpha : 0;
        return out;
    }

    // Sets just these three fields. Height and radius keep what the light had, so a test that
    // depends on them sets them itself.
    void setLight(SxLight& light, uint32_t colour, float strength, float azimuth)
    {
        light.shadowColor = colour;
        light.shadowStrength = strength;
        light.azimuth = azimuth;
    }

    // A relief of smooth bumps with raised blocks across the 1024-limit seams.
    std::unique_ptr<FloatPlane> makeSeamRelief(int width, int height)
    {
        return makePlane(width, height, [](int x, int y) {
            // The bumps range from 0 to 20 and the blocks add another 20, so both soft slopes and
            // hard steps cast shadows.
            float v = 10.0f * (1.0f + std::sin((float) x * 0.031f) * std::cos((float) y * 0.027f));
            if ((x / 90 + y / 70) % 3 == 0)
                v += 20.0f;
            return v;
        });
    }
}

TEST(GpuShadowOps, MarginsAndTiles)
{
    // 1900 / 1024 x 40 is 74.2, cut to 74. This is the margin used in the tile plans below.
    EXPECT_EQ(paperShadowMargin(1900, 1200), (int) (1900.0f / 1024.0f * 40.0f));
    EXPECT_EQ(paperShadowMargin(1024, 10), 40);
    EXPECT_EQ(dropShadowMargin(1.5f), 60);
    EXPECT_EQ(dropShadowMargin(0.0f), 0);
    // -1 stands for a margin that cannot be used, and the tile plan below refuses it.
    EXPECT_EQ(dropShadowMargin(std::numeric_limits<float>::infinity()), -1);

    // The dual-depth margin: 100 x the light's offset for |max - min| x 0.055 x depthScale x f, + 5.
    SxShading shading;
    // One cell at 0 and the rest at 10 give a height range of exactly 10. The width of 2048 makes
    // the factor f equal to 2.
    const auto relief = makePlane(2048, 8, [](int x, int) { return x == 0 ? 0.0f : 10.0f; });
    float offset[2] = { 0.0f, 0.0f };
    shading.lightShadowOffset(offset, 10.0f * 0.055f * 1.5f * 2.0f, 0.0f);
    // The larger component of the offset decides, whatever its sign, so that the margin is enough
    // on both axes.
    const int expected = (int) (std::max(std::fabs(offset[0]), std::fabs(offset[1])) * 100.0f + 5.0f);
    EXPECT_EQ(dualDepthShadowMargin(*relief, shading, 0, 1.5f), expected);
    EXPECT_EQ(dualDepthShadowMargin(*relief, shading, 7, 1.5f), expected) << "the index is clamped";

    struct PlanCase { int width, height, margin, limit; bool fits; int side, columns, rows; };
    // A tile loses the margin on both sides: 1024 - 2 x 74 = 876, and 1900 / 876 rounds up to 3
    // columns. With a high limit the side stops at 2000. A margin of 600 would need 1200 pixels
    // before any image content, so no plan fits.
    for (const PlanCase& c : { PlanCase { 1900, 1200, 74, 1024, true, 1024 - 148, 3, 2 },
                               PlanCase { 1900, 1200, 74, 16384, true, 2000, 1, 1 },
                               PlanCase { 1900, 1200, 40, 1024, true, 944, 3, 2 },
                               PlanCase { 100, 100, 600, 1024, false, 0, 0, 0 },
                               PlanCase { 100, 100, -1, 1024, false, 0, 0, 0 } })
    {
        SxShadowTilePlan plan;
        ASSERT_EQ(planShadowTiles(c.width, c.height, c.margin, c.limit, plan), c.fits) << c.margin << " " << c.limit;
        if (! c.fits)
            continue;
        EXPECT_EQ(plan.side, c.side);
        EXPECT_EQ(plan.columns, c.columns);
        EXPECT_EQ(plan.rows, c.rows);
    }
}

TEST(GpuShadowOps, ShadowOverTheImageAsATableOfPixels)
{
    const uint32_t colour = 0x30201080u; // A 0x80, R 0x10, G 0x20, B 0x30
    const std::array<int, 4> colourBytes { 0x80, 0x10, 0x20, 0x30 };
    const std::array<int, 4> pixel { 200, 100, 150, 250 };

    struct OverCase { uint8_t mask; uint8_t strength; };
    // The cases reach the three outcomes below. Mask 10 at strength 10 gives 10 / 255 x 10 = 0.39,
    // which is cut to 0 and leaves the pixel alone.
    for (const OverCase& c : { OverCase { 255, 255 }, { 0, 255 }, { 128, 255 }, { 200, 153 }, { 255, 0 }, { 10, 10 } })
    {
        SCOPED_TRACE(juce::String(c.mask) + " " + juce::String(c.strength));
        auto image = makeFilledImage(1, 1, (uint8_t) pixel[0], (uint8_t) pixel[1], (uint8_t) pixel[2], (uint8_t) pixel[3]);
        layShadowOverImage(*image, *densityImage(1, 1, c.mask), colour, c.strength);
        // Computed in float and cut to an integer. Rounding here would expect another alpha in
        // some cases and break the exact comparison.
        const int alpha = (int) ((float) c.mask / 255.0f * (float) c.strength);
        const auto out = channelsAt(*image, 0, 0);
        if (alpha == 0)
            EXPECT_EQ(out, pixel);
        else if (alpha == 255)
            EXPECT_EQ(out, colourBytes) << "the colour as stored, its own alpha included";
        else
            EXPECT_EQ(out, overByHand(colourBytes, alpha, pixel));
    }
    EXPECT_EQ(shadowStrengthByte(1.0f), 255);
    // 0.6 x 255 = 153. Strengths outside 0 to 1 are clamped in the checks that follow, so they
    // cannot wrap around in a byte.
    EXPECT_EQ(shadowStrengthByte(0.6f), 153);
    EXPECT_EQ(shadowStrengthByte(-1.0f), 0);
    EXPECT_EQ(shadowStrengthByte(7.0f), 255);
}

TEST(GpuShadowOps, ImageOverTheShadowAsATableOfPixels)
{
    const uint32_t colour = 0x405060ffu; // opaque, R 0x60, G 0x50, B 0x40
    struct UnderCase { std::array<int, 4> pixel; uint8_t density; uint8_t strength; };
    for (const UnderCase& c : { UnderCase { { 255, 1, 2, 3 }, 255, 255 },
                                { { 0, 9, 9, 9 }, 255, 153 },
                                { { 0, 9, 9, 9 }, 100, 200 },
                                { { 128, 200, 100, 50 }, 255, 255 },
                                { { 60, 200, 100, 50 }, 90, 200 } })
    {
        auto image = makeFilledImage(1, 1, (uint8_t) c.pixel[0], (uint8_t) c.pixel[1], (uint8_t) c.pixel[2],
                                     (uint8_t) c.pixel[3]);
        layImageOverShadow(*image, *densityImage(1, 1, c.density), colour, c.strength);
        // Rounded here, unlike the alpha of the shadow laid on top: 100 x 200 / 255 = 78.4 gives
        // 78, and 90 x 200 / 255 = 70.6 gives 71.
        const int k = (int) std::lround(c.density * c.strength / 255.0);
        const std::array<int, 4> shade { k, 0x60, 0x50, 0x40 };
        const auto out = channelsAt(*image, 0, 0);
        // An opaque pixel hides the shadow. A fully transparent one is replaced by it, and its
        // leftover colour of 9 must not leak in. Anything between is the pixel laid over the
        // shade.
        if (c.pixel[0] == 255)
            EXPECT_EQ(out, c.pixel);
        else if (c.pixel[0] == 0)
            EXPECT_EQ(out, shade);
        else
            EXPECT_EQ(out, overByHand(c.pixel, c.pixel[0], shade));
    }
}

TEST(GpuShadowOps, DropShadowsOfThreeLightsLieUnderEachOtherAndUnderTheImage)
{
    GpuTestSession session;
    constexpr int side = 96;
    // An opaque square floats over a flat ground; the rest is transparent.
    auto destination = makeFilledImage(side, side, 0, 0, 0, 0);
    for (int y = 36; y < 60; ++y)
        for (int x = 36; x < 60; ++x)
            destination->setPixel(0xc08040ffu, x, y);
    // The ground has no relief of its own, so the shadow can only come from the shape of the
    // opaque square.
    const auto ground = makePlane(side, side, [](int, int) { return 0.0f; });

    SxShading shading;
    // A new SxShading already has a light, so the list is cleared to leave just the three added
    // here.
    shading.lights.clear();
    // Red, green and blue in light order, each at alpha 0xc0. The pure colours let a pixel be
    // traced back to its light.
    const uint32_t colours[3] = { 0x0000ffc0u, 0x00ff00c0u, 0xff0000c0u };
    const float azimuths[3] = { -0.375f, -0.25f, -0.5f };
    for (int t = 0; t < 3; ++t)
    {
        auto* light = shading.lights.add(new SxLight());
        setLight(*light, colours[t], 0.9f, azimuths[t]);
        light->shadowHeight = 60.0f;
        light->shadowRadius = 2.0f;
    }

    // Each light alone gives its colour at alpha K on the transparent pixels.
    std::vector<RasterPtr> alone;
    // Each render starts from a fresh copy of the same image, so the three results are independent
    // layers that can be combined by hand.
    for (int t = 0; t < 3; ++t)
    {
        SxShading one;
        one.lights.clear();
        auto* light = one.lights.add(new SxLight());
        *light = *shading.lights[t];
        alone.push_back(copyOf(*destination));
        ASSERT_TRUE(renderDropShadowGpu(*alone.back(), *ground, one, 100.0f, 1.0f));
    }
    auto all = copyOf(*destination);
    ASSERT_TRUE(renderDropShadowGpu(*all, *ground, shading, 100.0f, 1.0f));

    int shadowed = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            const auto before = channelsAt(*destination, x, y);
            if (before[0] == 255)
            {
                ASSERT_EQ(channelsAt(*all, x, y), before) << "the opaque image stays on top, unchanged";
                for (const auto& single : alone)
                    ASSERT_EQ(channelsAt(*single, x, y), before);
                continue;
            }
            // Lights gathered first to last, each later one under the earlier ones.
            std::array<int, 4> gathered { 0, 0, 0, 0 };
            for (const auto& single : alone)
            {
                const auto shade = channelsAt(*single, x, y);
                // At alpha 0 the colour bytes carry no meaning, so they are compared only where
                // there is some shadow.
                if (shade[0] > 0)
                {
                    // Packs red, green and blue into the layout of the colour word without its
                    // alpha byte: 0x0000ffc0 shifted right by 8 is 0xff, pure red. The address
                    // difference gives the index of the light.
                    ASSERT_EQ((uint32_t) shade[1] | (uint32_t) shade[2] << 8 | (uint32_t) shade[3] << 16,
                              (colours[&single - &alone[0]] >> 8)) << "the light's own colour";
                }
                // The first light that reaches the pixel is taken as it is, which avoids a
                // rounding step. Once the gathered alpha is 255, nothing laid beneath can show.
                if (gathered[0] == 0)
                    gathered = shade;
                else if (gathered[0] != 255)
                    gathered = overByHand(gathered, gathered[0], shade);
            }
            shadowed += gathered[0] > 0 ? 1 : 0;
            ASSERT_EQ(channelsAt(*all, x, y), gathered) << x << ", " << y;
        }
    // Makes sure the comparison ran on real shadows and not just on empty pixels.
    EXPECT_GT(shadowed, 100);
}

TEST(GpuShadowOps, ADropShadowPlaneSmallerThanTheImageLiftsTheImageAtItsScale)
{
    GpuTestSession session;
    constexpr int side = 96;
    auto destination = makeFilledImage(side, side, 0, 0, 0, 0);
    for (int y = 36; y < 60; ++y)
        for (int x = 36; x < 60; ++x)
            destination->setPixel(0xc08040ffu, x, y);
    // The plane is half as wide and high as the image, so the shadow has to be placed by the
    // image's size and not the plane's.
    const auto ground = makePlane(side / 2, side / 2, [](int, int) { return 0.0f; });
    SxShading shading; // light from the upper left
    shading.lights[0]->shadowStrength = 1.0f;

    auto image = copyOf(*destination);
    ASSERT_TRUE(renderDropShadowGpu(*image, *ground, shading, 650.0f, 0.2f));
    // The square ends at 59, so this point is three pixels beyond its lower right corner.
    EXPECT_GT(channelAt(*image, 62, 62, 0), 100) << "the shadow falls beside the square, lower right";
    EXPECT_EQ(channelAt(*image, 30, 30, 0), 0) << "nothing on the lit side";
    EXPECT_EQ(channelAt(*image, 20, 70, 0), 0);
    EXPECT_EQ(channelsAt(*image, 45, 45), channelsAt(*destination, 45, 45));
}

TEST(GpuShadowOps, PaperShadowReplacesByTheColourWhereFullAndKeepsTheLit)
{
    GpuTestSession session;
    constexpr int side = 64;
    // A block 10 high over columns and rows 24 to 39. The points tested below lie just behind it,
    // before it and on top of it.
    const auto square = makePlane(side, side, [](int x, int y) { return insideSquare(x, y, 24, 24, 16) ? 10.0f : 0.0f; });
    SxShading shading;
    setLight(*shading.lights[0], 0x112233ffu, 1.0f, -0.375f);
    // Without blur the shadow reaches full density right up to its edge, so the exact colour can
    // be expected.
    shading.lights[0]->shadowRadius = 0.0f;

    auto image = makeFilledImage(side, side, 255, 200, 200, 200);
    ASSERT_TRUE(renderPaperShadowGpu(*image, *square, shading, 0, 20.0f));
    // Close behind the square (lower right) the shadow is full: the colour as stored.
    EXPECT_EQ(channelsAt(*image, 41, 41), (std::array<int, 4> { 255, 0x33, 0x22, 0x11 }));
    // On the lit side and on top nothing changes.
    EXPECT_EQ(channelsAt(*image, 20, 20), (std::array<int, 4> { 255, 200, 200, 200 }));
    EXPECT_EQ(channelsAt(*image, 30, 30), (std::array<int, 4> { 255, 200, 200, 200 }));

    // Half-size plane on this image: the shadow is enlarged to the image.
    const auto small = makePlane(side / 2, side / 2, [](int x, int y) { return insideSquare(x, y, 12, 12, 8) ? 10.0f : 0.0f; });
    auto enlarged = makeFilledImage(side, side, 255, 200, 200, 200);
    // The depth scale is halved together with the plane. The block covers cells 12 to 19 there,
    // which is 24 to 39 on the image.
    ASSERT_TRUE(renderPaperShadowGpu(*enlarged, *small, shading, 0, 20.0f * 32.0f / 64.0f));
    EXPECT_EQ(channelsAt(*enlarged, 20, 20), (std::array<int, 4> { 255, 200, 200, 200 }));
    // Red goes from 200 towards 0x33 = 51 in the shadow, so a value under 100 means that the
    // shadow dominates four pixels behind the block.
    EXPECT_LT(channelAt(*enlarged, 43, 43, 1), 100) << "the shadow lies at the image's scale";
}

TEST(GpuShadowOps, LightIndexIsClampedAndAnEmptyListChangesNothing)
{
    GpuTestSession session;
    constexpr int side = 48;
    const auto square = makePlane(side, side, [](int x, int y) { return insideSquare(x, y, 16, 16, 12) ? 10.0f : 0.0f; });
    const auto second = makePlane(side, side, [](int, int) { return 0.0f; });
    SxShading shading;
    setLight(*shading.lights[0], 0x0000ffffu, 1.0f, -0.375f);
    auto* last = shading.lights.add(new SxLight());
    // The first light is pure red and this one pure blue, so the blue byte of a shadowed pixel
    // names the light that was used.
    setLight(*last, 0xff0000ffu, 1.0f, -0.375f);
    for (SxLight* light : shading.lights)
        light->shadowRadius = 0.0f;

    using Operation = std::function<bool(SxImageRgbaBytes&, const SxShading&, int)>;
    // Both operations take a light index and are wrapped in one signature to share the checks. The
    // drop shadow takes no index and is checked for the empty list at the end.
    const std::pair<const char*, Operation> operations[] = {
        { "paper", [&](SxImageRgbaBytes& i, const SxShading& s, int l) { return renderPaperShadowGpu(i, *square, s, l, 20.0f); } },
        { "dual", [&](SxImageRgbaBytes& i, const SxShading& s, int l) {
              return renderPaperShadowDualDepthGpu(i, *square, *second, s, l, 20.0f * 0.1f / 0.021568628f * 1024.0f / side);
          } },
    };
    const auto background = makeFilledImage(side, side, 255, 200, 200, 200);
    for (const auto& operation : operations)
    {
        SCOPED_TRACE(operation.first);
        struct IndexCase { int index; int blue; };
        // 9 is pulled back to the last light and -4 to the first. The background's blue is 200, so
        // a shadow that was not drawn fails for each index.
        for (const IndexCase& c : { IndexCase { 9, 0xff }, { 1, 0xff }, { 0, 0 }, { -4, 0 } })
        {
            auto image = copyOf(*background);
            ASSERT_TRUE(operation.second(*image, shading, c.index));
            EXPECT_EQ(channelAt(*image, 30, 30, 3), c.blue) << c.index;
        }
        SxShading empty;
        empty.lights.clear();
        auto image = copyOf(*background);
        // With no light there is no index to clamp to; the call succeeds and leaves the bytes
        // alone.
        EXPECT_TRUE(operation.second(*image, empty, 0));
        EXPECT_TRUE(sameBytes(*image, *background));
    }
    SxShading empty;
    empty.lights.clear();
    auto image = copyOf(*background);
    EXPECT_TRUE(renderDropShadowGpu(*image, *square, empty, 1.0f, 1.0f));
    EXPECT_TRUE(sameBytes(*image, *background));
}

TEST(GpuShadowOps, TilesAtALoweredLimitMatchOneTile)
{
    GpuTestSession session;
    constexpr int width = 1900, height = 1200;
    const auto relief = makeSeamRelief(width, height);
    // Steps of 45 in squares of 40 pixels, so the second depth also changes on both sides of the
    // tile seams.
    const auto second = makePlane(width, height, [](int x, int y) { return (x / 40 + y / 40) % 2 == 0 ? 45.0f : 0.0f; });
    SxShading shading;
    shading.lights[0]->shadowStrength = 1.0f;
    auto* other = shading.lights.add(new SxLight());
    other->azimuth = 0.1f;
    other->shadowColor = 0x402000c0u;

    // Transparent holes across the seams let the drop shadow show.
    auto photo = makePhotoLikeImage(width, height, 0, 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x / 120 + y / 100) % 4 == 1)
                photo->getRow(y)[(size_t) x * 4] = (x + y) % 2 == 0 ? 0 : 90;

    using Operation = std::function<bool(SxImageRgbaBytes&)>;
    const std::pair<const char*, Operation> operations[] = {
        { "paper", [&](SxImageRgbaBytes& i) { return renderPaperShadowGpu(i, *relief, shading, 0, 2.0f); } },
        { "dual", [&](SxImageRgbaBytes& i) { return renderPaperShadowDualDepthGpu(i, *relief, *second, shading, 1, 1.7f); } },
        { "drop", [&](SxImageRgbaBytes& i) { return renderDropShadowGpu(i, *relief, shading, 1.0f, 1.0f); } },
    };
    for (const auto& operation : operations)
    {
        SCOPED_TRACE(operation.first);
        auto whole = copyOf(*photo);
        ASSERT_TRUE(operation.second(*whole));
        // If no shadow were drawn, the whole and the tiled result would agree trivially.
        EXPECT_FALSE(sameBytes(*whole, *photo)) << "the shadow shows";
        auto tiled = copyOf(*photo);
        {
            // At this limit the plans checked above cut 1900 x 1200 into 3 x 2 tiles, for margins
            // of 74 and of 40 alike. The whole image was rendered before the limit was lowered.
            const LoweredTextureLimit limit(1024);
            ASSERT_TRUE(operation.second(*tiled));
        }
        EXPECT_LE(maxByteDifference(*whole, *tiled), 2);
    }
}

TEST(GpuShadowOps, BadInputFailsAndLeavesTheImage)
{
    GpuTestSession session;
    const auto plane = makePlane(32, 32, [](int x, int) { return (float) x; });
    const auto narrow = makePlane(16, 32, [](int, int) { return 0.0f; });
    SxShading shading;
    // Distinct bytes make a shifted or partly written image visible, which a plain colour could
    // hide.
    const auto original = makeDistinctBytesImage(32, 32);
    const float nan = std::numeric_limits<float>::quiet_NaN();

    using Operation = std::function<bool(SxImageRgbaBytes&)>;
    // Each entry has one unusable argument. In the last one the number is finite, but a margin of
    // 40 for each unit of scale comes to 400000 pixels, which no tile can hold.
    const std::pair<const char*, Operation> refused[] = {
        { "depth scale", [&](SxImageRgbaBytes& i) { return renderPaperShadowGpu(i, *plane, shading, 0, nan); } },
        { "dual depth scale", [&](SxImageRgbaBytes& i) { return renderPaperShadowDualDepthGpu(i, *plane, *plane, shading, 0, nan); } },
        { "smaller second plane", [&](SxImageRgbaBytes& i) { return renderPaperShadowDualDepthGpu(i, *plane, *narrow, shading, 0, 1.0f); } },
        { "drop scale", [&](SxImageRgbaBytes& i) { return renderDropShadowGpu(i, *plane, shading, 1.0f, nan); } },
        { "negative drop scale", [&](SxImageRgbaBytes& i) { return renderDropShadowGpu(i, *plane, shading, 1.0f, -1.0f); } },
        { "displacement", [&](SxImageRgbaBytes& i) { return renderDropShadowGpu(i, *plane, shading, nan, 1.0f); } },
        { "margin beyond the limit", [&](SxImageRgbaBytes& i) { return renderDropShadowGpu(i, *plane, shading, 1.0f, 1.0e4f); } },
    };
    for (const auto& operation : refused)
    {
        SCOPED_TRACE(operation.first);
        auto image = copyOf(*original);
        EXPECT_FALSE(operation.second(*image));
        EXPECT_TRUE(sameBytes(*image, *original));
    }
    SxShading badLight;
    // The bad value sits in the light and not in the arguments, so the light's own fields have to
    // be checked as well.
    badLight.lights[0]->shadowRadius = std::numeric_limits<float>::infinity();
    auto image = copyOf(*original);
    EXPECT_FALSE(renderPaperShadowGpu(*image, *plane, badLight, 0, 1.0f));
    EXPECT_TRUE(sameBytes(*image, *original));

    // Zero sizes are done at once.
    SxImageRgbaBytes none;
    EXPECT_TRUE(renderPaperShadowGpu(none, *plane, shading, 0, 1.0f));
    const FloatPlane empty;
    // An empty plane casts nothing and counts as success. The image was left unchanged by the
    // refused call above, so it can still be compared with the original.
    EXPECT_TRUE(renderDropShadowGpu(*image, empty, shading, 1.0f, 1.0f));
    EXPECT_TRUE(sameBytes(*image, *original));
}
