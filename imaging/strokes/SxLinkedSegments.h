#pragma once

#include "SxStroke.h"
#include "core/SxSegment.h"

#include <cstdint>
#include <vector>

class SxBrush;
class SxImageAlphaByte;
class SxImageRgbaBytes;

// Short pencil lines along the dark lines of a photo: straight segments are
// found on the bright lines of a grey mask, segments that continue one
// another are linked into chains, and every chain becomes a few strokes
// coloured from the photo and sized for the brush (its diameter alone is read).

// True when every mask pixel on the Bresenham line from `from` to `to`
// (coordinates truncated, both ends included; x is the major axis on a tie)
// is at least the threshold. Pixels outside the mask count as 0.
bool isLineAboveThreshold(const SxPoint& from, const SxPoint& to, int threshold, const SxImageAlphaByte& mask) noexcept;

// Appends the segments found in the mask: from every grid point (columns
// outer, rows inner, gridStep apart) above 100 that no earlier segment
// covers, a breadth-first flood over pixels above 100 (neighbours
// neighbourStep away) ends at the first pixel more than trunc(0.7 maxLength)
// from the seed along an axis; the segment's end is the flooded pixel with the
// largest |dx| + |dy| (the first on a tie) beyond trunc(0.7 minLength), below
// trunc(0.7 maxLength) on both axes and joined to the seed by a line above
// 100. Each segment's pixels are then covered. Lengths and steps that are not
// finite or are negative find nothing.
void findLineSegments(const SxImageAlphaByte& mask, std::vector<SxSegment>& segments, float minLength,
                      float maxLength, float gridStep, float neighbourStep);

// The chains of strokesFromLinkedSegments before any jitter: for every
// step-th segment its two points, then the far end of every segment linked.
std::vector<SxPointList> linkSegmentChains(const std::vector<SxSegment>& segments, int density);

// Every step-th segment (step = max(trunc(max(trunc(q), 1) / 1.5), 1), q
// about 1000 / density) starts a chain that twice scans every segment and
// takes each one starting within 5 px of the chain's end and turning less
// than 0.875 rad. A chain that linked something is jittered (seeded), drawn
// through its anchors and cut into five strokes sharing their joints; one
// that linked nothing gives a two-point stroke when longer than 10 px.
// Strokes have opacity 1, the diameter, softness 1 and the colour under their
// middle sample (the end point for two-point strokes; transparent black
// outside the image). A density of 0 or less, or a diameter that is negative
// or not finite, makes nothing.
void strokesFromLinkedSegments(const SxImageRgbaBytes& image, const std::vector<SxSegment>& segments,
                               SxStrokeList& strokes, int density, int32_t seed, float diameter);

// Segments of two line masks of the image (its pencil sketch of sketch size,
// and the sketch of its blurred negative overlaid with the image), linked.
// A density or brush diameter that strokesFromLinkedSegments refuses makes
// nothing, and no mask is made.
void sketchSegmentStrokes(const SxImageRgbaBytes& image, SxStrokeList& strokes, int density, int32_t seed,
                          float sketchSize, const SxBrush& brush);

// Segments of the image's edge outline (gain 0.75, the edge smoothing,
// polarity kept, scale larger side / 1400), linked.
// Refuses as sketchSegmentStrokes does.
void edgeSegmentStrokes(const SxImageRgbaBytes& image, SxStrokeList& strokes, int density, int32_t seed,
                        const SxBrush& brush, float edgeSmoothing);
