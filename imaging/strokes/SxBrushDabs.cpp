/*
 * Composites a brush's stamp into byte masks, RGBA images and float planes, one dab per call. Each
 * entry point checks its arguments, takes the stamp from the brush, clips the dab to a span of
 * pixels and walks it, merging stamp and limit bytes into one coverage that decides the new pixel
 * value. Unusable input or a missing stamp leaves the target unchanged. The two colour stampers
 * split large dabs into row bands on several threads; the other dabs stay on the calling thread.
 */
#include "SxBrushDabs.h"

#include "SxBrush.h"
#include "imaging/strokes/detail/SxCoverageCompositing.h"
#include "SxDabPlacement.h"
#include "imaging/raster/FloatPlane.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPixelOps.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <cmath>

namespace
{
    using DabSpan = SxDabSpan;

    DabSpan placeDab(int destWidth, int destHeight, const SxImageAlphaByte* clip, const SxPoint& p, int w, int h) noexcept
    {
        return placeDabSpan(destWidth, destHeight, clip, p, w, h);
    }

    DabSpan placeDab(const SxImageAlphaByte& mask, const SxImageAlphaByte* limit, const SxPoint& p, int w, int h) noexcept
    {
        return placeDab(mask.width, mask.height, limit, p, w, h);
    }

    // k x f / 255 rounded, as the stamp and limit bytes combine.
    inline int combinedCoverage(int k, int f) noexcept
    {
        // Adding t / 256 before the shift by 8 makes it a rounded division by 255. 128 x 128 gives
        // 64, and a limit of 255 gives k back unchanged.
        const int t = k * f;
        return (t + ((t + 128) >> 8) + 128) >> 8;
    }

    float clampedWeight(float weight) noexcept
    {
        // NaN fails the comparison and becomes 0, so a mask dab with such a weight changes
        // nothing.
        if (! (weight > 0.0f))
            return 0.0f;
        return std::min(weight, 1.0f);
    }

    bool isUsablePoint(const SxPoint& p) noexcept { return std::isfinite(p.x) && std::isfinite(p.y); }

    // Visits every covered pixel whose stamp and limit bytes are not 0 with
    // (mask byte, combined coverage).
    template <typename Apply>
    void forEachDabPixel(SxImageAlphaByte& mask, const SxImageAlphaByte* limit, const SxImageAlphaByte& stamp,
                         const DabSpan& span, Apply&& apply) noexcept
    {
        for (long long row = span.firstRow; row <= span.lastRow; ++row)
        {
            uint8_t* d = mask.getRowPointer((int) row);
            // span.top stays at the stamp's own corner even when the mask's edge cuts the dab:
            // with top -3, mask row 0 reads stamp row 3.
            const uint8_t* s = stamp.getRowPointer((int) (row - span.top));
            const uint8_t* f = limit != nullptr ? limit->getRowPointer((int) row) : nullptr;
            for (long long column = span.firstColumn; column <= span.lastColumn; ++column)
            {
                const int k = s[column - span.left];
                if (k == 0)
                    continue;
                const int limitValue = f != nullptr ? f[column] : 255;
                if (limitValue == 0)
                    continue;
                // The coverage can still be 0 here, as a stamp byte of 1 with a limit of 100
                // rounds to 0, so apply must leave the byte alone for it.
                apply(d[column], combinedCoverage(k, limitValue));
            }
        }
    }
}

void stampBrushDab(SxImageAlphaByte& mask, const SxImageAlphaByte* limit, const SxPoint& point, int opacity,
                   SxBrush& brush, float scale) noexcept
{
    if (! mask.isValid() || ! isUsablePoint(point) || (limit != nullptr && ! limit->isValid()))
        return;

    const SxImageAlphaByte* stamp = brush.getStamp(scale);
    if (stamp == nullptr || ! stamp->isValid())
        return;

    const DabSpan span = placeDab(mask, limit, point, stamp->width, stamp->height);
    if (span.isEmpty())
        return;

    // q for every coverage c: n = trunc(c / 255 x opacity), q = trunc(n x weight).
    const float clampedOpacity = (float) std::clamp(opacity, 0, 255);
    const float weight = clampedWeight(point.weight);
    // Coverage is one byte, so 256 entries replace the float arithmetic per pixel. With opacity
    // 128 and weight 0.5, full coverage gives n = 128 and q = 64. Both steps truncate, so merging
    // them could change results.
    uint8_t raise[256];
    for (int c = 0; c < 256; ++c)
    {
        const int n = std::min((int) ((float) c / 255.0f * clampedOpacity), 255);
        raise[c] = (uint8_t) std::min((int) ((float) n * weight), 255);
    }

    forEachDabPixel(mask, limit, *stamp, span, [&raise](uint8_t& d, int c)
    {
        const int q = raise[c];
        // The division truncates: q = 64 takes 100 to 138, and d can't pass 255. Repeated dabs at
        // q = 50 stop rising at 250, where 50 x 5 / 255 is 0.
        d = (uint8_t) (d + (q * (255 - d)) / 255);
    });
}

void eraseBrushDab(SxImageAlphaByte& mask, const SxImageAlphaByte* limit, const SxPoint& point, SxBrush& brush,
                   float strength) noexcept
{
    if (! mask.isValid() || ! isUsablePoint(point) || ! std::isfinite(strength) || (limit != nullptr && ! limit->isValid()))
        return;

    const SxImageAlphaByte* stamp = brush.getStamp(1.0f);
    if (stamp == nullptr || ! stamp->isValid())
        return;

    const DabSpan span = placeDab(mask, limit, point, stamp->width, stamp->height);
    if (span.isEmpty())
        return;

    const float weight = clampedWeight(point.weight);
    float lower[256];
    for (int c = 0; c < 256; ++c)
        lower[c] = (float) c * strength * weight;

    forEachDabPixel(mask, limit, *stamp, span, [&lower](uint8_t& d, int c)
    {
        // A fractional loss costs a whole level because the result is truncated: 80 less 0.5 gives
        // 79. The upper bound matters for a negative strength, which raises the byte.
        const float v = (float) d - lower[c];
        d = v <= 0.0f ? (uint8_t) 0 : (v >= 255.0f ? (uint8_t) 255 : (uint8_t) (int) v);
    });
}

namespace
{
    // Visits every covered pixel of the span whose stamp byte and limit byte
    // (limitAt(column, row)) are not 0 with (column, row, combined coverage).
    template <typename LimitAt, typename Apply>
    void forEachCoveredPixel(const SxImageAlphaByte& stamp, const DabSpan& span, LimitAt&& limitAt,
                             Apply&& apply) noexcept
    {
        for (long long row = span.firstRow; row <= span.lastRow; ++row)
        {
            const uint8_t* s = stamp.getRowPointer((int) (row - span.top));
            for (long long column = span.firstColumn; column <= span.lastColumn; ++column)
            {
                const int k = s[column - span.left];
                if (k == 0)
                    continue;
                // Asked only where the stamp byte isn't 0, which spares a sampled limit its
                // bilinear reads outside the disc.
                const int limitValue = limitAt(column, row);
                if (limitValue == 0)
                    continue;
                apply(column, row, combinedCoverage(k, limitValue));
            }
        }
    }

    // The limit mask read pixel for pixel (null: 255 everywhere).
    template <typename Apply>
    void forEachPixelWithDirectLimit(const SxImageAlphaByte& stamp, const DabSpan& span,
                                     const SxImageAlphaByte* limit, Apply&& apply) noexcept
    {
        if (limit == nullptr)
        {
            forEachCoveredPixel(stamp, span, [](long long, long long) { return 255; }, apply);
            return;
        }
        // Column and row index the limit directly, so the caller must have clipped the span to the
        // limit's size.
        forEachCoveredPixel(stamp, span, [limit](long long column, long long row)
        {
            return (int) limit->getRowPointer((int) row)[column];
        }, apply);
    }

    // The colour dabs' limit: read directly when it has the destination's
    // width, else sampled bilinearly at the positions scaled by the width ratio.
    bool limitIsSampled(const SxImageAlphaByte* limit, int destinationWidth) noexcept
    {
        // Only widths are compared: a limit of equal width but fewer rows is read directly, and
        // clipping the span drops the rows it lacks.
        return limit != nullptr && limit->width != destinationWidth;
    }

    template <typename Apply>
    void forEachColourDabPixel(const SxImageAlphaByte& stamp, const DabSpan& span, const SxImageAlphaByte* limit,
                               int destinationWidth, Apply&& apply) noexcept
    {
        if (! limitIsSampled(limit, destinationWidth))
        {
            forEachPixelWithDirectLimit(stamp, span, limit, apply);
            return;
        }
        // One ratio serves both axes. A limit 50 wide under a destination 100 wide gives 0.5, so
        // pixel (30, 20) samples the limit at (15, 10).
        const float ratio = (float) limit->width / (float) destinationWidth;
        forEachCoveredPixel(stamp, span, [limit, ratio](long long column, long long row)
        {
            uint8_t v = 0;
            limit->sample(&v, (float) column * ratio, (float) row * ratio, SxMaskSample::bilinear);
            return (int) v;
        }, apply);
    }

    // trunc(m x weight) held to 0..255 for every coverage m.
    void fillWeightedCoverage(uint8_t (&table)[256], float weight) noexcept
    {
        // The weight isn't clamped first, unlike in the mask dabs: weight 2 turns coverage 100
        // into 200, and 200 into 255.
        for (int m = 0; m < 256; ++m)
            table[m] = SxOverRule::truncToByte((float) m * weight);
    }

    const SxImageAlphaByte* usableStamp(SxBrush& brush, float scale) noexcept
    {
        const SxImageAlphaByte* stamp = brush.getStamp(scale);
        return stamp != nullptr && stamp->isValid() ? stamp : nullptr;
    }

    bool isUsableLimit(const SxImageAlphaByte* limit) noexcept { return limit == nullptr || limit->isValid(); }

    // Narrows the span to the inclusive pixel bounds.
    void holdSpanInside(DabSpan& span, const SxPixelSpan& bounds) noexcept
    {
        // Only the visited range shrinks; left and top stay, since they tie destination pixels to
        // stamp pixels.
        span.firstColumn = std::max<long long>(span.firstColumn, bounds.left);
        span.lastColumn = std::min<long long>(span.lastColumn, bounds.right);
        span.firstRow = std::max<long long>(span.firstRow, bounds.top);
        span.lastRow = std::min<long long>(span.lastRow, bounds.bottom);
    }

    // Dabs of at least this many pixels stamp their rows in bands on
    // OpenCV's pool; smaller ones cost less than handing them out.
    constexpr long long pixelsWorthBands = 4096;
    constexpr long long rowsPerBand = 16;

    // Calls stampRows(first, last) over the span's rows, in bands of rows on
    // several threads for a large dab. Bands never share a row.
    template <typename StampRows>
    void stampDabRows(const DabSpan& span, StampRows&& stampRows)
    {
        const long long rows = span.lastRow - span.firstRow + 1;
        const long long pixels = rows * (span.lastColumn - span.firstColumn + 1);
        // A 64 x 64 dab has 4096 pixels and asks for 4 bands; one of 200 x 30 has more pixels but
        // under 32 rows, so it runs on the calling thread.
        if (pixels < pixelsWorthBands || rows < 2 * rowsPerBand)
        {
            stampRows(span.firstRow, span.lastRow);
            return;
        }
        // The span's last row is inclusive and the end of a cv::Range isn't, hence + 1 here and -
        // 1 for each band. parallel_for_ returns only when the bands are done, so the callback may
        // refer to the caller's locals.
        const cv::Range all((int) span.firstRow, (int) span.lastRow + 1);
        cv::parallel_for_(all, [&stampRows](const cv::Range& band) { stampRows(band.start, band.end - 1); },
                          (double) rows / (double) rowsPerBand);
    }

    DabSpan dabRowsOf(const DabSpan& span, long long firstRow, long long lastRow) noexcept
    {
        // The copy keeps the dab's top, so a band reads its own part of the stamp instead of
        // starting again at stamp row 0.
        DabSpan band = span;
        band.firstRow = firstRow;
        band.lastRow = lastRow;
        return band;
    }
}

void stampBrushDabRgba(SxImageRgbaBytes& destination, const SxImageAlphaByte* limit, const SxPoint& point,
                       uint32_t colour, SxBrush& brush, float scale) noexcept
{
    if (! destination.isValid() || ! isUsablePoint(point) || ! isUsableLimit(limit))
        return;
    // Fetched once, before the bands start, because getStamp can replace the brush's kept images
    // and must not run while rows are being read.
    const SxImageAlphaByte* stamp = usableStamp(brush, scale);
    if (stamp == nullptr)
        return;

    // A limit of another width has its own pixel grid, so clipping to it would cut the dab short:
    // with 50 columns against the destination's 100, columns from 50 on would be lost.
    const SxImageAlphaByte* clip = limitIsSampled(limit, destination.width) ? nullptr : limit;
    const DabSpan span = placeDab(destination.width, destination.height, clip, point, stamp->width, stamp->height);
    if (span.isEmpty())
        return;

    uint8_t coverage[256];
    fillWeightedCoverage(coverage, point.weight);
    uint8_t source[4];
    unpackColour(colour, source);
    // Colour and weight are fixed for the dab, so one const table serves all its bands.
    const SxColourCoverageTable over(source, coverage);
    uint8_t* pixels = destination.pixels;
    const size_t width = (size_t) destination.width;
    stampDabRows(span, [&](long long firstRow, long long lastRow)
    {
        forEachColourDabPixel(*stamp, dabRowsOf(span, firstRow, lastRow), limit, destination.width,
                              [&](long long column, long long row, int m)
        {
            over.apply(pixels + ((size_t) row * width + (size_t) column) * 4, m);
        });
    });
}

void eraseBrushDabRgba(SxImageRgbaBytes& destination, const SxImageAlphaByte* limit, const SxPoint& point,
                       SxBrush& brush) noexcept
{
    if (! destination.isValid() || ! isUsablePoint(point) || ! isUsableLimit(limit))
        return;
    const SxImageAlphaByte* stamp = usableStamp(brush, 1.0f);
    if (stamp == nullptr)
        return;

    // The limit is read pixel for pixel here whatever its width, so it always clips the dab.
    const DabSpan span = placeDab(destination.width, destination.height, limit, point, stamp->width, stamp->height);
    if (span.isEmpty())
        return;

    forEachPixelWithDirectLimit(*stamp, span, limit, [&destination](long long column, long long row, int m)
    {
        // Alpha is the first of the pixel's four bytes. The subtraction is done in int, so 50 less
        // 80 is held at 0 instead of wrapping.
        uint8_t& alpha = destination.getRow((int) row)[column * 4];
        alpha = (uint8_t) std::max(0, alpha - m);
    });
}

void stampBrushDabFromImage(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                            const SxImageAlphaByte* limit, const SxPoint& point, SxBrush& brush, const SxRect* rect,
                            float scale) noexcept
{
    if (! destination.isValid() || ! source.isValid() || ! isUsablePoint(point) || ! isUsableLimit(limit))
        return;

    SxRect bounds = rect != nullptr ? *rect : SxRect::forImage(destination.width, destination.height);
    const SxPixelSpan inside = clipRectToImage(bounds, destination.width, destination.height);
    if (inside.isEmpty())
        return;
    const SxImageAlphaByte* stamp = usableStamp(brush, scale);
    if (stamp == nullptr)
        return;

    const SxImageAlphaByte* clip = limitIsSampled(limit, destination.width) ? nullptr : limit;
    // Held to the smaller image because the source is read at the destination's coordinates: with
    // widths 100 and 80, columns 80 to 99 keep their pixels.
    const int width = std::min(destination.width, source.width), height = std::min(destination.height, source.height);
    DabSpan span = placeDab(width, height, clip, point, stamp->width, stamp->height);
    holdSpanInside(span, inside);
    if (span.isEmpty())
        return;

    uint8_t coverage[256];
    fillWeightedCoverage(coverage, point.weight);
    stampDabRows(span, [&](long long firstRow, long long lastRow)
    {
        forEachColourDabPixel(*stamp, dabRowsOf(span, firstRow, lastRow), limit, destination.width,
                              [&](long long column, long long row, int m)
        {
            // The source's alpha varies by pixel, so the blend can't be tabulated for the whole
            // dab as for a single colour. Alpha 128 with coverage 128 blends at 64.
            compositePixelOverCoverage(destination.getRow((int) row) + column * 4,
                                       source.getRow((int) row) + column * 4, coverage[m]);
        });
    });
}

void stampBrushDabFloat(FloatPlane& destination, const SxImageAlphaByte* limit, const SxPoint& point, float opacity,
                        SxBrush& brush) noexcept
{
    if (! destination.isValid() || ! isUsablePoint(point) || ! std::isfinite(opacity) || ! isUsableLimit(limit))
        return;
    const SxImageAlphaByte* stamp = usableStamp(brush, 1.0f);
    if (stamp == nullptr)
        return;

    const DabSpan span = placeDab(destination.width, destination.height, limit, point, stamp->width, stamp->height);
    if (span.isEmpty())
        return;

    forEachPixelWithDirectLimit(*stamp, span, limit, [&destination, opacity](long long column, long long row, int m)
    {
        float& v = destination.data[(size_t) row * (size_t) destination.width + (size_t) column];
        // Full coverage with opacity 0.5 takes 0.5 to 0.75. The opacity isn't clamped: within 0..1
        // it keeps a value of at most 1 from passing 1. The point's weight plays no part.
        v = v + ((float) m / 255.0f * opacity) * (1.0f - v);
    });
}
