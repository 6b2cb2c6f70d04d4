/*
 * Builds a displacement field, two floats per cell that say how far away a pixel fetches its
 * colour, and renders images through it. A stroke becomes evenly spaced dabs, and each dab blends
 * the cells under the brush stamp towards a candidate displacement that depends on the mode. Dabs
 * start from what the cells already hold, so strokes build on one another and their order matters.
 * Rendering only reads the field: it samples the source at the displaced places and writes the
 * destination in parallel bands of rows.
 */
#include "imaging/strokes/WarpField.h"
#include "imaging/detail/SxByteLanes.h"

#include "core/SxGeometry.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxOperationError.h"
#include "imaging/raster/SxParallelBands.h"
#include "imaging/strokes/SxBrush.h"

#include <opencv2/core/hal/intrin.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace warpFieldDetail
{
    constexpr float fullySoft = 1.0f;
    constexpr float strokeDabAmount = 1.0f;
    constexpr float twirlRate = 0.1f;

    bool isWarpMode(WarpMode mode) noexcept
    {
        // Relies on restore being the lowest enumerator and twirlOtherWay the highest; a mode
        // added outside that range would be refused.
        return (int) mode >= (int) WarpMode::restore && (int) mode <= (int) WarpMode::twirlOtherWay;
    }

    // With the strokes' amount of 1 the weights are 0.5 for restore and push, 0.9 for bloat, 1.1
    // for pinch and 1 for the twirls.
    float modeWeight(WarpMode mode, float amount) noexcept
    {
        switch (mode)
        {
            case WarpMode::restore: return 1.0f - amount / 2.0f;
            case WarpMode::push: return amount / 2.0f;
            case WarpMode::bloat: return 1.0f - 0.1f * amount;
            case WarpMode::pinch: return 1.0f + 0.1f * amount;
            default: return amount;
        }
    }

    struct Dab
    {
        WarpMode mode;
        float weight;
        float cx, cy;     // centre
        float stepX, stepY; // the stroke's step times the weight
        float hw, hh;     // half sizes of the stamp
    };

    // (i, j) relative to the centre in half sizes; a stamp one pixel across
    // has no half size, and its cells count as on the centre line.
    float relative(float offset, float half) noexcept
    {
        return half > 0.0f ? offset / half : 0.0f;
    }

    // The place cell (i, j) should show, as a displacement candidate.
    void candidate(const Dab& dab, float i, float j, float r0, float q0, float& s, float& u) noexcept
    {
        if (dab.mode == WarpMode::restore)
        {
            // Shrinks the stored displacement: at weight 0.5 a dab halves it where the stamp is
            // 255, so repeated dabs approach the unwarped image.
            s = r0 * dab.weight;
            u = q0 * dab.weight;
            return;
        }
        float e = 0.0f, d = 0.0f;
        if (dab.mode == WarpMode::push)
        {
            // The cell looks back against the stroke. For a step of 10 to the right at weight 0.5,
            // stepX is 5 and the cell shows what lay 5 pixels to its left, so the content follows
            // the brush.
            e = i - dab.stepX;
            d = j - dab.stepY;
        }
        else
        {
            const float n = relative(i - dab.cx, dab.hw), m = relative(j - dab.cy, dab.hh);
            if (dab.mode == WarpMode::bloat || dab.mode == WarpMode::pinch)
            {
                // A cell 20 pixels right of the centre reads from 18 at weight 0.9, which
                // magnifies the content, and from 22 at weight 1.1, which shrinks it.
                e = dab.cx + n * dab.weight * dab.hw;
                d = dab.cy + m * dab.weight * dab.hh;
            }
            else
            {
                const float r = std::sqrt(n * n + m * m);
                // r is the distance from the centre in half sizes. At weight 1 the turn grows from
                // 0.1 radians at the centre to 0.4 at r = 1.
                const float turn = twirlRate * dab.weight * (r + 1.0f) * (r + 1.0f);
                // atan2 gets the horizontal part first, so the angle is measured from the vertical
                // axis. That is why sine yields x and cosine y below; the three must be changed
                // together.
                const float a = std::atan2(n, m) + (dab.mode == WarpMode::twirlOneWay ? -turn : turn);
                e = dab.cx + std::sin(a) * r * dab.hw;
                d = dab.cy + std::cos(a) * r * dab.hh;
            }
        }
        // Turns the place into an offset from the cell and adds the displacement already there, so
        // a new dab continues the earlier warp and does not replace it.
        s = e - i + r0;
        u = d - j + q0;
    }

    // The first and last index of a stamp of the given size placed at start
    // that lie inside 0..size - 1; false when none does.
    bool clippedSpan(float start, int stampSize, int size, int& first, int& last) noexcept
    {
        // Tested in float before the cast, so NaN or a start far outside is refused first. A stamp
        // of 10 at 95 in a size of 100 gives 95..99; at -3 it gives 0..6.
        if (! (start < (float) size) || ! (start + (float) stampSize > 0.0f))
            return false;
        const int origin = (int) start;
        first = std::max(origin, 0);
        last = std::min(origin + stampSize - 1, size - 1);
        return first <= last;
    }

    // SxImageRgbaBytes::sample in mode 1, inlined for the render loop with
    // OpenCV's vector types holding the four channels: the same clamping and
    // the same float operations in the same order, so the same bytes. The
    // weights lie in [0, 1), so every mix stays inside 0..255 and the
    // truncation of each intermediate byte is exact in float.
    inline cv::v_float32x4 pixelChannels(const uint8_t* p) noexcept
    {
        return cv::v_cvt_f32(sxLoadFourBytesWidened(p));
    }

    inline cv::v_float32x4 mixedChannels(const cv::v_float32x4& pixel, const cv::v_float32x4& target,
                                         float weight) noexcept
    {
        const cv::v_float32x4 w = cv::v_setall_f32(weight), keep = cv::v_setall_f32(1.0f - weight);
        return cv::v_cvt_f32(cv::v_trunc(target * w + pixel * keep));
    }

    inline float clampToSource(float v, int size) noexcept
    {
        // NaN fails the comparison and becomes 0. The clamp also matters when the source is
        // smaller than the destination, because the render loop tests places against the
        // destination's size only.
        v = v > 0.0f ? v : 0.0f;
        const float last = (float) (size - 1);
        return v < last ? v : last;
    }

    inline void sampleBilinear(const SxImageRgbaBytes& source, uint8_t* out, float x, float y) noexcept
    {
        x = clampToSource(x, source.width);
        y = clampToSource(y, source.height);
        const int c0 = (int) x, r0 = (int) y;
        // In the last column or row the second neighbour is the pixel itself, so nothing is read
        // past the image; the fraction is 0 there anyway.
        const int c1 = c0 < source.width - 1 ? c0 + 1 : c0;
        const int r1 = r0 < source.height - 1 ? r0 + 1 : r0;
        const float fx = x - (float) c0, fy = y - (float) r0;
        const uint8_t* top = source.getRow(r0);
        const uint8_t* bottom = source.getRow(r1);
        const cv::v_float32x4 upper =
            mixedChannels(pixelChannels(top + (size_t) c0 * 4), pixelChannels(top + (size_t) c1 * 4), fx);
        const cv::v_float32x4 lower =
            mixedChannels(pixelChannels(bottom + (size_t) c0 * 4), pixelChannels(bottom + (size_t) c1 * 4), fx);
        const cv::v_int32x4 mixed = cv::v_trunc(mixedChannels(upper, lower, fy));
        // The values already lie in 0..255, so the saturating packs change nothing. The duplicated
        // half is filler: only the low four bytes are used, and memcpy writes them without any
        // alignment demand on out.
        const cv::v_uint16x8 words = cv::v_pack_u(mixed, mixed);
        const cv::v_uint8x16 bytes = cv::v_pack(words, words);
        const uint32_t packed = cv::v_reinterpret_as_u32(bytes).get0();
        std::memcpy(out, &packed, 4);
    }

    // The pixels written by the render: the whole image for no rectangle or
    // a null one, else its truncated edges clamped to the image.
    SxPixelSpan renderSpan(const SxImageRgbaBytes& image, const SxRect* rect) noexcept
    {
        SxPixelSpan span { 0, 0, image.width - 1, image.height - 1 };
        if (rect == nullptr || rect->isNull())
            return span;
        if (! rect->isFinite())
            return SxPixelSpan {};
        // Clamped as a float, so the cast cannot overflow. A rectangle wholly outside collapses
        // onto the nearest edge and is not empty: 120..140 in a width of 100 still renders column
        // 99.
        auto clamped = [](float v, int size) { return (int) std::clamp(std::trunc(v), 0.0f, (float) (size - 1)); };
        span.left = clamped(rect->left, image.width);
        span.right = clamped(rect->right, image.width);
        span.top = clamped(rect->top, image.height);
        span.bottom = clamped(rect->bottom, image.height);
        return span;
    }
}

void WarpField::applyStrokes(const std::vector<WarpStroke>& strokes)
{
    for (const WarpStroke& stroke : strokes)
        applyStroke(stroke);
}

void WarpField::applyStroke(const WarpStroke& stroke)
{
    using namespace warpFieldDetail;
    // The negated comparison also refuses a NaN diameter.
    if (! (stroke.diameter >= 1.0f) || ! std::isfinite(stroke.diameter) || ! isWarpMode(stroke.mode))
        return;
    // Points that are not finite are dropped before the resampling, so the points on either side
    // of one become neighbours.
    SxPointList points;
    for (const SxPoint& p : stroke.points)
        if (p.isFinite())
            points.push_back(p);
    if (points.empty())
        return;

    // The stroke's strength goes to the brush alone; the amount of each dab stays fixed at
    // strokeDabAmount.
    SxBrush brush(std::trunc(stroke.diameter), fullySoft, stroke.strength);
    brush.buildStamp();
    const SxImageAlphaByte* stamp = brush.getStamp(1.0f);
    if (stamp == nullptr)
        return;
    if (points.size() == 1)
    {
        // Current and previous are the same point, so a push has no step and leaves the field as
        // it is, while the other modes still act.
        applyDab(points[0], points[0], strokeDabAmount, brush, stroke.mode);
        return;
    }
    // Spacing is a fifth of the stamp's width, so a stamp 50 wide gets a dab every 10 pixels.
    const SxPointList dabs = resamplePointsBySpacing(points, (float) stamp->width / 5.0f);
    for (size_t k = 0; k < dabs.size(); ++k)
        applyDab(dabs[k], dabs[k > 0 ? k - 1 : 0], strokeDabAmount, brush, stroke.mode);
}

void WarpField::applyDab(const SxPoint& current, const SxPoint& previous, float amount, SxBrush& brush, WarpMode mode)
{
    using namespace warpFieldDetail;
    if (! isWarpMode(mode) || ! current.isFinite() || ! previous.isFinite() || ! std::isfinite(amount)
        || displacements == nullptr || width <= 0 || height <= 0)
        return;
    const SxImageAlphaByte* stamp = brush.getStamp(1.0f);
    if (stamp == nullptr || ! stamp->isValid())
        return;

    Dab dab;
    dab.mode = mode;
    dab.weight = modeWeight(mode, amount);
    dab.cx = current.x;
    dab.cy = current.y;
    dab.stepX = (current.x - previous.x) * dab.weight;
    dab.stepY = (current.y - previous.y) * dab.weight;
    dab.hw = (float) (stamp->width / 2);
    dab.hh = (float) (stamp->height / 2);

    // The stamp sits on whole pixels: a centre of 100.7 with a half size of 25 puts its left edge
    // at 75, while the candidate still measures from 100.7.
    const float left = std::trunc(current.x - dab.hw), top = std::trunc(current.y - dab.hh);
    int firstColumn = 0, lastColumn = 0, firstRow = 0, lastRow = 0;
    if (! clippedSpan(left, stamp->width, width, firstColumn, lastColumn)
        || ! clippedSpan(top, stamp->height, height, firstRow, lastRow))
        return;
    const int stampLeft = (int) left, stampTop = (int) top;
    for (int j = firstRow; j <= lastRow; ++j)
    {
        const uint8_t* stampRow = stamp->getRowPointer(j - stampTop);
        float* cells = displacements + (size_t) j * (size_t) width * 2;
        for (int i = firstColumn; i <= lastColumn; ++i)
        {
            const uint8_t value = stampRow[i - stampLeft];
            // A zero stamp value would leave the cell unchanged, so the candidate and its
            // trigonometry are skipped.
            if (value == 0)
                continue;
            float* cell = cells + (size_t) i * 2;
            float s = 0.0f, u = 0.0f;
            candidate(dab, (float) i, (float) j, cell[0], cell[1], s, u);
            const float k = (float) value / 255.0f;
            // Moves the cell part of the way to the candidate: 255 takes it over fully, and 51
            // goes one fifth, from 0 to 1 for a candidate of 5.
            cell[0] += (s - cell[0]) * k;
            cell[1] += (u - cell[1]) * k;
        }
    }
}

bool applyWarpField(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, const WarpField& field,
                    float scale, const SxRect* rect)
{
    using namespace warpFieldDetail;
    if (! destination.isValid())
        return sxRefuse("warp refused: the destination has no pixels");
    if (rect != nullptr && ! rect->isFinite())
        return sxRefuse("warp refused: the rectangle is not a number");
    const SxPixelSpan span = renderSpan(destination, rect);
    if (span.isEmpty())
        return true;
    std::unique_ptr<SxImageRgbaBytes> copy;
    // Compares the pixel buffers as well as the objects, because two image objects may refer to
    // the same pixels.
    if (&source == &destination || (source.pixels != nullptr && source.pixels == destination.pixels))
    {
        // Read while written, the warp would take pixels it already moved.
        copy.reset(source.clone());
        if (copy == nullptr || ! copy->isValid())
        {
            noteImageAllocationFailure(source.width, source.height);
            return false;
        }
    }
    const SxImageRgbaBytes& from = copy != nullptr ? *copy : source;

    const float width = (float) destination.width, height = (float) destination.height;
    const bool hasField = field.displacements != nullptr;
    const bool sourceHasPixels = from.isValid();
    // Bands count from 0, so span.top is added to reach image rows. Each band writes only its own
    // rows and reads the source and the field, so the bands need no lock.
    forEachBand(span.height(), (double) span.width() * 30.0, [&](int begin, int end) {
        for (int j = span.top + begin; j < span.top + end; ++j)
        {
            uint8_t* out = destination.getRow(j);
            // The field may be smaller than the image; pixels beyond its rows or columns count as
            // not displaced.
            const float* cells =
                hasField && j < field.height ? field.displacements + (size_t) j * (size_t) field.width * 2 : nullptr;
            for (int i = span.left; i <= span.right; ++i)
            {
                uint8_t* pixel = out + (size_t) i * 4;
                float dx = 0.0f, dy = 0.0f;
                if (cells != nullptr && i < field.width)
                {
                    dx = cells[(size_t) i * 2];
                    dy = cells[(size_t) i * 2 + 1];
                }
                // Only the displacement is scaled, not the position: at scale 0.5 a cell of (4,
                // -2) makes pixel (10, 10) read from (12, 9).
                const float x = (float) i + scale * dx, y = (float) j + scale * dy;
                // A place outside the destination's bounds, or a NaN, falls back to the source
                // pixel at the same position, and to four zero bytes where the source has none.
                if (x >= 0.0f && x < width && y >= 0.0f && y < height && sourceHasPixels)
                    sampleBilinear(from, pixel, x, y);
                else if (from.isInside(i, j))
                    from.getPixelBytes(pixel, i, j);
                else
                    std::memset(pixel, 0, 4);
            }
        }
    });
    return true;
}
