/*
 * Draws, selects, moves and deletes straight segments in a list that the owner holds and the tool
 * fetches anew for each operation. A press sets dragMode from the hit test, drag steps edit the
 * list in place according to it, and the release reports to the owner before documentMouseUp
 * resets the mode. selectedIndex can outlive the segment it named, so it is checked through
 * validSelection before it is used on the list. A press and release that hit no segment and draw
 * none toggle paused, during which presses and drags edit nothing.
 */
#include "SxSegmentTool.h"

#include "tools/SxSegmentHitTest.h"

#include <cmath>

namespace
{
    // View pixels the repaint area reaches beyond a segment: the knobs and the
    // delete button, and a margin.
    constexpr int segmentButtonReach = 22;
    constexpr int segmentRepaintMargin = 5;
    constexpr float segmentKnobDiameter = 10.0f;

    juce::Colour segmentShade(int alpha)
    {
        return juce::Colour((juce::uint8) 40, (juce::uint8) 40, (juce::uint8) 40, (juce::uint8) alpha);
    }

    juce::Colour segmentWhite(int alpha)
    {
        return juce::Colour((juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) alpha);
    }
}

SxSegmentTool::SxSegmentTool(const juce::String& componentName, const juce::Image& normal, const juce::Image& over,
                             const juce::Image& down, SxSegmentToolCallback* segmentOwner, CanvasToolFrame& frame)
    : SxHandleTool(componentName, normal, over, down, frame), owner(segmentOwner)
{
}

SxSegmentTool::~SxSegmentTool() = default;

SxSegmentList* SxSegmentTool::getSegments() const { return owner != nullptr ? owner->getSegments() : nullptr; }

int SxSegmentTool::validSelection() const
{
    // Answers -1 for a missing owner or list and for an index out of range; selectedIndex itself
    // is not corrected.
    auto* list = getSegments();
    return list != nullptr && selectedIndex >= 0 && selectedIndex < (int) list->size() ? selectedIndex : -1;
}

SxPoint SxSegmentTool::imagePointOf(const juce::MouseEvent& event) const
{
    const auto position = event.getPosition();
    return toImage(SxPoint((float) position.x, (float) position.y, 1.0f));
}

juce::Rectangle<int> SxSegmentTool::viewArea(const SxPoint& a, const SxPoint& b) const
{
    const SxPoint va = toView(a), vb = toView(b);
    // An empty rectangle drops out of the union that dragWithOnePointer builds.
    if (! va.isFinite() || ! vb.isFinite())
        return {};
    const auto box = juce::Rectangle<float>(juce::Point<float>(va.x, va.y), juce::Point<float>(vb.x, vb.y))
                         .getSmallestIntegerContainer();
    // Ends at view (100, 50) and (40, 90) span 40 to 100 by 50 to 90; with 22 + 5 on every side
    // that becomes 13 to 127 by 23 to 117.
    return box.expanded(segmentButtonReach + segmentRepaintMargin);
}

//==============================================================================
void SxSegmentTool::selectSegment(int index)
{
    // Stored before the owner is told, so a callback that asks the tool already meets the new
    // selection. An index of -1 means none.
    selectedIndex = index;
    if (owner != nullptr)
        owner->segmentSelected(index);
}

void SxSegmentTool::notifySegmentsChanged()
{
    // The owner may have shrunk its list since the selection was made.
    if (owner != nullptr)
        owner->segmentsChanged(validSelection());
}

void SxSegmentTool::addSegment(const SxPoint& pt1, const SxPoint& pt2)
{
    auto* list = getSegments();
    if (list == nullptr)
        return;
    // Growing the list may move its segments, so no reference into it may be kept across this
    // call.
    list->emplace_back(pt1, pt2);
    list->back().updateDirection();
    selectedIndex = (int) list->size() - 1;
    notifySegmentsChanged();
    repaintDocument();
}

bool SxSegmentTool::eraseSelection()
{
    auto* list = getSegments();
    const int index = validSelection();
    if (index < 0)
        return false;
    // selectedIndex now names the following segment or none, so every caller must set it next.
    list->erase(list->begin() + index);
    return true;
}

void SxSegmentTool::deleteSelectedSegment()
{
    if (! eraseSelection())
        return;
    // The last remaining segment becomes the selection, or -1 when the list is empty: deleting
    // index 0 of three selects index 1. The owner hears this only through segmentsChanged.
    selectedIndex = (int) getSegments()->size() - 1;
    notifySegmentsChanged();
    repaintDocument();
}

void SxSegmentTool::eraseSelectedAndSelectLast()
{
    if (! eraseSelection())
        return;
    // Unlike deleteSelectedSegment, this also announces the new selection, ahead of the change,
    // and leaves the repaint to the caller.
    selectSegment((int) getSegments()->size() - 1);
    notifySegmentsChanged();
}

//==============================================================================
void SxSegmentTool::setActive(bool shouldBeActive)
{
    SxHandleTool::setActive(shouldBeActive);
    if (! shouldBeActive)
        return;
    // A selection that is still valid survives; otherwise the last segment is taken without
    // telling the owner.
    if (auto* list = getSegments(); list != nullptr && validSelection() < 0)
        selectedIndex = (int) list->size() - 1;
    paused = false;
}

bool SxSegmentTool::keyPressed(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if ((code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey) && validSelection() >= 0)
    {
        eraseSelectedAndSelectLast();
        repaintDocument();
    }
    // Other listeners still get the key.
    return false;
}

bool SxSegmentTool::keyStateChanged(bool) { return false; }

//==============================================================================
void SxSegmentTool::paintOver(juce::Graphics& g, const SxRect&)
{
    auto* list = getSegments();
    if (list == nullptr || getDocument() == nullptr)
        return;
    if (! paintWhileRendering && canvasFrame.isPreviewRendering())
        return;
    if (paused && hideWhilePaused)
        return;

    for (const auto& segment : *list)
    {
        const SxPoint a = toView(segment.mPt1), b = toView(segment.mPt2);
        // The dark line of 3 under the white one of 1 leaves a dark pixel on either side, which
        // keeps the segment visible on light and dark images.
        g.setColour(segmentShade(100));
        g.drawLine(a.x, a.y, b.x, b.y, 3.0f);
        g.setColour(segmentWhite(155));
        g.drawLine(a.x, a.y, b.x, b.y, 1.0f);
    }

    const int index = validSelection();
    if (index < 0)
        return;
    const SxSegment& selected = (*list)[(size_t) index];
    const SxPoint m = toView(segmentMidpoint(selected));
    const float r = segmentKnobDiameter / 2.0f;
    // The ends are painted after the midpoint and cover it on a short segment, matching
    // hitTestSegmentHandles, which prefers them too.
    for (const SxPoint& knob : { m, toView(selected.mPt1), toView(selected.mPt2) })
    {
        g.setColour(segmentWhite(230));
        g.fillEllipse(knob.x - r, knob.y - r, segmentKnobDiameter, segmentKnobDiameter);
        g.setColour(segmentShade(75));
        g.drawEllipse(knob.x - r, knob.y - r, segmentKnobDiameter, segmentKnobDiameter, 2.0f);
    }
    if (! dragging)
    {
        const juce::Image close = floatingButtonImage(deleteButton);
        if (close.isValid())
        {
            // Images are drawn at the current opacity, which the last knob colour left at 75 of
            // 255.
            g.setOpacity(1.0f);
            g.drawImage(close, segmentDeleteButtonArea(m));
        }
    }
}

//==============================================================================
void SxSegmentTool::pressWithOnePointer(const juce::MouseEvent& event)
{
    // segmentNothing stands for a press that has hit nothing so far; left unchanged until the
    // release, it toggles paused.
    dragMode = segmentNothing;
    dragging = false;
    auto* list = getSegments();
    const float zoom = usableZoom();
    const SxPoint p = imagePointOf(event);
    if (list == nullptr || zoom <= 0.0f || ! p.isFinite())
    {
        // With this mode the release does nothing, whereas segmentNothing would toggle paused.
        dragMode = segmentReleased;
        return;
    }
    pressPoint = lastDragPoint = p;
    // The mode stays segmentNothing, so the release of this press ends the pause.
    if (paused)
        return;

    const float r = pickRadius();
    if (const int index = validSelection(); index >= 0)
    {
        selectedCopy = (*list)[(size_t) index];
        const auto position = event.getPosition();
        const SxPoint view((float) position.x, (float) position.y, 1.0f);
        // The selected segment is tried before the list, so its body reach wins over another
        // segment close by.
        switch (hitTestSelectedSegment(selectedCopy, p, r, toView(segmentMidpoint(selectedCopy)), view))
        {
            case SxSegmentPart::deleteButton: dragMode = segmentDeleteButton; break;
            case SxSegmentPart::firstEnd: dragMode = segmentFirstEnd; break;
            case SxSegmentPart::secondEnd: dragMode = segmentSecondEnd; break;
            case SxSegmentPart::body: dragMode = segmentWhole; break;
            case SxSegmentPart::nothing: break;
        }
    }

    if (dragMode == segmentNothing)
    {
        const int near = findSegmentNear(*list, p, r);
        if (near >= 0)
        {
            selectSegment(near);
            // This press only selects: no drag branch handles the mode, and moving the segment
            // takes a second press.
            dragMode = segmentSelectedAnother;
        }
    }
    repaintDocument();
}

void SxSegmentTool::documentMouseDrag(const juce::MouseEvent& event)
{
    // dragging stays false, so the button remains painted, and the release deletes wherever the
    // pointer has gone.
    if (dragMode == segmentDeleteButton)
        return;
    dragging = true;
    SxHandleTool::documentMouseDrag(event);
}

void SxSegmentTool::dragWithOnePointer(const juce::MouseEvent& event)
{
    auto* canvas = getDocument();
    auto* list = getSegments();
    const SxPoint c = imagePointOf(event);
    if (list == nullptr || ! c.isFinite())
        return;

    int index = validSelection();
    // Taken before the edit, so that the old position is repainted too. When a new segment is
    // about to be drawn, this is the former selection, which loses its knobs.
    juce::Rectangle<int> area = index >= 0 ? viewArea((*list)[(size_t) index].mPt1, (*list)[(size_t) index].mPt2)
                                           : viewArea(pressPoint, c);
    // The grabbed segment is gone if the owner has shortened its list during the drag.
    if (dragMode != segmentNothing && index < 0)
        return;

    if (! paused)
    {
        if (dragMode == segmentNothing)
        {
            // The threshold keeps a slightly shaky click from leaving a tiny segment behind.
            if (pointDistance(c, pressPoint) > newSegmentDistance)
            {
                // The owner hears of this selection with the change at the release.
                list->emplace_back(pressPoint, c);
                list->back().updateDirection();
                selectedIndex = index = (int) list->size() - 1;
                // From here on the drag pulls the second end of the new segment, and the release
                // reports a change instead of toggling paused.
                dragMode = segmentSecondEnd;
            }
        }
        else if (dragMode == segmentFirstEnd || dragMode == segmentSecondEnd)
        {
            auto& segment = (*list)[(size_t) index];
            // Position, weight and further values.
            (dragMode == segmentFirstEnd ? segment.mPt1 : segment.mPt2) = c;
            segment.updateDirection();
        }
        else if (dragMode == segmentWhole)
        {
            auto& segment = (*list)[(size_t) index];
            // Moves by the difference to the previous step: after a press at (10, 10), a step to
            // (14, 12) shifts by (4, 2) and the next to (15, 12) by (1, 0). lastDragPoint must
            // therefore advance with every step.
            const float dx = c.x - lastDragPoint.x, dy = c.y - lastDragPoint.y;
            segment.mPt1.x += dx;
            segment.mPt1.y += dy;
            segment.mPt2.x += dx;
            segment.mPt2.y += dy;
            segment.updateDirection();
        }
    }

    if (index >= 0)
    {
        // The union holds the segment's places before and after the edit, so no remains of the old
        // line stay on the canvas.
        area = area.getUnion(viewArea((*list)[(size_t) index].mPt1, (*list)[(size_t) index].mPt2));
        lastDragPoint = c;
        canvas->repaint(area.getIntersection(canvas->getLocalBounds()));
    }
}

void SxSegmentTool::releaseWithOnePointer(const juce::MouseEvent& event)
{
    const SxPoint released = imagePointOf(event);
    switch (dragMode)
    {
        case segmentNothing: paused = ! paused; break;
        case segmentFirstEnd:
        case segmentSecondEnd: notifySegmentsChanged(); break;
        case segmentWhole:
            // Measured straight from press to release, so a drag that returns to its start is not
            // reported.
            if (released.isFinite() && pointDistance(released, pressPoint) >= wholeMoveDistance)
                notifySegmentsChanged();
            break;
        case segmentDeleteButton: eraseSelectedAndSelectLast(); break;
        default: break;
    }
}

void SxSegmentTool::documentMouseUp(const juce::MouseEvent& event)
{
    if (getDocument() == nullptr)
        return;
    // The base call must come before the reset, because releaseWithOnePointer still reads
    // dragMode. The repaint comes last, when dragging is false and the delete button shows again.
    SxHandleTool::documentMouseUp(event);
    dragMode = segmentReleased;
    dragging = false;
    repaintDocument();
}
