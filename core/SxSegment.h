#pragma once

#include "SxGeometry.h"

#include <juce_core/juce_core.h>

class SxPropertySet;

// A line segment between two points with its derived direction: the model
// of the segment and crease tools, and the integer segment intersection
// that rectangle edges and placement frames are tested with.
class SxSegment
{
public:
    SxSegment() = default;
    SxSegment(const SxPoint& from, const SxPoint& to) : mPt1(from), mPt2(to) {}
    virtual ~SxSegment() = default;

    // Writes "mPt1.x", "mPt1.y", "mPt2.x", "mPt2.y" as one-line plist text
    // under the key (non-finite coordinates are written as 0).
    virtual void saveToPropertySet(SxPropertySet& set, const juce::String& key) const;
    // Reads the four coordinates when the key holds plist text (0 for a
    // missing or non-finite one); an absent key leaves the segment as it is.
    // The derived direction is not updated.
    virtual void loadFromPropertySet(const SxPropertySet& set, const juce::String& key);

    // Nudges a vertical or horizontal end by 0.01 so the segment is never of
    // zero length, then derives dx, dy, length and the unit direction.
    void updateDirection() noexcept;

    float distanceToPoint(const SxPoint& p) const noexcept;

    // Replaces the segment by the chord of rect through its midpoint along
    // its direction; each end is moved only where the line meets the border
    // within 5000 units. Unchanged for a null rect, a midpoint outside it, or
    // a segment without a direction.
    void extendToRect(const SxRect& rect) noexcept;

    // Walks from the start toward the end in steps of step and answers the
    // point, on the border of rect nearest to some walked point (clamped
    // into rect), that lies farthest from it. The start point for a segment
    // of no length, or a step that is not a number above 0.
    SxPoint farthestBorderPoint(const SxRect& rect, float step) const noexcept;

    // Integer intersection on the end points truncated toward zero. True with
    // the crossing point (rounded half away from zero) written to out; false
    // for segments that do not meet, parallel or collinear ones, and ends
    // that are not finite or lie beyond coordinateLimit.
    bool intersect(const SxSegment& other, SxPoint& out) const noexcept;

    // Beyond this the cubic terms of the integer intersection leave 64 bits.
    static constexpr float coordinateLimit = 1.0e6f;

    SxPoint mPt1, mPt2;
    double dx = 0.0, dy = 0.0, length = 0.0;
    double unitX = 0.0, unitY = 0.0;
    double inverseLength = 0.0;
};

// 0 when the segments intersect, otherwise the smallest of 65535 and the
// distances from each segment's end points to the other segment.
float segmentDistance(const SxSegment& a, const SxSegment& b) noexcept;
