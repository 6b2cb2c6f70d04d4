#pragma once

#include "tools/CanvasToolFrame.h"

// The canvas tools' view of the registered frame, looked up again on every
// call: it follows a frame that is made or goes after the tool was built, and
// while none is registered it answers null, false, and does nothing.
class RegisteredCanvasToolFrame final : public CanvasToolFrame
{
public:
    // The one instance of the process.
    static RegisteredCanvasToolFrame& get() noexcept;

    void renderRegion(const SxRect& rect, bool quick) override;
    bool isPreviewRendering() const override;
    LayerCallback* getFrameLayerCallback() override;
    bool usesToolTabBar() const override;
    juce::Component* getPopupParent() override;
    void enterPanelModalState(juce::Component* component, bool panelModal) override;

private:
    RegisteredCanvasToolFrame() = default;
};
