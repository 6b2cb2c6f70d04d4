#pragma once

class Layer;
class SxPopoverComboBox;

// What the layers panel asks of the frame that owns it: new layers from the
// effect prototypes, the effect controls of the selected layer, the rows of
// the add-layer pop-over and the layer-preset naming dialog.
class LayerControllerDelegate
{
public:
    virtual ~LayerControllerDelegate() = default;

    // Not asked by the panel; the frame answers false.
    virtual bool isLayerControllerBusy() { return false; }
    // A new layer of the prototype's class, randomised, given the frame's
    // stack and layer callback, told the working image and marked dirty.
    // The caller owns it; null for a null prototype.
    virtual Layer* createLayerFromPrototype(Layer* prototype) = 0;
    // Shows the layer's controls in the effect panel; null clears them.
    virtual void showLayerControls(Layer* layer) = 0;
    // Fills the add-layer pop-over with the effects, under a heading per
    // group when there are two groups or more.
    virtual void fillAddLayerPopover(SxPopoverComboBox* popover) = 0;
    // Adds a layer of the effect named by the pop-over's row on top.
    virtual void addLayerOfStyle(SxPopoverComboBox* popover, int index) = 0;
    virtual void openSaveLayerPresetDialog() = 0;
};
