/*
 * Adds the relief of creases, folds and ramps to a height plane by visiting the pixels round each
 * segment and adding a profile of their distance from its line. A render checks the sizes, gathers
 * the planes and mask in a CreaseCanvas, then gives each segment a CreaseLine frame, a CreaseSpan
 * of pixels and either a ridge or a ramp. Results are added to what the planes hold, without
 * locking, so bands drawn at the same time must not share rows. A pixel's amount depends on its
 * own position and the prepared record, which lets the rows be split freely.
 */
#include "SxPaperCreases.h"

#include "imaging/raster/FloatPlane.h"
#include "imaging/raster/SxWorkerRowBands.h"
#include "imaging/relief/detail/PaperCreaseThread.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxResampling.h"
#include "core/SxUtilities.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    // The planes and mask of one render with their shared quantities.
    struct CreaseCanvas
    {
        FloatPlane& heights;
        FloatPlane* second;
        const SxImageAlphaByte* mask;
        int width;
        int height;
        // Plane pixels per 1/1024 of the larger side: a side of 2048 gives 2. Noise positions are
        // divided by it and the ridge core multiplied by it, so the relief keeps its proportions
        // at other sizes.
        float unit;
        float maskScaleX;
        float maskScaleY;

        // Does no bounds check: x and y must come from a creaseSpan with a farMargin of at least
        // 1. One index serves both planes because creaseListsUsable has required equal sizes.
        void add(int x, int y, float amount, float secondAmount) const noexcept
        {
            const size_t index = (size_t) y * (size_t) width + (size_t) x;
            heights.data[index] += amount;
            if (second != nullptr)
                second->data[index] += secondAmount;
        }

        // Gives 0..255. The mask is dereferenced unchecked, so callers test canvas.mask for null
        // first.
        float maskAt(int x, int y) const noexcept
        {
            uint8_t m = 0;
            mask->sample(&m, (float) x * maskScaleX, (float) y * maskScaleY, SxMaskSample::bilinear);
            return (float) m;
        }
    };

    CreaseCanvas makeCreaseCanvas(FloatPlane& heights, FloatPlane* second, const SxImageAlphaByte* mask) noexcept
    {
        // An invalid mask counts as none. The scales divide by the plane's sides, so the plane
        // must have been found valid before this call.
        const bool maskUsable = mask != nullptr && mask->isValid();
        return { heights,
                 second,
                 maskUsable ? mask : nullptr,
                 heights.width,
                 heights.height,
                 (float) std::max(heights.width, heights.height) / 1024.0f,
                 maskUsable ? (float) mask->width / (float) heights.width : 1.0f,
                 maskUsable ? (float) mask->height / (float) heights.height : 1.0f };
    }

    bool creaseListsUsable(const FloatPlane& heights, const FloatPlane* second, size_t segmentCount,
                           size_t recordCount) noexcept
    {
        if (segmentCount != recordCount || ! heights.isValid())
            return false;
        return second == nullptr || (second->isValid() && second->width == heights.width && second->height == heights.height);
    }

    // trunc(v) held to lowest..highest (NaN gives lowest), without the
    // undefined conversion of a float beyond int.
    int creaseTruncClamped(double v, int lowest, int highest) noexcept
    {
        if (! (v > (double) lowest))
            return lowest;
        if (v >= (double) highest)
            return highest;
        return (int) v;
    }

    // The segment's frame in double: start, end, unit direction and length.
    struct CreaseLine
    {
        // Holds what updateDirection derived, so the segment's direction must be up to date before
        // a CreaseLine is built from it.
        double x1, y1, x2, y2, ux, uy, length;

        explicit CreaseLine(const SxSegment& s) noexcept
            : x1(s.mPt1.x), y1(s.mPt1.y), x2(s.mPt2.x), y2(s.mPt2.y), ux(s.unitX), uy(s.unitY), length(s.length)
        {
        }

        double along(int x, int y) const noexcept { return ux * ((double) x - x1) + uy * ((double) y - y1); }
        // Positive below a segment running in +x.
        double across(int x, int y) const noexcept { return ux * ((double) y - y1) - uy * ((double) x - x1); }

        double squaredDistance(int x, int y) const noexcept
        {
            // Beyond either end the distance is taken to that end point, which rounds the ridge's
            // ends. For a line from (0, 0) to (10, 0), pixel (13, 4) has a = 13 and gives 3 x 3 +
            // 4 x 4 = 25, while pixel (5, 4) lies alongside and gives 16.
            const double a = along(x, y);
            const double ex = a < 0.0 ? x1 : x2, ey = a < 0.0 ? y1 : y2;
            if (a < 0.0 || a > length)
                return ((double) x - ex) * ((double) x - ex) + ((double) y - ey) * ((double) y - ey);
            const double s = across(x, y);
            return s * s;
        }
    };

    // Pixels to visit: the segment's box widened by reach, within the band's
    // bounds and up to farMargin short of the plane's far edges.
    struct CreaseSpan
    {
        int left, top, right, bottom;
    };

    // Both bounds are inclusive, so farMargin 1 reaches the last row and column and 2 stops one
    // short of them. A segment outside the band gives left > right or top > bottom, and the
    // drawing loops then do nothing.
    CreaseSpan creaseSpan(const CreaseLine& line, double reach, const SxRect& band, const CreaseCanvas& canvas,
                          int farMargin) noexcept
    {
        const int big = std::numeric_limits<int>::max();
        const int small = std::numeric_limits<int>::min();
        const int bandLeft = creaseTruncClamped(band.left, small, big), bandTop = creaseTruncClamped(band.top, small, big);
        const int bandRight = creaseTruncClamped(band.right, small, big);
        const int bandBottom = creaseTruncClamped(band.bottom, small, big);
        CreaseSpan span;
        span.left = std::max({ creaseTruncClamped(std::min(line.x1, line.x2) - reach, small, big), bandLeft, 0 });
        span.top = std::max({ creaseTruncClamped(std::min(line.y1, line.y2) - reach, small, big), bandTop, 0 });
        span.right = std::min({ creaseTruncClamped(std::max(line.x1, line.x2) + reach, small, big),
                                canvas.width - farMargin, bandRight });
        span.bottom = std::min({ creaseTruncClamped(std::max(line.y1, line.y2) + reach, small, big),
                                 canvas.height - farMargin, bandBottom });
        return span;
    }

    // The ridge of a crease or fold: strength is its height on the line's
    // outside, bumpDepth scales the noise bumps of its core, half its reach.
    struct CreaseRidge
    {
        float strength;
        float bumpDepth;
        float half;
    };

    void drawCreaseRidge(const CreaseCanvas& canvas, const CreaseLine& line, const SxCreaseData& record,
                         const CreaseRidge& ridge, const CreaseSpan& span)
    {
        // The ridge ends at three quarters of half, inside the span, which is widened by the whole
        // of half. With half 0 the divisions below give infinities, but no squared distance is
        // less than 0, so nothing is drawn.
        const float r2 = (0.75f * ridge.half) * (0.75f * ridge.half);
        const float inverseR2 = 1.0f / r2;
        // The core's edge on the scale of t, where 1 is the ridge's edge. With unit 1 and half 100
        // it is 0.03, which is 0.03 x 75 = 2.25 pixels from the line.
        const float core = canvas.unit * 3.0f / ridge.half;
        const float sign = record.sign;
        const bool uneven = record.unevenness != 0.0f;

        for (int y = span.top; y <= span.bottom; ++y)
            for (int x = span.left; x <= span.right; ++x)
            {
                const float q = (float) line.squaredDistance(x, y);
                // Written as a negation so that a distance that is not a number is skipped too.
                if (! (q < r2))
                    continue;
                const float rest = r2 - q;
                if (rest == 0.0f || (r2 - rest) / r2 >= 1.0f)
                    continue;

                // Distance as a fraction of the ridge's radius: 30 pixels from the line at radius
                // 75 gives t = 0.4, so v below is 0.6 and the height 0.216 of the strength.
                float t = std::sqrt((r2 - rest) * inverseR2);
                float bump = 0.0f;
                if (t < core)
                {
                    // Falls from 1 on the line to 0 at the core's edge, so the bumps fade out
                    // without a step.
                    const float k = (1.0f - t / core) * (1.0f - t / core);
                    if (record.bumps != 0.0f)
                    {
                        const float n = record.noise.evaluate((float) x * 0.15f / canvas.unit, (float) y * 0.15f / canvas.unit);
                        bump = -(n - 0.5f) * k * sign * record.bumps * ridge.bumpDepth;
                    }
                    // Rounds off the crest: t becomes core / 2 on the line instead of 0, and at
                    // the core's edge both its value and its slope agree with the untouched t
                    // outside, so no seam shows there.
                    t = ((t / core) * (t / core) * 0.5f + 0.5f) * core;
                }
                if (uneven && canvas.mask != nullptr && t < 1.0f)
                {
                    // Pulls t toward the line where the mask is bright, which raises the ridge.
                    // The seventh power confines this to the middle: a mask of 255, unevenness 0.5
                    // and t = 0.1 give f = 0.5 x 0.478 = 0.239, so t drops to 0.076. The test for
                    // t < 1 keeps the base of the power positive.
                    const double f = (double) (canvas.maskAt(x, y) / 255.0f * record.unevenness) * std::pow(1.0 - (double) t, 7.0);
                    t *= 1.0f - (float) std::clamp(f, 0.0, 1.0);
                }
                float v = 1.0f - t;
                if (uneven)
                {
                    // Sampled about 18 times more coarsely than the bumps, for broad swells along
                    // the ridge. Unevenness 1 and n = 1 scale v by 1 - 0.0625 = 0.9375.
                    const float n = record.noise.evaluate((float) x * 0.0085f / canvas.unit, (float) y * 0.0085f / canvas.unit);
                    v *= 1.0f - record.unevenness * 0.25f * (n - 0.5f) * 0.5f;
                }
                const float change = sign * ridge.strength * v * v * v;
                // The second plane gets the smooth ridge without the bumps.
                canvas.add(x, y, bump + change, change);
            }
    }

    // |s / w| held to 0..1; a zero width is a step at the line.
    float rampPosition(double s, double w) noexcept
    {
        // Handled apart because 0 / 0 on the line would put a value that is not a number into the
        // planes.
        if (w == 0.0)
            return s == 0.0 ? 0.0f : 1.0f;
        return (float) std::clamp(std::fabs(s / w), 0.0, 1.0);
    }

    // Changes one side of the line, the one where across is negative. The height grows from 0 at
    // the line to its full value at w. There is no test of distance or of the segment's ends, so
    // pixels of the box farther out than w hold p = 1.
    void drawOneSidedRamp(const CreaseCanvas& canvas, const CreaseLine& line, const SxCreaseData& record,
                          const SxRect& band)
    {
        // Depth 0 still gives 3.5, and depth 1 gives 7.
        const float a7 = (record.depth * 0.5f + 0.5f) * 7.0f;
        // The width counts whole pixels here, whereas the ridges take it as a share of the plane's
        // larger side.
        const double w = std::trunc((double) record.width);
        const CreaseSpan span = creaseSpan(line, w, band, canvas, 1);
        const bool uneven = record.unevenness != 0.0f;
        for (int y = span.top; y <= span.bottom; ++y)
            for (int x = span.left; x <= span.right; ++x)
            {
                const double s = line.across(x, y);
                if (! (s < 0.0))
                    continue;
                const float p = rampPosition(s, w);
                float e = (float) std::min((double) p * p * p, 1.0);
                if (uneven)
                {
                    const double a = line.along(x, y);
                    // Sampled in the line's own frame, along and across, so the pattern turns with
                    // the crease.
                    const float n = record.noise.evaluate((float) (a * 0.0075 / canvas.unit), (float) (s * 0.0075 / canvas.unit));
                    // The noise term fades out toward the far edge: at p = 1 it is 0 and the
                    // factor is 1.45.
                    e *= 1.45f - std::max(1.0f - p, 0.0f) * record.unevenness * 0.4f * n * 1.75f;
                }
                const float c = e * a7 * record.sign;
                // The second plane moves the other way by a quarter: a change of 2 here is -0.5
                // there.
                canvas.add(x, y, c, -c * 0.25f);
            }
    }

    // The same cubic rise on both sides of the line, without noise and with the factor 1.45 fixed.
    // Here a depth of 0 draws nothing, unlike the one-sided ramp.
    void drawTwoSidedRamp(const CreaseCanvas& canvas, const CreaseLine& line, const SxCreaseData& record,
                          const SxRect& band)
    {
        const float a7 = record.depth * 7.0f;
        const double w = std::trunc((double) record.width);
        const CreaseSpan span = creaseSpan(line, w, band, canvas, 1);
        for (int y = span.top; y <= span.bottom; ++y)
            for (int x = span.left; x <= span.right; ++x)
            {
                const float p = rampPosition(line.across(x, y), w);
                const float c = p * p * p * 1.45f * a7 * record.sign;
                canvas.add(x, y, c, -c * 0.25f);
            }
    }

    bool creaseDrawable(const SxSegment& segment, const SxCreaseData& record) noexcept
    {
        // Loaded records hold finite values already; these guard records set
        // up in code.
        return segment.mPt1.isFinite() && segment.mPt2.isFinite() && std::isfinite(record.depth)
            && std::isfinite(record.width) && record.width >= 0.0f && std::isfinite(record.unevenness)
            && std::isfinite(record.bumps);
    }

    // Takes the segment and record by value because preparing them changes them, and the caller's
    // lists are read again for other bands.
    void drawBandCrease(const CreaseCanvas& canvas, SxSegment segment, SxCreaseData record, const SxRect& band)
    {
        if (! creaseDrawable(segment, record))
            return;
        // The order matters: prepare is handed the segment with its direction set, and CreaseLine
        // copies the result. Each band prepares from the same seed, so the noise agrees where two
        // bands meet.
        segment.updateDirection();
        record.prepare(segment, record.seed);
        const CreaseLine line(segment);
        const float longerSide = (float) std::max(canvas.width, canvas.height);

        switch (record.creaseType)
        {
            case SxCreaseData::typeFold:
            case SxCreaseData::typeCrease:
            {
                const bool fold = record.creaseType == SxCreaseData::typeFold;
                // For depth 1 and width 0.5 a fold gets 1.5 x 0.5 x 1 = 0.75 and a crease 0.1125,
                // so the strengths below are 5.25 and about 0.79.
                const float depth = fold ? (record.width + 1.0f) * 0.5f * (record.depth * 0.85f + 0.15f)
                                         : record.depth * 0.1f + 0.0125f;
                // For a width of 0.5 a fold gets 0.375, which on a larger side of 1000 makes half
                // = trunc(187.5) = 187.
                const float width = fold ? record.width * 0.5f + 0.125f : record.width * 0.2f + 0.1f + depth * 0.1f;
                const CreaseRidge ridge { depth * 7.0f, depth, std::trunc(longerSide * 0.5f * width) };
                drawCreaseRidge(canvas, line, record, ridge, creaseSpan(line, ridge.half, band, canvas, 2));
                break;
            }
            case SxCreaseData::typeOneSidedRamp:
                drawOneSidedRamp(canvas, line, record, band);
                break;
            case SxCreaseData::typeTwoSidedRamp:
                drawTwoSidedRamp(canvas, line, record, band);
                break;
            default:
                break;
        }
    }
}

void renderCreaseBand(FloatPlane& heights, FloatPlane* secondPlane, const std::vector<SxSegment>& segments,
                      const std::vector<SxCreaseData>& records, const SxImageAlphaByte* mask, const SxRect& band)
{
    // Has to come before makeCreaseCanvas, which divides by the plane's sides.
    if (! creaseListsUsable(heights, secondPlane, segments.size(), records.size()))
        return;
    const CreaseCanvas canvas = makeCreaseCanvas(heights, secondPlane, mask);
    for (size_t i = 0; i < segments.size(); ++i)
        drawBandCrease(canvas, segments[i], records[i], band);
}

void renderPaperCreases(FloatPlane& heights, FloatPlane* secondPlane, std::vector<SxSegment> segments,
                        std::vector<SxCreaseData> records, const SxImageAlphaByte* mask)
{
    if (! creaseListsUsable(heights, secondPlane, segments.size(), records.size()) || segments.empty())
        return;

    // Band bounds are inclusive, so the right one is the last column, width - 1.
    const float right = (float) (heights.width - 1);
    const auto bandRect = [right](const SxRowBand& rows) { return SxRect(0.0f, (float) rows.top, right, (float) rows.bottom); };
    // Both callables cover a band with the same arguments, one through a thread and one by a
    // direct call, so either way of running it draws the same rows.
    runWorkerRowBands(
        workerRowBands(heights.height, getCachedCpuCount()),
        [&](const SxRowBand& rows) -> std::unique_ptr<juce::Thread> {
            return std::make_unique<PaperCreaseThread>(heights, secondPlane, segments, records, mask, bandRect(rows));
        },
        [&](const SxRowBand& rows) { renderCreaseBand(heights, secondPlane, segments, records, mask, bandRect(rows)); });
}

void renderCreaseLine(SxSegment& segment, FloatPlane& heights, const SxCreaseData& record, const SxImageAlphaByte* mask)
{
    if (! heights.isValid() || ! creaseDrawable(segment, record))
        return;
    segment.updateDirection();
    const CreaseCanvas canvas = makeCreaseCanvas(heights, nullptr, mask);
    const CreaseLine line(segment);
    // Bumps use a seventh of the strength, the same ratio as in drawBandCrease. A larger side of
    // 1000 and a width of 0.05 give half = 50.
    const CreaseRidge ridge { record.depth, record.depth / 7.0f,
                              std::trunc((float) std::max(canvas.width, canvas.height) * record.width) };
    const SxRect whole = SxRect::forImage(canvas.width, canvas.height);
    drawCreaseRidge(canvas, line, record, ridge, creaseSpan(line, ridge.half, whole, canvas, 1));
}
