// Ray-marched shadows of SxShading on the CPU: half-pixel band shadows and
// paper shadows against two height planes, the latter's rows also marched in
// bands on OpenCV's pool.
#include "SxShading.h"

#include "SxShadowMasks.h"
#include "imaging/raster/FloatPlane.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxUtilities.h"
#include "imaging/raster/SxParallelBands.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
    // Stands for the terrain before a ray has read any. Its level, -65535 x 255 = -16711425, lies
    // far below ordinary heights, so the first pass of a march doesn't count as a touch.
    constexpr float paperRayTerrainStart = -65535.0f;

    // trunc(v x 255) as the rays compare heights, in 64 bits so that no
    // stored height overflows it (NaN reads as 0).
    long long paperShadowLevel(float v) noexcept
    {
        // The negated test sends NaN down the same branch as huge values. Capping at 1e15 keeps
        // the difference of any two levels well inside 64 bits for paperWithin. Truncation is
        // towards zero: 0.5 gives 127 and -0.5 gives -127.
        const double scaled = (double) v * 255.0;
        if (! (std::fabs(scaled) < 1.0e15))
            return std::isnan(scaled) ? 0 : (scaled < 0.0 ? -1000000000000000LL : 1000000000000000LL);
        return (long long) scaled;
    }

    bool paperWithin(long long a, long long b, long long tolerance) noexcept { return std::llabs(a - b) <= tolerance; }

    // A ray's position on the map, moved a step at a time.
    struct PaperRay
    {
        float x, y;

        // A position at x = width - 0.5 is still inside, because read truncates it to the last
        // column. NaN coordinates fail every comparison and count as outside.
        bool inside(const FloatPlane& plane) const noexcept
        {
            return x >= 0.0f && y >= 0.0f && x < (float) plane.width && y < (float) plane.height;
        }

        // Call this only when the position is known to lie on this plane: nothing is checked here,
        // and a negative coordinate has no defined value as size_t. The stride is the plane's own
        // width, so one ray can read two planes of different widths.
        float read(const FloatPlane& plane) const noexcept
        {
            return plane.data[(size_t) y * (size_t) plane.width + (size_t) x];
        }
    };

    // Every step moves at least half a pixel, so a ray leaves the map within
    // this many; the bound guards against positions that stop moving in float.
    int paperRayStepLimit(const FloatPlane& plane) noexcept { return 2 * (plane.width + plane.height) + 8; }

    // Clamps a coordinate to 0..size - 1 and truncates it. With size 100, 12.7 gives 12, 250 gives
    // 99, and -3 or NaN gives 0. The limits are compared in float so that an oversized value is
    // not converted to int.
    int paperShadowSpanOf(float v, int size) noexcept
    {
        if (! (v > 0.0f))
            return 0;
        return v >= (float) (size - 1) ? size - 1 : (int) v;
    }
}

// Marches a ray from every map pixel for each light, marks the pixels whose ray meets higher
// ground, then resizes that mask to the image and lays it on in the light's colour. The lights are
// applied one after another, so each shadow is laid over the result of the ones before it.
void SxShading::renderBandShadows(SxImageRgbaBytes& image, const SxImageAlphaByte* mask, const FloatPlane& heightMap,
                                  float amount) const
{
    if (lights.isEmpty() || ! image.isValid() || ! heightMap.isValid() || ! std::isfinite(amount))
        return;

    FloatPlaneRange range;
    heightMap.getRange(range);
    const float d = std::fabs(range.maximum - range.minimum);
    // Scaling by the longer map side over 1024 keeps a shadow's length in proportion to the map,
    // so a 2048-pixel map casts twice as far in pixels as a 1024-pixel one.
    const float distance = d * 0.025490196f * amount * ((float) std::max(heightMap.width, heightMap.height) / 1024.0f);
    const float u = d / 255.0f;
    const long long floor = paperShadowLevel(range.minimum);
    const SxPixelSpan wholeImage { 0, 0, image.width - 1, image.height - 1 };

    for (int i = 0; i < lights.size(); ++i)
    {
        float offset[2] = { 0.0f, 0.0f };
        lightShadowOffset(offset, distance, (float) i);
        const float length = std::sqrt(offset[0] * offset[0] + offset[1] * offset[1]);
        // Written as a negation so that a NaN length is skipped together with zero; the steps
        // below divide by it.
        if (! (length > 0.0f) || ! std::isfinite(length))
            continue;
        // The light's offset gives only the direction here; the step is always half a pixel. The
        // offset's length sets the steepness instead, since the ray climbs u over one whole
        // offset. With d = 1 and a length of 2, rise is a quarter of 1/255, tolerance is
        // trunc(0.5) = 0 and startTolerance is trunc(2.5) = 2.
        const float stepX = offset[0] * 0.5f / length, stepY = offset[1] * 0.5f / length;
        const float rise = u * 0.5f / length;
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
                // Each pass tests first and moves afterwards, so that p and q still hold the
                // levels of the deciding position when a break leaves the loop. The test after the
                // loop relies on this.
                for (int step = 0; step < paperRayStepLimit(heightMap); ++step)
                {
                    p = paperShadowLevel(height);
                    q = paperShadowLevel(terrain);
                    // A touch means that the ray and the terrain are at nearly the same level, not
                    // merely that the terrain is higher. The wider start tolerance keeps a pixel
                    // from being shaded by the surface it starts on.
                    if (paperWithin(p, q, tolerance) && ! paperWithin(p, startLevel, startTolerance))
                        break;
                    // Once the ray is as high as the map's highest point there is nothing left
                    // above it to meet. A pixel already at the maximum therefore stops on its
                    // first pass.
                    if (height >= range.maximum || ! ray.inside(heightMap))
                        break;
                    ray.x += stepX;
                    ray.y += stepY;
                    height += rise;
                    // After stepping off the map the ray keeps the last terrain it read, and gets
                    // one more comparison against it before the inside test ends the march.
                    if (ray.inside(heightMap))
                        terrain = ray.read(heightMap);
                }
                // Repeats the touch test because the loop also ends without a hit. Meetings near
                // the map's lowest level are dropped, so the flat ground itself casts no shadow.
                const bool shaded = paperWithin(p, q, tolerance) && ! paperWithin(p, floor, tolerance)
                                 && ! paperWithin(p, startLevel, startTolerance);
                out[x] = shaded ? 255 : 0;
            }
        }
        // The mask was marched at map size and must match the image before it is laid on. Failing
        // here also ends the remaining lights, while shadows already laid stay in the image.
        if (! resizeShadowMask(shadow, image.width, image.height))
            return;
        layShadowMaskOverImage(image, shadow, wholeImage, mask, lightShadowColour(*lights[i]));
    }
}

namespace
{
    // What every ray of a paper shadow reads: the two planes over the map
    // both cover, their height range and its floor level.
    struct PaperShadowMaps
    {
        // The planes are held by reference and must outlive this struct. The width and height are
        // the smaller of the two planes', whereas the range and floor come from the first plane
        // alone.
        const FloatPlane& heights;
        const FloatPlane& second;
        int width, height;
        FloatPlaneRange range;
        long long floor;
    };

    // One light's march: the step, the rise per step and the tolerances.
    struct PaperShadowLight
    {
        float offset[2];
        float rise;
        // Near decides whether the ray touches a surface or the floor; wide, worked out from three
        // times the tolerance, decides whether it has left its starting level.
        long long near, wide;
    };

    // Marks map rows top..bottom of the shadow mask, which covers mapArea: 255
    // where the pixel's ray meets the terrain away from its start and the floor.
    void marchPaperShadowRows(SxImageAlphaByte& shadow, const SxPixelSpan& mapArea, int top, int bottom,
                              const PaperShadowMaps& maps, const PaperShadowLight& light)
    {
        // Each row writes only its own mask row and otherwise just reads, which is what lets
        // separate bands run at the same time. Rays start inside mapArea but travel over the whole
        // map, so a region still receives shadows cast from outside it.
        for (int y = top; y <= bottom; ++y)
        {
            uint8_t* out = shadow.getRowPointer(y - mapArea.top);
            for (int x = mapArea.left; x <= mapArea.right; ++x)
            {
                const PaperRay origin { (float) x, (float) y };
                // The ray starts at the first plane's height, yet it has to get away from the
                // level of both planes at its own pixel before a touch counts.
                const long long start0 = paperShadowLevel(origin.read(maps.heights));
                const long long start1 = paperShadowLevel(origin.read(maps.second));
                float height = origin.read(maps.heights);
                float terrain0 = paperRayTerrainStart, terrain1 = paperRayTerrainStart;
                PaperRay ray = origin;
                long long p = 0, q0 = 0, q1 = 0;
                const auto touches = [&]() { return paperWithin(p, q0, light.near) || paperWithin(p, q1, light.near); };
                const auto awayFromStart = [&]() {
                    return ! paperWithin(p, start0, light.wide) && ! paperWithin(p, start1, light.wide);
                };
                for (int step = 0; step < paperRayStepLimit(maps.heights); ++step)
                {
                    p = paperShadowLevel(height);
                    q0 = paperShadowLevel(terrain0);
                    q1 = paperShadowLevel(terrain1);
                    if (touches() && awayFromStart())
                        break;
                    if (height >= maps.range.maximum || ! ray.inside(maps.heights))
                        break;
                    ray.x += light.offset[0];
                    ray.y += light.offset[1];
                    height += light.rise;
                    // The march goes on while the ray is over the first plane, but terrain is read
                    // only where both planes have pixels. Beyond a smaller second plane the last
                    // two readings stay in force.
                    if (ray.x >= 0.0f && ray.y >= 0.0f && ray.x < (float) maps.width && ray.y < (float) maps.height)
                    {
                        terrain0 = ray.read(maps.heights);
                        terrain1 = ray.read(maps.second);
                    }
                }
                out[x - mapArea.left] = touches() && ! paperWithin(p, maps.floor, light.near) && awayFromStart() ? 255 : 0;
            }
        }
    }

    // The image pixels a span of map pixels covers at scale s: from the one
    // holding the span's first edge to the one before its far edge.
    SxPixelSpan paperShadowImageSpan(const SxPixelSpan& mapArea, float s, const SxImageRgbaBytes& image) noexcept
    {
        // With s = 2, map columns 10..19 give image columns 20..39: floor(10 x 2) and ceil(20 x 2)
        // - 1. With s = 0.5 they give 5..9. Both ends are clamped to the image, so an empty map
        // span can come out as a one-pixel image span; callers test the map span as well.
        const auto first = [s](int v, int size) { return paperShadowSpanOf(std::floor((float) v * s), size); };
        const auto last = [s](int v, int size) { return paperShadowSpanOf(std::ceil((float) (v + 1) * s) - 1.0f, size); };
        return { first(mapArea.left, image.width), first(mapArea.top, image.height), last(mapArea.right, image.width),
                 last(mapArea.bottom, image.height) };
    }

    // The paper shadows of every light over mapArea, each light's mask marched
    // in row bands on OpenCV's pool when inBands (every split gives the
    // one-band mask), then resized to imageArea and laid over the image.
    void renderPaperShadowLights(const SxShading& shading, SxImageRgbaBytes& image, const SxImageAlphaByte* mask,
                                 const PaperShadowMaps& maps, float amount, const SxPixelSpan& mapArea,
                                 const SxPixelSpan& imageArea, bool inBands)
    {
        const float d = std::fabs(maps.range.maximum - maps.range.minimum);
        const float distance = d * 0.021568628f * amount
                             * ((float) std::max(maps.heights.width, maps.heights.height) / 1024.0f);
        // Here one step is the light's whole offset and climbs d / 255. For d = 0.8 the near
        // tolerance is trunc(1.6) = 1 and the wide one trunc(4.8) = 4. If the offset is only half
        // a pixel long, all of these double before truncation, giving 3 and 9.
        float rise = d / 255.0f;
        float tolerance = rise * 2.0f;

        for (int i = 0; i < shading.lights.size(); ++i)
        {
            PaperShadowLight light { { 0.0f, 0.0f }, 0.0f, 0, 0 };
            shading.lightShadowOffset(light.offset, distance, (float) i);
            const float length = std::sqrt(light.offset[0] * light.offset[0] + light.offset[1] * light.offset[1]);
            if (! (length > 0.0f) || ! std::isfinite(length))
                continue;
            // Lengthening the step and the rise by the same factor keeps the slope of the ray,
            // while sparing it repeated reads of the same pixel. It also keeps the march within
            // paperRayStepLimit.
            if (length < 1.0f)
            {
                // Short steps become one pixel long; the rise and tolerance
                // follow, for this light and the ones after it.
                light.offset[0] /= length;
                light.offset[1] /= length;
                rise /= length;
                tolerance /= length;
            }
            light.rise = rise;
            light.near = (long long) (tolerance * 255.0f);
            light.wide = (long long) (tolerance * 3.0f * 255.0f);

            SxImageAlphaByte shadow(mapArea.width(), mapArea.height());
            if (! shadow.isValid())
                return;
            // The cost given per row is its pixel count times the step limit, an upper bound on
            // the steps taken. Bands count from 0 with an exclusive end, hence the shift by
            // mapArea.top and the - 1 for the inclusive bottom row.
            if (inBands)
                forEachRowBand(mapArea.height(), 2, (double) mapArea.width() * (double) paperRayStepLimit(maps.heights),
                               [&](int begin, int end) {
                                   marchPaperShadowRows(shadow, mapArea, mapArea.top + begin, mapArea.top + end - 1,
                                                        maps, light);
                               });
            else
                marchPaperShadowRows(shadow, mapArea, mapArea.top, mapArea.bottom, maps, light);
            if (! resizeShadowMask(shadow, imageArea.width(), imageArea.height()))
                return;
            layShadowMaskOverImage(image, shadow, imageArea, mask, lightShadowColour(*shading.lights[i]));
        }
    }

    bool paperShadowInputsUsable(const SxShading& shading, const SxImageRgbaBytes& image, const FloatPlane& heightMap,
                                 const FloatPlane& secondPlane, float amount)
    {
        return ! shading.lights.isEmpty() && image.isValid() && heightMap.isValid() && secondPlane.isValid()
            && std::isfinite(amount);
    }

    PaperShadowMaps paperShadowMapsOf(const FloatPlane& heightMap, const FloatPlane& secondPlane)
    {
        PaperShadowMaps maps { heightMap, secondPlane, std::min(heightMap.width, secondPlane.width),
                               std::min(heightMap.height, secondPlane.height), {}, 0 };
        heightMap.getRange(maps.range);
        maps.floor = paperShadowLevel(maps.range.minimum);
        return maps;
    }
}

// Shades the whole map, or just the pixels of a region given in map coordinates, on the calling
// thread. A region limits which pixels are shaded and laid on the image, not how far their rays
// look.
void SxShading::renderShadowPaper(SxImageRgbaBytes& image, const SxImageAlphaByte* mask, const FloatPlane& heightMap,
                                  const FloatPlane& secondPlane, float amount, const SxRect* region) const
{
    if (! paperShadowInputsUsable(*this, image, heightMap, secondPlane, amount))
        return;

    const PaperShadowMaps maps = paperShadowMapsOf(heightMap, secondPlane);
    SxPixelSpan mapArea { 0, 0, maps.width - 1, maps.height - 1 };
    SxPixelSpan imageArea { 0, 0, image.width - 1, image.height - 1 };
    if (region != nullptr)
    {
        // Checked before clipping, because the clamp would quietly turn NaN into 0 and infinity
        // into the last pixel.
        if (! region->isFinite())
            return;
        // Clipped as given: a one-pixel rect at the origin is not the whole map.
        mapArea = { std::max(0, paperShadowSpanOf(region->left, maps.width)), paperShadowSpanOf(region->top, maps.height),
                    region->right < 0.0f ? -1 : paperShadowSpanOf(region->right, maps.width),
                    region->bottom < 0.0f ? -1 : paperShadowSpanOf(region->bottom, maps.height) };
        // One scale, taken from the widths, serves both axes, so a region lands correctly when the
        // picture and the height map have the same proportions.
        imageArea = paperShadowImageSpan(mapArea, (float) image.width / (float) heightMap.width, image);
    }
    if (mapArea.isEmpty() || imageArea.isEmpty())
        return;
    renderPaperShadowLights(*this, image, mask, maps, amount, mapArea, imageArea, false);
}

void SxShading::renderShadowPaperThreaded(SxImageRgbaBytes& image, const SxImageAlphaByte* mask,
                                          const FloatPlane& heightMap, const FloatPlane& secondPlane, float amount) const
{
    if (! paperShadowInputsUsable(*this, image, heightMap, secondPlane, amount))
        return;
    const PaperShadowMaps maps = paperShadowMapsOf(heightMap, secondPlane);
    const SxPixelSpan mapArea { 0, 0, maps.width - 1, maps.height - 1 };
    const SxPixelSpan imageArea { 0, 0, image.width - 1, image.height - 1 };
    if (mapArea.isEmpty() || imageArea.isEmpty())
        return;
    // With fewer than two processors the march runs as a single band on the calling thread.
    renderPaperShadowLights(*this, image, mask, maps, amount, mapArea, imageArea, getCachedCpuCount() >= 2);
}
