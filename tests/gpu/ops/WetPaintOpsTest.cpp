/*
 * Tests the wet paint operation, first through its planning functions, which are plain arithmetic,
 * and then by painting on the GPU. The helpers build matching inputs: tone, id and edge masks from
 * a function that assigns regions, and an orientation image at about half the size of the sheet.
 * The painting tests check region colours, white paper, independence from old pixels, agreement
 * between tiled and whole painting, and refusal of bad input. They open a GpuTestSession before
 * painting; the planning test needs none.
 */
#include "OpsTestSupport.h"

#include "core/SxImageAlphaByte.h"
#include "gpu/ops/RegionMaskOps.h"
#include "gpu/ops/WetPaintOps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace
{
    // The three masks share one size, and a pixel has the same index in each of them.
    struct MaskSet
    {
        SxImageAlphaByte tone;
        SxImageAlphaByte id;
        SxImageAlphaByte edge;

        MaskSet(int width, int height) : tone(width, height), id(width, height), edge(width, height) {}
    };

    // Region k covers the pixels where regionAt gives k; its tone and edge
    // tone are the palette colour's brightness, with an edge band of the
    // given width where the edge tone is a little off.
    std::unique_ptr<MaskSet> makeMasks(int width, int height, const juce::Array<uint32_t>& palette,
                                       const std::function<int(int, int)>& regionAt)
    {
        auto masks = std::make_unique<MaskSet>(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const int k = regionAt(x, y);
                const size_t i = (size_t) y * (size_t) width + (size_t) x;
                // Region numbers start at 1, so region k uses palette[k - 1]. Region 0, the bare
                // paper, and numbers past the palette's end take tone 255 instead of reading
                // outside the array.
                const int tone = k > 0 && k <= palette.size()
                                     ? (int) (regionColourBrightness(palette[k - 1]) * 255.0f)
                                     : 255;
                masks->tone.pixels[i] = (uint8_t) tone;
                masks->id.pixels[i] = (uint8_t) k;
                // Marks 3-pixel strips that repeat every 97 columns and every 89 rows, inside
                // regions alone. There the edge tone is 20 below the tone, stopping at 0; on bare
                // paper it is 0.
                const bool band = k > 0 && (x % 97 < 3 || y % 89 < 3);
                masks->edge.pixels[i] = (uint8_t) (k == 0 ? 0 : (band ? std::max(tone - 20, 0) : tone));
            }
        return masks;
    }

    // An orientation image of a smoothly turning field (the encoding of the
    // structure-tensor chain's orientation output).
    RasterPtr makeOrientationImage(int width, int height)
    {
        RasterPtr image(new SxImageRgbaBytes(width, height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const double theta = 0.6 + 0.9 * std::sin(x * 0.01) * std::cos(y * 0.013);
                uint8_t* p = image->getRow(y) + (size_t) x * 4;
                p[0] = 255;
                // Stores the cosine and sine of the doubled angle, so directions half a turn apart
                // get the same bytes. The 0.8 keeps values within 26 to 230. At x = 0, y = 0 theta
                // is 0.6, which gives 165 here and 223 in the next byte.
                p[1] = (uint8_t) std::lround(128.0 + 127.0 * 0.8 * std::cos(2.0 * theta));
                p[2] = (uint8_t) std::lround(128.0 + 127.0 * 0.8 * std::sin(2.0 * theta));
                p[3] = 128;
            }
        return image;
    }

    // Cuts the plane into cells of 150 x 130 pixels and gives each a region from 1 to 3, or 0 for
    // bare paper. Pixel (320, 140) is in column 2, row 1: 2 + 1 is not 4, so it gets 1 + (2 + 2) %
    // 3 = 2. A 64 x 64 image lies wholly in the first cell, region 1.
    int bandedRegions(int x, int y)
    {
        if ((x / 150 + y / 130) % 5 == 4)
            return 0;
        return 1 + (x / 150 + 2 * (y / 130)) % 3;
    }

    // Fixes the settings the tests do not vary. The result must be checked, since false means that
    // nothing was painted.
    bool paint(SxImageRgbaBytes& destination, const SxImageRgbaBytes& tensors, const MaskSet& masks,
               const juce::Array<uint32_t>& palette, float wetness = 0.0f, int extraWet = 0)
    {
        return paintWetRegionsGpu(destination, tensors, masks.tone, masks.id, masks.edge, palette, wetness, 0.5f, 0.7f,
                                  extraWet, 1.0f);
    }

    const juce::Array<uint32_t> threeColours { 0x2040c0ffu, 0x30a050ffu, 0x1010a0ffu };
}

TEST(GpuWetPaint, FlowSettingsPassesAndDraws)
{
    // y = wetness x 0.5, plus 0.5 only for extraWet 1.
    struct WetCase { float wetness; int extraWet; float y; };
    for (const WetCase& c : { WetCase { 0.6f, 0, 0.3f }, { 0.6f, 1, 0.8f }, { 0.6f, 2, 0.3f }, { 0.0f, -1, 0.0f } })
        EXPECT_FLOAT_EQ(wetFlowSettings(4, 0.5f, c.wetness, 0.2f, c.extraWet, 1.0f).y, c.y) << c.extraWet;

    const SxWetFlowSettings one = wetFlowSettings(1, 0.25f, 0.0f, 0.4f, 0, 2.0f);
    // Passes are fractional until wetFlowPassCount turns them into a whole number: 44.625 becomes
    // 45, 2 stays 2, and zero or a negative value gives 0.
    EXPECT_FLOAT_EQ(one.passes, 44.625f);
    EXPECT_EQ(wetFlowPassCount(one.passes), 45);
    // Works out as (3.6 + 6) / 255, about 0.0376.
    EXPECT_FLOAT_EQ(one.sigma, 0.75f * 0.4f * 12.0f / 255.0f + 6.0f / 255.0f);
    EXPECT_FLOAT_EQ(one.documentScale, 0.35f * 1.75f * 2.0f);
    EXPECT_EQ(wetFlowPassCount(0.0f), 0);
    EXPECT_EQ(wetFlowPassCount(-3.0f), 0);
    EXPECT_EQ(wetFlowPassCount(2.0f), 2);

    // One region with 45 flow passes takes 47 draws, two more than the passes. The result buffer
    // tells which of the two buffers holds the finished sheet, so reading the other one would give
    // an earlier state.
    const SxWetDrawPlan draws = planWetDraws(1, 45);
    EXPECT_EQ(draws.draws, 47);
    EXPECT_EQ(draws.resultBuffer, 0);
    EXPECT_EQ(planWetDraws(0, 45).resultBuffer, 1) << "nothing drawn: the cleared sheet";
    EXPECT_EQ(planWetDraws(2, 6).resultBuffer, 1);

    // A half-size tensor image is cut with half the tile side and a 75-pixel margin.
    const SxWetTensorCut cut = planWetTensorCut(3000, 2000, 1500, 1000, 1660);
    // The ratio is 1500 / 3000, and the tile side shrinks with it: 1660 * 0.5 = 830.
    EXPECT_FLOAT_EQ(cut.ratio, 0.5f);
    EXPECT_EQ(cut.side, 830);
    EXPECT_EQ(cut.margin, 75);
    // Here the widths give ratio 1 and the heights 0.5; a side of 830 shows that 0.5 was used.
    EXPECT_EQ(planWetTensorCut(3000, 2000, 3000, 1000, 1660).side, 830) << "the smaller ratio";

    // The tensor tile is read where the working rectangle lies in it.
    const SxWetTensorPlacement whole = placeTensorTile(1200, 800, 600, 400, SxRect(0, 0, 1199, 799), SxRect(0, 0, 599, 399));
    // The rectangles include their right and bottom edges: 0 to 1199 is 1200 pixels. Origin and
    // span are fractions of the tensor tile, so a tile that matches exactly gives 0 and 1.
    EXPECT_FLOAT_EQ(whole.originX, 0.0f);
    EXPECT_FLOAT_EQ(whole.spanY, 1.0f);
    const SxWetTensorPlacement second = placeTensorTile(1200, 800, 600, 400, SxRect(537, 0, 1199, 836),
                                                        SxRect(268, 0, 599, 417));
    // The working rectangle starts at 537 * 0.5 = 268.5 in tensor pixels, half a pixel into a tile
    // that begins at 268 and is 332 wide. The origin is therefore about 0.0015, and the span 331.5
    // / 332, about 0.9985.
    EXPECT_FLOAT_EQ(second.originX, (537.0f * 0.5f - 268.0f) / 332.0f);
    EXPECT_FLOAT_EQ(second.spanX, 663.0f * 0.5f / 332.0f);
}

TEST(GpuWetPaint, AnEmptyPaletteGivesOpaqueWhiteAndOldPixelsDoNotCount)
{
    GpuTestSession session;
    const auto tensors = makeOrientationImage(100, 75);
    const auto masks = makeMasks(200, 150, threeColours, bandedRegions);

    // The masks still name regions 1 to 3 although the palette is empty, so this also covers
    // region numbers without a colour.
    auto white = makeDistinctBytesImage(200, 150);
    ASSERT_TRUE(paint(*white, *tensors, *masks, {}));
    for (int y = 0; y < 150; y += 5)
        for (int x = 0; x < 200; x += 5)
            ASSERT_EQ(white->getPixel(x, y), 0xffffffffu) << x << ", " << y;

    // The two sheets start with different contents; equal results show that nothing of the old
    // pixels comes through.
    auto first = makeDistinctBytesImage(200, 150);
    auto second = makeFilledImage(200, 150, 0, 0, 0, 0);
    ASSERT_TRUE(paint(*first, *tensors, *masks, threeColours));
    ASSERT_TRUE(paint(*second, *tensors, *masks, threeColours));
    EXPECT_TRUE(sameBytes(*first, *second));
}

TEST(GpuWetPaint, RegionsTakeTheirColourAndTheSheetStaysWhiteElsewhere)
{
    GpuTestSession session;
    const auto tensors = makeOrientationImage(300, 200);
    const auto masks = makeMasks(300, 200, threeColours, [](int x, int y) {
        if (x >= 30 && x < 130 && y >= 40 && y < 160)
            return 1;
        if (x >= 170 && x < 270 && y >= 40 && y < 160)
            return 2;
        return 0;
    });
    auto sheet = makeFilledImage(300, 200, 0, 0, 0, 0);
    ASSERT_TRUE(paint(*sheet, *tensors, *masks, threeColours));
    EXPECT_EQ(sheet->getPixel(5, 5), 0xffffffffu);
    // This point lies in the 40-pixel gap between the two rectangles, 20 pixels from either.
    EXPECT_EQ(sheet->getPixel(150, 100), 0xffffffffu);
    struct Inside { int x, y; uint32_t colour; };
    // Samples the middle of each rectangle, away from its edges. Channel c is compared with bits
    // 8c to 8c + 7 of the colour, so channel 3 of 0x2040c0ff should be near 0x20.
    for (const Inside& c : { Inside { 80, 100, threeColours[0] }, { 220, 100, threeColours[1] } })
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_NEAR(channelAt(*sheet, c.x, c.y, channel), (int) ((c.colour >> (8 * channel)) & 0xff), 3)
                << c.x << " channel " << channel;
}

TEST(GpuWetPaint, TilesAtALoweredLimitMatchTheWholeImage)
{
    GpuTestSession session;
    constexpr int width = 500, height = 375;
    // Integer division makes this 250 x 187, so the height ratio, 187 / 375, is slightly under a
    // half and the two axes do not scale quite alike.
    const auto tensors = makeOrientationImage(width / 2, height / 2);
    const auto masks = makeMasks(width, height, threeColours, bandedRegions);

    auto whole = makeFilledImage(width, height, 0, 0, 0, 0);
    ASSERT_TRUE(paint(*whole, *tensors, *masks, threeColours));
    auto tiled = makeFilledImage(width, height, 0, 0, 0, 0);
    {
        // The guard lives in this block alone, and the whole image is painted before it, so the
        // lowered limit affects just the tiled call.
        const LoweredTextureLimit limit(640); // tiles of 323: 2 x 2
        ASSERT_TRUE(paint(*tiled, *tensors, *masks, threeColours));
    }
    EXPECT_LE(maxByteDifference(*whole, *tiled), 2);
}

TEST(GpuWetPaint, BadInputFailsAndLeavesTheDestination)
{
    GpuTestSession session;
    const auto tensors = makeOrientationImage(32, 32);
    const auto masks = makeMasks(64, 64, threeColours, bandedRegions);
    const auto otherSize = makeMasks(64, 63, threeColours, bandedRegions);
    const SxImageRgbaBytes noTensors;
    const auto original = makeDistinctBytesImage(64, 64);
    const float nan = std::numeric_limits<float>::quiet_NaN();

    using Call = std::function<bool(SxImageRgbaBytes&)>;
    // Each row spoils one argument and keeps the others valid, so a refusal can be traced to that
    // argument. The lambdas hold references to the locals above and must run within this test.
    const std::pair<const char*, Call> refused[] = {
        { "tone mask of another size", [&](SxImageRgbaBytes& d) {
              return paintWetRegionsGpu(d, *tensors, otherSize->tone, masks->id, masks->edge, threeColours, 0, 0, 0, 0, 1);
          } },
        { "edge mask of another size", [&](SxImageRgbaBytes& d) {
              return paintWetRegionsGpu(d, *tensors, masks->tone, masks->id, otherSize->edge, threeColours, 0, 0, 0, 0, 1);
          } },
        { "no tensors", [&](SxImageRgbaBytes& d) {
              return paintWetRegionsGpu(d, noTensors, masks->tone, masks->id, masks->edge, threeColours, 0, 0, 0, 0, 1);
          } },
        { "wetness", [&](SxImageRgbaBytes& d) {
              return paintWetRegionsGpu(d, *tensors, masks->tone, masks->id, masks->edge, threeColours, nan, 0, 0, 0, 1);
          } },
        { "scale", [&](SxImageRgbaBytes& d) {
              return paintWetRegionsGpu(d, *tensors, masks->tone, masks->id, masks->edge, threeColours, 0, 0, 0, 0, nan);
          } },
    };
    for (const auto& call : refused)
    {
        // A fresh copy per call keeps one failure from spoiling the next comparison.
        auto image = copyOf(*original);
        EXPECT_FALSE(call.second(*image)) << call.first;
        EXPECT_TRUE(sameBytes(*image, *original)) << call.first;
    }
    {
        // At this limit even a 64 x 64 sheet is refused, and the destination must again stay as it
        // was.
        const LoweredTextureLimit limit(300);
        auto image = copyOf(*original);
        EXPECT_FALSE(paint(*image, *tensors, *masks, threeColours));
        EXPECT_TRUE(sameBytes(*image, *original));
    }
    // An empty destination succeeds although the tensors are empty and the masks have another
    // size: having nothing to paint outranks the checks that refuse the calls above.
    SxImageRgbaBytes none;
    EXPECT_TRUE(paintWetRegionsGpu(none, noTensors, masks->tone, masks->id, masks->edge, threeColours, 0, 0, 0, 0, 1));
}
