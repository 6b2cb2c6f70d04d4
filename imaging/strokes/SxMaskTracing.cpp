#include "SxMaskTracing.h"

#include "core/SxImageAlphaByte.h"
#include "imaging/effects/SxParallelBands.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace maskTracingDetail
{
    constexpr int bitsPerWord = (int) (sizeof(potrace_word) * CHAR_BIT);
    constexpr potrace_word topBit = potrace_word(1) << (bitsPerWord - 1);
    constexpr double cornerThreshold = 1.0;
    constexpr float smoothingSteps = 100.0f;
    constexpr uint8_t filledValue = 255;
    constexpr uint8_t holeValue = 0;

    struct ParamFree
    {
        void operator()(potrace_param_t* p) const noexcept { potrace_param_free(p); }
    };
    struct StateFree
    {
        void operator()(potrace_state_t* s) const noexcept { potrace_state_free(s); }
    };
    using ParamPtr = std::unique_ptr<potrace_param_t, ParamFree>;
    using StatePtr = std::unique_ptr<potrace_state_t, StateFree>;

    // Inside test as a 256-entry table, so that packing is one lookup a pixel.
    struct InsideTable
    {
        bool inside[256];

        InsideTable(int low, int high) noexcept
        {
            for (int v = 0; v < 256; ++v)
                inside[v] = low == fixedThresholdRule ? v >= fixedTraceThreshold : (low <= v && v <= high);
        }
    };

    potrace_word packWord(const uint8_t* pixels, int count, const InsideTable& table) noexcept
    {
        potrace_word word = 0;
        for (int i = 0; i < count; ++i)
            word |= table.inside[pixels[i]] ? (topBit >> i) : 0;
        return word;
    }

    SxPoint tracedPoint(const potrace_dpoint_t& p) noexcept { return SxPoint((float) p.x, (float) p.y); }

    SxBezierControlPoint cornerRecord(const potrace_dpoint_t& p) noexcept
    {
        const SxPoint q = tracedPoint(p);
        return { q, q, q };
    }

    SxBezierCurve openCurveOf(const potrace_path_t& path)
    {
        const potrace_curve_t& c = path.curve;
        SxBezierCurve curve;
        curve.closed = false;
        curve.positivePath = path.sign == '+';
        if (c.n <= 0)
            return curve;
        curve.controlPoints.reserve((size_t) c.n * 2 + 1);
        curve.controlPoints.push_back(cornerRecord(c.c[c.n - 1][2]));
        for (int i = 0; i < c.n; ++i)
        {
            const potrace_dpoint_t* s = c.c[i];
            if (c.tag[i] == POTRACE_CORNER)
            {
                curve.controlPoints.push_back(cornerRecord(s[1]));
                curve.controlPoints.push_back(cornerRecord(s[2]));
            }
            else
                curve.controlPoints.push_back({ tracedPoint(s[1]), tracedPoint(s[0]), tracedPoint(s[2]) });
        }
        return curve;
    }

    // The first control point of a segment as the closed form reads it: the
    // end point for a corner.
    const potrace_dpoint_t& leadingPoint(const potrace_curve_t& c, int i) noexcept
    {
        return c.tag[i] == POTRACE_CORNER ? c.c[i][2] : c.c[i][0];
    }

    SxBezierCurve closedCurveOf(const potrace_path_t& path)
    {
        const potrace_curve_t& c = path.curve;
        SxBezierCurve curve;
        curve.closed = true;
        curve.positivePath = ! (path.sign == '-' && path.next != nullptr);
        curve.controlPoints.reserve((size_t) std::max(c.n, 0));
        for (int i = 0; i < c.n; ++i)
            curve.controlPoints.push_back({ tracedPoint(c.c[i][2]), tracedPoint(c.c[i][1]),
                                            tracedPoint(leadingPoint(c, (i + 1) % c.n)) });
        return curve;
    }

    // Traces the packed mask; none (with the reason on the error stream) when
    // potrace fails.
    StatePtr traceBitmap(const potrace_bitmap_t& bitmap, int turdSize)
    {
        ParamPtr param(potrace_param_default());
        if (param == nullptr)
        {
            std::fprintf(stderr, "Error allocating parameters: %s\n", std::strerror(errno));
            return nullptr;
        }
        param->turdsize = turdSize;
        param->alphamax = cornerThreshold;
        StatePtr state(potrace_trace(param.get(), &bitmap));
        if (state == nullptr || state->status != POTRACE_STATUS_OK)
        {
            std::fprintf(stderr, "Error tracing bitmap: %s\n", std::strerror(errno));
            return nullptr;
        }
        return state;
    }

    StatePtr traceMask(const SxImageAlphaByte& mask, int turdSize, int low, int high, SxTraceBorder border)
    {
        if (! mask.isValid())
            return nullptr;
        try
        {
            SxTraceBitmap packed;
            packMaskForTracing(packed, mask, low, high, border);
            return traceBitmap(packed.bitmap, turdSize);
        }
        catch (const std::bad_alloc&)
        {
            return nullptr;
        }
    }

    template <typename BuildCurve>
    void appendTracedCurves(std::vector<SxBezierCurve>& curves, const SxImageAlphaByte& mask, int turdSize, int low,
                            int high, BuildCurve&& build)
    {
        const StatePtr state = traceMask(mask, turdSize, low, high, SxTraceBorder::included);
        if (state == nullptr)
            return;
        try
        {
            for (const potrace_path_t* path = state->plist; path != nullptr; path = path->next)
                curves.push_back(build(*path));
        }
        catch (const std::bad_alloc&)
        {
            // push_back leaves the array as it was: only whole curves stay.
        }
    }

    void smoothAnchors(SxBezierCurve& curve, float amount) noexcept
    {
        auto& points = curve.controlPoints;
        for (size_t k = 1; k + 1 < points.size(); ++k)
        {
            SxPoint& a = points[k].anchor;
            const SxPoint& before = points[k - 1].anchor;
            const SxPoint& after = points[k + 1].anchor;
            a.x = amount * (before.x + after.x) * 0.5f + (1.0f - amount) * a.x;
            a.y = amount * (before.y + after.y) * 0.5f + (1.0f - amount) * a.y;
        }
    }
}

void packMaskForTracing(SxTraceBitmap& packed, const SxImageAlphaByte& mask, int low, int high, SxTraceBorder border)
{
    using namespace maskTracingDetail;
    const int w = mask.isValid() ? mask.width : 0;
    const int h = mask.isValid() ? mask.height : 0;
    const int wordsPerRow = (w + bitsPerWord - 1) / bitsPerWord;
    packed.words.assign((size_t) wordsPerRow * (size_t) h, 0);
    packed.bitmap.w = w;
    packed.bitmap.h = h;
    packed.bitmap.dy = wordsPerRow;
    packed.bitmap.map = packed.words.data();
    if (w == 0 || h == 0)
        return;

    const InsideTable table(low, high);
    const bool keepBorderOut = border == SxTraceBorder::outsideForWindow && low != fixedThresholdRule;
    forEachBand(h, (double) w, [&](int begin, int end)
    {
        for (int y = begin; y < end; ++y)
        {
            potrace_word* row = packed.words.data() + (size_t) y * (size_t) wordsPerRow;
            if (keepBorderOut && (y == 0 || y == h - 1))
                continue;
            const uint8_t* pixels = mask.getRowPointer(y);
            for (int word = 0; word < wordsPerRow; ++word)
            {
                const int first = word * bitsPerWord;
                row[word] = packWord(pixels + first, std::min(bitsPerWord, w - first), table);
            }
            if (keepBorderOut)
            {
                row[0] &= ~topBit;
                row[(w - 1) / bitsPerWord] &= ~(topBit >> ((w - 1) % bitsPerWord));
            }
        }
    });
}

void traceMaskToCurves(std::vector<SxBezierCurve>& curves, const SxImageAlphaByte& mask, int turdSize, int low,
                       int high)
{
    maskTracingDetail::appendTracedCurves(curves, mask, turdSize, low, high, maskTracingDetail::openCurveOf);
}

void traceMaskToClosedCurves(std::vector<SxBezierCurve>& curves, const SxImageAlphaByte& mask, int turdSize,
                             int low, int high)
{
    maskTracingDetail::appendTracedCurves(curves, mask, turdSize, low, high, maskTracingDetail::closedCurveOf);
}

void smoothMaskByTracing(const SxImageAlphaByte& source, SxImageAlphaByte& destination, int turdSize, int low,
                         int high, float amount)
{
    using namespace maskTracingDetail;
    if (destination.width != source.width || destination.height != source.height || ! destination.isValid())
        return;
    const StatePtr state = traceMask(source, turdSize, low, high, SxTraceBorder::outsideForWindow);
    if (state == nullptr)
        return;
    try
    {
        for (const potrace_path_t* path = state->plist; path != nullptr; path = path->next)
        {
            SxBezierCurve working = closedCurveOf(*path);
            smoothAnchors(working, amount);
            working.smoothHandles(amount);
            working.smoothHandles(amount);
            working.closed = true;
            SxPointList outline;
            working.flatten(outline, smoothingSteps);
            const bool filled = path->sign == '+' || path->next == nullptr;
            fillPolygonMask(outline, destination, filled ? filledValue : holeValue);
        }
    }
    catch (const std::bad_alloc&)
    {
        // The outlines filled so far stay; the rest are not drawn.
    }
}
