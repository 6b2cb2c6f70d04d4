// Table-driven hue-range adjustment. The adjustment's own arithmetic happens
// only while the tables are built; a pixel costs one conversion each way, its
// look-ups and at most a blend of two ranges.

#include "imaging/colour/SxHueRangeAdjustment.h"

#include "core/SxImageRgbaBytes.h"
#include "imaging/colour/SxPixelColour.h"
#include "imaging/colour/detail/SxHlsTables.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    // Upper hue of each range on the 255-unit circle; the last closes the
    // circle back into the reds.
    constexpr int hueRangeBoundaries[SxHueRangeAdjustment::rangeCount + 1] = { 21, 64, 106, 149, 192, 234, 255 };
    // Index of the boundary at 255. When routeHue gets this far, the hue lies past the last
    // transition and belongs to range 0.
    constexpr int closingBoundary = SxHueRangeAdjustment::rangeCount;

    // A NaN or infinite setting counts as 0, so it leaves its adjustment neutral.
    double hueValueOrZero(double value) noexcept
    {
        return std::isfinite(value) ? value : 0.0;
    }

    // Clamps while the value is still a double, because converting an out-of-range double to int
    // is undefined.
    int hueRangeStep(double value, int low, int high) noexcept
    {
        return (int) std::clamp(std::trunc(value), (double) low, (double) high);
    }

    // The circle has 255 steps, so 250 shifted by 20 is 270 and becomes 15. One correction is
    // enough because buildTables keeps the shift within -254..254: the extremes -254 and 509 land
    // on 1 and 254.
    int hueTableEntry(int v, int shift) noexcept
    {
        int entry = v + shift;
        if (entry < 0)
            entry += 255;
        else if (entry > 255)
            entry -= 255;
        return entry;
    }

    // A negative step scales towards black, any other covers part of the distance to white: v =
    // 100 gives 50 for d = -127 and 177 for d = 127.
    int lightnessTableEntry(int v, int d) noexcept
    {
        const int entry = d < 0 ? v * (d + 255) / 255 : v + (255 - v) * d / 255;
        return entry & 0xff;
    }

    // Scales by 1 + d / 255: -255 removes all saturation, 0 changes nothing and 255 doubles it,
    // with 200 stopping at 255 instead of 400.
    int saturationTableEntry(int v, int d) noexcept
    {
        return std::clamp((d + 255) * v / 255, 0, 255);
    }

    uint8_t hueRangeByte(int value) noexcept
    {
        return (uint8_t) std::clamp(value, 0, 255);
    }

    struct HueRangeHls
    {
        int hue = 0, lightness = 0, saturation = 0;
    };

    HueRangeHls blendHueRanges(const SxHueRangeAdjustment& a, int i, int n, float w, int h, int l, int s) noexcept
    {
        const int hi = a.hueTable[i][h], hn = a.hueTable[n][h];
        HueRangeHls out;
        if (hi - hn < -127 || hi - hn > 127)
            out.hue = (int) ((float) (hn + 255) * w + (float) hi * (1.0f - w)) % 255;
        else
            out.hue = (int) ((float) hn * w + (float) hi * (1.0f - w));
        // w is the share of range n, and the mix is truncated: 100 in range i and 200 in range n
        // at w = 0.25 give 125.
        out.lightness = (int) ((float) a.lightnessTable[n][l] * w + (float) a.lightnessTable[i][l] * (1.0f - w));
        out.saturation = (int) ((float) a.saturationTable[n][s] * w + (float) a.saturationTable[i][s] * (1.0f - w));
        return out;
    }

    // The two levels of the inverse conversion for a lightness and saturation.
    struct HlsLevels
    {
        double m1 = 0.0, m2 = 0.0;
    };

    HlsLevels hlsLevelsOf(int lightness, int saturation) noexcept
    {
        const double l = lightness, s = saturation;
        // 65025 is 255 * 255, so both levels are fractions of 1. For l = 100 and s = 255, m2 is
        // 510 * 100 / 65025 = 0.784 and m1 is 0.784 - 0.784 = 0.
        const double m2 = l < 128.0 ? (s + 255.0) * l / 65025.0 : (l + s - l * s / 255.0) / 255.0;
        return { l / 127.5 - m2, m2 };
    }

    // The three channels read the same curve 85 steps apart, a third of the circle. pixel[0], the
    // alpha, is left as it is.
    void writeHueAsRgb(uint8_t* pixel, const HlsLevels& levels, int hue) noexcept
    {
        pixel[1] = hueRangeByte(hlsHueToChannelRounded(levels.m1, levels.m2, hue + 85.0));
        pixel[2] = hueRangeByte(hlsHueToChannelRounded(levels.m1, levels.m2, hue));
        pixel[3] = hueRangeByte(hlsHueToChannelRounded(levels.m1, levels.m2, hue - 85.0));
    }

    // Returns true once it has written the pixel, which tells the caller to skip the hue
    // conversion.
    bool writeGreyIfUnsaturated(uint8_t* pixel, const HueRangeHls& hls) noexcept
    {
        if (hls.saturation != 0)
            return false;
        pixel[1] = pixel[2] = pixel[3] = hueRangeByte(hls.lightness);
        return true;
    }

    void writeHlsAsRgb(uint8_t* pixel, const HueRangeHls& hls) noexcept
    {
        if (! writeGreyIfUnsaturated(pixel, hls))
            writeHueAsRgb(pixel, hlsLevelsOf(hls.lightness, hls.saturation), hls.hue);
    }

    // Guards the table look-ups. Saturation 0 is left out because writeGreyIfUnsaturated has
    // already dealt with it.
    bool tablesHold(const HueRangeHls& hls) noexcept
    {
        return hls.hue >= 0 && hls.hue < 256 && hls.lightness >= 0 && hls.lightness < 256 && hls.saturation > 0
               && hls.saturation < 256;
    }

    void writeHlsAsRgbByTables(uint8_t* pixel, const HueRangeHls& hls) noexcept
    {
        if (writeGreyIfUnsaturated(pixel, hls))
            return;
        if (tablesHold(hls))
            hlsToRgbByTables(pixel + 1, hls.hue, hls.lightness, hls.saturation);
        else
            writeHueAsRgb(pixel, hlsLevelsOf(hls.lightness, hls.saturation), hls.hue);
    }
}

namespace
{
    // Which range a hue takes its values from, or which two it blends.
    struct HueRoute
    {
        int range = 0;     // without a blend
        int blendFrom = 0; // range i of a transition
        int blendTo = 0;   // range n = i + 1 (range 5's neighbour is range 0)
        float weight = 0.0f;
        bool blends = false;
    };

    // The feather is a percentage of 21 hue steps. Neighbouring transitions are at least 42 steps
    // apart, so up to 100 they do not overlap.
    float featherHalfWidth(double feather) noexcept
    {
        return (float) (hueValueOrZero(feather) / 100.0 * 21.0);
    }

    // Finds the first boundary whose transition ends above the hue, then checks whether the hue is
    // already inside it. With a half width of 10.5, hue 60 stops at boundary 64 (range 1), lies
    // above 53.5 and blends into range 2 with weight (60 - 64 + 10.5) / 21 = 0.31.
    HueRoute routeHue(int h, float halfWidth) noexcept
    {
        int i = 0;
        while (i < closingBoundary && ! ((float) h < (float) hueRangeBoundaries[i] + halfWidth))
            ++i;

        HueRoute route;
        route.range = i == closingBoundary ? 0 : i;
        // The mark at 255 has no transition, as both sides of it belong to range 0. Half widths of
        // 1 or less do not blend.
        if (halfWidth > 1.0f && i < closingBoundary && (float) h > (float) hueRangeBoundaries[i] - halfWidth)
        {
            route.blends = true;
            route.blendFrom = i;
            route.blendTo = (i + 1) % SxHueRangeAdjustment::rangeCount;
            route.weight = (float) (((double) h - hueRangeBoundaries[i] + halfWidth) / (2.0 * halfWidth));
        }
        return route;
    }

    HueRangeHls adjustHls(const SxHueRangeAdjustment& a, const HueRoute& route, int h, int l, int s) noexcept
    {
        if (route.blends)
            return blendHueRanges(a, route.blendFrom, route.blendTo, route.weight, h, l, s);
        return { a.hueTable[route.range][h], a.lightnessTable[route.range][l], a.saturationTable[route.range][s] };
    }
}

// Clears the settings but not the tables, so buildTables must run before applyToPixel reflects the
// change.
void SxHueRangeAdjustment::reset() noexcept
{
    std::fill(std::begin(hueShift), std::end(hueShift), 0.0);
    std::fill(std::begin(lightness), std::end(lightness), 0.0);
    std::fill(std::begin(saturation), std::end(saturation), 0.0);
    feather = 0.0;
}

// Slot 0 of each setting acts on all ranges and slot r + 1 on range r alone; the two are added
// before scaling. A sum of 100 becomes 127 steps of lightness but 255 of saturation, and 30
// degrees of hue become 21 steps.
void SxHueRangeAdjustment::buildTables() noexcept
{
    for (int r = 0; r < rangeCount; ++r)
    {
        const double hueDegrees = hueValueOrZero(hueShift[0]) + hueValueOrZero(hueShift[r + 1]);
        // Whole turns beyond one change nothing on the circle but would take
        // the entries outside it.
        const int shift = (int) std::fmod(std::trunc(std::clamp(hueDegrees * 255.0 / 360.0, -1.0e9, 1.0e9)), 255.0);
        const int lightnessStep =
            hueRangeStep((hueValueOrZero(lightness[0]) + hueValueOrZero(lightness[r + 1])) * 127.0 / 100.0, -255, 255);
        const int saturationStep =
            hueRangeStep((hueValueOrZero(saturation[0]) + hueValueOrZero(saturation[r + 1])) * 255.0 / 100.0, -255, 255);

        for (int v = 0; v < 256; ++v)
        {
            hueTable[r][v] = hueTableEntry(v, shift);
            lightnessTable[r][v] = lightnessTableEntry(v, lightnessStep);
            saturationTable[r][v] = saturationTableEntry(v, saturationStep);
        }
    }
}

// Relies on the tables left by the last buildTables call, but reads feather afresh each time.
void SxHueRangeAdjustment::applyToPixel(uint8_t* pixel) const noexcept
{
    int h = pixel[1], s = pixel[2], l = pixel[3];
    // The variables go in holding red, green and blue and are used afterwards as hue, saturation
    // and lightness. rgbToHlsByTables returns lightness before saturation, so the two calls are
    // not interchangeable.
    rgbToHlsRounded(h, s, l);
    writeHlsAsRgb(pixel, adjustHls(*this, routeHue(h, featherHalfWidth(feather)), h, l, s));
}

void SxHueRangeAdjustment::apply(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination) noexcept
{
    if (! source.isValid() || ! destination.isValid())
        return;
    // Built before the parallel loop, whose rows only read the tables and routes and write their
    // own output.
    buildTables();

    // The route of every hue, found once rather than for every pixel.
    HueRoute routes[256];
    const float halfWidth = featherHalfWidth(feather);
    for (int h = 0; h < 256; ++h)
        routes[h] = routeHue(h, halfWidth);

    const int w = std::min(source.width, destination.width);
    const int height = std::min(source.height, destination.height);
    cv::parallel_for_(cv::Range(0, height), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y)
        {
            const uint8_t* in = source.getRow(y);
            uint8_t* out = destination.getRow(y);
            for (int x = 0; x < w; ++x, in += 4, out += 4)
            {
                int h = 0, l = 0, s = 0;
                rgbToHlsByTables(in[1], in[2], in[3], h, l, s);
                out[0] = in[0];
                writeHlsAsRgbByTables(out, adjustHls(*this, routes[h], h, l, s));
            }
        }
    });
}

// The destination comes first here but second in apply. amount is a fraction: 1 doubles the
// saturation, -1 gives grey.
void adjustSaturationRgba(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float amount) noexcept
{
    SxHueRangeAdjustment adjustment;
    adjustment.saturation[0] = (double) amount * 100.0;
    adjustment.apply(source, destination);
}

void adjustPixelSaturation(uint8_t* pixel, float amount) noexcept
{
    struct CachedSaturation
    {
        SxHueRangeAdjustment adjustment;
        float amount = 0.0f;
        bool built = false;
    };
    // Per thread, so that callers on different threads never rebuild tables
    // another is reading.
    thread_local CachedSaturation cached;

    // built is needed because a first amount of 0 equals the initial value although no tables
    // exist yet. A NaN amount never equals itself, so it rebuilds on every call and acts as 0.
    if (! cached.built || ! (cached.amount == amount))
    {
        cached.adjustment.reset();
        cached.adjustment.saturation[0] = (double) amount * 100.0;
        cached.adjustment.buildTables();
        cached.amount = amount;
        cached.built = true;
    }
    cached.adjustment.applyToPixel(pixel);
}
