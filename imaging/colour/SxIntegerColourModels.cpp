/*
 * Converts single colours between RGB and HSV, HSL or CMYK by overwriting the caller's ints. The
 * hue conversions copy their inputs to locals first, since the results land in the same variables.
 * HSV and HSL share one hue formula on the way in but round differently: HSV goes through lround,
 * HSL adds a half and truncates. The CMYK pair works in integers with a scale of 256.
 */
#include "imaging/colour/SxIntegerColourModels.h"

#include "imaging/colour/SxPixelColour.h"

#include <algorithm>
#include <cmath>

namespace
{
    int integerModelRound(double value) noexcept { return (int) std::lround(value); }

    // The cast drops the fraction, so this rounds to nearest only from 0 up, which holds for the
    // HSL results of channels within 0..255.
    int integerModelHalfUp(double value) noexcept { return (int) (value + 0.5); }

    int integerModelByte(int value) noexcept { return std::clamp(value, 0, 255); }

    double integerModelHueWrapped(double hue) noexcept
    {
        // One turn is enough: the lowest angle from integerModelHue is -60, as for red 255, green
        // 0, blue 255, which becomes 300.
        if (hue < 0.0)
            return hue + 360.0;
        if (hue > 360.0)
            return hue - 360.0;
        return hue;
    }

    // Hue in degrees of a colour whose largest and smallest channels differ.
    double integerModelHue(double red, double green, double blue, double largest, double range) noexcept
    {
        // When two channels tie for largest, both formulas give the same angle once wrapped: 255,
        // 255, 0 is 60 by the red one and -60 + 120 by the green one.
        if (red == largest)
            return 60.0 * (green - blue) / range;
        if (green == largest)
            return 60.0 * (blue - red) / range + 120.0;
        return 60.0 * (red - green) / range + 240.0;
    }
}

void rgbToHsvInt(int& redToHue, int& greenToSaturation, int& blueToValue) noexcept
{
    const double red = redToHue, green = greenToSaturation, blue = blueToValue;
    const double largest = std::max({ red, green, blue });
    const double smallest = std::min({ red, green, blue });
    const double range = largest - smallest;

    const int value = integerModelRound(largest);
    // Black has no largest channel to divide by, so it is given saturation 0 directly.
    const int saturation = largest == 0.0 ? 0 : integerModelRound(range / largest * 255.0);
    int hue = 0;
    // For byte channels the smallest non-zero saturation is 1 / 255 x 255 = 1, so passing this
    // test also means range is not 0 and the hue division is defined.
    if (saturation != 0)
    {
        hue = integerModelRound(integerModelHueWrapped(integerModelHue(red, green, blue, largest, range)));
        // Red 255, green 0, blue 1 has hue 359.76, which rounds to 360 and must fold to 0 to stay
        // within 0..359.
        if (hue == 360)
            hue = 0;
    }
    redToHue = hue;
    greenToSaturation = saturation;
    blueToValue = value;
}

void hsvToRgbInt(int& hueToRed, int& saturationToGreen, int& valueToBlue) noexcept
{
    const int value = valueToBlue;
    if (saturationToGreen == 0)
    {
        hueToRed = saturationToGreen = valueToBlue = value;
        return;
    }
    // The second remainder handles negative hues: -30 becomes 330. The result is at most 359, so
    // sextant stays within 0..5.
    const double hue = (double) (((hueToRed % 360) + 360) % 360);
    const double sextantPosition = hue / 60.0;
    const int sextant = (int) std::floor(sextantPosition);
    const double fraction = sextantPosition - sextant;
    const double v = value / 255.0;
    const double s = saturationToGreen / 255.0;

    const int p = integerModelRound((1.0 - s) * v * 255.0);
    // Hue 90, saturation 255, value 200 lies halfway through sextant 1: p is 0, q is 100 and w is
    // 200, giving R, G, B 100, 200, 0.
    const int q = integerModelRound((1.0 - fraction * s) * v * 255.0);
    const int t = integerModelRound((1.0 - (1.0 - fraction) * s) * v * 255.0);
    const int w = integerModelRound(v * 255.0);

    // These starting values are the answer for sextant 5, which the switch leaves to its default.
    int red = w, green = p, blue = q;
    switch (sextant)
    {
        case 0: red = w; green = t; blue = p; break;
        case 1: red = q; green = w; blue = p; break;
        case 2: red = p; green = w; blue = t; break;
        case 3: red = p; green = q; blue = w; break;
        case 4: red = t; green = p; blue = w; break;
        default: break;
    }
    hueToRed = red;
    saturationToGreen = green;
    valueToBlue = blue;
}

void rgbToHslInt(int& redToHue, int& greenToSaturation, int& blueToLightness) noexcept
{
    const double red = redToHue, green = greenToSaturation, blue = blueToLightness;
    const double largest = std::max({ red, green, blue });
    const double smallest = std::min({ red, green, blue });
    const double lightness = (largest + smallest) * 0.5;

    double hue = 0.0, saturation = 0.0;
    if (largest != smallest)
    {
        const double range = largest - smallest;
        // The upper half measures the room left towards white: 200, 100, 100 has lightness 150 and
        // divisor 211, so saturation 121. With 511 rather than 510 the divisor is at least 2 for
        // unequal bytes.
        const double divisor = lightness < 128.0 ? largest + smallest : 511.0 - largest - smallest;
        saturation = range * 255.0 / divisor;
        hue = integerModelHueWrapped(integerModelHue(red, green, blue, largest, range));
    }
    redToHue = integerModelHalfUp(hue);
    greenToSaturation = integerModelHalfUp(saturation);
    blueToLightness = integerModelHalfUp(lightness);
}

void hslToRgbInt(int& hueToRed, int& saturationToGreen, int& lightnessToBlue) noexcept
{
    const double lightness = lightnessToBlue;
    if (saturationToGreen == 0)
    {
        hueToRed = saturationToGreen = lightnessToBlue;
        return;
    }
    const double hue = hueToRed;
    const double saturation = saturationToGreen;
    const double m2 = lightness < 128.0 ? lightness * (255.0 + saturation) / 65025.0
                                        : (lightness + saturation - lightness * saturation / 255.0) / 255.0;
    // m1 and m2 are the lowest and highest channel levels on a 0..1 scale, with lightness / 255
    // midway between. Lightness 100 at saturation 255 gives m2 = 0.784 and m1 = 0.
    const double m1 = lightness / 127.5 - m2;
    hueToRed = hueToChannel360(m1, m2, hue + 120.0);
    saturationToGreen = hueToChannel360(m1, m2, hue);
    lightnessToBlue = hueToChannel360(m1, m2, hue - 120.0);
}

int rgbLightnessInt(int red, int green, int blue) noexcept
{
    return integerModelRound((std::max({ red, green, blue }) + std::min({ red, green, blue })) * 0.5);
}

void cmykToRgbInt(int& cyanToRed, int& magentaToGreen, int& yellowToBlue, int black) noexcept
{
    const int remaining = 256 - black;
    // Ink is scaled into what black leaves free, then black is added: cyan 128 with black 64 gives
    // 96 + 64 = 160, so red 95.
    for (int* channel : { &cyanToRed, &magentaToGreen, &yellowToBlue })
        *channel = integerModelByte(black != 0 ? 255 - (((*channel * remaining) >> 8) + black) : 255 - *channel);
}

void rgbToCmykInt(int& redToCyan, int& greenToMagenta, int& blueToYellow, int& pullOutToBlack) noexcept
{
    redToCyan = 255 - redToCyan;
    greenToMagenta = 255 - greenToMagenta;
    blueToYellow = 255 - blueToYellow;
    if (pullOutToBlack == 0)
        return;

    const int pullOut = std::clamp(pullOutToBlack, 0, 100);
    // Including 255 in the minimum keeps black at 255 or less, so the divisor 256 - black below
    // cannot reach 0.
    const int black = pullOut * std::min({ redToCyan, greenToMagenta, blueToYellow, 255 }) / 100;
    // Dividing by the share black leaves free reverses the scaling in cmykToRgbInt, apart from
    // truncation. Inks 100, 150, 200 at 50 percent give black 50 and inks 62, 124, 186.
    for (int* channel : { &redToCyan, &greenToMagenta, &blueToYellow })
        *channel = ((*channel - black) * 256) / (256 - black);
    pullOutToBlack = black;
}
