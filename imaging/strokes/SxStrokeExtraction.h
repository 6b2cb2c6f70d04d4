#pragma once

#include "SxBezierCurve.h"
#include "SxStroke.h"

#include <vector>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// Strokes traced from pictures: a grey mask is traced into curves, the curves
// are cleaned, sampled into point lists, and every stroke takes the colour of
// the image under its middle sample (index trunc(n / 2)). New strokes go
// after those already in the list, with opacity 1 and the stroke defaults.

// The three cleaning steps, each off at 0, in this order: minimum anchor
// distance (removeCloseAnchors), minimum length (a curve stays only when the
// path along its anchors is longer) and smoothing (smoothHandles).
struct SxCurveCleaning
{
    float minimumAnchorDistance = 0.0f;
    float smoothing = 0.0f;
    float minimumLength = 0.0f;
};

// The sum of the distances between consecutive anchors (0 below two).
float anchorPathLength(const SxBezierCurve& curve) noexcept;
void cleanCurves(std::vector<SxBezierCurve>& curves, const SxCurveCleaning& cleaning);

// The image's colour under the middle sample: transparent black outside the
// image, or with clampToImage the nearest edge pixel.
uint32_t middleSampleColour(const SxImageRgbaBytes& image, const SxPointList& points, bool clampToImage) noexcept;

// Each curve followed by 1 to 10 copies (seededRandomFloat(k, 0), k counting
// through the whole call), every copy's anchors moved by up to 2.5 px x the
// share min(distance to the anchor before / 30, 1), at least 0.125 (the
// anchor after for the first; 0.125 for a curve of one anchor). Handles stay.
std::vector<SxBezierCurve> withJitteredCopies(const std::vector<SxBezierCurve>& curves);

// A sketch image turned into the line mask the tracers follow: its grey
// (R + G + B) / 3 inverted, then brightness 0.4 and contrast 0.95.
SxImageAlphaByte invertedSketchMask(const SxImageRgbaBytes& sketch);

// The pencil sketch of the image (blur size width / 1024 x 24) at brightness
// -0.25, contrast 0.95, traced (turd size 10) and cleaned; each curve split
// every 200 px of anchor path is followed by 1 to 10 jittered copies (anchors
// moved by up to 2.5 px, less where anchors lie close), then the length
// filter and the smoothing run again and every curve is sampled with 20
// steps a segment. Repeatable: the jitter is seeded.
void jitteredSketchStrokes(const SxImageRgbaBytes& image, SxStrokeList& strokes, float minimumAnchorDistance,
                           float smoothing, float minimumLength);

// Two pencil sketches of sketch size x (the image's own, and one of the
// image overlaid on its blurred negative), each made into a line mask and
// traced (turd size 10); cleaned and sampled with 5 steps a segment.
void layeredSketchStrokes(const SxImageRgbaBytes& image, SxStrokeList& strokes, float sketchSize,
                          float minimumAnchorDistance, float smoothing, float minimumLength);

// The mask traced at the default threshold (turd size 5), cleaned, and every
// curve cut into sections of 20 px of arc length (5 steps a segment), one
// stroke each; the colour is read at the nearest image pixel.
void strokesFromMask(const SxImageRgbaBytes& image, const SxImageAlphaByte& mask, SxStrokeList& strokes,
                     float minimumAnchorDistance, float smoothing, float minimumLength);

// The same for the mask pixels with low <= value <= high, without cleaning.
void strokesFromMaskWindow(const SxImageRgbaBytes& image, const SxImageAlphaByte& mask, int low, int high,
                           SxStrokeList& strokes);
