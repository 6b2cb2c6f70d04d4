#pragma once

#include "ui/panels/LayerCenterItem.h"

// The name area of a sub-layer row: the name alone, in dark grey, never
// editable. A release selects the sub-row when its sub-layer is not selected,
// also while the sub-row is marked dragged.
class SubLayerCenterItem : public LayerCenterItem
{
public:
    using LayerCenterItem::LayerCenterItem;

    void buildNameArea() override;
    void setEditable(bool editable) override;
    void mouseUp(const juce::MouseEvent& e) override;
};
