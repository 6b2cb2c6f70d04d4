#pragma once

class Layer;
class LayerItem;

// The layers-panel row of a layer; the caller owns it: a
// CompositeModeLayerItem when the layer's usesCompositeModeRow answers true,
// else a plain LayerItem, without visibility box for always-rendered layers.
LayerItem* createLayerItem(Layer& layer);
