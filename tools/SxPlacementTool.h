#pragma once

#include "core/DeferredCall.h"
#include "core/SxPlacement.h"
#include "tools/SxPlacementObserver.h"
#include "tools/SxHandleTool.h"
#include "tools/SxPlacementToolCallback.h"

#include <vector>

// The canvas tool that selects, moves, turns, scales and edge-resizes the
// placements its owner lists (SxPlacementToolCallback), nudges them with the
// arrow keys and edits several at once inside a group frame. The tool owns
// none of the placements; it edits them in place, reports every change to
// the owner and asks the frame to render the touched image region.
//
// Placements are in image coordinates; handle tolerances are view pixels.
// Subclasses read and write the options, the fields and dragMode directly.
// Without a callback the tool lists nothing and ignores every input.
class SxPlacementTool : public SxHandleTool
{
public:
    // What a press grabbed. Corners are numbered as SxTransform's handle
    // points and named as seen at orientation 0 with y pointing down.
    enum DragMode
    {
        dragTopLeftCorner = 0,
        dragBottomLeftCorner = 1,
        dragTopRightCorner = 2,
        dragBottomRightCorner = 3,
        dragMove = 5,
        dragIdle = 10,
        dragSubclassIdle = 12,
        dragTopEdge = 20,
        dragBottomEdge = 21,
        dragRightEdge = 22,
        dragLeftEdge = 23,
        dragRubberBand = 50,
        dragEditButton = 100,
        dragCloseButton = 101,
        dragCloneButton = 102
    };
    // The handle buttons by getHandleButtonPosition's index: the floating
    // buttons by their names in the row over the top edge.
    enum HandleButton
    {
        closeButtonIndex = deleteButton,
        editButtonIndex = editButton,
        cloneButtonIndex = cloneButton
    };

    static constexpr int nudgeSettleMs = 1000;
    // Ends a burst of arrow-key nudges nudgeSettleMs after the last key goes up.
    DeferredCall& getNudgeSettle() noexcept { return nudgeSettle; }
    // View pixels.
    static constexpr float handleTolerance = 15.0f;
    static constexpr float closeButtonCentreTolerance = 7.5f;
    static constexpr float groupCloseButtonCentreTolerance = 7.0f;

    explicit SxPlacementTool(const juce::String& componentName = {}, const juce::Image& normalImage = {},
                             const juce::Image& overImage = {}, const juce::Image& downImage = {},
                             CanvasToolFrame& frame = RegisteredCanvasToolFrame::get());
    ~SxPlacementTool() override;

    //==========================================================================
    // Fits the group frame and renders the whole working image, not quick.
    virtual void refitFrameAndRender();
    // Outline (and with knobs, the corner, centre and edge knobs) of a
    // selected placement at opacity; nothing for null or an unselected one.
    virtual void paintPlacementFrame(juce::Graphics& g, const SxRect& area, SxPlacement* placement, bool drawKnobs,
                                     float opacity);
    // Knobs at the four edge midpoints while edgeHandles is on.
    virtual void paintEdgeKnobs(juce::Graphics& g, const SxRect& area, SxPlacement* placement);
    // A line from the centre along the placement's downward axis to a knob
    // 25 view pixels beyond its half height. Only subclasses paint it.
    virtual void paintRotationHandle(juce::Graphics& g, const SxRect& area, SxPlacement* placement);
    virtual void paintHandleButtons(juce::Graphics& g, const SxRect& area, SxPlacement* placement);
    // View position of a handle button (see HandleButton) over the top edge.
    virtual SxPoint getHandleButtonPosition(SxPlacement* placement, int button);
    // Selects p alone, or toggles it when additive; null deselects everything.
    virtual void selectPlacement(SxPlacement* placement, bool additive);
    // The listed placements that are selected, in list order.
    virtual SxPlacementList getSelectedPlacements();
    // Union of the placements' bounding rectangles; SxRect::emptyStart for none.
    virtual SxRect getBoundsOfPlacements(SxPlacementList list);
    // Whether a press at the image point would grab a placement, the group
    // frame or a handle (handles are measured from pressPointView).
    virtual bool hitTestPlacements(const SxPoint& imagePoint);
    // Not owned; told in the order added.
    virtual void addObserver(SxPlacementObserver* observer);

    //==========================================================================
    void setActive(bool shouldBeActive) override;
    void paintOver(juce::Graphics& g, const SxRect& imageArea) override;
    bool keyPressed(const juce::KeyPress& key) override;
    bool keyStateChanged(bool isKeyDown) override;
    void documentMouseUp(const juce::MouseEvent& event) override;
    void documentMouseMove(const juce::MouseEvent& event) override;
    void documentMouseDown(const juce::MouseEvent& event) override;
    void buttonClicked(juce::Button* button) override;

    //==========================================================================
    // Options first, then the editing state.
    using SxHandleTool::gestureActive;
    bool editButtonEnabled = false;
    bool closeButtonEnabled = false;
    bool cloneButtonEnabled = false;
    bool rubberBandSelection = false;
    SxPoint rubberBandEnd;
    bool multiSelect = true;
    bool groupEdgeHandles = false;
    SxPlacement groupFrame { SxPoint(0.0f, 0.0f), SxPoint(1.0f, 1.0f), 0.0 };
    SxPlacement previousGroupFrame { SxPoint(0.0f, 0.0f), SxPoint(1.0f, 1.0f), 0.0 };
    SxPlacement groupFrameAtPress { SxPoint(0.0f, 0.0f), SxPoint(1.0f, 1.0f), 0.0 };
    bool edgeHandles = true;
    bool hoverOutline = false;
    SxPlacement* hovered = nullptr;
    bool outlineGroupMembers = true;
    int activeIndex = 0;
    SxPoint pressPointImage;
    SxPoint pressPointView;
    SxPoint rubberBandStart;
    SxPoint grabOffset;
    float lastCentreDistance = 0.0f;
    float angleAtPress = 0.0f;
    float pointerAngleAtPress = 0.0f;
    int dragMode = dragIdle;
    bool toggleSelectionOnEmptyClick = false;
    SxPlacement pressCopy { SxPoint(0.0f, 0.0f), SxPoint(1.0f, 1.0f), 0.0 };
    SxPlacement lastReportedCopy { SxPoint(0.0f, 0.0f), SxPoint(1.0f, 1.0f), 0.0 };
    std::vector<SxTransform> pressSnapshots;
    SxPlacementToolCallback* callback = nullptr;
    bool nudgeBurstActive = false;
    int nudgeCount = 0;
    std::vector<SxPlacement> nudgeSnapshots;
    SxPlacementList nudgePlacements;
    std::vector<SxPlacementObserver*> observers;

protected:
    // Renders the whole working image through the frame (the shown image
    // when the frame's callback has none); nothing without a frame.
    void renderWholeImage(bool quick);
    // The owner's list; empty without a callback.
    SxPlacementList listPlacements();
    // Fits the group frame around the selection; centredOnPixels gives the
    // half-pixel-up-and-left centre of Ctrl+A.
    void fitGroupFrame(bool centredOnPixels = false);
    // Ends a running nudge burst with its final report; nudgeSettle runs it.
    virtual void finishNudgeBurst();
    // The last usable placement of the list that holds the image point (its
    // corners refreshed on the way), or null.
    static SxPlacement* topPlacementAt(const SxPlacementList& list, const SxPoint& imagePoint);
    // Whether a centre would leave the shown image: outside (0, width] x
    // (0, height]; never without an image.
    bool leavesShownImage(const SxPoint& centre) const;
    void requestRender(const SxRect& imageRect, bool quick);
    void repaintImageRect(const SxRect& imageRect);
    SxRect grownForView(SxRect rect, float viewMargin) const;
    void pressWithOnePointer(const juce::MouseEvent& event) override;
    void dragWithOnePointer(const juce::MouseEvent& event) override;
    void releaseWithOnePointer(const juce::MouseEvent& event) override;
    void paintOutline(juce::Graphics& g, const SxPlacement& placement, juce::Colour colour, float width);

private:
    struct PressHandles;

    void pressSinglePath(const SxPlacementList& list, const SxPoint& shownPoint);
    void selectFromEmptyPress(const SxPlacementList& list);
    bool pressGroupFrame(bool shift);
    void pressFallback(const SxPlacementList& list, bool ctrl);
    void takePressSnapshots();

    void stretchRubberBand(const SxPoint& p);
    void dragSinglePlacement(SxPlacement& placement, const SxPoint& p, bool shift);
    void dragGroup(const SxPlacementList& selected, const SxPoint& p, bool shift);
    // The scale factor of a corner step from the centre, or 1 when the step
    // is refused (onto the centre, or shrinking below three handle widths).
    float cornerStepRatio(const SxPoint& p, const SxPoint& centre, float largerSide);

    void releaseRubberBand(bool ctrl);
    void releaseSingle(const SxPlacementList& list);
    void releaseGroup();

    void nudge(int keyCode, const SxPlacementList& selected);
    // After an owner call that may have changed the list: forgets pointers
    // and the index that are no longer in it.
    void dropStalePointers();

    void renderOrRepaint(const SxRect& imageRect);
    bool viewWithin(const SxPoint& viewA, const SxPoint& viewB, float tolerance) const;
    int indexOf(const SxPlacementList& list, const SxPlacement* placement) const;
    int enabledButtonCount() const;

    void paintKnob(juce::Graphics& g, const SxPoint& viewPoint);
    void paintRubberBand(juce::Graphics& g);
    void paintGroupFrame(juce::Graphics& g, const SxRect& area);

    template <typename Notify>
    void tellObservers(Notify notify)
    {
        for (auto* observer : observers)
            if (observer != nullptr && notify(*observer))
                break;
    }

    // Last, so that it stops before the rest goes.
    DeferredCall nudgeSettle { [this] { finishNudgeBurst(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxPlacementTool)
};

// Whether a placement has a finite centre, angle and a size above 0, so that
// it can be hit, drawn and rendered.
bool isUsablePlacement(const SxPlacement& placement) noexcept;

// Runs the change on the placement between two corner updates; answers the
// image area the placement covered before it or covers after it.
template <typename Change>
SxRect changePlacementArea(SxPlacement& placement, Change&& change)
{
    placement.updateCorners();
    SxRect area = placement.getBoundingRect();
    change();
    placement.updateCorners();
    unionDirtyRect(area, placement.getBoundingRect());
    return area;
}
