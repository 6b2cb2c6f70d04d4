#pragma once

#include "core/SxGeometry.h"

class LayerCallback;

// What the layers, their panels and the canvas tools ask of the program's
// frame, beside what the widget kit asks of it (ui/kit/SxFrame.h). The frame
// registers itself when it is made and unregisters when it goes; while none is
// registered getRegisteredLayerFrame() answers null and the layers work on
// their own.
class LayerFrame
{
public:
    // True when the tool strip shows the selected layer's tools.
    virtual bool usesToolTabBar() const = 0;
    // The largest number of layers above the base a layer preset may make;
    // -1 for no limit.
    virtual int getMaxLayerCount() const = 0;
    // Renders the stack for the rectangle (image coordinates, inclusive) on
    // the calling thread and repaints it; quick is the caller's flag.
    virtual void renderRegion(const SxRect& rect, bool quick) = 0;
    // The frame as the callback of a layer that has none of its own.
    virtual LayerCallback* getFrameLayerCallback() = 0;
    // True while a preview render of the whole stack runs on the worker.
    virtual bool isPreviewRendering() const { return false; }

protected:
    ~LayerFrame() = default;
};

void registerLayerFrame(LayerFrame* frame) noexcept;
// Unregisters frame only if it is the one registered.
void unregisterLayerFrame(LayerFrame* frame) noexcept;
LayerFrame* getRegisteredLayerFrame() noexcept;
