/*
 * Holds the integer conversions between RGB and HSV, HSL and CMYK to tables of known colours, then
 * to their own inverses. The conversions overwrite the integers they are given, so a table's
 * colour is copied before the call and stays fit for comparison. A wrapper picks the conversion by
 * enumerator, which lets one loop run the HSV and HSL directions alike. Hues are in degrees, the
 * other HSV and HSL values run from 0 to 255.
 */
#include "imaging/colour/SxIntegerColourModels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
    struct IntegerModelTriple
    {
        int first, second, third;
    };

    enum class IntegerModel
    {
        rgbToHsv,
        hsvToRgb,
        rgbToHsl,
        hslToRgb
    };

    // The triple comes in by value, so the conversion overwrites this copy and the caller's colour
    // stays as it was. The round trip test relies on that when it compares with the colour it
    // started from.
    IntegerModelTriple convertWithIntegerModel(IntegerModel model, IntegerModelTriple in)
    {
        switch (model)
        {
            case IntegerModel::rgbToHsv: rgbToHsvInt(in.first, in.second, in.third); break;
            case IntegerModel::hsvToRgb: hsvToRgbInt(in.first, in.second, in.third); break;
            case IntegerModel::rgbToHsl: rgbToHslInt(in.first, in.second, in.third); break;
            case IntegerModel::hslToRgb: hslToRgbInt(in.first, in.second, in.third); break;
        }
        return in;
    }
}

TEST(IntegerColourModels, KnownColoursConvertToTheirModelValues)
{
    struct Case
    {
        IntegerModel model;
        IntegerModelTriple in, expected;
        const char* why;
    };
    // Two rows traced: 255, 0, 1 has the hue 60 x (0 - 1) / 255 = -0.24, that is 359.76, which
    // rounds to 360 and must come out as 0. Lightness 128 is a little over one half, so full
    // saturation leaves the smallest channel at 2 x 128 - 255 = 1, hence 255, 1, 1 for red.
    const std::vector<Case> cases = {
        { IntegerModel::rgbToHsv, { 255, 0, 0 }, { 0, 255, 255 }, "red" },
        { IntegerModel::rgbToHsv, { 0, 0, 0 }, { 0, 0, 0 }, "black" },
        { IntegerModel::rgbToHsv, { 0, 255, 0 }, { 120, 255, 255 }, "green" },
        { IntegerModel::rgbToHsv, { 0, 0, 255 }, { 240, 255, 255 }, "blue" },
        { IntegerModel::rgbToHsv, { 255, 0, 1 }, { 0, 255, 255 }, "a hue rounding to 360 wraps to 0" },
        { IntegerModel::rgbToHsv, { 128, 128, 128 }, { 0, 0, 128 }, "grey" },
        { IntegerModel::rgbToHsv, { 255, 128, 0 }, { 30, 255, 255 }, "orange" },
        { IntegerModel::hsvToRgb, { 120, 255, 255 }, { 0, 255, 0 }, "green" },
        { IntegerModel::hsvToRgb, { 0, 0, 77 }, { 77, 77, 77 }, "no saturation gives grey" },
        { IntegerModel::hsvToRgb, { 360, 255, 255 }, { 255, 0, 0 }, "360 counts as 0" },
        { IntegerModel::hsvToRgb, { 300, 255, 255 }, { 255, 0, 255 }, "magenta, the last sextant" },
        { IntegerModel::rgbToHsl, { 255, 0, 0 }, { 0, 255, 128 }, "red" },
        { IntegerModel::rgbToHsl, { 0, 0, 255 }, { 240, 255, 128 }, "blue" },
        { IntegerModel::rgbToHsl, { 90, 90, 90 }, { 0, 0, 90 }, "grey" },
        { IntegerModel::hslToRgb, { 120, 0, 60 }, { 60, 60, 60 }, "no saturation gives grey" },
        { IntegerModel::hslToRgb, { 0, 255, 128 }, { 255, 1, 1 }, "red, lightness just above the middle" },
        { IntegerModel::hslToRgb, { 240, 255, 64 }, { 0, 0, 128 }, "dark blue" },
    };
    for (const Case& c : cases)
    {
        const IntegerModelTriple out = convertWithIntegerModel(c.model, c.in);
        EXPECT_EQ(out.first, c.expected.first) << c.why;
        EXPECT_EQ(out.second, c.expected.second) << c.why;
        EXPECT_EQ(out.third, c.expected.third) << c.why;
    }
}

TEST(IntegerColourModels, PrimariesAndGreysSurviveRoundTripsWithinOne)
{
    // Greys have no saturation, and the six pure colours have hues that are multiples of 60, which
    // integers hold exactly. What remains to be lost is the rounding of the lightness.
    const std::vector<IntegerModelTriple> colours = {
        { 255, 0, 0 },   { 0, 255, 0 },   { 0, 0, 255 },     { 255, 255, 0 },   { 0, 255, 255 },
        { 255, 0, 255 }, { 0, 0, 0 },     { 255, 255, 255 }, { 128, 128, 128 }, { 1, 1, 1 },
        { 127, 127, 127 }, { 200, 200, 200 },
    };
    struct RoundTrip
    {
        IntegerModel there, back;
        const char* name;
    };
    for (const RoundTrip trip : { RoundTrip { IntegerModel::rgbToHsv, IntegerModel::hsvToRgb, "HSV" },
                                  RoundTrip { IntegerModel::rgbToHsl, IntegerModel::hslToRgb, "HSL" } })
        for (const IntegerModelTriple& colour : colours)
        {
            const IntegerModelTriple back = convertWithIntegerModel(trip.back, convertWithIntegerModel(trip.there, colour));
            const std::string where = std::string(trip.name) + " of " + std::to_string(colour.first) + ","
                                    + std::to_string(colour.second) + "," + std::to_string(colour.third);
            // One step is allowed because red becomes lightness 128 in HSL and returns as 255, 1,
            // 1.
            EXPECT_LE(std::abs(back.first - colour.first), 1) << where;
            EXPECT_LE(std::abs(back.second - colour.second), 1) << where;
            EXPECT_LE(std::abs(back.third - colour.third), 1) << where;
        }
}

TEST(IntegerColourModels, LightnessIsTheRoundedMidpointOfTheExtremes)
{
    EXPECT_EQ(rgbLightnessInt(0, 0, 0), 0);
    EXPECT_EQ(rgbLightnessInt(255, 0, 0), 128);
    // The middle channel takes no part: (10 + 200) / 2 = 105 whatever the 11 is. Halves go up, as
    // 254.5 to 255 in the next check.
    EXPECT_EQ(rgbLightnessInt(10, 200, 11), 105);
    EXPECT_EQ(rgbLightnessInt(255, 255, 254), 255);
}

TEST(IntegerColourModels, CmykPullsBlackOutAndComesBack)
{
    struct Case
    {
        int red, green, blue, pullOut;
        int cyan, magenta, yellow, black;
        const char* why;
    };
    // Half pull-out of grey 100: the inks are 255 - 100 = 155, half of that is 77.5, stored as 77,
    // and the rest is scaled to what black leaves free, 77.5 / 177.5 x 255 = 111.
    const std::vector<Case> cases = {
        { 0, 0, 0, 100, 0, 0, 0, 255, "black with full pull-out is all K" },
        { 255, 255, 255, 100, 0, 0, 0, 0, "white has no ink" },
        { 0, 0, 0, 0, 255, 255, 255, 0, "no pull-out keeps the inks and the fourth value" },
        { 255, 0, 0, 100, 0, 255, 255, 0, "red needs no black" },
        { 100, 100, 100, 50, 111, 111, 111, 77, "half pull-out of grey" },
        { 0, 0, 0, 250, 0, 0, 0, 255, "a pull-out above 100 counts as 100" },
    };
    for (const Case& c : cases)
    {
        // The fourth argument goes in as the pull-out in percent and comes back as the black ink,
        // just as red, green and blue turn into cyan, magenta and yellow.
        int cyan = c.red, magenta = c.green, yellow = c.blue, black = c.pullOut;
        rgbToCmykInt(cyan, magenta, yellow, black);
        EXPECT_EQ(cyan, c.cyan) << c.why;
        EXPECT_EQ(magenta, c.magenta) << c.why;
        EXPECT_EQ(yellow, c.yellow) << c.why;
        EXPECT_EQ(black, c.black) << c.why;

        // The inverse starts from the inks just checked and needs no pull-out. Afterwards the
        // variables named for inks hold red, green and blue.
        cmykToRgbInt(cyan, magenta, yellow, black);
        EXPECT_LE(std::abs(cyan - c.red), 1) << c.why;
        EXPECT_LE(std::abs(magenta - c.green), 1) << c.why;
        EXPECT_LE(std::abs(yellow - c.blue), 1) << c.why;
    }
}
