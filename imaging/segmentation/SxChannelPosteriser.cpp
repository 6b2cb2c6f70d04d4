/*
 * Reduces the byte values of an image to a small set of levels chosen from its own histogram.
 * posterizeChannelLevels builds an alpha-weighted histogram, spreads starting levels over it,
 * moves them to the means of the values they attract until the error settles, and remaps the
 * pixels. A level map marks value v as a level by holding v at index v; buildTable turns such a
 * map into a 256-entry lookup and serves both the refinement and the final remap. Levels 0 and 255
 * are set at every stage, and all four channels share one set.
 */
#include "SxChannelPosteriser.h"

#include "core/SxImageRgbaBytes.h"
#include "imaging/raster/SxParallelBands.h"

#include <algorithm>
#include <cmath>

namespace SxChannelPosteriserDetail
{
    constexpr uint32_t notALevel = 0xffffffffu;
    constexpr double startingError = 65535.0;
    constexpr int mostPasses = 100;

    enum class TableBias
    {
        nearest,
        down,
        up
    };

    double linearLight(int v) noexcept { return std::pow(v / 255.0, 2.2); }

    bool isLevel(const SxLevelMap& map, int v) noexcept { return map[(size_t) v] == (uint32_t) v; }

    // Distances are measured in linear light, so the switch between two levels is not halfway in
    // byte values. With levels 0 and 255 only, nearest goes up from 187, the up bias from 155 and
    // the down bias from 213.
    void buildTable(const SxLevelMap& map, SxLevelTable& table, TableBias bias)
    {
        for (int v = 0; v < 256; ++v)
        {
            if (isLevel(map, v))
            {
                table[(size_t) v] = (uint8_t) v;
                continue;
            }
            int lower = v - 1, upper = v + 1;
            while (lower >= 0 && ! isLevel(map, lower))
                --lower;
            while (upper <= 255 && ! isLevel(map, upper))
                ++upper;
            // With levels on one side only, that side's nearest is used; with no level at all the
            // value maps to itself.
            if (lower < 0 || upper > 255)
            {
                table[(size_t) v] = (uint8_t) (lower >= 0 ? lower : upper <= 255 ? upper : v);
                continue;
            }
            const double up = linearLight(upper) - linearLight(v), down = linearLight(v) - linearLight(lower);
            // The upper level wins when its distance is at most this limit: equal to the lower
            // distance for nearest, so ties go up, half of it for down and twice it for up.
            const double limit = bias == TableBias::nearest ? down : bias == TableBias::down ? down / 2.0 : 2.0 * down;
            table[(size_t) v] = (uint8_t) (up <= limit ? upper : lower);
        }
    }

    double levelError(const SxChannelHistogram& histogram, const SxLevelMap& map)
    {
        SxLevelTable table;
        buildTable(map, table, TableBias::nearest);
        double error = 0.0;
        for (int v = 0; v < 256; ++v)
        {
            const double d = linearLight(v) - linearLight(table[(size_t) v]);
            error += d * d * histogram[(size_t) v];
        }
        return error;
    }

    // levelCount levels at equal steps of the histogram's cumulative weight.
    SxLevelMap startingLevels(const SxChannelHistogram& histogram, int levelCount)
    {
        SxLevelMap map;
        map.fill(notALevel);
        double total = 0.0;
        for (double weight : histogram)
            total += weight;
        for (int k = 0; k < levelCount; ++k)
        {
            const double target = (k + 0.5) / levelCount;
            int v = (int) std::lround(target * 255.0);
            if (total > 0.0)
            {
                // Picks the value where the running weight reaches the target. With weight 10 at
                // 50 and 30 at 200, two levels aim at 10 and 30 of 40 and land on 50 and 200.
                // Targets that meet on one value leave fewer levels.
                double cumulative = 0.0;
                for (v = 0; v < 255; ++v)
                {
                    cumulative += histogram[(size_t) v];
                    if (cumulative >= target * total)
                        break;
                }
            }
            map[(size_t) v] = (uint32_t) v;
        }
        map[0] = 0;
        map[255] = 255;
        return map;
    }
}

// Adds to the histogram without clearing it, so the caller passes a zeroed one. Colours count by
// their alpha, so alpha 51 adds 0.2 for each colour byte, while the alpha byte itself adds 1. A
// fully transparent pixel counts as four zeros whatever its colour.
void accumulateChannelHistogram(const SxImageRgbaBytes& image, SxChannelHistogram& histogram)
{
    for (int y = 0; y < image.height; ++y)
    {
        const uint8_t* pixel = image.getRow(y);
        for (int x = 0; x < image.width; ++x, pixel += 4)
        {
            if (pixel[0] == 0)
            {
                histogram[0] += 4.0;
                continue;
            }
            const double weight = pixel[0] / 255.0;
            histogram[pixel[1]] += weight;
            histogram[pixel[2]] += weight;
            histogram[pixel[3]] += weight;
            histogram[pixel[0]] += 1.0;
        }
    }
}

// One k-means step on the histogram. Levels 0 and 255 stay fixed, so values nearest to them are
// left out. With a level at 100 that attracts weight 1 at 90 and 3 at 110, the new level is 420 /
// 4 = 105. Levels that attract nothing vanish and equal means merge, so the number of inner levels
// never grows.
void refineLevelsByMeans(const SxChannelHistogram& histogram, SxLevelMap& levelMap)
{
    SxLevelTable nearest;
    SxChannelPosteriserDetail::buildTable(levelMap, nearest, SxChannelPosteriserDetail::TableBias::nearest);
    std::array<double, 256> count {}, sum {};
    for (int v = 0; v < 256; ++v)
    {
        const int level = nearest[(size_t) v];
        if (level == 0 || level == 255)
            continue;
        count[(size_t) level] += histogram[(size_t) v];
        sum[(size_t) level] += v * histogram[(size_t) v];
    }
    std::fill(levelMap.begin() + 1, levelMap.begin() + 255, SxChannelPosteriserDetail::notALevel);
    for (int level = 1; level < 255; ++level)
        if (count[(size_t) level] != 0.0)
        {
            const int mean = std::clamp((int) std::floor(sum[(size_t) level] / count[(size_t) level]), 0, 255);
            levelMap[(size_t) mean] = (uint32_t) mean;
        }
    levelMap[0] = 0;
    levelMap[255] = 255;
}

int refineLevelsUntilStable(const SxChannelHistogram& histogram, SxLevelMap& levelMap)
{
    double previous = SxChannelPosteriserDetail::startingError;
    for (int pass = 1; pass <= SxChannelPosteriserDetail::mostPasses; ++pass)
    {
        refineLevelsByMeans(histogram, levelMap);
        const double error = SxChannelPosteriserDetail::levelError(histogram, levelMap);
        // Exact equality works because an unchanged map gives the same error bit for bit. An empty
        // histogram has error 0 twice and stops at pass 2; the pass limit ends runs that never
        // repeat an error.
        if (error == previous)
            return pass;
        previous = error;
    }
    return SxChannelPosteriserDetail::mostPasses;
}

void mapValuesToLevels(const SxLevelMap& levelMap, SxLevelTable& table, bool lowerBias)
{
    SxChannelPosteriserDetail::buildTable(levelMap, table, lowerBias ? SxChannelPosteriserDetail::TableBias::down
                                                                     : SxChannelPosteriserDetail::TableBias::nearest);
}

void mapValuesToLevelsBiasedUp(const SxLevelMap& levelMap, SxLevelTable& table)
{
    SxChannelPosteriserDetail::buildTable(levelMap, table, SxChannelPosteriserDetail::TableBias::up);
}

void remapImageToLevels(SxImageRgbaBytes& image, const SxLevelMap& levelMap, bool dither)
{
    if (! image.isValid())
        return;
    SxLevelTable nearest, down, up;
    mapValuesToLevels(levelMap, nearest, false);
    mapValuesToLevels(levelMap, down, true);
    mapValuesToLevelsBiasedUp(levelMap, up);
    forEachBand(image.height, image.width, [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
        {
            uint8_t* pixel = image.getRow(y);
            for (int x = 0; x < image.width; ++x, pixel += 4)
            {
                // Dithering alternates the up and down tables like a chessboard. With levels 0 and
                // 255, a value of 180 becomes 255 where x and y have equal parity and 0 elsewhere;
                // without dithering it becomes 0.
                const SxLevelTable& table = ! dither ? nearest : ((x ^ y) & 1) == 0 ? up : down;
                // Once alpha maps to 0 the colours are cleared too, so no hidden colour remains in
                // a transparent pixel.
                if (table[pixel[0]] == 0)
                {
                    pixel[0] = pixel[1] = pixel[2] = pixel[3] = 0;
                    continue;
                }
                for (int c = 0; c < 4; ++c)
                    pixel[c] = table[pixel[c]];
            }
        }
    });
}

void posterizeChannelLevels(SxImageRgbaBytes& image, int levelCount, bool dither)
{
    if (! image.isValid())
        return;
    SxChannelHistogram histogram {};
    accumulateChannelHistogram(image, histogram);
    int levels = levelCount;
    // Level 0 is set anyway, so its weight is dropped and one level given up for it; otherwise
    // large transparent areas would draw starting levels to 0.
    if (histogram[0] != 0.0 && levels > 2)
    {
        histogram[0] = 0.0;
        --levels;
    }
    // Each opaque pixel adds 1 here through its alpha, which would crowd the starting levels at
    // 255.
    if (histogram[255] != 0.0 && levels > 2)
        histogram[255] = 0.0;
    SxLevelMap levelMap = SxChannelPosteriserDetail::startingLevels(histogram, std::clamp(levels, 0, 256));
    refineLevelsUntilStable(histogram, levelMap);
    remapImageToLevels(image, levelMap, dither);
}
