#pragma once

#include "SxGeometry.h"

#include <cstdint>

class SxImageAlphaByte;
class SxImageRgbaBytes;
namespace juce { class Random; }

// A rotated ellipse with an inner falloff fraction, as the detail-ellipse
// add-on and the ellipse tool render it into masks, hit-test it and drag its
// handles. Its own frame is turned by +orientation (clockwise on screen, y
// pointing down): a frame point (X, Y) lies at
// centre + (X cos t - Y sin t, X sin t + Y cos t).
//
// updateCache must follow any change before the mapping operations are used;
// the drawing operations call it themselves.
struct SxEllipseShape
{
    SxPoint centre;
    SxPoint radii;
    double orientation = 0.0;
    // The fraction of the radius inside which the falloff has not begun.
    double inner = 0.0;
    bool selected = false;

    double cosAngle = 1.0, sinAngle = 0.0;
    double cosNegAngle = 1.0, sinNegAngle = 0.0;
    double inverseRadiusX = 0.0, inverseRadiusY = 0.0;

    void updateCache() noexcept;

    // p relative to the centre, turned into the ellipse's own axes (not scaled).
    void offsetInEllipseAxes(const SxPoint& p, double& x, double& y) const noexcept;
    SxPoint toUnitCoordinates(const SxPoint& p) const noexcept;
    SxPoint fromUnitCoordinates(const SxPoint& unit) const noexcept;
    // 1 on the ellipse, 0 at the centre.
    double normalizedDistance(const SxPoint& p) const noexcept;
    bool containsPoint(const SxPoint& p) const noexcept;
    float radiusAtAngle(float angle) const noexcept;
    SxPoint pointAtAngle(float angle) const noexcept;
    // Corners of the turned bounding box: unit (-1, -1), (1, -1), (-1, 1), (1, 1).
    SxPoint getCornerPoint(int i) const noexcept;
    // Midpoints of the box edges: 0 top (frame y = -radii.y), 1 right, 2 bottom,
    // 3 left; (0, 0) for any other number.
    SxPoint getHandlePoint(int i) const noexcept;
    SxRect getBoundingRect() const noexcept;
    // Carries centre and radii from oldSize to newSize by a fit mode; the
    // radii are scaled only, never offset (in mode 4 as in mode 3).
    void rescale(const SxPoint& newSize, const SxPoint& oldSize, SxFitMode mode) noexcept;

    // The falloff (0 inside the inner fraction, smooth up to 1 at the ellipse)
    // where a non-finite step (zero radii, inner 1 on the ellipse) counts as outside.
    double falloffAt(const SxPoint& p) const noexcept;

    // Overwrites mask bytes with the falloff x 255 (inverted: 255 inside),
    // dithered by up to 1.5 levels; boundedOnly visits the bounding rect only.
    void drawMask(SxImageAlphaByte& mask, bool invert, bool boundedOnly);
    // The same for the pixels of span only (clipped to the mask), the noise
    // drawn from the caller's generator, so that renders on other threads
    // share no generator. The cache must be current (updateCache).
    void drawMask(SxImageAlphaByte& mask, bool invert, SxPixelSpan span, juce::Random& random) const;
    // Composites the colour over every pixel with alpha x falloff (inverted:
    // x (1 - falloff)).
    void drawFilled(SxImageRgbaBytes& image, uint32_t colour, bool invert);
    // A polygon around the ellipse in integer lines: 255, or 0 when erasing.
    void drawOutlineMask(SxImageAlphaByte& mask, bool erase);
    // The same in finer steps, white or (erase) 0.
    void drawOutline(SxImageRgbaBytes& image, bool erase);
    void drawHandles(SxImageRgbaBytes& image, bool erase, float handleRadius, float crossSize, bool withCentre);

    // Outline polygons never take more steps than this, however large the radii.
    static constexpr int maxOutlineSteps = 100000;
};
