#pragma once

#include "ui/panels/LayerItem.h"

class SubLayer;

// The row of one sub-layer inside its parent row: background by selection,
// the name, and a visibility box whose dot is muted while the parent layer is
// hidden. Its visibility box flips only the sub-layer and tells it, with no
// render. Presses and releases select it (unless it is being dragged).
class SubLayerItem : public LayerItem
{
public:
    SubLayerItem(Layer* subLayer, LayerItem* parentRow);

    int baseHeight() override;
    int rowHeight() override;
    juce::String backgroundImageName(bool selected) override;
    void buildRow() override;
    void updateComponent() override;
    void controlChanged(juce::Component* control) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paintOverChildren(juce::Graphics& g) override;

    LayerItem* getParentRow() const noexcept { return parentRow; }
    // The row's layer as a sub-layer; null when it is not one.
    SubLayer* getSubLayer() const noexcept { return subLayer; }

private:
    void selectThisRow();

    SubLayer* subLayer;
    LayerItem* parentRow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SubLayerItem)
};
