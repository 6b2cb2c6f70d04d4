#pragma once

#include "SxUnitMapping.h"

#include <cstdint>

// A free four-corner variant of SxTransform (same corner order and inverse
// mapping), whose unit coordinates are scaled by unitScaleX and unitScaleY:
// multiplied on the way into the square's frame, divided on the way out.
class SxQuadTransform
{
public:
    SxQuadTransform() = default;
    // Takes the corners and computes the inverse mapping.
    SxQuadTransform(const SxPoint& c0, const SxPoint& c1, const SxPoint& c2, const SxPoint& c3);
    virtual ~SxQuadTransform() = default;

    virtual void updateMapping() noexcept;
    // The mean of the corners (other values from corner 0).
    virtual SxPoint getCentre() const noexcept;
    // Corner i whole; (0, 0) and no change outside 0..3.
    virtual SxPoint getCorner(int i) const noexcept;
    virtual void setCorner(int i, const SxPoint& p) noexcept;

    SxPoint fromUnitCoordinates(float x, float y) const noexcept;
    SxPoint toUnitCoordinates(const SxPoint& p) const noexcept;
    // Axis-aligned: corner0.x <= x <= corner2.x and corner0.y <= y <= corner3.y.
    bool containsPoint(const SxPoint& p) const noexcept;

    SxPoint corners[4];
    SxUnitMapping mapping;
    float unitScaleX = 1.0f;
    float unitScaleY = 1.0f;
    float reservedScale = 1.0f;
    int64_t reserved = 0;
};
