#pragma once

#include "core/SxSegment.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The pointer tests of the tools that edit straight segments on the canvas
// (segments, creases): which part of the selected segment a press grabs,
// which segment of a list lies near a point, and where the delete button
// above a segment sits.

// What a press grabs of the selected segment, in the order tried.
enum class SxSegmentPart
{
    deleteButton,
    firstEnd,
    secondEnd,
    body,
    nothing
};

// Image pixels from the body of the selected segment that still grab it,
// whatever the zoom.
constexpr float segmentBodyReach = 25.0f;
// The button's side and its offset from the segment's view midpoint, view pixels.
constexpr float segmentDeleteButtonSide = 22.0f;
constexpr float segmentDeleteButtonLeft = -11.0f;
constexpr float segmentDeleteButtonTop = -39.0f;

// Where the delete button is drawn above the view midpoint of a segment.
juce::Rectangle<float> segmentDeleteButtonArea(const SxPoint& viewMidpoint) noexcept;
// Whether a view point presses the delete button: the square from
// (M.x - 11, M.y - 39) to (M.x + 10, M.y - 18), grown by 3 on every side.
bool pressesSegmentDeleteButton(const SxPoint& viewMidpoint, const SxPoint& viewPoint) noexcept;

// The part of the selected segment that a press grabs: the delete button
// (view points), an end or the midpoint within pickRadius, or the body within
// segmentBodyReach (image points).
SxSegmentPart hitTestSelectedSegment(const SxSegment& segment, const SxPoint& imagePoint, float pickRadius,
                                     const SxPoint& viewMidpoint, const SxPoint& viewPoint) noexcept;
// The same without the button, for a tool with buttons of its own: an end,
// the midpoint or the body.
SxSegmentPart hitTestSegmentHandles(const SxSegment& segment, const SxPoint& imagePoint, float pickRadius) noexcept;

// The first segment of the list closer to the point than pickRadius (its
// distance to the ends-clamped segment), or -1. Every segment's derived
// values are refreshed on the way, so ends with equal x or y move apart.
int findSegmentNear(std::vector<SxSegment>& segments, const SxPoint& imagePoint, float pickRadius) noexcept;

SxPoint segmentMidpoint(const SxSegment& segment) noexcept;
