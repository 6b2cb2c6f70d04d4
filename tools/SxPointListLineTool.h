#pragma once

#include "core/SxGeometry.h"
#include "core/SxPointList.h"
#include "tools/SxPointListLineToolCallback.h"
#include "tools/RegisteredCanvasToolFrame.h"
#include "ui/kit/SxTool.h"

#include <cstdint>
#include <vector>

// Records a free-hand line as one image point per pixel of pointer movement,
// shows it as a grey-and-white trail, and on release tells the owner of a
// click or hands it the line re-sampled every lineSpacing pixels. A second
// pointer ends the line unreported.
//
// The trail is outlined stretch by stretch as the line grows, in the view
// coordinates of the moment each stretch was added, and a paint fills only
// the stretches that meet its clip: a long line costs a drag step no more
// than a short one.
//
// Without a callback the line is recorded and shown but not reported.
class SxPointListLineTool : public SxTool
{
public:
    SxPointListLineTool(const juce::String& componentName, const juce::Image& normalImage,
                        const juce::Image& overImage, const juce::Image& downImage, uint8_t mode,
                        CanvasToolFrame& frame = RegisteredCanvasToolFrame::get());
    ~SxPointListLineTool() override;

    static constexpr float lineSpacing = 10.0f;

    // SxTool ------------------------------------------------------------------
    void paintOver(juce::Graphics& g, const SxRect& imageArea) override;
    void documentMouseUp(const juce::MouseEvent& event) override;
    void documentMouseDown(const juce::MouseEvent& event) override;
    void documentMouseDrag(const juce::MouseEvent& event) override;

    const SxPointList& getPoints() const noexcept { return points; }
    const SxPoint& getLastPoint() const noexcept { return lastPoint; }
    const SxRect& getDirtyRect() const noexcept { return dirtyRect; }
    uint8_t getMode() const noexcept { return mode; }
    bool isDrawing() const noexcept { return drawing; }

    // Fields ------------------------------------------------------------------
    SxPointListLineToolCallback* callback = nullptr;   // not owned
    // Each step re-renders its image rectangle instead of showing the trail.
    bool liveRender = false;

private:
    // The outlines of one stretch of the trail, in view coordinates.
    struct TrailStretch
    {
        juce::Path wide, narrow;
        juce::Rectangle<float> bounds;
    };

    int pointerCount() const;
    SxPoint toImage(const juce::MouseEvent& event) const;
    void startGesture(const juce::MouseEvent& event);
    void repaintStep(const SxRect& imageBox);
    void outlineNewPoints();

    SxPointList points;
    SxPoint lastPoint;
    SxRect dirtyRect = SxRect::emptyStart;
    std::vector<TrailStretch> trail;
    size_t outlinedCount = 0;
    uint8_t mode = 0;
    bool gesture = false;
    bool drawing = false;
    bool moved = false;

    CanvasToolFrame& canvasFrame;   // not owned

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxPointListLineTool)
};
