/*
 * Passes the canvas tools' requests on to the frame registered at the moment of the call. No frame
 * pointer is kept, so frames may come and go between calls. Without a layer frame, rendering is
 * skipped and its queries answer false or null.
 */
#include "tools/RegisteredCanvasToolFrame.h"

#include "layers/LayerFrame.h"
#include "ui/kit/SxFrame.h"

namespace
{
    SxFrame* kitFrame() noexcept { return getRegisteredFrame(); }
    LayerFrame* layerFrame() noexcept { return getRegisteredLayerFrame(); }
}

RegisteredCanvasToolFrame& RegisteredCanvasToolFrame::get() noexcept
{
    // Built on the first call and shared by every caller afterwards.
    static RegisteredCanvasToolFrame instance;
    return instance;
}

void RegisteredCanvasToolFrame::renderRegion(const SxRect& rect, bool quick)
{
    if (auto* frame = layerFrame())
        frame->renderRegion(rect, quick);
}

bool RegisteredCanvasToolFrame::isPreviewRendering() const
{
    auto* frame = layerFrame();
    return frame != nullptr && frame->isPreviewRendering();
}

LayerCallback* RegisteredCanvasToolFrame::getFrameLayerCallback()
{
    auto* frame = layerFrame();
    return frame != nullptr ? frame->getFrameLayerCallback() : nullptr;
}

bool RegisteredCanvasToolFrame::usesToolTabBar() const
{
    auto* frame = layerFrame();
    return frame != nullptr && frame->usesToolTabBar();
}

juce::Component* RegisteredCanvasToolFrame::getPopupParent() { return getFramePopupParent(); }

void RegisteredCanvasToolFrame::enterPanelModalState(juce::Component* component, bool panelModal)
{
    // This goes to the kit frame, not the layer frame; without one the request is dropped.
    if (auto* frame = kitFrame())
        frame->enterPanelModalState(component, panelModal);
}
