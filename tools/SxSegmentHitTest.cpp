/*
 * Decides what a press near a straight segment grabs by trying the candidates in a fixed order and
 * answering the first that matches. Segments are measured in image pixels but the delete button in
 * view pixels, so hitTestSelectedSegment takes the press in both. Nothing is remembered between
 * calls.
 */
#include "SxSegmentHitTest.h"

namespace
{
    // The pressed square reaches a pixel short of the drawn one, then grows by this.
    constexpr float segmentDeleteButtonSlack = 3.0f;
}

SxPoint segmentMidpoint(const SxSegment& segment) noexcept
{
    return midPoint(segment.mPt1, segment.mPt2);
}

juce::Rectangle<float> segmentDeleteButtonArea(const SxPoint& viewMidpoint) noexcept
{
    return { viewMidpoint.x + segmentDeleteButtonLeft, viewMidpoint.y + segmentDeleteButtonTop,
             segmentDeleteButtonSide, segmentDeleteButtonSide };
}

bool pressesSegmentDeleteButton(const SxPoint& viewMidpoint, const SxPoint& viewPoint) noexcept
{
    // For a midpoint at (100, 100) the pressed square runs from (86, 58) to (113, 85), borders
    // included.
    const float left = viewMidpoint.x + segmentDeleteButtonLeft - segmentDeleteButtonSlack;
    const float top = viewMidpoint.y + segmentDeleteButtonTop - segmentDeleteButtonSlack;
    const float right = viewMidpoint.x + segmentDeleteButtonLeft + segmentDeleteButtonSide - 1.0f
                        + segmentDeleteButtonSlack;
    const float bottom = viewMidpoint.y + segmentDeleteButtonTop + segmentDeleteButtonSide - 1.0f
                         + segmentDeleteButtonSlack;
    return viewPoint.x >= left && viewPoint.x <= right && viewPoint.y >= top && viewPoint.y <= bottom;
}

SxSegmentPart hitTestSelectedSegment(const SxSegment& segment, const SxPoint& imagePoint, float pickRadius,
                                     const SxPoint& viewMidpoint, const SxPoint& viewPoint) noexcept
{
    if (pressesSegmentDeleteButton(viewMidpoint, viewPoint))
        return SxSegmentPart::deleteButton;
    return hitTestSegmentHandles(segment, imagePoint, pickRadius);
}

SxSegmentPart hitTestSegmentHandles(const SxSegment& segment, const SxPoint& imagePoint, float pickRadius) noexcept
{
    // The ends come before the body, so a short segment can still be stretched where the reaches
    // overlap; the first end wins over the second.
    if (pointDistance(imagePoint, segment.mPt1) < pickRadius)
        return SxSegmentPart::firstEnd;
    if (pointDistance(imagePoint, segment.mPt2) < pickRadius)
        return SxSegmentPart::secondEnd;
    // The midpoint lies on the segment, so its own test adds reach only when pickRadius exceeds
    // segmentBodyReach.
    if (pointDistance(imagePoint, segmentMidpoint(segment)) < pickRadius
        || segment.distanceToPoint(imagePoint) < segmentBodyReach)
        return SxSegmentPart::body;
    return SxSegmentPart::nothing;
}

int findSegmentNear(std::vector<SxSegment>& segments, const SxPoint& imagePoint, float pickRadius) noexcept
{
    for (size_t i = 0; i < segments.size(); ++i)
    {
        // The lowest index wins, not the nearest segment, and the refresh stops at that hit.
        segments[i].updateDirection();
        if (segments[i].distanceToPoint(imagePoint) < pickRadius)
            return (int) i;
    }
    return -1;
}
