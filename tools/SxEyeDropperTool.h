#pragma once

#include "core/SxGeometry.h"
#include "tools/RegisteredCanvasToolFrame.h"
#include "ui/kit/SxTool.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

class SxEyeDropperTool;

// What the eye dropper reports to and asks of its owner.
class SxEyeDropperToolCallback
{
public:
    virtual ~SxEyeDropperToolCallback() = default;

    // Every release: the image point (weight 1) and whether Shift was held.
    // Points outside the image are reported as they are.
    virtual void colourPicked(SxEyeDropperTool* tool, const SxPoint& imagePoint, bool shiftHeld) = 0;
    // Drawn over the canvas before the swatch.
    virtual void paintOverlay(SxEyeDropperTool* tool, juce::Graphics& g, SxToolCanvas& canvas);
    // The packed colour (A, R, G, B bytes as the rasters hold them) the swatch
    // shows for an image point: the frame's working image, the point clamped
    // into it; transparent black without one.
    virtual uint32_t colourAt(SxEyeDropperTool* tool, const SxPoint& imagePoint);
};

// A canvas tool that picks colours: while current it shows the eye-dropper
// cursor and, over the image, a round swatch of the colour under the pointer;
// every release reports its image point to the owner. It has no two-finger
// gestures.
class SxEyeDropperTool : public SxTool
{
public:
    static constexpr int swatchSize = 30;
    // The swatch sits this far right of and above the pointer, and stays
    // this far inside the canvas's right and top edges.
    static constexpr int swatchOffsetX = 10, swatchOffsetY = 30;
    static constexpr int swatchRightMargin = 36, swatchTopMargin = 4;
    // Around the old and the new pointer position a move repaints this far.
    static constexpr int moveRepaintReach = 40;

    SxEyeDropperTool(const juce::String& componentName, const juce::Image& normalImage,
                     const juce::Image& overImage, const juce::Image& downImage,
                     SxEyeDropperToolCallback* owner,
                     CanvasToolFrame& frame = RegisteredCanvasToolFrame::get());
    ~SxEyeDropperTool() override;

    // The frame the tool works in.
    CanvasToolFrame& getCanvasFrame() const noexcept { return canvasFrame; }

    void setActive(bool shouldBeActive) override;
    void paintOver(juce::Graphics& g, const SxRect& imageArea) override;
    void documentMouseMove(const juce::MouseEvent& event) override;
    void documentMouseUp(const juce::MouseEvent& event) override;
    // Both do nothing, so the tool has no pinch either.
    void documentMouseDown(const juce::MouseEvent& event) override;
    void documentMouseDrag(const juce::MouseEvent& event) override;

    SxEyeDropperToolCallback* getCallback() const noexcept { return callback; }
    void setCallback(SxEyeDropperToolCallback* owner) noexcept { callback = owner; }

    // The pointer's last canvas position, (0, 0) before the first move.
    juce::Point<int> getLastPointerPosition() const noexcept { return lastPointer; }
    // The swatch's top-left corner in the view for a pointer at the view
    // point on a canvas of the width.
    static juce::Point<int> swatchPosition(juce::Point<int> pointer, int canvasWidth) noexcept;

    // The interface art "eyedropper_cursor", decoded once, and the cursor's
    // hot spot in that picture's pixels.
    static const juce::Image& getCursorImage();
    static juce::Point<int> getCursorHotSpot();

private:
    juce::Point<int> canvasPosition(const juce::MouseEvent& event) const;
    SxPoint toImagePoint(juce::Point<int> viewPosition) const;

    SxEyeDropperToolCallback* callback = nullptr;
    juce::Point<int> lastPointer;

    CanvasToolFrame& canvasFrame;   // not owned

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxEyeDropperTool)
};
