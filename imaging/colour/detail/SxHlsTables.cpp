#include "imaging/colour/detail/SxHlsTables.h"

#include "imaging/colour/SxPixelColour.h"

#include <algorithm>
#include <array>
#include <vector>

namespace
{
    constexpr int spreads = 256;
    constexpr int differences = 511; // -255 .. 255
    constexpr int rampSteps = 43;    // the rising part of a channel: hue 0 .. 42
    constexpr int levelOfTheTop = rampSteps; // the upper level, after the ramp
    constexpr int channelEntries = rampSteps + 1;

    size_t hueEntry(int sector, int spread, int difference) noexcept
    {
        return ((size_t) sector * spreads + (size_t) spread) * differences + (size_t) (difference + 255);
    }

    // A colour whose largest channel is the sector's (red, green, blue,
    // tested in that order), with that spread and difference; false where no
    // colour has them (where the difference would make an earlier channel
    // the largest too).
    bool colourOf(int sector, int spread, int difference, int rgb[3]) noexcept
    {
        const int low = 255 - spread;
        // The difference is taken between the two channels after the
        // largest: green - blue, blue - red, red - green.
        const int minuend = (sector + 1) % 3, subtrahend = (sector + 2) % 3;
        rgb[sector] = 255;
        rgb[minuend] = difference >= 0 ? low + difference : low;
        rgb[subtrahend] = difference >= 0 ? low : low - difference;
        const int found = rgb[0] == 255 ? 0 : rgb[1] == 255 ? 1 : 2;
        return found == sector;
    }

    struct ForwardTables
    {
        std::vector<uint8_t> hue = std::vector<uint8_t>((size_t) 3 * spreads * differences, 0);
        std::array<uint8_t, 256 * 256> saturation {};
    };

    ForwardTables builtForwardTables()
    {
        ForwardTables tables;
        for (int sector = 0; sector < 3; ++sector)
            for (int spread = 1; spread < spreads; ++spread)
                for (int difference = -spread; difference <= spread; ++difference)
                {
                    int rgb[3];
                    if (! colourOf(sector, spread, difference, rgb))
                        continue;
                    rgbToHlsRounded(rgb[0], rgb[1], rgb[2]);
                    tables.hue[hueEntry(sector, spread, difference)] = (uint8_t) rgb[0];
                }
        for (int high = 0; high < 256; ++high)
            for (int low = 0; low <= high; ++low)
            {
                int r = high, g = low, b = low;
                rgbToHlsRounded(r, g, b);
                tables.saturation[(size_t) (high * 256 + low)] = (uint8_t) g;
            }
        return tables;
    }

    const ForwardTables& forwardTables()
    {
        static const ForwardTables tables = builtForwardTables();
        return tables;
    }

    uint8_t channelByte(int value) noexcept
    {
        return (uint8_t) std::clamp(value, 0, 255);
    }

    // For every lightness and saturation, the channel's bytes along the ramp
    // and at the upper level; the lower level is the ramp's first step.
    struct InverseTables
    {
        std::vector<uint8_t> channels = std::vector<uint8_t>((size_t) 256 * 256 * channelEntries, 0);
        // Per hue, the entry of each of R, G, B (hue + 85, hue, hue - 85).
        std::array<std::array<uint8_t, 3>, 256> entries {};
    };

    int entryOfHue(int hue) noexcept
    {
        if (hue > 255)
            hue -= 255;
        else if (hue < 0)
            hue += 255;
        if (hue < rampSteps)
            return hue;
        if (hue < 128)
            return levelOfTheTop;
        if (hue < 170)
            return 170 - hue;
        return 0;
    }

    InverseTables builtInverseTables()
    {
        InverseTables tables;
        for (int l = 0; l < 256; ++l)
            for (int s = 1; s < 256; ++s)
            {
                const double level = (double) l, spread = (double) s;
                const double m2 = level < 128.0 ? (spread + 255.0) * level / 65025.0
                                                : (level + spread - level * spread / 255.0) / 255.0;
                const double m1 = level / 127.5 - m2;
                uint8_t* out = tables.channels.data() + (size_t) (l * 256 + s) * channelEntries;
                for (int step = 0; step < rampSteps; ++step)
                    out[step] = channelByte(hlsHueToChannelRounded(m1, m2, (double) step));
                out[levelOfTheTop] = channelByte(hlsHueToChannelRounded(m1, m2, 85.0));
            }
        for (int hue = 0; hue < 256; ++hue)
            tables.entries[(size_t) hue] = { (uint8_t) entryOfHue(hue + 85), (uint8_t) entryOfHue(hue),
                                             (uint8_t) entryOfHue(hue - 85) };
        return tables;
    }

    const InverseTables& inverseTables()
    {
        static const InverseTables tables = builtInverseTables();
        return tables;
    }
}

void rgbToHlsByTables(int r, int g, int b, int& hue, int& lightness, int& saturation) noexcept
{
    const int high = std::max({ r, g, b }), low = std::min({ r, g, b });
    lightness = (high + low + 1) >> 1;
    if (high == low)
    {
        hue = saturation = 0;
        return;
    }
    const ForwardTables& tables = forwardTables();
    saturation = tables.saturation[(size_t) (high * 256 + low)];
    const int sector = r == high ? 0 : g == high ? 1 : 2;
    const int difference = sector == 0 ? g - b : sector == 1 ? b - r : r - g;
    hue = tables.hue[hueEntry(sector, high - low, difference)];
}

void hlsToRgbByTables(uint8_t* rgb, int hue, int lightness, int saturation) noexcept
{
    const InverseTables& tables = inverseTables();
    const uint8_t* channels = tables.channels.data() + (size_t) (lightness * 256 + saturation) * channelEntries;
    const auto& entries = tables.entries[(size_t) hue];
    rgb[0] = channels[entries[0]];
    rgb[1] = channels[entries[1]];
    rgb[2] = channels[entries[2]];
}
