#pragma once

#include "tools/RegisteredToolStripFrame.h"
#include "ui/kit/SxComponent.h"
#include "ui/kit/SxComponentCallbacks.h"

class LayerManager;
class SxTool;

// The tool bar under the top bar: the frame's canvas tools, then the selected
// layer's own tools, as 24 x 24 buttons 39 pixels apart, a divider, and to the
// right the option panel of the current tool ("toolInsideUIComponent").
//
// The tool buttons belong to the frame or their layer, and each option panel
// to its tool: the strip only shows them and never deletes them.
class SxToolTabController : public SxComponent,
                            public SxToolCallback,
                            public SxControlChangedCallback
{
public:
    static constexpr int toolSpacing = 39;

    // The frame is not owned and outlives the strip.
    explicit SxToolTabController(LayerManager* manager, ToolStripFrame& frame = RegisteredToolStripFrame::get());
    ~SxToolTabController() override;

    virtual void rebuildToolStrip(bool showLayerTools, bool showOptions);

    void toolActivated(SxTool* tool, bool active) override;
    void enablementChanged() override;

    SxTool* getCurrentTool() const noexcept { return currentTool; }
    SxComponent* getOptionArea() const noexcept { return optionArea; }
    SxComponent* getBlockingComponent() const noexcept { return blockingComponent; }
    juce::Component* getDivider() const noexcept { return divider; }

private:
    juce::Array<SxTool*> selectedLayerTools(class Layer** layerOut) const;
    int placeTools(const juce::Array<SxTool*>& tools, int x);
    void releaseOptionPanels();
    void updateBlockingComponent();

    ToolStripFrame& frame;
    LayerManager* layerManager = nullptr;
    SxTool* currentTool = nullptr;
    SxComponent* optionArea = nullptr;
    SxComponent* blockingComponent = nullptr;
    juce::Component* divider = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxToolTabController)
};
