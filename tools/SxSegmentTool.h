#pragma once

#include "core/SxGeometry.h"
#include "tools/SxHandleTool.h"
#include "tools/SxSegmentToolCallback.h"

// Edits the straight segments its owner keeps: a drag on empty canvas draws
// a new one, the ends and the body of the selected one can be dragged, the
// delete button above it and the Delete and Backspace keys erase it, and a
// click on empty canvas pauses editing (presses no longer hit-test) until the
// next such click or the next activation.
//
// Segments are in image coordinates; the ends pick within the pick radius.
// Without an owner the tool does nothing.
class SxSegmentTool : public SxHandleTool
{
public:
    // What the current press grabbed.
    enum SegmentDragMode
    {
        segmentReleased,
        segmentFirstEnd,
        segmentSecondEnd,
        segmentWhole,
        segmentDeleteButton,
        segmentNothing,
        segmentSelectedAnother
    };

    // Image pixels a drag from empty canvas goes before it makes a segment.
    static constexpr float newSegmentDistance = 10.0f;
    // Image pixels the whole segment must move before the owner hears of it.
    static constexpr float wholeMoveDistance = 5.0f;

    SxSegmentTool(const juce::String& componentName, const juce::Image& normalImage, const juce::Image& overImage,
                  const juce::Image& downImage, SxSegmentToolCallback* owner,
                  CanvasToolFrame& frame = RegisteredCanvasToolFrame::get());
    ~SxSegmentTool() override;

    //==========================================================================
    // Stores the index and tells the owner.
    virtual void selectSegment(int index);
    // Tells the owner that the list changed, with the selected index (-1
    // when the list no longer holds it).
    virtual void notifySegmentsChanged();
    // Appends a segment with these ends and selects it.
    virtual void addSegment(const SxPoint& pt1, const SxPoint& pt2);
    // Erases the selected segment, when the index is valid; the last one
    // becomes the selection.
    virtual void deleteSelectedSegment();

    //==========================================================================
    void setActive(bool shouldBeActive) override;
    void paintOver(juce::Graphics& g, const SxRect& imageArea) override;
    // Delete and Backspace erase the selected segment; keys are never used up.
    bool keyPressed(const juce::KeyPress& key) override;
    bool keyStateChanged(bool isKeyDown) override;
    void documentMouseUp(const juce::MouseEvent& event) override;
    void documentMouseDrag(const juce::MouseEvent& event) override;

    // The owner's list; null without an owner or a list.
    SxSegmentList* getSegments() const;
    int getSelectedIndex() const noexcept { return selectedIndex; }
    int getDragMode() const noexcept { return dragMode; }
    bool isPaused() const noexcept { return paused; }
    bool isDragging() const noexcept { return dragging; }

    //==========================================================================
    // Leave the overlay off while paused.
    bool hideWhilePaused = false;
    // Paint the overlay while the frame's preview render runs.
    bool paintWhileRendering = false;

protected:
    void pressWithOnePointer(const juce::MouseEvent& event) override;
    void dragWithOnePointer(const juce::MouseEvent& event) override;
    void releaseWithOnePointer(const juce::MouseEvent& event) override;

private:
    // The selected index when the list holds it, else -1.
    int validSelection() const;
    // Erases the selected segment from the list; false without a valid selection.
    bool eraseSelection();
    // Erases the selected segment and selects the last one, telling the owner.
    void eraseSelectedAndSelectLast();
    // The image point under the pointer's pixel.
    SxPoint imagePointOf(const juce::MouseEvent& event) const;
    // The view area a segment (or, without one, the two points) covers, with
    // room for its knobs and button.
    juce::Rectangle<int> viewArea(const SxPoint& a, const SxPoint& b) const;

    SxSegmentToolCallback* owner = nullptr;   // not owned
    int selectedIndex = 0;
    SxSegment selectedCopy;
    bool paused = false;
    int dragMode = segmentNothing;
    SxPoint pressPoint, lastDragPoint;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxSegmentTool)
};
