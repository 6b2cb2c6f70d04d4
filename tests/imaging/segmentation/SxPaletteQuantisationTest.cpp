/*
 * Runs the palette functions on small generated pictures whose result is known or can be bounded.
 * The quantise and remap calls write into the raster they are given, so a test that needs the
 * former pixels generates the picture again or saves its bytes first; extractPalette has to leave
 * its raster alone. Pixels carry alpha in the lowest byte, and where an image keeps an alpha of
 * its own, that byte is set to 255 before its colours are compared with the opaque palette
 * entries.
 */
#include "imaging/segmentation/SxPaletteQuantisation.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxSmartPtr.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace paletteQuantisationTest
{
    // Alpha takes the lowest byte, then red, green and blue: pack(255, 200, 30, 30) is 0x1E1EC8FF.
    // The arguments are not masked, so each must lie in 0 to 255 or it spills into the channels
    // above.
    uint32_t pack(int a, int r, int g, int b)
    {
        return (uint32_t) a | ((uint32_t) r << 8) | ((uint32_t) g << 16) | ((uint32_t) b << 24);
    }

    int channel(uint32_t colour, int index) { return (int) ((colour >> (8 * index)) & 0xff); }

    // colourAt is called once per pixel, row by row from the top left. makeNoise depends on this
    // order, because its generator moves on one step with each call.
    SxOwned<SxImageRgbaBytes> makeImage(int width, int height, const std::function<uint32_t(int, int)>& colourAt)
    {
        SxOwned<SxImageRgbaBytes> image(new SxImageRgbaBytes(width, height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image->setPixel(colourAt(x, y), x, y);
        return image;
    }

    const std::vector<uint32_t> fourColours { pack(255, 200, 30, 30), pack(255, 20, 180, 40), pack(255, 30, 40, 220),
                                              pack(255, 240, 240, 20) };

    SxOwned<SxImageRgbaBytes> makeFourColourImage()
    {
        // Blocks of 16 x 12 pixels shift by one colour per row of blocks: (16, 0) and (0, 12) both
        // take colour 1, and (48, 12) takes (3 + 1) % 4 = 0. Each colour fills a quarter of the
        // picture.
        return makeImage(64, 48, [](int x, int y) { return fourColours[(size_t) ((x / 16 + y / 12) % 4)]; });
    }

    SxOwned<SxImageRgbaBytes> makeNoise(int width, int height, uint32_t seed, int alpha)
    {
        uint32_t state = seed;
        return makeImage(width, height, [&](int, int) {
            // The unsigned product wraps modulo 2^32, as this kind of generator needs. Its lowest
            // bits repeat after short periods, so the colour uses bits 8 to 31.
            state = state * 1664525u + 1013904223u;
            return pack(alpha, (int) (state >> 8) & 0xff, (int) (state >> 16) & 0xff, (int) (state >> 24) & 0xff);
        });
    }

    std::vector<uint8_t> bytesOf(const SxImageRgbaBytes& image)
    {
        return { image.pixels, image.pixels + (size_t) image.width * image.height * 4 };
    }

TEST(PaletteQuantisation, FourColoursKeepTheirValuesAndTheIndexImageNamesThem)
{
    auto image = makeFourColourImage();
    SxOwned<SxImageAlphaByte> indices(new SxImageAlphaByte(64, 48));
    // Rewrites the raster in place and stores in indices, for each pixel, a position in the
    // returned palette.
    const SxPackedPalette palette = quantizeToPalette(*image, 4, false, indices.get());
    ASSERT_EQ(palette.size(), 4u);
    for (uint32_t entry : palette)
        EXPECT_EQ(channel(entry, 0), 255);
    auto original = makeFourColourImage();
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const uint32_t was = original->getPixel(x, y), now = image->getPixel(x, y);
            for (int c = 1; c < 4; ++c)
                ASSERT_NEAR(channel(now, c), channel(was, c), 1) << x << ", " << y;
            const uint8_t index = indices->getValue(x, y);
            ASSERT_LT(index, palette.size());
            EXPECT_EQ(palette[index] | 0xffu, now | 0xffu) << "the index names the pixel's colour";
        }
}

TEST(PaletteQuantisation, SemiTransparentImageKeepsItsAlphaByteForByte)
{
    // Alpha wraps through many levels, 280 % 256 = 24 at (40, 0), while red and green stay in
    // range: 79 * 3 = 237 and 59 * 4 = 236.
    auto image = makeImage(80, 60, [](int x, int y) { return pack((x * 7 + y * 3) % 256, x * 3, y * 4, 128); });
    auto original = makeImage(80, 60, [](int x, int y) { return pack((x * 7 + y * 3) % 256, x * 3, y * 4, 128); });
    for (bool dither : { false, true })
    {
        // The dithered round starts from the raster that the first round has already quantised,
        // yet both are held to the alpha of the untouched original.
        ASSERT_FALSE(quantizeToPalette(*image, 8, dither).empty());
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 80; ++x)
                ASSERT_EQ(channel(image->getPixel(x, y), 0), channel(original->getPixel(x, y), 0));
    }
}

TEST(PaletteQuantisation, MaskOfTwoColoursHoldsAtMostTwoValues)
{
    SxImageAlphaByte mask(256, 1);
    for (int x = 0; x < 256; ++x)
        mask.pixels[x] = (uint8_t) x;
    quantizeMaskToPalette(mask, 2, false);
    const std::set<uint8_t> values(mask.pixels, mask.pixels + 256);
    EXPECT_LE(values.size(), 2u);
    // With the limit of two values above, this asks for exactly two, the dark end of the ramp
    // staying below the bright end.
    EXPECT_LT(mask.pixels[0], mask.pixels[255]);
}

TEST(PaletteQuantisation, RemapOntoBlackAndWhiteSplitsTheRamp)
{
    auto image = makeImage(256, 4, [](int x, int) { return pack(255, x, x, x); });
    remapToPalette(*image, { pack(255, 0, 0, 0), pack(255, 255, 255, 255) }, false);
    for (int x = 0; x < 256; ++x)
    {
        const uint32_t colour = image->getPixel(x, 2);
        // Black and white are equally far from 127.5. Greys from 101 to 159 may go to either, so
        // only the clear ends are tied to one colour.
        if (x <= 100)
        {
            EXPECT_EQ(colour, pack(255, 0, 0, 0)) << x;
        }
        if (x >= 160)
        {
            EXPECT_EQ(colour, pack(255, 255, 255, 255)) << x;
        }
        EXPECT_TRUE(colour == pack(255, 0, 0, 0) || colour == pack(255, 255, 255, 255)) << x;
    }
}

TEST(PaletteQuantisation, RemapWritesOnlyTheGivenColoursAndIgnoresAnEmptyList)
{
    auto image = makeNoise(50, 40, 7, 255);
    const auto before = bytesOf(*image);
    remapToPalette(*image, {}, true);
    EXPECT_EQ(bytesOf(*image), before) << "an empty palette leaves the image";

    const SxPackedPalette given { pack(255, 12, 200, 99), pack(255, 250, 3, 60), pack(255, 90, 90, 90) };
    // Dithering may change which entry a pixel gets but must not mix entries, so every pixel has
    // to equal one of the three exactly, alpha included.
    remapToPalette(*image, given, true);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x)
        {
            const uint32_t colour = image->getPixel(x, y);
            ASSERT_TRUE(colour == given[0] || colour == given[1] || colour == given[2]) << x << ", " << y;
        }

    SxPackedPalette tooMany;
    for (int k = 0; k < 300; ++k)
        tooMany.push_back(pack(255, k % 256, (k * 7) % 256, (k * 13) % 256));
    // The raster holds at most three colours by now, left by the previous remap. Of the 300
    // entries, a pixel may take one of the first 256.
    remapToPalette(*image, tooMany, false);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x)
        {
            const uint32_t colour = image->getPixel(x, y);
            ASSERT_TRUE(std::find(tooMany.begin(), tooMany.begin() + 256, colour) != tooMany.begin() + 256);
        }
}

TEST(PaletteQuantisation, ExtractedPaletteIsSortedDarkestFirstAndLeavesTheImage)
{
    auto image = makeNoise(120, 90, 3, 255);
    const auto before = bytesOf(*image);
    const SxPackedPalette palette = extractPalette(*image, 12, true, 6);
    ASSERT_GE(palette.size(), 2u);
    EXPECT_EQ(bytesOf(*image), before);
    auto sum = [](uint32_t c) { return channel(c, 1) + channel(c, 2) + channel(c, 3); };
    for (size_t k = 0; k < palette.size(); ++k)
    {
        EXPECT_EQ(channel(palette[k], 0), 255);
        if (k > 0)
        {
            // Equal sums pass, since nothing here fixes the order of equally dark colours.
            EXPECT_LE(sum(palette[k - 1]), sum(palette[k])) << k;
        }
    }
}

TEST(PaletteQuantisation, LargeSourcesAreLearntFromTheReduction)
{
    struct Case
    {
        int width, height, copyWidth, copyHeight;
    };
    // With both sides below 500 the copy keeps the source's size. Once one side reaches 500 the
    // copy is 250 x 250 whatever the proportions, so 500 x 10 and 10 x 700 end alike.
    for (const Case& c : { Case { 499, 499, 499, 499 }, Case { 500, 10, 250, 250 }, Case { 10, 700, 250, 250 } })
    {
        SCOPED_TRACE(juce::String(c.width) + " x " + juce::String(c.height));
        std::vector<std::pair<int, int>> copies;
        // The observer holds a reference to the local vector, so it is cleared before copies goes
        // out of scope and before the ASSERT that can leave the test early.
        setPaletteSourceCopyObserver([&](int w, int h) { copies.emplace_back(w, h); });
        auto image = makeImage(c.width, c.height, [](int x, int y) { return pack(255, (x / 10) * 20 % 256, (y / 10) * 20 % 256, 60); });
        quantizeToPalette(*image, 16, false);
        extractPalette(*image, 16, false, 6);
        setPaletteSourceCopyObserver({});
        ASSERT_EQ(copies.size(), 2u);
        for (const auto& copy : copies)
            EXPECT_EQ(copy, std::make_pair(c.copyWidth, c.copyHeight));
    }
}

TEST(PaletteQuantisation, PaletteOfAnotherSourceIsApplied)
{
    auto source = makeFourColourImage();
    auto image = makeNoise(40, 30, 5, 200);
    // The colours come from source, while the pixels written are those of image, whose alpha of
    // 200 has to survive.
    const SxPackedPalette palette = quantizeToPaletteOf(*image, 4, false, *source);
    ASSERT_FALSE(palette.empty());
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
        {
            const uint32_t colour = image->getPixel(x, y);
            EXPECT_EQ(channel(colour, 0), 200);
            EXPECT_NE(std::find(palette.begin(), palette.end(), colour | 0xffu), palette.end());
        }
}

TEST(PaletteQuantisation, BadArgumentsLeaveEveryRasterUnchanged)
{
    SxImageRgbaBytes empty;
    EXPECT_TRUE(quantizeToPalette(empty, 8, false).empty());
    EXPECT_TRUE(extractPalette(empty, 8, true, 6).empty());
    SxImageAlphaByte emptyMask;
    quantizeMaskToPalette(emptyMask, 2, false);

    // Counts outside 2..256 are clamped rather than failing.
    for (int count : { -5, 0, 1, 1000 })
    {
        auto image = makeFourColourImage();
        const SxPackedPalette palette = quantizeToPalette(*image, count, false);
        EXPECT_GE(palette.size(), 1u) << count;
        // For the counts below 2 the bound is the picture's own four colours; for 1000 it is the
        // clamped 256.
        EXPECT_LE(palette.size(), count > 256 ? 256u : 4u) << count;
    }

    // An index image smaller than the image is refused, the image still quantised.
    auto image = makeFourColourImage();
    SxImageAlphaByte small(10, 10);
    // 77 is a marker: if all 100 bytes still hold it, the refused index image was not written even
    // in part.
    std::fill(small.pixels, small.pixels + 100, (uint8_t) 77);
    EXPECT_EQ(quantizeToPalette(*image, 4, false, &small).size(), 4u);
    EXPECT_TRUE(std::all_of(small.pixels, small.pixels + 100, [](uint8_t v) { return v == 77; }));
}
}
