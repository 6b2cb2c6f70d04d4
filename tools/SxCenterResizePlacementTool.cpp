/*
 * Turns one-pointer presses, drags and arrow keys into moves, uniform scales and turns of a single
 * placement, and reports them to the callback. A press picks the mode and records the starting
 * values, the drag works from them, and the release, or a timed call after the last arrow key,
 * reports the result as final. The placements belong to the callback's owner and can vanish
 * between events, so current is looked up in the list again before an edit. pressCopy and
 * lastReportedCopy hold the earlier states that the reports are measured against.
 */
#include "SxCenterResizePlacementTool.h"

#include "core/SxImageRgbaBytes.h"
#include "layers/LayerCallback.h"
#include "tools/SxBrushTool.h"

#include <algorithm>
#include <cmath>

namespace
{
    // View pixels the repaint area grows by on every side.
    constexpr float centreResizeRepaintMargin = 25.0f;
    // Steps are counted since the last key release: the first 20 move the centre by 1 and later
    // ones by 5, so 22 key events in a row move it 20 + 2 * 5 = 30.
    constexpr int centreResizeFineSteps = 20;
    constexpr float centreResizeFineStep = 1.0f;
    constexpr float centreResizeCoarseStep = 5.0f;

    // Measured from the +y axis toward +x, as the orientation.
    float pointerAngleAbout(const SxPoint& p, const SxPoint& centre) noexcept
    {
        return std::atan2(p.x - centre.x, p.y - centre.y);
    }

    bool isArrowKey(int code) noexcept
    {
        return code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey || code == juce::KeyPress::upKey
               || code == juce::KeyPress::downKey;
    }
}

SxCenterResizePlacementTool::SxCenterResizePlacementTool(const juce::String& componentName, const juce::Image& normal,
                                                         const juce::Image& over, const juce::Image& down,
                                                         CanvasToolFrame& frame)
    : SxPlacementTool(componentName, normal, over, down, frame)
{
}

SxCenterResizePlacementTool::~SxCenterResizePlacementTool() = default;

void SxCenterResizePlacementTool::centreResizeSpareHook() {}

bool SxCenterResizePlacementTool::leftToBase() { return multiSelect && getSelectedPlacements().size() >= 2; }

SxPlacement* SxCenterResizePlacementTool::listedCurrent()
{
    if (current == nullptr)
        return nullptr;
    // The owner may have removed the placement since the last event, so the stored pointer is only
    // compared with the list entries here, not dereferenced.
    const auto list = listPlacements();
    if (std::find(list.begin(), list.end(), current) == list.end())
        current = nullptr;
    return current;
}

SxPoint SxCenterResizePlacementTool::viewToImage(const juce::MouseEvent& event) const
{
    const auto position = event.getPosition();
    return toImage(SxPoint((float) position.x, (float) position.y, 1.0f));
}

SxRect SxCenterResizePlacementTool::grownByViewMargin(SxRect rect) const
{
    const float s = usableZoom();
    // An empty or all-zero rectangle comes back unchanged, since growing it would turn nothing
    // into an area to redraw.
    const bool allZero = rect.left == 0.0f && rect.top == 0.0f && rect.right == 0.0f && rect.bottom == 0.0f;
    if (s <= 0.0f || rect == SxRect::emptyStart || allZero)
        return rect;
    // The margin is fixed on screen, so it is divided by the zoom: at zoom 0.5 the 25 view pixels
    // become 50 in the image.
    const float m = centreResizeRepaintMargin / s;
    return { rect.left - m, rect.top - m, rect.right + m, rect.bottom + m };
}

//==============================================================================
void SxCenterResizePlacementTool::setActive(bool shouldBeActive)
{
    const auto list = listPlacements();
    // An empty list clears current but leaves the selection as it is, because selectPlacement is
    // called only for a real placement.
    current = list.empty() ? nullptr : list.front();
    if (current != nullptr)
        selectPlacement(current, false);
    SxPlacementTool::setActive(shouldBeActive);
}

void SxCenterResizePlacementTool::paintRotationHandle(juce::Graphics&, const SxRect&, SxPlacement*) {}
void SxCenterResizePlacementTool::paintEdgeKnobs(juce::Graphics&, const SxRect&, SxPlacement*) {}

//==============================================================================
// Rendering

void SxCenterResizePlacementTool::renderOrRepaintArea(const SxRect& imageRect)
{
    if (imageRect == SxRect::emptyStart || ! imageRect.isFinite())
        return;
    // Without a callback, or with one that wants live renders, the area is rendered again;
    // otherwise only the matching part of the canvas component is repainted.
    if (callback == nullptr || callback->wantsLiveRender(this))
    {
        canvasFrame.renderRegion(imageRect, true);
        return;
    }
    if (auto* canvas = getDocument())
    {
        const SxRect v = canvas->imageToViewRect(imageRect);
        if (v.isFinite())
            canvas->repaint(juce::Rectangle<float>::leftTopRightBottom(v.left, v.top, v.right + 1.0f, v.bottom + 1.0f)
                                .getSmallestIntegerContainer()
                                .getIntersection(canvas->getLocalBounds()));
    }
}

//==============================================================================
// Press

void SxCenterResizePlacementTool::pressWithOnePointer(const juce::MouseEvent& event)
{
    if (leftToBase())
    {
        SxPlacementTool::pressWithOnePointer(event);
        return;
    }

    // Cleared first, so that a press that returns early leaves no old mode for the next drag to
    // act on.
    centreDragMode = centreDragNone;
    nudging = false;
    const auto list = listPlacements();
    if (list.empty() || usableZoom() <= 0.0f)
        return;

    const SxPoint p = viewToImage(event);
    if (! p.isFinite())
        return;
    const auto position = event.getPosition();
    // The press is kept in both spaces: corners are matched in view pixels, which gives them the
    // same reach on screen at any zoom, while the inside test and the drag use image points.
    pressPointView = SxPoint((float) position.x, (float) position.y, 1.0f);
    pressPointImage = p;

    grabSelected(list, p);

    // The selected placement had the first chance in grabSelected, even where another one lies on
    // top. A press that lands elsewhere only changes the selection and leaves the mode at none, so
    // moving a newly selected placement takes a second press.
    if (centreDragMode == centreDragNone)
    {
        SxPlacement* hit = topPlacementAt(list, p);
        if (hit != nullptr)
        {
            selectPlacement(hit, false);
            current = hit;
            repaintDocument();
        }
        else if (toggleSelectionOnEmptyClick)
        {
            current = nullptr;
            selectPlacement(nullptr, false);
            repaintDocument();
        }
    }

    if (listedCurrent() != nullptr)
    {
        // The corners are refreshed before the copies are taken, so that the copies carry corners
        // matching their centre, size and orientation.
        current->updateCorners();
        pressCopy = lastReportedCopy = *current;
    }
}

// The first selected placement whose corner or inside the press hits.
void SxCenterResizePlacementTool::grabSelected(const SxPlacementList& list, const SxPoint& p)
{
    auto* canvas = getDocument();
    for (auto* placement : list)
    {
        if (! placement->selected || ! isUsablePlacement(*placement))
            continue;
        placement->updateCorners();
        current = placement;
        pressCopy = lastReportedCopy = *placement;

        bool nearCorner = false;
        for (const auto& corner : placement->corners)
            nearCorner = nearCorner
                         || pointDistance(canvas->imageToViewPoint(corner), pressPointView) < handleTolerance;

        // Corners come before the inside test because their reach overlaps the inside: a press
        // just within a corner scales and turns instead of moving.
        if (nearCorner)
        {
            centreDragMode = centreDragScaleTurn;
            grabPoint = p;
            pointerAngleAtPress = pointerAngleAbout(p, placement->centre);
            // The turn is measured from the press and the scale from step to step, so the two
            // angles stay fixed during the drag while this distance moves on with each accepted
            // size change.
            lastCentreDistance = pointDistance(p, placement->centre);
            angleAtPress = (float) placement->orientation;
            return;
        }
        if (placement->containsPoint(p))
        {
            centreDragMode = centreDragMove;
            // The offset keeps the placement from jumping to the pointer: a press at (110, 55) on
            // a centre at (100, 50) stores (10, 5), and a drag to (130, 60) then puts the centre
            // at (120, 55).
            grabPoint = SxPoint(p.x - placement->centre.x, p.y - placement->centre.y, 1.0f);
            return;
        }
    }
}

//==============================================================================
// Drag

void SxCenterResizePlacementTool::dragWithOnePointer(const juce::MouseEvent& event)
{
    if (leftToBase())
    {
        SxPlacementTool::dragWithOnePointer(event);
        return;
    }
    if (centreDragMode == centreDragNone || usableZoom() <= 0.0f || listedCurrent() == nullptr
        || ! isUsablePlacement(*current))
        return;

    const SxPoint q = viewToImage(event);
    if (! q.isFinite())
        return;

    const SxRect area = changePlacementArea(*current, [&] {
        if (centreDragMode == centreDragMove)
            moveCurrent(q);
        else
            scaleTurnCurrent(q, event.mods.isShiftDown());
    });
    // Reported before the area is redrawn, so that with liveUpdates on the callback has been told
    // of the new geometry when the render is requested.
    reportStep();
    renderOrRepaintArea(grownByViewMargin(area));
}

void SxCenterResizePlacementTool::moveCurrent(const SxPoint& q)
{
    const SxPoint centre(q.x - grabPoint.x, q.y - grabPoint.y, 1.0f);
    // A refused step leaves the centre at its last accepted place. Later steps are worked out from
    // the pointer and the offset alone, so the placement catches up once the pointer comes back.
    if (! keepCentreInImage || ! leavesShownImage(centre))
        current->centre = centre;
}

void SxCenterResizePlacementTool::scaleTurnCurrent(const SxPoint& q, bool shift)
{
    const float angle = pointerAngleAbout(q, current->centre);
    const float d = pointDistance(q, current->centre);

    // A step onto the centre, or one that would shrink the larger side below
    // three handle widths, leaves the size and the distance it is measured
    // against as they were.
    if (std::isfinite(d) && d > 0.0f && lastCentreDistance > 0.0f)
    {
        const float ratio = d / lastCentreDistance;
        // The handle width in image units, cut to a whole number: a tolerance of 12 at zoom 0.5
        // gives 24, so a shrink that leaves the larger side under 72 is refused. Growing passes
        // even for a placement already below that limit.
        const float minimum = (float) (int) (handleTolerance / usableZoom());
        const float largerSide = std::max(current->size.x, current->size.y);
        if (! (ratio < 1.0f && 3.0f * minimum > largerSide * ratio))
        {
            // One factor for both sides keeps the proportions: a distance going from 50 to 60
            // gives 1.2 and turns 100 x 40 into 120 x 48.
            current->size.x *= ratio;
            current->size.y *= ratio;
            lastCentreDistance = d;
        }
    }
    // The pointer's turn since the press is added to the orientation at the press: with 0.2 there
    // and a pointer angle going from 1.0 to 1.3, the result is 0.2 - (1.0 - 1.3) = 0.5. Letting go
    // of Shift in mid-drag therefore applies the whole turn at once.
    if (! shift)
        current->orientation = angleAtPress - (pointerAngleAtPress - angle);
}

void SxCenterResizePlacementTool::reportStep()
{
    if (liveUpdates && callback != nullptr)
        callback->placementChanged(this, current, lastReportedCopy, false);
    // During a drag the copy follows the placement whether or not a report went out; the release
    // uses pressCopy instead, so the final report spans the whole drag.
    lastReportedCopy = *current;
}

//==============================================================================
// Release

void SxCenterResizePlacementTool::documentMouseUp(const juce::MouseEvent& event)
{
    if (getDocument() == nullptr)
        return;
    SxPlacementTool::documentMouseUp(event);
    // Cleared only after the base handling, because releaseWithOnePointer reads the mode to decide
    // whether there is a drag to report.
    centreDragMode = centreDragNone;
}

void SxCenterResizePlacementTool::releaseWithOnePointer(const juce::MouseEvent& event)
{
    if (leftToBase())
    {
        SxPlacementTool::releaseWithOnePointer(event);
    }
    else if (centreDragMode != centreDragNone && listedCurrent() != nullptr)
    {
        current->updateCorners();
        // A grab without any movement is reported too; the callback can compare the placement with
        // pressCopy.
        if (callback != nullptr)
            callback->placementChanged(this, current, pressCopy, true);
        renderWholeImage(false);
        repaintDocument();
    }
}

//==============================================================================
// Keys

bool SxCenterResizePlacementTool::keyPressed(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
    {
        // The owner may free current: the burst is reported first.
        if (nudging || finalNudgeReport.isPending())
            finalNudgeReport.runNow();
        if (callback != nullptr)
            callback->deleteSelected(this);
        // Called for its side effect: if the deletion took the placement out of the list, current
        // becomes null.
        listedCurrent();
        return false;
    }
    if (! isArrowKey(code))
        return false;
    if (usableZoom() > 0.0f && listedCurrent() != nullptr && isUsablePlacement(*current))
        nudgeCurrent(code);
    // An arrow key counts as used even when there is nothing to nudge, so it does not travel on to
    // other key handlers.
    return true;
}

void SxCenterResizePlacementTool::nudgeCurrent(int keyCode)
{
    nudgeCount += 1;
    const float step = nudgeCount <= centreResizeFineSteps ? centreResizeFineStep : centreResizeCoarseStep;
    // Only the first nudge of a burst takes the copies. Without liveUpdates lastReportedCopy then
    // keeps the state from before the burst, which reportBurst sends along.
    if (! nudging)
        pressCopy = lastReportedCopy = *current;

    current->updateCorners();
    SxRect area = grownByViewMargin(current->getBoundingRect());
    if (keyCode == juce::KeyPress::rightKey)
        current->centre.x += step;
    else if (keyCode == juce::KeyPress::leftKey)
        current->centre.x -= step;
    else if (keyCode == juce::KeyPress::upKey)
        current->centre.y -= step;
    else
        current->centre.y += step;
    current->updateCorners();
    // The area joins the bounds before and after the step, so the old place is redrawn along with
    // the new one.
    unionDirtyRect(area, grownByViewMargin(current->getBoundingRect()));

    if (liveUpdates)
        reportStep();
    renderOrRepaintArea(area);
    // A further nudge cancels the waiting final report, so taps in quick succession merge: with
    // releases at 0 and 800 ms, one report follows at about 2300 ms.
    finalNudgeReport.stop();
    nudging = true;
}

bool SxCenterResizePlacementTool::keyStateChanged(bool isKeyDown)
{
    if (isKeyDown || ! nudging)
        return false;
    // The next arrow key starts with fine steps again, even while the burst is still open.
    nudgeCount = 0;
    finalNudgeReport.start(finalNudgeReportMs);
    return true;
}

void SxCenterResizePlacementTool::reportBurst()
{
    // Ended before the lookup, so that a placement removed during the wait closes the burst
    // without a report.
    nudging = false;
    if (listedCurrent() == nullptr)
        return;
    if (callback != nullptr)
        callback->placementChanged(this, current, lastReportedCopy, true);
    lastReportedCopy = *current;
}
