/*
 * Lets the user select, move, turn, scale and nudge the placements that the callback lists. A
 * press chooses dragMode and records the starting state, drag steps change the placements in
 * place, and the release reports the whole change against the state at the press. With two or more
 * selected, groupFrame is what the pointer drags, and each step is carried over to the members.
 * Placements live in image coordinates, while hit distances and margins are view pixels. The list
 * is fetched anew for each event, so pointers kept between events have to be checked against it
 * before use.
 */
#include "SxPlacementTool.h"

#include "core/SxImageRgbaBytes.h"
#include "layers/LayerCallback.h"
#include "tools/SxBrushTool.h"
#include "ui/kit/SxInterfaceArt.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
    // Margins and offsets here are view pixels. grownForView turns the margins into image units,
    // so the repainted border stays equally wide on screen at any zoom.
    constexpr float singleRenderMargin = 50.0f;
    constexpr float groupRenderMargin = 95.0f;
    constexpr float hoverRepaintMargin = 5.0f;
    constexpr float buttonOffset = 24.0f;
    constexpr float minimumCentreSpan = 50.0f;

    // The empty-canvas toggle remembers the placement it deselected; one
    // value serves every placement tool, as they edit one owner's list at a time.
    constexpr int noRememberedIndex = INT_MIN;
    // INT_MIN rather than -1 marks the unset state, because activeIndex is itself -1 when nothing
    // is active and that value can be stored here.
    int rememberedIndex = noRememberedIndex;

    SxPoint unitVector(const SxPoint& from, const SxPoint& to) noexcept
    {
        const float dx = to.x - from.x, dy = to.y - from.y;
        const float length = std::sqrt(dx * dx + dy * dy);
        // Written as a negation so that a NaN length is caught as well as zero. The zero direction
        // makes the buttons of a collapsed frame fall on its middle instead of at a NaN position.
        if (! (length > 0.0f))
            return { 0.0f, 0.0f, 1.0f };
        return { dx / length, dy / length, 1.0f };
    }

    // Exact comparison is intended: a placement that no drag step touched still holds the very
    // same values, and any real change, however small, has to be reported.
    bool samePlacement(const SxTransform& a, const SxTransform& b) noexcept
    {
        return a.centre.x == b.centre.x && a.centre.y == b.centre.y && a.size.x == b.size.x && a.size.y == b.size.y
               && a.orientation == b.orientation;
    }

    // Translates a drag mode to the handle number that dragHandle takes; the corners have 0 to 3,
    // the edges 4 to 7. Callers check isEdgeMode first, so they do not meet the -1.
    int edgeHandleForMode(int mode) noexcept
    {
        switch (mode)
        {
            case SxPlacementTool::dragTopEdge: return 4;
            case SxPlacementTool::dragBottomEdge: return 5;
            case SxPlacementTool::dragLeftEdge: return 6;
            case SxPlacementTool::dragRightEdge: return 7;
            default: return -1;
        }
    }

    // The corner modes double as indices into corners: pressGroupFrame stores a corner index
    // straight in dragMode. Renumbering them would break that and the range tests here.
    bool isCornerMode(int mode) noexcept { return mode >= 0 && mode <= 3; }
    bool isEdgeMode(int mode) noexcept { return mode >= 20 && mode <= 23; }
    bool isButtonMode(int mode) noexcept { return mode >= 100 && mode <= 102; }
}

// A placement with a NaN, an infinity or a size of zero or less is left out of hit tests, bounds
// and painting, so one bad entry cannot spoil the union rectangles or the conversions to whole
// pixels.
bool isUsablePlacement(const SxPlacement& placement) noexcept
{
    return placement.centre.isFinite() && std::isfinite(placement.orientation) && std::isfinite(placement.size.x)
           && std::isfinite(placement.size.y) && placement.size.x > 0.0f && placement.size.y > 0.0f;
}

//==============================================================================
SxPlacementTool::SxPlacementTool(const juce::String& componentName, const juce::Image& normal,
                                 const juce::Image& over, const juce::Image& down, CanvasToolFrame& frame)
    : SxHandleTool(componentName, normal, over, down, frame)
{
}

SxPlacementTool::~SxPlacementTool() = default;

void SxPlacementTool::renderWholeImage(bool quick)
{
    auto* layerCallback = canvasFrame.getFrameLayerCallback();
    SxImageRgbaBytes* image = layerCallback != nullptr ? layerCallback->getWorkingImage() : nullptr;
    // The layer callback's working image comes first; the image shown by the document serves only
    // when there is none.
    if (image == nullptr && getDocument() != nullptr)
        image = getDocument()->getShownImage();
    if (image != nullptr && image->isValid())
        canvasFrame.renderRegion(SxRect::forImage(image->width, image->height), quick);
}

SxPlacementList SxPlacementTool::listPlacements()
{
    // Without a callback the list is empty, and the pointer handlers and paintOver return early on
    // an empty list. The other methods dereference entries unchecked, so the callback must not
    // list a null.
    return callback != nullptr ? callback->getPlacements(this) : SxPlacementList();
}

SxPlacement* SxPlacementTool::topPlacementAt(const SxPlacementList& list, const SxPoint& imagePoint)
{
    // Runs from the back because the last entry counts as the topmost. The corners are refreshed
    // before the test, as the owner can change centre, size or orientation without updating them.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (isUsablePlacement(**it))
        {
            (*it)->updateCorners();
            if ((*it)->containsPoint(imagePoint))
                return *it;
        }
    return nullptr;
}

bool SxPlacementTool::leavesShownImage(const SxPoint& centre) const
{
    auto* canvas = getDocument();
    const auto* image = canvas != nullptr ? canvas->getShownImage() : nullptr;
    // The limits are not symmetrical: on an image 100 wide, a centre at x = 0 has left it and one
    // at x = 100 has not. Without a shown image nothing has left.
    return image != nullptr
           && (centre.x <= 0.0f || centre.x > (float) image->width || centre.y <= 0.0f
               || centre.y > (float) image->height);
}

bool SxPlacementTool::viewWithin(const SxPoint& viewA, const SxPoint& viewB, float tolerance) const
{
    // Measured in view pixels, so a handle is equally easy to grab at every zoom. A NaN distance
    // compares false and never counts as a hit.
    return pointDistance(viewA, viewB) < tolerance;
}

int SxPlacementTool::indexOf(const SxPlacementList& list, const SxPlacement* placement) const
{
    const auto found = std::find(list.begin(), list.end(), placement);
    return found == list.end() ? -1 : (int) (found - list.begin());
}

int SxPlacementTool::enabledButtonCount() const
{
    return (closeButtonEnabled ? 1 : 0) + (editButtonEnabled ? 1 : 0) + (cloneButtonEnabled ? 1 : 0);
}

// Converts the margin by the zoom: 50 view pixels at zoom 0.5 are 100 image units.
SxRect SxPlacementTool::grownForView(SxRect rect, float viewMargin) const
{
    const float s = usableZoom();
    const bool allZero = rect.left == 0.0f && rect.top == 0.0f && rect.right == 0.0f && rect.bottom == 0.0f;
    // The empty marker and an all-zero rectangle must come back unchanged. Grown, they would look
    // like a real area, and repaintImageRect and requestRender would no longer recognise that
    // there is nothing to do.
    if (s <= 0.0f || rect == SxRect::emptyStart || allZero)
        return rect;
    const float m = viewMargin / s;
    return { rect.left - m, rect.top - m, rect.right + m, rect.bottom + m };
}

//==============================================================================
// Frames, selection and bounds

void SxPlacementTool::fitGroupFrame(bool centredOnPixels)
{
    // Builds an upright frame around the selection, so a frame that was turned loses its angle
    // here. The selected flags have to be final before the call. The right and bottom bounds count
    // as part of the area: 10 to 19 gives a size of 10 and a centre of 14.5, or 14 when centred on
    // pixels.
    const SxRect u = getBoundsOfPlacements(getSelectedPlacements());
    const float centreShift = centredOnPixels ? 1.0f : 0.0f;
    groupFrame.size = SxPoint((float) (int) (u.right - u.left + 1.0f), (float) (int) (u.bottom - u.top + 1.0f), 1.0f);
    groupFrame.centre = SxPoint((u.left + u.right - centreShift) / 2.0f, (u.top + u.bottom - centreShift) / 2.0f, 1.0f);
    groupFrame.orientation = 0.0;
    groupFrame.updateCorners();
}

void SxPlacementTool::refitFrameAndRender()
{
    fitGroupFrame();
    // This local is the layer callback of the canvas frame and hides the placement callback that
    // the other methods reach by the same name.
    auto* callback = canvasFrame.getFrameLayerCallback();
    auto* working = callback != nullptr ? callback->getWorkingImage() : nullptr;
    // The rectangle names the last pixel, not the one after it: a width of 100 gives 0 to 99.
    if (working != nullptr)
        requestRender(SxRect(0.0f, 0.0f, (float) (working->width - 1), (float) (working->height - 1)), false);
}

void SxPlacementTool::selectPlacement(SxPlacement* placement, bool additive)
{
    // Reset first, so that clearing the selection does not leave the frame of the old group
    // behind.
    groupFrame = SxPlacement(SxPoint(0.0f, 0.0f), SxPoint(1.0f, 1.0f), 0.0);
    const auto list = listPlacements();
    if (placement == nullptr)
    {
        // A null placement clears the whole selection, additive or not. activeIndex stays as it is
        // on this path, which is why the callers that deselect set it to -1 themselves.
        for (auto* p : list)
            p->selected = false;
        if (callback != nullptr)
            callback->placementSelected(this, nullptr);
        return;
    }

    if (! additive)
        for (auto* p : list)
        {
            p->updateCorners();
            p->selected = false;
        }
    // An additive call toggles, so it can also deselect. activeIndex then still names the toggled
    // placement, and the callback still receives it.
    placement->selected = additive ? ! placement->selected : true;
    activeIndex = indexOf(list, placement);
    fitGroupFrame();
    if (callback != nullptr)
        callback->placementSelected(this, placement);
}

// The result keeps the list's order. dragGroup relies on that when it matches members to
// pressSnapshots by index.
SxPlacementList SxPlacementTool::getSelectedPlacements()
{
    SxPlacementList selected;
    for (auto* p : listPlacements())
        if (p != nullptr && p->selected)
            selected.push_back(p);
    return selected;
}

SxRect SxPlacementTool::getBoundsOfPlacements(SxPlacementList list)
{
    // Stays at the empty marker when nothing usable is in the list; callers test for that value
    // instead of an empty size.
    SxRect bounds = SxRect::emptyStart;
    for (auto* p : list)
    {
        if (p == nullptr || ! isUsablePlacement(*p))
            continue;
        const SxRect r = p->getBoundingRect();
        if (r.isFinite())
            unionDirtyRect(bounds, r);
    }
    return bounds;
}

// Tells whether a press would land on anything, so that a rubber band starts only on free canvas.
// The handles are measured from pressPointView, not from the argument, so the caller must store
// the press point first, as pressWithOnePointer does.
bool SxPlacementTool::hitTestPlacements(const SxPoint& imagePoint)
{
    const auto list = listPlacements();
    for (auto* p : list)
    {
        if (! isUsablePlacement(*p))
            continue;
        p->updateCorners();
        if (p->containsPoint(imagePoint))
            return true;
    }

    // Handles and buttons reach beyond the body of a placement, so they need their own tests once
    // no body was hit. They exist only for what is selected: the group frame from two on,
    // otherwise the single placement.
    const auto selected = getSelectedPlacements();
    auto near = [this](const SxPoint& imagePoint2) { return viewWithin(toView(imagePoint2), pressPointView, handleTolerance); };

    if (selected.size() >= 2)
    {
        groupFrame.updateCorners();
        for (int i = 0; i < 4; ++i)
            if (near(groupFrame.corners[i]))
                return true;
        if (closeButtonEnabled && viewWithin(getHandleButtonPosition(&groupFrame, closeButtonIndex), pressPointView,
                                             handleTolerance))
            return true;
        if (groupFrame.containsPoint(imagePoint))
            return true;
        if (groupEdgeHandles)
            for (int i = 4; i < 8; ++i)
                if (near(groupFrame.getHandlePoint(i)))
                    return true;
        return false;
    }

    if (selected.size() == 1 && isUsablePlacement(*selected.front()))
    {
        auto* p = selected.front();
        for (int i = 0; i < 4; ++i)
            if (near(p->corners[i]))
                return true;
        if (edgeHandles)
            for (int i = 4; i < 8; ++i)
                if (near(p->getHandlePoint(i)))
                    return true;
        // The loop counter is also passed on as the button number, so the order has to follow
        // closeButtonIndex, editButtonIndex and cloneButtonIndex. paintHandleButtons depends on
        // the same order.
        const bool enabled[3] = { closeButtonEnabled, editButtonEnabled, cloneButtonEnabled };
        for (int b = 0; b < 3; ++b)
            if (enabled[b] && viewWithin(getHandleButtonPosition(p, b), pressPointView, handleTolerance))
                return true;
        return p->containsPoint(imagePoint);
    }
    return false;
}

void SxPlacementTool::addObserver(SxPlacementObserver* observer)
{
    if (observer == nullptr)
        return;
    // Observers are asked in the order they were added, and duplicates are not filtered out. An
    // observer has a single owner field, so adding it to a second tool makes that one its owner.
    observers.push_back(observer);
    observer->owner = this;
}

SxPoint SxPlacementTool::getHandleButtonPosition(SxPlacement* placement, int button)
{
    if (placement == nullptr)
        return { 0.0f, 0.0f, 1.0f };
    placement->updateCorners();
    const SxPoint c0 = toView(placement->corners[0]), c2 = toView(placement->corners[2]),
                  c3 = toView(placement->corners[3]);
    // The buttons hang on the middle of the top edge, with u running along that edge and v down
    // the side, so they turn with the placement. For an upright top edge from (100, 50) to (200,
    // 50) in view pixels, edit is at (126, 50), clone at (150, 74) and close at (174, 50). When
    // close is the only enabled button it moves above the edge, to (150, 26).
    const SxPoint m = midPoint(c0, c2);
    const SxPoint u = unitVector(c0, c2), v = unitVector(c2, c3);
    auto offset = [&m](const SxPoint& direction, float amount)
    { return SxPoint(m.x + direction.x * amount, m.y + direction.y * amount, 1.0f); };

    switch (button)
    {
        case closeButtonIndex: return enabledButtonCount() == 1 ? offset(v, -buttonOffset) : offset(u, buttonOffset);
        case editButtonIndex: return offset(u, -buttonOffset);
        case cloneButtonIndex: return offset(v, buttonOffset);
        default: return { m.x, m.y, 1.0f };
    }
}

void SxPlacementTool::setActive(bool shouldBeActive)
{
    SxHandleTool::setActive(shouldBeActive);
    // The selected flags belong to the placements, which their owner can change while another tool
    // is in use, so the frame is fitted anew on activation.
    if (shouldBeActive)
        fitGroupFrame();
}

void SxPlacementTool::buttonClicked(juce::Button* button) { SxHandleTool::buttonClicked(button); }

//==============================================================================
// Rendering and repainting

void SxPlacementTool::requestRender(const SxRect& imageRect, bool quick)
{
    // Here the empty marker means that there is nothing to render, and a rectangle with NaN or
    // infinite sides never reaches the canvas frame.
    if (imageRect == SxRect::emptyStart || ! imageRect.isFinite())
        return;
    canvasFrame.renderRegion(imageRect, quick);
}

void SxPlacementTool::repaintImageRect(const SxRect& imageRect)
{
    auto* canvas = getDocument();
    if (canvas == nullptr || imageRect == SxRect::emptyStart || ! imageRect.isFinite())
        return;
    const SxRect v = canvas->imageToViewRect(imageRect);
    // Converting a float beyond the range of int is undefined in C++. Far outside the view, as at
    // an extreme zoom, the whole canvas is repainted instead of converting the sides.
    if (! v.isFinite() || std::abs(v.left) > 1.0e7f || std::abs(v.right) > 1.0e7f || std::abs(v.top) > 1.0e7f
        || std::abs(v.bottom) > 1.0e7f)
    {
        canvas->repaint();
        return;
    }
    canvas->repaint((int) v.left, (int) v.top, (int) (v.right - v.left + 1.0f), (int) (v.bottom - v.top + 1.0f));
}

void SxPlacementTool::renderOrRepaint(const SxRect& imageRect)
{
    // Without a callback to ask, drag steps render live.
    if (callback == nullptr || callback->wantsLiveRender(this))
        requestRender(imageRect, true);
    else
        repaintImageRect(imageRect);
}

//==============================================================================
// Hover

void SxPlacementTool::documentMouseMove(const juce::MouseEvent& event)
{
    const auto list = listPlacements();
    if (list.empty() || usableZoom() <= 0.0f)
        return;

    // Only a change of the placement under the pointer causes a repaint; moves within the same one
    // end at the comparison below.
    SxPlacement* found = topPlacementAt(list, toImage(viewPointOf(event)));
    if (found == hovered)
        return;
    SxRect area = SxRect::emptyStart;
    // The old hovered placement may have left the list since the last move. The search compares
    // addresses only, so the pointer is not followed until it is known to be listed.
    if (hovered != nullptr && indexOf(list, hovered) >= 0)
        unionDirtyRect(area, hovered->getBoundingRect());
    if (found != nullptr)
        unionDirtyRect(area, found->getBoundingRect());
    hovered = found;
    repaintImageRect(grownForView(area, hoverRepaintMargin));
}


//==============================================================================
// Press

void SxPlacementTool::documentMouseDown(const juce::MouseEvent& event)
{
    // Cleared before the base class takes the press. pressWithOnePointer can return early without
    // choosing a mode, and the mode of the last drag would then still be in force.
    dragMode = dragIdle;
    SxHandleTool::documentMouseDown(event);
}

void SxPlacementTool::pressWithOnePointer(const juce::MouseEvent& event)
{
    if (usableZoom() <= 0.0f)
        return;

    const auto list = listPlacements();
    if (list.empty())
        return;

    const auto position = event.getPosition();
    // Both points must be stored before hitTestPlacements and the press methods below, which read
    // them as members.
    pressPointView = SxPoint((float) position.x, (float) position.y, 1.0f);
    pressPointImage = toImage(pressPointView);

    if (rubberBandSelection && ! hitTestPlacements(pressPointImage))
    {
        // The selection is left alone until the release, which decides from the finished band and
        // the Ctrl key.
        dragMode = dragRubberBand;
        rubberBandStart = rubberBandEnd = pressPointImage;
        return;
    }

    const bool ctrl = event.mods.isCtrlDown();
    const auto selected = getSelectedPlacements();
    // With multiSelect on, two or more selected placements go to the group path, and so does Ctrl
    // with at least one selected. With nothing selected the single path is taken even with Ctrl
    // held.
    const bool singlePath = ! multiSelect || selected.empty() || (! ctrl && selected.size() == 1);
    if (singlePath)
    {
        pressSinglePath(list, pressPointView);
        // Still idle means that no handle or body of a selected placement was hit, so the press
        // may change the selection.
        if (dragMode == dragIdle)
            selectFromEmptyPress(list);
    }
    else if (! pressGroupFrame(ctrl))
    {
        pressFallback(list, ctrl);
    }
    // Comes last because the branches above can change the selection, and the snapshots have to
    // match it.
    takePressSnapshots();
}

// What the press grabs of a selected placement, in the order tried.
void SxPlacementTool::pressSinglePath(const SxPlacementList& list, const SxPoint& shownPoint)
{
    for (int i = (int) list.size() - 1; i >= 0; --i)
    {
        SxPlacement* p = list[(size_t) i];
        if (! p->selected || ! isUsablePlacement(*p))
            continue;
        // pressCopy stays fixed for the final report at the release, while lastReportedCopy moves
        // on with each drag step. They are taken before a handle is tried, as the drag may start
        // changing the placement with its first step.
        pressCopy = lastReportedCopy = *p;
        p->updateCorners();

        const SxPoint c = toView(p->centre);
        SxPoint corner[4];
        for (int k = 0; k < 4; ++k)
            corner[k] = toView(p->corners[k]);
        const SxPoint top = midPoint(corner[0], corner[2]), bottom = midPoint(corner[1], corner[3]),
                      left = midPoint(corner[0], corner[1]), right = midPoint(corner[2], corner[3]);
        const SxPoint b0 = getHandleButtonPosition(p, closeButtonIndex), b1 = getHandleButtonPosition(p, editButtonIndex),
                      b2 = getHandleButtonPosition(p, cloneButtonIndex);

        // The handles in the order tried; inside the placement it moves.
        const struct
        {
            bool shown;
            SxPoint view;
            float tolerance;
            int mode;
        } handles[] = { { true, c, handleTolerance, dragMove },
                        { closeButtonEnabled, b0, closeButtonCentreTolerance, dragCloseButton },
                        { true, corner[0], handleTolerance, dragTopLeftCorner },
                        { true, corner[2], handleTolerance, dragTopRightCorner },
                        { true, corner[3], handleTolerance, dragBottomRightCorner },
                        { true, corner[1], handleTolerance, dragBottomLeftCorner },
                        { edgeHandles, top, handleTolerance, dragTopEdge },
                        { edgeHandles, bottom, handleTolerance, dragBottomEdge },
                        { edgeHandles, left, handleTolerance, dragLeftEdge },
                        { edgeHandles, right, handleTolerance, dragRightEdge },
                        { closeButtonEnabled, b0, handleTolerance, dragCloseButton },
                        { editButtonEnabled, b1, handleTolerance, dragEditButton },
                        { cloneButtonEnabled, b2, handleTolerance, dragCloneButton } };
        int mode = dragIdle;
        // The first match wins, so the table order settles overlaps. The centre is first, which
        // keeps a placement movable when its handles crowd together. The close button is tried
        // before the corners with its own tolerance and after the edges with the general one; a
        // press that only the later entry accepts gives way to a corner or edge in reach.
        for (const auto& h : handles)
            if (h.shown && viewWithin(h.view, shownPoint, h.tolerance))
            {
                mode = h.mode;
                break;
            }
        if (mode == dragIdle && p->containsPoint(pressPointImage))
            mode = dragMove;

        angleAtPress = (float) p->orientation;
        // With x as the first argument, the angle is counted from the y axis, the convention of
        // the drag methods as well. It is measured in view pixels here and in image units during
        // the drag, which agree as long as the view only shifts and evenly scales the image.
        pointerAngleAtPress = std::atan2(shownPoint.x - c.x, shownPoint.y - c.y);
        // Keeps the placement from jumping to the pointer: with its centre at 100 and the press at
        // 104 the offset is -4, and a pointer at 150 puts the centre at 146.
        grabOffset = SxPoint(p->centre.x - pressPointImage.x, p->centre.y - pressPointImage.y, 1.0f);
        lastCentreDistance = pointDistance(pressPointImage, p->centre);
        if (mode != dragIdle)
        {
            dragMode = mode;
            activeIndex = i;
            return;
        }
    }
}

// A press that grabbed nothing selected selects what it hit (the next press
// drags it) or toggles the selection on empty canvas.
void SxPlacementTool::selectFromEmptyPress(const SxPlacementList& list)
{
    if (auto* p = topPlacementAt(list, pressPointImage))
    {
        // dragMode stays idle here, so moving the pointer during this same press only repaints.
        selectPlacement(p, false);
        pressCopy = lastReportedCopy = *p;
        repaintDocument();
        return;
    }

    if (! toggleSelectionOnEmptyClick)
        return;
    // Empty clicks alternate. With index 2 active, the first click stores 2 and deselects, and the
    // next one selects index 2 again. If the list has shrunk to two entries by then, index 0 is
    // taken instead.
    if (rememberedIndex == noRememberedIndex)
        rememberedIndex = activeIndex;
    if (activeIndex < 0 && ! list.empty())
    {
        const int index = rememberedIndex >= 0 && rememberedIndex < (int) list.size() ? rememberedIndex : 0;
        selectPlacement(list[(size_t) index], false);
        activeIndex = index;
    }
    else
    {
        rememberedIndex = activeIndex;
        // Set here because selectPlacement leaves activeIndex unchanged for a null placement;
        // without it the next empty click could not tell that nothing is active.
        activeIndex = -1;
        selectPlacement(nullptr, false);
    }
    repaintDocument();
}

// Two or more selected, or Ctrl held: the group frame, or a Ctrl toggle.
// False when the press falls through to the plain selection.
bool SxPlacementTool::pressGroupFrame(bool ctrl)
{
    const auto selected = getSelectedPlacements();
    if (ctrl)
    {
        // Ctrl looks only at placements already selected, and a hit deselects that one. Over an
        // unselected placement the method returns false, and pressFallback adds it to the
        // selection.
        for (auto* p : selected)
        {
            p->updateCorners();
            if (isUsablePlacement(*p) && p->containsPoint(pressPointImage))
            {
                selectPlacement(p, true);
                dragMode = dragIdle;
                return true;
            }
        }
        return false;
    }

    // These copies are made before the corners are refreshed, so dragGroup updates the corners of
    // both before it uses them.
    groupFrameAtPress = previousGroupFrame = groupFrame;
    groupFrame.updateCorners();
    SxPoint corner[4];
    float d[4];
    for (int k = 0; k < 4; ++k)
    {
        corner[k] = toView(groupFrame.corners[k]);
        d[k] = pointDistance(corner[k], pressPointView);
    }
    // The entries pair up with edgeModes by index, so the two arrays have to keep the same order.
    const SxPoint edges[4] = { midPoint(corner[0], corner[2]), midPoint(corner[1], corner[3]),
                               midPoint(corner[0], corner[1]), midPoint(corner[2], corner[3]) };
    const int edgeModes[4] = { dragTopEdge, dragBottomEdge, dragLeftEdge, dragRightEdge };
    const SxPoint b0 = getHandleButtonPosition(&groupFrame, closeButtonIndex);
    const float closeDistance = pointDistance(b0, pressPointView);

    const bool closeNear = closeButtonEnabled && closeDistance < handleTolerance;
    const bool cornerNear = std::any_of(d, d + 4, [](float v) { return v < handleTolerance; });
    const bool inside = groupFrame.containsPoint(pressPointImage);
    int nearEdge = -1;
    for (int k = 0; k < 4 && nearEdge < 0; ++k)
        if (viewWithin(edges[k], pressPointView, handleTolerance))
            nearEdge = k;
    // Deliberately broad: an edge counts here even when edge handles are switched off. The
    // branches below decide, and a press that none of them takes ends in false.
    if (! (closeNear || cornerNear || inside || nearEdge >= 0))
        return false;

    // On a small frame the centre competes with the corners.
    float nearest = std::min({ 5000.0f, d[0], d[2], d[1], d[3] });
    // When the frame's diagonal is under 50 view pixels, the corner areas can cover the whole
    // frame. With a diagonal of 40, a press 8 pixels from the centre and 12 from a corner then
    // moves the group instead of scaling it.
    if (pointDistance(corner[0], corner[3]) < minimumCentreSpan)
        nearest = std::min(nearest, pointDistance(toView(groupFrame.centre), pressPointView));
    // Comparing floats for equality works here, because nearest is a copy of one of the compared
    // values and no arithmetic is done on it.
    const bool cornerIsNearest = nearest == d[0] || nearest == d[1] || nearest == d[2] || nearest == d[3];

    if (closeButtonEnabled && closeDistance < groupCloseButtonCentreTolerance)
        dragMode = dragCloseButton;
    else if (cornerNear && cornerIsNearest)
    {
        // dragGroup compares its angles and distances with these values, so they are measured in
        // image units from the same centre.
        pointerAngleAtPress = std::atan2(pressPointImage.x - groupFrame.centre.x, pressPointImage.y - groupFrame.centre.y);
        lastCentreDistance = pointDistance(pressPointImage, groupFrame.centre);
        angleAtPress = (float) groupFrame.orientation;
        // Clockwise from the top left. The first corner within the tolerance is taken, even if a
        // later one is closer.
        static constexpr int cornerOrder[4] = { 0, 2, 3, 1 };
        for (int k : cornerOrder)
            if (d[k] < handleTolerance)
            {
                dragMode = k;
                break;
            }
    }
    else if (edgeHandles && groupEdgeHandles && nearEdge >= 0)
        dragMode = edgeModes[nearEdge];
    else if (closeNear)
        dragMode = dragCloseButton;
    else if (inside)
        dragMode = dragMove;
    else
        return false;
    return true;
}

void SxPlacementTool::pressFallback(const SxPlacementList& list, bool ctrl)
{
    // Reached when a press missed the group frame or Ctrl hit nothing selected. A hit placement
    // replaces the selection, or is toggled into it with Ctrl. A plain click on empty canvas
    // clears the selection, while a Ctrl click there keeps it.
    dragMode = dragIdle;
    if (auto* p = topPlacementAt(list, pressPointImage))
    {
        selectPlacement(p, ctrl);
        repaintDocument();
        return;
    }
    if (! ctrl && toggleSelectionOnEmptyClick)
    {
        activeIndex = -1;
        selectPlacement(nullptr, false);
        repaintDocument();
    }
}

void SxPlacementTool::takePressSnapshots()
{
    rubberBandStart = pressPointImage;
    // Keeps the geometry of each member at the press, in selection order. The edge drag of a group
    // starts from these instead of from the step before.
    pressSnapshots.clear();
    for (auto* p : getSelectedPlacements())
        pressSnapshots.push_back(static_cast<const SxTransform&>(*p));
}

//==============================================================================
// Drag

void SxPlacementTool::dragWithOnePointer(const juce::MouseEvent& event)
{
    if (usableZoom() <= 0.0f)
        return;

    const auto list = listPlacements();
    if (list.empty())
        return;

    // Uses the event's fractional position, unlike the press, which takes whole pixels, so slow
    // drags at a high zoom move in finer steps.
    const SxPoint p = toImage(SxPoint(event.position.x, event.position.y, 1.0f));
    if (dragMode == dragRubberBand)
    {
        stretchRubberBand(p);
        return;
    }

    const auto selected = getSelectedPlacements();
    const bool shift = event.mods.isShiftDown();
    if (selected.size() == 1 && activeIndex != -1)
    {
        // Found again at each step, as the freshly fetched list may be ordered differently from
        // the one at the press.
        activeIndex = indexOf(list, selected.back());
        dragSinglePlacement(*selected.back(), p, shift);
    }
    else if (selected.size() >= 2)
    {
        dragGroup(selected, p, shift);
    }
}

void SxPlacementTool::stretchRubberBand(const SxPoint& p)
{
    // The lambda reads rubberBandEnd at each call. Called before and after the end moves, it gives
    // the old and the new band, and their union wipes the old one off the canvas.
    auto bandRect = [this]()
    {
        SxRect r(rubberBandStart.x, rubberBandStart.y, rubberBandStart.x, rubberBandStart.y);
        r.extendToPoint(rubberBandEnd);
        return grownForView(r, singleRenderMargin);
    };
    SxRect area = bandRect();
    rubberBandEnd = p;
    unionDirtyRect(area, bandRect());
    repaintImageRect(area);
}

// Gives the scale factor since the last accepted step. With a last distance of 100 and a new one
// of 110 it returns 1.1 and stores 110, so the steps multiply up to the overall change. A pointer
// exactly on the centre gives 1, which avoids a zero size or a division by zero.
float SxPlacementTool::cornerStepRatio(const SxPoint& p, const SxPoint& centre, float largerSide)
{
    const float distance = pointDistance(p, centre);
    if (! (distance > 0.0f) || ! (lastCentreDistance > 0.0f) || ! std::isfinite(distance))
        return 1.0f;
    const float r = distance / lastCentreDistance;
    const float k = (float) (int) (handleTolerance / usableZoom());
    // Stops shrinking before the handles run into each other. With k = 20 the larger side must
    // stay at 60 or more: 64 scaled by 0.9 would be 57.6, so the step is refused. The stored
    // distance is then kept, so the size goes on matching the pointer once it moves out again.
    if (3.0f * k > largerSide * r && r < 1.0f)
        return 1.0f;
    lastCentreDistance = distance;
    return r;
}

void SxPlacementTool::dragSinglePlacement(SxPlacement& placement, const SxPoint& p, bool shift)
{
    if (! isUsablePlacement(placement))
        return;
    placement.updateCorners();
    // Taken before the change, so that the area the placement leaves is redrawn too.
    const SxRect before = placement.getBoundingRect();
    if (dragMode == dragIdle || dragMode == dragSubclassIdle)
    {
        repaintDocument();
        return;
    }
    // The buttons act on release, so moving the pointer while one is pressed must not change the
    // placement.
    if (isButtonMode(dragMode))
        return;

    const SxPlacement copyBefore = placement;
    if (isCornerMode(dragMode))
    {
        const float a = std::atan2(p.x - placement.centre.x, p.y - placement.centre.y);
        // Worked out from the angles at the press, not from the last step, so rounding cannot add
        // up. An orientation of 0.1, a pointer angle of 0.5 at the press and 0.7 now give 0.3.
        placement.orientation = angleAtPress - (pointerAngleAtPress - a);
        // Called even with Shift held, when the factor is not applied. The call keeps the stored
        // distance up to date, so letting go of Shift during the drag does not make the size jump.
        const float r = cornerStepRatio(p, placement.centre, std::max(placement.size.x, placement.size.y));
        if (! shift)
        {
            placement.size.x *= r;
            placement.size.y *= r;
        }
        placement.updateCorners();
        tellObservers([&](SxPlacementObserver& o) { return o.placementReshaped(&placement, copyBefore); });
    }
    else if (dragMode == dragMove)
    {
        SxPoint moved = p;
        moved.x = p.x + grabOffset.x;
        moved.y = p.y + grabOffset.y;
        placement.centre = moved;
        placement.updateCorners();
        tellObservers([&](SxPlacementObserver& o) { return o.placementMoved(&placement, copyBefore); });
    }
    else if (isEdgeMode(dragMode))
    {
        // Without a callback an edge drag falls back to a minimum of 50 by 50.
        const SxPoint minimum = callback != nullptr ? callback->getMinimumSize() : SxPoint(50.0f, 50.0f, 1.0f);
        placement.dragHandle(edgeHandleForMode(dragMode), p, shift, false, minimum);
        placement.updateCorners();
        tellObservers([&](SxPlacementObserver& o) { return o.placementReshaped(&placement, copyBefore); });
    }
    else
    {
        return;
    }

    // Observers get the placement by a non-const pointer and may adjust it, so the corners and the
    // area are taken after they have been told.
    placement.updateCorners();
    SxRect area = placement.getBoundingRect();
    unionDirtyRect(area, before);
    // The 50-pixel margin also covers the knobs and the floating buttons, whose centres stand 24
    // pixels from the middle of the top edge.
    area = grownForView(area, singleRenderMargin);
    // False marks an interim step. The copy passed along is the state at the previous report, so
    // it must be renewed only after this call.
    if (callback != nullptr)
        callback->placementChanged(this, &placement, lastReportedCopy, false);
    lastReportedCopy = placement;
    renderOrRepaint(area);
    repaintImageRect(area);
}

void SxPlacementTool::dragGroup(const SxPlacementList& selected, const SxPoint& p, bool shift)
{
    groupFrame.updateCorners();
    // The old extent of the frame and its members goes into the area before anything moves; the
    // new extent is added at the end.
    SxRect area = groupFrame.getBoundingRect();
    std::vector<SxPlacement> membersBefore;
    for (auto* member : selected)
    {
        member->updateCorners();
        unionDirtyRect(area, member->getBoundingRect());
        membersBefore.push_back(*member);
    }
    const SxPlacement frameBefore = groupFrame;

    if (dragMode == dragMove)
    {
        // Each step moves by the distance since the last one, which works because pressPointImage
        // is advanced below. A pointer going from 100 to 110 and then 115 moves the group by 10
        // and by 5.
        const float dx = p.x - pressPointImage.x, dy = p.y - pressPointImage.y;
        for (auto* member : selected)
        {
            member->centre.x += dx;
            member->centre.y += dy;
            member->updateCorners();
        }
        groupFrame.centre.x += dx;
        groupFrame.centre.y += dy;
        groupFrame.updateCorners();
        tellObservers([&](SxPlacementObserver& o) { return o.groupMoved(selected, membersBefore, groupFrame, frameBefore); });
        pressPointImage = p;
    }
    else if (isCornerMode(dragMode))
    {
        const float a = std::atan2(p.x - groupFrame.centre.x, p.y - groupFrame.centre.y);
        const float r = cornerStepRatio(p, groupFrame.centre, std::max(groupFrame.size.x, groupFrame.size.y));
        if (! shift)
        {
            groupFrame.size.x *= r;
            groupFrame.size.y *= r;
        }
        groupFrame.orientation = angleAtPress - (pointerAngleAtPress - a);
        groupFrame.updateCorners();
        previousGroupFrame.updateCorners();
        for (auto* member : selected)
        {
            // The frame's angle is computed from the press, so a member gets only the difference
            // to the previous step. Adding the whole angle each time would turn it further and
            // further.
            member->orientation += groupFrame.orientation - previousGroupFrame.orientation;
            if (! shift)
            {
                member->size.x *= r;
                member->size.y *= r;
            }
            // The member keeps its relative place: its centre is expressed in the coordinates of
            // the previous frame and read back in the new one. previousGroupFrame must therefore
            // still hold the last step and is replaced only at the end of the method.
            const SxPoint unit = previousGroupFrame.toUnitCoordinates(member->centre);
            const SxPoint carried = groupFrame.fromUnitCoordinates(unit.x, unit.y);
            member->centre = SxPoint(carried.x, carried.y, 1.0f);
            member->updateCorners();
        }
        tellObservers([&](SxPlacementObserver& o) { return o.groupReshaped(selected, membersBefore, groupFrame, frameBefore); });
    }
    else if (isEdgeMode(dragMode) && groupEdgeHandles)
    {
        const SxPoint minimum = callback != nullptr ? callback->getMinimumSize() : SxPoint(50.0f, 50.0f, 1.0f);
        groupFrame.dragHandle(edgeHandleForMode(dragMode), p, shift, false, minimum);
        groupFrame.updateCorners();
        previousGroupFrame.updateCorners();
        groupFrameAtPress.updateCorners();
        // Each step maps the snapshots from the frame at the press to the current one, so the
        // result depends only on where the pointer is and repeated stretching does not wear the
        // shapes down. The second bound covers a selection that has grown since the press.
        for (size_t i = 0; i < selected.size() && i < pressSnapshots.size(); ++i)
        {
            SxTransform carried = pressSnapshots[i];
            carried.updateCorners();
            carried.remapBetween(groupFrame, groupFrameAtPress);
            selected[i]->centre = carried.centre;
            selected[i]->orientation = carried.orientation;
            selected[i]->size = carried.size;
            selected[i]->updateCorners();
        }
        tellObservers([&](SxPlacementObserver& o) { return o.groupReshaped(selected, membersBefore, groupFrame, frameBefore); });
    }
    else
    {
        // Idle and button modes change nothing, so there is neither a report nor a redraw.
        return;
    }

    unionDirtyRect(area, groupFrame.getBoundingRect());
    for (auto* member : selected)
        unionDirtyRect(area, member->getBoundingRect());
    area = grownForView(area, groupRenderMargin);
    // Group steps go to the observers alone; the callback hears of the drag once, from
    // releaseGroup.
    if (callback == nullptr || callback->wantsLiveRender(this))
        requestRender(area, true);
    else
        repaintImageRect(area);
    previousGroupFrame = groupFrame;
}

//==============================================================================
// Release

void SxPlacementTool::documentMouseUp(const juce::MouseEvent& event)
{
    auto* canvas = getDocument();
    if (canvas == nullptr)
        return;
    SxHandleTool::documentMouseUp(event);
    // The base class handles the release first, because that still needs the mode. The mode is
    // cleared only when the last pointer is up.
    if (canvas->getPointerSources().empty())
        dragMode = dragIdle;
}

void SxPlacementTool::releaseWithOnePointer(const juce::MouseEvent& event)
{
    const auto list = listPlacements();
    if (! list.empty() && usableZoom() > 0.0f)
    {
        if (dragMode == dragIdle || dragMode == dragSubclassIdle)
            repaintDocument();
        else if (dragMode == dragRubberBand)
            releaseRubberBand(event.mods.isCtrlDown());
        else if (getSelectedPlacements().size() < 2)
            releaseSingle(list);
        else
            releaseGroup();
    }
}

void SxPlacementTool::releaseRubberBand(bool ctrl)
{
    SxRect band(rubberBandStart.x, rubberBandStart.y, rubberBandStart.x, rubberBandStart.y);
    band.extendToPoint(rubberBandEnd);
    for (auto* p : listPlacements())
    {
        // Unusable placements are skipped altogether and keep whatever selected flag they had.
        if (! isUsablePlacement(*p))
            continue;
        p->updateCorners();
        // Touching the band is enough to be selected. With Ctrl, placements outside the band stay
        // selected, so the band adds to the selection; without it, the band replaces it.
        if (p->intersectsRect(band))
            p->selected = true;
        else if (! ctrl)
            p->selected = false;
    }
    fitGroupFrame();
    const auto selected = getSelectedPlacements();
    // Null stands for none as well as for several, so the receiver has to look at the selected
    // flags to tell the two apart.
    if (callback != nullptr)
        callback->placementSelected(this, selected.size() == 1 ? selected.front() : nullptr);
    repaintDocument();
}

void SxPlacementTool::releaseSingle(const SxPlacementList& list)
{
    SxPlacement* placement = nullptr;
    // Looks from the topmost down and refreshes activeIndex from the current list.
    for (int i = (int) list.size() - 1; i >= 0 && placement == nullptr; --i)
        if (list[(size_t) i]->selected)
        {
            placement = list[(size_t) i];
            activeIndex = i;
        }
    if (placement == nullptr)
        return;

    if (isButtonMode(dragMode))
    {
        if (callback != nullptr)
        {
            if (dragMode == dragEditButton)
                callback->editButtonClicked(this, placement, dragMode);
            else if (dragMode == dragCloneButton)
                callback->cloneButtonClicked(this, placement, dragMode);
            else
            {
                // A running nudge has to be reported while its placements still exist, so it is
                // closed before the callback can remove them.
                finishNudgeBurst();
                callback->closeButtonClicked(this, placement, dragMode);
            }
        }
        // The callback may have changed the list during the click, so the kept pointers are
        // checked again and the local placement is not used after this.
        dropStalePointers();
        return;
    }

    repaintDocument();
    placement->updateCorners();
    // A press and release without movement leaves the values equal and reports nothing. Otherwise
    // the final report spans the whole drag, from pressCopy to now, however many interim reports
    // came between.
    if (! samePlacement(*placement, pressCopy) && callback != nullptr)
        callback->placementChanged(this, placement, pressCopy, true);
    requestRender(placement->getBoundingRect(), false);
    pressPointView = SxPoint(0.0f, 0.0f, 1.0f);
}

void SxPlacementTool::releaseGroup()
{
    repaintDocument();
    // A group has no edit or clone button; paintHandleButtons draws these for a single selection
    // only.
    if (dragMode == dragEditButton || dragMode == dragCloneButton)
        return;
    if (dragMode == dragCloseButton)
    {
        finishNudgeBurst();
        // Null tells the callback that the click is meant for the whole selection and not for one
        // placement.
        if (callback != nullptr)
            callback->closeButtonClicked(this, nullptr, dragMode);
        dropStalePointers();
        return;
    }
    groupFrame.updateCorners();
    // The frame stands in for its members in this report. It is not refitted after a drag, so a
    // turned group keeps its turned frame until the selection changes or the tool is activated
    // again.
    if (! samePlacement(groupFrame, groupFrameAtPress) && callback != nullptr)
        callback->placementChanged(this, &groupFrame, groupFrameAtPress, true);
    requestRender(groupFrame.getBoundingRect(), false);
    pressPointView = SxPoint(0.0f, 0.0f, 1.0f);
}

//==============================================================================
// Keys

bool SxPlacementTool::keyPressed(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
    {
        // Same order as for the close button: report the nudge, delete, then drop the pointers to
        // what is gone.
        finishNudgeBurst();
        if (callback != nullptr)
            callback->deleteSelected(this);
        dropStalePointers();
        // Returning false leaves the key unconsumed, so JUCE offers it to other handlers as well.
        // The same holds for Ctrl+A below.
        return false;
    }

    if (multiSelect && key.getModifiers().isCtrlDown() && (code == 'A' || code == 'a'))
    {
        const auto list = listPlacements();
        if (list.empty())
            return false;
        for (auto* p : list)
            p->selected = true;
        hovered = list.front();
        // Unlike the other callers, select-all centres the frame on pixels, half a pixel further
        // up and left.
        fitGroupFrame(true);
        if (callback != nullptr)
            callback->placementSelected(this, nullptr);
        repaintDocument();
        return false;
    }

    const bool arrow = code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey
                       || code == juce::KeyPress::upKey || code == juce::KeyPress::downKey;
    if (! arrow)
        return false;
    const auto selected = getSelectedPlacements();
    if (! selected.empty())
        nudge(code, selected);
    // Arrow keys are consumed even with nothing selected, so they do not reach a parent component.
    return true;
}

void SxPlacementTool::nudge(int keyCode, const SxPlacementList& selected)
{
    nudgeCount += 1;
    // The first 20 steps of a held key move by 1 image pixel and later ones by 5, so 25 repeats
    // move 20 + 5 x 5 = 45. keyStateChanged starts the count again when the key is let go.
    const float step = nudgeCount <= 20 ? 1.0f : 5.0f;
    // Placements and their starting state are recorded only at the start of a burst. Further key
    // presses keep working on these, which lets the whole burst be reported as one change.
    if (! nudgeBurstActive)
    {
        nudgePlacements = selected;
        nudgeSnapshots.clear();
        for (auto* p : nudgePlacements)
            nudgeSnapshots.push_back(*p);
    }
    if (nudgePlacements.empty())
        return;

    SxRect area = getBoundsOfPlacements(nudgePlacements);
    for (auto* p : nudgePlacements)
    {
        const SxPlacement before = *p;
        if (keyCode == juce::KeyPress::rightKey)
            p->centre.x += step;
        else if (keyCode == juce::KeyPress::leftKey)
            p->centre.x -= step;
        else if (keyCode == juce::KeyPress::upKey)
            p->centre.y -= step;
        else
            p->centre.y += step;
        p->centre.weight = 1.0f;
        p->updateCorners();
        tellObservers([&](SxPlacementObserver& o) { return o.placementMoved(p, before); });
    }
    const SxRect after = getBoundsOfPlacements(nudgePlacements);
    if (after != SxRect::emptyStart)
        unionDirtyRect(area, after);
    area = grownForView(area, groupRenderMargin);

    // Only the first placement is named, with its state from the start of the burst, not from the
    // last step; the observers are told about each one.
    if (callback != nullptr)
        callback->placementChanged(this, nudgePlacements.front(), nudgeSnapshots.front(), false);
    requestRender(area, true);
    // A key press during the settling time cancels the countdown and continues the same burst.
    nudgeSettle.stop();
    nudgeBurstActive = true;
}

bool SxPlacementTool::keyStateChanged(bool isKeyDown)
{
    // Only a key going up after a nudge matters here. It does not end the burst at once but starts
    // the settling time, so quick separate taps are joined together.
    if (isKeyDown || ! nudgeBurstActive)
        return false;
    nudgeCount = 0;
    nudgeSettle.start(nudgeSettleMs);
    return true;
}

void SxPlacementTool::finishNudgeBurst()
{
    nudgeSettle.stop();
    // Does nothing without a running burst, so it can be called ahead of any delete or close.
    if (! nudgeBurstActive)
        return;
    // Cleared before the callback runs, so a nested call from there returns at once and the change
    // is not reported twice.
    nudgeBurstActive = false;
    nudgeCount = 0;
    // dropStalePointers can have removed every nudged placement in the middle of a burst; front()
    // would then be invalid.
    if (nudgePlacements.empty())
        return;
    if (callback != nullptr)
        callback->placementChanged(this, nudgePlacements.front(), nudgeSnapshots.front(), true);
    requestRender(getBoundsOfPlacements(nudgePlacements), false);
}

void SxPlacementTool::dropStalePointers()
{
    const auto list = listPlacements();
    // Compares addresses and never follows them, as the pointers tested here may belong to
    // placements that have already been deleted.
    auto listed = [&list](const SxPlacement* p) { return std::find(list.begin(), list.end(), p) != list.end(); };

    if (hovered != nullptr && ! listed(hovered))
        hovered = nullptr;
    // Running backwards keeps the indices still to be visited valid after an erase. The snapshot
    // at the same index goes too, because the two lists are matched by position.
    for (size_t i = nudgePlacements.size(); i-- > 0;)
        if (! listed(nudgePlacements[i]))
        {
            nudgePlacements.erase(nudgePlacements.begin() + (std::ptrdiff_t) i);
            if (i < nudgeSnapshots.size())
                nudgeSnapshots.erase(nudgeSnapshots.begin() + (std::ptrdiff_t) i);
        }
    if (activeIndex >= (int) list.size())
        activeIndex = -1;
}

//==============================================================================
// Painting

void SxPlacementTool::paintOutline(juce::Graphics& g, const SxPlacement& placement, juce::Colour colour, float width)
{
    // The corners are stored as top left, bottom left, top right, bottom right; visiting them as
    // 0, 2, 3, 1 goes round the outline, while plain order would draw crossing lines. The caller
    // has to have updated them.
    static constexpr int order[4] = { 0, 2, 3, 1 };
    juce::Path outline;
    for (int k = 0; k < 4; ++k)
    {
        const SxPoint v = toView(placement.corners[order[k]]);
        if (k == 0)
            outline.startNewSubPath(v.x, v.y);
        else
            outline.lineTo(v.x, v.y);
    }
    outline.closeSubPath();
    g.setColour(colour);
    g.strokePath(outline, juce::PathStrokeType(width));
}

void SxPlacementTool::paintKnob(juce::Graphics& g, const SxPoint& viewPoint)
{
    // A grey disc of 12 pixels under a white one of 10 leaves a rim 1 pixel wide, which keeps the
    // knob visible on a white image.
    g.setColour(juce::Colour((juce::uint8) 128, (juce::uint8) 128, (juce::uint8) 128, (juce::uint8) 255));
    g.fillEllipse(viewPoint.x - 6.0f, viewPoint.y - 6.0f, 12.0f, 12.0f);
    g.setColour(juce::Colours::white);
    g.fillEllipse(viewPoint.x - 5.0f, viewPoint.y - 5.0f, 10.0f, 10.0f);
}

void SxPlacementTool::paintPlacementFrame(juce::Graphics& g, const SxRect& area, SxPlacement* placement,
                                          bool drawKnobs, float opacity)
{
    // The selected flag is required here, which is why paintGroupFrame sets it on the group frame
    // before calling.
    if (placement == nullptr || ! placement->selected || ! isUsablePlacement(*placement))
        return;
    placement->updateCorners();
    // An opacity of 0.65 turns 100 into 65 and 255 into 165; the limits keep the conversion to a
    // byte from wrapping round.
    const auto alpha = [opacity](float full) { return (juce::uint8) juce::jlimit(0, 255, (int) (opacity * full)); };
    // The dark line is half a pixel wider on each side than the white one over it, so the frame
    // shows on light and dark images alike.
    paintOutline(g, *placement, juce::Colour((juce::uint8) 0, (juce::uint8) 0, (juce::uint8) 0, alpha(100.0f)), 3.0f);
    paintOutline(g, *placement, juce::Colour((juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 255, alpha(255.0f)),
                 2.0f);
    if (! drawKnobs)
        return;
    for (const auto& corner : placement->corners)
        paintKnob(g, toView(corner));
    paintKnob(g, toView(placement->centre));
    paintEdgeKnobs(g, area, placement);
}

void SxPlacementTool::paintEdgeKnobs(juce::Graphics& g, const SxRect&, SxPlacement* placement)
{
    if (! edgeHandles || placement == nullptr)
        return;
    for (int handle = 4; handle < 8; ++handle)
        paintKnob(g, toView(placement->getHandlePoint(handle)));
}

void SxPlacementTool::paintRotationHandle(juce::Graphics& g, const SxRect&, SxPlacement* placement)
{
    const float s = usableZoom();
    if (placement == nullptr || s <= 0.0f || ! isUsablePlacement(*placement))
        return;
    // Sine for x and cosine for y match the atan2 order used while dragging: orientation 0 points
    // down the screen.
    const SxPoint direction = unitVector(SxPoint(0.0f, 0.0f),
                                         SxPoint((float) std::sin(placement->orientation),
                                                 (float) std::cos(placement->orientation)));
    const SxPoint c = toView(placement->centre);
    // Half the height on screen plus 25 pixels, so the knob always clears the edge: a height of
    // 100 at zoom 2 gives 125.
    const float length = s * placement->size.y / 2.0f + 25.0f;
    const SxPoint k(c.x + direction.x * length, c.y + direction.y * length, 1.0f);
    g.setColour(juce::Colours::white);
    g.drawLine(c.x, c.y, k.x, k.y, 2.0f);
    paintKnob(g, k);
}

void SxPlacementTool::paintHandleButtons(juce::Graphics& g, const SxRect&, SxPlacement* placement)
{
    if (placement == nullptr)
        return;
    const bool oneSelected = getSelectedPlacements().size() == 1;
    const bool shown[3] = { closeButtonEnabled, editButtonEnabled && oneSelected, cloneButtonEnabled && oneSelected };
    for (int button = 0; button < 3; ++button)
    {
        if (! shown[button])
            continue;
        const juce::Image picture = floatingButtonImage(button);
        if (! picture.isValid())
            continue;
        const SxPoint position = getHandleButtonPosition(placement, button);
        // Checked before the casts below, since converting a NaN to int is undefined.
        if (! position.isFinite())
            continue;
        // Drawn 23 pixels wide from 11 left of and above the position, which puts the middle pixel
        // on it. The zoom does not change this size.
        g.drawImage(picture, (int) (position.x - 11.0f), (int) (position.y - 11.0f), 23, 23, 0, 0, picture.getWidth(),
                    picture.getHeight());
    }
}

void SxPlacementTool::paintGroupFrame(juce::Graphics& g, const SxRect& area)
{
    // With edge handles the group looks and behaves like a single placement, so it shares that
    // painting code. Otherwise it gets a thinner frame with just the corner and centre knobs.
    if (groupEdgeHandles)
    {
        groupFrame.selected = true;
        paintPlacementFrame(g, area, &groupFrame, true, 1.0f);
        return;
    }
    groupFrame.updateCorners();
    paintOutline(g, groupFrame, juce::Colour((juce::uint8) 40, (juce::uint8) 40, (juce::uint8) 40, (juce::uint8) 100),
                 3.0f);
    paintOutline(g, groupFrame,
                 juce::Colour((juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 225), 1.0f);
    for (const auto& corner : groupFrame.corners)
        paintKnob(g, toView(corner));
    paintKnob(g, toView(groupFrame.centre));
}

void SxPlacementTool::paintRubberBand(juce::Graphics& g)
{
    SxRect band(rubberBandStart.x, rubberBandStart.y, rubberBandStart.x, rubberBandStart.y);
    // Starting from a single point and extending it puts the sides in order whichever way the
    // pointer was dragged, so the width and height below do not turn negative.
    band.extendToPoint(rubberBandEnd);
    const SxPoint a = toView(SxPoint(band.left, band.top)), b = toView(SxPoint(band.right, band.bottom));
    auto r = juce::Rectangle<float>(a.x, a.y, b.x - a.x, b.y - a.y);
    // The white line lies between two faint dark ones, each drawn a pixel further out, so the band
    // stands out on any image.
    const juce::Colour faint((juce::uint8) 0, (juce::uint8) 0, (juce::uint8) 0, (juce::uint8) 55);
    g.setColour(juce::Colour((juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 85));
    g.fillRect(r);
    g.setColour(faint);
    g.drawRect(r, 1.0f);
    r = r.expanded(1.0f);
    g.setColour(juce::Colours::white);
    g.drawRect(r, 1.0f);
    r = r.expanded(1.0f);
    g.setColour(faint);
    g.drawRect(r, 1.0f);
}

void SxPlacementTool::paintOver(juce::Graphics& g, const SxRect& imageArea)
{
    if (usableZoom() <= 0.0f)
        return;
    // An empty list ends the painting here, before the callback's own painting is reached.
    const auto list = listPlacements();
    if (list.empty())
        return;

    const auto selected = getSelectedPlacements();
    if (selected.size() < 2)
    {
        for (auto* p : selected)
        {
            paintPlacementFrame(g, imageArea, p, true, 1.0f);
            if (isUsablePlacement(*p))
                paintHandleButtons(g, imageArea, p);
        }
    }
    else
    {
        // Members are drawn fainter and without knobs, because during a group selection only the
        // group's handles can be grabbed.
        if (outlineGroupMembers)
            for (auto* p : selected)
            {
                const juce::Graphics::ScopedSaveState state(g);
                paintPlacementFrame(g, imageArea, p, false, 0.65f);
            }
        paintGroupFrame(g, imageArea);
        paintHandleButtons(g, imageArea, &groupFrame);
    }

    // The list check has to stand before the first use of the pointer, as hovered can outlive its
    // placement. Selected placements are left out because they already have a frame.
    if (hoverOutline && hovered != nullptr && indexOf(list, hovered) >= 0 && ! hovered->selected
        && isUsablePlacement(*hovered))
    {
        hovered->updateCorners();
        paintOutline(g, *hovered, juce::Colour((juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 150),
                     1.1f);
    }

    if (dragMode == dragRubberBand)
        paintRubberBand(g);

    // Called last, so whatever the owner paints lies on top of the frames, the hover outline and
    // the rubber band.
    if (callback != nullptr)
        callback->paintPlacements(this, g, getDocument());
}
