// The layer's factory of its layers-panel row lives with the rows, so that
// the layer classes themselves need no panel code.

#include "layers/Layer.h"
#include "ui/panels/CompositeModeLayerItem.h"
#include "ui/panels/LayerItem.h"

LayerItem* Layer::createLayerItem()
{
    LayerItem* item = usesCompositeModeRow() ? new CompositeModeLayerItem(this, &compositeMode) : new LayerItem(this);
    item->hidesVisibilityBox = isAlwaysRendered();
    return item;
}
