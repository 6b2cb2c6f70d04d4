/*
 * Checks the work done with palettes: collecting colours, looking them up, sorting, recolouring
 * images, snapping to a path or to hues, and mapping greys through a gradient. Colours are packed
 * words with alpha in the lowest byte, built and taken apart by two helpers. Test images and
 * palettes are computed without chance, so the same picture can be made again once a call has
 * overwritten it. Recolouring by two workers is compared with the single-threaded run, and that
 * result with a look-up per pixel.
 */
#include "imaging/colour/SxPalette.h"

#include "core/SxImageRgbaBytes.h"
#include "imaging/colour/SxIntegerColourModels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
    // Nothing is masked, so the arguments must lie in 0 to 255 or they spill into the neighbouring
    // channels. Alpha 255 with 1, 2, 3 gives 0x030201ff.
    uint32_t paletteTestColour(int alpha, int red, int green, int blue)
    {
        return (uint32_t) alpha | ((uint32_t) red << 8) | ((uint32_t) green << 16) | ((uint32_t) blue << 24);
    }

    // Channel 0 is alpha, 1 red, 2 green and 3 blue, matching the shifts used for packing.
    int paletteTestChannel(uint32_t colour, int channel) { return (int) ((colour >> (8 * channel)) & 0xff); }

    // A deterministic spread of colours and alphas.
    SxImageRgbaBytes paletteTestImage(int width, int height)
    {
        SxImageRgbaBytes image(width, height);
        // The fixed start makes two calls with the same size return identical pictures, which the
        // comparisons between separate runs depend on.
        uint32_t state = 12345;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // Unsigned arithmetic wraps modulo 2^32, so the overflow is well defined. The
                // whole word becomes the pixel, its alpha included.
                state = state * 1664525u + 1013904223u;
                image.setPixel(state, x, y);
            }
        return image;
    }

    SxPackedPalette paletteTestPalette(int count)
    {
        // Up to 256 entries no two are alike: alpha falls by one per entry, and the odd factor 97
        // gives 256 different reds before it repeats.
        SxPackedPalette palette;
        for (int i = 0; i < count; ++i)
            palette.push_back(paletteTestColour(255 - i, (i * 97) % 256, (i * 53 + 20) % 256, (i * 31 + 200) % 256));
        return palette;
    }

    bool samePalettePixels(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
    {
        // The sizes are compared first, since memcmp would otherwise run past the smaller image.
        // The byte count takes the rows to lie one after another without padding, and alpha counts
        // as much as the colours.
        return a.width == b.width && a.height == b.height
            && std::memcmp(a.getPixels(), b.getPixels(), (size_t) a.width * (size_t) a.height * 4) == 0;
    }
}

TEST(Palette, DistinctColoursKeepTheOrderOfFirstAppearance)
{
    SxImageRgbaBytes image(3, 2);
    // a and b differ in alpha alone and still have to count as two colours.
    const uint32_t a = paletteTestColour(255, 1, 2, 3), b = paletteTestColour(254, 1, 2, 3),
                   c = paletteTestColour(255, 9, 9, 9);
    const uint32_t pixels[] = { a, b, a, c, a, b };
    // Fills row by row: i = 4 goes to x = 1, y = 1. The expected order of first appearance follows
    // this scan.
    for (int i = 0; i < 6; ++i)
        image.setPixel(pixels[i], i % 3, i / 3);
    EXPECT_EQ(collectDistinctColours(image), (SxPackedPalette { a, b, c }));
    EXPECT_TRUE(collectDistinctColours(SxImageRgbaBytes()).empty());
}

TEST(Palette, ExactAndNearestLookUps)
{
    const SxPackedPalette palette = { paletteTestColour(255, 10, 20, 30), paletteTestColour(255, 200, 200, 200),
                                      paletteTestColour(128, 10, 20, 30) };
    EXPECT_EQ(findColourIndex(palette, paletteTestColour(255, 200, 200, 200)), 1);
    EXPECT_EQ(findColourIndex(palette, paletteTestColour(128, 10, 20, 30)), 2);
    EXPECT_EQ(findColourIndex(palette, paletteTestColour(7, 200, 200, 200)), -1) << "alpha alone differs";
    EXPECT_EQ(findColourIndex({}, 0u), -1);

    // The nearest look-up answers 0 for an empty palette where the exact one answers -1, so its
    // result may be used as an index only after checking that the palette has entries.
    EXPECT_EQ(findNearestPaletteIndex(palette, paletteTestColour(0, 190, 190, 190)), 1);
    EXPECT_EQ(findNearestPaletteIndex(palette, paletteTestColour(128, 10, 20, 30)), 0)
        << "alpha takes no part, and the first of equal entries wins";
    EXPECT_EQ(findNearestPaletteIndex({}, paletteTestColour(255, 1, 1, 1)), 0);

    // Both entries are 10 away in red, so the tie goes to the lower index.
    const SxPackedPalette equallyFar = { paletteTestColour(255, 90, 0, 0), paletteTestColour(255, 110, 0, 0) };
    EXPECT_EQ(findNearestPaletteIndex(equallyFar, paletteTestColour(255, 100, 0, 0)), 0);
}

TEST(Palette, SortByLuminanceIsAscending)
{
    SxPackedPalette palette = { paletteTestColour(255, 255, 255, 255), paletteTestColour(255, 0, 0, 255),
                                paletteTestColour(255, 0, 255, 0), paletteTestColour(255, 0, 0, 0),
                                paletteTestColour(255, 255, 0, 0) };
    sortPaletteByLuminance(palette);
    // Blue comes before red and red before green, an order that a plain sum of the channels could
    // not give, as the three sums are equal.
    const SxPackedPalette expected = { paletteTestColour(255, 0, 0, 0), paletteTestColour(255, 0, 0, 255),
                                       paletteTestColour(255, 255, 0, 0), paletteTestColour(255, 0, 255, 0),
                                       paletteTestColour(255, 255, 255, 255) };
    EXPECT_EQ(palette, expected);
}

TEST(Palette, ReplacementTakesTheWholeEntryOfTheNearestColour)
{
    SxImageRgbaBytes image(2, 1);
    image.setPixel(paletteTestColour(255, 250, 250, 250), 0, 0);
    image.setPixel(paletteTestColour(3, 5, 5, 5), 1, 0);
    // The alphas 40 and 200 differ from those of the pixels, which shows that the entry's alpha is
    // written along with its colour.
    SxPackedPalette palette = { paletteTestColour(40, 255, 255, 255), paletteTestColour(200, 0, 0, 0) };
    // With false the palette is not sorted first, so index 0 is still the light entry in the
    // checks below.
    replaceWithNearestPaletteColour(image, palette, false);
    EXPECT_EQ(image.getPixel(0, 0), palette[0]);
    EXPECT_EQ(image.getPixel(1, 0), palette[1]);

    SxPackedPalette empty;
    replaceWithNearestPaletteColour(image, empty, true);
    replaceColoursInImage(image, empty, true);
    EXPECT_EQ(image.getPixel(0, 0), palette[0]) << "an empty palette leaves the image";
}

TEST(Palette, TwoWorkersRecolourExactlyAsTheCallingThreadDoes)
{
    struct Case
    {
        int width, height, colours;
        bool sortFirst;
    };
    // The sizes include a single pixel and single rows, which leave little or nothing to divide
    // between two workers, and odd row counts, which do not halve evenly.
    const std::vector<Case> cases = {
        { 1, 1, 3, false },  { 37, 1, 16, true },  { 64, 2, 16, false },
        { 65, 33, 256, true }, { 200, 151, 16, false },
    };
    for (const Case& c : cases)
    {
        SxImageRgbaBytes single = paletteTestImage(c.width, c.height);
        SxImageRgbaBytes split = paletteTestImage(c.width, c.height);
        SxPackedPalette singlePalette = paletteTestPalette(c.colours);
        // Each run gets its own copy, because sorting first reorders the palette it is handed. The
        // two must still agree afterwards.
        SxPackedPalette splitPalette = singlePalette;
        replaceWithNearestPaletteColour(single, singlePalette, c.sortFirst);
        replaceColoursInImage(split, splitPalette, c.sortFirst);
        EXPECT_EQ(splitPalette, singlePalette) << c.width << " x " << c.height;
        EXPECT_TRUE(samePalettePixels(single, split)) << c.width << " x " << c.height;

        const SxImageRgbaBytes original = paletteTestImage(c.width, c.height);
        // Without this check two functions that did nothing would agree with each other and pass.
        EXPECT_FALSE(samePalettePixels(original, split)) << "the split run recoloured " << c.width << " x " << c.height;
        // Looks the colours up in the palette as the run left it, since an index found in the
        // unsorted one could name another entry.
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                ASSERT_EQ((int) split.getPixel(x, y),
                          (int) singlePalette[(size_t) findNearestPaletteIndex(singlePalette, original.getPixel(x, y))]);
    }
}

TEST(Palette, PathSnappingMovesColoursOntoTheSegments)
{
    uint32_t colour = paletteTestColour(17, 40, 50, 60);
    EXPECT_EQ(nearestColourOnPalettePath({ paletteTestColour(255, 0, 0, 0) }, colour), 0);
    EXPECT_EQ(colour, paletteTestColour(17, 40, 50, 60)) << "one entry leaves the colour";

    // Three entries make two segments, numbered from 1: along red from 0 to 200, then along green
    // at red 200. The returned number is that of the segment the colour landed on.
    const SxPackedPalette path = { paletteTestColour(0, 0, 0, 0), paletteTestColour(0, 200, 0, 0),
                                   paletteTestColour(0, 200, 200, 0) };
    struct Case
    {
        uint32_t colour;
        int segment;
        uint32_t expected;
        const char* why;
    };
    // 100, 0, 90 falls on the first segment at 100, 0, 0, a distance of 90, against about 135 to
    // the second. White would lie at 255 / 200 = 1.275 of the second segment's length and is held
    // at its end. The returned colour has alpha 255 whatever came in.
    const std::vector<Case> cases = {
        { paletteTestColour(9, 100, 0, 0), 1, paletteTestColour(255, 100, 0, 0), "on the first segment" },
        { paletteTestColour(9, 200, 50, 0), 2, paletteTestColour(255, 200, 50, 0), "on the second segment" },
        { paletteTestColour(9, 100, 0, 90), 1, paletteTestColour(255, 100, 0, 0), "projected onto the first" },
        { paletteTestColour(9, 255, 255, 255), 2, paletteTestColour(255, 200, 200, 0), "clamped to the end" },
    };
    for (const Case& c : cases)
    {
        uint32_t snapped = c.colour;
        EXPECT_EQ(nearestColourOnPalettePath(path, snapped), c.segment) << c.why;
        EXPECT_EQ(snapped, c.expected) << c.why;
    }

    // The ends differ in alpha but not in colour, so the segment has length 0 and a projection
    // would have nothing to divide by.
    const SxPackedPalette repeated = { paletteTestColour(0, 30, 30, 30), paletteTestColour(9, 30, 30, 30) };
    uint32_t nearRepeat = paletteTestColour(1, 40, 30, 30);
    EXPECT_EQ(nearestColourOnPalettePath(repeated, nearRepeat), 1);
    EXPECT_EQ(nearRepeat, paletteTestColour(255, 30, 30, 30)) << "a segment of equal ends is its start";

    SxImageRgbaBytes image(2, 1);
    image.setPixel(paletteTestColour(33, 100, 0, 50), 0, 0);
    image.setPixel(paletteTestColour(44, 200, 100, 0), 1, 0);
    // For a whole image the pixels keep their own alpha, unlike the single colour above, which
    // comes back opaque.
    snapToPalettePath(image, path);
    EXPECT_EQ(image.getPixel(0, 0), paletteTestColour(33, 100, 0, 0)) << "alpha kept";
    EXPECT_EQ(image.getPixel(1, 0), paletteTestColour(44, 200, 100, 0));
}

TEST(Palette, NearestHueWrapsAroundTheCircle)
{
    struct Case
    {
        SxHueList hues;
        int hue, expected;
    };
    // Distance is taken the short way round: from 355 to 10 it is 15, not 345. In the third and
    // fourth rows both hues are equally far, 15 and 90 degrees, and the first listed wins. An
    // empty list returns the hue itself.
    const std::vector<Case> cases = {
        { { 10, 180 }, 355, 10 },
        { { 10, 180 }, 100, 180 },
        { { 350, 20 }, 5, 350 },
        { { 90, 270 }, 0, 90 },
        { { 120 }, 300, 120 },
        { {}, 42, 42 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(nearestPaletteHue(c.hues, c.hue), c.expected) << c.hue;
}

TEST(Palette, HueSnappingKeepsSaturationValueAndAlpha)
{
    SxImageRgbaBytes image(3, 1);
    image.setPixel(paletteTestColour(70, 255, 40, 0), 0, 0);
    image.setPixel(paletteTestColour(80, 10, 20, 200), 1, 0);
    image.setPixel(paletteTestColour(90, 60, 60, 60), 2, 0);
    // Copied before the first snap, so that both ways of giving the hues start from the same
    // pixels.
    SxImageRgbaBytes byPalette(image);

    // 255, 40, 0 has hue 9 and moves to 0; 10, 20, 200 has hue 237 and moves to 240.
    snapHuesToList(image, { 0, 240 });
    EXPECT_EQ(image.getPixel(0, 0), paletteTestColour(70, 255, 0, 0));
    EXPECT_EQ(image.getPixel(2, 0), paletteTestColour(90, 60, 60, 60)) << "grey has no hue to move";
    // h, s and v start as the pixel's red, green and blue and are converted in place by the next
    // call.
    int h = paletteTestChannel(image.getPixel(1, 0), 1), s = paletteTestChannel(image.getPixel(1, 0), 2),
        v = paletteTestChannel(image.getPixel(1, 0), 3);
    rgbToHsvInt(h, s, v);
    EXPECT_EQ(h, 240);
    EXPECT_EQ(v, 200);
    EXPECT_EQ(paletteTestChannel(image.getPixel(1, 0), 0), 80);

    // These entries have the hues 0 and 240, the list used above. Their darker values 200 and 90
    // must leave no trace in the result.
    snapHuesToPalette(byPalette, { paletteTestColour(255, 200, 0, 0), paletteTestColour(255, 0, 0, 90) });
    EXPECT_TRUE(samePalettePixels(image, byPalette));

    const SxImageRgbaBytes before(image);
    snapHuesToList(image, {});
    EXPECT_TRUE(samePalettePixels(image, before)) << "an empty list leaves the image";
}

namespace
{
    // A flat image has no detail to sharpen, so its grey reaches the look-up unchanged and the
    // entry can be worked out by hand. Alpha 77 occurs in neither gradient palette, so a pixel
    // that kept its own would show.
    SxImageRgbaBytes flatGradientMapImage(int width, int height, int red, int green, int blue)
    {
        SxImageRgbaBytes image(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(paletteTestColour(77, red, green, blue), x, y);
        return image;
    }

    // Grey steps 0, 63, 126, 189 and 252, each with its own alpha.
    SxPackedPalette greyGradientMapPalette()
    {
        // The grey step of 63 equals the number of entries per segment, so the map nearly returns
        // the grey it is given and brighter input gives brighter output.
        SxPackedPalette palette;
        for (int k = 0; k < 5; ++k)
            palette.push_back(paletteTestColour(250 - 40 * k, 63 * k, 63 * k, 63 * k));
        return palette;
    }
}

TEST(Palette, GradientMapGivesTheWholeColourOfTheGreyLevelsEntry)
{
    const SxPackedPalette palette = { paletteTestColour(255, 10, 20, 30), paletteTestColour(200, 40, 50, 60),
                                      paletteTestColour(150, 70, 80, 90), paletteTestColour(100, 100, 110, 120),
                                      paletteTestColour(50, 130, 140, 150), paletteTestColour(0, 1, 2, 3) };
    const SxPackedPalette five(palette.begin(), palette.begin() + 5);
    // Five colours give 252 entries, a grey g the entry trunc(g / (252 / 255));
    // entry 63 k is colour k itself.
    struct Case
    {
        int red, green, blue;
        uint32_t expected;
    };
    // Grey 125 gives 125 x 255 / 252 = 126.5, cut to entry 126 = 2 x 63, which is the third colour
    // itself.
    const Case cases[] = {
        { 0, 0, 0, five[0] },       { 60, 63, 66, five[1] }, { 125, 125, 125, five[2] },
        { 180, 190, 191, five[3] }, { 0, 0, 1, five[0] },
    };
    for (const Case& c : cases)
    {
        SxImageRgbaBytes image = flatGradientMapImage(9, 7, c.red, c.green, c.blue);
        applyGradientMap(image, five);
        EXPECT_EQ(image.getPixel(4, 3), c.expected) << c.red << " " << c.green << " " << c.blue;
        EXPECT_EQ(image.getPixel(0, 0), c.expected);
    }

    // White lands on the last entry, between the fourth and fifth colours.
    SxImageRgbaBytes white = flatGradientMapImage(5, 5, 255, 255, 255);
    // 255 x 255 / 252 = 258 lies beyond entry 251, so the index has to be held at the last one.
    applyGradientMap(white, five);
    const uint32_t last = white.getPixel(2, 2);
    for (int channel = 0; channel < 4; ++channel)
    {
        EXPECT_LE(paletteTestChannel(last, channel), std::max(paletteTestChannel(five[3], channel), paletteTestChannel(five[4], channel)));
        EXPECT_GE(paletteTestChannel(last, channel), std::min(paletteTestChannel(five[3], channel), paletteTestChannel(five[4], channel)));
    }
    EXPECT_NE(last, five[4]);
}

TEST(Palette, GradientMapSharpensTheGreyBeforeLookingUp)
{
    // Radius 80 per 1024 pixels: 5 on a 64-pixel image. Next to the edge the
    // dark side gets darker and the light side lighter than far from it.
    SxImageRgbaBytes image(64, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const int grey = x < 32 ? 100 : 150;
            image.setPixel(paletteTestColour(255, grey, grey, grey), x, y);
        }
    applyGradientMap(image, greyGradientMapPalette());
    // Columns 2 and 61 are 29 columns from the step, far more than the radius of 5, so they show
    // the two levels practically without sharpening.
    const int farDark = paletteTestChannel(image.getPixel(2, 4), 1);
    const int farLight = paletteTestChannel(image.getPixel(61, 4), 1);
    EXPECT_LT(paletteTestChannel(image.getPixel(31, 4), 1), farDark);
    EXPECT_GT(paletteTestChannel(image.getPixel(32, 4), 1), farLight);
    EXPECT_LT(farDark, farLight);
}

TEST(Palette, GradientMapNeedsFiveToTwoHundredAndFiftySixColours)
{
    const SxImageRgbaBytes original = paletteTestImage(13, 9);
    // 4 and 257 lie just outside the limits. The 255 steps are shared out whole among the
    // segments: 256 colours have 255 segments of one step, while 257 would leave none for a
    // segment.
    for (const int count : { 0, 1, 4, 257, 400 })
    {
        SxImageRgbaBytes image(original);
        applyGradientMap(image, paletteTestPalette(count));
        EXPECT_TRUE(samePalettePixels(image, original)) << count;
    }
    SxImageRgbaBytes image(original);
    applyGradientMap(image, paletteTestPalette(256));
    EXPECT_FALSE(samePalettePixels(image, original)) << "one step a segment still maps";

    SxImageRgbaBytes empty;
    applyGradientMap(empty, greyGradientMapPalette());
    EXPECT_FALSE(empty.isValid());
}
