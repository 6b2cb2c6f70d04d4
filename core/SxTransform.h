#pragma once

#include "SxGeometry.h"
#include "SxUnitMapping.h"

#include <cstdint>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// A rectangular item placed on the canvas by centre, size (x the width, y
// the height) and orientation (radians, y pointing down), with the four
// corners derived from them (top-left, bottom-left, top-right, bottom-right
// as seen at orientation 0) and the inverse mapping from canvas pixels into
// the item's unit square.
//
// Every change of centre, size or orientation must be followed by
// updateCorners before mapping; the drawing operations call it themselves.
// Until then, and for a zero-size or non-finite item, nothing is covered.
class SxTransform
{
public:
    SxTransform() = default;
    // Copies the three; the corners are not computed.
    SxTransform(const SxPoint& centrePoint, double angle, const SxPoint& sizePoint);
    virtual ~SxTransform() = default;

    // Recomputes the corners and the inverse mapping.
    virtual void updateCorners() noexcept;
    // Carries centre and size from oldSize to newSize by a fit mode (see
    // mapPointBetweenSizes); the size is scaled only, in mode 4 as in mode 3.
    // The corners are not recomputed.
    virtual void rescale(const SxPoint& newSize, const SxPoint& oldSize, SxFitMode mode) noexcept;

    // Smallest corner x and y (from 50000) and largest ones (from 0) less 1, truncated.
    SxRect getBoundingRect() const noexcept;
    // 0..3 the corners; 4 top, 5 bottom, 6 left, 7 right edge midpoints;
    // (0, 0) for any other number.
    SxPoint getHandlePoint(int i) const noexcept;

    SxPoint toUnitCoordinates(const SxPoint& p) const noexcept;
    SxPoint fromUnitCoordinates(float u, float v) const noexcept;
    // 1 inside [0, 1) x [0, 1), else 0. With soft set the closed square counts
    // 1 and coverage falls linearly to 0 over one pixel outside it.
    float coverageAt(float x, float y, bool soft) const noexcept;
    // Soft coverage not 0: a point up to one pixel outside still counts.
    bool containsPoint(const SxPoint& p) const noexcept;
    // Whether the item and the rectangle share any area: a corner inside the
    // rectangle, the rectangle inside the item, or any crossing of edges.
    bool intersectsRect(const SxRect& rect) const noexcept;

    // Moves handle (see getHandlePoint) to point: corner handles resize with
    // the opposite corner fixed (keep the aspect ratio with constrain set),
    // edge handles resize one extent (about the centre with constrain set).
    // aboutCentre keeps the centre for corner drags. Extents are held at
    // least minSize. The orientation never changes; the corners are not recomputed.
    void dragHandle(int handle, const SxPoint& point, bool constrain, bool aboutCentre, const SxPoint& minSize) noexcept;

    // Carries the item out of source's frame into target's (the placement
    // tool's frame around several items), then updates the corners.
    void remapBetween(SxTransform target, SxTransform source) noexcept;

    // The bounding rect of the intersection of the two quadrilaterals (the
    // first contour of the polygon clipper's answer); SxRect::emptyStart when
    // they do not meet, or when a corner is not finite or lies beyond +-50000.
    SxRect overlapWith(const SxTransform& other) const noexcept;

    // --- Drawing through the item --------------------------------------------
    // Each visits the bounding rect grown by 2 pixels, clipped to the
    // destination and to clip when one is given (an item that misses either
    // draws nothing), and maps every pixel into the unit square. Compositing
    // is the integer over rule; soft multiplies by the soft coverage.

    // src sampled at (u x width, v x height), bilinear when smooth, else nearest.
    void drawImageThroughTransform(SxImageRgbaBytes& dst, const SxImageRgbaBytes& src, const SxRect* clip, bool soft,
                                   bool smooth, float opacity) noexcept;
    // Pixels also inside sourceTransform's square, src sampled nearest there.
    void drawImageThroughTwoTransforms(SxImageRgbaBytes& dst, const SxImageRgbaBytes& src, SxTransform sourceTransform,
                                       const SxRect* clip, bool soft) noexcept;
    // dst = dst + (255 - dst) x m / 255 with the sampled mask value m.
    void drawMaskThroughTransform(SxImageAlphaByte& dst, const SxImageAlphaByte& src, const SxRect* clip, bool soft,
                                  bool smooth, float opacity) noexcept;
    // Adds the item's coverage to the mask, soft edge included when soft is set.
    void fillCoverageMask(SxImageAlphaByte& dst, const SxRect* clip, bool soft) noexcept;
    // The colour (alpha in bits 0-7) composited with alpha x the sampled mask value.
    void paintColourThroughMask(SxImageRgbaBytes& dst, const SxImageAlphaByte& mask, uint32_t colour,
                                const SxRect* clip, bool soft, bool smooth, float opacity) noexcept;
    // Writes (not blends) a band of 255 along the inside of the edges, of
    // width max(W, H) x 0.08 x fraction, with a one-pixel ramp inward, x the
    // soft coverage; every pixel of the visited rect is written.
    void drawBorderMask(SxImageAlphaByte& dst, float fraction, const SxRect* clip) noexcept;

    SxPoint centre;
    double orientation = 0.0;
    SxPoint size { 100.0f, 100.0f };
    SxPoint corners[4];

protected:
    SxUnitMapping mapping;

private:
    // The pixels a drawing operation visits in a width x height destination.
    SxPixelSpan drawingSpan(int width, int height, const SxRect* clip) const noexcept;
    // Coverage from already mapped unit coordinates.
    float coverageOfUnit(float u, float v, bool soft) const noexcept;
};

// True when all corners of b lie inside a, or all of a inside b, or their
// quadrilaterals intersect.
bool overlapsTransform(const SxTransform& a, const SxTransform& b) noexcept;
