// Table-driven hue-range adjustment. Powers and divisions happen only while
// the tables are built; a pixel costs one conversion each way, its look-ups
// and at most a blend of two ranges.

#include "imaging/effects/SxHueRangeAdjustment.h"

#include "core/SxImageRgbaBytes.h"
#include "imaging/effects/SxPixelColour.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <cmath>

namespace
{
    // Upper hue of each range on the 255-unit circle; the last closes the
    // circle back into the reds.
    constexpr int hueRangeBoundaries[SxHueRangeAdjustment::rangeCount + 1] = { 21, 64, 106, 149, 192, 234, 255 };
    // The index where the search in applyToPixel stops. It is not a seventh range: hues at or past
    // 234, with no feather, end here and share range 0 with the hues below 21.
    constexpr int closingBoundary = SxHueRangeAdjustment::rangeCount;

    double hueValueOrZero(double value) noexcept
    {
        // A NaN would pass through std::clamp unchanged and then be converted to int, so
        // non-finite settings count as no adjustment.
        return std::isfinite(value) ? value : 0.0;
    }

    int hueRangeStep(double value, int low, int high) noexcept
    {
        // Truncates toward zero before limiting, so 63.5 becomes 63 and -63.5 becomes -63.
        return (int) std::clamp(std::trunc(value), (double) low, (double) high);
    }

    int hueTableEntry(int v, int shift) noexcept
    {
        // One correction is enough because buildTables keeps the shift within -254 to 254: 250
        // shifted by 85 is 335, which wraps to 80. An entry of exactly 255 is kept and not folded
        // to 0.
        int entry = v + shift;
        if (entry < 0)
            entry += 255;
        else if (entry > 255)
            entry -= 255;
        return entry;
    }

    int lightnessTableEntry(int v, int d) noexcept
    {
        // Negative steps scale toward black and positive ones close part of the gap to white. For
        // v = 100, a step of -63 gives 75 and a step of 63 gives 138.
        const int entry = d < 0 ? v * (d + 255) / 255 : v + (255 - v) * d / 255;
        return entry & 0xff;
    }

    int saturationTableEntry(int v, int d) noexcept
    {
        // A step of 0 keeps the value, -255 removes all saturation and 255 doubles it up to the
        // limit of 255. For v = 100, a step of 127 gives 149.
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

    // Mixes the table results of range i and its upper neighbour n, where w is the share of n. The
    // tables must have been built, and h, l and s must be valid indices from 0 to 255.
    HueRangeHls blendHueRanges(const SxHueRangeAdjustment& a, int i, int n, float w, int h, int l, int s) noexcept
    {
        const int hi = a.hueTable[i][h], hn = a.hueTable[n][h];
        HueRangeHls out;
        // Hues 250 and 10 are close on the circle but far apart as numbers. Adding 255 to n's hue
        // mixes them at half weight to 257, and the remainder brings that back to 2; a plain
        // average would give 130, on the opposite side.
        if (hi - hn < -127 || hi - hn > 127)
            out.hue = (int) ((float) (hn + 255) * w + (float) hi * (1.0f - w)) % 255;
        else
            out.hue = (int) ((float) hn * w + (float) hi * (1.0f - w));
        out.lightness = (int) ((float) a.lightnessTable[n][l] * w + (float) a.lightnessTable[i][l] * (1.0f - w));
        out.saturation = (int) ((float) a.saturationTable[n][s] * w + (float) a.saturationTable[i][s] * (1.0f - w));
        return out;
    }

    void writeHlsAsRgb(uint8_t* pixel, const HueRangeHls& hls) noexcept
    {
        // Without saturation the hue has no meaning, so the three colour bytes take the lightness.
        // Byte 0 of the pixel is left alone on both paths.
        if (hls.saturation == 0)
        {
            pixel[1] = pixel[2] = pixel[3] = hueRangeByte(hls.lightness);
            return;
        }
        const double l = hls.lightness, s = hls.saturation;
        // m2 and m1 are the upper and lower channel levels as fractions of 1. Lightness 100 with
        // saturation 149 gives about 0.621 and 0.163; the three channels then differ just in where
        // they sample the hue circle, 85 units or a third of a turn apart.
        const double m2 = l < 128.0 ? (s + 255.0) * l / 65025.0 : (l + s - l * s / 255.0) / 255.0;
        const double m1 = l / 127.5 - m2;
        pixel[1] = hueRangeByte(hlsHueToChannelRounded(m1, m2, hls.hue + 85.0));
        pixel[2] = hueRangeByte(hlsHueToChannelRounded(m1, m2, hls.hue));
        pixel[3] = hueRangeByte(hlsHueToChannelRounded(m1, m2, hls.hue - 85.0));
    }
}

// Clears the settings but not the tables, so buildTables has to run again before applyToPixel
// shows the change.
void SxHueRangeAdjustment::reset() noexcept
{
    std::fill(std::begin(hueShift), std::end(hueShift), 0.0);
    std::fill(std::begin(lightness), std::end(lightness), 0.0);
    std::fill(std::begin(saturation), std::end(saturation), 0.0);
    feather = 0.0;
}

void SxHueRangeAdjustment::buildTables() noexcept
{
    for (int r = 0; r < rangeCount; ++r)
    {
        // Slot 0 applies to all ranges and slot r + 1 to range r alone; the two add up. A sum of
        // 120 degrees becomes a shift of 85 units.
        const double hueDegrees = hueValueOrZero(hueShift[0]) + hueValueOrZero(hueShift[r + 1]);
        // Whole turns beyond one change nothing on the circle but would take
        // the entries outside it.
        const int shift = (int) std::fmod(std::trunc(std::clamp(hueDegrees * 255.0 / 360.0, -1.0e9, 1.0e9)), 255.0);
        // The scales differ: 100 percent of lightness is 127 steps, so two full settings together
        // nearly reach white, while 100 percent of saturation is already the full 255.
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

void SxHueRangeAdjustment::applyToPixel(uint8_t* pixel) const noexcept
{
    int h = pixel[1], s = pixel[2], l = pixel[3];
    // The variables go in as the three colour bytes and are used as hue, saturation and lightness
    // from here on.
    rgbToHlsRounded(h, s, l);

    // Half the width of the blend zone around a boundary: feather 100 gives 21 hue units, feather
    // 50 gives 10.5.
    const float halfWidth = (float) (hueValueOrZero(feather) / 100.0 * 21.0);
    int i = 0;
    // Finds the first range whose boundary, widened by the blend zone, lies above the hue. With
    // feather 50, hue 70 passes 31.5 and stops at 74.5, so i is 1.
    while (i < closingBoundary && ! ((float) h < (float) hueRangeBoundaries[i] + halfWidth))
        ++i;

    HueRangeHls adjusted;
    // Zones of one unit or less are treated as hard edges, which also keeps the division below
    // away from zero.
    if (halfWidth > 1.0f && i < closingBoundary && (float) h > (float) hueRangeBoundaries[i] - halfWidth)
    {
        const int n = (i + 1) % rangeCount;
        // Runs from 0 at the lower end of the zone to 1 at its upper end. Hue 70 at boundary 64
        // with half width 10.5 gives 16.5 / 21, about 0.79 in favour of the next range.
        const float w = (float) (((double) h - hueRangeBoundaries[i] + halfWidth) / (2.0 * halfWidth));
        adjusted = blendHueRanges(*this, i, n, w, h, l, s);
    }
    else
    {
        const int range = i == closingBoundary ? 0 : i;
        adjusted = { hueTable[range][h], lightnessTable[range][l], saturationTable[range][s] };
    }
    writeHlsAsRgb(pixel, adjusted);
}

void SxHueRangeAdjustment::apply(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination) noexcept
{
    if (! source.isValid() || ! destination.isValid())
        return;
    // Must finish before the parallel loop starts, since the threads read the tables without
    // locking.
    buildTables();

    const int w = std::min(source.width, destination.width);
    const int h = std::min(source.height, destination.height);
    cv::parallel_for_(cv::Range(0, h), [&](const cv::Range& rows) {
        for (int y = rows.start; y < rows.end; ++y)
        {
            const uint8_t* in = source.getRow(y);
            uint8_t* out = destination.getRow(y);
            for (int x = 0; x < w; ++x)
            {
                // Working on a local copy lets source and destination be the same image; byte 0 is
                // carried over unchanged.
                uint8_t pixel[4] = { in[x * 4], in[x * 4 + 1], in[x * 4 + 2], in[x * 4 + 3] };
                applyToPixel(pixel);
                std::copy(pixel, pixel + 4, out + x * 4);
            }
        }
    });
}

void adjustSaturationRgba(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float amount) noexcept
{
    SxHueRangeAdjustment adjustment;
    // An amount of -1 gives grey, 0 no change and 1 doubled saturation.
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

    // The built flag is needed because the initial amount of 0 would otherwise match a first call
    // with 0 and use tables that were not filled. A NaN amount equals nothing and so rebuilds on
    // each call.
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
