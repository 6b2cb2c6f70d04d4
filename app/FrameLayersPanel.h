#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class GenericAppComponent;
class Layer;
class LayerController;
class LayerPanelFrame;
class SxPopoverComboBox;

// The layers panel of layers-mode frames: the panel itself, made on the
// effect panel by the layout, and the frame's side of it as the panel's
// delegate (new layers from the effect groups' prototypes, the add-layer
// list, the selected layer's controls). The panel is the effect panel's
// child; the part keeps the link the panel asks the frame through.
class FrameLayersPanel
{
public:
    explicit FrameLayersPanel(GenericAppComponent& frame);
    ~FrameLayersPanel();

    FrameLayersPanel(const FrameLayersPanel&) = delete;
    FrameLayersPanel& operator=(const FrameLayersPanel&) = delete;

    // Makes the panel "layerContainer" over the upper half of the effect
    // panel and fills it from the stack.
    void build(juce::Component& effectPanel);
    // Null until build made it.
    LayerController* getPanel() const noexcept { return layersPanel; }

    // --- The panel's delegate ---
    Layer* createLayerFromPrototype(Layer* prototype);
    void showLayerControls(Layer* layer);
    void fillAddLayerPopover(SxPopoverComboBox* popover);
    void addLayerOfStyle(SxPopoverComboBox* popover, int index);

    // --- Around a replaced stack ---
    // The refresh after the stack was replaced (with the selected row
    // scrolled into view when asked).
    void refreshLayersPanel(bool scrollToSelection);
    // Before the stack is replaced in layers mode: the effect panel drops the
    // shown layer's pages and every layer above the base detaches its tools.
    void detachLayersBeforeReload();

private:
    GenericAppComponent& frame;
    LayerController* layersPanel = nullptr;
    std::unique_ptr<LayerPanelFrame> layersPanelFrame;
};
