#pragma once

#include "core/SxEllipseShape.h"
#include "tools/SxHandleTool.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <mutex>
#include <vector>

using SxEllipseList = std::vector<SxEllipseShape>;

// The ellipse tool's owner: it keeps the list the tool edits in place.
class SxEllipseToolCallback
{
public:
    virtual ~SxEllipseToolCallback() = default;

    // An edit changed the list or an ellipse's centre, radii or angle.
    virtual void ellipsesChanged() {}
    virtual SxEllipseList& getEllipses() = 0;
    // Held around every edit the tool makes, for an owner whose render reads
    // the list on another thread; null when none is needed.
    virtual std::mutex* getEllipsesLock() { return nullptr; }
};

// Shows the owner's ellipses over the canvas and lets the user select, move,
// resize and turn them: a press near a handle of the selected ellipse drags
// that handle, one inside it moves it, one on another ellipse selects that
// one, and a click outside every ellipse hides or shows the outlines. Events
// outside the image are ignored unless a drag is running.
class SxEllipseTool : public SxHandleTool
{
public:
    enum DragMode : int
    {
        dragHandleTop, // 0 to 3: the handles of SxEllipseShape::getHandlePoint
        dragHandleRight,
        dragHandleBottom,
        dragHandleLeft,
        dragCentre,
        dragNothing,
        dragSelectionChanged
    };

    static constexpr int maxEllipses = 4;
    // A press this close to a handle or the centre (view pixels) drags it.
    static constexpr float handleReach = 30.0f;
    // A handle dragged closer than this to the centre (image pixels) only
    // turns the ellipse.
    static constexpr float minimumRadius = 20.0f;

    SxEllipseTool(const juce::String& componentName, const juce::Image& normalImage, const juce::Image& overImage,
                  const juce::Image& downImage,
                  CanvasToolFrame& frame = RegisteredCanvasToolFrame::get());
    ~SxEllipseTool() override;

    SxEllipseToolCallback* callback = nullptr; // not owned

    // Appends the ellipse as the only selected one while the list is below
    // the maximum, and tells the owner; otherwise nothing.
    void addEllipse(const SxEllipseShape& ellipse);
    // Keeps the unselected ellipses, selecting the first of them, and tells
    // the owner; only when more than one is listed unless removeLast is set.
    void removeSelectedEllipses(bool removeLast);

    void setActive(bool shouldBeActive) override;
    void paintOver(juce::Graphics& g, const SxRect& imageArea) override;
    void documentMouseUp(const juce::MouseEvent& event) override;

    bool isOverlayHidden() const noexcept { return overlayHidden; }
    void setOverlayHidden(bool shouldHide) noexcept { overlayHidden = shouldHide; }
    int getDragMode() const noexcept { return dragMode; }

    // The angle that puts the handle of the mode in the view direction
    // (dx, dy) from the centre.
    static double angleTowards(int mode, float dx, float dy) noexcept;

protected:
    void pressWithOnePointer(const juce::MouseEvent& event) override;
    void dragWithOnePointer(const juce::MouseEvent& event) override;
    void releaseWithOnePointer(const juce::MouseEvent& event) override;

private:
    // The edit lock of the owner, if it has one.
    std::unique_lock<std::mutex> lockList();
    bool pressIsInsideImage(const SxPoint& viewPoint) const;
    void pickDragTarget(SxEllipseList& ellipses, const SxPoint& viewPoint);
    void selectEllipseAt(SxEllipseList& ellipses, const SxPoint& viewPoint);
    void dragHandle(SxEllipseShape& e, const SxPoint& viewPoint, bool keepAspect);
    // The canvas pixel under the pointer.
    SxPoint canvasPixelOf(const juce::MouseEvent& event) const;

    bool overlayHidden = false;
    int dragMode = dragNothing;
    bool press = false;
    int pressIndex = -1;
    SxEllipseShape pressCopy;
    SxPoint pressPoint { 0.0f, 0.0f, 1.0f };
    SxPoint moveOffset { 0.0f, 0.0f, 1.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxEllipseTool)
};
