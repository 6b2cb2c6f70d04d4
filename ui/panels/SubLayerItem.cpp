/*
 * Builds and runs the row of a sub-layer. buildRow creates the background, the name and the
 * visibility box, then updateComponent fills in their state from the layer, as it does again after
 * each visibility click. Presses and releases on the row go through one selection check that asks
 * the panel.
 */
#include "SubLayerItem.h"

#include "layers/Layer.h"
#include "layers/SubLayer.h"
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/panels/LayerCenterItem.h"
#include "ui/panels/LayerController.h"
#include "ui/panels/SubLayerCenterItem.h"

// The cast gives null for a layer that is no sub-layer; the row still works, and controlChanged
// then skips the notification.
SubLayerItem::SubLayerItem(Layer* rowLayer, LayerItem* parent)
    : LayerItem(rowLayer), subLayer(dynamic_cast<SubLayer*>(rowLayer)), parentRow(parent)
{
}

int SubLayerItem::baseHeight() { return subRowHeight; }
int SubLayerItem::rowHeight() { return subRowHeight; }

juce::String SubLayerItem::backgroundImageName(bool selected)
{
    return selected ? "layer_sublayer_selected" : "layer_sublayer_inactive";
}

void SubLayerItem::buildRow()
{
    if (layer == nullptr)
        return;

    makeBackground(subRowHeight);

    nameArea = new SubLayerCenterItem(layer->getDisplayName(), this);
    nameArea->buildNameArea();
    nameArea->setSize(100, 20);
    addAndMakeVisible(nameArea);
    nameArea->setCentrePosition(130, 14);
    // The name area's mouseUp does nothing while its row is null, so without this a release on the
    // name would select nothing.
    nameArea->row = this;

    makeVisibilityBox("43, 3, left + 20, top + 20")->setTooltip("Click to hide or show the chosen layer");
    updateComponent();
}

void SubLayerItem::updateComponent()
{
    if (layer == nullptr)
        return;
    // A row without a parent, or whose parent has no layer, counts as having a visible parent.
    const bool parentShown = parentRow == nullptr || parentRow->getLayer() == nullptr
                             || parentRow->getLayer()->isVisible();
    const auto shown = sxGetInterfaceArt(parentShown ? "layer_visible_on" : "layer_visible_muted");
    showVisibilityImages(shown, sxGetInterfaceArt("layer_visible_off"), layer->isVisible());
    if (background != nullptr)
        background->setImage(backgroundImage(layer->isSelected()));
    if (nameArea != nullptr)
        nameArea->setEditable(false);
}

void SubLayerItem::controlChanged(juce::Component* control)
{
    if (layer == nullptr || control == nullptr)
        return;
    if (control == visibilityBox)
    {
        layer->setVisible(! layer->isVisible());
        if (subLayer != nullptr)
            subLayer->subLayerChanged();
        updateComponent();
        return;
    }
    LayerItem::controlChanged(control);
}

void SubLayerItem::selectThisRow()
{
    // While dragged is set, neither the press nor the release changes the selection.
    if (! dragged && panel != nullptr)
        panel->selectRow(this, false, false);
}

void SubLayerItem::mouseDown(const juce::MouseEvent& e)
{
    juce::ignoreUnused(e);
    selectThisRow();
}

void SubLayerItem::mouseUp(const juce::MouseEvent& e)
{
    juce::ignoreUnused(e);
    selectThisRow();
}

void SubLayerItem::paintOverChildren(juce::Graphics& g) { juce::ignoreUnused(g); }
