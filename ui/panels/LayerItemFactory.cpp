// The layer's factory of its layers-panel row lives with the rows, so that
// the layer classes themselves need no panel code.

#include "ui/panels/LayerItemFactory.h"

#include "layers/Layer.h"
#include "ui/panels/CompositeModeLayerItem.h"
#include "ui/panels/LayerItem.h"

LayerItem* createLayerItem(Layer& layer)
{
    LayerItem* item = layer.usesCompositeModeRow() ? new CompositeModeLayerItem(&layer, &layer.compositeMode)
                                                   : new LayerItem(&layer);
    item->hidesVisibilityBox = layer.isAlwaysRendered();
    return item;
}
