#pragma once

#include "core/SxPlacement.h"

#include <vector>

namespace juce
{
    class Graphics;
}
class SxFunItem;
class SxFunStuffPlacementTool;
class SxToolCanvas;

// The owner's list of stickers and bubbles; list order is drawing order, the
// last on top.
using SxFunItemList = std::vector<SxFunItem*>;

// What the fun-stuff placement tools ask of the object that owns the items
// (for example an effect layer). The tools edit the items in place, reorder
// the list and append clones to it, and report every change here; they never
// delete an item or the owner.
class SxFunStuffPlacementToolCallback
{
public:
    // before is the item's placement before the change, area the touched
    // image rectangle; final is clear for live drag steps, set at the end of
    // a gesture and for a clone.
    virtual void itemChanged(SxFunStuffPlacementTool* tool, SxFunItem* item, SxPlacement before, const SxRect& area,
                             bool final) = 0;
    virtual SxFunItemList& getItems(SxFunStuffPlacementTool* tool) = 0;
    // The close button was clicked on the item; the owner may free it.
    virtual void removeItem(SxFunItem* item) = 0;
    // null: nothing is selected.
    virtual void itemSelected(SxFunStuffPlacementTool* tool, SxFunItem* item) = 0;
    // The reset button was clicked on the item.
    virtual void resetItem(SxFunItem* item) = 0;
    // Whether a drag step re-renders the image region at once.
    virtual bool wantsLiveRender() = 0;
    // Called last in the tool's overlay painting.
    virtual void paintExtras(SxFunStuffPlacementTool* tool, juce::Graphics& g, SxToolCanvas* canvas) = 0;

protected:
    ~SxFunStuffPlacementToolCallback() = default;
};
