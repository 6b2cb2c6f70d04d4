#pragma once

#include "ui/panels/LayerPanelFrame.h"

// The layers panel's view of the registered frame, looked up again on every
// call: it follows a frame that is made or goes after the panel was built,
// and while none is registered it answers null and -1 and does nothing. The
// busy overlay and the reset to defaults are the building frame's alone: here
// they do nothing.
class RegisteredLayerPanelFrame final : public LayerPanelFrame
{
public:
    // The one instance of the process.
    static RegisteredLayerPanelFrame& get() noexcept;

    void suppressNextBusyOverlay() override {}
    void resetLayersToDefaults() override {}
    LayerCallback* getFrameLayerCallback() override;
    int getMaxLayerCount() const override;
    juce::Component* getCanvasComponent() override;
    juce::Component* getPopupParent() override;
    void enterPanelModalState(juce::Component* component, bool panelModal) override;
    void exitPanelModalState(juce::Component* component) override;

private:
    RegisteredLayerPanelFrame() = default;
};
