/*
 * Finds connected regions in masks, labels or grades them, selects image areas of similar colour
 * and reduces masks to a few regions. One scanline fill serves the label, graded and selection
 * fills, each of which passes its own test and write. findRegions scans for unlabelled pixels and
 * fills from each, and simplifyToRegions counts regions with it, before and, if needed, after a
 * median filter. Rectangles hold inclusive pixel positions, so a single pixel has left equal to
 * right.
 */
#include "imaging/mask/SxMaskRegions.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/blur/SxMedianFilter.h"
#include "imaging/raster/SxParallelBands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
    constexpr int64_t selectionFillSeedLimit = 99999;
    // Replaces a tolerance of 0 as the divisor: one level of difference then gives 1 / 0.0001 =
    // 10000, far beyond the limit of 1, so equal bytes alone match.
    constexpr float selectionZeroTolerance = 0.0001f;

    struct RegionSeed
    {
        int x, y;
    };

    // Scanline flood fill from one seed. qualifies(x, y) and mark(x, y) are
    // the fill's own test and write; marking must make a pixel stop
    // qualifying. Bounds take in every popped seed's row and every run's ends.
    template <typename Qualifies, typename Mark>
    void scanlineRegionFill(int width, int height, int seedX, int seedY, int64_t seedLimit, SxRect& bounds,
                            Qualifies&& qualifies, Mark&& mark)
    {
        bounds = SxRect((float) seedX, (float) seedY, (float) seedX, (float) seedY);
        if (seedX < 0 || seedY < 0 || seedX >= width || seedY >= height)
            return;

        std::vector<RegionSeed> stack { { seedX, seedY } };
        int64_t popped = 0;
        // Marks a pixel, then looks at the rows above and below it. A seed is pushed where an open
        // run starts: on the way right, with columns 0, 1 and 3 of the row above qualifying, 0 and
        // 3 are pushed and 1 is not.
        const auto markRunPixel = [&](int c, int y, bool& aboveOpen, bool& belowOpen) {
            mark(c, y);
            for (const int row : { y - 1, y + 1 })
            {
                bool& open = row < y ? aboveOpen : belowOpen;
                if (row < 0 || row >= height)
                    continue;
                if (qualifies(c, row))
                {
                    if (!open)
                        stack.push_back({ c, row });
                    open = true;
                }
                else
                    open = false;
            }
        };
        while (!stack.empty() && popped < seedLimit)
        {
            const RegionSeed seed = stack.back();
            stack.pop_back();
            ++popped;
            bounds.top = std::min(bounds.top, (float) seed.y);
            bounds.bottom = std::max(bounds.bottom, (float) seed.y);

            bool aboveOpen = false, belowOpen = false;
            for (int c = seed.x; c < width && qualifies(c, seed.y); ++c)
            {
                markRunPixel(c, seed.y, aboveOpen, belowOpen);
                bounds.right = std::max(bounds.right, (float) c);
            }
            // The leftward walk starts with fresh flags, so a run above that spans the seed's
            // column is pushed from both walks. Whichever seed is popped later normally finds the
            // run marked and costs little more than the pop.
            aboveOpen = belowOpen = false;
            for (int c = seed.x - 1; c >= 0 && qualifies(c, seed.y); --c)
            {
                markRunPixel(c, seed.y, aboveOpen, belowOpen);
                bounds.left = std::min(bounds.left, (float) c);
            }
        }
    }

    int64_t regionFillSeedLimit(int width, int height) noexcept
    {
        return std::max<int64_t>(1, (int64_t) width * (int64_t) height - 1);
    }

    uint8_t gradedRegionValue(int value, int threshold) noexcept
    {
        // Taking 255 out first also keeps a threshold of 255 from dividing by 0.
        if (value >= 255)
            return 255;
        const int graded = (uint8_t) ((double) (value - threshold) / (double) (255 - threshold) * 255.0);
        // The + 1 keeps the result above 0, which the graded fill needs to see the pixel as done.
        // With a threshold of 100, value 100 gives 1 and 177 gives trunc(126.7) + 1 = 127.
        return graded >= 255 ? 255 : (uint8_t) (graded + 1);
    }

    // The area clipped to both rasters, inclusive; false when nothing is left.
    bool regionSearchArea(const SxImageAlphaByte& mask, const RegionLabelMap& labels, const SxRect* area,
                          int& left, int& top, int& right, int& bottom) noexcept
    {
        left = 0;
        top = 0;
        right = std::min(mask.width, labels.width) - 1;
        bottom = std::min(mask.height, labels.height) - 1;
        if (area != nullptr)
        {
            if (!std::isfinite(area->left) || !std::isfinite(area->top) || !std::isfinite(area->right)
                || !std::isfinite(area->bottom))
                return false;
            // The casts drop the fraction: an area from 2.7 to 5.9 searches columns 2 to 5, both
            // included.
            left = std::max(left, (int) std::max(area->left, -1.0f));
            top = std::max(top, (int) std::max(area->top, -1.0f));
            right = std::min(right, (int) std::min(area->right, 1.0e9f));
            bottom = std::min(bottom, (int) std::min(area->bottom, 1.0e9f));
        }
        return left <= right && top <= bottom;
    }

    void includeInRegion(SxRect& rect, bool& started, int x, int y) noexcept
    {
        if (!started)
        {
            rect = SxRect((float) x, (float) y, (float) x, (float) y);
            started = true;
            return;
        }
        rect.left = std::min(rect.left, (float) x);
        rect.top = std::min(rect.top, (float) y);
        rect.right = std::max(rect.right, (float) x);
        rect.bottom = std::max(rect.bottom, (float) y);
    }

    bool isUsableTolerance(float tolerance) noexcept { return std::isfinite(tolerance) && tolerance >= 0.0f; }

    std::array<float, 256> selectionDistanceTable(int seedValue, float tolerance) noexcept
    {
        const float divisor = tolerance == 0.0f ? selectionZeroTolerance : tolerance;
        std::array<float, 256> table {};
        for (int i = 0; i < 256; ++i)
        {
            // A distance in units of the tolerance, squared: for a seed value of 100 and a
            // tolerance of 50, byte 125 gives 0.25 and byte 150 gives 1.
            const float d = (float) (i - seedValue) / divisor;
            table[(size_t) i] = d * d;
        }
        return table;
    }
}

// Negative sides become 0 and give an empty map. All labels start at 0, which means not labelled.
RegionLabelMap::RegionLabelMap(int w, int h)
    : labels((size_t) std::max(0, w) * (size_t) std::max(0, h), 0), width(std::max(0, w)), height(std::max(0, h))
{
}

void RegionLabelMap::clear() noexcept
{
    std::fill(labels.begin(), labels.end(), (int16_t) 0);
}

void fillRegionLabel(const SxImageAlphaByte& mask, RegionLabelMap& labels, int threshold, SxRect& bounds, int seedX,
                     int seedY, int16_t label)
{
    const int width = std::min(mask.width, labels.width);
    const int height = std::min(mask.height, labels.height);
    // Label 0 marks free pixels, so filling with it would leave each pixel qualifying after its
    // mark.
    if (label == 0 || !mask.isValid())
    {
        bounds = SxRect((float) seedX, (float) seedY, (float) seedX, (float) seedY);
        return;
    }
    scanlineRegionFill(
        width, height, seedX, seedY, regionFillSeedLimit(mask.width, mask.height), bounds,
        [&](int x, int y) { return mask.getRowPointer(y)[x] >= threshold && labels.at(x, y) == 0; },
        [&](int x, int y) { labels.at(x, y) = label; });
}

// Destination pixels that are not 0 act as walls, so earlier fills stay as they are, and the
// destination has to hold 0 where the region should go.
void fillRegionGraded(SxImageAlphaByte& destination, const SxImageAlphaByte& mask, int threshold, SxRect& bounds,
                      int seedX, int seedY)
{
    const int width = std::min(mask.width, destination.width);
    const int height = std::min(mask.height, destination.height);
    if (!mask.isValid() || !destination.isValid())
    {
        bounds = SxRect((float) seedX, (float) seedY, (float) seedX, (float) seedY);
        return;
    }
    scanlineRegionFill(
        width, height, seedX, seedY, regionFillSeedLimit(mask.width, mask.height), bounds,
        [&](int x, int y) { return mask.getRowPointer(y)[x] >= threshold && destination.getRowPointer(y)[x] == 0; },
        [&](int x, int y) { destination.getRowPointer(y)[x] = gradedRegionValue(mask.getRowPointer(y)[x], threshold); });
}

bool findRegions(const SxImageAlphaByte& mask, RegionLabelMap* labels, std::vector<SxRect>& regions,
                 std::vector<SxPoint>& seeds, int threshold, bool separateRegions, const SxRect* area)
{
    regions.clear();
    seeds.clear();
    // True with empty lists means that there is nothing to find; false is kept for reaching
    // regionSearchLimit.
    if (!mask.isValid())
        return true;
    RegionLabelMap temporary(labels == nullptr ? mask.width : 0, labels == nullptr ? mask.height : 0);
    RegionLabelMap& map = labels != nullptr ? *labels : temporary;
    map.clear();

    int left, top, right, bottom;
    if (!regionSearchArea(mask, map, area, left, top, right, bottom))
        return true;

    if (!separateRegions)
    {
        SxRect all;
        bool started = false;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if (mask.getRowPointer(y)[x] >= threshold)
                {
                    if (!started)
                        seeds.emplace_back((float) x, (float) y);
                    includeInRegion(all, started, x, y);
                    map.at(x, y) = 1;
                }
        if (started)
            regions.push_back(all);
        return true;
    }

    // Scans in row order, so a region's seed is the first of its pixels met inside the area. The
    // fill knows nothing of the area: a region that starts inside can be labelled and measured
    // beyond it.
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
        {
            if (mask.getRowPointer(y)[x] < threshold || map.at(x, y) != 0)
                continue;
            // Checked before the next fill, so the regions found so far stay in the lists when the
            // search gives up.
            if ((int) regions.size() >= regionSearchLimit)
                return false;
            SxRect bounds;
            // Label n belongs to regions[n - 1] and seeds[n - 1].
            fillRegionLabel(mask, map, threshold, bounds, x, y, (int16_t) (regions.size() + 1));
            regions.push_back(bounds);
            seeds.emplace_back((float) x, (float) y);
        }
    return true;
}

bool floodFillSelection(SxImageAlphaByte& selection, const SxImageRgbaBytes& image, const SxPoint& seed,
                        float redTolerance, float greenTolerance, float blueTolerance, float alphaTolerance)
{
    if (!isUsableTolerance(redTolerance) || !isUsableTolerance(greenTolerance) || !isUsableTolerance(blueTolerance)
        || !isUsableTolerance(alphaTolerance) || !seed.isFinite())
        return false;
    if (!image.isValid() || !selection.isValid())
        return true;
    const int width = std::min(image.width, selection.width);
    const int height = std::min(image.height, selection.height);
    // Compared before the cast, which would cut -0.5 to column 0 and accept it.
    if (seed.x < 0.0f || seed.y < 0.0f || seed.x >= (float) width || seed.y >= (float) height)
        return true;
    const int seedX = (int) seed.x, seedY = (int) seed.y;

    const uint8_t* seedPixel = image.getRow(seedY) + (size_t) seedX * 4;
    // The pairing shows the byte order of a pixel: alpha, red, green, blue.
    const std::array<float, 256> tables[4] = { selectionDistanceTable(seedPixel[0], alphaTolerance),
                                               selectionDistanceTable(seedPixel[1], redTolerance),
                                               selectionDistanceTable(seedPixel[2], greenTolerance),
                                               selectionDistanceTable(seedPixel[3], blueTolerance) };
    // The fill asks for a pixel's value several times (its own run and the
    // runs beside it): the values are worked out once, in row bands.
    std::vector<uint8_t> values((size_t) width * (size_t) height);
    forEachBand(height, (double) width * 8.0, [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
        {
            const uint8_t* pixel = image.getRow(y);
            uint8_t* value = values.data() + (size_t) y * (size_t) width;
            for (int x = 0; x < width; ++x, pixel += 4)
            {
                const float s = tables[0][pixel[0]] + tables[1][pixel[1]] + tables[2][pixel[2]] + tables[3][pixel[3]];
                // The tolerances are the half axes of an ellipsoid around the seed colour. Half a
                // tolerance in one channel gives 127, half in two channels gives 255 - 180.3, cut
                // to 74, and a full one gives 0.
                const float v = 255.0f - std::sqrt(s) * 255.0f;
                value[x] = (uint8_t) (v <= 0.0f ? 0 : (int) v);
            }
        }
    });
    const auto selectionValue = [&values, width](int x, int y) -> uint8_t {
        return values[(size_t) y * (size_t) width + (size_t) x];
    };

    SxRect bounds;
    // The fill raises selection values and never lowers them. Once written, a pixel equals its
    // value, so the test fails from then on.
    scanlineRegionFill(
        width, height, seedX, seedY, selectionFillSeedLimit, bounds,
        [&](int x, int y) {
            // A value of 0 never qualifies, since no byte is below it.
            return selection.getRowPointer(y)[x] < selectionValue(x, y);
        },
        [&](int x, int y) { selection.getRowPointer(y)[x] = selectionValue(x, y); });
    return true;
}

bool fillPolygon(SxImageAlphaByte& mask, SxPointList& points, float value)
{
    if (!std::isfinite(value) || value < 0.0f)
        return false;
    // Up to 1 the value is a fraction, above 1 a byte level: 0.5 gives 127, 1 gives 255, 2 gives 2
    // and 300 gives 255.
    const int byteValue = value <= 1.0f ? (int) (value * 255.0f) : (int) std::min(value, 255.0f);
    fillPolygonMask(points, mask, (uint8_t) byteValue);
    return true;
}

namespace
{
    constexpr uint8_t simplifyBlackWhiteThreshold = 128;
    constexpr int simplifyRegionThreshold = 200;
    constexpr double simplifyMedianPer1024 = 5.0;

    void makeSimplifyCopyBlackWhite(SxImageAlphaByte& copy) noexcept
    {
        uint8_t* bytes = copy.getRowPointer(0);
        for (size_t i = 0, n = (size_t) copy.width * (size_t) copy.height; i < n; ++i)
            bytes[i] = bytes[i] >= simplifyBlackWhiteThreshold ? 255 : 0;
    }

    bool simplifyCopyIsWhiteEverywhere(const SxImageAlphaByte& copy) noexcept
    {
        SxRect bounds;
        copy.getBoundsAboveThreshold(bounds, (uint8_t) simplifyRegionThreshold);
        return bounds.left == 0.0f && bounds.top == 0.0f && bounds.right == (float) (copy.width - 1)
            && bounds.bottom == (float) (copy.height - 1);
    }

    void invertSimplifyCopy(SxImageAlphaByte& copy) noexcept
    {
        uint8_t* bytes = copy.getRowPointer(0);
        for (size_t i = 0, n = (size_t) copy.width * (size_t) copy.height; i < n; ++i)
            bytes[i] = (uint8_t) (255 - bytes[i]);
    }

    size_t countSimplifyRegions(const SxImageAlphaByte& copy, RegionLabelMap& labels)
    {
        std::vector<SxRect> regions;
        std::vector<SxPoint> seeds;
        findRegions(copy, &labels, regions, seeds, simplifyRegionThreshold, true);
        return regions.size();
    }
}

bool simplifyToRegions(SxImageAlphaByte& mask, int maximumRegions)
{
    if (!mask.isValid() || maximumRegions < 1)
        return false;
    SxImageAlphaByte copy(mask);
    makeSimplifyCopyBlackWhite(copy);
    // The test compares the rectangle around the white pixels with the whole mask. White that
    // reaches all four sides, such as a frame, is therefore inverted, and the dark areas are
    // counted as the regions.
    if (simplifyCopyIsWhiteEverywhere(copy))
        invertSimplifyCopy(copy);

    RegionLabelMap labels(copy.width, copy.height);
    size_t count = countSimplifyRegions(copy, labels);
    if (count > (size_t) maximumRegions)
    {
        const SxImageAlphaByte unfiltered(copy);
        // 0.0009765625 is 1/1024, so a longer side of 2048 gives a radius of 10 and one of 1000
        // gives 4.
        const int radius = (int) (std::max(copy.width, copy.height) * 0.0009765625 * simplifyMedianPer1024);
        medianFilterAlpha(copy, unfiltered, radius);
        count = countSimplifyRegions(copy, labels);
    }
    if (count < 1 || count > (size_t) maximumRegions)
        return false;
    // Reached with 1 to maximumRegions regions. The mask receives the black and white copy, still
    // inverted if that step was taken; every earlier return leaves the mask as it was.
    std::copy_n(copy.getRowPointer(0), (size_t) copy.width * (size_t) copy.height, mask.getRowPointer(0));
    return true;
}
