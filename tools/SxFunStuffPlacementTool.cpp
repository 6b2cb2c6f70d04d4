/*
 * Lets the user select, move, scale, turn, clone, lock and remove the items of a list that the
 * callback's owner holds. A press decides on one target and stores it in dragMode; drags change
 * currentItem for moving and scaling, while the button actions wait for a release that was a
 * click. currentItem and hoverItem are plain pointers into the owner's list, and the owner may
 * change that list during a callback, so dropStaleItems runs after such calls and the pointers are
 * looked up again before use. The end of the list is the front of the picture. Hit distances are
 * measured in view pixels, geometry is kept in image pixels.
 */
#include "SxFunStuffPlacementTool.h"

#include "core/SxImageRgbaBytes.h"
#include "layers/LayerCallback.h"
#include "layers/SxFunItem.h"
#include "tools/SxBrushTool.h"
#include "ui/kit/SxInterfaceArt.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    // View pixels the drag repaint area grows by on every side.
    constexpr float funStuffCornerMargin = 25.0f;
    // Larger than the corner margin because the rotation handle, shown when the corners do not
    // rotate, stands outside the item's edge.
    constexpr float funStuffHandleMargin = 75.0f;
    constexpr float funStuffMinimumHandleSize = 15.0f;
    constexpr float funStuffRotationReach = 25.0f;
    // A 23 pixel button starts 11 pixels before its position, which puts the position on its
    // middle pixel.
    constexpr float funStuffButtonHalf = 11.0f;
    constexpr int funStuffButtonSide = 23;
    // Stands for a target that is absent: it never wins a minimum against a real distance and
    // never falls below the tolerance.
    constexpr float funStuffNoDistance = std::numeric_limits<float>::infinity();

    // Two equal points, or ones that are not numbers, give a zero vector, so buttons laid out
    // along it gather at the midpoint instead of getting invalid positions.
    SxPoint funStuffUnit(const SxPoint& from, const SxPoint& to) noexcept
    {
        const float dx = to.x - from.x, dy = to.y - from.y;
        const float length = std::sqrt(dx * dx + dy * dy);
        if (! (length > 0.0f))
            return { 0.0f, 0.0f, 1.0f };
        return { dx / length, dy / length, 1.0f };
    }

    juce::Colour funStuffEdgeGrey(bool locked, juce::uint8 alpha)
    {
        const juce::uint8 level = locked ? (juce::uint8) 150 : (juce::uint8) 255;
        return juce::Colour(level, level, level, alpha);
    }

    // Lock and edit share one button kind. When both flags are set the lock picture is used,
    // matching the press, which then locks and does not edit.
    juce::Image funStuffButtonImage(const SxFunItem& item, int kind)
    {
        if (kind == SxFunStuffPlacementTool::lockOrEditButtonKind && item.flags.showLockButton)
            return sxGetInterfaceArt(item.flags.isCurrentlyLocked ? "butn_lock" : "butn_unlock");
        return SxHandleTool::floatingButtonImage(kind);
    }

    // Compares pointer values and does not read the item, so it can be asked about one the owner
    // has already removed.
    bool funStuffListed(const SxFunItemList& items, const SxFunItem* item)
    {
        return item != nullptr && std::find(items.begin(), items.end(), item) != items.end();
    }
}

SxFunStuffPlacementTool::SxFunStuffPlacementTool(const juce::String& componentName, const juce::Image& normal,
                                                 const juce::Image& over, const juce::Image& down,
                                                 CanvasToolFrame& frame)
    : SxPlacementTool(componentName, normal, over, down, frame)
{
    activeIndex = 0;
}

SxFunStuffPlacementTool::~SxFunStuffPlacementTool() = default;

//==============================================================================
// The owner's list

SxFunItemList* SxFunStuffPlacementTool::ownerItems()
{
    return funStuffCallback != nullptr ? &funStuffCallback->getItems(this) : nullptr;
}

// Clears the pointers that are no longer listed. It has to run after calls that let the owner
// change the list, before currentItem or hoverItem is read again. An active index past the end
// becomes -1; one still in range is kept, even if another item has moved there.
void SxFunStuffPlacementTool::dropStaleItems()
{
    auto* items = ownerItems();
    const SxFunItemList none;
    const SxFunItemList& listed = items != nullptr ? *items : none;
    if (! funStuffListed(listed, currentItem))
        currentItem = nullptr;
    if (! funStuffListed(listed, hoverItem))
        hoverItem = nullptr;
    if (activeIndex >= (int) listed.size())
        activeIndex = -1;
}

// Takes the first selected item in list order. The corners of items after it are not refreshed
// here.
void SxFunStuffPlacementTool::updateCurrentItem()
{
    currentItem = nullptr;
    if (auto* items = ownerItems())
        for (auto* item : *items)
        {
            item->updateCorners();
            if (item->selected)
            {
                currentItem = item;
                return;
            }
        }
}

// Makes the item the only selected one; null clears the selection, and the owner is told in both
// cases. The owner may change the list in itemSelected, so a caller must check that the item is
// still listed before using it again.
void SxFunStuffPlacementTool::selectItem(SxFunItem* item)
{
    auto* items = ownerItems();
    if (items == nullptr)
        return;
    for (auto* listed : *items)
    {
        listed->updateCorners();
        listed->selected = false;
    }
    activeIndex = -1;
    if (item != nullptr)
    {
        item->selected = true;
        const auto found = std::find(items->begin(), items->end(), item);
        activeIndex = found == items->end() ? -1 : (int) (found - items->begin());
    }
    // Needs activeIndex from the search above, and moves the item before the owner is told, so the
    // owner sees the new order.
    if (bringToFrontOnSelect)
        bringSelectedToFront();
    funStuffCallback->itemSelected(this, item);
    dropStaleItems();
}

void SxFunStuffPlacementTool::bringSelectedToFront()
{
    auto* items = ownerItems();
    if (items == nullptr || items->size() < 2 || activeIndex < 0 || activeIndex >= (int) items->size())
        return;
    // Shifts the later items down by one and keeps their order: A B C D with index 1 becomes A C D
    // B, and the index becomes 3.
    std::rotate(items->begin() + activeIndex, items->begin() + activeIndex + 1, items->end());
    activeIndex = (int) items->size() - 1;
}

void SxFunStuffPlacementTool::sendSelectedToBack()
{
    auto* items = ownerItems();
    if (items == nullptr || items->size() < 2 || activeIndex < 0 || activeIndex >= (int) items->size())
        return;
    // The mirror case: A B C D with index 2 becomes C A B D, and the index becomes 0.
    std::rotate(items->begin(), items->begin() + activeIndex, items->begin() + activeIndex + 1);
    activeIndex = 0;
}

// On activation the owner is told of the selection it already has; if nothing is selected, the
// first item is.
void SxFunStuffPlacementTool::setActive(bool shouldBeActive)
{
    SxPlacementTool::setActive(shouldBeActive);
    auto* items = ownerItems();
    if (! shouldBeActive || items == nullptr || items->empty())
        return;
    for (auto* item : *items)
        if (item->selected)
        {
            funStuffCallback->itemSelected(this, item);
            dropStaleItems();
            // The loop must end here, because the owner may have changed the list it walks.
            return;
        }
    selectItem(items->front());
}

//==============================================================================
// Handle buttons

bool SxFunStuffPlacementTool::hasButtonRowEdge(SxFunItem* item)
{
    // Measured in the view, so zooming out can hide the lock, edit and clone buttons of an item
    // whose size has not changed.
    const SxPoint a = toView(item->corners[0]), b = toView(item->corners[2]);
    return pointDistance(a, b) >= buttonRowMinimumEdge;
}

bool SxFunStuffPlacementTool::isButtonShown(SxFunItem* item, int kind)
{
    const auto& f = item->flags;
    switch (kind)
    {
        case closeButtonKind: return f.showCloseButton;
        case resetButtonKind: return f.showResetButton;
        case lockOrEditButtonKind: return (f.showLockButton || f.showEditButton) && hasButtonRowEdge(item);
        case cloneButtonKind: return f.showCloneButton && hasButtonRowEdge(item);
        default: return false;
    }
}

// Places the close, lock or edit and clone buttons in a row centred on the edge between corners 0
// and 2, and the reset button in the middle of the edge between corners 1 and 3. Positive amounts
// run from corner 0 towards corner 2.
SxPoint SxFunStuffPlacementTool::handlePosition(SxFunItem* item, SxToolCanvas* canvas, float spacing, int kind)
{
    if (item == nullptr || canvas == nullptr)
        return { 0.0f, 0.0f, 1.0f };
    const SxPoint a = canvas->imageToViewPoint(item->corners[0]), b = canvas->imageToViewPoint(item->corners[2]);
    if (kind == resetButtonKind)
        return midPoint(canvas->imageToViewPoint(item->corners[1]), canvas->imageToViewPoint(item->corners[3]));

    const SxPoint m = midPoint(a, b), u = funStuffUnit(a, b);
    const auto& f = item->flags;
    const bool lockOrEdit = f.showLockButton || f.showEditButton;
    // The close button always counts as one. With a spacing of 30, three buttons put lock at -30,
    // close at 0 and clone at 30. With two, close and clone lie at -15 and 15, or lock and close
    // at -15 and 15.
    const int n = 1 + (f.showCloneButton ? 1 : 0) + (lockOrEdit ? 1 : 0);
    const bool longEdge = pointDistance(a, b) >= buttonRowMinimumEdge;
    auto along = [&m, &u](float amount) { return SxPoint(m.x + u.x * amount, m.y + u.y * amount, 1.0f); };

    switch (kind)
    {
        case closeButtonKind:
            // On a short edge the other buttons are hidden, so close goes back to the middle.
            if (n == 2 && longEdge)
                return along(f.showCloneButton ? -spacing / 2.0f : spacing / 2.0f);
            return { m.x, m.y, 1.0f };
        case lockOrEditButtonKind: return along(n == 3 ? -spacing : -spacing / 2.0f);
        case cloneButtonKind: return along(n == 3 ? spacing : spacing / 2.0f);
        default: return { m.x, m.y, 1.0f };
    }
}

SxPoint SxFunStuffPlacementTool::getHandleButtonPosition(SxPlacement* placement, int button)
{
    if (auto* item = dynamic_cast<SxFunItem*>(placement))
        return handlePosition(item, getDocument(), buttonSpacing, button);
    return SxPlacementTool::getHandleButtonPosition(placement, button);
}

float SxFunStuffPlacementTool::distanceToButton(SxFunItem* item, int kind)
{
    // Hidden buttons must not take a press, so they count as infinitely far away.
    if (! isButtonShown(item, kind))
        return funStuffNoDistance;
    return pointDistance(getHandleButtonPosition(item, kind), pressPointView);
}

void SxFunStuffPlacementTool::drawButtons(juce::Graphics& g, SxFunItem* item)
{
    // Later kinds are drawn over earlier ones where buttons overlap.
    static constexpr int order[funButtonCount] = { closeButtonKind, cloneButtonKind, lockOrEditButtonKind,
                                                   resetButtonKind };
    for (int kind : order)
    {
        if (! isButtonShown(item, kind))
            continue;
        const juce::Image picture = funStuffButtonImage(*item, kind);
        const SxPoint position = getHandleButtonPosition(item, kind);
        if (! picture.isValid() || ! position.isFinite())
            continue;
        g.drawImage(picture, (int) (position.x - funStuffButtonHalf), (int) (position.y - funStuffButtonHalf),
                    funStuffButtonSide, funStuffButtonSide, 0, 0, picture.getWidth(), picture.getHeight());
    }
}

void SxFunStuffPlacementTool::paintHandleButtons(juce::Graphics& g, const SxRect&, SxPlacement* placement)
{
    if (auto* item = dynamic_cast<SxFunItem*>(placement))
        if (isUsablePlacement(*item))
            drawButtons(g, item);
}

//==============================================================================
// Overlay

void SxFunStuffPlacementTool::paintItemEdges(juce::Graphics& g, SxFunItem& item, float width, juce::uint8 alpha)
{
    paintOutline(g, item, funStuffEdgeGrey(item.flags.isCurrentlyLocked, alpha), width);
}

void SxFunStuffPlacementTool::paintItemKnob(juce::Graphics& g, const SxPoint& v, bool locked)
{
    g.setColour(juce::Colour((juce::uint8) 128, (juce::uint8) 128, (juce::uint8) 128, (juce::uint8) 255));
    g.fillEllipse(v.x - 8.0f, v.y - 8.0f, 16.0f, 16.0f);
    g.setColour(funStuffEdgeGrey(locked, 255));
    g.fillEllipse(v.x - 7.0f, v.y - 7.0f, 14.0f, 14.0f);
}

// Besides painting, this refreshes the corners and sets activeIndex to the last selected item, or
// to 0 when none is selected.
void SxFunStuffPlacementTool::paintOver(juce::Graphics& g, const SxRect& imageArea)
{
    if (! paintWhileRendering && canvasFrame.isPreviewRendering())
        return;
    auto* items = ownerItems();
    if (items == nullptr || items->empty() || usableZoom() <= 0.0f)
        return;

    SxFunItem* lastSelected = nullptr;
    activeIndex = 0;
    for (size_t i = 0; i < items->size(); ++i)
    {
        auto* item = (*items)[i];
        item->updateCorners();
        if (item->selected)
        {
            lastSelected = item;
            activeIndex = (int) i;
            continue;
        }
        if (! isUsablePlacement(*item))
            continue;
        if (outlineAllItems)
            paintItemEdges(g, *item, 2.0f, 255);
        else if (showHoverOutline && item == hoverItem)
            paintItemEdges(g, *item, 1.1f, 150);
    }

    // Drawn after the loop so that the selected item's edges and handles lie above the outlines of
    // items in front of it.
    if (lastSelected != nullptr && isUsablePlacement(*lastSelected))
    {
        const bool locked = lastSelected->flags.isCurrentlyLocked;
        paintItemEdges(g, *lastSelected, 2.0f, 255);
        if (! cornersRotateAndScale)
            paintRotationHandle(g, imageArea, lastSelected);
        paintHandleButtons(g, imageArea, lastSelected);
        for (const auto& corner : lastSelected->corners)
            paintItemKnob(g, toView(corner), locked);
        paintItemKnob(g, toView(lastSelected->centre), locked);
    }

    funStuffCallback->paintExtras(this, g, getDocument());
}

//==============================================================================
// Pointer helpers

SxPoint SxFunStuffPlacementTool::pointerInView(const juce::MouseEvent& event) const
{
    const auto position = event.position;
    // The position is used as it comes, so events have to arrive in canvas coordinates.
    return { position.x, position.y, 1.0f };
}

SxPoint SxFunStuffPlacementTool::pointerInImage(const juce::MouseEvent& event) const
{
    return toImage(pointerInView(event));
}

// Needs a zoom above zero, which the press checks first. With a height of 200 and zoom 0.5 the
// reach is 100 + 25 / 0.5 = 150 image pixels, or 75 in the view.
SxPoint SxFunStuffPlacementTool::rotationHandleView(const SxTransform& item) const
{
    // zoom x height / 2 + 25 canvas pixels from the centre along (sin, cos).
    const float reach = item.size.y / 2.0f + funStuffRotationReach / usableZoom();
    return toView(SxPoint(item.centre.x + (float) std::sin(item.orientation) * reach,
                          item.centre.y + (float) std::cos(item.orientation) * reach));
}

// With x passed first the angle is 0 along +y and grows towards +x, the same convention by which
// rotationHandleView places its handle.
float SxFunStuffPlacementTool::pointerAngle(const SxPoint& p, const SxPoint& centre) const
{
    return std::atan2(p.x - centre.x, p.y - centre.y);
}

// Stores what later steps measure against. The two angles stay as they were at the press, while
// the distance moves on with each accepted scale step.
void SxFunStuffPlacementTool::grabForScale(const SxTransform& item, const SxPoint& p)
{
    pointerAngleAtPress = pointerAngle(p, item.centre);
    lastCentreDistance = pointDistance(p, item.centre);
    angleAtPress = (float) item.orientation;
}

void SxFunStuffPlacementTool::scaleStep(SxTransform& item, const SxPoint& q, bool shift)
{
    const float angle = pointerAngle(q, item.centre);
    const float d = pointDistance(q, item.centre);
    // A step onto the centre, or one that would shrink the larger side below
    // three handle widths, leaves the size and the distance it is measured
    // against as they were, so the way back does not jump.
    if (std::isfinite(d) && d > 0.0f && lastCentreDistance > 0.0f)
    {
        // The ratio is relative to the last accepted step: going from distance 50 to 60 gives 1.2,
        // so 100 by 40 becomes 120 by 48 and the next step starts from 60.
        const float ratio = d / lastCentreDistance;
        const float minimum = (float) (int) (handleTolerance / usableZoom());
        const float largerSide = std::max(item.size.x, item.size.y);
        // Refuses only shrinking, so an item that is already too small can still grow. If
        // tolerance over zoom is 20.6, minimum is 20 and a shrink that leaves the larger side
        // under 60 is dropped.
        if (! (ratio < 1.0f && 3.0f * minimum > largerSide * ratio))
        {
            item.size.x *= ratio;
            item.size.y *= ratio;
            lastCentreDistance = d;
        }
    }
    // Turns by the pointer's angle since the press, so small steps add up no rounding error. Shift
    // keeps the angle and only scales.
    if (! shift)
        item.orientation = angleAtPress - (pointerAngleAtPress - angle);
}

//==============================================================================
// Rendering

void SxFunStuffPlacementTool::recordUndoStep()
{
    if (auto* layerCallback = canvasFrame.getFrameLayerCallback())
        layerCallback->pushUndoState();
}

void SxFunStuffPlacementTool::renderOrRepaintArea(const SxRect& imageRect)
{
    if (funStuffCallback == nullptr || funStuffCallback->wantsLiveRender())
        requestRender(imageRect, true);
    else
        repaintImageRect(imageRect);
}

//==============================================================================
// Press

void SxFunStuffPlacementTool::documentMouseDown(const juce::MouseEvent& event)
{
    // Goes straight to SxHandleTool, so a press handler in SxPlacementTool is not run.
    SxHandleTool::documentMouseDown(event);
}

void SxFunStuffPlacementTool::pressWithOnePointer(const juce::MouseEvent& event)
{
    // Reset before the early returns, so a press that hits nothing cannot continue an earlier
    // drag.
    dragMode = funDragNone;
    movedSincePress = false;
    auto* items = ownerItems();
    if (items == nullptr || items->empty() || usableZoom() <= 0.0f)
        return;
    pressPointView = pointerInView(event);
    const SxPoint p = toImage(pressPointView);
    if (! p.isFinite())
        return;
    pressPointImage = grabOffset = p;
    updateCurrentItem();

    // The selected item gets the first chance, even when another lies in front of it. Picking
    // leaves dragMode at none, so an item selected by this press can be dragged only from the next
    // one.
    if (! pressSelectedItem(*items, p))
        pickAtPress(*items, p);

    if (currentItem != nullptr && (dragMode == funDragMove || dragMode == funDragScale)
        && (funStuffCallback == nullptr || funStuffCallback->wantsLiveRender()))
        renderWholeImage(true);
}

// The selected item that takes the press, if any: the nearest of its
// corners, the close button and (on a small item) the centre decides.
bool SxFunStuffPlacementTool::pressSelectedItem(SxFunItemList& items, const SxPoint& p)
{
    static constexpr int cornerOrder[4] = { 0, 2, 3, 1 };
    for (auto* item : items)
    {
        item->updateCorners();
        if (! item->selected || ! isUsablePlacement(*item))
            continue;
        currentItem = item;
        // Taken before the drag changes the item; the owner receives it with the changes as the
        // state to compare with.
        pressCopy = *item;

        float cornerDistance[4];
        float nearestCorner = funStuffNoDistance;
        for (int k = 0; k < 4; ++k)
        {
            cornerDistance[k] = pointDistance(toView(item->corners[k]), pressPointView);
            nearestCorner = std::min(nearestCorner, cornerDistance[k]);
        }
        const float rotationDistance =
            cornersRotateAndScale ? funStuffNoDistance : pointDistance(rotationHandleView(*item), pressPointView);
        float button[funButtonCount];
        const bool nearButton = distancesToButtons(item, button);
        const bool inside = item->containsPoint(p);
        if (! (nearestCorner < handleTolerance || inside || nearButton || rotationDistance < handleTolerance))
            continue;

        // The minimum is a copy of one of the distances, so testing it with == below is exact.
        // With a corner 8 away and the close button 5, it is 5: the corner loses and the press
        // goes on to the buttons.
        const float a = std::min(nearestTarget(*item, nearestCorner, button[closeButtonKind]), rotationDistance);

        const bool locked = item->flags.isCurrentlyLocked;
        const bool cornerNearest = nearestCorner < handleTolerance && a == nearestCorner;
        const bool rotationNearest = rotationDistance < handleTolerance && a == rotationDistance;
        // A locked item cannot be scaled or turned, but its buttons are still tried below.
        if (! locked && (cornerNearest || rotationNearest))
        {
            dragMode = funDragScale;
            grabForScale(*item, p);
            handle = rotationHandle;
            // The first corner within tolerance in this order is taken, not the nearest: on a
            // small item with several in reach, 0 goes before 2, 3 and 1. The rotation handle
            // remains if no corner is in reach.
            for (int k : cornerOrder)
                if (cornerDistance[k] < handleTolerance)
                {
                    handle = k;
                    break;
                }
            return true;
        }
        // Ends the search even when the answer is false; the caller then picks from the whole
        // list.
        return pressButtonOrInside(*item, button, a, inside, p);
    }
    return false;
}

bool SxFunStuffPlacementTool::distancesToButtons(SxFunItem* item, float (&distance)[funButtonCount])
{
    bool near = false;
    for (int kind = 0; kind < funButtonCount; ++kind)
    {
        distance[kind] = distanceToButton(item, kind);
        near = near || distance[kind] < handleTolerance;
    }
    return near;
}

// When corners 0 and 3 are close together in the view, the centre competes as well. Otherwise the
// crowded corners would take each press and a small item could not be moved.
float SxFunStuffPlacementTool::nearestTarget(const SxTransform& item, float handleDistance, float closeDistance)
{
    float a = std::min(handleDistance, closeDistance);
    if (pointDistance(toView(item.corners[0]), toView(item.corners[3])) < smallItemSpan)
        a = std::min(a, pointDistance(toView(item.centre), pressPointView));
    return a;
}

// Close has to be the nearest target, while the other buttons need only be in reach and are tried
// in a fixed order. On a locked item reset and moving are refused. The press on its inside then
// returns false, which lets the caller find an unlocked item at the same point.
bool SxFunStuffPlacementTool::pressButtonOrInside(const SxFunItem& item, const float (&button)[funButtonCount],
                                                  float nearest, bool inside, const SxPoint& p)
{
    const bool locked = item.flags.isCurrentlyLocked;
    if (button[closeButtonKind] < handleTolerance && nearest == button[closeButtonKind])
        dragMode = funDragClose;
    else if (button[lockOrEditButtonKind] < handleTolerance)
        dragMode = item.flags.showLockButton ? funDragLock : funDragEdit;
    else if (button[cloneButtonKind] < handleTolerance)
        dragMode = funDragClone;
    else if (button[resetButtonKind] < handleTolerance && ! locked)
        dragMode = funDragReset;
    else if (button[resetButtonKind] >= handleTolerance && ! locked && inside)
    {
        dragMode = funDragMove;
        // Pointer minus centre, subtracted again in the drag: a press at 130 on a centre at 100
        // gives 30, and a drag to 150 puts the centre at 120.
        grabOffset = SxPoint(p.x - item.centre.x, p.y - item.centre.y, 1.0f);
    }
    else
        return false;
    return true;
}

// Selects the top unlocked item under the press, else the top locked one.
void SxFunStuffPlacementTool::pickAtPress(const SxFunItemList& items, const SxPoint& p)
{
    SxFunItem* hit = topItemAt(items, p);
    selectItem(hit);
    // The list is asked for again because selectItem called the owner, who may have removed the
    // item.
    currentItem = hit != nullptr && funStuffListed(*ownerItems(), hit) ? hit : nullptr;
    repaintDocument();
}

//==============================================================================
// Drag

void SxFunStuffPlacementTool::dragWithOnePointer(const juce::MouseEvent& event)
{
    const SxPoint view = pointerInView(event);
    // Stays set until the next press, so coming back to the starting point does not make the
    // release a click.
    if (view.x != pressPointView.x || view.y != pressPointView.y)
        movedSincePress = true;

    auto* items = ownerItems();
    if (items == nullptr || items->empty() || usableZoom() <= 0.0f
        || (dragMode != funDragMove && dragMode != funDragScale) || ! funStuffListed(*items, currentItem)
        || ! isUsablePlacement(*currentItem))
        return;
    const SxPoint q = toImage(view);
    if (! q.isFinite())
        return;

    // The change is passed in as a function, and the area handed back is the one that is reported
    // and redrawn.
    SxRect area = changePlacementArea(*currentItem, [&] {
        if (dragMode == funDragMove)
        {
            const SxPoint centre(q.x - grabOffset.x, q.y - grabOffset.y, 1.0f);
            // A step that is refused is dropped whole, so the item stays at its last accepted
            // centre and does not slide along the border.
            if (! leavesShownImage(centre))
                currentItem->centre = centre;
        }
        else if (cornersRotateAndScale)
            scaleStep(*currentItem, q, event.mods.isShiftDown());
        else if (handle == rotationHandle)
            currentItem->orientation = angleAtPress - (pointerAngleAtPress - pointerAngle(q, currentItem->centre));
        else
            currentItem->dragHandle(handle, q, event.mods.isShiftDown(), false,
                                    SxPoint(funStuffMinimumHandleSize, funStuffMinimumHandleSize));
    });
    area = grownForView(area, cornersRotateAndScale ? funStuffCornerMargin : funStuffHandleMargin);
    if (funStuffCallback != nullptr)
    {
        // The last argument is false during the drag and true at the release. The owner may drop
        // the item here, so the code after it uses the area and not currentItem.
        funStuffCallback->itemChanged(this, currentItem, pressCopy, area, false);
        dropStaleItems();
    }
    renderOrRepaintArea(area);
}

//==============================================================================
// Release

void SxFunStuffPlacementTool::releaseWithOnePointer(const juce::MouseEvent& event)
{
    const SxPoint view = pointerInView(event);
    const bool click = ! movedSincePress && view.x == pressPointView.x && view.y == pressPointView.y;
    auto* items = ownerItems();
    // Looked up again because the list may have changed since the press. A found item also
    // guarantees that funStuffCallback is set for the cases below.
    SxFunItem* item = items != nullptr && funStuffListed(*items, currentItem) ? currentItem : nullptr;
    const int mode = dragMode;
    // Cleared before the actions call out to the owner or the item, so the drag is already over by
    // then; the copy in mode drives the switch.
    dragMode = funDragNone;
    if (item == nullptr)
        return;

    switch (mode)
    {
        case funDragClose:
            if (click)
            {
                // The item may no longer exist after this call and must not be used again.
                funStuffCallback->removeItem(item);
                dropStaleItems();
                repaintDocument();
            }
            break;
        case funDragEdit:
            if (click)
                item->postOpenEditMenu();
            break;
        case funDragReset:
            if (click)
            {
                funStuffCallback->resetItem(item);
                dropStaleItems();
            }
            break;
        case funDragClone:
            if (click)
                releaseClone();
            break;
        case funDragLock:
            if (click)
            {
                item->toggleLock();
                repaintDocument();
            }
            break;
        case funDragMove:
        case funDragScale:
            item->updateCorners();
            // A click on the inside opens the editor. Other releases report the final state to the
            // owner, including a handle that was pressed without moving.
            if (mode == funDragMove && click
                && pointDistance(item->centre, pressCopy.centre) < editorClickTravel)
                item->openEditor();
            else
            {
                funStuffCallback->itemChanged(this, item, pressCopy, item->getBoundingRect(), true);
                dropStaleItems();
            }
            renderWholeImage(false);
            break;
        default: break;
    }
}

// Makes a shifted copy of currentItem the only candidate for further edits. The order matters: the
// list gets the clone before the owner is told, and the undo state is pushed after the clone has
// been rendered.
void SxFunStuffPlacementTool::releaseClone()
{
    auto* source = currentItem;
    source->selected = false;
    SxFunItem* clone = source->createInstance();
    if (clone == nullptr)
        return;
    clone->copyFrom(*source);
    // Set after copyFrom, so the clone is selected whatever copyFrom takes over from the source,
    // whose flag was just cleared.
    clone->selected = true;
    clone->centre.x += cloneOffset;
    clone->centre.y += cloneOffset;
    clone->updateCorners();
    auto* items = ownerItems();
    // The pointer goes into the owner's list and is not deleted here.
    items->push_back(clone);
    activeIndex = (int) items->size() - 1;
    currentItem = clone;
    funStuffCallback->itemSelected(this, clone);
    dropStaleItems();
    if (! funStuffListed(*ownerItems(), clone))
        return;
    // Kept as a value, because the owner may remove the clone during itemChanged and the area is
    // still needed for rendering.
    const SxRect box = clone->getBoundingRect();
    funStuffCallback->itemChanged(this, clone, *clone, box, true);
    canvasFrame.renderRegion(box, false);
    recordUndoStep();
    repaintDocument();
}

//==============================================================================
// Hover

void SxFunStuffPlacementTool::documentMouseMove(const juce::MouseEvent& event)
{
    auto* items = ownerItems();
    if (items == nullptr || items->empty() || usableZoom() <= 0.0f)
        return;
    const SxPoint p = pointerInImage(event);
    if (! p.isFinite())
        return;
    grabOffset = p;
    // Checked before changeHoverItem, which reads the old hover item to find the area to repaint.
    if (! funStuffListed(*items, hoverItem))
        hoverItem = nullptr;
    changeHoverItem(topItemAt(*items, p));
}

SxFunItem* SxFunStuffPlacementTool::topItemAt(const SxFunItemList& items, const SxPoint& p,
                                              const std::function<bool(const SxFunItem&)>& shown)
{
    // The first pass takes unlocked items and the second locked ones, both from the end of the
    // list, which is the front. With A unlocked and B locked in front of it, a point in both finds
    // A. An empty filter function lets all items through.
    for (int pass = 0; pass < 2; ++pass)
        for (auto it = items.rbegin(); it != items.rend(); ++it)
        {
            auto* item = *it;
            if (item->flags.isCurrentlyLocked != (pass == 1) || ! isUsablePlacement(*item) || (shown && ! shown(*item)))
                continue;
            item->updateCorners();
            if (item->containsPoint(p))
                return item;
        }
    return nullptr;
}

void SxFunStuffPlacementTool::changeHoverItem(SxFunItem* found)
{
    if (found == hoverItem)
        return;
    // Joins the boxes of the old and new hover items, so one outline is erased and the other
    // drawn. If neither is usable the area is still the starting value and nothing is repainted.
    SxRect area = SxRect::emptyStart;
    for (auto* item : { hoverItem, found })
        if (item != nullptr && isUsablePlacement(*item))
            unionDirtyRect(area, item->getBoundingRect());
    hoverItem = found;
    if (area == SxRect::emptyStart)
        return;
    const float m = 5.0f * usableZoom();
    repaintImageRect({ area.left - m, area.top - m, area.right + m, area.bottom + m });
}

