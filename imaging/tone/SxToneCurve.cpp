/*
 * Reads a smooth curve through control points, either for one tone or as a 256-entry table. The
 * public functions first refuse unsuitable points, then prepareToneCurve sorts and completes the
 * list and solves the spline, and readPreparedToneCurve finds the span that holds the tone and
 * evaluates it there. The order matters: the sort leaves x strictly increasing, which the span
 * search and the division by the span's width rely on. When the solved spline is not usable, the
 * callers fall back to the identity.
 */
#include "SxToneCurve.h"

#include "imaging/maths/SxNaturalSpline.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    // 1/255 in single precision: the grid the curve is read on.
    constexpr float toneCurveGridStep = 0.003921569f;

    // Decides which span owns an inner point. For points at x = 0, 0.5 and 1 and a tone of 0.5,
    // excluded reads the second span at its start, which gives that point's y; included stops at
    // the first span, where the grid lands at about 0.502, just past the point.
    enum class ToneCurveSpanEnd
    {
        excluded,
        included
    };

    float toneCurveIdentity(float x) noexcept
    {
        // std::clamp would hand a NaN back, so it is turned into 0 first.
        return std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, 1.0f);
    }

    bool toneCurveHasFinitePoints(const SxPointList& points) noexcept
    {
        return std::all_of(points.begin(), points.end(), [](const SxPoint& p) { return p.isFinite(); });
    }

    bool toneCurveAcceptsPoints(const SxPointList& points) noexcept
    {
        return toneCurveHasFinitePoints(points)
               && std::all_of(points.begin(), points.end(), [](const SxPoint& p) { return p.x >= 0.0f && p.x <= 1.0f; });
    }

    // Sorted by x; of a run with equal x the last given survives.
    void sortToneCurvePoints(SxPointList& points)
    {
        // The sort has to be stable: the loop below keeps the last of a run with equal x, and that
        // is the last one given only if ties stay in order.
        std::stable_sort(points.begin(), points.end(), [](const SxPoint& a, const SxPoint& b) { return a.x < b.x; });
        SxPointList kept;
        kept.reserve(points.size());
        for (size_t i = 0; i < points.size(); ++i)
            if (i + 1 == points.size() || points[i + 1].x != points[i].x)
                kept.push_back(points[i]);
        points.swap(kept);
    }

    // Expects points within [0, 1], so the new ends keep x strictly increasing.
    void completeToneCurveEnds(SxPointList& points)
    {
        // A lone point cannot lie at both 0 and 1, so at least one end is added and the list
        // leaves here with two points or more. The list must not be empty, since front() is read.
        if (points.front().x != 0.0f)
            points.insert(points.begin(), SxPoint(0.0f, points.front().y));
        if (points.back().x != 1.0f)
            points.push_back(SxPoint(1.0f, points.back().y));
    }

    // The spline of span i read at the first grid value h >= x counted from the
    // span's start; y(i+1) when the grid passes the span's end first.
    float readToneCurveSpan(float x, const SxPointList& points, const std::vector<float>& secondDerivatives,
                            size_t i)
    {
        const SxPoint& start = points[i];
        const SxPoint& end = points[i + 1];
        float h = start.x;
        while (h < x)
        {
            // The position is summed from the span's start, so the grid is anchored there and not
            // at 0.
            h += toneCurveGridStep;
            if (h < x && h > end.x)
                return end.y;
        }
        const float d = end.x - start.x;
        const float t = (h - start.x) / d;
        const float u = 1.0f - t;
        // The cubic terms are 0 at t = 0 and t = 1, so the curve meets both points whatever the
        // second derivatives are; in between they bend the straight line from start.y to end.y.
        const float value = ((u * u * u - u) * secondDerivatives[i] + (t * t * t - t) * secondDerivatives[i + 1])
                                * d * d / 6.0f
                            + (start.y * u + end.y * t);
        // A spline can swing beyond its control points, and t can slightly exceed 1 when the grid
        // steps over the span's end.
        return std::clamp(value, 0.0f, 1.0f);
    }

    // A curve ready to read: points sorted, without equal x, within [0, 1] and
    // completed at both ends, with the spline solved once.
    struct PreparedToneCurve
    {
        SxPointList points;
        std::vector<float> secondDerivatives;

        bool isUsable() const noexcept
        {
            return secondDerivatives.size() == points.size()
                   && std::all_of(secondDerivatives.begin(), secondDerivatives.end(),
                                  [](float s) { return std::isfinite(s); });
        }
    };

    // Changes the caller's list and keeps a copy of it in the result, so the curve no longer
    // depends on that list.
    PreparedToneCurve prepareToneCurve(SxPointList& points)
    {
        sortToneCurvePoints(points);
        completeToneCurveEnds(points);
        return { points, naturalSplineSecondDerivatives(points) };
    }

    float readPreparedToneCurve(float x, const PreparedToneCurve& curve, ToneCurveSpanEnd spanEnd)
    {
        const SxPointList& points = curve.points;
        for (size_t i = 0; i + 1 < points.size(); ++i)
        {
            const bool beforeEnd = spanEnd == ToneCurveSpanEnd::included ? x <= points[i + 1].x : x < points[i + 1].x;
            if (x >= points[i].x && beforeEnd)
                return readToneCurveSpan(x, points, curve.secondDerivatives, i);
        }
        // Also reached by a NaN tone, because its comparisons with the span ends are all false.
        return points.back().y;
    }

    float evaluatePreparedToneCurve(float x, SxPointList& points, ToneCurveSpanEnd spanEnd)
    {
        const PreparedToneCurve curve = prepareToneCurve(points);
        return curve.isUsable() ? readPreparedToneCurve(x, curve, spanEnd) : toneCurveIdentity(x);
    }
}

float evaluateToneCurve4(float x, SxPoint p0, SxPoint p1, SxPoint p2, SxPoint p3)
{
    SxPointList points { p0, p1, p2, p3 };
    if (! toneCurveAcceptsPoints(points))
        return toneCurveIdentity(x);
    return evaluatePreparedToneCurve(x, points, ToneCurveSpanEnd::excluded);
}

float evaluateToneCurve(float x, SxPointList& points)
{
    if (points.empty() || ! toneCurveAcceptsPoints(points))
        return toneCurveIdentity(x);
    return evaluatePreparedToneCurve(x, points, ToneCurveSpanEnd::included);
}

SxToneCurveTable buildToneCurveTable(SxPointList& points)
{
    SxToneCurveTable table {};
    // The identity is written first, so the early returns below can hand the table back as it
    // stands.
    for (size_t k = 0; k < table.size(); ++k)
        table[k] = int32_t(k);
    if (points.empty() || ! toneCurveHasFinitePoints(points))
        return table;

    // Clamping before the sort can create equal x: points given at 1.2 and then 1.5 both move to
    // 1, and the later one survives.
    for (SxPoint& p : points)
        p.x = std::clamp(p.x, 0.0f, 1.0f);
    const PreparedToneCurve curve = prepareToneCurve(points);
    if (! curve.isUsable())
        return table;
    for (size_t k = 0; k < table.size(); ++k)
    {
        const float value = readPreparedToneCurve(float(k) / 255.0f, curve, ToneCurveSpanEnd::included);
        // The value is already within [0, 1], so the entry stays within 0..255; 0.5 gives 127.5
        // and is stored as 127.
        table[k] = int32_t(value * 255.0f);
    }
    return table;
}
