/*
 * Turns effect prototypes into layers and offers them in the add-layer list. fillAddLayerPopover
 * writes the rows, and addLayerOfStyle finds the prototype again by the row's text, copies it
 * through createLayerFromPrototype and hands the copy to the layers panel or the stack. The
 * remaining functions keep the control pages and the panel in step with the selection and take the
 * layers' pages down before a reload.
 */
#include "GenericAppComponent.h"

#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "ui/kit/SxPopoverComboBox.h"
#include "tools/SxToolTabController.h"
#include "ui/panels/LayerController.h"

namespace
{
    const juce::Colour groupHeadingColour(0, 237, 255);
    const juce::Colour effectRowColour(250, 250, 250);
    constexpr float groupHeadingHeight = 18.0f;
    constexpr float effectRowHeight = 14.0f;
}

// --- The layers panel's side of the frame ---

Layer* GenericAppComponent::createLayerFromPrototype(Layer* prototype)
{
    if (prototype == nullptr)
        return nullptr;

    // The new layer belongs to the caller until the panel or the stack takes it. Null means there
    // was no prototype or it made no instance.
    auto* layer = prototype->createInstance();
    if (layer == nullptr)
        return nullptr;
    layer->randomize();
    layer->manager = layerStack.get();
    layer->layerCallback = this;
    layer->sourceImageChanged(getWorkingImage(), false);
    layer->markDirty();
    return layer;
}

void GenericAppComponent::showLayerControls(Layer* layer)
{
    if (layer != nullptr)
    {
        rebuildEffectPanelFor(layer);
        return;
    }

    detachEffectPages();
    if (auto* strip = getToolTabStrip())
        strip->rebuildToolStrip(true, true);
}

void GenericAppComponent::fillAddLayerPopover(SxPopoverComboBox* popover)
{
    if (popover == nullptr)
        return;

    // A single group gets no heading, so row numbers depend on the group count. Groups of 3 and 2
    // effects give rows 0 to 6, with headings at 0 and 4.
    const bool withHeadings = effectGroups.size() >= 2;
    for (auto* group : effectGroups)
    {
        if (withHeadings)
            popover->addItem(group->name, groupHeadingHeight, groupHeadingColour);
        for (auto* effect : group->effects)
            if (effect != nullptr)
                popover->addItem(effect->getClassKey(), effectRowHeight, effectRowColour);
    }
}

void GenericAppComponent::addLayerOfStyle(SxPopoverComboBox* popover, int index)
{
    if (popover == nullptr || layerStack == nullptr || ! juce::isPositiveAndBelow(index, popover->getItemCount()))
        return;

    const auto text = popover->getItemText(index);
    for (auto* group : effectGroups)
        for (auto* effect : group->effects)
        {
            // Matching by text rather than index lets headings and skipped null effects shift the
            // rows harmlessly; a row that equals no class key adds nothing.
            if (effect == nullptr || effect->getClassKey() != text)
                continue;
            if (auto* layer = createLayerFromPrototype(effect))
            {
                // Through the panel, above the selected layer with its row
                // selected; a frame without the panel puts it on top.
                if (layersPanel == nullptr)
                    layerStack->appendLayer(layer);
                else if (layersPanel->addLayerRow(layer, -1) == nullptr)
                {
                    // The panel did not take the layer, so it is still owned here.
                    delete layer;
                    return;
                }
                layer->invalidateInManager(nullptr);
            }
            return;
        }
}

void GenericAppComponent::detachLayersBeforeReload()
{
    if (! usesLayersPanel() || layerStack == nullptr)
        return;
    setCurrentTool(nullptr);
    detachEffectPages();
    // Starts at 1 because layer 0 is the base image.
    for (int i = 1; i < layerStack->getNumLayers(); ++i)
        if (auto* layer = layerStack->getLayer(i))
            layer->aboutToBeRemoved();
}

void GenericAppComponent::refreshLayersPanel(bool scrollToSelection)
{
    if (layersPanel == nullptr)
        return;
    layersPanel->updateComponent();
    if (scrollToSelection)
        layersPanel->scrollSelectedRowIntoView();
    layersPanel->updateAddLayerButton();
}
