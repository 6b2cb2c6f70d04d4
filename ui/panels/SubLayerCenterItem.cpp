/*
 * Cuts a layer's name area down to a label that refuses editing, whatever the caller asks, and
 * that selects its row on release.
 */
#include "SubLayerCenterItem.h"

#include "layers/Layer.h"
#include "ui/panels/LayerItem.h"

void SubLayerCenterItem::buildNameArea() { makeLabel("0, 0, left + 95, top + 20", juce::Colour(52, 52, 52)); }

void SubLayerCenterItem::setEditable(bool editable)
{
    juce::ignoreUnused(editable);
    LayerCenterItem::setEditable(false);
}

void SubLayerCenterItem::mouseUp(const juce::MouseEvent& e)
{
    juce::ignoreUnused(e);
    if (row == nullptr || row->getLayer() == nullptr || row->getLayer()->isSelected())
        return;
    selectRow();
}
