/*
 * Builds the layer list on the effect panel and makes new layers from the effect groups'
 * prototypes. The add-layer popover is filled with the prototypes' class keys, and addLayerOfStyle
 * finds the prototype again by that text, so both must use the same key. A new layer is tied to
 * the stack and the frame before it is inserted. Around a replaced stack, detachLayersBeforeReload
 * has to run before and refreshLayersPanel after.
 */
#include "FrameLayersPanel.h"

#include "GenericAppComponent.h"

#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxPopoverComboBox.h"
#include "tools/SxToolTabController.h"
#include "ui/panels/LayerController.h"
#include "ui/panels/LayerPanelFrame.h"

namespace
{
    // The layers panel's way to the frame's busy overlay and reset.
    class FrameLayersPanelLink : public LayerPanelFrame
    {
    public:
        // Keeps only a reference, so the frame must outlive the link.
        explicit FrameLayersPanelLink(GenericAppComponent& owner) : frame(owner) {}
        void suppressNextBusyOverlay() override { frame.suppressNextBusyOverlay(); }
        void resetLayersToDefaults() override { frame.resetForNewImage(true); }
        LayerCallback* getFrameLayerCallback() override { return frame.getFrameLayerCallback(); }
        int getMaxLayerCount() const override { return frame.getMaxLayerCount(); }
        juce::Component* getCanvasComponent() override { return frame.getCanvasComponent(); }
        juce::Component* getPopupParent() override { return &frame.getPopupParent(); }
        void enterPanelModalState(juce::Component* component, bool panelModal) override
        {
            frame.enterPanelModalState(component, panelModal);
        }
        void exitPanelModalState(juce::Component* component) override { frame.exitPanelModalState(component); }

    private:
        GenericAppComponent& frame;
    };

    const juce::Colour groupHeadingColour(0, 237, 255);
    const juce::Colour effectRowColour(250, 250, 250);
    constexpr float groupHeadingHeight = 18.0f;
    constexpr float effectRowHeight = 14.0f;
}

FrameLayersPanel::FrameLayersPanel(GenericAppComponent& owner) : frame(owner) {}

// Defaulted here and not in the header, because the unique_ptr needs the full LayerPanelFrame type
// to delete it and the header only declares the name.
FrameLayersPanel::~FrameLayersPanel() = default;

void FrameLayersPanel::build(juce::Component& effectPanel)
{
    // Made before the panel, which is given a raw pointer to it.
    layersPanelFrame = std::make_unique<FrameLayersPanelLink>(frame);
    layersPanel = new LayerController(frame.getLayerStack(), &frame, layersPanelFrame.get());
    layersPanel->setName("layerContainer");
    layersPanel->setComponentID("layerContainer");
    effectPanel.addAndMakeVisible(layersPanel);
    // The expression refers to the parent, so the panel is added first. In an effect panel 600
    // high it gets 600/2 - 4 = 296.
    setBoundsFromExpression(layersPanel, "0, 0, parent.width, parent.height/2 - 4");
    layersPanel->updateComponent();
}

// The new layer is in no stack yet: the caller must insert it or delete it. Null when there is no
// prototype or it makes no instance.
Layer* FrameLayersPanel::createLayerFromPrototype(Layer* prototype)
{
    if (prototype == nullptr)
        return nullptr;

    auto* layer = prototype->createInstance();
    if (layer == nullptr)
        return nullptr;
    layer->randomize();
    // Both links are set before sourceImageChanged hands the layer its first image.
    layer->manager = frame.getLayerStack();
    layer->layerCallback = &frame;
    layer->sourceImageChanged(frame.getWorkingImage(), false);
    layer->markDirty();
    return layer;
}

void FrameLayersPanel::showLayerControls(Layer* layer)
{
    // Null means that there is no layer to show: the pages are dropped and the tool strip is
    // rebuilt instead.
    if (layer != nullptr)
    {
        frame.getEffectGroups().rebuildEffectPanelFor(layer);
        return;
    }

    frame.getEffectGroups().detachEffectPages();
    // A frame that has stopped showing tools in its strip keeps it as it is.
    if (auto* strip = frame.getLayout().getToolTabStrip(); strip != nullptr && frame.usesToolTabBar())
        strip->rebuildToolStrip(true, true);
}

void FrameLayersPanel::fillAddLayerPopover(SxPopoverComboBox* popover)
{
    if (popover == nullptr)
        return;

    const auto& groups = frame.getEffectGroups().groups;
    // A single group needs no heading: one group of three effects gives 3 rows, two such groups
    // give 2 + 6 = 8. Rows are therefore no effect indices.
    const bool withHeadings = groups.size() >= 2;
    for (auto* group : groups)
    {
        if (withHeadings)
            popover->addItem(group->name, groupHeadingHeight, groupHeadingColour);
        for (auto* effect : group->effects)
            if (effect != nullptr)
                popover->addItem(effect->getClassKey(), effectRowHeight, effectRowColour);
    }
}

void FrameLayersPanel::addLayerOfStyle(SxPopoverComboBox* popover, int index)
{
    auto* stack = frame.getLayerStack();
    if (popover == nullptr || stack == nullptr || ! juce::isPositiveAndBelow(index, popover->getItemCount()))
        return;

    // The row is matched by text. A heading whose name equals no class key adds nothing, and a key
    // found in two groups takes the first group's prototype.
    const auto text = popover->getItemText(index);
    for (auto* group : frame.getEffectGroups().groups)
        for (auto* effect : group->effects)
        {
            if (effect == nullptr || effect->getClassKey() != text)
                continue;
            if (auto* layer = frame.createLayerFromPrototype(effect))
            {
                // Through the panel, above the selected layer with its row
                // selected; a frame without the panel puts it on top.
                if (layersPanel == nullptr)
                    frame.getLayerStack()->appendLayer(layer);
                else if (layersPanel->addLayerRow(layer, -1) == nullptr)
                {
                    // No row means that the panel did not take the layer, so it is still owned
                    // here.
                    delete layer;
                    return;
                }
                layer->invalidateInManager(nullptr);
            }
            // Ends the search at the first match, even when no layer could be made from it.
            return;
        }
}

void FrameLayersPanel::detachLayersBeforeReload()
{
    if (! frame.usesLayersPanel() || frame.getLayerStack() == nullptr)
        return;
    // The tool and the pages are let go while the layers still exist.
    frame.setCurrentTool(nullptr);
    frame.getEffectGroups().detachEffectPages();
    // Starts at 1 to leave out the base layer: with 4 layers, 1, 2 and 3 are told.
    for (int i = 1; i < frame.getLayerStack()->getNumLayers(); ++i)
        if (auto* layer = frame.getLayerStack()->getLayer(i))
            layer->aboutToBeRemoved();
}

void FrameLayersPanel::refreshLayersPanel(bool scrollToSelection)
{
    if (layersPanel == nullptr)
        return;
    // The rows are brought up to date before the scroll, which looks for the selected one among
    // them.
    layersPanel->updateComponent();
    if (scrollToSelection)
        layersPanel->scrollSelectedRowIntoView();
    layersPanel->updateAddLayerButton();
}
