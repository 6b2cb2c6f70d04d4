#pragma once

#include "core/DeferredCall.h"
#include "tools/SxPlacementTool.h"

// A placement tool for one placement at a time: a drag inside the selected
// placement moves it, a drag from one of its corners scales it uniformly
// about its centre and turns it with the pointer (Shift: scales only), and
// the arrow keys nudge it, the burst reported as final 1.5 s after the last
// key goes up. It shows the frame and the corner knobs, no rotation handle
// and no edge knobs. With two or more placements selected and multiSelect on,
// pointer input is the base tool's.
//
// Without a callback the list is empty, so the tool ignores every input.
class SxCenterResizePlacementTool : public SxPlacementTool
{
public:
    // What the current press grabbed of the selected placement.
    enum CentreDragMode
    {
        centreDragNone = 0,
        centreDragMove = 1,
        centreDragScaleTurn = 2
    };

    static constexpr int finalNudgeReportMs = 1500;
    // Reports the nudge burst as final finalNudgeReportMs after the last key goes up.
    DeferredCall& getFinalNudgeReport() noexcept { return finalNudgeReport; }

    explicit SxCenterResizePlacementTool(const juce::String& componentName = {}, const juce::Image& normalImage = {},
                                         const juce::Image& overImage = {}, const juce::Image& downImage = {},
                                         CanvasToolFrame& frame = RegisteredCanvasToolFrame::get());
    ~SxCenterResizePlacementTool() override;

    //==========================================================================
    // Selects the owner's first placement alone (on activation and
    // deactivation alike), then the base activation.
    void setActive(bool shouldBeActive) override;
    void paintRotationHandle(juce::Graphics& g, const SxRect& area, SxPlacement* placement) override;
    void paintEdgeKnobs(juce::Graphics& g, const SxRect& area, SxPlacement* placement) override;
    // Arrows nudge (used); Delete and Backspace go to the owner (not used).
    bool keyPressed(const juce::KeyPress& key) override;
    bool keyStateChanged(bool isKeyDown) override;
    void documentMouseUp(const juce::MouseEvent& event) override;

    // Does nothing; a hook for subclasses.
    virtual void centreResizeSpareHook();

    //==========================================================================
    // Report every drag step and nudge at once too (final clear).
    bool liveUpdates = false;
    // The placement being edited, owned by the callback's owner; null for none.
    SxPlacement* current = nullptr;
    // Refuse a move that puts the centre outside the canvas image.
    bool keepCentreInImage = true;
    bool nudging = false;
    int centreDragMode = centreDragNone;
    // Move: the pointer's offset from the centre at the press. Scale and turn:
    // the pointer at the press (image space).
    SxPoint grabPoint;

protected:
    void pressWithOnePointer(const juce::MouseEvent& event) override;
    void dragWithOnePointer(const juce::MouseEvent& event) override;
    void releaseWithOnePointer(const juce::MouseEvent& event) override;

private:
    // Two or more selected with multiSelect on: pointer input is the base's.
    bool leftToBase();
    // current when it is still in the owner's list; otherwise current is
    // forgotten and the answer is null.
    SxPlacement* listedCurrent();
    SxPoint viewToImage(const juce::MouseEvent& event) const;
    void grabSelected(const SxPlacementList& list, const SxPoint& p);
    void moveCurrent(const SxPoint& q);
    void scaleTurnCurrent(const SxPoint& q, bool shift);
    void reportStep();
    void nudgeCurrent(int keyCode);
    void reportBurst();

    void renderOrRepaintArea(const SxRect& imageRect);
    SxRect grownByViewMargin(SxRect rect) const;

    // Last, so that it stops before the rest goes.
    DeferredCall finalNudgeReport { [this] { reportBurst(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxCenterResizePlacementTool)
};
