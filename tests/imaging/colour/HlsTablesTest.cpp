/*
 * Shows that the table-driven HLS conversions and the whole-image adjustment give the same bytes
 * as their slower per-pixel forms. The two conversion tests walk through the integer inputs
 * exhaustively, comparing tables with formulas. The last test runs the adjustment over generated
 * images and repeats it one pixel at a time on a copy. Agreement must be exact, so a change of
 * rounding in one form has to be made in the other too.
 */
#include "imaging/colour/detail/SxHlsTables.h"

#include "core/SxImageRgbaBytes.h"
#include "imaging/colour/SxHueRangeAdjustment.h"
#include "imaging/colour/SxPixelColour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace hls_tables_test
{
TEST(HlsTables, ForwardConversionMatchesTheFormulaForEveryColour)
{
    int mismatches = 0;
    for (int r = 0; r < 256; ++r)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b)
            {
                // rgbToHlsRounded works in place: red, green and blue go in, and hue, saturation
                // and lightness come out in that order. The table form returns lightness before
                // saturation.
                int h = r, s = g, l = b;
                rgbToHlsRounded(h, s, l);
                // -1 is no valid result, so an output left unwritten counts as a mismatch.
                int th = -1, tl = -1, ts = -1;
                rgbToHlsByTables(r, g, b, th, tl, ts);
                // The difference is tested first, so the counter rises for mismatches alone. Five
                // are printed and the rest are only counted, which keeps a broken table from
                // flooding the log.
                if ((th != h || tl != l || ts != s) && mismatches++ < 5)
                    ADD_FAILURE() << r << ", " << g << ", " << b << ": " << th << " " << tl << " " << ts << " for " << h
                                  << " " << l << " " << s;
            }
    EXPECT_EQ(mismatches, 0);
}

    // The inverse conversion as the adjustment wrote it a pixel at a time.
    void hlsToRgbByFormula(uint8_t* rgb, int hue, int lightness, int saturation)
    {
        const double l = lightness, s = saturation;
        const double m2 = l < 128.0 ? (s + 255.0) * l / 65025.0 : (l + s - l * s / 255.0) / 255.0;
        const double m1 = l / 127.5 - m2;
        rgb[0] = (uint8_t) std::clamp(hlsHueToChannelRounded(m1, m2, hue + 85.0), 0, 255);
        rgb[1] = (uint8_t) std::clamp(hlsHueToChannelRounded(m1, m2, hue), 0, 255);
        rgb[2] = (uint8_t) std::clamp(hlsHueToChannelRounded(m1, m2, hue - 85.0), 0, 255);
    }

TEST(HlsTables, InverseConversionMatchesTheFormulaForEveryHueLightnessAndSaturation)
{
    int mismatches = 0;
    for (int hue = 0; hue < 256; ++hue)
        for (int l = 0; l < 256; ++l)
            for (int s = 1; s < 256; ++s)
            {
                uint8_t expected[3], tabled[3];
                hlsToRgbByFormula(expected, hue, l, s);
                hlsToRgbByTables(tabled, hue, l, s);
                if (! std::equal(expected, expected + 3, tabled) && mismatches++ < 5)
                    ADD_FAILURE() << hue << ", " << l << ", " << s << ": " << (int) tabled[0] << " " << (int) tabled[1]
                                  << " " << (int) tabled[2] << " for " << (int) expected[0] << " " << (int) expected[1]
                                  << " " << (int) expected[2];
            }
    EXPECT_EQ(mismatches, 0);
}

    SxImageRgbaBytes noisyImage(int width, int height)
    {
        SxImageRgbaBytes image(width, height);
        // The seed depends on the size alone, so a failing image can be made again exactly.
        uint32_t state = (uint32_t) (width * 977 + height);
        for (size_t i = 0; i < (size_t) width * height * 4; ++i)
        {
            state = state * 1664525u + 1013904223u;
            image.getPixels()[i] = (uint8_t) (state >> 24);
        }
        // Greys, and the corners of the cube, along the first row.
        for (int x = 0; x < std::min(width, 16); ++x)
        {
            // Bits 0, 1 and 2 of x switch red, green and blue, so x from 0 to 7 gives the eight
            // corners. From 8 on, a green or blue that would be 0 becomes 17. Alpha in p[0] keeps
            // its noise.
            uint8_t* p = image.getRow(0) + x * 4;
            p[1] = (uint8_t) ((x & 1) * 255);
            p[2] = (uint8_t) ((x & 2) ? 255 : (x & 8) ? 17 : 0);
            p[3] = (uint8_t) ((x & 4) ? 255 : (x & 8) ? 17 : 0);
        }
        return image;
    }

TEST(HlsTables, ImageAdjustmentGivesThePixelFormsBytes)
{
    struct Settings { double hueShift, rangeShift, lightness, saturation, feather; };
    struct Size { int width, height; };
    // The settings include shifts beyond a full turn, both ends of the saturation scale and
    // feathers from 0 to 100. The widths are odd, so a loop that takes pixels in groups has a
    // remainder to handle.
    for (const Settings settings : { Settings { 0, 0, 0, 0, 0 }, Settings { 40, -300, 25, 60, 50 },
                                     Settings { -170, 90, -80, -100, 100 }, Settings { 720, 10, 100, 100, 5 } })
        for (const Size size : { Size { 1, 1 }, Size { 7, 3 }, Size { 257, 31 } })
        {
            SxHueRangeAdjustment adjustment;
            adjustment.hueShift[0] = settings.hueShift;
            adjustment.hueShift[3] = settings.rangeShift;
            adjustment.lightness[2] = settings.lightness;
            adjustment.saturation[0] = settings.saturation;
            // Opposes the master saturation at half strength, for example -30 against 60, so the
            // two must be combined correctly.
            adjustment.saturation[5] = -settings.saturation / 2.0;
            adjustment.feather = settings.feather;
            const SxImageRgbaBytes source = noisyImage(size.width, size.height);
            SxImageRgbaBytes adjusted(size.width, size.height);
            adjustment.apply(source, adjusted);
            SxImageRgbaBytes expected(source);
            for (int y = 0; y < size.height; ++y)
                for (int x = 0; x < size.width; ++x)
                    adjustment.applyToPixel(expected.getRow(y) + x * 4);
            EXPECT_TRUE(adjusted.isEqualTo(expected))
                << size.width << " x " << size.height << ", shift " << settings.hueShift << ", feather " << settings.feather;
        }
}
}
