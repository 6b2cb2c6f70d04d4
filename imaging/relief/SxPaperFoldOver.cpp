/*
 * Folds part of a picture over along each segment. On one side of the line the pixels are cleared;
 * on the other the mirrored place in an unchanged copy tells how opaque the flap is, and that goes
 * into the marker image as red while the height plane gains the flap's relief. The picture itself
 * receives no flap pixels. Folds are drawn in list order and share the one copy, so what an
 * earlier fold cleared does not affect the alpha a later one mirrors.
 */
#include "SxPaperFoldOver.h"

#include "imaging/raster/FloatPlane.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxResampling.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPixelOps.h"

#include <algorithm>
#include <cmath>

namespace
{
    // Alpha, bits 0-7, is left 0 so that the flap's own alpha can be OR-ed in.
    constexpr uint32_t foldMarkerRed = 0x0000ff00u;

    // Picture, marker and heights are addressed with the same x and y, so their sizes must be
    // equal.
    bool foldOverInputsUsable(const SxImageRgbaBytes& picture, const SxImageRgbaBytes& marker, const FloatPlane& heights,
                              size_t segmentCount, size_t recordCount, float reachScale) noexcept
    {
        return segmentCount == recordCount && std::isfinite(reachScale) && picture.isValid() && marker.isValid()
            && heights.isValid() && marker.width == picture.width && marker.height == picture.height
            && heights.width == picture.width && heights.height == picture.height;
    }

    // trunc(v) held to 0..highest (NaN gives 0).
    int foldTruncClamped(double v, int highest) noexcept
    {
        if (! (v > 0.0))
            return 0;
        return v >= (double) highest ? highest : (int) v;
    }

    // What one fold reads and writes, with the quantities shared by its pixels.
    struct FoldCanvas
    {
        SxImageRgbaBytes& picture;
        // Mirrored samples come from here because picture is being cleared while the folds are
        // drawn.
        const SxImageRgbaBytes& original;
        SxImageRgbaBytes& marker;
        FloatPlane& heights;
        const SxImageAlphaByte* mask;
        float unit;
        float maskScaleX;
        float maskScaleY;
    };

    // The flap's relief at a fraction h of the reach: 0 on the line and at
    // the edge, shaped by the record's noise and the mask.
    float flapRelief(const FoldCanvas& canvas, const SxCreaseData& record, int x, int y, float a, float s, float h)
    {
        // With z = h - 1 the sum equals z² (1 + z)(1 + z²), which is 0 at h = 0 and h = 1. At h =
        // 0.5 it is 0.15625, times 4.5 about 0.70; the peak, about 0.99, lies near h = 0.27, so
        // the flap bulges close to the line.
        const double z = (double) h - 1.0;
        const double z2 = z * z;
        float e = (float) std::clamp((z2 + z2 * z + z2 * z2 + z2 * z2 * z) * 4.5, 0.0, 1.0);
        if (record.unevenness != 0.0f)
        {
            const float n = record.noise.evaluate(a * 0.0075f / canvas.unit, s * 0.0075f / canvas.unit);
            e *= 1.45f - std::max(1.0f - h, 0.0f) * record.unevenness * 0.4f * n * 1.75f;
        }
        // The added 0.2 lets the mask act even on a record with unevenness 0.
        const float u2 = record.unevenness + 0.2f;
        if (u2 != 0.0f && canvas.mask != nullptr && h < 1.0f)
        {
            uint8_t m = 0;
            canvas.mask->sample(&m, (float) x * canvas.maskScaleX, (float) y * canvas.maskScaleY,
                                SxMaskSample::bilinear);
            // Counts how far the mask is from mid-grey, so dark and bright places both lift.
            // Unevenness 0 and a mask of 255 add at most 0.5 x 0.2 x 0.1 = 0.01, right at the
            // line.
            const double lift = std::fabs(0.5 - (double) m / 255.0) * (double) u2 * std::pow(1.0 - (double) h, 7.0);
            e += (float) std::clamp(lift, 0.0, 1.0) * 0.1f;
        }
        return e;
    }

    void drawFoldOver(const FoldCanvas& canvas, SxSegment segment, SxCreaseData record, float reachScale)
    {
        const int w = canvas.picture.width, hgt = canvas.picture.height;
        // Works on this function's own copies, so the caller's lists stay unchanged. The end
        // points, direction and record.length are read only after this call.
        const int reach = record.prepareFoldOver(segment, w, hgt);
        // Depth 0 still gives 1.75, and depth 1 gives 6.3.
        const float strength = (record.depth * 0.65f + 0.25f) * 7.0f;
        const float d = std::trunc((float) reach * reachScale);

        const float x1 = segment.mPt1.x, y1 = segment.mPt1.y;
        const double ux = segment.unitX, uy = segment.unitY;
        const int left = foldTruncClamped(std::min(x1, segment.mPt2.x) - d, w - 1);
        const int right = foldTruncClamped(std::max(x1, segment.mPt2.x) + d, w - 1);
        const int top = foldTruncClamped(std::min(y1, segment.mPt2.y) - d, hgt - 1);
        const int bottom = foldTruncClamped(std::max(y1, segment.mPt2.y) + d, hgt - 1);

        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
            {
                const float fx = (float) x - x1, fy = (float) y - y1;
                const float a = (float) (ux * fx + uy * fy);
                const float s = (float) (ux * fy - uy * fx);
                // The fold stops square at the segment's ends, where the creases of
                // SxPaperCreases.cpp are rounded.
                if (! (a >= 0.0f && a < record.length))
                    continue;
                // The line itself and the side where s is negative lose their paper, as far as the
                // box reaches.
                if (s <= 0.0f)
                {
                    storePixelWord(canvas.picture.getRow(y) + (size_t) x * 4, 0u);
                    continue;
                }
                // s is above 0 here, so a d of 0 gives infinity rather than 0 / 0, and the next
                // test skips the pixel.
                const float h = std::fabs(s / d);
                if (! (h < 1.0f))
                    continue;
                // Reflects the pixel across the line. For a line from (10, 20) running in +x,
                // pixel (14, 23) has a = 4 and s = 3 and maps to (14, 17).
                const double u = (double) x1 + ux * (double) a + uy * (double) s;
                const double v = (double) y1 + uy * (double) a - ux * (double) s;
                // No paper lies beyond the picture, so such places add neither marker nor height.
                if (! (u >= 0.0 && u < (double) canvas.original.width && v >= 0.0 && v < (double) canvas.original.height))
                    continue;

                uint8_t mirrored[4];
                canvas.original.sample(mirrored, (float) u, (float) v, SxRgbaSample::bilinear);
                compositePixelOver(canvas.marker.getRow(y) + (size_t) x * 4, foldMarkerRed | mirrored[0]);
                canvas.heights.data[(size_t) y * (size_t) w + (size_t) x] += flapRelief(canvas, record, x, y, a, s, h) * strength;
            }
    }
}

void renderFoldOvers(SxImageRgbaBytes& picture, SxImageRgbaBytes& marker, FloatPlane& heights,
                     const std::vector<SxSegment>& segments, const std::vector<SxCreaseData>& records,
                     const SxImageAlphaByte* mask, float reachScale)
{
    if (! foldOverInputsUsable(picture, marker, heights, segments.size(), records.size(), reachScale))
        return;

    // Taken before the first fold clears anything. If the copy cannot be made, nothing is drawn.
    const SxImageRgbaBytes original(picture);
    if (! original.isValid())
        return;
    const bool maskUsable = mask != nullptr && mask->isValid();
    const FoldCanvas canvas { picture,
                              original,
                              marker,
                              heights,
                              maskUsable ? mask : nullptr,
                              (float) std::max(heights.width, heights.height) / 1024.0f,
                              maskUsable ? (float) mask->width / (float) heights.width : 1.0f,
                              maskUsable ? (float) mask->height / (float) heights.height : 1.0f };

    for (size_t i = 0; i < segments.size(); ++i)
    {
        const SxCreaseData& record = records[i];
        const SxSegment& segment = segments[i];
        // Other kinds are passed over, so a mixed list can be given both here and to the crease
        // renderers.
        if (record.creaseType != SxCreaseData::typeFoldOver || ! std::isfinite(record.depth)
            || ! std::isfinite(record.unevenness) || ! segment.mPt1.isFinite() || ! segment.mPt2.isFinite())
            continue;
        drawFoldOver(canvas, segment, record, reachScale);
    }
}
