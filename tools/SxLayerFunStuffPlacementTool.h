#pragma once

#include "tools/SxFunStuffPlacementTool.h"
#include "layers/LayerChangedDelegate.h"
#include "layers/LayerSelection.h"

#include <map>
#include <vector>

class Layer;
class LayerManager;
class SxToolTabController;

// The fun-stuff placement tool for a stack whose layers own the items: every
// layer above the base that is an SxFunStuffPlacementToolCallback lists its
// items, and an item is selected exactly when its layer is. Selecting goes
// through the layers panel, closing an item removes its layer, and changes
// are reported to each item's own layer.
//
// Beside the single-item editing it moves, scales and turns several items
// together in a group box, gives free-form items edge handles, starts a
// rubber band on empty canvas, nudges with the arrow keys (the burst reported
// as final nudgeSettleMs after the last key goes up) and keeps a Shift move
// on one axis. Items on hidden layers cannot be hovered, pressed or selected.
// Without the stack or the layers panel's selection it ignores every input and paints
// nothing.
class SxLayerFunStuffPlacementTool : public SxFunStuffPlacementTool,
                                     public LayerChangedDelegate
{
public:
    // What a press grabbed: the corners and edges are the base tool's values.
    enum AxisLock
    {
        axisFree,
        axisHorizontal,
        axisVertical
    };
    // Image pixels a Shift move travels before it locks to one axis.
    static constexpr float axisLockTravel = 10.0f;
    // A click that moved a bubble less than this opens its editor.
    static constexpr float layerEditorClickTravel = 5.0f;
    // A group move that carried the first item further reports at the release.
    static constexpr float groupMoveReportTravel = 2.0f;
    // Edge drags never make a free-form item smaller.
    static constexpr float minimumEdgeSize = 50.0f;

    // One gathered item with the layer that lists it first.
    struct ItemOnLayer
    {
        SxFunItem* item;
        Layer* layer;
        SxFunStuffPlacementToolCallback* owner;
    };

    explicit SxLayerFunStuffPlacementTool(const juce::String& componentName = {},
                                          const juce::Image& normalImage = {}, const juce::Image& overImage = {},
                                          const juce::Image& downImage = {},
                                          CanvasToolFrame& frame = RegisteredCanvasToolFrame::get());
    ~SxLayerFunStuffPlacementTool() override;

    //==========================================================================
    SxPoint handlePosition(SxFunItem* item, SxToolCanvas* canvas, float spacing, int kind) override;
    virtual bool topEdgeLongEnough(SxFunItem* item);
    virtual SxRect unionOfBounds(const SxFunItemList& list);
    virtual Layer* findItemLayer(SxFunItem* item);
    virtual SxFunStuffPlacementToolCallback* findItemCallback(SxFunItem* item);
    virtual bool isItemSelected(SxFunItem* item);
    virtual SxFunItemList getAllItems();
    virtual Layer* layerOfItem(SxFunItem* item);
    virtual void paintItemFrame(juce::Graphics& g, SxToolCanvas* canvas, SxPlacement* placement, bool withHandles,
                                bool edgeHandleKnobs, bool locked, float alpha);
    // Selects the item's layer (toggles it with extend); null clears the selection.
    virtual void selectItemLayer(SxFunItem* item, bool extend);
    virtual void removeSelectedItems();
    virtual void resetSelectedItems();
    // Reports the selected items to their layers with their press snapshots.
    virtual void commitSelectedChanges(bool final);
    virtual void announceSingleSelection();
    // Reports the nudged items to their layers with their burst-start copies.
    virtual void commitNudge(bool final);

    //==========================================================================
    void layerChanged(Layer* layer) override;
    void setActive(bool shouldBeActive) override;
    void buttonClicked(juce::Button* button) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void paintOver(juce::Graphics& g, const SxRect& imageArea) override;
    // Hover: the item under the pointer; entering and leaving repaint.
    void documentMouseMove(const juce::MouseEvent& event) override;
    void documentMouseEnter(const juce::MouseEvent& event) override;
    void documentMouseExit(const juce::MouseEvent& event) override;
    // A press during a nudge burst takes nothing, a rubber band follows
    // every drag and ends at the release, pinch or not; the rest is the
    // base's hand-off.
    void documentMouseDown(const juce::MouseEvent& event) override;
    void documentMouseDrag(const juce::MouseEvent& event) override;
    void documentMouseUp(const juce::MouseEvent& event) override;
    // The layer order is the stack's: both do nothing.
    void bringSelectedToFront() override;
    void sendSelectedToBack() override;
    // Whether a press would grab an item, the group box or a handle rather
    // than start a rubber band.
    bool hitTestPlacements(const SxPoint& imagePoint) override;

    //==========================================================================
    // The owner's stack (bottom to top, the base first), read at every event.
    LayerManager* layers = nullptr;
    // The layers panel's selection.
    LayerSelection* layersPanel = nullptr;
    // The frame's tool tab strip, rebuilt on layer changes when the frame
    // shows layer tools.
    SxToolTabController* toolTabStrip = nullptr;
    // The selected items' placements at the press, by item.
    std::map<const SxFunItem*, SxPlacement> pressSnapshotsByItem;
    int axisLock = axisFree;

protected:
    void pressWithOnePointer(const juce::MouseEvent& event) override;
    void dragWithOnePointer(const juce::MouseEvent& event) override;
    void releaseWithOnePointer(const juce::MouseEvent& event) override;
    void finishNudgeBurst() override;
    void dropStaleItems() override;

private:
    // The items of the stack with their layers, gathered once per event.
    std::vector<ItemOnLayer> gatherItems();
    static std::vector<ItemOnLayer> selectedOf(const std::vector<ItemOnLayer>& all);
    static SxFunItemList itemsOf(const std::vector<ItemOnLayer>& entries);
    const ItemOnLayer* entryOf(const std::vector<ItemOnLayer>& all, const SxFunItem* item) const;
    bool isLayerVisible(const ItemOnLayer& entry) const;
    void fitGroupBox(const std::vector<ItemOnLayer>& selected);
    void updateOptionPanelAndStrip(int selectedCount);
    void reportTo(const std::vector<ItemOnLayer>& all, SxFunItem* item, const SxPlacement& before,
                  const SxRect& area, bool final);

    void pressGroup(const std::vector<ItemOnLayer>& all, const SxPoint& p, bool& fallThrough);
    void pressSingle(const ItemOnLayer& entry, const SxPoint& p, bool& fallThrough);
    void pressCtrl(const std::vector<ItemOnLayer>& selected, const SxPoint& p, bool& fallThrough);
    void pressAnywhere(const std::vector<ItemOnLayer>& all, const SxPoint& p, bool ctrl);

    void moveOne(SxFunItem& item, const SxPoint& q, bool shift);
    void moveGroup(const std::vector<ItemOnLayer>& selected, const SxPoint& q, bool shift);
    void scaleGroup(const std::vector<ItemOnLayer>& selected, const SxPoint& q, bool shift);
    void releaseRubberBand(bool ctrl);
    void releaseSelection(bool click);
    void nudgeSelection(int keyCode);
    SxRect rubberBandRect() const;
    float dragMarginFor(const std::vector<ItemOnLayer>& selected) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxLayerFunStuffPlacementTool)
};
