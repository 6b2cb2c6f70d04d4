/*
 * Tests the output stage that turns a 16-bit accumulator value and a source colour into final
 * bytes. Most tests push a single pixel through it, choosing a colour method or a grey output mode
 * in the settings, and compare the three colour bytes with expected ones. The accumulator is
 * centred on mid-grey with 128 steps per luminance level, and a helper converts a wanted luminance
 * into that scale. The last test calls the chromaticity limiter directly.
 */
#include "imaging/tone/detail/SxLuminanceRestoration.h"

#include "core/SxImageRgbaBytes.h"
#include "imaging/tone/detail/LocalContrastSettings.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
    // The two alphas differ, so a stage that copied the source's alpha would be caught.
    constexpr uint8_t restorationSourceAlpha = 200;
    constexpr uint8_t restorationDestinationAlpha = 77;

    using Rgb = std::array<int, 3>;

    // The accumulator value that stands for luminance e.
    int accumulatorFor(int e)
    {
        // 16320 is 127.5 x 128, so 0 stands for mid-grey: e = 0 gives -16320 and e = 255 gives
        // 16320. An e of 283 gives 19904, which still fits in 16 bits.
        return e * 128 - 16320;
    }

    // Runs the output stage on one pixel; the destination's alpha must come
    // back as it was.
    Rgb restoreOne(const LocalContrastSettings& settings, int q, const Rgb& colour)
    {
        SxImageRgbaBytes source(1, 1), destination(1, 1);
        const uint8_t in[4] = { restorationSourceAlpha, (uint8_t) colour[0], (uint8_t) colour[1],
                                (uint8_t) colour[2] };
        // The colour bytes 1, 2, 3 are recognisable, so a stage that writes no colour returns them
        // unchanged.
        const uint8_t before[4] = { restorationDestinationAlpha, 1, 2, 3 };
        source.setPixelBytes(in, 0, 0);
        destination.setPixelBytes(before, 0, 0);
        LocalContrastPlanes planes;
        planes.width = planes.height = 1;
        planes.accumulator = { (int16_t) q };
        writeLocalContrastOutput(settings, planes, source, destination);
        uint8_t out[4];
        destination.getPixelBytes(out, 0, 0);
        EXPECT_EQ(out[0], restorationDestinationAlpha);
        return { out[1], out[2], out[3] };
    }

    Rgb restoreWithMethod(int method, int q, const Rgb& colour)
    {
        LocalContrastSettings settings;
        settings.colourMethod = method;
        return restoreOne(settings, q, colour);
    }

    void expectNear(const Rgb& actual, const Rgb& expected, int tolerance, const char* what)
    {
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(actual[c] - expected[c]), tolerance)
                << what << " channel " << c << ": " << actual[c] << " vs " << expected[c];
    }
}

TEST(LuminanceRestoration, GreyAndNearlyBlackPixelsBecomeTheNewGreyUnderEveryMethod)
{
    // (5, 1, 14) is not grey but dark enough to be treated as such, so its hue is dropped even
    // when the new luminance is 255.
    const std::vector<Rgb> alwaysGrey = { { 90, 90, 90 }, { 0, 0, 0 }, { 5, 1, 14 }, { 255, 255, 255 } };
    const std::vector<Rgb> coloured = { { 200, 100, 50 }, { 10, 240, 30 }, { 0, 0, 255 } };
    for (int method = 0; method <= 8; ++method)
        for (int e : { 0, 40, 140, 255 })
        {
            for (const Rgb& colour : alwaysGrey)
                EXPECT_EQ(restoreWithMethod(method, accumulatorFor(e), colour), (Rgb { e, e, e }))
                    << "method " << method << " e " << e;
            // Method 4 turns saturated colours grey as well; the other methods are not held to
            // that.
            if (method != 4)
                continue;
            for (const Rgb& colour : coloured)
                EXPECT_EQ(restoreWithMethod(method, accumulatorFor(e), colour), (Rgb { e, e, e }));
        }
}

TEST(LuminanceRestoration, MethodOneKeepsTheColourAtItsOwnLuminanceAndWhitensBeyondTheTop)
{
    // Y of (200, 100, 50) is 117.66.
    EXPECT_EQ(restoreWithMethod(1, accumulatorFor(117), { 200, 100, 50 }), (Rgb { 200, 99, 50 }));
    for (const Rgb& colour : std::vector<Rgb> { { 10, 240, 30 }, { 180, 20, 220 }, { 140, 130, 200 } })
    {
        // Truncated to a whole level, so the pixel is asked for its own luminance to within one
        // step; hence the tolerance of 2.
        const int y = (int) (0.212671f * colour[0] + 0.71516f * colour[1] + 0.072169f * colour[2]);
        expectNear(restoreWithMethod(1, accumulatorFor(y), colour), colour, 2, "own luminance");
    }
    // At 255 and above the result is white whatever the source hue, and 283 shows that values past
    // the top do not wrap.
    for (int e : { 255, 283 })
        expectNear(restoreWithMethod(1, accumulatorFor(e), { 200, 30, 30 }), { 254, 255, 254 }, 1, "white");
}

// Pure blue has a Y of about 18 with its channel already at 255, so 200 cannot be reached in that
// hue. Method 2 keeps the hue and gives up the brightness; method 0 mixes in white until (194,
// 197, 255) has a Y of about 200. Darkening needs no such choice: 59 / 117.66 is about 0.5, which
// halves each channel.
TEST(LuminanceRestoration, OutOfGamutBrighteningLowersOrDesaturates)
{
    const Rgb blue = { 0, 0, 255 };
    EXPECT_EQ(restoreWithMethod(2, accumulatorFor(200), blue), (Rgb { 1, 0, 255 }));
    expectNear(restoreWithMethod(0, accumulatorFor(200), blue), { 194, 197, 255 }, 2, "desaturated blue");
    // Darkening keeps the chromaticity under both: the ratios of the
    // channels stay close.
    for (int method : { 0, 2 })
        expectNear(restoreWithMethod(method, accumulatorFor(59), { 200, 100, 50 }), { 100, 50, 25 }, 2, "darker");
}

TEST(LuminanceRestoration, OffsetMethodsStayInRangeAndFadesMoveTowardGrey)
{
    const Rgb colour = { 40, 200, 90 }; // Y = 158
    for (int e : { 0, 60, 158, 230, 255 })
    {
        const Rgb plain = restoreWithMethod(5, accumulatorFor(e), colour);
        const Rgb bright = restoreWithMethod(7, accumulatorFor(e), colour);
        for (int c = 0; c < 3; ++c)
        {
            // The bright fade lies between the scaled offsets and the grey.
            EXPECT_LE(std::abs(bright[c] - e), std::abs(plain[c] - e) + 1) << "e " << e;
        }
        // The offsets keep their order around the grey.
        if (e > 0 && e < 255)
        {
            // Green, blue, red is the order of the source channels 200, 90, 40.
            EXPECT_TRUE(plain[1] >= plain[2] && plain[2] >= plain[0]) << "e " << e;
        }
    }
    // The dark fade only touches pixels whose brightest channel is below 127.
    const Rgb dark = { 100, 20, 10 };
    // Y comes to 36, and asking for the pixel's own luminance leaves the fade as the difference
    // between methods 5 and 6.
    const int y = (int) (0.212671f * 100 + 0.71516f * 20 + 0.072169f * 10);
    const Rgb withoutFade = restoreWithMethod(5, accumulatorFor(y), dark);
    const Rgb withFade = restoreWithMethod(6, accumulatorFor(y), dark);
    EXPECT_LT(std::abs(withFade[0] - y), std::abs(withoutFade[0] - y));
    // The brightest channel here is 200, so the dark fade does not apply and both methods must
    // agree.
    EXPECT_EQ(restoreWithMethod(5, accumulatorFor(158), colour), restoreWithMethod(6, accumulatorFor(158), colour));
}

// A method number outside 0 to 8 leaves a coloured pixel as it was, whatever the accumulator says,
// while a grey pixel still takes the new luminance.
TEST(LuminanceRestoration, UnknownMethodsKeepTheSourceColour)
{
    for (int method : { -1, 9, 1000 })
    {
        EXPECT_EQ(restoreWithMethod(method, accumulatorFor(30), { 200, 100, 50 }), (Rgb { 200, 100, 50 }));
        EXPECT_EQ(restoreWithMethod(method, accumulatorFor(30), { 60, 60, 60 }), (Rgb { 30, 30, 30 }));
    }
}

// -16321 is one step below the value for 0 and -16448 a whole level below; both must clamp to 0
// and not wrap to a bright byte.
TEST(LuminanceRestoration, AccumulatorBelowTheRangeGivesBlack)
{
    for (int q : { -16321, -16448, -20000, -32768 })
        EXPECT_EQ(restoreWithMethod(1, q, { 120, 120, 120 }), (Rgb { 0, 0, 0 })) << q;
}

// The level is (q + 16320) / 128. The two-byte form puts the whole part in the first two colour
// bytes and the fraction, in 256ths, in the third: q = 100 gives 16420 / 128 = 128 and 36/128, so
// 128, 128, 72. From 16448 on the level would be 256, and the bytes stay at 255.
TEST(LuminanceRestoration, GreyOutputsMapTheAccumulatorToOneOrTwoBytes)
{
    struct Case
    {
        int q;
        int grey;
        Rgb twoByte;
    };
    const std::vector<Case> cases = {
        { -32768, 0, { 0, 0, 0 } },      { -16321, 0, { 0, 0, 0 } },      { -16320, 0, { 0, 0, 0 } },
        { 0, 127, { 127, 127, 128 } },   { 100, 128, { 128, 128, 72 } },  { 16447, 255, { 255, 255, 254 } },
        { 16448, 255, { 255, 255, 255 } }, { 32767, 255, { 255, 255, 255 } },
    };
    LocalContrastSettings grey;
    grey.greyMode = LocalContrastSettings::colourInGreyOut;
    // Copied after the grey mode is set, so both variants share it and differ in one field.
    LocalContrastSettings twoByte = grey;
    twoByte.twoByteGreyOutput = 1;
    for (const Case& c : cases)
    {
        EXPECT_EQ(restoreOne(grey, c.q, { 10, 200, 30 }), (Rgb { c.grey, c.grey, c.grey })) << c.q;
        EXPECT_EQ(restoreOne(twoByte, c.q, { 10, 200, 30 }), c.twoByte) << c.q;
    }
    // The clipping diagnostic writes no grey bytes.
    LocalContrastSettings clipping = grey;
    clipping.clippingDiagnostic = 1;
    EXPECT_EQ(restoreOne(clipping, 0, { 10, 200, 30 }), (Rgb { 1, 2, 3 }));
}

TEST(LuminanceRestoration, GamutLimitHandlesTheWhitePointRowAndMissingLimits)
{
    // Inside the gamut nothing changes.
    float x = 0.3f, y = 0.33f;
    int b = 100;
    EXPECT_EQ(chromaticityGamutLimit(x, y, b, true), 0);
    EXPECT_FLOAT_EQ(x, 0.3f);
    EXPECT_EQ(b, 100);

    // On the white point's row the chromaticity moves along x only and ends
    // finite, with the limiting channel at 255.
    for (float startX : { 0.15f, 0.55f })
    {
        // The limiter changes its arguments in place, so they are set anew for each start. The two
        // starts lie on either side of the white point's 0.3128.
        x = startX;
        y = 0.329f;
        b = 240;
        const int excess = chromaticityGamutLimit(x, y, b, true);
        EXPECT_GT(excess, 0);
        EXPECT_TRUE(std::isfinite(x));
        EXPECT_FLOAT_EQ(y, 0.329f);
        // The result must lie strictly between the start and the white point: moved inwards, but
        // not collapsed onto it.
        EXPECT_GT(std::abs(x - 0.3128f), 0.0f);
        EXPECT_LT(std::abs(x - 0.3128f), std::abs(startX - 0.3128f));
    }

    // No finite limit (y = 0, a negative share): the white point at b.
    for (const std::array<float, 2>& start : std::vector<std::array<float, 2>> { { 0.2f, 0.0f }, { 0.3f, -0.1f } })
    {
        // With y = 0 the usual division by y has no finite result, and -0.1 is not a possible
        // share.
        x = start[0];
        y = start[1];
        b = 90;
        chromaticityGamutLimit(x, y, b, false);
        EXPECT_FLOAT_EQ(x, 0.3128f);
        EXPECT_FLOAT_EQ(y, 0.329f);
        EXPECT_EQ(b, 90);
    }
}
