/*
 * Forwards each request of the layers panel to whichever frame is registered at that moment,
 * keeping no frame pointer between calls.
 */
#include "ui/panels/RegisteredLayerPanelFrame.h"

#include "layers/LayerFrame.h"
#include "ui/kit/SxFrame.h"

namespace
{
    // Two separate lookups: the layer frame serves the layer callback and the layer limit, the kit
    // frame the canvas and the modal state. Each is tested for null on its own.
    SxFrame* kitFrame() noexcept { return getRegisteredFrame(); }
    LayerFrame* layerFrame() noexcept { return getRegisteredLayerFrame(); }
}

RegisteredLayerPanelFrame& RegisteredLayerPanelFrame::get() noexcept
{
    // Built on the first call; C++ guarantees a single construction even when threads race here.
    static RegisteredLayerPanelFrame instance;
    return instance;
}

LayerCallback* RegisteredLayerPanelFrame::getFrameLayerCallback()
{
    auto* frame = layerFrame();
    return frame != nullptr ? frame->getFrameLayerCallback() : nullptr;
}

int RegisteredLayerPanelFrame::getMaxLayerCount() const
{
    auto* frame = layerFrame();
    return frame != nullptr ? frame->getMaxLayerCount() : -1;
}

juce::Component* RegisteredLayerPanelFrame::getCanvasComponent()
{
    auto* frame = kitFrame();
    return frame != nullptr ? frame->getCanvasComponent() : nullptr;
}

juce::Component* RegisteredLayerPanelFrame::getPopupParent() { return getFramePopupParent(); }

void RegisteredLayerPanelFrame::enterPanelModalState(juce::Component* component, bool panelModal)
{
    if (auto* frame = kitFrame())
        frame->enterPanelModalState(component, panelModal);
}

void RegisteredLayerPanelFrame::exitPanelModalState(juce::Component* component)
{
    if (auto* frame = kitFrame())
        frame->exitPanelModalState(component);
}
