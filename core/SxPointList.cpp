/*
 * Works on lists of points: it thins, respaces, smooths and splines them, tests convex polygons
 * for overlap, draws them as lines or filled shapes into a mask or raster, and stores them in a
 * property set. Several operations change the caller's list in place, while others return a new
 * one. Resampling and line drawing both start by thinning, and the polygon fill runs on a table of
 * edges advanced row by row. Reading accepts the current stored form as well as two older ones.
 */
#include "SxPointList.h"

#include "SxImageAlphaByte.h"
#include "SxImageRgbaBytes.h"
#include "SxPropertySet.h"
#include "SxRandom.h"
#include "SxResampling.h"
#include "SxStoredNumber.h"
#include "SxUntrustedText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    constexpr uint32_t opaqueWhite = 0xffffffffu;

    // Pixel positions far beyond any raster are held here so that integer
    // products of two coordinate differences stay within 64 bits.
    constexpr float pixelLimit = 1.0e9f;

    // Drops the fraction toward zero, so -0.5 gives 0 here but -1 in toFillPixel. The value must
    // not be NaN, which clamp lets through; plotMaskLine checks that first.
    int64_t toPixel(float v) noexcept
    {
        return (int64_t) std::clamp(v, -pixelLimit, pixelLimit);
    }

    // The pixel that holds v: pixel i spans i..i + 1, so below zero this is
    // the one farther from zero (-0.5 lies in pixel -1).
    int64_t toFillPixel(float v) noexcept
    {
        return (int64_t) std::floor(std::clamp(v, -pixelLimit, pixelLimit));
    }

    // Moves a point while keeping the other values, such as weight, of valuesFrom.
    SxPoint pointWithValuesOf(float x, float y, const SxPoint& valuesFrom) noexcept
    {
        SxPoint p = valuesFrom;
        p.x = x;
        p.y = y;
        return p;
    }
}

// Sets only x and y. The other values of out stay as the caller left them, and splinePointList
// relies on that.
void interpolatePoint(SxPoint& out, const SxPoint& p0, const SxPoint& p1, const SxPoint& p2, const SxPoint& p3,
                      float t) noexcept
{
    out.x = interpolateFourPoints(t, p0.x, p1.x, p2.x, p3.x);
    out.y = interpolateFourPoints(t, p0.y, p1.y, p2.y, p3.y);
}

SxPoint randomPointOnRectBorder(const SxRect& rect) noexcept
{
    const int side = (int) (systemRandomFloat() * 4.0f);
    // Further draws only advance the shared generator to the next quarter.
    while ((int) (systemRandomFloat() * 4.0f) == side)
    {
    }

    // The right and bottom edges count as inside, so 0 to 99 makes 100. The points returned are
    // measured from the rectangle's own corner; left and top are not added.
    const float width = (float) (int) (rect.right - rect.left + 1.0f);
    const float height = (float) (int) (rect.bottom - rect.top + 1.0f);
    switch (side)
    {
        case 0: return { systemRandomFloat() * width, 0.0f };
        case 1: return { width, systemRandomFloat() * height };
        case 2: return { systemRandomFloat() * width, height };
        default: return { 0.0f, systemRandomFloat() * height };
    }
}

void offsetPointList(SxPointList& list, const SxPoint& d) noexcept
{
    for (SxPoint& p : list)
    {
        p.x += d.x;
        p.y += d.y;
    }
}

void copyPointList(SxPointList& destination, const SxPointList& source)
{
    destination.assign(source.begin(), source.end());
}

// Packs the kept points to the front in one pass. Distance is measured from the last kept point,
// not the previous one in the list, so small steps add up. With x at 0, 1, 2, 3, 3.5 and a minimum
// of 2, the result is 0, 2, 3.5.
void thinPointList(SxPointList& list, float minDistance) noexcept
{
    if (list.size() < 3)
        return;
    size_t kept = 1;
    const size_t last = list.size() - 1;
    for (size_t i = 1; i < last; ++i)
        if (pointDistance(list[i], list[kept - 1]) >= minDistance)
            list[kept++] = list[i];
    // The end point stays even when it is closer than minDistance, so that the line keeps its full
    // extent.
    list[kept++] = list[last];
    list.resize(kept);
}

namespace
{
    // Walks the legs of a thinned list as resampling does, handing every
    // emitted in-between point to emit; answers false as soon as more than
    // limit points would be emitted.
    template <typename EmitFn>
    bool walkSpacedPoints(const SxPointList& list, float spacing, int64_t limit, EmitFn&& emit)
    {
        // Each leg runs from the last emitted point, not from the list's own point, so spacing
        // carries across corners. With spacing 2 and x at 0, 5, 9, the first leg has n = 2.5 and
        // emits 2 and 4; the second runs from 4 to 9 and emits 6 and 8.
        SxPoint c(list.front().x, list.front().y);
        int64_t emitted = 0;
        for (size_t i = 1; i < list.size(); ++i)
        {
            const SxPoint d(list[i].x - c.x, list[i].y - c.y);
            // A leg shorter than the spacing gets n = 1 and emits nothing, which leaves c where it
            // was for the next leg.
            const float n = std::max(vectorLength(d) / spacing, 1.0f);
            // Catches NaN and infinite coordinates, and refuses one enormous leg before its loop
            // starts.
            if (! std::isfinite(n) || n > (float) limit)
                return false;
            const SxPoint step(d.x / n, d.y / n);
            SxPoint lastEmitted = c;
            for (int k = 1; (float) k < n; ++k)
            {
                if (++emitted > limit)
                    return false;
                // Multiplied out from the leg's start each time, so rounding errors do not pile up
                // along a long leg.
                lastEmitted = SxPoint(c.x + step.x * (float) k, c.y + step.y * (float) k);
                emit(lastEmitted);
            }
            c = lastEmitted;
        }
        return true;
    }
}

// The caller's list is itself thinned on the way, and that thinned list is what comes back when
// the result would be too long. The new in-between points take only a position; the two ends keep
// their other values.
SxPointList resamplePointsBySpacing(SxPointList& list, float spacing)
{
    // Written as a negated comparison so that a NaN spacing is turned away as well.
    if (! (spacing > 0.0f) || list.size() < 2)
        return list;

    thinPointList(list, spacing);

    int64_t between = 0;
    // Leaves room for the first and last points, which are added outside the walk.
    const int64_t limit = maxBuiltPointCount - 2;
    // The first walk only counts, so the limit is known to hold and the exact size can be reserved
    // before the second walk builds the list.
    if (! walkSpacedPoints(list, spacing, limit, [&between](const SxPoint&) { ++between; }))
        return list;

    SxPointList out;
    out.reserve((size_t) between + 2);
    out.push_back(list.front());
    walkSpacedPoints(list, spacing, limit, [&out](const SxPoint& p) { out.push_back(p); });
    out.push_back(list.back());
    return out;
}

// Cuts each leg into n equal parts and stores the end of each part. The source's first point is
// therefore not in the result: x at 0 and 10 with n = 2 gives 5 and 10.
SxPointList subdividePointList(const SxPointList& source, int n)
{
    if (n <= 1 || source.size() < 2)
        return source;
    // Computed in 64 bits, since the product of list size and n may exceed an int.
    const int64_t count = (int64_t) (source.size() - 1) * n;
    if (count > maxBuiltPointCount)
        return source;

    SxPointList out;
    out.reserve((size_t) count);
    for (size_t i = 1; i < source.size(); ++i)
    {
        const SxPoint& a = source[i - 1];
        const SxPoint& b = source[i];
        for (int k = 1; k <= n; ++k)
        {
            const float f = (float) k / (float) n;
            out.emplace_back(a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f);
        }
    }
    return out;
}

// Pulls each inner point toward the middle of its neighbours: w = 0 leaves it in place and w = 1
// puts it at the middle. The point before has already been smoothed, the one after has not, so
// direction matters. With x at 0, 10, 4 and w = 0.5 the middle becomes 1 + 5 = 6.
void smoothPointList(SxPointList& list, float w) noexcept
{
    for (size_t i = 1; i + 1 < list.size(); ++i)
    {
        const SxPoint& before = list[i - 1];
        const SxPoint& after = list[i + 1];
        const float x = (before.x + after.x) / 2.0f * w + list[i].x * (1.0f - w);
        const float y = (before.y + after.y) / 2.0f * w + list[i].y * (1.0f - w);
        // The other values come from the point before, so those of the first point travel along
        // all inner points.
        list[i] = pointWithValuesOf(x, y, before);
    }
}

int simplifyPointList(SxPointList& list)
{
    if (list.size() < 3)
        return 0;

    int i = 1;
    for (; i < (int) list.size() - 1; ++i)
    {
        const SxPoint& prev = list[(size_t) i - 1];
        const SxPoint& cur = list[(size_t) i];
        const SxPoint& next = list[(size_t) i + 1];
        // The dot product of the legs into and out of the point. It falls to zero at a right angle
        // and below zero when the line doubles back: (0,0), (10,0), (10,10) gives 0, so the corner
        // is dropped.
        const float turn = (cur.x - prev.x) * (next.x - cur.x) + (cur.y - prev.y) * (next.y - cur.y);
        if (turn < 0.1f)
        {
            // Erasing ends the use of prev, cur and next, which refer into the list. The point
            // that slides into position i is not examined, because the loop moves on to i + 1.
            list.erase(list.begin() + i);
            const int count = (int) list.size();
            // Evens out up to three points on either side of the gap, in order, each from its
            // already moved predecessor. The bounds keep the first and last points fixed.
            for (int k = std::max(i - 3, 1); k <= std::min(i + 3, count - 2); ++k)
            {
                const SxPoint mid = midPoint(list[(size_t) k - 1], list[(size_t) k + 1]);
                list[(size_t) k] = pointWithValuesOf(mid.x, mid.y, list[(size_t) k - 1]);
            }
        }
        else if (pointDistance(prev, cur) < 4.0f)
        {
            list.erase(list.begin() + i);
        }
    }
    // The position where the walk ended, not the number of points removed: five points with no
    // removal give 4.
    return i;
}

// Replaces each leg by 20 samples from t = 0 to 0.95; the leg's end is left to the next leg's
// first sample, or to the closing push_back. Three points become 2 * 20 + 1 = 41.
void splinePointList(SxPointList& list)
{
    if (list.size() < 3)
        return;

    constexpr int samplesPerLeg = 20;
    const SxPoint& first = list.front();
    SxPointList out;
    out.reserve((list.size() - 1) * samplesPerLeg + 1);

    // Every leg from point i - 1 to point i; its start stands in for the
    // missing point before the first leg, and the list's first point follows
    // the last leg.
    for (size_t i = 1; i < list.size(); ++i)
    {
        const SxPoint& p0 = list[i >= 2 ? i - 2 : i - 1];
        const SxPoint& p1 = list[i - 1];
        const SxPoint& p2 = list[i];
        const SxPoint& p3 = i + 1 < list.size() ? list[i + 1] : first;
        float t = 0.0f;
        for (int s = 0; s < samplesPerLeg && t < 1.0f; ++s, t += 0.05f)
        {
            // Starts from the first point so that each sample carries its other values;
            // interpolatePoint then sets the position.
            SxPoint sample = first;
            interpolatePoint(sample, p0, p1, p2, p3, t);
            out.push_back(sample);
        }
    }
    out.push_back(list.back());
    // Swapped only at the end, because the samples are read from the old list, and first refers
    // into it.
    list.swap(out);
}

namespace
{
    // Starts inside out, so the first point projected sets both ends.
    struct Projection
    {
        double low = std::numeric_limits<double>::infinity();
        double high = -std::numeric_limits<double>::infinity();
    };

    // Measures the points along the normal of the direction (dx, dy). The normal is not scaled to
    // unit length, which does no harm as only ranges from the same normal are compared.
    Projection projectOnto(const SxPointList& polygon, double dx, double dy) noexcept
    {
        Projection range;
        for (const SxPoint& p : polygon)
        {
            const double v = (double) p.x * dy - (double) p.y * dx;
            range.low = std::min(range.low, v);
            range.high = std::max(range.high, v);
        }
        return range;
    }

    // True when one edge of the polygon separates the two.
    bool anEdgeSeparates(const SxPointList& edges, const SxPointList& a, const SxPointList& b) noexcept
    {
        for (size_t n = 0; n < edges.size(); ++n)
        {
            const SxPoint& from = edges[n];
            const SxPoint& to = edges[(n + 1) % edges.size()];
            const double dx = (double) to.x - from.x, dy = (double) to.y - from.y;
            const Projection ra = projectOnto(a, dx, dy), rb = projectOnto(b, dx, dy);
            // Strict comparisons, so polygons that merely touch count as overlapping. A
            // zero-length edge projects all finite points to 0 and so separates nothing.
            if (rb.low > ra.high || rb.high < ra.low)
                return true;
        }
        return false;
    }
}

// A gap between convex shapes shows up along an edge normal of one or the other, so both sets of
// edges have to be tried. For shapes with dents the answer may be true although they lie apart.
bool convexPolygonsOverlap(const SxPointList& a, const SxPointList& b) noexcept
{
    if (a.empty() || b.empty())
        return false;
    return ! anEdgeSeparates(a, a, b) && ! anEdgeSeparates(b, a, b);
}

namespace
{
    // One polygon edge as the scan moves down the rows: x is its column on the current row and
    // error the rounding remainder, in units of 1 / (2 * dy) pixel. buildEdgeTable keeps dy above
    // zero, so the divisions are defined.
    struct ScanEdge
    {
        int64_t x = 0;
        int64_t lowerY = 0, upperY = 0;
        int64_t dx = 0, dy = 0;
        int64_t error = 0;

        double slope() const noexcept { return (double) dx / (double) dy; }

        void advance() noexcept
        {
            if (dx == 0)
                return;
            // Takes the whole-pixel part of the slope, then one more pixel once the remainder
            // passes half a pixel. With dx = 3 and dy = 2 the first row adds 1 and leaves error 2;
            // the second reaches 4, adds 2 and returns to 0, landing exactly on 3.
            const int64_t q = dx / dy;
            int64_t e = 2 * dx + error - 2 * dy * q;
            int64_t nx = x + q;
            if (e > dy || e < -dy)
            {
                if (dx > 0)
                {
                    e -= 2 * dy;
                    nx += 1;
                }
                else
                {
                    e += 2 * dy;
                    nx -= 1;
                }
            }
            error = e;
            x = nx;
        }
    };

    std::vector<ScanEdge> buildEdgeTable(const SxPointList& closed)
    {
        std::vector<ScanEdge> edges;
        edges.reserve(closed.size());
        for (size_t i = 0; i < closed.size(); ++i)
        {
            const SxPoint& p = closed[i];
            const SxPoint& q = closed[(i + 1) % closed.size()];
            const int64_t py = toFillPixel(p.y), qy = toFillPixel(q.y);
            // Edges within one pixel row are dropped: they cross no row, and their dy would be
            // zero. This also removes the empty edge between a repeated closing point and the
            // first.
            if (py == qy)
                continue;
            const SxPoint& lower = py < qy ? p : q;
            const SxPoint& upper = py < qy ? q : p;
            ScanEdge e;
            e.x = toFillPixel(lower.x);
            e.lowerY = std::min(py, qy);
            e.upperY = std::max(py, qy);
            e.dx = toFillPixel(upper.x) - e.x;
            e.dy = e.upperY - e.lowerY;
            edges.push_back(e);
        }
        // Bucket order: by lower y, keeping list order within one row.
        std::stable_sort(edges.begin(), edges.end(),
                         [](const ScanEdge& a, const ScanEdge& b) { return a.lowerY < b.lowerY; });
        return edges;
    }

    // Keeps the edges ordered from left to right at insertion, so that neighbours form the sides
    // of a span. Edges that start from the same vertex share x, and there the slope decides which
    // one will lie further left.
    void insertActive(std::vector<ScanEdge>& active, const ScanEdge& edge)
    {
        auto at = std::find_if(active.begin(), active.end(), [&edge](const ScanEdge& e)
        {
            return e.x > edge.x || (e.x == edge.x && e.slope() >= edge.slope());
        });
        active.insert(at, edge);
    }

    void fillSpan(SxImageAlphaByte& mask, int64_t y, int64_t fromX, int64_t toX, uint8_t value) noexcept
    {
        if (y < 0 || y >= mask.height)
            return;
        // The edge pixels themselves are not filled: a span from 2 to 6 sets 3, 4 and 5. Clipping
        // is done in 64 bits before the values are used as indexes.
        const int64_t first = std::max<int64_t>(fromX + 1, 0);
        const int64_t last = std::min<int64_t>(toX - 1, mask.width - 1);
        if (first > last)
            return;
        std::fill(mask.getRowPointer((int) y) + first, mask.getRowPointer((int) y) + last + 1, value);
    }
}

// Closes the caller's list by appending its first point when the ends differ, even if the mask
// then turns out to be invalid. One non-finite coordinate leaves both list and mask untouched. The
// rectangle (2,1), (6,1), (6,4), (2,4) fills columns 3 to 5 on rows 1 to 3.
void fillPolygonMask(SxPointList& list, SxImageAlphaByte& mask, uint8_t value)
{
    if (list.empty() || ! std::all_of(list.begin(), list.end(), [](const SxPoint& p) { return p.isFinite(); }))
        return;
    if (list.front().x != list.back().x || list.front().y != list.back().y)
        list.push_back(list.front());
    if (! mask.isValid())
        return;

    int64_t yMin = 5000000, yMax = 0;
    for (const SxPoint& p : list)
    {
        yMin = std::min(yMin, toFillPixel(p.y));
        yMax = std::max(yMax, toFillPixel(p.y));
    }
    // Rows below the mask still advance the edges; rows past its bottom draw nothing.
    yMax = std::min<int64_t>(yMax, mask.height - 1);

    const std::vector<ScanEdge> edges = buildEdgeTable(list);
    size_t nextEdge = 0;
    while (nextEdge < edges.size() && edges[nextEdge].lowerY < yMin)
        ++nextEdge;

    std::vector<ScanEdge> active;
    active.reserve(edges.size());
    for (int64_t y = yMin; y <= yMax; ++y)
    {
        // The order matters: finished edges go first, the remaining ones advance, and new ones
        // join at their starting x without advancing. An edge thus does not count on its last row,
        // so where one side ends and the next begins the vertex is counted once.
        active.erase(std::remove_if(active.begin(), active.end(),
                                    [y](const ScanEdge& e) { return e.upperY == y; }),
                     active.end());
        for (ScanEdge& e : active)
            e.advance();
        for (; nextEdge < edges.size() && edges[nextEdge].lowerY == y; ++nextEdge)
            insertActive(active, edges[nextEdge]);

        // Pairs of active edges; an unpaired last one fills nothing.
        for (size_t i = 0; i + 1 < active.size(); i += 2)
            fillSpan(mask, y, active[i].x, active[i + 1].x, value);
    }
}

namespace
{
    // Thins a copy, so the caller's list stays as it is, and joins each kept point to the next.
    // Points less than a pixel apart are merged; a list of fewer than two points draws nothing.
    template <typename DrawFn>
    void drawThinnedSegments(const SxPointList& list, DrawFn&& draw)
    {
        SxPointList copy(list);
        thinPointList(copy, 1.0f);
        for (size_t i = 1; i < copy.size(); ++i)
            draw(copy[i - 1], copy[i]);
    }
}

void drawPointListLines(const SxPointList& list, SxImageRgbaBytes& image)
{
    drawThinnedSegments(list, [&image](const SxPoint& a, const SxPoint& b) { image.drawLine(a, b, opaqueWhite); });
}

void drawPointListMask(const SxPointList& list, SxImageAlphaByte& mask)
{
    drawThinnedSegments(list, [&mask](const SxPoint& a, const SxPoint& b) { plotMaskLine(mask, a, b, 255); });
}

void plotMaskLine(SxImageAlphaByte& mask, const SxPoint& from, const SxPoint& to, uint8_t value) noexcept
{
    if (! mask.isValid() || ! from.isFinite() || ! to.isFinite())
        return;

    const int64_t x1 = toPixel(from.x), y1 = toPixel(from.y);
    const int64_t x2 = toPixel(to.x), y2 = toPixel(to.y);
    auto plot = [&mask, value](int64_t x, int64_t y)
    {
        // Both axes are tested because the loops below clip only the one they step along.
        if (x >= 0 && y >= 0 && x < mask.width && y < mask.height)
            mask.getRowPointer((int) y)[x] = value;
    };

    // Handled apart because with both differences zero the division in the last branch would be by
    // zero.
    if (x1 == x2 && y1 == y2)
    {
        plot(x1, y1);
        return;
    }

    const int64_t minX = std::min(x1, x2), maxX = std::max(x1, x2);
    const int64_t minY = std::min(y1, y2), maxY = std::max(y1, y2);
    auto inBox = [&](int64_t x, int64_t y) { return x >= minX && x <= maxX && y >= minY && y <= maxY; };

    // Steps along the longer axis so that the line has no gaps, and clips that axis first, so an
    // end far outside the mask costs no time. From (0,0) to (4,2) the rows for x = 0 to 4 are 0,
    // 0, 1, 1, 2.
    if (std::llabs(x2 - x1) < std::llabs(y2 - y1))
    {
        for (int64_t y = std::max<int64_t>(minY, 0); y <= std::min<int64_t>(maxY, mask.height - 1); ++y)
        {
            const int64_t x = x1 + (y - y1) * (x2 - x1) / (y2 - y1);
            if (inBox(x, y))
                plot(x, y);
        }
    }
    else
    {
        for (int64_t x = std::max<int64_t>(minX, 0); x <= std::min<int64_t>(maxX, mask.width - 1); ++x)
        {
            const int64_t y = y1 + (x - x1) * (y2 - y1) / (x2 - x1);
            if (inBox(x, y))
                plot(x, y);
        }
    }
}

namespace
{
    // Leads the block that writePointList stores; readPointList tells the current form from the
    // older one by it.
    constexpr int pointListTag = 258;
    constexpr int64_t bytesPerTaggedPoint = 6 * 4;
    constexpr int64_t bytesPerOlderPoint = 2 * 4;

    // A stored count held to what the bytes left in the stream can hold.
    int64_t pointsTheStreamHolds(juce::MemoryInputStream& in, int storedCount, int64_t bytesPerPoint)
    {
        if (storedCount <= 0)
            return 0;
        // Keeps a false count from reserving memory for points that are not there: a count of 1000
        // with 48 bytes left gives 2 tagged points.
        return std::min<int64_t>(storedCount, in.getNumBytesRemaining() / bytesPerPoint);
    }

    // The field order must match writePointList, as nothing in the block names the values.
    void readTaggedPoints(SxPointList& list, juce::MemoryInputStream& in)
    {
        const int64_t count = pointsTheStreamHolds(in, in.readInt(), bytesPerTaggedPoint);
        list.reserve((size_t) count);
        for (int64_t i = 0; i < count; ++i)
        {
            SxPoint p;
            p.x = in.readFloat();
            p.y = in.readFloat();
            p.weight = in.readFloat();
            p.extra1 = in.readFloat();
            p.extra2 = in.readFloat();
            p.extra3 = in.readFloat();
            list.push_back(p);
        }
    }

    // This form holds only x and y, so the other values are those the point's constructor gives.
    void readOlderBlockPoints(SxPointList& list, juce::MemoryInputStream& in)
    {
        const int64_t count = pointsTheStreamHolds(in, in.readInt(), bytesPerOlderPoint);
        list.reserve((size_t) count);
        for (int64_t i = 0; i < count; ++i)
        {
            const float x = in.readFloat();
            const float y = in.readFloat();
            list.emplace_back(x, y);
        }
    }

    void readOlderChildSetPoints(SxPointList& list, SxPropertySet& child)
    {
        const int64_t held = indexedEntryCount(child.getAllProperties(), "Item=", { "ValueX", "ValueY" });
        // Held to the entries really present; a negative Count makes the loop run zero times.
        const int64_t count = std::min<int64_t>(child.readInt("Count", 0), held);
        for (int64_t i = 0; i < count; ++i)
        {
            const juce::String prefix = "Item=" + juce::String(i);
            list.emplace_back(readStoredFloat(child, prefix + "ValueX"), readStoredFloat(child, prefix + "ValueY"));
        }
    }
}

// Stores the tag, the count and six floats a point, so two points take 8 + 48 = 56 bytes before
// the block is turned into text. The text is JUCE's own encoding, not standard base64.
void writePointList(const SxPointList& list, SxPropertySet& set, const juce::String& key)
{
    juce::MemoryOutputStream out;
    out.writeInt(pointListTag);
    out.writeInt((int) list.size());
    for (const SxPoint& p : list)
        for (float v : { p.x, p.y, p.weight, p.extra1, p.extra2, p.extra3 })
            out.writeFloat(v);
    set.setString(key, out.getMemoryBlock().toBase64Encoding());
}

// Clears the list first, so a missing or unreadable value leaves it empty rather than holding old
// points.
void readPointList(SxPointList& list, const SxPropertySet& set, const juce::String& key)
{
    list.clear();
    const juce::String value = set.getValue(key);
    if (value.isEmpty())
        return;

    // XML is tried before the block, since the oldest readable layout keeps a whole child property
    // set in the value.
    if (const auto xml = SxPropertySet::parseXmlText(value))
    {
        SxPropertySet child;
        child.fromPlistXml(*xml);
        readOlderChildSetPoints(list, child);
        return;
    }

    juce::MemoryBlock block;
    if (! SxUntrustedText::readMemoryBlock(value, block))
        return;
    // The stream reads the block without copying it, so block has to stay alive as long as in
    // does.
    juce::MemoryInputStream in(block, false);
    if (in.readInt() == pointListTag)
    {
        readTaggedPoints(list, in);
        return;
    }
    // Without the tag, the integer just read is the point count itself, so it has to be read
    // again.
    in.setPosition(0);
    readOlderBlockPoints(list, in);
}
