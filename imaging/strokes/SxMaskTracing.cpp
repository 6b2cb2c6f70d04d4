#include "SxMaskTracing.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxOperationError.h"
#include "imaging/raster/SxParallelBands.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace maskTracingDetail
{
    constexpr int bitsPerWord = (int) (sizeof(potrace_word) * CHAR_BIT);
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

    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the packing reads eight pixels as one little-endian word");
    static_assert(sizeof(potrace_word) % 8 == 0, "a potrace word holds whole groups of eight pixels");

    // Eight 0/255 bytes become one byte of bits, the first byte in the top bit.
    inline uint8_t packEightPixels(const uint8_t* inside) noexcept
    {
        uint64_t bytes;
        std::memcpy(&bytes, inside, sizeof bytes);
        bytes &= 0x0101010101010101ull;
        return (uint8_t) ((bytes * 0x8040201008040201ull) >> 56);
    }

    potrace_word packWord(const uint8_t* inside) noexcept
    {
        potrace_word word = 0;
        for (int group = 0; group < bitsPerWord / 8; ++group)
            word = (word << 8) | packEightPixels(inside + group * 8);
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

    const bool fixedRule = low == fixedThresholdRule;
    const cv::Scalar lowest(fixedRule ? fixedTraceThreshold : low);
    const cv::Scalar highest(fixedRule ? 255 : high);
    const bool keepBorderOut = border == SxTraceBorder::outsideForWindow && ! fixedRule;
    forEachBand(h, (double) w, [&](int begin, int end)
    {
        // One row of 0/255 inside values, padded with zeros to whole words.
        std::vector<uint8_t> inside((size_t) wordsPerRow * (size_t) bitsPerWord, 0);
        cv::Mat insideRow(1, w, CV_8UC1, inside.data());
        for (int y = begin; y < end; ++y)
        {
            if (keepBorderOut && (y == 0 || y == h - 1))
                continue;
            cv::inRange(cv::Mat(1, w, CV_8UC1, mask.getRowPointer(y)), lowest, highest, insideRow);
            if (keepBorderOut)
                inside[0] = inside[(size_t) w - 1] = 0;
            potrace_word* row = packed.words.data() + (size_t) y * (size_t) wordsPerRow;
            for (int word = 0; word < wordsPerRow; ++word)
                row[word] = packWord(inside.data() + (size_t) word * bitsPerWord);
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

bool smoothMaskByTracing(SxImageAlphaByte& destination, const SxImageAlphaByte& source, int turdSize, int low,
                         int high, float amount)
{
    using namespace maskTracingDetail;
    if (destination.width != source.width || destination.height != source.height)
        return sxRefuse("mask smoothing refused: a destination of " + juce::String(destination.width) + " x "
                        + juce::String(destination.height) + " for a source of " + juce::String(source.width)
                        + " x " + juce::String(source.height));
    if (! destination.isValid())
        return sxRefuse("mask smoothing refused: the mask has no pixels");
    const StatePtr state = traceMask(source, turdSize, low, high, SxTraceBorder::outsideForWindow);
    if (state == nullptr)
        return sxRefuse("mask smoothing: the mask could not be traced");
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
        return sxRefuse("mask smoothing: no memory for an outline");
    }
    return true;
}
