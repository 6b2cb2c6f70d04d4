// Ray-marched shadows of SxShading on the CPU: half-pixel band shadows and
// paper shadows against two height planes, and the paper shadows split over
// a ShadowPaperThread.
#include "SxShading.h"

#include "FloatPlane.h"
#include "ShadowPaperThread.h"
#include "SxShadowMasks.h"
#include "SxWorkerRowBands.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxUtilities.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
    // Stands for terrain not read yet. Its level is -16711425, far below ordinary heights, so a
    // ray does not count as touching anything before its first step.
    constexpr float paperRayTerrainStart = -65535.0f;

    // trunc(v x 255) as the rays compare heights, in 64 bits so that no
    // stored height overflows it (NaN reads as 0).
    long long paperShadowLevel(float v) noexcept
    {
        const double scaled = (double) v * 255.0;
        // The negated comparison catches NaN and infinities as well as large values. Holding
        // levels to 1e15 either way also keeps the subtraction in paperWithin from overflowing.
        if (! (std::fabs(scaled) < 1.0e15))
            return std::isnan(scaled) ? 0 : (scaled < 0.0 ? -1000000000000000LL : 1000000000000000LL);
        return (long long) scaled;
    }

    bool paperWithin(long long a, long long b, long long tolerance) noexcept { return std::llabs(a - b) <= tolerance; }

    // A ray's position on the map, moved a step at a time.
    struct PaperRay
    {
        float x, y;

        bool inside(const FloatPlane& plane) const noexcept
        {
            // The upper bounds are strict, because read truncates the position and uses it as an
            // index. Comparisons with NaN are false, so such a position counts as outside.
            return x >= 0.0f && y >= 0.0f && x < (float) plane.width && y < (float) plane.height;
        }

        // Takes the nearest pixel up and to the left, (2.9, 1.2) reading column 2 of row 1,
        // without any bounds check: the caller must have tested the position. The row stride is
        // the plane's own, so one ray can read planes of different widths.
        float read(const FloatPlane& plane) const noexcept
        {
            return plane.data[(size_t) y * (size_t) plane.width + (size_t) x];
        }
    };

    // Every step moves at least half a pixel, so a ray leaves the map within
    // this many; the bound guards against positions that stop moving in float.
    int paperRayStepLimit(const FloatPlane& plane) noexcept { return 2 * (plane.width + plane.height) + 8; }

    // Turns a coordinate into an index within 0..size - 1: for a size of 100, 99.7 gives 99, 250
    // gives 99, and -3 or NaN gives 0. Comparing before the cast keeps huge values out of the int
    // conversion.
    int paperShadowSpanOf(float v, int size) noexcept
    {
        if (! (v > 0.0f))
            return 0;
        return v >= (float) (size - 1) ? size - 1 : (int) v;
    }
}

// Traces one shadow mask per light at the height map's size, scales it to the image and lays it on
// before the next light. From each map pixel a ray climbs along the light's offset in half-pixel
// steps; the pixel is shaded when the ray meets the terrain at a level well away from its start
// and from the map's lowest height.
void SxShading::renderBandShadows(SxImageRgbaBytes& image, const SxImageAlphaByte* mask, const FloatPlane& heightMap,
                                  float amount) const
{
    if (lights.isEmpty() || ! image.isValid() || ! heightMap.isValid() || ! std::isfinite(amount))
        return;

    FloatPlaneRange range;
    heightMap.getRange(range);
    const float d = std::fabs(range.maximum - range.minimum);
    // The shadow distance grows with the height range and the map size: heights 0 to 255, amount 1
    // and a longer side of 2048 give 6.5 x 2 = 13.
    const float distance = d * 0.025490196f * amount * ((float) std::max(heightMap.width, heightMap.height) / 1024.0f);
    const float u = d / 255.0f;
    const long long floor = paperShadowLevel(range.minimum);
    const SxPixelSpan wholeImage { 0, 0, image.width - 1, image.height - 1 };

    for (int i = 0; i < lights.size(); ++i)
    {
        float offset[2] = { 0.0f, 0.0f };
        lightShadowOffset(offset, distance, (float) i);
        const float length = std::sqrt(offset[0] * offset[0] + offset[1] * offset[1]);
        // The divisions below need a positive finite length, so a light without a usable offset is
        // skipped and the others still run.
        if (! (length > 0.0f) || ! std::isfinite(length))
            continue;
        // Scales the offset to half a pixel: (3, 4) has length 5 and gives steps of (0.3, 0.4).
        const float stepX = offset[0] * 0.5f / length, stepY = offset[1] * 0.5f / length;
        const float rise = u * 0.5f / length;
        // The contact tolerance is two steps of climb and the start tolerance ten. With a height
        // range of 255 and length 5 the rise is 0.1, so they are 51 and 255 levels.
        const long long tolerance = (long long) (rise * 2.0f * 255.0f);
        const long long startTolerance = (long long) (rise * 2.0f * 5.0f * 255.0f);

        SxImageAlphaByte shadow(heightMap.width, heightMap.height);
        if (! shadow.isValid())
            return;
        for (int y = 0; y < heightMap.height; ++y)
        {
            uint8_t* out = shadow.getRowPointer(y);
            for (int x = 0; x < heightMap.width; ++x)
            {
                const float start = heightMap.data[(size_t) y * (size_t) heightMap.width + (size_t) x];
                const long long startLevel = paperShadowLevel(start);
                float height = start, terrain = paperRayTerrainStart;
                PaperRay ray { (float) x, (float) y };
                long long p = paperShadowLevel(height), q = paperShadowLevel(terrain);
                for (int step = 0; step < paperRayStepLimit(heightMap); ++step)
                {
                    p = paperShadowLevel(height);
                    q = paperShadowLevel(terrain);
                    // Contact near the starting level is ignored; otherwise a ray would be stopped
                    // by the surface it has just left.
                    if (paperWithin(p, q, tolerance) && ! paperWithin(p, startLevel, startTolerance))
                        break;
                    // At or above the highest point nothing can block the ray any more. A pixel
                    // that starts at the maximum stops here in the first pass, with no terrain
                    // read, and stays unshaded.
                    if (height >= range.maximum || ! ray.inside(heightMap))
                        break;
                    ray.x += stepX;
                    ray.y += stepY;
                    height += rise;
                    // Once the ray has left the map, terrain keeps its last reading, and the next
                    // pass compares against that before it stops.
                    if (ray.inside(heightMap))
                        terrain = ray.read(heightMap);
                }
                // Tested again because the loop can also end at the maximum height, at the map's
                // edge or at the step limit. Contact at the level of the lowest terrain casts no
                // shadow.
                const bool shaded = paperWithin(p, q, tolerance) && ! paperWithin(p, floor, tolerance)
                                 && ! paperWithin(p, startLevel, startTolerance);
                out[x] = shaded ? 255 : 0;
            }
        }
        // A failure here or in the allocation above ends the whole pass; shadows of earlier lights
        // stay in the image.
        if (! resizeShadowMask(shadow, image.width, image.height))
            return;
        layShadowMaskOverImage(image, shadow, wholeImage, mask, lightShadowColour(*lights[i]));
    }
}

// Marches like renderBandShadows, but by the light's full offset per step and against two planes
// at once. Rays start at the first plane's height, and touching either plane can shade a pixel. A
// region, given in map pixels with inclusive edges, limits both the pixels traced and the part of
// the image that is painted.
void SxShading::renderShadowPaper(SxImageRgbaBytes& image, const SxImageAlphaByte* mask, const FloatPlane& heightMap,
                                  const FloatPlane& secondPlane, float amount, const SxRect* region) const
{
    if (lights.isEmpty() || ! image.isValid() || ! heightMap.isValid() || ! secondPlane.isValid()
        || ! std::isfinite(amount))
        return;

    // Starting pixels come from the area both planes share, so the second plane is not read beyond
    // its edges.
    const int mapWidth = std::min(heightMap.width, secondPlane.width);
    const int mapHeight = std::min(heightMap.height, secondPlane.height);
    SxPixelSpan mapArea { 0, 0, mapWidth - 1, mapHeight - 1 };
    SxPixelSpan imageArea { 0, 0, image.width - 1, image.height - 1 };
    // Edges are clamped to the map, but a negative right or bottom becomes -1 so that the span
    // turns out empty; clamped to 0 it would still take in the first column or row.
    if (region != nullptr)
    {
        if (! region->isFinite())
            return;
        // Clipped as given: a one-pixel rect at the origin is not the whole map.
        mapArea = { std::max(0, paperShadowSpanOf(region->left, mapWidth)), paperShadowSpanOf(region->top, mapHeight),
                    region->right < 0.0f ? -1 : paperShadowSpanOf(region->right, mapWidth),
                    region->bottom < 0.0f ? -1 : paperShadowSpanOf(region->bottom, mapHeight) };
        // The ratio of the widths scales both axes: with a map 512 wide and an image 1024 wide,
        // map row 100 becomes image row 200.
        const float s = (float) image.width / (float) heightMap.width;
        imageArea = { paperShadowSpanOf((float) mapArea.left * s, image.width),
                      paperShadowSpanOf((float) mapArea.top * s, image.height),
                      paperShadowSpanOf((float) mapArea.right * s, image.width),
                      paperShadowSpanOf((float) mapArea.bottom * s, image.height) };
    }
    if (mapArea.isEmpty() || imageArea.isEmpty())
        return;

    FloatPlaneRange range;
    // The range is taken over the whole map even when a region is given, so separately rendered
    // regions work with the same distance, rise and floor.
    heightMap.getRange(range);
    const float d = std::fabs(range.maximum - range.minimum);
    const float distance = d * 0.021568628f * amount * ((float) std::max(heightMap.width, heightMap.height) / 1024.0f);
    float rise = d / 255.0f;
    float tolerance = rise * 2.0f;
    const long long floor = paperShadowLevel(range.minimum);

    for (int i = 0; i < lights.size(); ++i)
    {
        float offset[2] = { 0.0f, 0.0f };
        lightShadowOffset(offset, distance, (float) i);
        const float length = std::sqrt(offset[0] * offset[0] + offset[1] * offset[1]);
        if (! (length > 0.0f) || ! std::isfinite(length))
            continue;
        // An offset of (0.3, 0.4) has length 0.5 and becomes (0.6, 0.8), while rise and tolerance
        // double, which keeps the slope of the ray the same.
        if (length < 1.0f)
        {
            // Short steps become one pixel long; the rise and tolerance
            // follow, for this light and the ones after it.
            offset[0] /= length;
            offset[1] /= length;
            rise /= length;
            tolerance /= length;
        }
        // Two and six steps of climb in levels: a height range of 255 gives a rise of 1, hence 510
        // and 1530 as long as no offset was stretched.
        const long long near = (long long) (tolerance * 255.0f);
        const long long wide = (long long) (tolerance * 3.0f * 255.0f);

        SxImageAlphaByte shadow(mapArea.width(), mapArea.height());
        if (! shadow.isValid())
            return;
        for (int y = mapArea.top; y <= mapArea.bottom; ++y)
        {
            uint8_t* out = shadow.getRowPointer(y - mapArea.top);
            for (int x = mapArea.left; x <= mapArea.right; ++x)
            {
                const PaperRay origin { (float) x, (float) y };
                const long long start0 = paperShadowLevel(origin.read(heightMap));
                const long long start1 = paperShadowLevel(origin.read(secondPlane));
                float height = origin.read(heightMap);
                float terrain0 = paperRayTerrainStart, terrain1 = paperRayTerrainStart;
                PaperRay ray = origin;
                long long p = 0, q0 = 0, q1 = 0;
                // Both lambdas capture by reference, so they judge the levels of the current step
                // and can be used again after the loop.
                const auto touches = [&]() { return paperWithin(p, q0, near) || paperWithin(p, q1, near); };
                // The ray must be clear of the starting level in both planes, since either surface
                // at the start could otherwise count as an obstacle.
                const auto awayFromStart = [&]() { return ! paperWithin(p, start0, wide) && ! paperWithin(p, start1, wide); };
                for (int step = 0; step < paperRayStepLimit(heightMap); ++step)
                {
                    p = paperShadowLevel(height);
                    q0 = paperShadowLevel(terrain0);
                    q1 = paperShadowLevel(terrain1);
                    if (touches() && awayFromStart())
                        break;
                    if (height >= range.maximum || ! ray.inside(heightMap))
                        break;
                    ray.x += offset[0];
                    ray.y += offset[1];
                    height += rise;
                    // Terrain is read only where both planes have pixels. Beyond that the last
                    // readings stay in force while the ray goes on to the edge of the first plane.
                    if (ray.x >= 0.0f && ray.y >= 0.0f && ray.x < (float) mapWidth && ray.y < (float) mapHeight)
                    {
                        terrain0 = ray.read(heightMap);
                        terrain1 = ray.read(secondPlane);
                    }
                }
                // The shadow image covers just the traced area, so its columns and rows count from
                // the area's top left corner.
                out[x - mapArea.left] = touches() && ! paperWithin(p, floor, near) && awayFromStart() ? 255 : 0;
            }
        }
        if (! resizeShadowMask(shadow, imageArea.width(), imageArea.height()))
            return;
        layShadowMaskOverImage(image, shadow, imageArea, mask, lightShadowColour(*lights[i]));
    }
}

// Splits the height map into bands of rows and renders each through renderShadowPaper with the
// band as its region. With fewer than two processors it makes a single call without a region.
void SxShading::renderShadowPaperThreaded(SxImageRgbaBytes& image, const SxImageAlphaByte* mask,
                                          const FloatPlane& heightMap, const FloatPlane& secondPlane, float amount) const
{
    if (getCachedCpuCount() < 2)
    {
        renderShadowPaper(image, mask, heightMap, secondPlane, amount, nullptr);
        return;
    }
    // The last column rather than the width, because the region's right edge is inclusive: a map
    // 512 wide gives 511.
    const float right = (float) (heightMap.width - 1);
    const auto rowsRect = [right](const SxRowBand& rows) { return SxRect(0.0f, (float) rows.top, right, (float) rows.bottom); };
    // One callback wraps a band in a thread object, the other renders a band directly; both build
    // the rectangle with rowsRect, so a band covers the same rows either way.
    runWorkerRowBands(
        workerRowBands(heightMap.height, 2),
        [&](const SxRowBand& rows) -> std::unique_ptr<juce::Thread> {
            return std::make_unique<ShadowPaperThread>(image, mask, heightMap, secondPlane, amount, *this, rowsRect(rows));
        },
        [&](const SxRowBand& rows) {
            const SxRect rect = rowsRect(rows);
            renderShadowPaper(image, mask, heightMap, secondPlane, amount, &rect);
        });
}
