/*
 * Recolours images from a list of packed colours whose low byte is alpha. Depending on the entry
 * point, a pixel takes the nearest entry, moves to the closest point on the line path through the
 * entries, changes only its hue by way of HSV, or picks a gradient entry by its sharpened grey
 * level. The searches replace their best find only for a strictly smaller distance, so list order
 * decides ties, and the optional luminance sort can change the result as well as the caller's
 * palette. The palette must stay unchanged while bands or worker threads are running.
 */
#include "imaging/colour/SxPalette.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/blur/SxUnsharpMask.h"
#include "imaging/colour/SxIntegerColourModels.h"
#include "imaging/colour/detail/ReplaceColorsInImageThread.h"
#include "imaging/raster/SxParallelBands.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <unordered_set>
#include <utility>

namespace
{
    // Larger than any distance between two colours: the searches start here.
    constexpr int paletteSearchStartDistance = 255 * 255 * 255;
    // Two hues within 0..359 are at most 180 apart on the circle, so the first listed hue replaces
    // this start.
    constexpr int paletteHueSearchStartDistance = 720;

    struct PaletteRgb
    {
        int red, green, blue;
    };

    PaletteRgb paletteRgbOf(uint32_t colour) noexcept
    {
        // Alpha is dropped here, so the searches built on this form treat colours that differ only
        // in alpha as equal.
        return { (int) ((colour >> 8) & 0xff), (int) ((colour >> 16) & 0xff), (int) ((colour >> 24) & 0xff) };
    }

    uint32_t withPaletteRgb(uint32_t colour, int red, int green, int blue) noexcept
    {
        // Nothing is masked, so each channel must already be within 0..255; a larger one would
        // spill into its neighbour.
        return (colour & 0xffu) | ((uint32_t) red << 8) | ((uint32_t) green << 16) | ((uint32_t) blue << 24);
    }

    uint32_t readPalettePixel(const uint8_t* pixel) noexcept
    {
        // Shifts fix pixel byte 0 as the low byte whatever the byte order of the machine, and
        // writePalettePixel mirrors them.
        return (uint32_t) pixel[0] | ((uint32_t) pixel[1] << 8) | ((uint32_t) pixel[2] << 16)
             | ((uint32_t) pixel[3] << 24);
    }

    void writePalettePixel(uint8_t* pixel, uint32_t colour) noexcept
    {
        pixel[0] = (uint8_t) colour;
        pixel[1] = (uint8_t) (colour >> 8);
        pixel[2] = (uint8_t) (colour >> 16);
        pixel[3] = (uint8_t) (colour >> 24);
    }

    int weightedPaletteDistance(const PaletteRgb& a, const PaletteRgb& b) noexcept
    {
        // The weights are applied before squaring, which widens their effect: a difference of 10
        // counts 34.81 in green but only 1.21 in blue.
        const double red = 0.3 * (a.red - b.red);
        const double green = 0.59 * (a.green - b.green);
        const double blue = 0.11 * (a.blue - b.blue);
        // The fraction is cut off, so very close colours tie: a difference of 1 in every channel
        // sums to 0.45 and counts as distance 0, the same as an exact match.
        return (int) (red * red + green * green + blue * blue);
    }

    int nearestIndexAmong(const std::vector<PaletteRgb>& entries, const PaletteRgb& colour) noexcept
    {
        int best = paletteSearchStartDistance;
        int bestIndex = 0;
        for (size_t i = 0; i < entries.size(); ++i)
        {
            const int distance = weightedPaletteDistance(colour, entries[i]);
            // Strictly smaller keeps the earliest entry among equals; findNearestPaletteIndex
            // follows the same rule on packed colours.
            if (distance < best)
            {
                best = distance;
                bestIndex = (int) i;
            }
        }
        return bestIndex;
    }

    int hueDistanceOnCircle(int hue, int listed) noexcept
    {
        const int c = hue - listed;
        // The two extra terms measure across the 0/360 seam: hue 350 against 10 gives 340, 20 and
        // 700, so the distance is 20.
        return std::min({ std::abs(c), std::abs(360 - c), std::abs(c + 360) });
    }

    // A view of rows [firstRow, firstRow + rows) of image; an empty view for no rows.
    std::unique_ptr<SxImageRgbaBytes> paletteBandView(SxImageRgbaBytes& image, int firstRow, int rows)
    {
        if (rows <= 0)
            return std::make_unique<SxImageRgbaBytes>();
        return std::make_unique<SxImageRgbaBytes>(image.width, rows, image.getRow(firstRow));
    }
}

double paletteLuminance(uint32_t colour) noexcept
{
    const PaletteRgb rgb = paletteRgbOf(colour);
    return 0.3 * rgb.red + 0.59 * rgb.green + 0.11 * rgb.blue;
}

SxPackedPalette collectDistinctColours(const SxImageRgbaBytes& image)
{
    SxPackedPalette colours;
    if (!image.isValid())
        return colours;
    // The set only speeds up the membership test: the list keeps the order of
    // first appearance.
    std::unordered_set<uint32_t> seen;
    for (int y = 0; y < image.height; ++y)
    {
        const uint8_t* pixel = image.getRow(y);
        for (int x = 0; x < image.width; ++x, pixel += 4)
        {
            const uint32_t colour = readPalettePixel(pixel);
            // insert reports true only for a colour not met before. Alpha is part of the key, so
            // one R, G, B with two alphas yields two entries.
            if (seen.insert(colour).second)
                colours.push_back(colour);
        }
    }
    return colours;
}

int findColourIndex(const SxPackedPalette& palette, uint32_t colour) noexcept
{
    const auto found = std::find(palette.begin(), palette.end(), colour);
    // The match is exact and includes alpha, unlike the nearest-colour search.
    return found == palette.end() ? -1 : (int) (found - palette.begin());
}

int findNearestPaletteIndex(const SxPackedPalette& palette, uint32_t colour) noexcept
{
    int best = paletteSearchStartDistance;
    // An empty palette also returns 0, so a caller must check for entries before using the index.
    int bestIndex = 0;
    const PaletteRgb rgb = paletteRgbOf(colour);
    for (size_t i = 0; i < palette.size(); ++i)
    {
        const int distance = weightedPaletteDistance(rgb, paletteRgbOf(palette[i]));
        if (distance < best)
        {
            best = distance;
            bestIndex = (int) i;
        }
    }
    return bestIndex;
}

void sortPaletteByLuminance(SxPackedPalette& palette) noexcept
{
    // After each inner pass position i holds the darkest of the remaining colours. The swaps may
    // reorder colours of equal luminance, and the time grows with the square of the palette size.
    for (size_t i = 0; i + 1 < palette.size(); ++i)
        for (size_t k = i + 1; k < palette.size(); ++k)
            if (paletteLuminance(palette[k]) < paletteLuminance(palette[i]))
                std::swap(palette[k], palette[i]);
}

void replaceWithNearestPaletteColour(SxImageRgbaBytes& image, const SxPackedPalette& palette)
{
    if (!image.isValid() || palette.empty())
        return;
    // The palette is unpacked once here instead of once per entry for every pixel searched.
    std::vector<PaletteRgb> entries;
    entries.reserve(palette.size());
    for (uint32_t colour : palette)
        entries.push_back(paletteRgbOf(colour));

    // Neighbouring pixels often share a colour: the last answer is reused.
    bool haveLast = false;
    // Black without alpha is also 0, so haveLast is needed to tell a real last colour from this
    // starting value.
    uint32_t lastRgb = 0, lastResult = 0;
    for (int y = 0; y < image.height; ++y)
    {
        uint8_t* pixel = image.getRow(y);
        for (int x = 0; x < image.width; ++x, pixel += 4)
        {
            // Alpha does not affect the search, so masking it lets neighbours that differ only in
            // alpha share the stored answer.
            const uint32_t rgb = readPalettePixel(pixel) & 0xffffff00u;
            if (!haveLast || rgb != lastRgb)
            {
                lastRgb = rgb;
                lastResult = palette[(size_t) nearestIndexAmong(entries, paletteRgbOf(rgb))];
                haveLast = true;
            }
            // The whole entry is written, so the pixel's alpha is replaced by the palette's.
            writePalettePixel(pixel, lastResult);
        }
    }
}

void replaceWithNearestPaletteColour(SxImageRgbaBytes& image, SxPackedPalette& palette, bool sortFirst)
{
    if (sortFirst)
        sortPaletteByLuminance(palette);
    replaceWithNearestPaletteColour(image, static_cast<const SxPackedPalette&>(palette));
}

void replaceColoursInImage(SxImageRgbaBytes& image, SxPackedPalette& palette, bool sortFirst)
{
    if (!image.isValid() || palette.empty())
        return;
    // Sorting has to finish before the workers start, since both bands search the same palette
    // order.
    if (sortFirst)
        sortPaletteByLuminance(palette);

    // An odd row goes to the lower band: height 5 splits into 2 and 3, and height 1 into an empty
    // band and 1. The bands share no row, so they can be recoloured at the same time.
    const int top = image.height / 2;
    const std::unique_ptr<SxImageRgbaBytes> bands[] = { paletteBandView(image, 0, top),
                                                        paletteBandView(image, top, image.height - top) };
    std::unique_ptr<ReplaceColorsInImageThread> workers[2];
    for (int i = 0; i < 2; ++i)
    {
        workers[i] = std::make_unique<ReplaceColorsInImageThread>(*bands[i], palette);
        // A worker that cannot start leaves its band to the caller.
        if (!workers[i]->startThread())
            replaceWithNearestPaletteColour(*bands[i], static_cast<const SxPackedPalette&>(palette));
    }
    // The band views end with this call, so it must not return while a worker may still be writing
    // through them.
    for (auto& worker : workers)
        worker->waitForThreadToExit(-1);
}

int nearestColourOnPalettePath(const SxPackedPalette& palette, uint32_t& colour) noexcept
{
    // A path needs two points. With fewer the colour is left as it came and 0 is returned, a value
    // no real segment uses because segments are numbered by their end entry, from 1.
    if (palette.size() < 2)
        return 0;
    const PaletteRgb rgb = paletteRgbOf(colour);
    const float point[3] = { (float) rgb.red, (float) rgb.green, (float) rgb.blue };

    int best = paletteSearchStartDistance;
    int bestSegment = 0;
    float bestCandidate[3] = { point[0], point[1], point[2] };
    for (size_t i = 1; i < palette.size(); ++i)
    {
        const PaletteRgb startRgb = paletteRgbOf(palette[i - 1]);
        const PaletteRgb endRgb = paletteRgbOf(palette[i]);
        const float start[3] = { (float) startRgb.red, (float) startRgb.green, (float) startRgb.blue };
        const float along[3] = { (float) (endRgb.red - startRgb.red), (float) (endRgb.green - startRgb.green),
                                 (float) (endRgb.blue - startRgb.blue) };
        const float lengthSquared = along[0] * along[0] + along[1] * along[1] + along[2] * along[2];
        float t = 0.0f;
        // Two equal neighbours form a segment without length; t then stays 0 and the start point
        // is the candidate, which avoids a division by zero.
        if (lengthSquared > 0.0f)
        {
            const float dot = (point[0] - start[0]) * along[0] + (point[1] - start[1]) * along[1]
                            + (point[2] - start[2]) * along[2];
            // This is the projection onto the segment, held between its ends. For a segment from
            // 0, 0, 0 to 100, 0, 0 and the point 30, 40, 0, t is 3000 / 10000 = 0.3, the candidate
            // 30, 0, 0 and the squared distance 1600.
            t = std::clamp(dot / lengthSquared, 0.0f, 1.0f);
        }
        float candidate[3];
        float distanceSquared = 0.0f;
        for (int c = 0; c < 3; ++c)
        {
            candidate[c] = start[c] + t * along[c];
            const float difference = point[c] - candidate[c];
            distanceSquared += difference * difference;
        }
        // Distances are unweighted here and compared as whole numbers, so a point nearest to a
        // shared corner stays with the earlier segment.
        if ((int) distanceSquared < best)
        {
            best = (int) distanceSquared;
            bestSegment = (int) i;
            std::copy(candidate, candidate + 3, bestCandidate);
        }
    }
    // The result always carries alpha 255; a caller that wants the old alpha has to keep it, as
    // snapToPalettePath does.
    colour = withPaletteRgb(0xffu, std::clamp((int) bestCandidate[0], 0, 255), std::clamp((int) bestCandidate[1], 0, 255),
                            std::clamp((int) bestCandidate[2], 0, 255));
    return bestSegment;
}

void snapToPalettePath(SxImageRgbaBytes& image, const SxPackedPalette& palette)
{
    if (!image.isValid() || palette.size() < 2)
        return;
    // Each pixel visits every segment, so the work estimate for a row grows with the palette as
    // well as the width.
    forEachBand(image.height, (double) image.width * (double) palette.size() * 20.0,
                [&image, &palette](int begin, int end) {
                    for (int y = begin; y < end; ++y)
                    {
                        uint8_t* pixel = image.getRow(y);
                        for (int x = 0; x < image.width; ++x, pixel += 4)
                        {
                            uint32_t colour = readPalettePixel(pixel);
                            nearestColourOnPalettePath(palette, colour);
                            const PaletteRgb snapped = paletteRgbOf(colour);
                            // Only the three colour bytes are written back, which leaves the
                            // pixel's own alpha in place.
                            pixel[1] = (uint8_t) snapped.red;
                            pixel[2] = (uint8_t) snapped.green;
                            pixel[3] = (uint8_t) snapped.blue;
                        }
                    }
                });
}

int nearestPaletteHue(const SxHueList& hues, int hue) noexcept
{
    int best = paletteHueSearchStartDistance;
    // An empty list returns the hue unchanged.
    int nearest = hue;
    for (int listed : hues)
    {
        const int distance = hueDistanceOnCircle(hue, listed);
        if (distance < best)
        {
            best = distance;
            nearest = listed;
        }
    }
    return nearest;
}

void snapHuesToList(SxImageRgbaBytes& image, const SxHueList& hues)
{
    if (!image.isValid() || hues.empty())
        return;
    forEachBand(image.height, (double) image.width * ((double) hues.size() + 40.0), [&image, &hues](int begin, int end) {
        for (int y = begin; y < end; ++y)
        {
            uint8_t* pixel = image.getRow(y);
            for (int x = 0; x < image.width; ++x, pixel += 4)
            {
                int first = pixel[1], second = pixel[2], third = pixel[3];
                rgbToHsvInt(first, second, third);
                // After the conversion first holds the hue, second the saturation and third the
                // value. Grey pixels stay grey whatever hue is chosen, because hsvToRgbInt ignores
                // it at saturation 0.
                first = nearestPaletteHue(hues, first);
                hsvToRgbInt(first, second, third);
                pixel[1] = (uint8_t) std::clamp(first, 0, 255);
                pixel[2] = (uint8_t) std::clamp(second, 0, 255);
                pixel[3] = (uint8_t) std::clamp(third, 0, 255);
            }
        }
    });
}

void snapHuesToPalette(SxImageRgbaBytes& image, const SxPackedPalette& palette)
{
    SxHueList hues;
    hues.reserve(palette.size());
    for (uint32_t colour : palette)
    {
        PaletteRgb rgb = paletteRgbOf(colour);
        rgbToHsvInt(rgb.red, rgb.green, rgb.blue);
        // The conversion overwrites in place, so red now holds the hue. A grey entry has hue 0 and
        // therefore adds red to the list.
        hues.push_back(rgb.red);
    }
    snapHuesToList(image, hues);
}

namespace
{
    constexpr int gradientMapColourCount = 5;
    constexpr double gradientMapSharpenPer1024 = 80.0;

    uint32_t lerpGradientMapColour(uint32_t start, uint32_t end, float t) noexcept
    {
        uint32_t mixed = 0;
        for (int shift = 0; shift < 32; shift += 8)
        {
            const float from = (float) ((start >> shift) & 0xffu);
            const float to = (float) ((end >> shift) & 0xffu);
            // All four bytes are mixed, alpha included: from 0 to 200 at t = 0.25 gives 50.
            mixed |= (uint32_t) std::clamp((int) (to * t + from * (1.0f - t)), 0, 255) << shift;
        }
        return mixed;
    }

    std::vector<uint32_t> gradientMapEntries(const SxPackedPalette& palette, int steps)
    {
        std::vector<uint32_t> entries;
        entries.reserve((size_t) (gradientMapColourCount - 1) * (size_t) steps);
        // Within a segment t runs from 0 to just under 1, so a colour shared by two segments is
        // entered once, as the start of the second. The palette must hold at least
        // gradientMapColourCount colours, which applyGradientMap checks.
        for (int segment = 0; segment + 1 < gradientMapColourCount; ++segment)
            for (int i = 0; i < steps; ++i)
                entries.push_back(lerpGradientMapColour(palette[(size_t) segment], palette[(size_t) segment + 1],
                                                        (float) i / (float) steps));
        return entries;
    }

    SxImageAlphaByte gradientMapGrey(const SxImageRgbaBytes& image)
    {
        SxImageAlphaByte grey(image.width, image.height);
        for (int y = 0; y < image.height; ++y)
        {
            const uint8_t* pixel = image.getRow(y);
            uint8_t* out = grey.getRowPointer(y);
            // The plain average of three bytes is at most 765 / 3 = 255, so it fits the mask byte.
            for (int x = 0; x < image.width; ++x, pixel += 4)
                out[x] = (uint8_t) ((pixel[1] + pixel[2] + pixel[3]) / 3);
        }
        return grey;
    }
}

void applyGradientMap(SxImageRgbaBytes& image, const SxPackedPalette& palette)
{
    if (palette.size() < (size_t) gradientMapColourCount || !image.isValid())
        return;
    // With 256 colours steps is 255 / 255 = 1; a longer palette would make it 0 and leave the
    // gradient without entries to index.
    if (palette.size() > 256)
        return;
    // Five colours give 63 steps for each of the four segments, 252 entries in all.
    const int steps = 255 / (int) (palette.size() - 1);
    const std::vector<uint32_t> gradient = gradientMapEntries(palette, steps);
    const int entryCount = (int) gradient.size();

    // The grey levels are taken before any pixel is overwritten, and the copy lets the sharpening
    // read plain while its result goes to grey.
    const SxImageAlphaByte plain = gradientMapGrey(image);
    SxImageAlphaByte grey(plain);
    // The factor is 1 / 1024, so the radius follows the longer side: 80 at 1024 pixels, 160 at
    // 2048.
    const double radius = std::max(image.width, image.height) * 0.0009765625 * gradientMapSharpenPer1024;
    unsharpMaskAlpha(grey, plain, radius, 1.0);

    const float greyPerEntry = (float) entryCount / 255.0f;
    for (int y = 0; y < image.height; ++y)
    {
        uint8_t* pixel = image.getRow(y);
        const uint8_t* level = grey.getRowPointer(y);
        for (int x = 0; x < image.width; ++x, pixel += 4)
        {
            const int index = std::clamp((int) ((float) level[x] / greyPerEntry), 0, entryCount - 1);
            // The entry replaces the whole pixel, so alpha comes from the gradient and not from
            // the image.
            writePalettePixel(pixel, gradient[(size_t) index]);
        }
    }
}
