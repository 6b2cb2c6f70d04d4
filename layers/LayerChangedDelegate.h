#pragma once

class Layer;

// Told which layer is current whenever the layers panel changes it: after a
// row was added or selected, after a select-all (the bottom row's layer) and
// after a removal (null). Canvas tools that follow the current layer
// implement it.
class LayerChangedDelegate
{
public:
    virtual ~LayerChangedDelegate() = default;

    virtual void layerChanged(Layer* layer) = 0;
};
