/*
 * Builds a 256-entry lookup table once per call and maps the raster's bytes through it, row by row
 * in the bands that forEachBand hands out. Both overloads check the level count before the raster,
 * so a refused count gives false even when the raster is invalid. The bands share the table for
 * reading and write just the rows they are given.
 */
#include "imaging/tone/SxPosterize.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/raster/SxParallelBands.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace
{
    using PosterizeTable = std::array<uint8_t, 256>;

    bool posterizeLevelsAllowed(int levels) noexcept { return levels >= 1 && levels <= posterizeMaximumLevels; }

    PosterizeTable posterizeTableFor(int levels) noexcept
    {
        PosterizeTable table {};
        // One level keeps the zero-filled table; the spacing below would divide by zero.
        if (levels == 1)
            return table;
        const int step = (int) (256.0f / (float) levels);
        const uint8_t spacing = (uint8_t) (255 / (levels - 1));
        // The truncated step lets v / step pass the last level: for 3 levels the step is 85 and
        // the spacing 127, so 255 / 85 = 3 is held to 2 and gives 254.
        for (int v = 0; v < 256; ++v)
            table[(size_t) v] = (uint8_t) (spacing * std::min(v / step, levels - 1));
        return table;
    }
}

bool posterize(SxImageRgbaBytes& image, int levels)
{
    if (!posterizeLevelsAllowed(levels))
        return false;
    if (!image.isValid())
        return true;
    const PosterizeTable table = posterizeTableFor(levels);
    forEachBand(image.height, (double) image.width * 3.0, [&image, &table](int begin, int end) {
        for (int y = begin; y < end; ++y)
        {
            uint8_t* pixel = image.getRow(y);
            for (int x = 0; x < image.width; ++x, pixel += 4)
            {
                pixel[1] = table[pixel[1]];
                pixel[2] = table[pixel[2]];
                pixel[3] = table[pixel[3]];
            }
        }
    });
    return true;
}

bool posterize(SxImageAlphaByte& mask, int levels)
{
    if (!posterizeLevelsAllowed(levels))
        return false;
    if (!mask.isValid())
        return true;
    const PosterizeTable table = posterizeTableFor(levels);
    forEachBand(mask.height, (double) mask.width, [&mask, &table](int begin, int end) {
        for (int y = begin; y < end; ++y)
        {
            uint8_t* value = mask.getRowPointer(y);
            for (int x = 0; x < mask.width; ++x)
                value[x] = table[value[x]];
        }
    });
    return true;
}
