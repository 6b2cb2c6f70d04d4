/*
 * Turns the accumulator plane into the final red, green and blue bytes. writeLocalContrastOutput
 * checks the sizes and then, row by row in bands, either writes grey directly or sends each pixel
 * through restoreColour. That function derives the new luminance and picks plain grey, the
 * chromaticity path (keepChromaticity with chromaticityGamutLimit) or the offset path
 * (scaleOffsets), with a dark fade last where the method asks for it. A pixel depends only on its
 * own source bytes and accumulator value, so the bands need no order among themselves.
 */
#include "imaging/tone/detail/SxLuminanceRestoration.h"

#include "core/SxImageRgbaBytes.h"
#include "imaging/raster/SxParallelBands.h"
#include "imaging/tone/detail/LocalContrastSettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace luminanceRestorationDetail
{
    constexpr float whiteX = 0.3128f;
    constexpr float whiteY = 0.329f;
    constexpr int lowestAccumulator = -16320; // luminance 0
    // (16448 + 16320) / 128 = 256, the first value past a byte; 16447 still shifts down to 255 in
    // greyByte.
    constexpr int brightestGreyAccumulator = 16448;

    enum class LimitingChannel
    {
        red,
        green,
        blue
    };

    enum RestorationMethod
    {
        desaturateToWhite = 0,
        desaturateToWhiteDarkFade = 1,
        lowerToLimit = 2,
        lowerToLimitDarkFade = 3,
        greyOnly = 4,
        scaledOffsets = 5,
        scaledOffsetsDarkFade = 6,
        scaledOffsetsBrightFade = 7,
        scaledOffsetsBothFades = 8
    };

    struct Xyz
    {
        float x, y, z;
    };

    Xyz rgbToXyz(int r, int g, int b) noexcept
    {
        return { 0.412453f * (float) r + 0.357580f * (float) g + 0.180423f * (float) b,
                 0.212671f * (float) r + 0.715160f * (float) g + 0.072169f * (float) b,
                 0.019334f * (float) r + 0.119193f * (float) g + 0.950227f * (float) b };
    }

    uint8_t roundedChannel(float value) noexcept
    {
        // Clamping comes before the cast so that the byte conversion stays in range; a NaN fails
        // the first comparison and gives 0.
        const float v = std::trunc(value + 0.5f);
        return (uint8_t) (v > 0.0f ? (v < 255.0f ? v : 255.0f) : 0.0f);
    }

    uint8_t truncatedChannel(double value) noexcept
    {
        return (uint8_t) (value > 0.0 ? (value < 255.0 ? (int) value : 255) : 0);
    }

    void xyzToRgb(float x, float y, float z, uint8_t* rgb) noexcept
    {
        rgb[0] = roundedChannel(3.240479f * x - 1.53715f * y - 0.498535f * z);
        rgb[1] = roundedChannel(-0.969256f * x + 1.876992f * y + 0.041556f * z);
        rgb[2] = roundedChannel(0.055648f * x - 0.204043f * y + 1.057311f * z);
    }

    LimitingChannel limitingChannel(float x, float y) noexcept
    {
        // Three rays from the white point split the plane: one up and right with slope 1.65 (red
        // below, green above), one steeply down (blue left, red right) and the horizontal to the
        // left (green above, blue below). So (0.4, 0.4) is red and (0.2, 0.2) blue.
        const float e = y - whiteY, d = x - whiteX;
        if (y > whiteY)
            return x > whiteX && e < d * 0.176247f / 0.106519f ? LimitingChannel::red : LimitingChannel::green;
        return e * 0.008146f / -0.174805f > d ? LimitingChannel::blue : LimitingChannel::red;
    }

    // The limiting channel's value at luminance 1 for this chromaticity.
    float channelPerLuminance(LimitingChannel channel, float x, float y) noexcept
    {
        // At Y = 1, X is x / y and Z is z / y, so each case is that channel's row in xyzToRgb; the
        // coefficients must stay equal to those there. A y of 0 gives a non-finite result, which
        // chromaticityGamutLimit catches.
        const float z = 1.0f - x - y;
        switch (channel)
        {
            case LimitingChannel::red:
                return 3.240479f * x / y - 1.53715f - 0.498535f * z / y;
            case LimitingChannel::green:
                return 1.876992f - 0.969256f * x / y + 0.041556f * z / y;
            case LimitingChannel::blue:
                break;
        }
        return 1.057311f * z / y + 0.055648f * x / y - 0.204043f;
    }

    // Moves (x, y) along the line to the white point until the channel is
    // 255 at the luminance whose reciprocal share is k = 255 / b.
    void moveTowardWhite(LimitingChannel channel, float k, float& x, float& y) noexcept
    {
        // The slope below would divide by zero here.
        if (y == whiteY)
        {
            // The line is the row of the white point itself: only x moves.
            switch (channel)
            {
                case LimitingChannel::red:
                    x = (y * (k + 1.53715f - 0.498535f) + 0.498535f) / 3.739014f;
                    return;
                case LimitingChannel::green:
                    x = (0.041556f + y * (1.876992f - 0.041556f - k)) / 1.010812f;
                    return;
                case LimitingChannel::blue:
                    x = (1.057311f - y * (k + 0.204043f + 1.057311f)) / 1.001663f;
                    return;
            }
        }
        // Setting the channel's value per luminance to k and replacing x by x + (newY - y) * s
        // leaves one linear equation in newY. 3.739014 is 3.240479 + 0.498535, because z = 1 - x -
        // y folds into the x term.
        const float s = (whiteX - x) / (whiteY - y);
        float newY = 0.0f;
        switch (channel)
        {
            case LimitingChannel::red:
                newY = (3.739014f * x - 3.739014f * s * y - 0.498535f) / (k - 3.739014f * s + 1.53715f - 0.498535f);
                break;
            case LimitingChannel::green:
                newY = (1.010812f * s * y - 1.010812f * x + 0.041556f) / (k + 1.010812f * s - 1.876992f + 0.041556f);
                break;
            case LimitingChannel::blue:
                newY = (1.001663f * s * y - 1.001663f * x + 1.057311f) / (k + 1.001663f * s + 0.204043f + 1.057311f);
                break;
        }
        // x needs the old y, so it is updated first.
        x = x + (newY - y) * s;
        y = newY;
    }

    bool isNearlyBlack(int r, int g, int b) noexcept
    {
        // Pixels that fail this test have a truncated luminance of at least 1: (6, 0, 0) gives
        // 1.28, (0, 2, 0) 1.43 and (0, 0, 15) 1.08. keepChromaticity divides by that luminance, so
        // lowering these limits could make it divide by zero.
        return r < 5.20209854658134 && g < 1.898288494882264 && b < 14.356364921226566;
    }

    bool fadesDarkPixels(int method) noexcept
    {
        return method == desaturateToWhiteDarkFade || method == lowerToLimitDarkFade || method == scaledOffsetsDarkFade
               || method == scaledOffsetsBothFades;
    }

    // Methods 0 to 3: the source's XYZ scaled to the new luminance e.
    void keepChromaticity(int method, int e, const uint8_t* rgb, uint8_t* out) noexcept
    {
        const Xyz source = rgbToXyz(rgb[0], rgb[1], rgb[2]);
        const int xv = (int) source.x, yv = (int) source.y, zv = (int) source.z;
        int b = std::max(e, 0);
        float newX = 0.0f, newZ = 0.0f;
        bool chromaticityChanged = false;
        // Only brightening can push a channel past 255, so darker or equal results skip the gamut
        // limit.
        if (yv < e)
        {
            const float sum = (float) (xv + yv + zv);
            float x = (float) xv / sum, y = (float) yv / sum;
            const float oldX = x, oldY = y;
            const bool desaturate = method == desaturateToWhite || method == desaturateToWhiteDarkFade;
            chromaticityGamutLimit(x, y, b, desaturate);
            chromaticityChanged = x != oldX || y != oldY;
            if (chromaticityChanged)
            {
                newX = std::trunc((float) b * x / y);
                newZ = std::trunc((1.0f - x - y) * (float) b / y);
            }
        }
        if (! chromaticityChanged)
        {
            // Uses b, not e, because the gamut limit may have lowered it: xv = 120, yv = 100 and b
            // = 130 give 156.
            newX = (float) (xv * b / yv);
            newZ = (float) (zv * b / yv);
        }
        xyzToRgb(newX, (float) b, newZ, out);
    }

    // Methods 5 to 8: the channel offsets around the source's grey, scaled
    // about the new grey g so that no channel leaves 0..255.
    void scaleOffsets(int method, int g, const uint8_t* rgb, uint8_t* out) noexcept
    {
        const int yv = (int) rgbToXyz(rgb[0], rgb[1], rgb[2]).y;
        const int d[3] = { rgb[0] - yv, rgb[1] - yv, rgb[2] - yv };
        const int a = std::abs(std::min({ d[0], d[1], d[2] }));
        const int most = std::max({ d[0], d[1], d[2] });
        // The largest scale that fits at the new grey divided by the largest at the old one, both
        // multiplied by a * most to stay in integers; the + 1 avoids a zero divisor. For (200,
        // 100, 50), yv = 117, a = 67 and most = 83; g = 150 gives 7035 / 9247 = 0.761 and the
        // result (213, 137, 99).
        const double c = (double) std::min((255 - g) * a, g * most) / (double) (std::min(a * (255 - yv), most * yv) + 1);
        double channels[3];
        for (int i = 0; i < 3; ++i)
            channels[i] = std::trunc((double) d[i] * c + (double) g);
        if (method == scaledOffsetsBrightFade || method == scaledOffsetsBothFades)
        {
            const float share = (float) (rgb[0] + rgb[1] + rgb[2]) / 765.0f;
            // The eighth power confines the fade to bright pixels: a share of 0.5 gives 0.004, 0.9
            // gives 0.43.
            const float share8 = std::pow(share, 8.0f);
            for (double& channel : channels)
                channel = std::trunc(channel * (double) (1.0f - share8) + (double) g * (double) share8);
        }
        for (int i = 0; i < 3; ++i)
            out[i] = truncatedChannel(channels[i]);
    }

    void fadeDarkToward(int luminance, const uint8_t* rgb, uint8_t* out) noexcept
    {
        const int brightest = std::max({ rgb[0], rgb[1], rgb[2] });
        if (brightest >= 127)
            return;
        // Measured on the source pixel, not the result: a brightest channel of 126 gives t = 0.13,
        // 50 gives 0.52.
        const float t = std::pow((float) (255 - brightest) / 255.0f, 3.0f);
        for (int i = 0; i < 3; ++i)
            out[i] = truncatedChannel((double) ((float) out[i] * (1.0f - t) + (float) luminance * t));
    }

    void restoreColour(int method, int q, const uint8_t* rgb, uint8_t* out) noexcept
    {
        // e can run from -128 to 383 over the 16-bit range. keepChromaticity takes it unclamped
        // and limits it itself, while the other paths use the clamped luminance.
        const int e = (q - lowestAccumulator) / 128;
        const int luminance = e >= 0 ? std::min(e, 255) : 0;
        if (method == greyOnly || (rgb[0] == rgb[1] && rgb[1] == rgb[2]) || isNearlyBlack(rgb[0], rgb[1], rgb[2]))
        {
            std::memset(out, luminance, 3);
            return;
        }
        std::memcpy(out, rgb, 3);
        if (method >= desaturateToWhite && method <= lowerToLimitDarkFade)
            keepChromaticity(method, e, rgb, out);
        else if (method >= scaledOffsets && method <= scaledOffsetsBothFades)
            scaleOffsets(method, luminance, rgb, out);
        if (fadesDarkPixels(method))
            fadeDarkToward(luminance, rgb, out);
    }

    uint8_t greyByte(int q) noexcept
    {
        if (q < lowestAccumulator)
            return 0;
        if (q >= brightestGreyAccumulator)
            return 255;
        return (uint8_t) ((q - lowestAccumulator) >> 7);
    }

    void writeGreyRow(const LocalContrastSettings& settings, const int16_t* q, uint8_t* row, int width) noexcept
    {
        for (int x = 0; x < width; ++x)
        {
            uint8_t* pixel = row + (size_t) x * 4 + 1;
            if (settings.twoByteGreyOutput)
            {
                // 256 steps per luminance unit: q = 0 gives 32640, stored as 127 in red and green
                // and 128 in blue.
                const int wide = std::clamp(2 * (int) q[x] + 32640, 0, 65535);
                pixel[0] = pixel[1] = (uint8_t) (wide >> 8);
                pixel[2] = (uint8_t) (wide & 0xff);
            }
            else
                std::memset(pixel, greyByte(q[x]), 3);
        }
    }
}

int chromaticityGamutLimit(float& x, float& y, int& b, bool desaturate) noexcept
{
    using namespace luminanceRestorationDetail;
    const LimitingChannel channel = limitingChannel(x, y);
    const float perLuminance = channelPerLuminance(channel, x, y);
    const float limit = 255.0f / perLuminance;
    // Written as a negated comparison so that NaN is caught as well as zero and negative values.
    if (! (perLuminance > 0.0f) || ! std::isfinite(perLuminance) || ! std::isfinite(limit))
    {
        x = whiteX;
        y = whiteY;
        return b;
    }
    if (limit >= (float) b)
        return 0;
    const int largest = (int) limit;
    if (! desaturate)
    {
        b = largest;
        return 0;
    }
    // Taken before b is clamped, so b = 300 with a limit of 180 answers 120.
    const int excess = b - largest;
    if (b >= 255)
    {
        x = whiteX;
        y = whiteY;
        b = 255;
        return excess;
    }
    // b is at least 1 here, since it exceeds a positive limit, so the division holds.
    moveTowardWhite(channel, 255.0f / (float) b, x, y);
    return excess;
}

void writeLocalContrastOutput(const LocalContrastSettings& settings, const LocalContrastPlanes& planes,
                              const SxImageRgbaBytes& source, SxImageRgbaBytes& destination)
{
    using namespace luminanceRestorationDetail;
    const int width = planes.width, height = planes.height;
    if (width <= 0 || height <= 0 || source.width != width || source.height != height
        || destination.width != width || destination.height != height || source.pixels == nullptr
        || destination.pixels == nullptr || planes.accumulator.size() != (size_t) width * (size_t) height)
        return;
    const bool grey = settings.greyMode != LocalContrastSettings::colourInColourOut;
    if (grey && settings.clippingDiagnostic && ! settings.twoByteGreyOutput)
        return;
    forEachBand(height, (double) width * 40.0, [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
        {
            const int16_t* q = planes.accumulator.data() + (size_t) y * (size_t) width;
            uint8_t* out = destination.getRow(y);
            if (grey)
            {
                writeGreyRow(settings, q, out, width);
                continue;
            }
            const uint8_t* in = source.getRow(y);
            for (int x = 0; x < width; ++x)
            {
                // A separate buffer is needed because the destination may be the source:
                // restoreColour reads the source bytes again after it has started writing its
                // output.
                uint8_t rgb[3];
                restoreColour(settings.colourMethod, q[x], in + (size_t) x * 4 + 1, rgb);
                std::memcpy(out + (size_t) x * 4 + 1, rgb, 3);
            }
        }
    });
}
