#pragma once

#include "layers/SxFunStuffPlacementToolCallback.h"
#include "tools/SxPlacementTool.h"

#include <functional>

class SxFunItem;

// The canvas tool for stickers and speech bubbles: outlines the owner's
// items, draws a frame with knobs and the handle buttons (close, lock or
// edit, clone, reset) around the selected one, and lets the user select an
// item, move it, scale and turn it from a corner, use its buttons, open a
// bubble's editor with a plain click and pinch the canvas with two fingers.
//
// The items belong to the owner (funStuffCallback); the tool edits them in
// place, reorders the owner's list, appends clones to it and reports every
// change. Without a callback, with no items or without a usable zoom it
// ignores every input and paints nothing. Keys stay the base tool's, which
// act on the base's own callback only.
class SxFunStuffPlacementTool : public SxPlacementTool
{
public:
    // What a press grabbed; the base's values where they mean the same.
    enum FunDragMode
    {
        funDragNone = dragIdle,
        funDragMove = dragMove,
        funDragScale = 200,
        funDragClose = dragCloseButton,
        funDragEdit = dragEditButton,
        funDragClone = dragCloneButton,
        funDragLock = 203,
        funDragReset = 204
    };
    // The handle buttons by handlePosition's kind: the floating buttons by
    // their names on an item.
    enum FunButton
    {
        closeButtonKind = deleteButton,
        lockOrEditButtonKind = editButton,
        cloneButtonKind = cloneButton,
        resetButtonKind = resetButton
    };
    static constexpr int funButtonCount = 4;
    // Which handle a scale drag holds: the corners 0 to 3, then the rotation handle.
    static constexpr int rotationHandle = 4;

    // Canvas pixels between the top buttons.
    static constexpr float buttonSpacing = 34.0f;
    // The lock, edit and clone buttons need a top edge this long (canvas pixels).
    static constexpr float buttonRowMinimumEdge = 110.0f;
    // Closer corners make the centre a target of its own (canvas pixels).
    static constexpr float smallItemSpan = 50.0f;
    // A click on a bubble that moved it less than this opens its editor (image pixels).
    static constexpr float editorClickTravel = 10.0f;
    static constexpr float cloneOffset = 30.0f;

    explicit SxFunStuffPlacementTool(const juce::String& componentName = {}, const juce::Image& normalImage = {},
                                     const juce::Image& overImage = {}, const juce::Image& downImage = {},
                                     CanvasToolFrame& frame = RegisteredCanvasToolFrame::get());
    ~SxFunStuffPlacementTool() override;

    //==========================================================================
    void setActive(bool shouldBeActive) override;
    void paintOver(juce::Graphics& g, const SxRect& imageArea) override;
    void documentMouseMove(const juce::MouseEvent& event) override;
    // A pinch keeps the drag mode of the press it interrupts.
    void documentMouseDown(const juce::MouseEvent& event) override;
    // The item's buttons (placement must be an SxFunItem; nothing otherwise).
    void paintHandleButtons(juce::Graphics& g, const SxRect& area, SxPlacement* placement) override;
    // handlePosition with the default spacing for an item, the base's answer otherwise.
    SxPoint getHandleButtonPosition(SxPlacement* placement, int button) override;

    //==========================================================================
    // Moves the selected item to the end of the owner's list (drawn on top).
    virtual void bringSelectedToFront();
    // Moves the selected item to the start of the owner's list.
    virtual void sendSelectedToBack();
    // Selects the item alone (null: none) and tells the owner.
    virtual void selectItem(SxFunItem* item);

    // currentItem = the first selected item of the owner's list.
    void updateCurrentItem();
    // Canvas position of a handle button (see FunButton) of the item.
    virtual SxPoint handlePosition(SxFunItem* item, SxToolCanvas* canvas, float spacing, int kind);

    //==========================================================================
    SxFunItem* currentItem = nullptr;
    bool bringToFrontOnSelect = false;
    bool showHoverOutline = true;
    bool outlineAllItems = true;
    SxFunItem* hoverItem = nullptr;
    bool paintWhileRendering = true;
    // Off: a corner drag resizes by that corner and a rotation handle turns.
    bool cornersRotateAndScale = true;
    bool liveUpdates = false;
    SxFunStuffPlacementToolCallback* funStuffCallback = nullptr;
    int handle = 0;

protected:
    void pressWithOnePointer(const juce::MouseEvent& event) override;
    void dragWithOnePointer(const juce::MouseEvent& event) override;
    void releaseWithOnePointer(const juce::MouseEvent& event) override;

    // The owner's list; null without a callback.
    SxFunItemList* ownerItems();
    // After an owner call that may have changed the list: forgets every
    // pointer into it that is no longer listed.
    virtual void dropStaleItems();
    // Whether the item's top edge is long enough for the lock, edit and clone buttons.
    bool hasButtonRowEdge(SxFunItem* item);
    // Whether the item's switches (and top edge) show the button.
    bool isButtonShown(SxFunItem* item, int kind);
    // Canvas distance from the press to the button; infinite when not shown.
    float distanceToButton(SxFunItem* item, int kind);
    // distanceToButton for every kind; whether any is within handleTolerance.
    bool distancesToButtons(SxFunItem* item, float (&distance)[funButtonCount]);
    // The nearest of a handle's distance, the close button's and, on a small
    // item, its centre's: what the press takes among them (canvas pixels).
    float nearestTarget(const SxTransform& item, float handleDistance, float closeDistance);
    // A press that no handle took: the item's button it hits or, inside an
    // unlocked item, a move. Sets dragMode (and grabOffset for a move) and
    // returns true, or returns false when the press takes nothing.
    bool pressButtonOrInside(const SxFunItem& item, const float (&button)[funButtonCount], float nearest,
                             bool inside, const SxPoint& p);
    void drawButtons(juce::Graphics& g, SxFunItem* item);
    SxPoint pointerInImage(const juce::MouseEvent& event) const;
    SxPoint pointerInView(const juce::MouseEvent& event) const;
    // Records an undo step through the frame.
    void recordUndoStep();
    // Takes the pointer angle, distance and orientation of the item for a scale drag.
    void grabForScale(const SxTransform& item, const SxPoint& p);
    // One corner step of a scale drag about the item's centre: the size by
    // the ratio of the pointer's distance to the previous step's (refused
    // onto the centre or below three handle widths), turned unless shift.
    void scaleStep(SxTransform& item, const SxPoint& q, bool shift);
    float pointerAngle(const SxPoint& p, const SxPoint& centre) const;
    // Canvas point of the rotation handle (used without cornersRotateAndScale).
    SxPoint rotationHandleView(const SxTransform& item) const;
    // The top unlocked item under the image point, else the top locked one;
    // unusable items and those shown refuses are passed over.
    SxFunItem* topItemAt(const SxFunItemList& items, const SxPoint& p,
                         const std::function<bool(const SxFunItem&)>& shown = {});
    // Makes found the hover item, repainting both items' areas on a change.
    void changeHoverItem(SxFunItem* found);
    // Set by a drag step that moved the pointer since the press.
    bool movedSincePress = false;

private:
    bool pressSelectedItem(SxFunItemList& items, const SxPoint& p);
    void pickAtPress(const SxFunItemList& items, const SxPoint& p);
    void releaseClone();
    void renderOrRepaintArea(const SxRect& imageRect);
    void paintItemEdges(juce::Graphics& g, SxFunItem& item, float width, juce::uint8 alpha);
    void paintItemKnob(juce::Graphics& g, const SxPoint& viewPoint, bool locked);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxFunStuffPlacementTool)
};
