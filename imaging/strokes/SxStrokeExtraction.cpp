/*
 * Turns pictures into coloured strokes by way of traced curves. The sketch routes first make a
 * line mask from the image with the pencil sketch, while the mask routes take one from the caller.
 * The traced curves are then cleaned, except in the window route, and flattened into point lists.
 * Colours are always sampled from the image passed in, not from the sketch or mask. An invalid
 * image, or a sketch that fails at the start, leaves the stroke list as it was.
 */
#include "SxStrokeExtraction.h"

#include "SxMaskTracing.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/blend/SxBlendModes.h"
#include "imaging/blur/SxBoxBlur.h"
#include "imaging/maths/SxSharedRandom.h"
#include "imaging/strokes/SxPencilSketch.h"
#include "imaging/tone/SxBrightnessContrast.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr int sketchTurdSize = 10;
    constexpr int maskTurdSize = 5;
    constexpr float jitterSplitLength = 200.0f;
    constexpr float jitterSpan = 5.0f;
    // Anchors this far apart move by the whole span; closer ones by a share.
    constexpr float jitterFullDistance = 30.0f;
    constexpr float jitterLeastShare = 0.125f;
    constexpr int jitterMostCopies = 10;
    constexpr float jitterFlattenSteps = 20.0f;
    constexpr float layeredFlattenSteps = 5.0f;
    constexpr float maskSectionLength = 20.0f;
    constexpr float maskSectionSteps = 5.0f;

    void appendTracedCurveStrokes(const SxImageRgbaBytes& image, const std::vector<SxBezierCurve>& curves, float steps,
                            SxStrokeList& strokes)
    {
        for (const SxBezierCurve& curve : curves)
        {
            SxPointList points;
            curve.flatten(points, steps);
            // The colour has to be read before the points are moved into the stroke; an emptied
            // list would give 0.
            const uint32_t colour = middleSampleColour(image, points, false);
            strokes.emplace_back(std::move(points), colour, 1.0f);
        }
    }

    void appendTracedSectionStrokes(const SxImageRgbaBytes& image, const std::vector<SxBezierCurve>& curves,
                              SxStrokeList& strokes)
    {
        for (const SxBezierCurve& curve : curves)
        {
            std::vector<SxPointList> sections;
            curve.flattenIntoSections(sections, maskSectionLength, maskSectionSteps);
            for (SxPointList& section : sections)
            {
                // The mask's size is not compared with the image's, so a section may lie outside
                // the image; clamping gives it an edge colour instead of transparent black.
                const uint32_t colour = middleSampleColour(image, section, true);
                strokes.emplace_back(std::move(section), colour, 1.0f);
            }
        }
    }

    // The copy's anchors moved by up to half the span times a share that
    // grows with the distance to the anchor before (the next one for the
    // first anchor; a curve of one anchor takes the least share).
    void jitterCurveCopy(SxBezierCurve& copy, int& k)
    {
        auto& points = copy.controlPoints;
        for (size_t j = 0; j < points.size(); ++j)
        {
            float share = jitterLeastShare;
            if (points.size() >= 2)
            {
                // The anchor before has already been moved when the distance is measured, so the
                // results depend on walking the anchors in order. The first anchor measures to its
                // still unmoved successor.
                const SxPoint& a = points[j == 0 ? 0 : j - 1].anchor;
                const SxPoint& b = points[j == 0 ? 1 : j].anchor;
                // Anchors 15 px apart get a share of 0.5 and move by at most 1.25 px on each axis;
                // those closer than 3.75 px get the least share.
                share = std::max(std::min(pointDistance(a, b) / jitterFullDistance, 1.0f), jitterLeastShare);
            }
            SxPoint& anchor = points[j].anchor;
            anchor.x += (seededRandomFloat(k, 0) * jitterSpan - jitterSpan * 0.5f) * share;
            anchor.y += (seededRandomFloat(k + 1, 0) * jitterSpan - jitterSpan * 0.5f) * share;
            // Two numbers are used per anchor. k is the caller's counter, so the next copy draws
            // fresh numbers instead of repeating this jitter.
            k += 2;
        }
    }

    void traceSketchMask(const SxImageAlphaByte& mask, std::vector<SxBezierCurve>& curves)
    {
        traceMaskToCurves(curves, mask, sketchTurdSize, fixedThresholdRule, 255);
    }
}

std::vector<SxBezierCurve> withJitteredCopies(const std::vector<SxBezierCurve>& curves)
{
    std::vector<SxBezierCurve> out;
    int k = 0;
    for (const SxBezierCurve& curve : curves)
    {
        out.push_back(curve);
        // A random value of 0.37 gives 4 copies. The count takes one number from the sequence, so
        // a curve of 3 anchors with 4 copies uses 1 + 4 x 6 = 25 numbers before the next curve
        // starts.
        const int copies = (int) (seededRandomFloat(k, 0) * (float) jitterMostCopies + 1.0f);
        ++k;
        for (int c = 0; c < copies; ++c)
        {
            SxBezierCurve copy = curve;
            jitterCurveCopy(copy, k);
            out.push_back(std::move(copy));
        }
    }
    return out;
}

float anchorPathLength(const SxBezierCurve& curve) noexcept
{
    // Measures straight lines between anchors and ignores the handles, so a strongly bent curve
    // counts as shorter than it is drawn.
    float length = 0.0f;
    for (size_t i = 1; i < curve.controlPoints.size(); ++i)
        length += pointDistance(curve.controlPoints[i - 1].anchor, curve.controlPoints[i].anchor);
    return length;
}

// The order matters: close anchors go first, so the length is measured along the anchors that
// remain, and smoothing is spent on surviving curves alone.
void cleanCurves(std::vector<SxBezierCurve>& curves, const SxCurveCleaning& cleaning)
{
    if (cleaning.minimumAnchorDistance != 0.0f)
        for (SxBezierCurve& curve : curves)
            curve.removeCloseAnchors(cleaning.minimumAnchorDistance);
    if (cleaning.minimumLength != 0.0f)
        curves.erase(std::remove_if(curves.begin(), curves.end(), [&cleaning](const SxBezierCurve& curve)
        {
            // Written as a negated comparison so that a length that is not a number is dropped
            // too. A length equal to the minimum is also dropped.
            return ! (anchorPathLength(curve) > cleaning.minimumLength);
        }), curves.end());
    if (cleaning.smoothing != 0.0f)
        for (SxBezierCurve& curve : curves)
            curve.smoothHandles(cleaning.smoothing);
}

uint32_t middleSampleColour(const SxImageRgbaBytes& image, const SxPointList& points, bool clampToImage) noexcept
{
    if (points.empty() || ! image.isValid())
        return 0;
    const SxPoint& middle = points[(size_t) ((float) points.size() * 0.5f)];
    if (! middle.isFinite())
        return 0;
    // Bounds the coordinates so that the casts to int are defined. Points beyond the image still
    // lie beyond it afterwards, unless clampToImage pulls them in.
    constexpr float reach = 1.0e9f;
    float x = std::trunc(std::clamp(middle.x, -reach, reach));
    float y = std::trunc(std::clamp(middle.y, -reach, reach));
    if (clampToImage)
    {
        x = std::clamp(x, 0.0f, (float) (image.width - 1));
        y = std::clamp(y, 0.0f, (float) (image.height - 1));
    }
    return image.getPixel((int) x, (int) y);
}

SxImageAlphaByte invertedSketchMask(const SxImageRgbaBytes& sketch)
{
    SxImageAlphaByte mask(sketch);
    // The sketch has dark lines on white, while the tracing range reaches up to 255, so the lines
    // must be made bright first.
    mask.invertInRect();
    adjustBrightnessContrast(mask, mask, 0.4f, 0.95f);
    return mask;
}

void jitteredSketchStrokes(const SxImageRgbaBytes& image, SxStrokeList& strokes, float minimumAnchorDistance,
                           float smoothing, float minimumLength)
{
    if (! image.isValid())
        return;
    // The mask needs the image's full size because the sketch writes just the part its destination
    // can hold.
    SxImageAlphaByte mask(image.width, image.height);
    // An image 2048 px wide gives a blur size of 48, so a coarse radius of 49; 0.95 puts the fine
    // radius at its least value, 2.
    if (! pencilSketchRgbaMasked(mask, image, (float) image.width / 1024.0f * 24.0f, 0.95f, 0.05f))
        return;
    adjustBrightnessContrast(mask, mask, -0.25f, 0.95f);

    std::vector<SxBezierCurve> traced;
    traceSketchMask(mask, traced);
    const SxCurveCleaning cleaning { minimumAnchorDistance, smoothing, minimumLength };
    cleanCurves(traced, cleaning);

    std::vector<SxBezierCurve> split;
    for (const SxBezierCurve& curve : traced)
        for (SxBezierCurve& part : curve.splitByLength(jitterSplitLength))
            split.push_back(std::move(part));

    std::vector<SxBezierCurve> jittered = withJitteredCopies(split);
    // Splitting and jitter change the lengths, so the length filter has to run again. The anchor
    // distance is 0 here, which turns that step off and leaves the copies' anchors in place.
    cleanCurves(jittered, { 0.0f, smoothing, minimumLength });
    appendTracedCurveStrokes(image, jittered, jitterFlattenSteps, strokes);
}

void layeredSketchStrokes(const SxImageRgbaBytes& image, SxStrokeList& strokes, float sketchSize,
                          float minimumAnchorDistance, float smoothing, float minimumLength)
{
    if (! image.isValid())
        return;
    // Copying the image gives the sketch its size; the pixels are then overwritten.
    SxImageRgbaBytes sketch(image);
    if (! sketch.isValid() || ! pencilSketchRgba(sketch, image, sketchSize, 1.0f, 0.3625f))
        return;
    std::vector<SxBezierCurve> curves;
    traceSketchMask(invertedSketchMask(sketch), curves);

    // Without memory for the overlay the call ends with no strokes, whereas a second sketch that
    // fails further down still leaves the first trace to be used.
    SxImageRgbaBytes overlay(image);
    if (! overlay.isValid())
        return;
    overlay.invertColours();
    boxBlur(overlay, 3.0f);
    // The overlay is the negative, already blurred, when it is combined with the untouched image,
    // so inverting and blurring must come first.
    blendOverlay(overlay, overlay, image, nullptr);
    if (pencilSketchRgba(sketch, overlay, sketchSize, 1.0f, 0.23625f))
        traceSketchMask(invertedSketchMask(sketch), curves);

    // Cleaning waits until both traces are done, so the same limits apply to the curves of either
    // sketch.
    cleanCurves(curves, { minimumAnchorDistance, smoothing, minimumLength });
    appendTracedCurveStrokes(image, curves, layeredFlattenSteps, strokes);
}

void strokesFromMask(const SxImageRgbaBytes& image, const SxImageAlphaByte& mask, SxStrokeList& strokes,
                     float minimumAnchorDistance, float smoothing, float minimumLength)
{
    if (! image.isValid() || ! mask.isValid())
        return;
    std::vector<SxBezierCurve> curves;
    traceMaskToCurves(curves, mask, maskTurdSize, fixedThresholdRule, 255);
    cleanCurves(curves, { minimumAnchorDistance, smoothing, minimumLength });
    appendTracedSectionStrokes(image, curves, strokes);
}

void strokesFromMaskWindow(const SxImageRgbaBytes& image, const SxImageAlphaByte& mask, int low, int high,
                           SxStrokeList& strokes)
{
    if (! image.isValid() || ! mask.isValid())
        return;
    std::vector<SxBezierCurve> curves;
    traceMaskToCurves(curves, mask, maskTurdSize, low, high);
    appendTracedSectionStrokes(image, curves, strokes);
}
