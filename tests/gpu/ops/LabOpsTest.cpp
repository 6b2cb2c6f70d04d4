/*
 * Checks the Lab colour conversions, the tone range tables and the masks made from them. For the
 * conversions, a single draw at the normal texture limit gives the reference, and the tiled calls
 * under a lowered limit must then produce the same bytes. The table tests work on plain arrays
 * without a GPU session, while the mask test goes through the GPU and samples flat grey bands.
 * Refused calls must leave the caller's table or mask as it was.
 */
#include "OpsTestSupport.h"

#include "core/SxImageAlphaByte.h"
#include "gpu/filters/GPUImageColorConversion.h"
#include "gpu/ops/LabOps.h"
#include "gpu/ops/TiledFilterChain.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    // The converter over the whole image in one draw.
    template <typename Converter>
    RasterPtr convertInOneTile(const SxImageRgbaBytes& image)
    {
        NodePtr<Converter> converter(new Converter());
        // A failed initialize gives a null image, which the callers must catch with ASSERT_NE
        // before they dereference the result.
        if (! converter->initialize())
            return nullptr;
        return renderOnce(image, converter.get(), converter.get());
    }
}

TEST(GpuLabOps, TileSideFollowsTheCpuCountAndTheLimit)
{
    struct Case
    {
        int cpus;
        int limit;
        int side;
    };
    // The expected side is the smaller of the limit and a base of 4000 with two or four CPUs, or
    // 2000 with one. A limit of 3000 cuts 4000 to 3000, and 1024 cuts 2000 to 1024.
    for (const Case& c : { Case { 4, 16384, 4000 }, Case { 2, 16384, 4000 }, Case { 1, 16384, 2000 },
                           Case { 4, 3000, 3000 }, Case { 1, 1024, 1024 } })
    {
        SCOPED_TRACE(juce::String(c.cpus) + " cpus, limit " + juce::String(c.limit));
        EXPECT_EQ(labConversionTileSide(c.cpus, c.limit), c.side);
    }
    // 4500 x 3000: two columns (4000 and 500 wide) in one row with 4 CPUs,
    // 3 x 2 tiles of 2000 with 1.
    const SxPoint size(4500.0f, 3000.0f);
    const SxTileCounts many = computeTileCounts(size, labConversionTileSide(4, 16384));
    EXPECT_EQ(many.columns, 2);
    EXPECT_EQ(many.rows, 1);
    // Tile edges are inclusive pixel positions, so the second column is 4499 - 4000 + 1 = 500
    // pixels wide.
    EXPECT_EQ((int) computeTileRect(size, 4000, 1, 0).left, 4000);
    EXPECT_EQ((int) computeTileRect(size, 4000, 1, 0).right, 4499);
    const SxTileCounts one = computeTileCounts(size, labConversionTileSide(1, 16384));
    EXPECT_EQ(one.columns, 3);
    EXPECT_EQ(one.rows, 2);
}

TEST(GpuLabOps, TiledConversionsEqualOneDraw)
{
    GpuTestSession session;
    const auto input = makePhotoLikeImage(1100, 700, 6, 5);
    // Both references must be made before the limit is lowered below, or they would be tiled as
    // well and the comparison would prove nothing.
    const auto labOnce = convertInOneTile<GPUImageRGBToLabColorConversion>(*input);
    ASSERT_NE(labOnce, nullptr);
    const auto rgbOnce = convertInOneTile<GPUImageLabToRGBColorConversion>(*labOnce);
    ASSERT_NE(rgbOnce, nullptr);

    // At 512, an image of 1100 x 700 needs at least three columns and two rows. The limit stays
    // lowered until the test ends.
    const LoweredTextureLimit lowered(512);
    auto lab = copyOf(*input);
    ASSERT_TRUE(convertRgbToLabGpu(*lab));
    EXPECT_TRUE(sameBytes(*lab, *labOnce));
    ASSERT_TRUE(convertLabToRgbGpu(*lab));
    EXPECT_TRUE(sameBytes(*lab, *rgbOnce));
    EXPECT_LE(maxByteDifference(*lab, *input), 10) << "the round trip comes back close (8-bit Lab rounds)";

    // An image without pixels has nothing to convert, and that counts as success.
    SxImageRgbaBytes empty;
    EXPECT_TRUE(convertRgbToLabGpu(empty));
}

TEST(GpuLabOps, ToneTablesAtAmountZero)
{
    struct Entry
    {
        int range;
        int lightness;
        int value;
    };
    std::array<uint8_t, 256> table {};
    // The values fit these curves, cut down to whole numbers. Dark: (1 - (10 / 25.5)^2) x 255 =
    // 215.8, stored as 215. Middle: 140 lies 12 from the centre 128, and (1 - 12 / 26)^2 x 255 =
    // 73.9, stored as 73. Light starts above 229.5, so 229 gives 0 and 230 gives 9.
    for (const Entry& e : { Entry { 0, 0, 255 }, Entry { 0, 10, 215 }, Entry { 0, 25, 9 }, Entry { 0, 26, 0 },
                            Entry { 0, 255, 0 }, Entry { 1, 128, 255 }, Entry { 1, 140, 73 }, Entry { 1, 154, 0 },
                            Entry { 1, 0, 0 }, Entry { 2, 229, 0 }, Entry { 2, 230, 9 }, Entry { 2, 254, 254 },
                            Entry { 2, 255, 255 } })
    {
        SCOPED_TRACE("range " + juce::String(e.range) + ", lightness " + juce::String(e.lightness));
        ASSERT_TRUE(buildToneRangeTable(e.range, 0.0f, table));
        EXPECT_EQ(table[(size_t) e.lightness], e.value);
    }
}

TEST(GpuLabOps, ToneThresholdsAtAmountOneAreSinglePrecision)
{
    std::array<uint8_t, 256> dark {}, middle {}, light {};
    ASSERT_TRUE(buildToneRangeTable(0, 1.0f, dark));
    ASSERT_TRUE(buildToneRangeTable(1, 1.0f, middle));
    ASSERT_TRUE(buildToneRangeTable(2, 1.0f, light));

    // Dark t = 114.75: 114 is below it, 115 not.
    EXPECT_GT(dark[114], 0);
    EXPECT_EQ(dark[115], 0);
    // Middle t = 153 (154 in mixed precision): at d = 128,
    // (1 - 128 / 153)^2 x 255 = 6.8 against 7.3 for 154.
    EXPECT_EQ(middle[0], 6);
    // Light t = 165.75: 165 is below it; at 166, (1 - (1 - 0.25 / 89.25)^2) x 255 = 1.4.
    EXPECT_EQ(light[165], 0);
    EXPECT_EQ(light[166], 1);

    for (int range : { 3, -1 })
    {
        std::array<uint8_t, 256> kept {};
        // The fill of 42 tells an untouched table from one that was cleared before the refusal.
        // The ranges 3 and -1 lie just outside the valid 0 to 2.
        kept.fill(42);
        EXPECT_FALSE(buildToneRangeTable(range, 0.0f, kept));
        EXPECT_EQ(kept[0], 42);
    }
    // NaN fails every ordered comparison, so a check that only asks whether the amount is too
    // small or too large would let it through.
    EXPECT_FALSE(buildToneRangeTable(0, std::numeric_limits<float>::quiet_NaN(), dark));
}

TEST(GpuLabOps, ToneMaskReadsLabLightness)
{
    GpuTestSession session;
    // Black, mid grey and white thirds.
    RasterPtr image(new SxImageRgbaBytes(90, 20));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 90; ++x)
        {
            const uint8_t grey = x < 30 ? 0 : x < 60 ? 119 : 255;
            // Alpha comes first in the pixel bytes, followed by the three colours.
            const uint8_t bytes[4] = { 255, grey, grey, grey };
            image->setPixelBytes(bytes, x, y);
        }
    const auto imageBefore = copyOf(*image);

    SxImageAlphaByte darkMask(90, 20), lightMask(90, 20);
    ASSERT_TRUE(makeToneRangeMaskGpu(*image, darkMask, 0.0f, 0));
    ASSERT_TRUE(makeToneRangeMaskGpu(*image, lightMask, 0.0f, 2));
    EXPECT_TRUE(sameBytes(*image, *imageBefore)) << "the image is only read";
    // Columns 10 and 80 lie 20 pixels from the nearest change of grey, so the samples don't depend
    // on how a band edge is treated.
    EXPECT_EQ(darkMask.getValue(10, 10), 255);
    EXPECT_EQ(darkMask.getValue(80, 10), 0);
    EXPECT_EQ(lightMask.getValue(10, 10), 0);
    EXPECT_EQ(lightMask.getValue(80, 10), 255);

    SxImageAlphaByte kept(90, 20);
    kept.fillRect(SxRect(0.0f, 0.0f, 89.0f, 19.0f), 77);
    // An unknown range counts as success here, unlike in buildToneRangeTable, which returns false
    // for 3.
    EXPECT_TRUE(makeToneRangeMaskGpu(*image, kept, 0.0f, 3));
    EXPECT_EQ(kept.getValue(45, 10), 77) << "range 3 leaves the mask";

    // The mask is one row shorter than the image, and this mismatch must be refused before
    // anything is written.
    SxImageAlphaByte otherSize(90, 19);
    otherSize.fillRect(SxRect(0.0f, 0.0f, 89.0f, 18.0f), 77);
    EXPECT_FALSE(makeToneRangeMaskGpu(*image, otherSize, 0.0f, 0));
    EXPECT_EQ(otherSize.getValue(10, 10), 77);
}

TEST(GpuLabOps, PerceivedDarkness)
{
    const uint8_t white[4] = { 255, 255, 255, 255 }, black[4] = { 255, 0, 0, 0 };
    const uint8_t green[4] = { 255, 0, 255, 0 };
    EXPECT_NEAR(perceivedDarkness(white), 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(perceivedDarkness(black), 1.0f);
    // Full green alone isolates its weight: the square root of 0.691 is about 0.831, which leaves
    // a darkness of about 0.169.
    EXPECT_NEAR(perceivedDarkness(green), 1.0f - std::sqrt(0.691f), 1e-6f);
}
