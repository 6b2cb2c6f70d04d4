/*
 * Converts single pixels between RGB and HLS and applies two grey operations. Both forward
 * conversions take their hue from hueRatio, and both 255-unit inverse ones read the curve in
 * channelFraction; they differ in precision and in whether the last step truncates or rounds, so a
 * change to either helper reaches both. hueToChannel360 repeats that curve in degrees. The overlay
 * and the grey mix work in bytes and leave HLS out.
 */
#include "SxPixelColour.h"

#include "core/SxImageRgbaBytes.h"
#include "core/SxPixelOps.h"

#include <algorithm>

namespace
{
    constexpr double sextant = 42.5;

    uint8_t redOf(uint32_t colour) noexcept { return (uint8_t) (colour >> 8); }
    uint8_t greenOf(uint32_t colour) noexcept { return (uint8_t) (colour >> 16); }
    uint8_t blueOf(uint32_t colour) noexcept { return (uint8_t) (colour >> 24); }

    uint32_t packBytes(const uint8_t* p) noexcept
    {
        return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
    }

    void unpackBytes(uint32_t colour, uint8_t* p) noexcept
    {
        p[0] = (uint8_t) colour;
        p[1] = redOf(colour);
        p[2] = greenOf(colour);
        p[3] = blueOf(colour);
    }

    int clampByte(int v) noexcept { return std::clamp(v, 0, 255); }

    uint8_t truncClampFloat(float v) noexcept { return SxOverRule::truncToByte(v); }

    // The hue ratio of the forward conversion, before scaling to the circle:
    // red wins a tie for the largest channel, then green.
    double hueRatio(int r, int g, int b, int mx, double d) noexcept
    {
        // The order of these tests settles ties: with R and G both largest, the red branch gives
        // (g - b) / d = 1, the same point the green branch reaches as -1 + 2.
        if (r == mx)
            return (g - b) / d;
        if (g == mx)
            return (b - r) / d + 2.0;
        return (r - g) / d + 4.0;
    }

    double wrapHue255(double h) noexcept
    {
        // One turn is enough because callers shift a hue of 0..255 by at most 85. Exactly 255
        // stays 255, which gives the lower level.
        if (h > 255.0)
            return h - 255.0;
        if (h < 0.0)
            return h + 255.0;
        return h;
    }

    // One channel's curve round the circle: up from m1 to m2, level, down again, then m1 for the
    // last third. Red, green and blue read this same curve 85 units apart.
    double channelFraction(double m1, double m2, double h) noexcept
    {
        h = wrapHue255(h);
        if (h < sextant)
            return m1 + (m2 - m1) * h / sextant;
        if (h < 127.5)
            return m2;
        if (h < 170.0)
            return m1 + (m2 - m1) * (170.0 - h) / sextant;
        return m1;
    }

    uint8_t toChannelByte(double fraction) noexcept
    {
        const double v = fraction * 255.0;
        // Written as a negation so that a NaN also ends here as 0 instead of reaching the integer
        // cast, where it would be undefined.
        if (! (v > 0.0))
            return 0;
        return v >= 255.0 ? 255 : (uint8_t) (int) v;
    }
}

void rgbToHlsPixel(uint8_t* pixel) noexcept
{
    const int r = pixel[1], g = pixel[2], b = pixel[3];
    const int mx = std::max({ r, g, b });
    const int mn = std::min({ r, g, b });
    const float lightness = (float) (mx + mn) * 0.5f;

    double hue = 0.0, saturation = 0.0;
    if (mx != mn)
    {
        const double d = mx - mn;
        // Equal channels never get here, so neither divisor can be 0: the light one is at least
        // 511 - 255 - 254 = 2. For (200, 100, 50), d is 150 and q is 250, giving saturation 153;
        // the hue is 50 / 150 x 42.5 = 14.17, stored as 14.
        const double q = lightness < 128.0f ? (double) (mx + mn) : (double) (511 - mx - mn);
        saturation = d * 255.0 / q;
        hue = hueRatio(r, g, b, mx, d) * sextant;
        if (hue < 0.0)
            hue += 255.0;
        else if (hue > 255.0)
            hue -= 255.0;
    }

    pixel[1] = (uint8_t) (int) hue;
    pixel[2] = (uint8_t) (int) lightness;
    pixel[3] = (uint8_t) std::min(255, (int) saturation);
}

void hlsToRgbPixel(uint8_t* pixel) noexcept
{
    const double h = pixel[1], l = pixel[2], s = pixel[3];
    if (s == 0.0)
    {
        pixel[1] = pixel[2] = pixel[3] = (uint8_t) l;
        return;
    }

    // m2 is the channel's upper level and m1 the lower, both as fractions of 1, placed so that
    // they average to the lightness. Truncation makes the round trip lossy: hue 14, lightness 125,
    // saturation 153 returns green as 99 where (200, 100, 50) went in.
    const double m2 = l < 128.0 ? (s + 255.0) * l / 65025.0 : (l + s - l * s / 255.0) / 255.0;
    const double m1 = l / 127.5 - m2;
    pixel[1] = (uint8_t) hlsHueToChannel(m1, m2, h + 85.0);
    pixel[2] = (uint8_t) hlsHueToChannel(m1, m2, h);
    pixel[3] = (uint8_t) hlsHueToChannel(m1, m2, h - 85.0);
}

int hlsHueToChannel(double m1, double m2, double hue) noexcept
{
    return toChannelByte(channelFraction(m1, m2, hue));
}

int pixelLightness(uint32_t colour) noexcept
{
    const int r = redOf(colour), g = greenOf(colour), b = blueOf(colour);
    return (std::max({ r, g, b }) + std::min({ r, g, b })) / 2;
}

void rgbToHlsRounded(int& redToHue, int& greenToSaturation, int& blueToLightness) noexcept
{
    const int r = redToHue, g = greenToSaturation, b = blueToLightness;
    const int mx = std::max({ r, g, b });
    const int mn = std::min({ r, g, b });
    const float lightness = (float) (mx + mn) * 0.5f;

    float hue = 0.0f, saturation = 0.0f;
    if (mx != mn)
    {
        const double d = mx - mn;
        const double q = lightness < 128.0f ? (double) (mx + mn) : (double) (511 - mx - mn);
        saturation = (float) (d * 255.0 / q);
        const float ratio = (float) hueRatio(r, g, b, mx, d);
        hue = ratio * 42.5f;
        if (hue < 0.0f)
            hue += 255.0f;
        else if (hue > 255.0f)
            hue -= 255.0f;
    }

    // Adding a half before the cast rounds these non-negative values. A hue just below the wrap
    // becomes 255 and not 0: (255, 0, 1) gives 254.83, so 255.
    redToHue = (int) (hue + 0.5f);
    greenToSaturation = (int) (saturation + 0.5f);
    blueToLightness = (int) (lightness + 0.5f);
}

int hlsHueToChannelRounded(double m1, double m2, double hue) noexcept
{
    // Nothing is clamped here; the result stays within 0..255 only while m1 and m2 lie in 0..1.
    return (int) ((float) channelFraction(m1, m2, hue) * 255.0f + 0.5f);
}

int hueToChannel360(double m1, double m2, double h) noexcept
{
    if (h > 360.0)
        h -= 360.0;
    else if (h < 0.0)
        h += 360.0;

    double v = m1;
    if (h < 60.0)
        v = m1 + (m2 - m1) * h / 60.0;
    else if (h < 180.0)
        v = m2;
    else if (h < 240.0)
        v = m1 + (m2 - m1) * (240.0 - h) / 60.0;
    return (int) ((float) v * 255.0f + 0.5f);
}

void overlayGrayOnPixel(uint8_t* destination, uint32_t colour, uint8_t grey) noexcept
{
    uint8_t blended[4];
    unpackBytes(colour, blended);
    const int g = grey;
    // Starts at 1 so the colour's alpha reaches the compositing unchanged. With grey 128 a channel
    // of 100 stays 100 (25600 / 255); with grey 64 a channel of 200 drops to 173.
    for (int c = 1; c <= 3; ++c)
    {
        const int base = blended[c];
        const int v = base < 128 ? 2 * g * base / 255 : 255 - 2 * (255 - g) * (255 - base) / 255;
        blended[c] = (uint8_t) clampByte(v);
    }
    compositePixelOver(destination, packBytes(blended));
}

void mixChannelsToGray(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float redWeight,
                       float greenWeight, float blueWeight, float amount, const SxRect* rect) noexcept
{
    if (destination.pixels == nullptr || destination.width <= 0 || destination.height <= 0)
        return;

    SxRect region = SxRect::forImage(destination.width, destination.height);
    if (rect != nullptr && ! rect->isNull())
    {
        // A rectangle that misses the image writes nothing (intersect would
        // collapse it onto the nearest edge instead).
        if (! rect->overlaps(region))
            return;
        region = *rect;
    }
    // The span's right and bottom are inclusive, as the loops below rely on. Only the destination
    // bounds the clipping, while the source is read at the same coordinates.
    const SxPixelSpan span = clipRectToImage(region, destination.width, destination.height);
    if (span.isEmpty())
        return;

    const float keep = 1.0f - amount;
    for (int y = span.top; y <= span.bottom; ++y)
    {
        for (int x = span.left; x <= span.right; ++x)
        {
            // The whole pixel is copied before anything is written, and each output depends only
            // on its own position, which is what lets source and destination be one image.
            uint8_t p[4];
            unpackBytes(source.getPixel(x, y), p);
            // Grey is cut to a byte before the mix, so weights adding up to more than 1 saturate
            // here first. At amount 0.5, a channel of 200 with grey 100 becomes 150.
            const float grey = (float) truncClampFloat((float) p[1] * redWeight + (float) p[2] * greenWeight
                                                       + (float) p[3] * blueWeight);
            for (int c = 1; c <= 3; ++c)
                p[c] = truncClampFloat((float) p[c] * keep + grey * amount);
            p[0] = truncClampFloat((float) p[0] * keep + (float) p[0] * amount);
            destination.setPixel(packBytes(p), x, y);
        }
    }
}
