#pragma once

#include "core/SxGeometry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class SxImageRgbaBytes;
class SxTool;

// The canvas as its tools see it: the shown image, the view's zoom and pan,
// the pressed input sources and the current tool. The program's canvas is
// one; it hands itself to the tool whose events it passes on.
class SxToolCanvas : public juce::Component
{
public:
    using juce::Component::Component;

    // The index of an event's input source. The framework on X11 gives every
    // source index 0 (one mouse, one pen, no touches), so a source that is not
    // a touch is told by its place in the desktop's list of sources.
    static int getSourceIndex(const juce::MouseEvent& event);

    // The current canvas tool; not owned. Set by the frame, cleared by the
    // tool when it is deactivated.
    virtual SxTool* getCurrentTool() const noexcept = 0;
    virtual void setCurrentTool(SxTool* tool) noexcept = 0;
    // The image shown (not owned); null without one.
    virtual SxImageRgbaBytes* getShownImage() const noexcept = 0;
    // Copies of the latest event of every pressed input source, first pressed first.
    virtual std::vector<juce::MouseEvent> getPointerSources() const = 0;
    virtual SxPoint imageToViewPoint(const SxPoint& p) const noexcept = 0;
    virtual SxPoint viewToImagePoint(const SxPoint& p) const noexcept = 0;
    // Each edge mapped on its own axis.
    virtual SxRect imageToViewRect(const SxRect& r) const noexcept = 0;

    virtual float getZoom() const noexcept = 0;
    // Where the image's top-left corner lies in the view.
    virtual float getOffsetX() const noexcept = 0;
    virtual float getOffsetY() const noexcept = 0;
    // Without animation the zoom is taken as given about the view centre and
    // the offsets are held within the pan limits; animated, the image ends
    // centred at that zoom.
    virtual void setZoom(float newZoom, bool animate) = 0;
    // Animated: towards the view point. Not animated: setZoom(newZoom, false).
    virtual void zoomAboutPoint(float newZoom, const SxPoint& viewPoint, bool animate) = 0;
    // Fits the image at 95 % of the view, centred.
    virtual void fitInWindow(bool animate) = 0;
    // Moves the image by the view delta, keeping part of it in view; a
    // component of the delta stopped at a limit is set to 0.
    virtual void panBy(SxPoint& delta) = 0;
};
