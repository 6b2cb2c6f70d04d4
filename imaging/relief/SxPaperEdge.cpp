/*
 * Cuts a picture to a mask, gives the cut a paper edge and lays it over another image.
 * buildPaperBands turns the shape into two masks, the edge band and the inner area, which then
 * drive the compositing, the edge mask, the torn style's lighting and the final shape. The order
 * is fixed: the bands are made from the shape after it is limited to the source's alpha, the
 * lighting reads the finished destination and edge mask, and the shape is overwritten last. Checks
 * and the allocation of the two masks come before the first write to the caller's rasters.
 */
#include "SxPaperEdge.h"

#include "imaging/blur/SxBoxBlur.h"
#include "imaging/blur/SxFractionalBlur.h"
#include "imaging/mask/SxBevelCallback.h"
#include "imaging/mask/SxMaskGrow.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPixelOps.h"
#include "core/SxResourceArchive.h"
#include "imaging/raster/FloatPlane.h"
#include "imaging/relief/SxMaterial.h"
#include "imaging/relief/SxShading.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
    // The direction passed to growAlphaSoft. Only the torn style's first step goes outward; the
    // other calls work in from the outline.
    constexpr uint8_t paperBandOutward = 1;
    constexpr uint8_t paperBandInward = 0;

    // The loops below use one x and y for the rasters together, so a difference in size would read
    // or write out of bounds. The optional rasters count only when given.
    bool paperEdgeSizesMatch(const SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                             const SxImageAlphaByte& shape, const FloatPlane* heights, const SxImageAlphaByte* edgeMask)
    {
        const int w = source.width, h = source.height;
        return source.isValid() && destination.isValid() && shape.isValid() && destination.width == w
            && destination.height == h && shape.width == w && shape.height == h
            && (heights == nullptr || (heights->isValid() && heights->width == w && heights->height == h))
            && (edgeMask == nullptr || (edgeMask->isValid() && edgeMask->width == w && edgeMask->height == h));
    }

    bool paperEdgeSettingsUsable(const SxPaperEdgeSettings& s)
    {
        for (float v : { s.edgeWidth, s.roughness, s.heightScale, s.scale, s.textureStrength })
            if (! std::isfinite(v))
                return false;
        return true;
    }

    // Step 1: the rounded product of the shape and the source's alpha.
    void limitShapeToSource(SxImageAlphaByte& shape, const SxImageRgbaBytes& source) noexcept
    {
        for (int y = 0; y < shape.height; ++y)
        {
            uint8_t* m = shape.getRowPointer(y);
            const uint8_t* p = source.getRow(y);
            for (int x = 0; x < shape.width; ++x)
            {
                // Division by 255 with rounding, in integers: alpha 255 and mask 128 give 32640 +
                // 128 = 32768, then (32768 + 128) >> 8 = 128, so an opaque source leaves the mask
                // as it was. Alpha is byte 0 of a pixel.
                const int product = p[x * 4] * m[x] + 128;
                m[x] = (uint8_t) ((product + product / 256) >> 8);
            }
        }
    }

    // Truncates to whole pixels, 8.25 to 8. The cap keeps a huge or infinite product away from the
    // undefined conversion to int.
    int paperBandWidth(float width) noexcept { return width >= 1.0e6f ? 1000000 : (int) width; }

    // Step 3: the edge band E and the inner area I of the style; A, the
    // band's depth, for the relief.
    float buildPaperBands(const SxImageAlphaByte& shape, const SxPaperEdgeSettings& s, SxImageAlphaByte& edge,
                          SxImageAlphaByte& inner)
    {
        const float w = s.edgeWidth, k = s.roughness, f = s.scale;
        const int d = s.seed;
        switch (s.style)
        {
            case SxPaperEdgeStyle::torn:
            {
                // Width 0.5 gives a = 16.5. At scale 1 the outline is then grown outward by 8
                // pixels, the edge band is worked in from there by 16 and the inner area by 24,
                // and the difference between the last two shows as torn paper.
                const float a = (w * 0.9f + 0.1f) * 30.0f;
                SxImageAlphaByte grown(shape.width, shape.height);
                const SxBevelStraight straight;
                growAlphaSoft(grown, shape, paperBandWidth(f * a * 0.5f), paperBandOutward, &straight);
                // For roughness 0.5, scale 1 and a = 16.5 this is 3 x 0.825 / 20 x 25 = about
                // 3.09. It grows with a, so wider tears get a larger noise scale.
                const float noiseScale = (k * 3.0f + 1.5f) * f * (a / 20.0f) / 20.0f * 25.0f;
                // The outer rip takes another seed than the inner one, d + 2 against d.
                const SxBevelRipOutside outer(d + 2, noiseScale);
                growAlphaSoft(edge, grown, paperBandWidth(f * a), paperBandInward, &outer);
                blurAlphaSmooth(edge, edge, f * 1.25f);
                const SxBevelRipInside rip(d, noiseScale);
                growAlphaSoft(inner, grown, paperBandWidth(a * 1.5f * f), paperBandInward, &rip);
                blurAlphaSmooth(inner, inner, f);
                return a;
            }
            case SxPaperEdgeStyle::straight:
            {
                // From 6 at width 0 to 14 at width 1; width 0.5 gives 10. The edge band is the
                // whole shape, and the inner area laid over it leaves a strip of edge colour.
                const float a = (w * 0.8f + 0.2f) * 10.0f + 4.0f;
                edge.copyPixelsFrom(shape);
                const SxBevelStraight straight;
                growAlphaSoft(inner, shape, paperBandWidth(f * a), paperBandInward, &straight);
                return a;
            }
            case SxPaperEdgeStyle::ripped:
            {
                // From 3.2 at width 0 to 8 at width 1. Both masks are worked in by the same number
                // of pixels here, so they differ through their rip callbacks, noise scales and
                // seeds.
                const float a = (w * 0.8f + 0.2f) * 6.0f + 2.0f;
                const float c = a / 20.0f;
                const SxBevelRipOutside outer(d + 2, (k * 4.0f + 4.0f) * f * c / 20.0f * 25.0f);
                growAlphaSoft(edge, shape, paperBandWidth(f * a), paperBandInward, &outer);
                blurAlphaSmooth(edge, edge, f * 0.75f);
                const SxBevelRipInside rip(d, (k * 6.0f + 4.0f) * f * c / 20.0f * 25.0f);
                growAlphaSoft(inner, shape, paperBandWidth(f * a), paperBandInward, &rip);
                blurAlphaSmooth(inner, inner, f * 0.75f);
                return a;
            }
            case SxPaperEdgeStyle::plainCutOut:
                // With both masks equal, the edge mask of band less inner area comes out 0
                // everywhere.
                edge.copyPixelsFrom(shape);
                inner.copyPixelsFrom(shape);
                return 0.0f;
            // An unknown style leaves both masks as the caller cleared them: nothing is laid down
            // and the shape ends up empty.
            default:
                return 0.0f;
        }
    }

    // Step 5: the edge colour at E, then the source at I x its alpha, over
    // each destination pixel; the plain cut-out replaces it.
    void layPaperOverDestination(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                                 const SxImageAlphaByte& edge, const SxImageAlphaByte& inner, const SxPaperEdgeSettings& s)
    {
        // The colour's own alpha is dropped; the edge band's value takes its place for each pixel.
        const uint32_t edgeRgb = s.edgeColour & 0xffffff00u;
        for (int y = 0; y < destination.height; ++y)
        {
            uint8_t* out = destination.getRow(y);
            const uint8_t* in = source.getRow(y);
            const uint8_t* e = edge.getRowPointer(y);
            const uint8_t* i = inner.getRowPointer(y);
            for (int x = 0; x < destination.width; ++x)
            {
                uint8_t* pixel = out + x * 4;
                const uint8_t* from = in + x * 4;
                // A mask of 128 over a source alpha of 200 gives 100.4, cut to 100.
                const auto innerAlpha = (uint32_t) ((float) i[x] / 255.0f * (float) from[0]);
                const uint32_t sourceRgb = loadPixelWord(from) & 0xffffff00u;
                if (s.style == SxPaperEdgeStyle::plainCutOut)
                {
                    // Stored rather than composited, so destination pixels outside the shape are
                    // overwritten as well and become transparent.
                    storePixelWord(pixel, sourceRgb | innerAlpha);
                    continue;
                }
                if (e[x] > 0)
                    compositePixelOver(pixel, edgeRgb | e[x]);
                if (i[x] > 0)
                    compositePixelOver(pixel, sourceRgb | innerAlpha);
            }
        }
    }

    // Step 7: the bevel heights of the torn edge, and its relief lighting.
    void lightTornEdge(SxImageRgbaBytes& destination, const SxImageAlphaByte& edge, FloatPlane* heights,
                       const SxImageAlphaByte* edgeMask, const SxPaperEdgeSettings& s, float depth, SxShading* shading)
    {
        // Declared at function level because heights points into it until the lighting is done.
        std::unique_ptr<FloatPlane> temporary;
        if (heights == nullptr)
        {
            temporary = std::make_unique<FloatPlane>(edge.width, edge.height);
            if (! temporary->isValid())
                return;
            heights = temporary.get();
        }
        SxImageAlphaByte ramp(edge.width, edge.height);
        growAlphaSoft(ramp, edge, paperBandWidth(depth), paperBandInward, nullptr);
        boxBlur(ramp, ramp, s.scale * 3.0f);
        for (int y = 0; y < edge.height; ++y)
        {
            const uint8_t* r = ramp.getRowPointer(y);
            float* h = heights->data + (size_t) y * (size_t) heights->width;
            for (int x = 0; x < edge.width; ++x)
            {
                // Replaces what the plane held, over its whole area; earlier relief is not added
                // to.
                const float v = (float) r[x] / 255.0f;
                h[x] = v > 0.0f ? v * s.heightScale : v;
            }
        }
        // Tested only after the heights are written, so a caller without a shading still gets
        // them.
        if (shading == nullptr)
            return;

        // The material keeps a plain pointer to the texture, so this owner has to outlive the
        // render call.
        const std::unique_ptr<SxImageAlphaByte> texture(loadResourceArchiveAlphaImage(paperEdgeTextureGroup,
                                                                                        paperEdgeTextureItem));
        SxMaterial material;
        material.reflectionMix = 0.0f;
        material.textureStrength = s.textureStrength * 0.1f;
        material.textureScale = 0.35f;
        material.tileTexture = true;
        material.textureDisplacement = 0.0f;
        material.reflectionImage = nullptr;
        material.texture = texture != nullptr && texture->isValid() ? texture.get() : nullptr;
        material.setHeightMap(heights, s.reducedTextureRelief);
        // Must follow setHeightMap, which derives a scale of its own from the map's larger side
        // and would overwrite this one.
        material.scale = s.scale;
        shading->prepareLights(destination, material, true);
        shading->normalDepth = 0.2f / s.scale / shading->reliefDepth;
        // Lighting reads this copy while it writes destination, so pixels already lit are not read
        // back as input.
        const SxImageRgbaBytes lit(destination);
        shading->render(&lit, destination, edgeMask, *heights, material, 1.0f, nullptr);
    }
}

bool renderPaperEdge(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, SxImageAlphaByte& shape,
                     FloatPlane* heights, SxImageAlphaByte* edgeMask, const SxPaperEdgeSettings& settings,
                     SxShading* shading)
{
    // Nothing has been written yet, so returning false here or after the allocations below leaves
    // the caller's rasters as they were.
    if (! paperEdgeSizesMatch(destination, source, shape, heights, edgeMask) || ! paperEdgeSettingsUsable(settings))
        return false;
    SxImageAlphaByte edge(shape.width, shape.height), inner(shape.width, shape.height);
    if (! edge.isValid() || ! inner.isValid())
        return false;
    // Needed because a style without a band returns from buildPaperBands without touching the
    // masks.
    edge.clear();
    inner.clear();

    limitShapeToSource(shape, source);
    const float depth = buildPaperBands(shape, settings, edge, inner);
    layPaperOverDestination(destination, source, edge, inner, settings);

    // Filled before the lighting, which reads it. The difference is held at 0 because the ragged
    // inner area can exceed the edge band at a pixel.
    if (edgeMask != nullptr)
        for (int y = 0; y < edge.height; ++y)
        {
            const uint8_t* e = edge.getRowPointer(y);
            const uint8_t* i = inner.getRowPointer(y);
            uint8_t* out = edgeMask->getRowPointer(y);
            for (int x = 0; x < edge.width; ++x)
                out[x] = (uint8_t) std::max(0, e[x] - i[x]);
        }

    if (settings.style == SxPaperEdgeStyle::torn)
        lightTornEdge(destination, edge, heights, edgeMask, settings, depth, shading);

    // Joins the two masks as one layer over the other: e = 100 and i = 128 give 100 + 155 x 128 /
    // 255 = 177. The sum cannot pass 255.
    for (int y = 0; y < shape.height; ++y)
    {
        const uint8_t* e = edge.getRowPointer(y);
        const uint8_t* i = inner.getRowPointer(y);
        uint8_t* out = shape.getRowPointer(y);
        for (int x = 0; x < shape.width; ++x)
            out[x] = (uint8_t) (e[x] + (255 - e[x]) * i[x] / 255);
    }
    return true;
}
