#include "SxLinkedSegments.h"

#include "SxBezierCurve.h"
#include "SxBrush.h"
#include "SxPencilBrush.h"
#include "SxStrokeExtraction.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/blend/SxBlendModes.h"
#include "imaging/blur/SxBoxBlur.h"
#include "imaging/mask/SxEdgeOutline.h"
#include "imaging/maths/SxSharedRandom.h"
#include "imaging/strokes/SxPencilSketch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <unordered_map>

namespace
{
    // Mask values above this are on a line.
    constexpr int segmentLineLevel = 100;
    constexpr float segmentReachShare = 0.7f;
    // Both front ends search with these.
    constexpr float segmentMinLength = 5.0f;
    constexpr float segmentMaxLength = 50.0f;
    constexpr float segmentGridStep = 4.0f;
    constexpr float segmentNeighbourStep = 1.0f;

    constexpr float linkReachPerAxis = 8.75f;
    constexpr float linkReach = 5.0f;
    constexpr float linkTurn = 0.875f;
    constexpr int linkPasses = 2;
    constexpr float chainJitterSpan = 5.0f;
    constexpr float chainSteps = 5.0f;
    constexpr int chainParts = 5;
    constexpr float loneSegmentShortest = 10.0f;
    constexpr float sketchSegmentSketchShare = 0.3625f;
    constexpr float edgeSegmentGain = 0.75f;
    constexpr float edgeSegmentScaleSide = 1400.0f;

    // Steps, lengths and coordinates are held to this before they become
    // integers; no raster reaches it.
    constexpr float segmentIntegerLimit = 1.0e8f;

    int segmentWhole(float v) noexcept
    {
        return (int) std::clamp(v, -segmentIntegerLimit, segmentIntegerLimit);
    }

    struct SegmentFloodPixel
    {
        int x = 0, y = 0;
    };

    struct SegmentFloodBox
    {
        int left = 0, top = 0, right = -1, bottom = -1;

        void grow(int x, int y) noexcept
        {
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
    };

    // The per-call state of the segment search: the covered and visited
    // masks and the one queue every search reuses.
    class SegmentSearch
    {
    public:
        SegmentSearch(const SxImageAlphaByte& m, int window, int inner, int step, size_t capacity)
            : mask(m), covered(m.width, m.height), visited(m.width, m.height), reach(window), least(inner),
              neighbourStep(step)
        {
            queue.resize(capacity);
        }

        bool isReady() const noexcept { return covered.isValid() && visited.isValid(); }

        bool isSeed(int x, int y) const noexcept
        {
            return mask.getRowPointer(y)[x] > segmentLineLevel && covered.getRowPointer(y)[x] == 0;
        }

        // The segment from the seed, when the flood finds an end.
        bool search(int sx, int sy, SxSegment& segment)
        {
            clearVisited();
            box = { sx, sy, sx, sy };
            size_t head = 0, tail = 0;
            queue[tail++] = { sx, sy };
            visited.getRowPointer(sy)[sx] = 255;

            const SxPoint seed((float) sx, (float) sy);
            int bestSum = -1;
            SegmentFloodPixel best;
            while (head < tail)
            {
                const SegmentFloodPixel p = queue[head++];
                const int ax = std::abs(p.x - sx), ay = std::abs(p.y - sy);
                if (ax > reach || ay > reach)
                    break;
                if ((ax > least || ay > least) && ax < reach && ay < reach && ax + ay > bestSum
                    && isLineAboveThreshold(seed, SxPoint((float) p.x, (float) p.y), segmentLineLevel, mask))
                {
                    bestSum = ax + ay;
                    best = p;
                }
                enqueue(p.x - neighbourStep, p.y, tail);
                enqueue(p.x, p.y - neighbourStep, tail);
                enqueue(p.x + neighbourStep, p.y, tail);
                enqueue(p.x, p.y + neighbourStep, tail);
            }
            if (bestSum < 0)
                return false;

            SxPoint end((float) best.x, (float) best.y);
            segment = SxSegment(seed, end);
            plotMaskLine(covered, seed, end, 255);
            return true;
        }

    private:
        void enqueue(int x, int y, size_t& tail) noexcept
        {
            if (! mask.isInside(x, y) || tail >= queue.size())
                return;
            uint8_t& seen = visited.getRowPointer(y)[x];
            if (seen != 0 || mask.getRowPointer(y)[x] <= segmentLineLevel)
                return;
            seen = 255;
            queue[tail++] = { x, y };
            box.grow(x, y);
        }

        // Only the pixels the last flood could have marked.
        void clearVisited() noexcept
        {
            for (int y = box.top; y <= box.bottom; ++y)
                std::fill_n(visited.getRowPointer(y) + box.left, box.right - box.left + 1, (uint8_t) 0);
        }

        const SxImageAlphaByte& mask;
        SxImageAlphaByte covered;
        SxImageAlphaByte visited;
        std::vector<SegmentFloodPixel> queue;
        SegmentFloodBox box;
        int reach = 0, least = 0, neighbourStep = 1;
    };

    float segmentAngle(const SxPoint& from, const SxPoint& to) noexcept
    {
        return std::atan2(to.x - from.x, to.y - from.y);
    }

    bool segmentContinuesChain(const SxPoint& end, float angle, const SxSegment& t) noexcept
    {
        return std::fabs(end.x - t.mPt1.x) < linkReachPerAxis && std::fabs(end.y - t.mPt1.y) < linkReachPerAxis
            && pointDistance(end, t.mPt1) < linkReach && std::fabs(angle - segmentAngle(t.mPt1, t.mPt2)) < linkTurn;
    }

    SxStroke linkedSegmentStroke(SxPointList points, uint32_t colour, float diameter)
    {
        SxStroke stroke(std::move(points), colour, 1.0f);
        stroke.setDiameter(diameter);
        stroke.setSoftness(1.0f);
        return stroke;
    }

    // The chain's anchors jittered, drawn through and cut into parts that
    // share their joints.
    void appendChainStrokes(const SxImageRgbaBytes& image, SxPointList& anchors, int32_t seed, int& k,
                            float diameter, SxStrokeList& strokes)
    {
        SxBezierCurve chain;
        for (SxPoint& anchor : anchors)
        {
            anchor.y += seededRandomFloat(k, seed) * chainJitterSpan - chainJitterSpan * 0.5f;
            anchor.x += seededRandomFloat(k + 1, seed) * chainJitterSpan - chainJitterSpan * 0.5f;
            anchor = SxPoint(anchor.x, anchor.y);
            k += 2;
            chain.controlPoints.push_back({ anchor, anchor, anchor });
        }
        SxPointList samples;
        chain.flattenThroughAnchors(samples, chainSteps);
        const size_t n = samples.size();
        const float partLength = (float) n / (float) chainParts;
        for (int i = 0; i < chainParts; ++i)
        {
            SxPointList part;
            for (size_t j = (size_t) ((float) i * partLength); (float) j <= (float) (i + 1) * partLength && j < n; ++j)
                part.push_back(samples[j]);
            if (part.empty())
                continue;
            const uint32_t colour = middleSampleColour(image, part, false);
            strokes.push_back(linkedSegmentStroke(std::move(part), colour, diameter));
        }
    }

    // The segments by the cell of their first point, cells linkReach wide:
    // a segment that can continue a chain ending at E starts within linkReach
    // of E, so in E's cell or one of its eight neighbours. Each cell lists its
    // segments in list order.
    class SegmentStartIndex
    {
    public:
        explicit SegmentStartIndex(const std::vector<SxSegment>& s) : segments(s)
        {
            for (size_t i = 0; i < segments.size(); ++i)
                if (segments[i].mPt1.isFinite())
                    cells[keyOf(cellOf(segments[i].mPt1.x), cellOf(segments[i].mPt1.y))].push_back(i);
        }

        // The first segment from index `from` on (in list order) that
        // continues the chain, or the segment count when none does: the same
        // one a scan of the whole list from `from` would find.
        size_t nextLink(size_t from, const SxPoint& end, float angle)
        {
            candidates.clear();
            if (end.isFinite())
            {
                const long long cx = cellOf(end.x), cy = cellOf(end.y);
                for (long long dy = -1; dy <= 1; ++dy)
                    for (long long dx = -1; dx <= 1; ++dx)
                    {
                        const auto cell = cells.find(keyOf(cx + dx, cy + dy));
                        if (cell == cells.end())
                            continue;
                        const auto first = std::lower_bound(cell->second.begin(), cell->second.end(), from);
                        candidates.insert(candidates.end(), first, cell->second.end());
                    }
            }
            std::sort(candidates.begin(), candidates.end());
            for (const size_t i : candidates)
                if (segmentContinuesChain(end, angle, segments[i]))
                    return i;
            return segments.size();
        }

    private:
        static long long cellOf(float v) noexcept
        {
            constexpr double cellLimit = 1.0e9;
            return (long long) std::floor(std::clamp((double) v / (double) linkReach, -cellLimit, cellLimit));
        }

        static long long keyOf(long long cx, long long cy) noexcept
        {
            return (long long) ((unsigned long long) cx << 32) ^ (long long) (cy & 0xffffffffLL);
        }

        const std::vector<SxSegment>& segments;
        std::unordered_map<long long, std::vector<size_t>> cells;
        std::vector<size_t> candidates;
    };

    size_t chainStartStep(size_t count, int density) noexcept
    {
        const float wanted = (float) density * 0.01f * (float) count * 0.1f;
        const double q = (double) count / (double) wanted;
        const double whole = std::max(std::trunc(std::min(q, 1.0e9)), 1.0);
        return (size_t) std::max(std::trunc(whole / 1.5), 1.0);
    }
}

bool isLineAboveThreshold(const SxPoint& from, const SxPoint& to, int threshold, const SxImageAlphaByte& mask) noexcept
{
    if (! from.isFinite() || ! to.isFinite())
        return false;
    long long x = segmentWhole(from.x), y = segmentWhole(from.y);
    const long long x2 = segmentWhole(to.x), y2 = segmentWhole(to.y);
    const long long dx = std::llabs(x2 - x), dy = std::llabs(y2 - y);
    const long long sx = x < x2 ? 1 : -1, sy = y < y2 ? 1 : -1;
    auto isAbove = [&](long long px, long long py)
    {
        return mask.isInside((int) px, (int) py) && (int) mask.getRowPointer((int) py)[px] >= threshold;
    };

    if (dx < dy)
    {
        long long error = 2 * dx - dy;
        for (; y != y2; y += sy)
        {
            if (! isAbove(x, y))
                return false;
            if (error > 0)
            {
                x += sx;
                error -= 2 * dy;
            }
            error += 2 * dx;
        }
    }
    else
    {
        long long error = 2 * dy - dx;
        for (; x != x2; x += sx)
        {
            if (! isAbove(x, y))
                return false;
            if (error > 0)
            {
                y += sy;
                error -= 2 * dx;
            }
            error += 2 * dy;
        }
    }
    return isAbove(x2, y2);
}

void findLineSegments(const SxImageAlphaByte& mask, std::vector<SxSegment>& segments, float minLength,
                      float maxLength, float gridStep, float neighbourStep)
{
    for (const float v : { minLength, maxLength, gridStep, neighbourStep })
        if (! std::isfinite(v) || v < 0.0f)
            return;
    if (! mask.isValid())
        return;

    const int window = segmentWhole(segmentReachShare * maxLength);
    const int inner = segmentWhole(segmentReachShare * minLength);
    const int step = std::max(segmentWhole(gridStep), 1);
    const int neighbour = std::max(segmentWhole(neighbourStep), 1);
    // maxLength^3 entries, though never more than the mask has pixels: no
    // pixel is queued twice.
    const double wanted = std::trunc((double) maxLength * maxLength * maxLength);
    const size_t capacity = (size_t) std::max(1.0, std::min(wanted, (double) mask.width * (double) mask.height));

    try
    {
        SegmentSearch search(mask, window, inner, neighbour, capacity);
        if (! search.isReady())
            return;
        for (int x = 0; x < mask.width; x += step)
            for (int y = 0; y < mask.height; y += step)
            {
                if (! search.isSeed(x, y))
                    continue;
                SxSegment segment;
                if (search.search(x, y, segment))
                    segments.push_back(segment);
            }
    }
    catch (const std::bad_alloc&)
    {
    }
}

std::vector<SxPointList> linkSegmentChains(const std::vector<SxSegment>& segments, int density)
{
    std::vector<SxPointList> chains;
    const size_t count = segments.size();
    if (count == 0 || density <= 0)
        return chains;
    const size_t step = chainStartStep(count, density);
    SegmentStartIndex starts(segments);
    for (size_t w = 0; w < count; w += step)
    {
        const SxSegment& start = segments[w];
        SxPointList anchors { start.mPt1, start.mPt2 };
        SxPoint end = start.mPt2;
        float angle = segmentAngle(start.mPt1, start.mPt2);
        for (int pass = 0; pass < linkPasses; ++pass)
            for (size_t t = starts.nextLink(0, end, angle); t < count; t = starts.nextLink(t + 1, end, angle))
            {
                const SxSegment& next = segments[t];
                anchors.push_back(next.mPt2);
                end = next.mPt2;
                angle = segmentAngle(next.mPt1, next.mPt2);
            }
        chains.push_back(std::move(anchors));
    }
    return chains;
}

void strokesFromLinkedSegments(const SxImageRgbaBytes& image, const std::vector<SxSegment>& segments,
                               SxStrokeList& strokes, int density, int32_t seed, float diameter)
{
    if (! isUsableBrushDiameter(diameter))
        return;
    int k = 0;
    for (SxPointList& anchors : linkSegmentChains(segments, density))
    {
        if (anchors.size() > 2)
        {
            appendChainStrokes(image, anchors, seed, k, diameter, strokes);
            continue;
        }
        const SxPoint& from = anchors[0];
        const SxPoint& to = anchors[1];
        if (pointDistance(from, to) > loneSegmentShortest)
        {
            const uint32_t colour = image.getPixel(segmentWhole(to.x), segmentWhole(to.y));
            strokes.push_back(linkedSegmentStroke({ from, to }, colour, diameter));
        }
    }
}

void sketchSegmentStrokes(const SxImageRgbaBytes& image, SxStrokeList& strokes, int density, int32_t seed,
                          float sketchSize, const SxBrush& brush)
{
    if (! image.isValid() || density <= 0 || ! isUsableBrushDiameter(brush.diameter))
        return;
    SxImageRgbaBytes sketch(image);
    if (! sketch.isValid() || ! pencilSketchRgba(sketch, image, sketchSize, 1.0f, sketchSegmentSketchShare))
        return;
    std::vector<SxSegment> segments;
    findLineSegments(invertedSketchMask(sketch), segments, segmentMinLength, segmentMaxLength, segmentGridStep,
                     segmentNeighbourStep);

    SxImageRgbaBytes overlay(image);
    if (overlay.isValid())
    {
        overlay.invertColours();
        boxBlur(overlay, 6.0f);
        blendOverlay(overlay, overlay, image, nullptr);
        blendOverlay(overlay, overlay, overlay, nullptr);
        if (pencilSketchRgba(sketch, overlay, sketchSize, 1.0f, sketchSegmentSketchShare))
            findLineSegments(invertedSketchMask(sketch), segments, segmentMinLength, segmentMaxLength,
                             segmentGridStep, segmentNeighbourStep);
    }
    strokesFromLinkedSegments(image, segments, strokes, density, seed, brush.diameter);
}

void edgeSegmentStrokes(const SxImageRgbaBytes& image, SxStrokeList& strokes, int density, int32_t seed,
                        const SxBrush& brush, float edgeSmoothing)
{
    if (! image.isValid() || density <= 0 || ! isUsableBrushDiameter(brush.diameter))
        return;
    SxImageAlphaByte outline(image);
    SxImageAlphaByte grey(image);
    if (! outline.isValid() || ! grey.isValid())
        return;
    const float scale = (float) std::max(image.width, image.height) / edgeSegmentScaleSide;
    buildEdgeOutline(outline, grey, edgeSegmentGain, edgeSmoothing, 0.0f, true, scale);
    std::vector<SxSegment> segments;
    findLineSegments(outline, segments, segmentMinLength, segmentMaxLength, segmentGridStep, segmentNeighbourStep);
    strokesFromLinkedSegments(image, segments, strokes, density, seed, brush.diameter);
}
