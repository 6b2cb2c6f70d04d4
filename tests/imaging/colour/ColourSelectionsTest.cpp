/*
 * Runs colour-based mask selections and lightness weighting on tiny hand-made images and compares
 * the resulting bytes with values worked out by hand. The first test is table driven: a row of
 * colours becomes an image, a mask is filled with a marker byte, a selection writes into that
 * mask, and the bytes are compared pixel by pixel. Because the marker is set before the selection,
 * the table also records which selections leave non-matching pixels alone and which overwrite
 * them. The later tests cover images and masks of different sizes, and the numeric weights for
 * lightness bands and highlights.
 */
#include "imaging/colour/SxColourSelections.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxImageRgbaFloat.h"
#include "imaging/colour/SxLabImages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace colour_selections_test
{
    struct Rgb { int r, g, b; };

    // Alpha takes the low byte and red, green and blue follow upwards, so red {255, 0, 0} becomes
    // 0x0000FFFF. Channels must lie in 0 to 255, or their bits spill into the next channel.
    uint32_t packed(const Rgb& c)
    {
        return 255u | ((uint32_t) c.r << 8) | ((uint32_t) c.g << 16) | ((uint32_t) c.b << 24);
    }

    SxImageRgbaBytes rowImage(const std::vector<Rgb>& colours)
    {
        SxImageRgbaBytes image((int) colours.size(), 1);
        for (size_t x = 0; x < colours.size(); ++x)
            image.setPixel(packed(colours[x]), (int) x, 0);
        return image;
    }

    // Differs from 200, 55 and 255, the values the selections are expected to write, so a 7 in the
    // result means the byte was not written.
    constexpr uint8_t untouched = 7;
    constexpr uint8_t chosen = 200;
    // 55, the inverse of the chosen value, which the tolerance and hue list selections write where
    // a pixel does not match.
    constexpr uint8_t rest = 255 - chosen;

    const Rgb red { 255, 0, 0 }, white { 255, 255, 255 }, green { 0, 200, 0 }, grey { 128, 128, 128 };
    const Rgb olive { 90, 120, 30 }, purple { 120, 40, 160 };

TEST(ColourSelections, EachSelectionWritesTheBytesItShould)
{
    using Select = std::function<void(const SxImageRgbaBytes&, SxImageAlphaByte&)>;
    struct Case
    {
        std::string name;
        std::vector<Rgb> pixels;
        Select select;
        std::vector<uint8_t> expected;
    };
    // The names give the hue in degrees, for example 60 * 85 / 255 = 20 for hue20. Around 350 with
    // a reach of 20, hue 5 is 15 away and hue 340 is 10 away, but hue 20 is 30 away.
    const Rgb hue5 { 255, 21, 0 }, hue340 { 255, 0, 85 }, hue20 { 255, 85, 0 };
    // In the tolerance case a difference of 9 passes and one of 10 does not. White counts as a
    // match for red in the hue list until the limit drops to 1. At Lab threshold 0 even the listed
    // olive, at distance 0, stays unselected.
    const std::vector<Case> cases {
        { "hue range wraps past 360 and skips greys", { hue5, grey, hue340, hue20 },
          [](const SxImageRgbaBytes& i, SxImageAlphaByte& m) { selectHueRange(m, i, 350.0f, 20.0f, 0.0f, chosen); },
          { chosen, untouched, chosen, untouched } },
        { "channel tolerance is strict", { grey, { 137, 128, 119 }, { 138, 128, 128 } },
          [](const SxImageRgbaBytes& i, SxImageAlphaByte& m) { selectByColourTolerance(m, i, packed(grey), 10, chosen); },
          { chosen, chosen, rest } },
        { "empty hue list", { red, green },
          [](const SxImageRgbaBytes& i, SxImageAlphaByte& m) { selectByHueList(m, i, {}, 10.0f, 2, chosen); },
          { rest, rest } },
        { "hue list, limit 2 passes every match", { red, white, green },
          [](const SxImageRgbaBytes& i, SxImageAlphaByte& m) { selectByHueList(m, i, { packed(red) }, 10.0f, 2, chosen); },
          { chosen, chosen, rest } },
        { "hue list, limit 1 stops pure white", { red, white, green },
          [](const SxImageRgbaBytes& i, SxImageAlphaByte& m) { selectByHueList(m, i, { packed(red) }, 10.0f, 1, chosen); },
          { chosen, rest, rest } },
        { "hue list, limit 0 passes none", { red, white, green },
          [](const SxImageRgbaBytes& i, SxImageAlphaByte& m) { selectByHueList(m, i, { packed(red) }, 10.0f, 0, chosen); },
          { rest, rest, rest } },
        { "Lab threshold 0 selects nothing", { olive, purple },
          [](const SxImageRgbaBytes& i, SxImageAlphaByte& m) { selectByLabDistance(m, i, { packed(olive) }, 0.0f); },
          { untouched, untouched } },
        { "Lab threshold 1 selects the listed colours", { olive, purple, grey, { 100, 130, 40 } },
          [](const SxImageRgbaBytes& i, SxImageAlphaByte& m) {
              // Matching one listed colour is enough, and the order of the list differs from that
              // of the pixels.
              selectByLabDistance(m, i, { packed(grey), packed(olive) }, 1.0f);
          },
          { 255, untouched, 255, untouched } },
        { "Lab distance on a Lab image", { olive, purple, grey },
          [](const SxImageRgbaBytes& i, SxImageAlphaByte& m) {
              // The float form compares Lab values directly, so the image has to be converted
              // before the selection.
              SxImageRgbaFloat lab(i.width, i.height);
              toLabFloat(lab, i);
              selectByLabDistanceFloat(m, lab, { packed(purple) }, 1.0f);
          },
          { untouched, 255, untouched } },
    };

    for (const Case& c : cases)
    {
        const SxImageRgbaBytes image = rowImage(c.pixels);
        SxImageAlphaByte mask(image.width, 1);
        std::memset(mask.pixels, untouched, (size_t) mask.width);
        c.select(image, mask);
        for (int x = 0; x < mask.width; ++x)
            EXPECT_EQ(mask.pixels[x], c.expected[(size_t) x]) << c.name << ", pixel " << x;
    }
}

// The image is 3 by 1 and the mask 5 by 2, so only the first three bytes of the top row may
// change.
TEST(ColourSelections, WorkOverTheSharedAreaOnly)
{
    const SxImageRgbaBytes image = rowImage({ grey, grey, grey });
    SxImageAlphaByte mask(5, 2);
    std::memset(mask.pixels, untouched, 10);
    selectByLabDistance(mask, image, { packed(grey) }, 5.0f);
    const uint8_t expected[2][5] = { { 255, 255, 255, untouched, untouched },
                                     { untouched, untouched, untouched, untouched, untouched } };
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(mask.getValue(x, y), expected[y][x]) << x << "," << y;
}

TEST(ColourSelections, LightnessWeights)
{
    const auto level = [](int v) { return packed({ v, v, v }); };
    EXPECT_FLOAT_EQ(colourLightness(packed({ 10, 10, 11 })), 10.0f / 255.0f);

    // The band runs from level 51 to 153, with its peak at the middle, 102. The weight is 0 at
    // both edges as well as outside them.
    const float low = 51.0f / 255.0f, high = 153.0f / 255.0f;
    EXPECT_NEAR(colourBandWeight(level(102), low, high), 1.0f, 1e-5f);
    for (const int v : { 0, 51, 153, 200 })
        EXPECT_EQ(colourBandWeight(level(v), low, high), 0.0f) << v;
    const float inside = colourBandWeight(level(70), low, high);
    EXPECT_GT(inside, 0.0f);
    EXPECT_LT(inside, 1.0f);
    // Levels 70 and 134 both lie 32 from the middle, so the weights must be equal.
    EXPECT_NEAR(colourBandWeight(level(70), low, high), colourBandWeight(level(134), low, high), 1e-5f);
    // A band of no width gives 0 instead of a division by zero.
    EXPECT_EQ(colourBandWeight(level(100), 0.5f, 0.5f), 0.0f);

    // The weight climbs from 0 at level 204 - 102 = 102 to 1 at 204 and stays there. Level 153 is
    // halfway, hence 0.5.
    const float limit = 204.0f / 255.0f, width = 102.0f / 255.0f;
    EXPECT_EQ(colourHighlightWeight(level(204), limit, width), 1.0f);
    EXPECT_EQ(colourHighlightWeight(level(255), limit, width), 1.0f);
    EXPECT_NEAR(colourHighlightWeight(level(102), limit, width), 0.0f, 1e-6f);
    EXPECT_EQ(colourHighlightWeight(level(50), limit, width), 0.0f);
    const float rising = colourHighlightWeight(level(153), limit, width);
    EXPECT_NEAR(rising, 0.5f, 1e-5f);
    // With no ramp the weight becomes a step, and 150 lies below the limit.
    EXPECT_EQ(colourHighlightWeight(level(150), limit, 0.0f), 0.0f);
}
} // namespace colour_selections_test
