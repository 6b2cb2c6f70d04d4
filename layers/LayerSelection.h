#pragma once

class Layer;

// The selection of the stack's layers as the layers panel keeps it, for a
// canvas tool whose items live on layers: it selects and removes layers
// through the panel, which keeps its rows and the stack in step.
class LayerSelection
{
public:
    virtual ~LayerSelection() = default;

    virtual void selectNoLayer() = 0;
    // The layer alone, or with toggle added to or taken from the selection.
    virtual void selectLayer(Layer* layer, bool toggle) = 0;
    virtual void removeLayer(Layer* layer) = 0;
    // As the panel's remove button: the selected layers go.
    virtual void removeSelectedLayers() = 0;
};
