/*
 * Tests seedsPosterise, which reduces an image to a small palette by way of superpixels, together
 * with the nearest-entry palette mapping and the two painters that recolour an image superpixel by
 * superpixel. Most sources are four flat quarters whose alpha varies by column, so alpha that was
 * kept can be told from alpha that was replaced by a palette index. seedsPosterise returns its
 * result through both the output pointer and the palette argument. The last test makes the same
 * calls where the Lab conversion cannot work and expects the inputs to stay as they were.
 */
#include "../GpuTestSupport.h"

#include "gpu/segmentation/SxSeedsLab.h"
#include "imaging/segmentation/SEEDSRevisedMeanPixels.h"
#include "imaging/segmentation/SxLabelImages.h"
#include "imaging/segmentation/SxSeedsPosterise.h"

#include <gtest/gtest.h>

#include <set>

namespace seedsPosteriseTest
{
    // Alpha goes in the low byte, then red, green and blue; each argument must lie in 0 to 255 or
    // it would spill into its neighbour's bits.
    uint32_t packColour(int a, int r, int g, int b)
    {
        return (uint32_t) a | ((uint32_t) r << 8) | ((uint32_t) g << 16) | ((uint32_t) b << 24);
    }

    // Four flat quarters in colours of clearly different brightness, alpha
    // varying by column.
    RasterPtr makeQuarters(int width, int height)
    {
        RasterPtr image(new SxImageRgbaBytes(width, height));
        // Alpha is 0 here so that the per-column alpha can be put in with a plain OR.
        const uint32_t colours[] = { packColour(0, 20, 30, 40), packColour(0, 200, 60, 50),
                                     packColour(0, 60, 180, 90), packColour(0, 230, 230, 210) };
        // The doubled coordinates pick the quarter: in a 120 x 80 image the pixel (60, 40) gives 1
        // + 2 * 1 = 3, the last colour. Alpha runs from 100 to 199 and then starts again, so
        // column 105 has alpha 105.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image->setPixel(colours[(x * 2 / width) + 2 * (y * 2 / height)] | (uint32_t) (100 + x % 100), x, y);
        return image;
    }

    // Two near-black colours that are not in the test image, so a palette that was replaced is
    // easy to tell from one left alone.
    const SxPackedPalette callersPalette { packColour(255, 1, 2, 3), packColour(255, 4, 5, 6) };

    // Below two colours there is no palette to build, so the caller's palette must survive and
    // alpha must not turn into indices.
    TEST(GpuSeedsPosterise, FewColoursKeepThePaletteAndTheAlpha)
    {
        GpuTestSession session;
        const auto source = makeQuarters(120, 80);
        for (int colours : { 0, 1 })
        {
            SCOPED_TRACE(colours);
            SxPackedPalette palette = callersPalette;
            SxOwned<SxImageRgbaBytes> output;
            seedsPosterise(output, convertRgbToLabForSeeds, *source, 120.0f, 80.0f, palette, 24, colours);
            ASSERT_NE(output, nullptr);
            EXPECT_EQ(palette, callersPalette);
            for (int y = 0; y < 80; ++y)
                for (int x = 0; x < 120; ++x)
                    ASSERT_EQ(output->getPixel(x, y) & 0xffu, source->getPixel(x, y) & 0xffu);
        }
    }

    // The palette may hold two or three entries, because white is added to the two colours unless
    // it is already one of them.
    TEST(GpuSeedsPosterise, TwoColoursGiveASortedPaletteWithWhiteAndIndicesInAlpha)
    {
        GpuTestSession session;
        const auto source = makeQuarters(120, 80);
        SxPackedPalette palette = callersPalette;
        SxOwned<SxImageRgbaBytes> output;
        seedsPosterise(output, convertRgbToLabForSeeds, *source, 120.0f, 80.0f, palette, 24, 2);
        ASSERT_NE(output, nullptr);
        ASSERT_GE(palette.size(), 2u);
        ASSERT_LE(palette.size(), 3u);
        EXPECT_NE(std::find(palette.begin(), palette.end(), 0xffffffffu), palette.end()) << "white is included";
        // Asks only that no entry is brighter than the one before it, so equally bright neighbours
        // pass.
        for (size_t k = 1; k < palette.size(); ++k)
            EXPECT_FALSE(isBrighter(palette[k], palette[k - 1])) << "brightest first";
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 120; ++x)
            {
                const uint32_t pixel = output->getPixel(x, y);
                // Indices count from 1, so alpha 2 stands for palette[1]. The OR with 0xff below
                // masks alpha out of the comparison.
                const uint32_t index = pixel & 0xffu;
                ASSERT_GE(index, 1u);
                ASSERT_LE(index, palette.size());
                ASSERT_EQ(pixel | 0xffu, palette[index - 1] | 0xffu) << "alpha names the pixel's colour";
            }
    }

    // Alpha holds indices, so scaling must pick existing pixels: blending indices 1 and 3 would
    // give 2, an unrelated colour. Posterising to half size must therefore equal a nearest resize
    // of the full-size result.
    TEST(GpuSeedsPosterise, OutputSizeResamplesTheIndicesByNearest)
    {
        GpuTestSession session;
        const auto source = makeQuarters(120, 80);
        SxPackedPalette palette;
        SxOwned<SxImageRgbaBytes> full, half, bad;
        seedsPosterise(full, convertRgbToLabForSeeds, *source, 120.0f, 80.0f, palette, 24, 3);
        seedsPosterise(half, convertRgbToLabForSeeds, *source, 60.0f, 40.0f, palette, 24, 3);
        ASSERT_NE(full, nullptr);
        ASSERT_NE(half, nullptr);
        ASSERT_EQ(half->width, 60);
        ASSERT_EQ(half->height, 40);
        const auto expected = copyOf(*full);
        ASSERT_TRUE(expected->resize(60, 40, SxRgbaResample::nearest));
        EXPECT_TRUE(sameBytes(*half, *expected));

        // A width that is zero, negative or not finite falls back to the source's 120, while the
        // valid height of 40 is still used.
        for (float side : { 0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        {
            seedsPosterise(bad, convertRgbToLabForSeeds, *source, side, 40.0f, palette, 24, 3);
            ASSERT_NE(bad, nullptr) << side;
            EXPECT_EQ(bad->width, 120) << side;
            EXPECT_EQ(bad->height, 40) << side;
        }
    }

    TEST(GpuSeedsPosterise, NearestEntryTakesTheEarlierOfEquallyNearOnes)
    {
        SxImageRgbaBytes image(2, 1);
        image.setPixel(packColour(9, 100, 100, 100), 0, 0);
        image.setPixel(packColour(9, 0, 0, 0), 1, 0);
        // The first two entries are both 10 away from the grey pixel in red, so the earlier one
        // must win with index 1. The black pixel is nearest to the third entry. The alpha of 9 is
        // overwritten by the index.
        const SxPackedPalette palette { packColour(255, 110, 100, 100), packColour(255, 90, 100, 100),
                                        packColour(255, 0, 0, 1) };
        mapToNearestPaletteEntry(image, palette);
        EXPECT_EQ(image.getPixel(0, 0), packColour(1, 110, 100, 100));
        EXPECT_EQ(image.getPixel(1, 0), packColour(3, 0, 0, 1));
    }

    TEST(GpuSeedsPosterise, TinyImagesAndPainters)
    {
        GpuTestSession session;
        const auto tiny = makeQuarters(2, 2);
        SxPackedPalette palette;
        SxOwned<SxImageRgbaBytes> output;
        // Asks for far more superpixels and colours than the four pixels can supply.
        seedsPosterise(output, convertRgbToLabForSeeds, *tiny, 2.0f, 2.0f, palette, 1000, 8);
        ASSERT_NE(output, nullptr);
        EXPECT_EQ(output->width, 2);

        for (bool random : { false, true })
        {
            SCOPED_TRACE(random ? "random" : "mean");
            const auto image = makeQuarters(120, 80);
            // The count is fixed by the constructor, so initialize is not needed.
            const int superpixels = SEEDSRevisedMeanPixels(*image, convertRgbToLabForSeeds, 24, 5, 1, 0.1f, 0.25f).getNumberOfSuperpixels();
            if (random)
                seedsRandomColors(*image, convertRgbToLabForSeeds, 24, 2, 5, 1, 0.1f, 0.25f);
            else
                seedsMeanColors(*image, convertRgbToLabForSeeds, 24, 2, 5, 1, 0.1f, 0.25f);
            std::set<uint32_t> colours;
            for (int y = 0; y < 80; ++y)
                for (int x = 0; x < 120; ++x)
                {
                    ASSERT_EQ(image->getPixel(x, y) & 0xffu, (uint32_t) (100 + x % 100)) << "alpha stays";
                    // Alpha is masked out because it varies by column and would make one colour
                    // count many times.
                    colours.insert(image->getPixel(x, y) | 0xffu);
                }
            EXPECT_LE(colours.size(), (size_t) superpixels) << "one colour per superpixel";
            // The mean colours must keep the four quarters apart. Random colours may coincide, so
            // only two different ones are required.
            EXPECT_GE(colours.size(), random ? 2u : 4u);
        }
    }
}

// Runs only in the process whose EGL loader finds no vendor (tests.cmake).
TEST(GpuNoEglSeeds, WithoutTheLabCopyNothingIsSegmentedOrChanged)
{
    if (gpuTestMode() != "noegl")
        GTEST_SKIP() << "needs SX_GPU_TEST_MODE=noegl and no EGL vendor";
    GpuTestSession session;
    const auto source = seedsPosteriseTest::makeQuarters(40, 30);
    const auto original = copyOf(*source);
    SxPackedPalette palette = seedsPosteriseTest::callersPalette;
    // Starts out non-null, so the check for null shows that a failed call clears the old output.
    SxOwned<SxImageRgbaBytes> output(new SxImageRgbaBytes(1, 1));
    seedsPosterise(output, convertRgbToLabForSeeds, *source, 40.0f, 30.0f, palette, 24, 4);
    EXPECT_EQ(output, nullptr);
    EXPECT_EQ(palette, seedsPosteriseTest::callersPalette);

    SEEDSRevisedMeanPixels seeds(*source, convertRgbToLabForSeeds, 24, 5, 1, 0.1f, 0.25f);
    EXPECT_FALSE(seeds.isReady());
    seeds.initialize();
    seeds.iterate(2);
    EXPECT_EQ(seeds.getLabels(), nullptr);

    // Both painters work in place, so the source has to match the copy taken before the first
    // call.
    seedsMeanColors(*source, convertRgbToLabForSeeds, 24, 2, 5, 1, 0.1f, 0.25f);
    seedsRandomColors(*source, convertRgbToLabForSeeds, 24, 2, 5, 1, 0.1f, 0.25f);
    EXPECT_TRUE(sameBytes(*source, *original));
}
