// Projected shadows of SxShading: a cut-out lifted above the background by a
// height map, each light's projection blurred and laid under the image.
#include "SxShading.h"

#include "SxShadowMasks.h"
#include "imaging/raster/FloatPlane.h"
#include "imaging/texture/SxMaskUtilities.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPixelOps.h"
#include "core/SxResampling.h"
#include "imaging/blur/SxFractionalBlur.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
    // Inclusive integer bounds that grow from empty.
    struct CastShadowBox
    {
        // The starting values make isEmpty() true. They are no real bounds, which is why the first
        // include() replaces them instead of taking minimum and maximum.
        int left = 1, top = 1, right = 0, bottom = 0;

        bool isEmpty() const noexcept { return right < left || bottom < top; }

        void include(int l, int t, int r, int b) noexcept
        {
            // Empty input is ignored, so callers may pass the box of a projection that missed the
            // canvas without testing it first.
            if (r < l || b < t)
                return;
            if (isEmpty())
            {
                *this = { l, t, r, b };
                return;
            }
            left = std::min(left, l);
            top = std::min(top, t);
            right = std::max(right, r);
            bottom = std::max(bottom, b);
        }

        void include(const CastShadowBox& other) noexcept { include(other.left, other.top, other.right, other.bottom); }

        void widen(int by) noexcept
        {
            // An empty box must stay empty: 1..0 widened by 5 would become -4..5 and look like
            // real content.
            if (isEmpty())
                return;
            left -= by;
            top -= by;
            right += by;
            bottom += by;
        }

        void clip(int l, int t, int r, int b) noexcept
        {
            // Clipping can only shrink, so an empty box stays empty and a box wholly outside the
            // limits becomes empty. Test isEmpty() afterwards before using the bounds.
            left = std::max(left, l);
            top = std::max(top, t);
            right = std::min(right, r);
            bottom = std::min(bottom, b);
        }
    };

    // trunc(v) held to lowest..highest (NaN gives lowest).
    int castTruncClamped(float v, int lowest, int highest) noexcept
    {
        // Written as a negated comparison so that NaN also takes this branch. Both ends are tested
        // before the cast, which keeps the conversion to int defined for any float.
        if (! (v > (float) lowest))
            return lowest;
        return v >= (float) highest ? highest : (int) v;
    }

    float castHeightAt(const FloatPlane& heights, int x, int y) noexcept
    {
        // Positions off the map take the nearest edge height. shadowBounds relies on this when it
        // asks for x - 1 and y - 1 in the first column and row.
        x = std::clamp(x, 0, heights.width - 1);
        y = std::clamp(y, 0, heights.height - 1);
        return heights.data[(size_t) y * (size_t) heights.width + (size_t) x];
    }

    // One light's shadow projection, in the canvas (supersampled) or straight
    // in map pixels: each pixel's height and those of its upper and
    // upper-left neighbours projected away from the light.
    struct CastProjection
    {
        // The base shift applies whatever the height; the unit shift is multiplied by the pixel's
        // height. Both are subtracted from the position.
        float baseX, baseY, unitX, unitY;

        void box(float x, float y, const float (&h)[3], int width, int height, int& x0, int& y0, int& x1,
                 int& y1) const noexcept
        {
            // The result spans the projections of all three heights, which closes the gaps that
            // would open where neighbouring heights differ. With x = 100, baseX = 5, unitX = 10
            // and heights 1, 0.5 and 0.8, the columns are 85, 90 and 87, so x0 = 85 and x1 = 91.
            float minX = x - baseX - h[0] * unitX, maxX = minX;
            float minY = y - baseY - h[0] * unitY, maxY = minY;
            for (int i = 1; i < 3; ++i)
            {
                const float px = x - baseX - h[i] * unitX, py = y - baseY - h[i] * unitY;
                minX = std::min(minX, px);
                maxX = std::max(maxX, px);
                minY = std::min(minY, py);
                maxY = std::max(maxY, py);
            }
            x0 = castTruncClamped(minX, 0, width);
            y0 = castTruncClamped(minY, 0, height);
            // x1 and y1 are exclusive. The lower limit of -1 gives x1 = 0 for a box wholly to the
            // left, equal to x0, and a box wholly to the right gets x0 = x1 = width. Either way
            // the fill loops run zero times.
            x1 = castTruncClamped(maxX, -1, width - 1) + 1;
            y1 = castTruncClamped(maxY, -1, height - 1) + 1;
        }
    };

    CastProjection castProjectionFor(const SxShading& shading, int lightIndex, float baseDistance, float unitDistance) noexcept
    {
        // Two separate offsets are taken for the light, one for the fixed distance and one for a
        // height of 1, so that box() can combine them per pixel without asking the light again.
        float base[2] = { 0.0f, 0.0f }, unit[2] = { 0.0f, 0.0f };
        shading.lightShadowOffset(base, baseDistance, (float) lightIndex);
        shading.lightShadowOffset(unit, unitDistance, (float) lightIndex);
        return { base[0], base[1], unit[0], unit[1] };
    }

    // The rasters of one render and the region (inclusive, inside all of them).
    struct CastScene
    {
        SxImageRgbaBytes& image;
        // Either the caller's mask or a copy of the image's own alpha; maskGiven tells which.
        const SxImageAlphaByte& cut;
        bool maskGiven;
        const FloatPlane& heights;
        CastShadowBox region;
        float sizeFactor;
        float heightScale;
        // Canvas pixels per mask pixel along each axis; 1 means that the canvas has the mask's
        // size.
        int supersampling;
    };

    // Steps b and c: the projected cut-out in a canvas of s x the mask's size;
    // the filled box in canvas pixels.
    CastShadowBox projectCutOut(const CastScene& scene, SxImageAlphaByte& canvas, const CastProjection& projection,
                                float radius)
    {
        const int s = scene.supersampling;
        CastShadowBox area { scene.region.left * s, scene.region.top * s, scene.region.right * s, scene.region.bottom * s };
        // Cut-out pixels outside the region can still throw a shadow into it, so the scan takes in
        // a margin around it. With radius 4 and s = 2 the margin is 24 x 3 x 2 = 144 canvas
        // pixels; anything further away is not projected.
        area.widen((int) ((radius + 20.0f) * 3.0f * (float) s));
        area.clip(0, 0, canvas.width - 1, canvas.height - 1);

        CastShadowBox filled;
        for (int y = area.top; y <= area.bottom; ++y)
            for (int x = area.left; x <= area.right; ++x)
            {
                const int mx = x / s, my = y / s;
                const uint8_t m = scene.cut.getRowPointer(my)[mx];
                if (m == 0)
                    continue;
                const int ux = std::max(mx - 1, 0), uy = std::max(my - 1, 0);
                const float own = castHeightAt(scene.heights, mx, my);
                // A neighbour outside the cut-out lends no height and the pixel's own is used
                // instead, so background heights cannot stretch the shadow along the cut-out's
                // upper and left edges.
                const float h[3] = { own, scene.cut.getRowPointer(uy)[mx] != 0 ? castHeightAt(scene.heights, mx, uy) : own,
                                     scene.cut.getRowPointer(uy)[ux] != 0 ? castHeightAt(scene.heights, ux, uy) : own };
                int x0, y0, x1, y1;
                projection.box((float) x, (float) y, h, canvas.width, canvas.height, x0, y0, x1, y1);
                for (int by = y0; by < y1; ++by)
                {
                    uint8_t* row = canvas.getRowPointer(by);
                    // The maximum keeps overlapping projections from adding up and makes the
                    // result independent of the order in which pixels are visited.
                    for (int bx = x0; bx < x1; ++bx)
                        row[bx] = std::max(row[bx], m);
                }
                // Turns the exclusive ends into the inclusive ones that CastShadowBox holds.
                filled.include(x0, y0, x1 - 1, y1 - 1);
            }
        return filled;
    }

    // Step e: the canvas blurred by radius, read inside box: the blur runs on
    // a crop of the box widened by the blur's reach, so it equals a blur of
    // the whole canvas there.
    std::unique_ptr<SxImageAlphaByte> blurCastCanvas(const SxImageAlphaByte& canvas, const CastShadowBox& box,
                                                     float radius, CastShadowBox& cropOut)
    {
        // The crop gets its own origin, so the caller needs cropOut to turn mask positions into
        // positions in the returned raster.
        CastShadowBox crop = box;
        crop.widen((int) std::ceil(radius) + 2);
        crop.clip(0, 0, canvas.width - 1, canvas.height - 1);
        auto blurred = std::make_unique<SxImageAlphaByte>(crop.right - crop.left + 1, crop.bottom - crop.top + 1);
        if (! blurred->isValid())
            return nullptr;
        for (int y = crop.top; y <= crop.bottom; ++y)
            std::copy_n(canvas.getRowPointer(y) + crop.left, blurred->width, blurred->getRowPointer(y - crop.top));
        blurAlphaSmooth(*blurred, *blurred, radius);
        cropOut = crop;
        return blurred;
    }

    // The image pixel as it goes over a shadow: its alpha cut by the mask
    // when one was given.
    uint32_t castPixelOverShadow(const CastScene& scene, int x, int y, uint8_t m) noexcept
    {
        // Works on a copy, because the image pixel must stay as it is until the finished result is
        // written over it.
        uint8_t p[4];
        std::memcpy(p, scene.image.getRow(y) + (size_t) x * 4, 4);
        // Without a given mask, m was itself copied from this alpha, and multiplying by it would
        // count the same coverage twice.
        if (scene.maskGiven)
            p[0] = (uint8_t) shadowByteProduct(p[0], m);
        return loadPixelWord(p);
    }

    // Steps a to f for one light; the box it changed (in image pixels) is
    // added to changed.
    bool castOneLight(const SxShading& shading, const CastScene& scene, int lightIndex, SxImageRgbaBytes* accumulation,
                      CastShadowBox& changed)
    {
        const SxLight& light = *shading.lights[lightIndex];
        const uint32_t colour = lightShadowColour(light);
        // The low byte of the colour word is its alpha; the other three bytes are the colour.
        const int sa = (int) (colour & 0xffu);
        const float r = castShadowBlurRadius(light, scene.sizeFactor);
        const int s = scene.supersampling;
        const float h = scene.sizeFactor;
        // Positions in the canvas are s times those in the mask, so both distances carry the same
        // factor.
        const CastProjection projection = castProjectionFor(shading, lightIndex, h * light.shadowHeight * (float) s,
                                                            scene.heightScale * 10.0f * h * 0.35f * (float) s);

        SxImageAlphaByte canvas(scene.cut.width * s, scene.cut.height * s);
        // False means that a raster could not be made and ends the whole render. A light whose
        // shadow falls outside returns true, and the remaining lights still run.
        if (! canvas.isValid())
            return false;
        // Needed before projecting, since projectCutOut only ever raises values and would keep
        // whatever the memory held.
        canvas.clear();
        CastShadowBox box = projectCutOut(scene, canvas, projection, r);
        if (box.isEmpty())
            return true;

        // From canvas to mask pixels, to match the resize below: with s = 2, canvas columns 6..9
        // become mask columns 3..4.
        box = { box.left / s, box.top / s, box.right / s, box.bottom / s };
        if (s > 1 && ! canvas.resize(scene.cut.width, scene.cut.height, SxMaskResample::box))
            return false;
        // Makes room for the blur to spread past the filled pixels: a radius of 8 adds 13 on each
        // side.
        box.widen((int) (r * 1.125f + 4.0f));
        // Keeping the box inside the region also keeps the indices into accumulation valid, as
        // that raster covers the region alone.
        box.clip(scene.region.left, scene.region.top, scene.region.right, scene.region.bottom);
        if (box.isEmpty())
            return true;
        changed.include(box);

        CastShadowBox crop;
        const auto blurred = blurCastCanvas(canvas, box, r, crop);
        if (blurred == nullptr)
            return false;

        const uint32_t rgb = colour & 0xffffff00u;
        for (int y = box.top; y <= box.bottom; ++y)
            for (int x = box.left; x <= box.right; ++x)
            {
                const uint8_t m = scene.cut.getRowPointer(y)[x];
                // Pixels with a full mask keep their image value. layImageOverCastShadows skips
                // the same ones, so a shadow gathered there would never be read.
                if (m == 255)
                    continue;
                const int q = blurred->getRowPointer(y - crop.top)[x - crop.left];
                const uint32_t shadow = rgb | (uint32_t) shadowByteProduct(q, sa);
                // With several lights the shadows are first stacked on each other and the image is
                // laid over them once at the end. Laying it down per light would put each later
                // shadow under an image that already contains the earlier ones.
                if (accumulation != nullptr)
                {
                    compositePixelOver(accumulation->getRow(y - scene.region.top) + (size_t) (x - scene.region.left) * 4,
                                       shadow);
                    continue;
                }
                uint8_t result[4];
                // The shadow goes in first and the image pixel is composited on top of it;
                // swapping the two would draw the shadow over the picture.
                storePixelWord(result, shadow);
                compositePixelOver(result, castPixelOverShadow(scene, x, y, m));
                std::memcpy(scene.image.getRow(y) + (size_t) x * 4, result, 4);
            }
        return true;
    }

    // Step 6: the image over the gathered shadows inside box.
    void layImageOverCastShadows(const CastScene& scene, const SxImageRgbaBytes& accumulation, const CastShadowBox& box)
    {
        for (int y = box.top; y <= box.bottom; ++y)
            for (int x = box.left; x <= box.right; ++x)
            {
                const uint8_t m = scene.cut.getRowPointer(y)[x];
                if (m == 255)
                    continue;
                uint8_t result[4];
                // The accumulation raster starts at the region's corner, so its positions are
                // shifted, while image and mask use full image positions.
                std::memcpy(result, accumulation.getRow(y - scene.region.top) + (size_t) (x - scene.region.left) * 4, 4);
                compositePixelOver(result, castPixelOverShadow(scene, x, y, m));
                std::memcpy(scene.image.getRow(y) + (size_t) x * 4, result, 4);
            }
    }

    bool castRegionUsable(SxRect* region, SxRect& working, int width, int height)
    {
        // Without a region the whole shared size is used. A region that is not finite is refused
        // unchanged; otherwise the caller's rectangle is overwritten with its clipped form, even
        // if rendering stops later.
        working = region != nullptr ? *region : SxRect::forImage(width, height);
        if (! working.isFinite())
            return false;
        working.intersect(SxRect::forImage(width, height));
        if (region != nullptr)
            *region = working;
        return true;
    }
}

void SxShading::renderCastShadows(SxImageRgbaBytes& image, const SxImageAlphaByte* mask, const FloatPlane& heightMap,
                                  SxRect* region, float sizeFactor, float heightScale, bool supersample) const
{
    if (lights.isEmpty() || ! image.isValid() || ! heightMap.isValid() || ! std::isfinite(sizeFactor)
        || ! std::isfinite(heightScale))
        return;

    // Declared at function level because cut and the scene may refer to it until the last light is
    // done.
    SxImageAlphaByte alpha;
    if (mask == nullptr)
        copyAlphaFromRgba(alpha, image);
    const SxImageAlphaByte& cut = mask != nullptr ? *mask : alpha;
    if (! cut.isValid())
        return;

    SxRect working;
    // The smallest width and height of the three rasters bound the region, so that pixels inside
    // it can be indexed in each of them without further checks.
    if (! castRegionUsable(region, working, std::min({ image.width, cut.width, heightMap.width }),
                           std::min({ image.height, cut.height, heightMap.height })))
        return;
    const CastShadowBox area { (int) working.left, (int) working.top, (int) working.right, (int) working.bottom };
    if (area.isEmpty())
        return;

    const int supersampling = castShadowSupersampling(*this, sizeFactor, supersample);

    const CastScene scene { image, cut, mask != nullptr, heightMap, area, sizeFactor, heightScale, supersampling };
    std::unique_ptr<SxImageRgbaBytes> accumulation;
    if (lights.size() >= 2)
    {
        // Just the size of the region, and cleared to begin with because every light composites
        // onto what is already there.
        accumulation = std::make_unique<SxImageRgbaBytes>(area.right - area.left + 1, area.bottom - area.top + 1);
        if (! accumulation->isValid())
            return;
        accumulation->clear();
    }

    CastShadowBox changed;
    // castOneLight fails only before its pixel loop, and with several lights it writes to
    // accumulation alone. A failure therefore leaves the image's pixels unchanged.
    for (int i = 0; i < lights.size(); ++i)
        if (! castOneLight(*this, scene, i, accumulation.get(), changed))
            return;

    if (accumulation != nullptr && ! changed.isEmpty())
    {
        changed.clip(area.left, area.top, area.right, area.bottom);
        layImageOverCastShadows(scene, *accumulation, changed);
    }
}

void SxShading::renderCastShadowsFromAlpha(SxImageRgbaBytes& image, const FloatPlane& heightMap, SxRect* region,
                                           float sizeFactor, float heightScale) const
{
    renderCastShadows(image, nullptr, heightMap, region, sizeFactor, heightScale, true);
}

void SxShading::shadowBounds(SxRect& bounds, SxRect& region, const FloatPlane& heightMap, float sizeFactor,
                             float heightScale) const
{
    // Finds the area that shadows can reach without painting any. Each region pixel is projected
    // for each light directly in map pixels, with no mask, so its height counts whether or not it
    // belongs to a cut-out. region is clipped to the map in place; on an early return both
    // rectangles stay as they were.
    if (! heightMap.isValid() || ! region.isFinite())
        return;
    region.intersect(SxRect::forImage(heightMap.width, heightMap.height));
    bounds = region;
    const CastShadowBox area { (int) region.left, (int) region.top, (int) region.right, (int) region.bottom };
    // Starting from the region means that the answer always contains it, and with no lights the
    // result is the clipped region itself.
    CastShadowBox grown = area;

    for (int i = 0; i < lights.size(); ++i)
    {
        const SxLight& light = *lights[i];
        const float r = castShadowBlurRadius(*lights[i], sizeFactor);
        const CastProjection projection = castProjectionFor(*this, i, sizeFactor * light.shadowHeight,
                                                            heightScale * 10.0f * reliefDepth);
        CastShadowBox projected;
        for (int y = area.top; y <= area.bottom; ++y)
            for (int x = area.left; x <= area.right; ++x)
            {
                const float h[3] = { castHeightAt(heightMap, x, y), castHeightAt(heightMap, x, y - 1),
                                     castHeightAt(heightMap, x - 1, y - 1) };
                int x0, y0, x1, y1;
                projection.box((float) x, (float) y, h, heightMap.width, heightMap.height, x0, y0, x1, y1);
                projected.include(x0, y0, x1 - 1, y1 - 1);
            }
        // The same blur margin as in castOneLight; if one changes, the other must follow, or the
        // bounds no longer match what is drawn.
        projected.widen((int) (r * 1.125f + 4.0f));
        grown.include(projected);
    }
    grown.clip(0, 0, heightMap.width - 1, heightMap.height - 1);
    bounds = SxRect((float) grown.left, (float) grown.top, (float) grown.right, (float) grown.bottom);
}
