// The layers panel's presses, drags and releases: selecting by click,
// scrolling the list, and reordering rows (and with them the stack).

#include "LayerController.h"

#include "layers/Layer.h"
#include "layers/LayerCallback.h"
#include "layers/LayerFrame.h"
#include "layers/LayerManager.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxComponent.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxScroller.h"
#include "ui/panels/LayerCenterItem.h"
#include "ui/panels/LayerItem.h"
#include "ui/panels/SubLayerItem.h"

namespace
{
    // How long the pointer must rest on a row before a drag reorders instead of scrolling;
    // mouseDrag compares it with stillSinceMs as well as starting the timer with it.
    constexpr int holdToArmMs = 400;
    constexpr int reorderRenderDelayMs = 160;
    // Also written out as 15 in the shadow's bounds text in makeDragOverlay, so the two change
    // together.
    constexpr int shadowHeight = 15;
    constexpr int autoScrollBorder = 15;
    constexpr int autoScrollSpeed = 30;
    constexpr int autoRepeatMs = 50;
    constexpr float dragThreshold = 8.0f;
    // The bounds texts built in moveBlock refer to the dragged row by this component ID.
    const char* const draggingRowId = "draggingLayer";
}

// Finds the top-level row a press belongs to, or null. The pressed component may be the row, its
// name area or a direct child of either, so the component and then its parent are tried, and no
// ancestor beyond that.
LayerItem* LayerController::rowOfPressed(juce::Component* pressed) const
{
    if (pressed == nullptr)
        return nullptr;
    auto rowOf = [](juce::Component* c) -> LayerItem* {
        if (c == nullptr)
            return nullptr;
        if (auto* nameArea = dynamic_cast<LayerCenterItem*>(c))
            return nameArea->row;
        return dynamic_cast<LayerItem*>(c);
    };
    auto* row = rowOf(pressed);
    if (row == nullptr)
        row = rowOf(pressed->getParentComponent());
    // Sub-rows are not reordered by the panel.
    if (dynamic_cast<SubLayerItem*>(row) != nullptr || ! rows.contains(row))
        return nullptr;
    return row;
}

void LayerController::mouseDown(const juce::MouseEvent& e)
{
    delete dragOverlay.getComponent();
    if (! hasWorkingImage() || rowContainer == nullptr)
        return;

    // Gathers the lowest row index touched during the whole drag, so that the later render can
    // start there.
    lowestChangedRow = noChangedRow;
    dragRow = rowOfPressed(e.eventComponent);
    reorderStarted = false;
    reorderArmed = false;
    // A layer that has to stay above the base cannot be picked up; with dragRow null, mouseDrag
    // does nothing until the next press.
    if (dragRow != nullptr && dragRow->getLayer()->staysAboveBase())
        dragRow = nullptr;
    if (dragRow == nullptr)
        return;

    dragRow->dragged = false;
    // Measured in the row container, as in mouseDrag, so the difference between two events is the
    // distance the row has to move.
    lastPointerY = e.getEventRelativeTo(rowContainer).getPosition().y;
    restartHoldTimer();
    // The grip, wherever the row sits in the list, arms at once.
    if (LayerItem::isInGrip(e.getEventRelativeTo(dragRow).getPosition()))
    {
        // The scroller must stop reacting to the drag here, or the list would move along with the
        // row.
        reorderArmed = true;
        scroller->setDragScrollingEnabled(false);
    }
}

// Decides between scrolling and reordering, then moves the rows. Once a drag has counted as a
// scroll, dragRow->dragged blocks every way of arming, so it stays a scroll until release.
void LayerController::mouseDrag(const juce::MouseEvent& e)
{
    if (! hasWorkingImage() || rowContainer == nullptr || dragRow == nullptr)
        return;

    const auto p = e.getEventRelativeTo(rowContainer).getPosition();
    // A hold that has lasted arms even when its timer has not had its turn
    // yet (a busy message thread).
    if (! reorderArmed && ! dragRow->dragged
        && juce::Time::getMillisecondCounter() - stillSinceMs >= (juce::uint32) holdToArmMs)
        armAfterHold();
    bool armedNow = false;
    if (! reorderStarted && ! reorderArmed && ! dragRow->dragged
        && LayerItem::isInGrip(e.getEventRelativeTo(dragRow).getPosition()))
    {
        reorderArmed = armedNow = true;
        scroller->setDragScrollingEnabled(false);
    }
    // Small jitter is ignored and leaves the hold timer running. A started reorder goes on even
    // when the pointer comes back within 8 pixels of the press, and arming in the grip takes
    // effect at once.
    if (! (e.getDistanceFromDragStart() > dragThreshold || reorderStarted || armedNow))
        return;
    restartHoldTimer();

    if (! reorderArmed)
    {
        // A scroll of the list: the scroller moves it, the release selects nothing.
        dragRow->dragged = true;
        return;
    }

    // Collected from the highest index down, which is top to bottom on screen, so getLast() below
    // is the lowest selected row.
    juce::Array<LayerItem*> moving;
    for (int i = rows.size(); --i >= 0;)
        if (rows.getUnchecked(i)->getLayer()->isSelected())
            moving.add(rows.getUnchecked(i));
    // Dragging an unselected row moves that row alone and leaves the selection where it is.
    if (! dragRow->getLayer()->isSelected())
        moving = { dragRow };
    // Makes LayerItem::mouseUp skip selecting for these rows.
    for (auto* row : moving)
        row->dragged = true;
    if (dragOverlay == nullptr)
        makeDragOverlay();
    reorderStarted = true;
    const int dy = p.y - lastPointerY;

    // Moves the dragged row by hand. Its animation and bounds text go first, since either could
    // put it back in its old place. The overlay is raised before the row, so it ends up directly
    // beneath it.
    auto followPointer = [this, dy] {
        animator.cancelAnimation(dragRow, false);
        setBoundsFromExpression(dragRow, {});
        dragRow->setTopLeftPosition(dragRow->getX(), dragRow->getY() + dy);
        if (auto* overlay = dragOverlay.getComponent())
        {
            overlay->toFront(false);
            dragRow->toFront(false);
            overlay->setTopLeftPosition(dragRow->getPosition());
        }
    };

    if (moving.size() == 1)
    {
        followPointer();
        const int from = rows.indexOf(dragRow);
        const int target = nearestRowIndex(dragRow, e);
        // Both ends count, because every layer from the lower one upwards may now blend over
        // something else. Going from row 4 to row 2 gives 2, and so does going back from 2 to 4.
        if (target != from)
            lowestChangedRow = juce::jmin(lowestChangedRow, from, target);
        moveOneRow(target);
    }
    else
    {
        for (auto* row : moving)
            row->toFront(false);
        followPointer();
        // The lowest selected row stands for the block here. Its target must be worked out before
        // moveBlock rebuilds the row order.
        auto* bottom = moving.getLast();
        const int from = rows.indexOf(bottom);
        const int target = nearestRowIndex(bottom, e);
        if (target != from)
            lowestChangedRow = juce::jmin(lowestChangedRow, from, target);
        moveBlock();
    }

    lastPointerY = p.y;
    const auto inScroller = e.getEventRelativeTo(scroller).getPosition();
    // Near the border the list scrolls under a resting pointer. Repeated drag events keep the row
    // following, since the pointer's place in the container changes although the pointer does not
    // move.
    if (scroller->autoScroll(inScroller.x, inScroller.y, autoScrollBorder, autoScrollSpeed))
        beginDragAutoRepeat(autoRepeatMs);
}

void LayerController::mouseUp(const juce::MouseEvent& e)
{
    juce::ignoreUnused(e);
    delete dragOverlay.getComponent();
    calls.arm.stop();
    if (scroller == nullptr || ! hasWorkingImage())
        return;

    for (auto* row : rows)
    {
        row->dragged = false;
        row->setComponentID({});
    }
    scroller->setDragScrollingEnabled(true);

    // Must come before the resets below, which clear the flag and the row it depends on.
    if (reorderStarted && dragRow != nullptr)
        settleReorder();
    reorderStarted = false;
    reorderArmed = false;
    dragRow = nullptr;
}

// Finishes a reorder on release: matches the stack to the rows, puts the locked layer back at
// index 1 directly above the base, schedules the render and slides the rows into their slots.
void LayerController::settleReorder()
{
    moveStackToRows();
    if (auto* locked = manager != nullptr ? manager->findLayerStayingAboveBase() : nullptr;
        locked != nullptr && manager->getLayer(1) != locked)
    {
        manager->moveLayerStayingAboveBase();
        // The locked layer now lies at the bottom: everything above the base
        // renders again.
        lowestChangedRow = 0;
        if (auto* row = rowForLayer(locked))
            rows.move(rows.indexOf(row), 0);
    }
    // Without a changed row there is nothing to render. The delay lets the slide begin before the
    // render does.
    if (lowestChangedRow < noChangedRow)
        calls.reorderRender.start(reorderRenderDelayMs);
    animateRowsIntoPlace();
}

// Renders from the lowest changed row upwards and then records one undo state for the whole drag.
// Layer 0 is the base, so row i shows layer i + 1: a lowest row of 2 invalidates from layer 3. Row
// 0 means everything above the base, so all layers are marked dirty.
void LayerController::renderAfterReorder()
{
    if (manager == nullptr)
        return;
    if (lowestChangedRow == 0)
    {
        manager->markAllDirty();
        manager->requestRender(nullptr);
    }
    else if (auto* from = manager->getLayer(lowestChangedRow + 1))
        manager->invalidateFrom(from, true);
    else
        manager->requestRender(nullptr);
    lowestChangedRow = noChangedRow;
    pushUndoState();
}

// A release clears dragRow and a scroll sets dragged, so a late timer arms nothing in either case.
void LayerController::armIfStillHeld()
{
    if (dragRow != nullptr && ! dragRow->dragged)
        armAfterHold();
}

void LayerController::fadeInRows()
{
    for (auto* row : rows)
        animator.fadeIn(row, LayerItem::slideMs);
}

void LayerController::restartHoldTimer()
{
    // The time is kept beside the timer so that mouseDrag can tell that the hold has lasted
    // without waiting for the callback.
    stillSinceMs = juce::Time::getMillisecondCounter();
    calls.arm.start(holdToArmMs);
}

void LayerController::armAfterHold()
{
    reorderArmed = true;
    if (scroller != nullptr)
        scroller->setDragScrollingEnabled(false);
}

// Drops the drag's state without settling it: unlike mouseUp, it neither matches the stack to the
// rows nor schedules a render.
void LayerController::endDrag()
{
    calls.arm.stop();
    delete dragOverlay.getComponent();
    dragOverlay = nullptr;
    dragRow = nullptr;
    reorderArmed = false;
    reorderStarted = false;
    if (scroller != nullptr)
        scroller->setDragScrollingEnabled(true);
}

// Makes the shadow that travels under the dragged row. The overlay is 15 pixels taller than the
// row, so for a 41-pixel row it is 56 high and the shadow shows at 41 to 56. Neither part takes
// clicks, which leaves the mouse to the rows.
void LayerController::makeDragOverlay()
{
    auto* overlay = new SxComponent("layerDragOverlay");
    overlay->setInterceptsMouseClicks(false, false);
    overlay->setSize(dragRow->getWidth(), dragRow->getHeight() + shadowHeight);
    auto* shadow = new juce::ImageComponent("layerDragShadow");
    shadow->setComponentID("topBarShadow");
    shadow->setImage(sxGetInterfaceArt("layer_drag_shadow"));
    shadow->setImagePlacement(juce::RectanglePlacement::stretchToFit);
    shadow->setInterceptsMouseClicks(false, false);
    overlay->addAndMakeVisible(shadow);
    setBoundsFromExpression(shadow, "0, parent.height - 15, left + parent.width, top + 15");
    rowContainer->addAndMakeVisible(overlay);
    overlay->setTopLeftPosition(dragRow->getPosition());
    dragOverlay = overlay;
}

// Returns the index of the slot whose centre is closest to the row's centre, walking from the top
// with a one-pixel gap between rows. With three 41-pixel rows the centres are 21, 63 and 105; a
// row at y 30 has its centre at 50 and gets index 1. On a tie the upper slot wins.
int LayerController::nearestRowIndex(LayerItem* row, const juce::MouseEvent& e)
{
    juce::ignoreUnused(e);
    int result = rows.indexOf(row);
    if (row == nullptr)
        return result;
    const int centre = row->getY() + row->getHeight() / 2;
    int best = 10000, s = 0;
    for (int i = rows.size(); --i >= 0;)
    {
        const int h = rows.getUnchecked(i)->getHeight();
        const int distance = std::abs(h / 2 + s + 1 - centre);
        if (distance < best)
        {
            result = i;
            best = distance;
        }
        s += h + 1;
    }
    return result;
}

void LayerController::moveOneRow(int targetIndex)
{
    const int from = rows.indexOf(dragRow);
    if (from < 0 || targetIndex == from || ! juce::isPositiveAndBelow(targetIndex, rows.size()))
        return;

    rows.move(from, targetIndex);
    if (manager != nullptr)
    {
        manager->detachLayer(dragRow->getLayer());
        // Row i is layer i + 1, so inserting after layer targetIndex, once the layer is detached,
        // lands it in the right place: for row 1 it goes after layer 1 and becomes layer 2.
        manager->insertLayerAfterIndex(dragRow->getLayer(), targetIndex);
    }
    for (int i = 0; i < rows.size(); ++i)
        if (auto* other = rows.getUnchecked(i); other != dragRow)
            animator.animateComponent(other, slotOf(i), 1.0f, LayerItem::slideMs, false, 0.5, 0.5, 0);
}

// Gathers the selected rows into one block around the dragged row, rebuilds rows and stack in that
// order, and places each row. It needs the dragged row already moved for this event, since its y
// decides where the block goes.
void LayerController::moveBlock()
{
    for (auto* row : rows)
        row->setComponentID({});
    dragRow->setComponentID(draggingRowId);

    juce::Array<LayerItem*> topDown;
    for (int i = rows.size(); --i >= 0;)
        topDown.add(rows.getUnchecked(i));
    auto isSelected = [](LayerItem* row) { return row->getLayer()->isSelected(); };

    int selectedAbove = 0;
    LayerItem* topmostSelected = nullptr;
    for (auto* row : topDown)
    {
        if (row == dragRow)
            break;
        if (isSelected(row))
        {
            ++selectedAbove;
            if (topmostSelected == nullptr)
                topmostSelected = row;
        }
    }
    // Height of the selected rows above the dragged one; y - a is then roughly the top of the
    // block.
    const int a = topmostSelected != nullptr ? selectedAbove * topmostSelected->getHeight() : 0;
    const int h = juce::jmax(1, dragRow->getHeight());
    const int y = dragRow->getY();
    // How many unselected rows stay above the block, rounded to the nearest row. With h 41, y 100
    // and one selected row above, (20 + 59) / 41 gives 1. A negative result leaves none above.
    const int unselectedFirst = (int) (((float) (h / 2) + (float) (y - a)) / (float) h);

    juce::Array<LayerItem*> newOrder, selectedRows, rest;
    for (auto* row : topDown)
    {
        if (isSelected(row))
            selectedRows.add(row);
        else if (newOrder.size() < unselectedFirst)
            newOrder.add(row);
        else
            rest.add(row);
    }
    // With B and D selected in A, B, C, D and one row kept above, the order becomes A, B, D, C.
    newOrder.addArray(selectedRows);
    newOrder.addArray(rest);

    rows.clear();
    // newOrder runs top to bottom while rows starts at the bottom, hence the reversed copy.
    for (int i = newOrder.size(); --i >= 0;)
        rows.add(newOrder.getUnchecked(i));
    moveStackToRows();

    int s = 0, r = 0;
    // Offset of the topmost selected row above the dragged one, shrinking row by row: two 41-pixel
    // rows above sit at 84 and 42 pixels over its top.
    int q = selectedAbove * (dragRow->getHeight() + 1);
    bool pastDragRow = false;
    for (auto* row : newOrder)
    {
        const int rowHeight = row->getHeight();
        if (row == dragRow)
            pastDragRow = true;
        else if (! isSelected(row))
            animator.animateComponent(row, { 0, s, row->getWidth(), rowHeight }, 1.0f, LayerItem::slideMs, false, 0.5, 0.5, 0);
        else if (! pastDragRow)
        {
            animator.cancelAnimation(row, false);
            setBoundsFromExpression(row, "0, " + juce::String(draggingRowId) + ".top - " + juce::String(q)
                                             + ", left + parent.width, top + " + juce::String(rowHeight));
            q -= rowHeight + 1;
        }
        else
        {
            r += rowHeight + 1;
            animator.cancelAnimation(row, false);
            setBoundsFromExpression(row, "0, " + juce::String(draggingRowId) + ".top + " + juce::String(r)
                                             + ", left + parent.width, top + " + juce::String(rowHeight));
        }
        // Selected rows advance s too, so the unselected ones leave a gap for the block.
        s += rowHeight + 1;
    }
}
