/*
 * Turns pointer events, or calls from code, into evenly spaced dabs that go to lineCallback and
 * into points. A mouse press is only remembered in lastPoint; dragging reports it once the pointer
 * is a spacing away, and later drags advance lastPoint from dab to dab. The release hands the list
 * over through strokeCompleted. beginStroke, extendStroke and endStroke run the same course from
 * code, but report the first dab at once. Each event asks for a render of its own region, while
 * dirtyRect gathers the whole stroke.
 */
#include "SxBrushLineTool.h"

#include "core/SxImageAlphaByte.h"
#include "imaging/strokes/SxBrush.h"
#include "layers/effect/SxBrushLineToolCallback.h"
#include "ui/kit/SxCanvasView.h"

#include <algorithm>
#include <cmath>

namespace sxBrushLineToolDetail
{
    // Half the side of a reported dab's rectangle beyond half the stamp width.
    constexpr int dabRectangleMargin = 3;

    float distanceBetween(const SxPoint& a, const SxPoint& b) noexcept { return std::hypot(b.x - a.x, b.y - a.y); }

    void takeFurtherValues(SxPoint& point, const SxPoint& from) noexcept
    {
        point.extra1 = from.extra1;
        point.extra2 = from.extra2;
        point.extra3 = from.extra3;
    }
}

SxBrushLineTool::SxBrushLineTool(const juce::String& componentName, const juce::Image& normal,
                                 const juce::Image& over, const juce::Image& down, SxBrushMode brushMode,
                                 CanvasToolFrame& frame)
    : SxBrushTool(componentName, normal, over, down, brushMode, frame)
{
}

SxBrushLineTool::~SxBrushLineTool() = default;

//==============================================================================
float SxBrushLineTool::stampWidth() const
{
    // Without a stamp the width counts as 1, so the fallback spacing is 0.2 and not 0, which
    // reportDabsTowards could not divide by.
    auto* stamp = brush != nullptr ? brush->getStamp(1.0f) : nullptr;
    return (float) (stamp != nullptr ? stamp->width : 1);
}

SxRect SxBrushLineTool::lineDabRectangle(const SxPoint& p) const
{
    // A stamp 21 wide gives 21 / 2 + 3 = 13 in whole numbers, so a dab at (50, 40) reports the
    // rectangle from (37, 27) to (63, 53).
    const float half = (float) ((int) stampWidth() / 2 + sxBrushLineToolDetail::dabRectangleMargin);
    return { p.x - half, p.y - half, p.x + half, p.y + half };
}

float SxBrushLineTool::dabSpacing() const
{
    const float width = stampWidth();
    const float fallback = width / 5.0f;
    if (lineCallback == nullptr)
        return fallback;
    // A spacing that is no distance would place dabs without end.
    const float spacing = lineCallback->getDabSpacing(width);
    return std::isfinite(spacing) && spacing > 0.0f ? spacing : fallback;
}

SxPoint SxBrushLineTool::toImagePoint(float viewX, float viewY) const
{
    const SxPoint viewPoint(viewX, viewY, 1.0f);
    auto* canvas = getDocument();
    // Without a document the view coordinates serve as image coordinates.
    return canvas != nullptr ? canvas->viewToImagePoint(viewPoint) : viewPoint;
}

SxPoint SxBrushLineTool::toStrokePoint(const juce::MouseEvent& event) const
{
    const auto position = event.getPosition();
    SxPoint point = toImagePoint((float) position.x, (float) position.y);
    // Set after the mapping, so the pressure replaces whatever weight the mapped point carries.
    point.weight = pressureOf(event);
    point.extra1 = event.orientation;
    point.extra2 = event.tiltX;
    point.extra3 = event.tiltY;
    return point;
}

void SxBrushLineTool::reportDot(const SxPoint& point)
{
    // A first dab has none before it, so the point is passed as both ends of the segment.
    if (lineCallback != nullptr)
        lineCallback->drawLineSegment(this, point, point, brush.get(), getMode() != SxBrushMode::paint);
    points.push_back(point);
}

// From (0, 0) towards (30, 40) with a spacing of 12, the distance is 50 and count is 4. The dabs
// run from (7.2, 9.6) to (28.8, 38.4), and the remaining 2 count towards the next call because
// lastPoint stops at the last dab.
void SxBrushLineTool::reportDabsTowards(const SxPoint& target, SxRect& region)
{
    const float spacing = dabSpacing();
    const float distance = sxBrushLineToolDetail::distanceBetween(lastPoint, target);
    const int count = (int) (distance / spacing);
    // A distance of 0 gives a count of 0 and leaves here, before the division by distance below.
    if (count < 1 || ! std::isfinite(distance))
        return;

    const float ux = (target.x - lastPoint.x) / distance, uy = (target.y - lastPoint.y) / distance;
    const SxPoint start = lastPoint;
    SxPoint previous = start;
    for (int i = 1; i <= count; ++i)
    {
        // Measured from the fixed start each time, so rounding errors do not pile up along the
        // line. Every dab of the call takes the target's weight; nothing is blended from the
        // previous one.
        SxPoint dab(start.x + (float) i * spacing * ux, start.y + (float) i * spacing * uy, target.weight);
        sxBrushLineToolDetail::takeFurtherValues(dab, target);
        if (lineCallback != nullptr)
            lineCallback->drawLineSegment(this, dab, previous, brush.get(), getMode() != SxBrushMode::paint);
        points.push_back(dab);
        unionDirtyRect(region, lineDabRectangle(dab));
        previous = dab;
    }
    lastPoint = previous;
}

void SxBrushLineTool::askForRender(const SxRect& region)
{
    if (lineCallback != nullptr && lineCallback->wantsStrokeRender())
        requestRegionRender(region);
}

//==============================================================================
void SxBrushLineTool::paintOver(juce::Graphics& g, const SxRect& imageArea)
{
    // The cast gives null when there is no document or it is no SxCanvasView, so the owner can
    // receive a null canvas.
    if (lineCallback != nullptr)
        lineCallback->paintOverlay(this, g, dynamic_cast<SxCanvasView*>(getDocument()));
    drawBrushCursor(g, imageArea);
}

void SxBrushLineTool::documentMouseDown(const juce::MouseEvent& event)
{
    // Set even when the press goes to a pinch; documentMouseUp looks at twoFinger before it looks
    // at these flags.
    strokeStarted = true;
    strokeMoved = false;
    if (pressGoesToPinch(event))
        return;

    const SxPoint pressed = toStrokePoint(event);
    // Has to come before the rectangle is taken, since a rebuilt brush can have another stamp
    // width.
    if (fitBrushToZoom(pressed.weight))
        updateCursor();

    lastPoint = pressed;
    points.clear();
    dirtyRect = lineDabRectangle(lastPoint);
    askForRender(dirtyRect);
}

void SxBrushLineTool::documentMouseDrag(const juce::MouseEvent& event)
{
    if (touchCount() != 1 || twoFinger)
    {
        SxTool::documentMouseDrag(event);
        return;
    }

    repaintCursorAround(event.getPosition());

    const SxPoint current = toStrokePoint(event);
    SxRect region = lineDabRectangle(current);
    if (sxBrushLineToolDetail::distanceBetween(lastPoint, current) >= dabSpacing())
    {
        if (strokeMoved)
            reportDabsTowards(current, region);
        else
        {
            // Only the press is reported here and lastPoint stays on it, so the distance is not
            // lost. With a spacing of 10, a first drag from 0 to 35 reports the dab at 0, and a
            // next one to 37 reports 10, 20 and 30.
            reportDot(lastPoint);
            // The first dab lies at the press, possibly outside the pointer's rectangle.
            unionDirtyRect(region, lineDabRectangle(lastPoint));
        }
        unionDirtyRect(dirtyRect, region);
        strokeMoved = true;
    }
    else if (strokeStarted && ! strokeMoved)
    {
        // Pressing harder before the first dab makes that dab stronger.
        lastPoint.weight = std::max(lastPoint.weight, current.weight);
        sxBrushLineToolDetail::takeFurtherValues(lastPoint, current);
    }
    askForRender(region);
}

void SxBrushLineTool::documentMouseUp(const juce::MouseEvent& event)
{
    const bool wasStarted = strokeStarted, wasMoved = strokeMoved;
    strokeStarted = strokeMoved = false;

    auto* canvas = getDocument();
    // Without a document this counts 0, where touchCount() would answer 1, so the release still
    // ends the stroke.
    const int touches = canvas != nullptr ? (int) canvas->getPointerSources().size() : 0;
    if (touches > 0 || twoFinger)
    {
        if (touches == 1)
            SxTool::documentMouseUp(event);
    }
    else if (wasStarted || wasMoved)
    {
        const auto released = toStrokePoint(event);
        // Only the position comes from the release; the weight stays the one gathered before it.
        // After a moved stroke this point just widens the rectangles and adds no dab.
        lastPoint.x = released.x;
        lastPoint.y = released.y;
        if (! wasMoved)
            reportDot(lastPoint);
        const auto rect = lineDabRectangle(lastPoint);
        unionDirtyRect(dirtyRect, rect);
        if (lineCallback != nullptr)
            lineCallback->strokeCompleted(this, points);
        askForRender(rect);
    }

    // Held until the last finger is up, so the finger left over from a pinch does not start
    // drawing.
    if (touches == 0)
        twoFinger = false;
}

//==============================================================================
void SxBrushLineTool::beginStroke(int x, int y)
{
    strokeStarted = true;
    strokeMoved = false;
    lastPoint = toImagePoint((float) x, (float) y);
    points.clear();
    // Unlike a mouse press, this reports at once, so the first extendStroke can already lay dabs
    // onwards from here.
    reportDot(lastPoint);
    dirtyRect = lineDabRectangle(lastPoint);
    askForRender(dirtyRect);
}

void SxBrushLineTool::extendStroke(int x, int y)
{
    repaintCursorAround({ x, y });
    const SxPoint target = toImagePoint((float) x, (float) y);
    SxRect region = lineDabRectangle(target);
    if (sxBrushLineToolDetail::distanceBetween(lastPoint, target) >= dabSpacing())
    {
        reportDabsTowards(target, region);
        unionDirtyRect(dirtyRect, region);
        strokeMoved = true;
    }
    askForRender(region);
}

void SxBrushLineTool::endStroke(int x, int y)
{
    strokeStarted = strokeMoved = false;
    // The end point enlarges the rectangles but is not added to the list, which strokeCompleted
    // receives as it stands.
    lastPoint = toImagePoint((float) x, (float) y);
    const auto rect = lineDabRectangle(lastPoint);
    unionDirtyRect(dirtyRect, rect);
    if (lineCallback != nullptr)
        lineCallback->strokeCompleted(this, points);
    askForRender(rect);

    auto* canvas = getDocument();
    if (canvas == nullptr || canvas->getPointerSources().empty())
        twoFinger = false;
}
