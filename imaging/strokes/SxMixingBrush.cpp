/*
 * Paints strokes with a brush that carries a square patch of paint, exchanging colour with the
 * image at each dab. paintMixingBrushStrokes copies the brush's stamp into oriented masks, refills
 * the patch with the stroke's colour, then calls stampMixingDab point by point. A dab first pulls
 * image colour into the patch and then lays the patch back, so the patch carries colour from one
 * dab to the next within a stroke. Both directions blend through byte tables that are built once
 * and shared. Pixels hold alpha in byte 0 and the colours in bytes 1 to 3.
 */
#include "SxMixingBrush.h"

#include "SxBrush.h"
#include "SxDabPlacement.h"
#include "SxPencilBrush.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/maths/SxSharedRandom.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace
{
    // Share of the stroke's strength that one mixing dab lays down.
    constexpr float mixingDepositShare = 0.6f;
    // Largest turn of the drift per point, in radians.
    constexpr double mixingDriftPerPoint = 0.0775;
    // Strokes of this many points or fewer only refill the patch.
    constexpr size_t mixingShortestPainted = 5;
    constexpr double mixingFullTurn = 6.283185307179586;

    uint8_t mixingHeldByte(double v) noexcept
    {
        // The negated test also sends NaN to 0, which a plain v <= 0 would let through to the
        // cast.
        if (! (v > 0.0))
            return 0;
        return v >= 255.0 ? (uint8_t) 255 : (uint8_t) (int) v;
    }

    std::unique_ptr<SxMixingBlendTables> makeMixingBlendTables()
    {
        auto tables = std::make_unique<SxMixingBlendTables>();
        for (int a = 0; a < 256; ++a)
            for (int b = 0; b < 256; ++b)
            {
                tables->multiply[a][b] = mixingHeldByte(std::round((double) b / 255.0 * (double) a));
                const double quotient = b == 0 ? (a == 0 ? 0.0 : 255.0) : std::round((double) a / (double) b * 255.0);
                tables->divide[a][b] = mixingHeldByte(quotient);
                // Here a is the alpha already present and b the alpha laid over it: 100 and 200
                // give 200 x 155 / 255 + 100 = 221.57, cut to 221.
                tables->overAlpha[a][b] = mixingHeldByte(
                    (double) ((float) b * (float) (255 - a) / 255.0f + (float) a));
            }
        return tables;
    }

    // The weights of the two colours mixed when alpha s goes over alpha o:
    // ws for the incoming colour, wd for the one already there.
    struct MixingPairWeights
    {
        int incoming = 0;
        int present = 0;
    };

    MixingPairWeights mixingWeights(const SxMixingBlendTables& t, int s, int o) noexcept
    {
        const int ws = t.divide[s][o];
        const int w2 = t.divide[std::max(o - s, 0)][o];
        // The second weight is normally the remainder to 255, because rounding both shares can add
        // up to 256. With s = 64 and o = 128 both quotients round to 128; white over white would
        // then sum to 256 and wrap to 0 in a byte, while 128 + 127 gives 255.
        return { ws, ws + w2 > 256 ? w2 : 255 - ws };
    }

    // Lays colour `from` with alpha s (1..254) onto pixel `onto`.
    void mixingPixelInto(const SxMixingBlendTables& t, uint8_t* onto, const uint8_t* from, int s) noexcept
    {
        const int o = t.overAlpha[onto[0]][s];
        if (o <= 0)
            return;
        // The new alpha is stored before the colours are mixed; the weights use s and o, so they
        // do not need the old alpha any more.
        onto[0] = (uint8_t) o;
        const MixingPairWeights w = mixingWeights(t, s, o);
        for (int c = 1; c < 4; ++c)
            onto[c] = (uint8_t) (t.multiply[from[c]][w.incoming] + t.multiply[onto[c]][w.present]);
    }

    int mixingStrengthLevel(float v) noexcept
    {
        if (! (v > 0.0f))
            return 0;
        // Truncates: 0.5 becomes 127, and 1 or more becomes 255.
        return (int) (std::min(v, 1.0f) * 255.0f);
    }

    float mixingResampleSpacing(float diameter) noexcept
    {
        // Reduces to 0.3 x 0.28125 x (diameter - 3): a diameter of 19 gives 1.35 pixels. Below a
        // diameter of about 3.9 the floor holds the spacing at 0.075, so it never reaches zero or
        // turns negative.
        return 0.3f * std::max((1.0f - (16.0f - (diameter - 3.0f)) * 0.0625f) * 4.5f, 0.25f);
    }
}

void buildMixingBlendTables()
{
    (void) mixingBlendTables();
}

const SxMixingBlendTables& mixingBlendTables()
{
    // A function-local static is initialised once even when threads race for it. If the allocation
    // throws, the next call tries again.
    static const std::unique_ptr<SxMixingBlendTables> tables = makeMixingBlendTables();
    return *tables;
}

bool buildOrientedStamps(SxOrientedStamps& stamps, SxBrush& brush)
{
    stamps.masks.clear();
    stamps.count = 0;
    if (! isUsableBrushDiameter(brush.diameter))
        return false;
    const SxImageAlphaByte* stamp = brush.getStamp(1.0f);
    if (stamp == nullptr || ! stamp->isValid())
        return false;

    // Rounded up so that a fractional diameter keeps its outer pixels: 20.5 gives 21, hence 441
    // bytes a mask and 360 such masks.
    const int count = std::max((int) std::ceil((double) brush.diameter), 1);
    std::vector<uint8_t> mask;
    try
    {
        mask.assign((size_t) count * (size_t) count, 0);
        // The stamp the brush handed back, 0 where the count reaches past it.
        for (int y = 0; y < count; ++y)
            for (int x = 0; x < count; ++x)
                mask[(size_t) y * (size_t) count + (size_t) x] = stamp->getValue(x, y);
        stamps.masks.assign(SxOrientedStamps::orientations, mask);
    }
    catch (const std::bad_alloc&)
    {
        stamps.masks.clear();
        return false;
    }
    // Set only after the masks exist, so a positive count always comes with a full set;
    // stampMixingDab relies on that when it indexes them.
    stamps.count = count;
    return true;
}

int mixingStampIndex(double angle) noexcept
{
    if (! std::isfinite(angle))
        return 0;
    // Truncation is toward zero, so -pi / 2 gives -90, which one added turn makes 270. An angle of
    // 13 radians gives 744, then 384, and is clamped to 359.
    double index = std::trunc(angle / mixingFullTurn * 360.0);
    if (index < 0.0)
        index += 360.0;
    else if (index >= 360.0)
        index -= 360.0;
    return (int) std::clamp(index, 0.0, 359.0);
}

void stampMixingDab(SxImageRgbaBytes& image, SxImageRgbaBytes& patch, const SxPoint& point,
                    const SxOrientedStamps& stamps, float strength, double angle, float pickUp) noexcept
{
    const int count = stamps.count;
    if (! image.isValid() || ! point.isFinite() || count <= 0 || stamps.masks.size() != SxOrientedStamps::orientations
        || patch.width < count || patch.height < count)
        return;
    const int orientation = mixingStampIndex(angle);
    const SxDabSpan span = placeDabSpan(image.width, image.height, nullptr, point, count, count);
    if (span.isEmpty())
        return;

    const SxMixingBlendTables& t = mixingBlendTables();
    const int pickUpLevel = mixingStrengthLevel(pickUp);
    const int depositLevel = mixingStrengthLevel(strength);
    for (long long row = span.firstRow; row <= span.lastRow; ++row)
    {
        const int r = (int) (row - span.top);
        uint8_t* imageRow = image.getRow((int) row);
        uint8_t* patchRow = patch.getRow(r);
        for (long long column = span.firstColumn; column <= span.lastColumn; ++column)
        {
            // Stamp and patch are both indexed from the unclipped corner of the dab, so clipping
            // at an image edge does not shift either of them.
            const int c = (int) (column - span.left);
            const int z = stamps.valueAt(orientation, c, r);
            if (z == 0)
                continue;
            uint8_t* p = imageRow + column * 4;
            uint8_t* b = patchRow + (size_t) c * 4;

            // Pick-up comes before the deposit, so the paint laid below already contains this
            // pixel's colour. A pick-up of 0.5 on an opaque pixel gives 127 x 255 >> 8 = 126.
            const int a = (pickUpLevel * p[0]) >> 8;
            if (a == 255)
                std::copy(p, p + 4, b);
            else if (a > 0)
                mixingPixelInto(t, b, p, a);

            // Uses the patch alpha after pick-up. Level 153 with a full stamp value and opaque
            // paint gives 153 x 255 x 255 >> 16 = 151; the product of three bytes fits an int.
            const int h = (depositLevel * z * b[0]) >> 16;
            if (h == 255)
                std::copy(b, b + 4, p);
            else if (h > 0)
                mixingPixelInto(t, p, b, h);
        }
    }
}

void paintMixingBrushStrokes(SxImageRgbaBytes& image, SxStrokeList strokes, SxBrush& brush, float strength,
                             int32_t seed, bool resample, float pickUp)
{
    if (! image.isValid() || ! isUsableBrushDiameter(brush.diameter))
        return;
    SxOrientedStamps stamps;
    if (! buildOrientedStamps(stamps, brush))
        return;
    const int patchSide = (int) brush.diameter + 1;
    SxImageRgbaBytes patch(std::max(patchSide, stamps.count), std::max(patchSide, stamps.count));
    if (! patch.isValid())
        return;
    // Built here, where a failed allocation can still be thrown to the caller; a first build
    // inside the noexcept stampMixingDab would end the program.
    buildMixingBlendTables();

    // Runs before the point count is tested, so the short-stroke rule below applies to the
    // resampled points.
    if (resample)
    {
        const float spacing = mixingResampleSpacing(brush.diameter);
        for (SxStroke& stroke : strokes)
            if (! stroke.points.empty())
                stroke.points = resamplePointsBySpacing(stroke.points, spacing);
    }

    for (size_t i = 0; i < strokes.size(); ++i)
    {
        const SxStroke& stroke = strokes[i];
        // Drawn from the stroke's index, so skipping one stroke does not change the drift of the
        // others.
        const double drift = (2.0 * (double) seededRandomFloat((int32_t) i, seed) - 1.0) * mixingDriftPerPoint;
        if (! stroke.points.empty())
            patch.fill(stroke.colour);
        if (stroke.points.size() <= mixingShortestPainted)
            continue;

        const float depositStrength = strength * stroke.opacity * mixingDepositShare;
        const SxPoint& p0 = stroke.points[0];
        const SxPoint& p1 = stroke.points[1];
        // A made-up point before the first gives the first dab a direction: points (10, 10) and
        // (13, 10) put it at (7, 10).
        SxPoint previous(p0.x - (p1.x - p0.x), p0.y - (p1.y - p0.y));
        double accumulated = drift;
        for (const SxPoint& p : stroke.points)
        {
            // The x difference goes in first, so angle 0 points along +y and travel along +x gives
            // a quarter turn, index 90 before drift.
            const double angle = std::atan2((double) (p.x - previous.x), (double) (p.y - previous.y)) + accumulated;
            accumulated += drift;
            stampMixingDab(image, patch, p, stamps, depositStrength, angle, pickUp);
            previous = p;
        }
    }
}
