/*
 * Checks conversions between RGB and other colour spaces through one shared function signature, so
 * that tables of function pointers can drive them. Fixed values pin down scales and special cases,
 * and round trips show that each pair of conversions undoes itself. Separate tests cover hues
 * beyond one turn and XYZ colours that fall outside the RGB range. Results pass through two small
 * helpers that call a conversion and compare three channels within a tolerance.
 */
#include "imaging/colour/SxColourSpaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
    using ColourConversion = void (*)(float*, float*, float*, float, float, float);

    struct ColourTriple
    {
        float a, b, c;
    };

    ColourTriple convertedBy(ColourConversion conversion, ColourTriple in)
    {
        // The outputs start at -7, which no expected value comes near, so a conversion that fails
        // to write a channel is noticed.
        ColourTriple out { -7.0f, -7.0f, -7.0f };
        conversion(&out.a, &out.b, &out.c, in.a, in.b, in.c);
        return out;
    }

    // A tolerance of 0 demands equal values, and a channel that is not a number fails at any
    // tolerance.
    void expectTripleNear(const ColourTriple& actual, const ColourTriple& expected, float tolerance, const std::string& what)
    {
        EXPECT_NEAR(actual.a, expected.a, tolerance) << what;
        EXPECT_NEAR(actual.b, expected.b, tolerance) << what;
        EXPECT_NEAR(actual.c, expected.c, tolerance) << what;
    }
}

TEST(ColourSpaces, KnownValues)
{
    struct Case
    {
        const char* name;
        ColourConversion conversion;
        ColourTriple in, expected;
        float tolerance;
    };
    // The cases also fix the units: hue is in degrees, studio YCbCr has luma from 16 to 235 with
    // chroma centred on 128, and the JPEG form is centred on 0.5. Greys get hue 0 and saturation
    // 0. Black to Luv and Luv with L 0 are listed because the usual formulas divide by X + 15Y +
    // 3Z and by L, both zero there. Light red checks HSL by hand: (1 + 0.5) / 2 = 0.75 lightness,
    // and 0.5 / (2 - 1.5) = 1 saturation.
    const Case cases[] = {
        { "white to XYZ", rgbToXyz, { 1, 1, 1 }, { 0.950472f, 0.999957f, 1.088978f }, 1.0e-6f },
        { "white to Lab", rgbToLab, { 1, 1, 1 }, { 99.998f, 0.010f, -0.017f }, 1.0e-3f },
        { "red hue", rgbToHsv, { 1, 0, 0 }, { 0, 1, 1 }, 0.0f },
        { "green hue", rgbToHsv, { 0, 1, 0 }, { 120, 1, 1 }, 0.0f },
        { "blue hue", rgbToHsv, { 0, 0, 1 }, { 240, 1, 1 }, 0.0f },
        { "red and green tie goes to red", rgbToHsv, { 1, 1, 0 }, { 60, 1, 1 }, 0.0f },
        { "grey in HSV", rgbToHsv, { 0.4f, 0.4f, 0.4f }, { 0, 0, 0.4f }, 0.0f },
        { "grey in HSL", rgbToHsl, { 0.4f, 0.4f, 0.4f }, { 0, 0, 0.4f }, 0.0f },
        { "grey in HSI", rgbToHsi, { 0.4f, 0.4f, 0.4f }, { 0, 0, 0.4f }, 1.0e-7f },
        { "black in HSI", rgbToHsi, { 0, 0, 0 }, { 0, 0, 0 }, 0.0f },
        { "studio black", yCbCrToRgb, { 16, 128, 128 }, { 0, 0, 0 }, 1.0e-6f },
        { "studio white", yCbCrToRgb, { 235, 128, 128 }, { 1, 1, 1 }, 1.0e-6f },
        { "JPEG mid grey", jpegYCbCrToRgb, { 0.5f, 0.5f, 0.5f }, { 0.5f, 0.5f, 0.5f }, 1.0e-6f },
        { "black to Luv", xyzToLuv, { 0, 0, 0 }, { 0, 0, 0 }, 0.0f },
        { "Luv of L 0", luvToXyz, { 0, 0, 0 }, { 0, 0, 0 }, 0.0f },
        { "Luv of L 0 with chroma", luvToXyz, { 0, 30, -20 }, { 0, 0, 0 }, 0.0f },
        { "reference white to Lab", xyzToLab, { 0.950456f, 1, 1.088754f }, { 100, 0, 0 }, 1.0e-4f },
        { "red to LCh hue", rgbToLch, { 1, 0, 0 }, { 53.24f, 104.58f, 40.0f }, 0.02f },
        { "YIQ of white", rgbToYiq, { 1, 1, 1 }, { 1, 0, 0 }, 1.0e-6f },
        { "HSL of light red", rgbToHsl, { 1, 0.5f, 0.5f }, { 0, 1, 0.75f }, 1.0e-6f },
    };
    for (const Case& c : cases)
        expectTripleNear(convertedBy(c.conversion, c.in), c.expected, c.tolerance, c.name);
}

TEST(ColourSpaces, HuesWrapAroundTheCircle)
{
    // Kept in the same order as the names below, since one index reads both arrays.
    const ColourConversion conversions[] = { hsvToRgb, hslToRgb, hsiToRgb };
    const char* names[] = { "HSV", "HSL", "HSI" };
    // Each given hue differs from its partner by whole turns: -30 + 360 = 330, 390 - 360 = 30 and
    // 720 - 720 = 0.
    const std::pair<float, float> hues[] = { { -30.0f, 330.0f }, { 390.0f, 30.0f }, { 720.0f, 0.0f } };
    for (int k = 0; k < 3; ++k)
        for (const auto& [given, equivalent] : hues)
            expectTripleNear(convertedBy(conversions[k], { given, 0.8f, 0.5f }),
                             convertedBy(conversions[k], { equivalent, 0.8f, 0.5f }), 1.0e-5f,
                             std::string(names[k]) + " hue " + std::to_string(given));

    // A hue that is not a number gives black, not garbage.
    const ColourTriple black = convertedBy(hsvToRgb, { std::numeric_limits<float>::quiet_NaN(), 1, 1 });
    // With saturation and value both 1, a real hue would put at least one channel at 1, so black
    // can only come from the special handling.
    expectTripleNear(black, { 0, 0, 0 }, 0.0f, "NaN hue");
}

TEST(ColourSpaces, PairsRoundTrip)
{
    struct Pair
    {
        const char* name;
        ColourConversion forward, back;
        float tolerance;
    };
    const Pair pairs[] = {
        { "YUV", rgbToYuv, yuvToRgb, 1.0e-5f },        { "YCbCr", rgbToYCbCr, yCbCrToRgb, 1.0e-5f },
        { "JPEG YCbCr", rgbToJpegYCbCr, jpegYCbCrToRgb, 1.0e-5f },
        { "YPbPr", rgbToYPbPr, yPbPrToRgb, 1.0e-5f },  { "YDbDr", rgbToYDbDr, yDbDrToRgb, 1.0e-5f },
        { "YIQ", rgbToYiq, yiqToRgb, 1.0e-5f },        { "HSV", rgbToHsv, hsvToRgb, 1.0e-5f },
        { "HSL", rgbToHsl, hslToRgb, 1.0e-5f },        { "HSI", rgbToHsi, hsiToRgb, 1.0e-5f },
        // The CIE roads go back through the four-decimal sRGB matrix.
        { "Lab", rgbToLab, labToRgb, 2.0e-3f },        { "Luv", rgbToLuv, luvToRgb, 2.0e-3f },
        { "LCh", rgbToLch, lchToRgb, 2.0e-3f },        { "CAT02", rgbToCat02Lms, cat02LmsToRgb, 2.0e-3f },
    };
    // The largest channel is blue, red, a tie of red and green, and then green, which takes the
    // hue formulas through their different branches. None is grey, whose hue would be lost on the
    // way.
    const ColourTriple colours[] = { { 0.2f, 0.5f, 0.9f }, { 0.9f, 0.1f, 0.3f }, { 0.6f, 0.6f, 0.2f }, { 0.05f, 0.3f, 0.1f } };
    for (const Pair& pair : pairs)
        for (const ColourTriple& colour : colours)
        {
            const ColourTriple there = convertedBy(pair.forward, colour);
            expectTripleNear(convertedBy(pair.back, there), colour, pair.tolerance, pair.name);
        }
}

TEST(ColourSpaces, OutOfGamutIsShiftedNotClipped)
{
    // An XYZ colour whose linear blue is -0.1 (linear red 0.3, green 0.2):
    // 0.1 is added to all three before encoding.
    const double lr = 0.3, lg = 0.2, lb = -0.1;
    // The rows are the RGB to XYZ matrix in doubles. The middle one sums to 0.999957, the Y that
    // the white case above expects.
    const double x = 0.41239558896741424 * lr + 0.3575834307637148 * lg + 0.18049264738170157 * lb;
    const double y = 0.21258623078559555 * lr + 0.7151703037034108 * lg + 0.07220049864333623 * lb;
    const double z = 0.019297215491746945 * lr + 0.11918386458084854 * lg + 0.9504971251315798 * lb;
    const ColourTriple rgb = convertedBy(xyzToRgb, { (float) x, (float) y, (float) z });
    // The sRGB curve, a straight line close to zero and a power above it. It gives about 0.665 for
    // 0.4 and 0.584 for 0.3.
    auto encode = [](double c) { return c <= 0.0031306684425005883 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055; };
    // Through the four-decimal matrix the linear values come back close to
    // 0.4, 0.3 and 0.
    EXPECT_NEAR(rgb.a, encode(0.4), 2.0e-3);
    // Clipping blue alone would leave green at linear 0.2 and red at 0.3, which encode far outside
    // this tolerance.
    EXPECT_NEAR(rgb.b, encode(0.3), 2.0e-3);
    EXPECT_NEAR(rgb.c, 0.0, 1.0e-3);

    // A linear 1.2 is encoded above 1 and returned as it is.
    const ColourTriple bright = convertedBy(xyzToRgb, { 0.950456f * 1.2f, 1.2f, 1.088754f * 1.2f });
    // Scaling the reference white by 1.2 brings each linear channel close to 1.2, which encodes to
    // about 1.083. A clamp to 1 would fail here.
    EXPECT_GT(bright.a, 1.0f);
    EXPECT_NEAR(bright.b, encode(1.2), 2.0e-3);
}
