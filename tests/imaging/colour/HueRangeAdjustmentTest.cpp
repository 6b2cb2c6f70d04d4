/*
 * Exercises an adjustment that shifts hue, lightness and saturation, either for all colours or for
 * separate hue ranges, with feathered blending between neighbours. A test fills in the settings,
 * builds the lookup tables and then runs single pixels through them, so settings changed later
 * need another build. Results are judged in rounded HLS units, where hue goes round a circle of
 * 255, because the trip to HLS and back is not exact. The closing tests compare the image forms
 * with the pixel forms and run the saturation function on two threads at once.
 */
#include "imaging/colour/SxHueRangeAdjustment.h"

#include "core/SxImageRgbaBytes.h"
#include "imaging/colour/SxPixelColour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace hue_range_test
{
    using Pixel = std::array<uint8_t, 4>;

    struct Hls
    {
        int hue, lightness, saturation;
    };

    Hls hlsOf(const Pixel& p)
    {
        // The conversion overwrites its arguments: red, green and blue become hue, saturation and
        // lightness. p[0] is alpha and takes no part.
        int h = p[1], s = p[2], l = p[3];
        rgbToHlsRounded(h, s, l);
        return { h, l, s };
    }

    // Works on its own copy, so the caller can still compare with the original pixel. The tables
    // must already be built.
    Pixel adjusted(const SxHueRangeAdjustment& adjustment, Pixel p)
    {
        adjustment.applyToPixel(p.data());
        return p;
    }

    int circularHueDistance(int a, int b)
    {
        // Hues 250 and 5 differ by 245, but the way through 0 is only 255 - 245 = 10.
        const int d = std::abs(a - b) % 255;
        return std::min(d, 255 - d);
    }

    // A saturated colour of mid lightness whose rounded hue is exactly hue.
    Pixel colourWithHue(int hue)
    {
        // Returned as opaque black if nothing matches; the expectation at the end then fails but
        // does not stop the test.
        Pixel best { 255, 0, 0, 0 };
        int bestSaturation = -1;
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; b += 3)
            {
                // One channel is held at 200 while the other two vary, with the fixed one taking
                // each position in turn so that hues all round the circle can be reached.
                const Pixel candidates[] = { { 255, 200, (uint8_t) g, (uint8_t) b }, { 255, (uint8_t) b, (uint8_t) g, 200 },
                                             { 255, (uint8_t) g, 200, (uint8_t) b } };
                for (const auto& c : candidates)
                {
                    const Hls hls = hlsOf(c);
                    if (hls.hue == hue && hls.saturation > bestSaturation)
                    {
                        best = c;
                        bestSaturation = hls.saturation;
                    }
                }
            }
        EXPECT_GT(bestSaturation, 100) << "no saturated colour of hue " << hue;
        return best;
    }

    std::vector<Pixel> colourGrid()
    {
        // Steps of 17 run from 0 to 255 exactly, giving 16 levels per channel and 4096 colours.
        // Alpha varies with red and green, so a lost or constant alpha shows up.
        std::vector<Pixel> grid;
        for (int r = 0; r < 256; r += 17)
            for (int g = 0; g < 256; g += 17)
                for (int b = 0; b < 256; b += 17)
                    grid.push_back({ (uint8_t) ((r + g) & 255), (uint8_t) r, (uint8_t) g, (uint8_t) b });
        return grid;
    }

    // Takes the record by value, so that built({}) gives a neutral adjustment with its tables
    // ready.
    SxHueRangeAdjustment built(SxHueRangeAdjustment a)
    {
        a.buildTables();
        return a;
    }


TEST(HueRangeAdjustment, ZeroValuesKeepEveryColourWithinRounding)
{
    // Hue, lightness and saturation are whole units both ways: lightness
    // comes back within a unit, and a channel within the few steps one hue
    // unit spans on a saturated colour (255 / 42.5 = 6).
    SxHueRangeAdjustment zero;
    // Feathering is switched on although the values are zero, because blending neutral ranges must
    // not change a colour either.
    zero.feather = 50.0;
    zero.buildTables();
    int worstChannel = 0;
    for (const auto& p : colourGrid())
    {
        const Pixel q = adjusted(zero, p);
        EXPECT_EQ(q[0], p[0]);
        EXPECT_LE(std::abs(hlsOf(q).lightness - hlsOf(p).lightness), 1);
        for (int c = 1; c <= 3; ++c)
            worstChannel = std::max(worstChannel, std::abs(q[c] - p[c]));
    }
    // Two steps more than the six explained above, as lightness and saturation are rounded as
    // well.
    EXPECT_LE(worstChannel, 8);
    // Greys come back exactly.
    for (const Pixel p : { Pixel { 9, 0, 0, 0 }, Pixel { 9, 128, 128, 128 }, Pixel { 9, 255, 255, 255 } })
        EXPECT_EQ(adjusted(zero, p), p);
}

TEST(HueRangeAdjustment, MasterSaturationMinus100GivesGreyAtTheLightness)
{
    SxHueRangeAdjustment grey;
    grey.saturation[0] = -100.0;
    grey.buildTables();
    for (const auto& p : colourGrid())
    {
        const Pixel q = adjusted(grey, p);
        // Taken from the original pixel: with saturation gone, the three channels must all equal
        // its lightness.
        const int lightness = hlsOf(p).lightness;
        EXPECT_EQ(q[1], lightness);
        EXPECT_EQ(q[2], lightness);
        EXPECT_EQ(q[3], lightness);
        EXPECT_EQ(q[0], p[0]);
    }
}

TEST(HueRangeAdjustment, HalfTurnOnRedsMovesRedAndLeavesYellow)
{
    SxHueRangeAdjustment reds;
    // Index 0 of the settings is the master and index 1 the reds. The built tables have no master
    // entry, so the reds are at index 0 there.
    reds.hueShift[1] = 180.0;
    reds.buildTables();

    // Half a turn is 127.5 units, which ends up as 127 for pure red at hue 0.
    EXPECT_EQ(hlsOf(adjusted(reds, { 255, 255, 0, 0 })).hue, 127);
    const Pixel yellow { 255, 255, 255, 0 };
    // 60 degrees is 42.5 units, rounded to 43. The check confirms the starting hue before the
    // result relies on it.
    ASSERT_EQ(hlsOf(yellow).hue, 43);
    // Untouched: exactly what the record without adjustments gives.
    EXPECT_EQ(adjusted(reds, yellow), adjusted(built({}), yellow));
    EXPECT_EQ(hlsOf(adjusted(reds, yellow)).hue, 43);
}

TEST(HueRangeAdjustment, FeatherMixesNeighbouringRangesEvenlyAtTheBoundary)
{
    SxHueRangeAdjustment a;
    a.lightness[1] = 100.0; // reds only
    a.feather = 50.0;       // half-width 10.5
    a.buildTables();

    // Hue 21 is where reds meet yellows, so both ranges count half.
    const Pixel atBoundary = colourWithHue(21);
    const int l = hlsOf(atBoundary).lightness;
    const int evenMix = (int) ((float) a.lightnessTable[1][l] * 0.5f + (float) a.lightnessTable[0][l] * 0.5f);
    // If the mix equalled the plain reds entry, the next check could not tell blending from no
    // blending.
    EXPECT_NE(evenMix, a.lightnessTable[0][l]);
    EXPECT_LE(std::abs(hlsOf(adjusted(a, atBoundary)).lightness - evenMix), 1);

    // Hue 10 lies 11 units from the boundary, just beyond the half-width of 10.5, so the reds
    // table alone decides.
    const Pixel insideReds = colourWithHue(10);
    const int l10 = hlsOf(insideReds).lightness;
    EXPECT_LE(std::abs(hlsOf(adjusted(a, insideReds)).lightness - a.lightnessTable[0][l10]), 1);
}

TEST(HueRangeAdjustment, BlendedHueTakesTheShortWayRoundTheCircle)
{
    SxHueRangeAdjustment a;
    // 323.3 degrees is 229 units and -22.6 degrees is -16, so hue 21 goes to 250 in one range and
    // to 5 in the other.
    a.hueShift[1] = 323.3; // reds: entry at hue 21 is 250
    a.hueShift[2] = -22.6; // yellows: entry at hue 21 is 5
    a.feather = 50.0;
    a.buildTables();
    // Stops the test if the entries differ, since the expected blend is worked out from these two
    // numbers.
    ASSERT_EQ(a.hueTable[0][21], 250);
    ASSERT_EQ(a.hueTable[1][21], 5);

    const int hue = hlsOf(adjusted(a, colourWithHue(21))).hue;
    // Halfway from 250 to 5 through the wrap is 255, the same as 0. A plain average would give
    // about 127, on the opposite side of the circle.
    EXPECT_LE(circularHueDistance(hue, 0), 2) << hue;
}

TEST(HueRangeAdjustment, SmallFeatherGivesHardBoundaries)
{
    SxHueRangeAdjustment everywhere;
    everywhere.lightness[0] = 100.0;
    everywhere.buildTables();
    const SxHueRangeAdjustment untouched = built({});

    // The last value gives a half-width of 21 * (100 / 21) / 100 = 1 unit, which is still expected
    // to act as a hard edge.
    for (double feather : { 0.0, 2.0, 100.0 / 21.0 })
    {
        SxHueRangeAdjustment reds;
        reds.lightness[1] = 100.0;
        reds.feather = feather;
        reds.buildTables();
        for (int hue = 0; hue < 64; ++hue)
        {
            const Pixel p = colourWithHue(hue);
            const Pixel q = adjusted(reds, p);
            // A pixel must match either the full effect or none, as any mixture would equal
            // neither reference.
            EXPECT_TRUE(q == adjusted(everywhere, p) || q == adjusted(untouched, p)) << feather << " hue " << hue;
        }
    }

    // The counterpart: with a half-width of 10.5 the boundary colour must match neither reference,
    // which shows that the comparison can detect blending.
    SxHueRangeAdjustment soft;
    soft.lightness[1] = 100.0;
    soft.feather = 50.0;
    soft.buildTables();
    const Pixel p = colourWithHue(21);
    const Pixel q = adjusted(soft, p);
    EXPECT_TRUE(q != adjusted(everywhere, p) && q != adjusted(untouched, p));
}

TEST(HueRangeAdjustment, ValuesOutsideTheCircleOrNotFiniteStayInRange)
{
    SxHueRangeAdjustment halfTurn, turnAndAHalf, notFinite;
    halfTurn.hueShift[0] = 180.0;
    // 540 is 360 + 180, so the tables must be identical to those of the half turn.
    turnAndAHalf.hueShift[0] = 540.0;
    // Values that are not finite are expected to act as zero, in the feather as well as in the
    // master and range settings.
    notFinite.hueShift[0] = std::numeric_limits<double>::quiet_NaN();
    notFinite.lightness[3] = std::numeric_limits<double>::infinity();
    notFinite.saturation[0] = -std::numeric_limits<double>::infinity();
    notFinite.feather = std::numeric_limits<double>::quiet_NaN();
    halfTurn.buildTables();
    turnAndAHalf.buildTables();
    notFinite.buildTables();
    const SxHueRangeAdjustment zero = built({});

    for (int r = 0; r < SxHueRangeAdjustment::rangeCount; ++r)
        for (int v = 0; v < 256; ++v)
        {
            EXPECT_EQ(turnAndAHalf.hueTable[r][v], halfTurn.hueTable[r][v]);
            EXPECT_GE(turnAndAHalf.hueTable[r][v], 0);
            EXPECT_LE(turnAndAHalf.hueTable[r][v], 255);
        }
    for (const auto& p : colourGrid())
        EXPECT_EQ(adjusted(notFinite, p), adjusted(zero, p));
}

TEST(HueRangeAdjustment, ApplyCopiesAlphaAndWorksOnTheSharedArea)
{
    // The sizes overlap in 25 by 30 pixels. The destination is narrower but taller, so its rows
    // from 30 on must keep the fill value.
    SxImageRgbaBytes source(40, 30), destination(25, 50);
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x)
            source.setPixel((uint32_t) (x * 5 % 256) | (uint32_t) (x * 6) << 8 | (uint32_t) (y * 8) << 16 | 90u << 24, x, y);
    destination.fill(0x01020304u);

    SxHueRangeAdjustment a;
    a.hueShift[0] = 40.0;
    a.saturation[4] = -30.0;
    a.feather = 30.0;
    // apply runs before applyToPixel is used for the expected values, and no separate buildTables
    // call is made.
    a.apply(source, destination);

    for (int y = 0; y < destination.height; ++y)
        for (int x = 0; x < destination.width; ++x)
        {
            if (y >= source.height)
            {
                EXPECT_EQ(destination.getPixel(x, y), 0x01020304u);
                continue;
            }
            Pixel expected;
            source.getPixelBytes(expected.data(), x, y);
            a.applyToPixel(expected.data());
            Pixel actual;
            destination.getPixelBytes(actual.data(), x, y);
            ASSERT_EQ(actual, expected) << x << "," << y;
        }

    // In place gives the same as into another raster.
    SxImageRgbaBytes inPlace(source);
    // Source and destination are the same raster, so each pixel has to be read before it is
    // overwritten.
    a.apply(inPlace, inPlace);
    SxImageRgbaBytes separate(source.width, source.height);
    a.apply(source, separate);
    EXPECT_TRUE(inPlace.isEqualTo(separate));
}

TEST(HueRangeAdjustment, SaturationFormsAgreeAndThePixelCacheIsPerThread)
{
    SxImageRgbaBytes source(17, 15);
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x)
            source.setPixel(255u | (uint32_t) (x * 15) << 8 | (uint32_t) (y * 17) << 16 | (uint32_t) ((x * y) & 255) << 24,
                            x, y);

    for (float amount : { -1.0f, -0.4f, 0.6f })
    {
        SxImageRgbaBytes image(source.width, source.height);
        adjustSaturationRgba(image, source, amount);
        for (int y = 0; y < source.height; ++y)
            for (int x = 0; x < source.width; ++x)
            {
                Pixel p;
                source.getPixelBytes(p.data(), x, y);
                adjustPixelSaturation(p.data(), amount);
                // Both sides hold red, green and blue without alpha: the shift by 8 drops the low
                // alpha byte of the packed pixel.
                ASSERT_EQ(p[1] | p[2] << 8 | p[3] << 16, (int) (image.getPixel(x, y) >> 8)) << amount;
            }
    }

    // Two threads with different amounts, each alternating with the other's
    // cache rebuilds, still get their own results.
    auto run = [&](float amount, std::vector<Pixel>& out)
    {
        // Repeating the image keeps both threads busy for longer, so that their work can overlap.
        // Each round overwrites the last, so the final one is what gets compared.
        for (int round = 0; round < 20; ++round)
            for (int y = 0; y < source.height; ++y)
                for (int x = 0; x < source.width; ++x)
                {
                    Pixel p;
                    source.getPixelBytes(p.data(), x, y);
                    adjustPixelSaturation(p.data(), amount);
                    out[(size_t) (y * source.width + x)] = p;
                }
    };
    const size_t count = (size_t) source.width * (size_t) source.height;
    // Sized beforehand because run writes by index. Each call has its own vector, so the threads
    // share nothing but the source, which they only read.
    std::vector<Pixel> greyAlone(count), vividAlone(count), greyTogether(count), vividTogether(count);
    // The reference results are made one after the other, before the second thread starts.
    run(-1.0f, greyAlone);
    run(1.0f, vividAlone);
    std::thread other([&] { run(1.0f, vividTogether); });
    run(-1.0f, greyTogether);
    // The join must come before the comparisons, or vividTogether could be read while it is still
    // being written.
    other.join();
    EXPECT_EQ(greyTogether, greyAlone);
    EXPECT_EQ(vividTogether, vividAlone);
}
}
