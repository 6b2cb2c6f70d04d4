#pragma once

#include "core/SxPointList.h"
#include "tools/SxBrushTool.h"

class SxBrushLineToolCallback;

// A brush that paints nothing itself: it turns the pointer's path (or a
// stroke drawn from code) into dab positions in image space, evenly spaced by
// its owner's dab spacing, reports each to its owner with the dab before it,
// and at the end hands over the whole list of dab centres. The owner draws
// the dabs and says whether the frame re-renders the touched rectangles.
//
// The first dab of a dragged stroke sits where the pointer went down; later
// dabs lie exactly a spacing apart towards the pointer and the leftover
// distance carries over to the next drag event. A click, or a stroke that
// never moved a spacing, is one dot at the release position as heavy as the
// strongest pressure seen. Two-finger input adds no dabs.
class SxBrushLineTool : public SxBrushTool
{
public:
    SxBrushLineTool(const juce::String& componentName, const juce::Image& normalImage, const juce::Image& overImage,
                    const juce::Image& downImage, SxBrushMode mode,
                    CanvasToolFrame& frame = RegisteredCanvasToolFrame::get());
    ~SxBrushLineTool() override;

    // SxTool ------------------------------------------------------------------
    // Its segments go to the line callback at once, which waits for nothing.
    bool takesInputDuringRender() const noexcept override { return false; }
    void paintOver(juce::Graphics& g, const SxRect& imageArea) override;
    void beginStroke(int x, int y) override;
    void extendStroke(int x, int y) override;
    void endStroke(int x, int y) override;
    void documentMouseUp(const juce::MouseEvent& event) override;
    void documentMouseDown(const juce::MouseEvent& event) override;
    void documentMouseDrag(const juce::MouseEvent& event) override;

    // The rectangle a reported dab at an image point touches: the point
    // +- (stamp width / 2 + 3).
    SxRect lineDabRectangle(const SxPoint& imagePoint) const;
    // The owner's spacing for the current stamp; a fifth of the stamp width
    // without an owner.
    float dabSpacing() const;

    // The current or last stroke's dab centres, kept until the next stroke starts.
    const SxPointList& getPoints() const noexcept { return points; }
    void clearPoints() noexcept { points.clear(); }
    bool isStrokeStarted() const noexcept { return strokeStarted; }
    bool hasStrokeMoved() const noexcept { return strokeMoved; }

    // Fields ------------------------------------------------------------------
    SxBrushLineToolCallback* lineCallback = nullptr;   // not owned

private:
    float stampWidth() const;
    SxPoint toImagePoint(float viewX, float viewY) const;
    // The event mapped to image space, with its pressure as weight (1 for
    // input without pressure) and its further values.
    SxPoint toStrokePoint(const juce::MouseEvent& event) const;
    // Reports and lists the dabs from the last point towards target a
    // spacing apart; the last point becomes the last dab. Grows region.
    void reportDabsTowards(const SxPoint& target, SxRect& region);
    void reportDot(const SxPoint& point);
    void askForRender(const SxRect& region);

    SxPointList points;
    bool strokeStarted = false;
    bool strokeMoved = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxBrushLineTool)
};
