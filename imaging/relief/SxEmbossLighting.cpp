/*
 * Lights a raster as if a grey height mask were its surface. Each relief takes height differences
 * across a three by three window, joins them with a depth value to form a normal, and compares the
 * light on it with the light on flat ground. embossWithLight puts the result straight into the
 * pixels, embossMask writes it as a grey mask that applyEmbossMask can add to an image later, and
 * embossClassic is a separate integer variant that multiplies the pixels. Heights are read from a
 * buffer apart from the one written, so neighbouring rows do not disturb each other.
 */
#include "SxEmbossLighting.h"

#include "SxLight.h"
#include "core/SxGeometry.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxOperationError.h"
#include "core/SxPixelOps.h"
#include "imaging/raster/SxParallelBands.h"
#include "imaging/raster/SxRectClipping.h"
#include "imaging/texture/SxMaskUtilities.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>

namespace SxEmbossDetail
{
    constexpr uint32_t opaqueWhite = 0xffffffffu;

    // The height mask at the target's size: the mask itself when it already
    // fits at scale 1, else a tiled copy held in keep.
    const SxImageAlphaByte* heightsAtSize(const SxImageAlphaByte& heightMask, float textureScale, int width,
                                          int height, std::unique_ptr<SxImageAlphaByte>& keep)
    {
        // The caller's own mask comes back without a copy, so the pointer is good only while both
        // that mask and keep live. A null answer means the copy could not be allocated.
        if (heightMask.width == width && heightMask.height == height && textureScale == 1.0f)
            return &heightMask;
        keep = std::make_unique<SxImageAlphaByte>(width, height);
        if (! keep->isValid())
            return nullptr;
        tileTexture(*keep, heightMask, textureScale, SxPoint(0.0f, 0.0f));
        return keep.get();
    }

    // The result becomes the normal's z against height differences of at most 765, so a larger
    // value means a flatter relief. At depth 1 a 1024-pixel side gives 2550 / 0.4 = 6375 and a
    // 3072-pixel side 2550 / 0.8 = 3187.5. The floor of 0.001 caps it at 2550000, so zero and
    // negative depths come out almost flat.
    float windowDepth(float depth, int width, int height) noexcept
    {
        const float size = (float) std::max(width, height) / 1024.0f;
        return 2550.0f / std::max(depth * ((size + 1.0f) * 0.5f) * 0.4f, 0.001f);
    }

    // The unit normal of the window right of (x, y); see the header.
    void windowNormal(const SxImageAlphaByte& heights, int x, int y, float zDepth, float* n) noexcept
    {
        const int rows[3] = { std::max(y - 1, 0), y, std::min(y + 1, heights.height - 1) };
        // Near the right edge the window shrinks. In a mask 10 wide, x = 6 reads columns 6, 7, 8
        // and x = 7 reads 7, 8, 8; x = 8 and x = 9 read their own column three times, which makes
        // the horizontal slope 0 there.
        const int columnsRight = heights.width - x - 1;
        const int m = columnsRight > 1 ? 1 : 0;
        const int f = columnsRight > 2 ? 2 : (columnsRight == 2 ? 1 : 0);
        const int columns[3] = { x, x + m, x + f };
        int rowSums[3] = {}, firstColumn = 0, lastColumn = 0;
        for (int r = 0; r < 3; ++r)
        {
            const uint8_t* row = heights.getRowPointer(rows[r]);
            for (int column : columns)
                rowSums[r] += row[column];
            firstColumn += row[columns[0]];
            lastColumn += row[columns[2]];
        }
        // Left minus right and top minus bottom, so the normal leans away from the rising side:
        // heights growing to the right give a negative x.
        n[0] = (float) (firstColumn - lastColumn);
        n[1] = (float) (rowSums[0] - rowSums[2]);
        n[2] = zDepth;
        normalizeVector3(n);
    }

    bool allFinite(std::initializer_list<float> values) noexcept
    {
        return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
    }

    // Why a relief refuses its rasters or settings, for the operation named.
    bool refuseRasters(const char* operation)
    {
        return sxRefuse(juce::String(operation) + " refused: the image or the height mask has no pixels");
    }

    bool refuseSettings(const char* operation)
    {
        return sxRefuse(juce::String(operation) + " refused: a light angle, the depth or a strength is not a number");
    }

    bool clippedOrWhole(const SxRect* rect, SxRect& working, int width, int height) noexcept
    {
        working = rect != nullptr ? *rect : SxRect::forImage(width, height);
        return clipRectToSize(working, width, height);
    }

    // Rows of the rectangle in bands.
    template <typename Row>
    void forEachRectRow(const SxRect& rect, double workPerRow, Row&& row)
    {
        // Only top and bottom are used here, both inclusive; the row callback applies left and
        // right itself. The rectangle must already be clipped to the raster.
        const int top = (int) rect.top;
        forEachBand((int) rect.bottom - top + 1, workPerRow,
                    [&](int begin, int end)
                    {
                        for (int y = top + begin; y < top + end; ++y)
                            row(y);
                    });
    }
}

// Lightens or darkens the three colour bytes by how far the light on the normal differs from that
// on flat ground. L[2] is what the normal (0, 0, 1) would receive, so a flat spot changes by the
// brightness alone. The alpha byte is left as it is.
void shadePixelWithLight(uint8_t* pixel, const float* normal, float weight, const SxLight& light, float brightness,
                         float highlight) noexcept
{
    if (pixel == nullptr || normal == nullptr)
        return;
    const auto& L = light.direction;
    // The normal need not have unit length, but it must not be zero, since its length divides the
    // dot product.
    const float length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    const float d = (normal[1] * L[1] + normal[0] * L[0] + normal[2] * L[2]) / length;
    // This offset is not scaled by weight: brightness 0.1 adds 25.5 to each channel even at weight
    // 0.
    const float offset = brightness * 255.0f;
    for (int ch = 1; ch < 4; ++ch)
    {
        const float colour = (float) ((light.lightColor >> (8 * ch)) & 0xffu);
        float v = (float) pixel[ch] + offset;
        if (d > L[2])
        {
            // With white light, L[2] = 0.5, d = 0.7 and weight 1, g is 0.2 and the channel gains
            // 51. The highlight follows the square of g, so it gathers on the slopes that face the
            // light most: at highlight 1 it adds another 163.2.
            const float g = d - L[2];
            v += colour * g * weight;
            if (highlight > 0.0f)
                v += colour * (g * g * 16.0f * highlight) * weight;
        }
        else
        {
            v -= colour * (L[2] - d) * weight;
        }
        pixel[ch] = SxOverRule::truncToByte(v);
    }
}

bool embossWithLight(SxImageRgbaBytes& image, const SxImageAlphaByte& heightMask, const SxImageAlphaByte* weightMask,
                     float textureScale, float azimuth, float elevation, float depth, float brightness,
                     float highlight, const SxRect* rect)
{
    constexpr const char* operation = "relief lighting";
    SxRect working;
    if (! image.isValid() || ! heightMask.isValid())
        return SxEmbossDetail::refuseRasters(operation);
    if (! SxEmbossDetail::allFinite({ azimuth, elevation, depth, brightness, highlight }))
        return SxEmbossDetail::refuseSettings(operation);
    // The weight mask narrows the area too, so weights[x] stays in range and pixels beyond that
    // mask keep their values.
    if (! SxEmbossDetail::clippedOrWhole(rect, working, image.width, image.height)
        || (weightMask != nullptr && ! clipRectToSize(working, weightMask->width, weightMask->height)))
        return true;
    std::unique_ptr<SxImageAlphaByte> tiled;
    // Heights are made for the whole image and not just the rectangle, so the pattern stays in
    // place whichever rectangle is asked for.
    const SxImageAlphaByte* heights =
        SxEmbossDetail::heightsAtSize(heightMask, textureScale, image.width, image.height, tiled);
    if (heights == nullptr)
    {
        noteImageAllocationFailure(image.width, image.height);
        return false;
    }

    const SxLight light(SxLightDegrees { azimuth, elevation }, SxEmbossDetail::opaqueWhite);
    const float zDepth = SxEmbossDetail::windowDepth(depth, image.width, image.height);
    const int left = (int) working.left, right = (int) working.right;
    SxEmbossDetail::forEachRectRow(working, 40.0 * (right - left + 1),
                                   [&](int y)
                                   {
                                       uint8_t* p = image.getRow(y) + (size_t) left * 4;
                                       const uint8_t* weights = weightMask != nullptr ? weightMask->getRowPointer(y) : nullptr;
                                       for (int x = left; x <= right; ++x, p += 4)
                                       {
                                           float n[3];
                                           SxEmbossDetail::windowNormal(*heights, x, y, zDepth, n);
                                           // Weights are inverted: byte 0 gives the full relief,
                                           // 51 gives 0.8 of it and 255 none, though brightness
                                           // still applies.
                                           const float w = weights != nullptr ? 1.0f - (float) weights[x] / 255.0f : 1.0f;
                                           shadePixelWithLight(p, n, w, light, brightness, highlight);
                                       }
                                   });
    return true;
}

bool embossMask(SxImageAlphaByte& mask, const SxImageAlphaByte& heightMask, float textureScale, float azimuth,
                float elevation, float depth, const SxRect* rect)
{
    constexpr const char* operation = "relief mask";
    SxRect working;
    if (! mask.isValid() || ! heightMask.isValid())
        return SxEmbossDetail::refuseRasters(operation);
    if (! SxEmbossDetail::allFinite({ azimuth, elevation, depth }))
        return SxEmbossDetail::refuseSettings(operation);
    if (! SxEmbossDetail::clippedOrWhole(rect, working, mask.width, mask.height))
        return true;
    // Written in place the window would read bytes already replaced.
    std::unique_ptr<SxImageAlphaByte> ownCopy;
    if (&heightMask == &mask)
        ownCopy = std::make_unique<SxImageAlphaByte>(mask);
    std::unique_ptr<SxImageAlphaByte> tiled;
    const SxImageAlphaByte* heights =
        SxEmbossDetail::heightsAtSize(ownCopy != nullptr ? *ownCopy : heightMask, textureScale, mask.width,
                                      mask.height, tiled);
    if (heights == nullptr || ! heights->isValid())
    {
        noteImageAllocationFailure(mask.width, mask.height);
        return false;
    }

    const SxLight light(SxLightDegrees { azimuth, elevation }, SxEmbossDetail::opaqueWhite);
    const auto& L = light.direction;
    const float zDepth = SxEmbossDetail::windowDepth(depth, mask.width, mask.height);
    const int left = (int) working.left, right = (int) working.right;
    SxEmbossDetail::forEachRectRow(working, 30.0 * (right - left + 1),
                                   [&](int y)
                                   {
                                       uint8_t* row = mask.getRowPointer(y);
                                       for (int x = left; x <= right; ++x)
                                       {
                                           float n[3];
                                           SxEmbossDetail::windowNormal(*heights, x, y, zDepth, n);
                                           const float d = n[0] * L[0] + n[1] * L[1] + n[2] * L[2];
                                           // Flat ground gives 128, and both branches follow the
                                           // same straight line: d 0.5 above L[2] gives 191.5 and
                                           // 0.5 below gives 64.5, before truncation.
                                           const float v = d > L[2] ? (d - L[2]) * 127.0f + 128.0f : 128.0f - (L[2] - d) * 127.0f;
                                           row[x] = SxOverRule::truncToByte(v);
                                       }
                                   });
    return true;
}

bool embossClassic(SxImageRgbaBytes& image, const SxImageAlphaByte& heightMask, float textureScale, float azimuth,
                   float elevation, float depth, float facingAwayShade)
{
    constexpr const char* operation = "bump relief";
    if (! image.isValid() || ! heightMask.isValid())
        return SxEmbossDetail::refuseRasters(operation);
    if (! SxEmbossDetail::allFinite({ azimuth, elevation, depth, facingAwayShade }))
        return SxEmbossDetail::refuseSettings(operation);
    // Every pixel such an image has lies on the rows and columns that never change.
    if (image.height < 4 || image.width < 3)
        return true;
    SxImageAlphaByte heights(image.width, image.height);
    if (! heights.isValid())
    {
        noteImageAllocationFailure(image.width, image.height);
        return false;
    }
    tileTexture(heights, heightMask, textureScale, SxPoint(0.0f, 0.0f));

    const double degrees = juce::MathConstants<double>::pi / 180.0;
    const double az = (double) azimuth * degrees, el = (double) elevation * degrees;
    // The light is held in whole numbers scaled by 255.9, so that 1.0 truncates to 255. Azimuth 0
    // and elevation 30 give lx 221, ly 0 and lz 127.
    const auto lx = (long long) (std::cos(az) * std::cos(el) * 255.9);
    const auto ly = (long long) (std::sin(az) * std::cos(el) * 255.9);
    const auto lz = (long long) (std::sin(el) * 255.9);
    const double normalDepth = 1785.0 / std::max((double) std::max(image.width, image.height) / 1024.0 * depth, 0.001);
    if (! std::isfinite(normalDepth))
        return SxEmbossDetail::refuseSettings(operation);
    const auto nz = (long long) normalDepth;
    const float sinElevation = (float) std::sin(el);
    const float q = sinElevation * 255.0f;
    // Slopes turned away from the light get this one shade. Since q carries the same sine, the
    // pixel's factor is facingAwayShade / 255, short of truncation: at elevation 30 a value of 100
    // gives 50, and 50 / 127.5 is 0.39. The clamp keeps the value within long long before the
    // cast.
    const auto awayShade = (long long) std::clamp((double) sinElevation * facingAwayShade, -1.0e12, 1.0e12);

    // The window hangs to the right of and below the pixel it shades, so the loops stop two short
    // of those edges; row 0 is left out as well. On a 100 x 80 image rows 1 to 77 and columns 0 to
    // 97 change.
    const SxRect rows { 0.0f, 1.0f, (float) (image.width - 3), (float) (image.height - 3) };
    SxEmbossDetail::forEachRectRow(rows, 30.0 * image.width,
                                   [&](int y)
                                   {
                                       const uint8_t* m[3] = { heights.getRowPointer(y), heights.getRowPointer(y + 1),
                                                               heights.getRowPointer(y + 2) };
                                       uint8_t* p = image.getRow(y);
                                       for (int x = 0; x <= image.width - 3; ++x, p += 4)
                                       {
                                           const long long nx = ((long long) m[0][x] + m[1][x] + m[2][x])
                                                              - ((long long) m[0][x + 2] + m[1][x + 2] + m[2][x + 2]);
                                           // Bottom minus top, the opposite sign to the y of
                                           // windowNormal, so the two normals cannot be exchanged.
                                           const long long ny = ((long long) m[2][x] + m[2][x + 1] + m[2][x + 2])
                                                              - ((long long) m[0][x] + m[0][x + 1] + m[0][x + 2]);
                                           long long shade = lz;
                                           // A flat window needs no square root, and taking lz
                                           // directly keeps a zero length out of the division when
                                           // a great depth has truncated nz to 0.
                                           if (nx != 0 || ny != 0)
                                           {
                                               // For azimuth 0, elevation 30, nx 100, ny 0 and nz
                                               // 1785, v is 100 x 221 + 127 x 1785 = 248795.
                                               // Divided by the length, about 1787.8, that gives
                                               // shade 139, and with q = 127.5 a channel of 200
                                               // becomes 218.
                                               const long long v = nx * lx + ny * ly + lz * nz;
                                               shade = v < 0 ? awayShade
                                                             : (long long) ((double) v
                                                                            / std::sqrt((double) (nx * nx + ny * ny + nz * nz)));
                                           }
                                           for (int ch = 1; ch < 4; ++ch)
                                               p[ch] = SxOverRule::truncToByte((float) p[ch] * (float) shade / q);
                                       }
                                   });
    return true;
}

bool applyEmbossMask(SxImageRgbaBytes& image, const SxImageAlphaByte& reliefMask, float strength, const SxRect* rect)
{
    constexpr const char* operation = "relief";
    SxRect working;
    if (! image.isValid() || ! reliefMask.isValid())
        return SxEmbossDetail::refuseRasters(operation);
    if (std::isnan(strength))
        return SxEmbossDetail::refuseSettings(operation);
    // The area is cut to the relief mask as well, so a mask smaller than the image changes only
    // the part it covers.
    if (! SxEmbossDetail::clippedOrWhole(rect, working, image.width, image.height)
        || ! clipRectToSize(working, reliefMask.width, reliefMask.height))
        return true;
    const int left = (int) working.left, right = (int) working.right;
    SxEmbossDetail::forEachRectRow(working, 8.0 * (right - left + 1),
                                   [&](int y)
                                   {
                                       uint8_t* p = image.getRow(y) + (size_t) left * 4;
                                       const uint8_t* m = reliefMask.getRowPointer(y);
                                       for (int x = left; x <= right; ++x, p += 4)
                                       {
                                           // Byte 127 leaves a pixel as it is. At strength 0.5 the
                                           // difference is added unscaled, so 137 adds 10 to each
                                           // colour channel; a negative strength swaps lightening
                                           // and darkening.
                                           const float change = ((float) m[x] - 127.0f) * strength * 2.0f;
                                           for (int ch = 1; ch < 4; ++ch)
                                               p[ch] = SxOverRule::truncToByte((float) p[ch] + change);
                                       }
                                   });
    return true;
}
