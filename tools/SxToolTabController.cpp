/*
 * Shows tool buttons that others own. Each rebuild detaches everything, settles which tool is
 * current, lays the buttons out from left to right and hands the current tool to the frame. Placed
 * tools get the strip as their callback, so toolActivated can swap the option panel without a new
 * layout. While the strip is disabled, a blocking component covers it.
 */
#include "tools/SxToolTabController.h"

#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "ui/kit/SxTool.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxImageComponent.h"
#include "ui/kit/SxInterfaceArt.h"

SxToolTabController::SxToolTabController(LayerManager* manager, ToolStripFrame& stripFrame)
    : SxComponent(juce::String()), frame(stripFrame), layerManager(manager)
{
}

SxToolTabController::~SxToolTabController()
{
    // The tool buttons and their option panels are not ours: take them out
    // before the base deletes what is left.
    releaseOptionPanels();
    // Counts down, because removing a child shifts the ones after it.
    for (int i = getNumChildComponents(); --i >= 0;)
        if (dynamic_cast<SxTool*>(getChildComponent(i)) != nullptr)
            removeChildComponent(i);
}

juce::Array<SxTool*> SxToolTabController::selectedLayerTools(Layer** layerOut) const
{
    *layerOut = nullptr;
    // Layer tools count only when exactly one layer is selected; with none or two the list is
    // empty and layerOut stays null.
    if (layerManager == nullptr)
        return {};
    const auto selected = layerManager->getSelectedLayers();
    if (selected.size() != 1 || selected.getFirst() == nullptr)
        return {};
    *layerOut = selected.getFirst();
    return (*layerOut)->tools;
}

void SxToolTabController::releaseOptionPanels()
{
    // Each option panel belongs to its tool, so it must leave the area before
    // the area is deleted.
    if (optionArea != nullptr)
        optionArea->removeAllChildren();
}

int SxToolTabController::placeTools(const juce::Array<SxTool*>& tools, int x)
{
    for (auto* tool : tools)
    {
        // A null entry takes no slot: three tools from x = 0 go to 0, 39 and 78, and 117 is
        // returned.
        if (tool == nullptr)
            continue;
        addAndMakeVisible(tool);
        tool->setToolCallback(this);
        setBoundsFromExpression(tool, juce::String::formatted("%d, 3, left + 24, top + 24", x));
        x += toolSpacing;
    }
    return x;
}

void SxToolTabController::rebuildToolStrip(bool showLayerTools, bool showOptions)
{
    // 1. Take everything out; tools stay alive with their owners, the old
    // divider is ours.
    releaseOptionPanels();
    // This only detaches the option area and the blocking component; step 7 replaces the area, and
    // the blocker is put back after it.
    removeAllChildren();
    delete divider;
    divider = nullptr;

    // 2. The tools to show.
    const auto ownTools = frame.getFrameTools();
    Layer* layer = nullptr;
    const auto layerTools = selectedLayerTools(&layer);

    // 3. The current tool.
    const bool keep = ownTools.contains(currentTool)
                      || (layerTools.indexOf(currentTool) >= 0 && layerTools.indexOf(currentTool) < layerTools.size() - 1);
    // The lookups above compare pointers only, so a tool that has left both lists, perhaps
    // deleted, is dropped before isActive() is called on it.
    if (! keep)
        currentTool = nullptr;
    // A kept tool that is active wins over the layer's own choice; an inactive one gives way to
    // it.
    if (layer != nullptr && layer->currentTool != nullptr && (currentTool == nullptr || ! currentTool->isActive()))
        currentTool = layer->currentTool;
    if (currentTool == nullptr)
    {
        if (auto* pan = frame.getPanButton())
            currentTool = pan;
        else if (layer != nullptr && ! layerTools.isEmpty())
            currentTool = layerTools.getFirst();
    }

    // 4, 5. The buttons.
    int x = placeTools(ownTools, 0);
    if (showLayerTools && layer != nullptr)
        x = placeTools(layerTools, x);

    // 6. The divider.
    auto* dividerImage = new SxImageComponent(juce::String());
    dividerImage->setImage(sxGetInterfaceArt("icon_vert_divider"), juce::RectanglePlacement::stretchToFit);
    addAndMakeVisible(dividerImage);
    // With five buttons x is 195, which puts the divider at 198 and the option area at 218.
    setBoundsFromExpression(dividerImage, juce::String::formatted("%d, 3, left + 2, top + 23", x + 3));
    divider = dividerImage;

    // 7. A new option area.
    delete optionArea;
    optionArea = new SxComponent("toolInsideUIComponent");
    addChildComponent(optionArea);
    setBoundsFromExpression(optionArea, juce::String::formatted("%d, 0, left + parent.width, top + 24 + 3", x + 23));
    optionArea->setVisible(showOptions);

    // Added after the buttons and the area so that it lies in front of them.
    if (blockingComponent != nullptr)
        addAndMakeVisible(blockingComponent);

    // 8. The current tool and its options.
    if (currentTool != nullptr)
    {
        frame.setCurrentTool(currentTool);
        if (auto* panel = currentTool->getToolUIComponent())
            optionArea->addAndMakeVisible(panel);
    }
}

void SxToolTabController::toolActivated(SxTool* tool, bool active)
{
    if (optionArea == nullptr)
        return;
    // Every report empties the area, so on a change of tool the old one must report before the new
    // one, or the new panel is taken out again.
    optionArea->removeAllChildren();
    if (! active || tool == nullptr)
        return;
    // Only the frame's tools are remembered here; a layer's choice is read from layer->currentTool
    // at the next rebuild.
    if (frame.getFrameTools().contains(tool))
        currentTool = tool;
    if (auto* panel = tool->getToolUIComponent())
        optionArea->addAndMakeVisible(panel);
}

void SxToolTabController::updateBlockingComponent()
{
    if (blockingComponent != nullptr)
    {
        removeChildComponent(blockingComponent);
        delete blockingComponent;
        blockingComponent = nullptr;
    }
    // isEnabled() is also false while a parent component is disabled.
    if (isEnabled())
        return;

    blockingComponent = new SxComponent("blockingComponent");
    addAndMakeVisible(blockingComponent);
    setBoundsFromExpression(blockingComponent, "0, 0, left + parent.width, top + parent.height");
}

void SxToolTabController::enablementChanged()
{
    updateBlockingComponent();
}
