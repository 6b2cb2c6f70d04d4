#pragma once

#include "core/SxGeometry.h"

class LayerCallback;

namespace juce
{
    class Component;
}

// What the canvas tools ask of the frame they work in, handed to them when
// they are built. RegisteredCanvasToolFrame answers for whichever frame is
// registered, for tools built without a frame of their own.
class CanvasToolFrame
{
public:
    // Renders the stack for the rectangle (image coordinates, inclusive) on
    // the calling thread and repaints it; quick is the caller's flag.
    virtual void renderRegion(const SxRect& rect, bool quick) = 0;
    // True while a preview render of the whole stack runs on the worker.
    virtual bool isPreviewRendering() const = 0;
    // The callback of a layer that has none of its own; null without a frame.
    virtual LayerCallback* getFrameLayerCallback() = 0;
    // True when the tool strip shows the selected layer's tools.
    virtual bool usesToolTabBar() const = 0;
    // The component a tool's call-out box sits in; null without one.
    virtual juce::Component* getPopupParent() = 0;
    // Shows a tool's call-out box as the frame's modal panel.
    virtual void enterPanelModalState(juce::Component* component, bool panelModal) = 0;

protected:
    ~CanvasToolFrame() = default;
};
