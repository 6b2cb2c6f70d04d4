/*
 * Checks the three masks built from a region image, whose alpha bytes are region numbers, and a
 * palette with one colour for each number. Small helpers draw rectangles of region numbers, run
 * the build with fixed settings and compare masks byte by byte. The tests cover the tile plan, the
 * mask values inside and outside regions, the reuse of noise masks between builds, tiled against
 * whole results, and refused input. The mask slots start null and are filled by the build, and the
 * helper struct releases them.
 */
#include "OpsTestSupport.h"

#include "core/SxImageAlphaByte.h"
#include "gpu/ops/RegionMaskOps.h"

#include <gtest/gtest.h>

#include <limits>
#include <type_traits>
#include <utility>

namespace
{
    // Owns one reference to each mask the build hands out and gives it back in the destructor.
    // Copying is deleted because two copies would release the same masks twice.
    struct Masks
    {
        SxImageAlphaByte* tone = nullptr;
        SxImageAlphaByte* id = nullptr;
        SxImageAlphaByte* edge = nullptr;

        Masks() = default;
        Masks(const Masks&) = delete;
        Masks& operator=(const Masks&) = delete;
        ~Masks()
        {
            for (SxImageAlphaByte* mask : { tone, id, edge })
                if (mask != nullptr)
                    mask->release();
        }
        bool empty() const { return tone == nullptr && id == nullptr && edge == nullptr; }
        // Reads the three masks as tone, id, edge. All three must be present, so call it only
        // after a build that filled them.
        std::array<int, 3> at(int x, int y) const { return { tone->getValue(x, y), id->getValue(x, y), edge->getValue(x, y) }; }
    };

    // Fixes the tone band at 0 and the seed at 2, so two builds with equal arguments can be
    // compared byte for byte. Tests that vary those two call buildRegionMasksGpu directly.
    bool build(Masks& masks, const SxImageRgbaBytes& source, const juce::Array<uint32_t>& palette, float scale = 1.0f,
               float edgeBlur = 3.0f)
    {
        return buildRegionMasksGpu(masks.tone, masks.id, masks.edge, source, palette, edgeBlur, 0.0f, 2.0f, false, scale);
    }

    struct Region
    {
        int left, top, right, bottom; // inclusive
        uint8_t number;
    };

    // Opaque-free region image: the alpha byte is the region number.
    RasterPtr makeRegionImage(int width, int height, const std::vector<Region>& regions)
    {
        auto image = makeFilledImage(width, height, 0, 90, 90, 90);
        // Regions are painted in list order, so where two overlap the later number wins.
        for (const Region& r : regions)
            for (int y = r.top; y <= r.bottom; ++y)
                for (int x = r.left; x <= r.right; ++x)
                    image->getRow(y)[(size_t) x * 4] = r.number;
        return image;
    }

    // The larger of the two axis distances, 0 inside the region. For columns 40 to 139 and rows 60
    // to 159, the point (150, 165) is 11 columns and 6 rows outside, which gives 11.
    int distanceOutside(const Region& r, int x, int y)
    {
        const int dx = std::max({ r.left - x, 0, x - r.right });
        const int dy = std::max({ r.top - y, 0, y - r.bottom });
        return std::max(dx, dy);
    }

    // Loops over the size of a and reads b at the same indexes, so both masks must have equal
    // sizes. The bytes are widened to int before the subtraction, so the difference can go
    // negative without wrapping.
    int maxMaskByteDifference(const SxImageAlphaByte& a, const SxImageAlphaByte& b)
    {
        int most = 0;
        for (size_t i = 0; i < (size_t) a.width * (size_t) a.height; ++i)
            most = std::max(most, std::abs(a.pixels[i] - b.pixels[i]));
        return most;
    }

    bool sameMasks(const Masks& a, const Masks& b)
    {
        return maxMaskByteDifference(*a.tone, *b.tone) == 0 && maxMaskByteDifference(*a.id, *b.id) == 0
               && maxMaskByteDifference(*a.edge, *b.edge) == 0;
    }

    // The three colour bytes are equal in each of these, so the brightness does not depend on
    // their order: 0 for black and 128 of 255 for the grey.
    const uint32_t black = 0x000000ffu;
    const uint32_t grey128 = 0x808080ffu;
}

TEST(GpuRegionMasks, TilePlans)
{
    // A tiled buffer is 300 pixels larger than the area it yields: 1660 + 300 = 1960, and for the
    // low image 95 + 300 by 80 + 300. Columns round up, so 1000 / 95 gives 11. An untiled plan has
    // no such border, and a limit of 300 leaves no room for a tile.
    struct PlanCase { int width, height, limit; bool fits; int side, columns, rows; bool tiled; int bufferW, bufferH; };
    for (const PlanCase& c : { PlanCase { 3000, 2000, 2048, true, 1660, 2, 2, true, 1960, 1960 },
                               PlanCase { 3000, 2000, 16384, true, 3000, 1, 1, false, 3000, 2000 },
                               PlanCase { 1000, 80, 400, true, 95, 11, 1, true, 395, 380 },
                               PlanCase { 1000, 800, 300, false, 0, 0, 0, false, 0, 0 },
                               PlanCase { 1000, 800, 100, false, 0, 0, 0, false, 0, 0 } })
    {
        SCOPED_TRACE(c.limit);
        SxWatercolourTilePlan plan;
        ASSERT_EQ(planWatercolourTiles(c.width, c.height, c.limit, plan), c.fits);
        // The plan's fields are not looked at after a refusal.
        if (! c.fits)
            continue;
        EXPECT_EQ(plan.side, c.side);
        EXPECT_EQ(plan.columns, c.columns);
        EXPECT_EQ(plan.rows, c.rows);
        EXPECT_EQ(plan.tiled, c.tiled);
        EXPECT_EQ(plan.bufferWidth, c.bufferW);
        EXPECT_EQ(plan.bufferHeight, c.bufferH);
    }
    EXPECT_NEAR(regionColourBrightness(grey128) * 255.0f, 128.0f, 0.01f);
    EXPECT_NEAR(regionColourBrightness(0xffffffffu), 1.0f, 1.0e-5f);
    EXPECT_EQ(regionColourBrightness(black), 0.0f);
}

TEST(GpuRegionMasks, AnEmptyPaletteLeavesToneWhiteAndNoRegion)
{
    GpuTestSession session;
    // The image does hold region 1, but with no palette entry for it the masks must look as if it
    // were absent.
    const auto source = makeRegionImage(300, 200, { { 20, 20, 200, 150, 1 } });
    Masks masks;
    ASSERT_TRUE(build(masks, *source, {}));
    ASSERT_EQ(masks.tone->width, 300);
    ASSERT_EQ(masks.tone->height, 200);
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 300; x += 7)
            ASSERT_EQ(masks.at(x, y), (std::array<int, 3> { 255, 0, 0 })) << x << ", " << y;
}

TEST(GpuRegionMasks, SquaresTakeTheirColourWellInsideAndNothingOutside)
{
    GpuTestSession session;
    const std::vector<Region> squares { { 40, 60, 139, 159, 1 }, { 220, 60, 319, 159, 2 } };
    // Number 3 has no entry in the palette of two colours used below. It lies 41 rows under the
    // squares, beyond the margin, so its pixels are checked as background.
    const Region beyond { 150, 200, 210, 270, 3 }; // past the palette
    auto regions = squares;
    regions.push_back(beyond);
    const auto source = makeRegionImage(400, 300, regions);

    Masks masks;
    ASSERT_TRUE(build(masks, *source, { black, grey128 }));
    const int expectedTone[] = { 0, 128 };
    // Edges are roughened, so pixels near a border are not predictable and are skipped. For the
    // square starting at column 40, column 65 is the first checked as inside and column 15 the
    // last checked as outside on its left.
    const int margin = 25; // beyond the roughening
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
        {
            const auto values = masks.at(x, y);
            bool inside = false;
            bool near = false;
            for (size_t k = 0; k < squares.size(); ++k)
            {
                const Region& s = squares[k];
                const bool deep = x >= s.left + margin && x <= s.right - margin && y >= s.top + margin
                                  && y <= s.bottom - margin;
                if (deep)
                {
                    inside = true;
                    ASSERT_NEAR(values[0], expectedTone[k], 1) << x << ", " << y;
                    // Region numbers count from 1 while the palette and this loop count from 0.
                    // The id must match exactly; tone and edge may be one step off.
                    ASSERT_EQ(values[1], (int) k + 1) << x << ", " << y;
                    ASSERT_NEAR(values[2], expectedTone[k], 1) << x << ", " << y;
                }
                near = near || distanceOutside(s, x, y) < margin;
            }
            if (! inside && ! near)
            {
                ASSERT_EQ(values, (std::array<int, 3> { 255, 0, 0 })) << x << ", " << y;
            }
        }
}

TEST(GpuRegionMasks, NoiseMasksAreKeptPerSizeAndScale)
{
    GpuTestSession session;
    const auto source = makeRegionImage(600, 400, { { 100, 100, 300, 250, 1 }, { 320, 80, 560, 360, 2 } });
    const auto other = makeRegionImage(500, 300, { { 10, 10, 100, 100, 1 } });
    const juce::Array<uint32_t> palette { 0x2050a0ffu, 0xc0a070ffu };

    Masks first, again, afterScale2, afterOtherSize, otherMasks;
    ASSERT_TRUE(build(first, *source, palette, 2.0f));
    // Read after the first build, so the masks it had to make are already in the count.
    const int made = getRegionNoiseMasksMade();
    ASSERT_TRUE(build(again, *source, palette, 2.0f));
    EXPECT_EQ(getRegionNoiseMasksMade(), made) << "same size and scale: the masks are reused";
    EXPECT_TRUE(sameMasks(first, again));

    ASSERT_TRUE(build(afterScale2, *source, palette, 1.0f));
    // One set consists of three noise masks, so a new scale adds exactly three.
    EXPECT_EQ(getRegionNoiseMasksMade(), made + 3) << "another scale makes them again";
    // A build of another size comes between two equal builds, so noise left over from it would
    // show as a difference in the last comparison.
    ASSERT_TRUE(build(otherMasks, *other, palette, 1.0f));
    ASSERT_TRUE(build(afterOtherSize, *source, palette, 1.0f));
    EXPECT_TRUE(sameMasks(afterScale2, afterOtherSize)) << "one input, one result, whatever ran before";
}

TEST(GpuRegionMasks, TilesAtALoweredLimitMatchTheWholeImage)
{
    GpuTestSession session;
    // Regions across both seams of 687-pixel tiles (3 x 2 at the lowered limit).
    const auto source = makeRegionImage(1500, 1000, { { 550, 100, 850, 400, 1 },
                                                      { 100, 600, 1450, 800, 2 },
                                                      { 630, 630, 750, 750, 3 },
                                                      { 50, 50, 686, 500, 4 } });
    const juce::Array<uint32_t> palette { black, grey128, 0xffffffffu, 0x3060c0ffu };
    Masks whole;
    ASSERT_TRUE(build(whole, *source, palette));
    Masks tiled;
    {
        // The lowered limit is confined to this block, so the whole image above was built under
        // the normal one.
        const LoweredTextureLimit limit(1024);
        ASSERT_TRUE(build(tiled, *source, palette));
    }
    EXPECT_LE(maxMaskByteDifference(*whole.tone, *tiled.tone), 2);
    EXPECT_LE(maxMaskByteDifference(*whole.id, *tiled.id), 2);
    EXPECT_LE(maxMaskByteDifference(*whole.edge, *tiled.edge), 2);
    // Guards against two equally blank results. Region 4 overlaps region 1 only up to column 686,
    // so 1 remains here, and region 3 was painted over region 2.
    EXPECT_EQ(whole.at(800, 300)[1], 1);
    EXPECT_EQ(whole.at(687, 687)[1], 3);
}

TEST(GpuRegionMasks, RefusalsLeaveTheSlotsEmpty)
{
    GpuTestSession session;
    const auto source = makeRegionImage(64, 64, { { 8, 8, 40, 40, 1 } });
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct RefusedCase { const char* what; float edgeBlur, toneBand, seed, scale; };
    // Each row spoils one argument and keeps the others usable, so a refusal can be traced to that
    // argument.
    for (const RefusedCase& c : { RefusedCase { "edge blur", nan, 0.0f, 1.0f, 1.0f },
                                  { "tone band", 2.0f, std::numeric_limits<float>::infinity(), 1.0f, 1.0f },
                                  { "seed", 2.0f, 0.0f, nan, 1.0f },
                                  { "scale", 2.0f, 0.0f, 1.0f, nan },
                                  { "scale 0", 2.0f, 0.0f, 1.0f, 0.0f } })
    {
        Masks masks;
        EXPECT_FALSE(buildRegionMasksGpu(masks.tone, masks.id, masks.edge, *source, { black }, c.edgeBlur, c.toneBand,
                                         c.seed, false, c.scale))
            << c.what;
        EXPECT_TRUE(masks.empty()) << c.what;
    }
    {
        // Even a 64 x 64 image is refused at this limit, in line with the plan case for 300 above.
        const LoweredTextureLimit limit(300);
        Masks masks;
        EXPECT_FALSE(build(masks, *source, { black }));
        EXPECT_TRUE(masks.empty());
    }
    Masks none;
    const SxImageRgbaBytes empty;
    // An empty source counts as success but yields no masks, so a caller must still test the slots
    // for null after a true result.
    EXPECT_TRUE(build(none, empty, { black }));
    EXPECT_TRUE(none.empty());
}
