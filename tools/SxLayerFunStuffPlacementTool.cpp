/*
 * Selects, moves, scales, nudges and removes the items drawn by layers, an item counting as
 * selected when its layer is. The item list is rebuilt from the layers on demand, and
 * dropStaleItems prunes the pointers kept between events after calls that may free items. A press
 * takes snapshots and sets dragMode, the drag changes the selected items and, for two or more,
 * groupFrame, and the release reports to each item's owner with the snapshot as the earlier state.
 * Arrow keys run a separate burst that blocks presses until finishNudgeBurst reports it.
 */
#include "tools/SxLayerFunStuffPlacementTool.h"

#include "core/SxImageRgbaBytes.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "layers/SxFunItem.h"
#include "tools/SxBrushTool.h"
#include "tools/SxToolTabController.h"
#include "ui/kit/SxComponent.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace
{
    // View pixels the render areas grow by.
    constexpr float layerFunSingleMargin = 25.0f;
    // Used for two or more items, and also for a single free-form item.
    constexpr float layerFunGroupMargin = 95.0f;
    constexpr float layerFunBandMargin = 50.0f;
    // Stands for a handle that does not count: it never wins a minimum and never falls below a
    // tolerance.
    constexpr float layerFunNoDistance = std::numeric_limits<float>::infinity();
    // The first 20 nudges of a burst move by the fine step and later ones by the coarse step, so
    // 25 presses of one arrow move 20 * 1 + 5 * 5 = 45 image pixels.
    constexpr int layerFunFineNudges = 20;
    constexpr float layerFunFineStep = 1.0f;
    constexpr float layerFunCoarseStep = 5.0f;
    const char* const layerFunResetButton = "resetToolButton";

    // The four edge modes in handle order: top, bottom, left, right.
    constexpr int layerFunEdgeModes[4] = { SxPlacementTool::dragTopEdge, SxPlacementTool::dragBottomEdge,
                                           SxPlacementTool::dragLeftEdge, SxPlacementTool::dragRightEdge };

    // Handles 0 to 3 are the corners and 4 to 7 the edges. The left edge's mode is at index 2, so
    // it gives handle 6; a mode that is no edge gives -1, which callers test for.
    int layerFunEdgeHandle(int mode) noexcept
    {
        for (int k = 0; k < 4; ++k)
            if (layerFunEdgeModes[k] == mode)
                return 4 + k;
        return -1;
    }

    // A corner drag uses the corner's index itself as the mode, which is why the press code can
    // store its loop index straight into dragMode.
    bool layerFunIsCorner(int mode) noexcept { return mode >= 0 && mode <= 3; }

    // The value groupFrame falls back to whenever there is no group of two or more to enclose.
    SxPlacement layerFunDefaultBox() { return SxPlacement(SxPoint(0.0f, 0.0f), SxPoint(1.0f, 1.0f), 0.0); }
}

SxLayerFunStuffPlacementTool::SxLayerFunStuffPlacementTool(const juce::String& componentName,
                                                           const juce::Image& normal, const juce::Image& over,
                                                           const juce::Image& down, CanvasToolFrame& frame)
    : SxFunStuffPlacementTool(componentName, normal, over, down, frame)
{
    outlineAllItems = false;
    showHoverOutline = true;
    // There is no single callback for this tool: each item's reports go to the owner found with
    // its layer.
    funStuffCallback = nullptr;
    activeIndex = 0;
    rubberBandSelection = true;
}

SxLayerFunStuffPlacementTool::~SxLayerFunStuffPlacementTool() = default;

//==============================================================================
// The items and their layers

std::vector<SxLayerFunStuffPlacementTool::ItemOnLayer> SxLayerFunStuffPlacementTool::gatherItems()
{
    // The entries hold raw pointers, good only until a layer or an item is freed, so callers
    // gather again after calls that may do so. The order is that of the layers, later ones on top,
    // which pressAnywhere relies on.
    std::vector<ItemOnLayer> all;
    if (layersPanel == nullptr || layers == nullptr)
        return all;
    // Starts at 1, so the layer at index 0 never contributes items.
    for (int i = 1; i < layers->getNumLayers(); ++i)
    {
        Layer* layer = layers->getLayer(i);
        // A layer takes part only if it also implements the item callback interface; other layers
        // are passed over.
        auto* owner = dynamic_cast<SxFunStuffPlacementToolCallback*>(layer);
        if (owner == nullptr)
            continue;
        for (auto* item : owner->getItems(this))
            if (item != nullptr)
                all.push_back({ item, layer, owner });
    }

    // An item listed twice (by two layers) belongs to the first. Sorting a
    // copy of the pointers finds out without a set per event.
    std::vector<const SxFunItem*> sorted;
    sorted.reserve(all.size());
    for (const auto& entry : all)
        sorted.push_back(entry.item);
    std::sort(sorted.begin(), sorted.end());
    // Sorting puts equal pointers side by side, so one pass finds a repeat. Without one the list
    // goes back as gathered and no set is built.
    if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end())
        return all;
    // Insertion succeeds only at the first sighting, and the walk follows the gathered order. With
    // item A on layers 1 and 3 and B on layer 2, the result is A with layer 1, then B.
    std::unordered_set<const SxFunItem*> seen;
    std::vector<ItemOnLayer> firsts;
    for (const auto& entry : all)
        if (seen.insert(entry.item).second)
            firsts.push_back(entry);
    return firsts;
}

std::vector<SxLayerFunStuffPlacementTool::ItemOnLayer>
    SxLayerFunStuffPlacementTool::selectedOf(const std::vector<ItemOnLayer>& all)
{
    // Selection is read from the layer, so a selected layer brings in all the items listed for it.
    std::vector<ItemOnLayer> selected;
    for (const auto& entry : all)
        if (entry.layer->isSelected())
            selected.push_back(entry);
    return selected;
}

SxFunItemList SxLayerFunStuffPlacementTool::itemsOf(const std::vector<ItemOnLayer>& entries)
{
    SxFunItemList items;
    items.reserve(entries.size());
    for (const auto& entry : entries)
        items.push_back(entry.item);
    return items;
}

// The result points into the vector passed in, so the caller must keep that vector alive and
// unchanged while using it. The item is only compared by address, never read, so a pointer to a
// freed item may be looked up.
const SxLayerFunStuffPlacementTool::ItemOnLayer*
    SxLayerFunStuffPlacementTool::entryOf(const std::vector<ItemOnLayer>& all, const SxFunItem* item) const
{
    for (const auto& entry : all)
        if (entry.item == item)
            return &entry;
    return nullptr;
}

bool SxLayerFunStuffPlacementTool::isLayerVisible(const ItemOnLayer& entry) const
{
    return entry.layer->isVisible();
}

Layer* SxLayerFunStuffPlacementTool::findItemLayer(SxFunItem* item)
{
    // Held in a local because the entry found below points into it.
    const auto all = gatherItems();
    const auto* entry = entryOf(all, item);
    return entry != nullptr ? entry->layer : nullptr;
}

SxFunStuffPlacementToolCallback* SxLayerFunStuffPlacementTool::findItemCallback(SxFunItem* item)
{
    const auto all = gatherItems();
    const auto* entry = entryOf(all, item);
    return entry != nullptr ? entry->owner : nullptr;
}

Layer* SxLayerFunStuffPlacementTool::layerOfItem(SxFunItem* item) { return findItemLayer(item); }

bool SxLayerFunStuffPlacementTool::isItemSelected(SxFunItem* item)
{
    auto* layer = findItemLayer(item);
    return layer != nullptr && layer->isSelected();
}

SxFunItemList SxLayerFunStuffPlacementTool::getAllItems() { return itemsOf(gatherItems()); }

SxRect SxLayerFunStuffPlacementTool::unionOfBounds(const SxFunItemList& list)
{
    // Comes back unchanged when no item in the list has a usable placement; fitGroupBox compares
    // against this value to notice that.
    SxRect bounds = SxRect::emptyStart;
    for (auto* item : list)
        if (item != nullptr && isUsablePlacement(*item))
        {
            // The corners are refreshed from centre, size and orientation before the bounds are
            // read, since the item may have just been moved.
            item->updateCorners();
            unionDirtyRect(bounds, item->getBoundingRect());
        }
    return bounds;
}

void SxLayerFunStuffPlacementTool::dropStaleItems()
{
    // Pointers are only compared, never cast down: they may point at freed items.
    std::vector<const SxPlacement*> live;
    // Must run after any call that can free items and before the kept pointers are read again.
    for (const auto& entry : gatherItems())
        live.push_back(entry.item);
    std::sort(live.begin(), live.end());
    auto listed = [&live](const SxPlacement* p) { return std::binary_search(live.begin(), live.end(), p); };
    if (currentItem != nullptr && ! listed(currentItem))
        currentItem = nullptr;
    if (hoverItem != nullptr && ! listed(hoverItem))
        hoverItem = nullptr;
    // Erasing gives back the next valid iterator, so the loop must not advance by itself in that
    // case.
    for (auto it = pressSnapshotsByItem.begin(); it != pressSnapshotsByItem.end();)
        it = listed(it->first) ? std::next(it) : pressSnapshotsByItem.erase(it);
    // Runs from the back so that an erase does not shift the entries still to be checked. The
    // decrement inside the test lets the unsigned index stop at 0 without wrapping.
    for (size_t i = nudgePlacements.size(); i-- > 0;)
        if (! listed(nudgePlacements[i]))
        {
            nudgePlacements.erase(nudgePlacements.begin() + (std::ptrdiff_t) i);
            // The snapshots run parallel to the placements by index, so both must lose the same
            // entry or later nudges would be reported with another item's earlier state.
            if (i < nudgeSnapshots.size())
                nudgeSnapshots.erase(nudgeSnapshots.begin() + (std::ptrdiff_t) i);
        }
}

//==============================================================================
// Buttons and frames

bool SxLayerFunStuffPlacementTool::topEdgeLongEnough(SxFunItem* item) { return hasButtonRowEdge(item); }

SxPoint SxLayerFunStuffPlacementTool::handlePosition(SxFunItem* item, SxToolCanvas* canvas, float spacing, int kind)
{
    if (item == nullptr || canvas == nullptr)
        return { 0.0f, 0.0f, 1.0f };
    // The reset button stays out of the row: it sits at the middle of the edge opposite the one
    // the row uses.
    if (kind == resetButtonKind)
        return midPoint(canvas->imageToViewPoint(item->corners[1]), canvas->imageToViewPoint(item->corners[3]));

    // One row inside the item: the top edge's midpoint moved toward the bottom edge.
    const SxPoint a = canvas->imageToViewPoint(item->corners[0]), b = canvas->imageToViewPoint(item->corners[2]);
    // At orientation 0 the sine is 0 and the cosine 1, so the anchor lies straight below the top
    // edge's midpoint by the spacing, and u points right along the edge.
    const float s = (float) std::sin(item->orientation), c = (float) std::cos(item->orientation);
    const SxPoint m = midPoint(a, b);
    const SxPoint anchor(m.x + s * spacing, m.y + c * spacing, 1.0f);
    const SxPoint u(c, -s, 1.0f);
    const auto& f = item->flags;
    const bool lockOrEdit = f.showLockButton || f.showEditButton;
    // Close always counts, and lock and edit share one slot, so the row has one to three buttons.
    const int n = 1 + (f.showCloneButton ? 1 : 0) + (lockOrEdit ? 1 : 0);
    auto along = [&anchor, &u](float amount)
    { return SxPoint(anchor.x + u.x * amount, anchor.y + u.y * amount, 1.0f); };

    switch (kind)
    {
        case closeButtonKind:
            // Two buttons sit half a spacing to either side of the anchor: at spacing 30 with
            // clone shown, close is at -15 and clone at +15, while with lock or edit shown close
            // moves to +15. With three, close keeps the middle and the others sit a full spacing
            // away. If the top edge is too short, close stays on the anchor.
            if (n == 2 && topEdgeLongEnough(item))
                return along(f.showCloneButton ? -spacing / 2.0f : spacing / 2.0f);
            return anchor;
        case lockOrEditButtonKind: return along(n == 3 ? -spacing : -spacing / 2.0f);
        case cloneButtonKind: return along(n == 3 ? spacing : spacing / 2.0f);
        default: return anchor;
    }
}

void SxLayerFunStuffPlacementTool::paintItemFrame(juce::Graphics& g, SxToolCanvas* canvas, SxPlacement* placement,
                                                  bool withHandles, bool edgeHandleKnobs, bool locked, float alpha)
{
    if (canvas == nullptr || placement == nullptr || ! isUsablePlacement(*placement))
        return;
    placement->updateCorners();
    // Clamped before narrowing to a byte, so an alpha above 1 cannot wrap round. An alpha of 0.65
    // turns 255 into 165, the fraction being cut off.
    const auto scaled = [alpha](float full) { return (juce::uint8) juce::jlimit(0, 255, (int) (alpha * full)); };
    const juce::uint8 grey = locked ? (juce::uint8) 140 : (juce::uint8) 200;
    const juce::uint8 shadowAlpha = scaled(withHandles ? 100.0f : 45.0f);
    // The wide dark stroke goes first so that it shows on both sides of the thinner grey one,
    // keeping the frame visible on light and dark images.
    paintOutline(g, *placement, juce::Colour((juce::uint8) 0, (juce::uint8) 0, (juce::uint8) 0, shadowAlpha), 3.0f);
    paintOutline(g, *placement, juce::Colour(grey, grey, grey, scaled(255.0f)), withHandles ? 2.0f : 1.0f);
    if (! withHandles)
        return;
    // A white disc over a grey one two pixels wider leaves a one-pixel ring. Sizes are view
    // pixels, so knobs keep their size at any zoom, and they ignore alpha.
    auto knob = [&g](const SxPoint& v)
    {
        g.setColour(juce::Colour((juce::uint8) 128, (juce::uint8) 128, (juce::uint8) 128, (juce::uint8) 255));
        g.fillEllipse(v.x - 6.0f, v.y - 6.0f, 12.0f, 12.0f);
        g.setColour(juce::Colours::white);
        g.fillEllipse(v.x - 5.0f, v.y - 5.0f, 10.0f, 10.0f);
    };
    for (const auto& corner : placement->corners)
        knob(canvas->imageToViewPoint(corner));
    knob(canvas->imageToViewPoint(placement->centre));
    if (edgeHandleKnobs)
        paintEdgeKnobs(g, SxRect(), placement);
}

//==============================================================================
// Selection

void SxLayerFunStuffPlacementTool::fitGroupBox(const std::vector<ItemOnLayer>& selected)
{
    // Reset before the early returns, so that a selection shrinking below two leaves no old box
    // behind.
    groupFrame = layerFunDefaultBox();
    if (selected.size() < 2)
        return;
    const SxRect u = unionOfBounds(itemsOf(selected));
    if (u == SxRect::emptyStart)
        return;
    // The bounds include their last pixel, hence the 1 added: left 10 and right 19 give a width of
    // 10 and a centre of 14.5.
    groupFrame.size = SxPoint(u.right - u.left + 1.0f, u.bottom - u.top + 1.0f);
    groupFrame.centre = SxPoint((u.left + u.right) / 2.0f, (u.top + u.bottom) / 2.0f);
    // Refitting always gives an upright box, so a turn made by scaleGroup lasts in the box only
    // until the next refit.
    groupFrame.orientation = 0.0;
    groupFrame.updateCorners();
}

void SxLayerFunStuffPlacementTool::selectItemLayer(SxFunItem* item, bool extend)
{
    groupFrame = layerFunDefaultBox();
    if (layersPanel == nullptr)
        return;
    // A null item clears the whole selection, whatever extend says.
    if (item == nullptr)
    {
        layersPanel->selectNoLayer();
        return;
    }
    const auto all = gatherItems();
    const auto* entry = entryOf(all, item);
    if (entry == nullptr)
        return;
    Layer* layer = entry->layer;
    // Without extend, a layer that is already selected is left alone, so picking a member does not
    // break up its group. With extend the panel is called for it again.
    if (layer->isSelected())
    {
        if (extend)
            layersPanel->selectLayer(layer, true);
    }
    else
        layersPanel->selectLayer(layer, extend);
    // Gathered anew, because the selection has just changed and the list above may no longer match
    // it.
    fitGroupBox(selectedOf(gatherItems()));
}

void SxLayerFunStuffPlacementTool::announceSingleSelection()
{
    // Nothing is announced for an empty selection or for two or more items.
    const auto selected = selectedOf(gatherItems());
    if (selected.size() == 1)
        selected.front().owner->itemSelected(this, selected.front().item);
}

// Both do nothing here: the items are stacked in the order of their layers.
void SxLayerFunStuffPlacementTool::bringSelectedToFront() {}
void SxLayerFunStuffPlacementTool::sendSelectedToBack() {}

//==============================================================================
// Owner calls

void SxLayerFunStuffPlacementTool::removeSelectedItems()
{
    if (layersPanel == nullptr)
        return;
    // The layers go with their items: the burst is reported first.
    finishNudgeBurst();
    for (const auto& entry : selectedOf(gatherItems()))
        layersPanel->removeLayer(entry.layer);
    dropStaleItems();
    repaintDocument();
}

void SxLayerFunStuffPlacementTool::resetSelectedItems()
{
    // The burst goes first so that its report carries the nudged state and not the state after the
    // reset.
    finishNudgeBurst();
    for (const auto& entry : selectedOf(gatherItems()))
    {
        // A reset may free items of other layers too: each is looked up again.
        const auto now = gatherItems();
        if (const auto* still = entryOf(now, entry.item))
            still->owner->resetItem(still->item);
    }
    dropStaleItems();
}

void SxLayerFunStuffPlacementTool::reportTo(const std::vector<ItemOnLayer>& all, SxFunItem* item,
                                            const SxPlacement& before, const SxRect& area, bool final)
{
    // An item that is no longer listed has no owner to tell, so its report is dropped without
    // touching the item.
    if (const auto* entry = entryOf(all, item))
        entry->owner->itemChanged(this, item, before, area, final);
}

void SxLayerFunStuffPlacementTool::commitSelectedChanges(bool final)
{
    const auto all = gatherItems();
    const auto selected = selectedOf(all);
    // Every owner gets the same area, the union over the selection, and not just the bounds of its
    // own item.
    const SxRect area = unionOfBounds(itemsOf(selected));
    for (const auto& entry : selected)
    {
        // An item selected after the snapshots were taken has none; its current state then stands
        // in, which reports it as unchanged.
        const auto snapshot = pressSnapshotsByItem.find(entry.item);
        entry.owner->itemChanged(this, entry.item,
                                 snapshot != pressSnapshotsByItem.end() ? snapshot->second : SxPlacement(*entry.item),
                                 area, final);
    }
    // Recorded once after all the reports, so a change to a whole group is one undo step.
    if (final)
        recordUndoStep();
    dropStaleItems();
}

void SxLayerFunStuffPlacementTool::commitNudge(bool final)
{
    // The kept pointers are cast and read here, so items freed since the last nudge must have been
    // dropped already; finishNudgeBurst sees to that before its final report.
    const auto all = gatherItems();
    SxFunItemList nudged;
    for (auto* p : nudgePlacements)
        nudged.push_back(static_cast<SxFunItem*>(p));
    const SxRect area = unionOfBounds(nudged);
    for (size_t i = 0; i < nudged.size() && i < nudgeSnapshots.size(); ++i)
        reportTo(all, nudged[i], nudgeSnapshots[i], area, final);
    if (final)
        recordUndoStep();
}

//==============================================================================
// Layer changes, activation, buttons and keys

void SxLayerFunStuffPlacementTool::updateOptionPanelAndStrip(int selectedCount)
{
    // With none or one selected the options apply; with two or more they are disabled, as is the
    // rebuilt tool strip.
    const bool enabled = selectedCount <= 1;
    if (auto* options = getToolUIComponent())
        options->setEnabled(enabled);
    if (canvasFrame.usesToolTabBar() && toolTabStrip != nullptr)
        toolTabStrip->rebuildToolStrip(enabled, enabled);
}

void SxLayerFunStuffPlacementTool::layerChanged(Layer*)
{
    // The change may have freed items (a removed layer): pointers to them go.
    dropStaleItems();
    repaintDocument();
    // A layer change can also be a selection change, so the options and the group box are derived
    // again from what is selected now.
    const auto selected = selectedOf(gatherItems());
    updateOptionPanelAndStrip((int) selected.size());
    fitGroupBox(selected);
}

void SxLayerFunStuffPlacementTool::setActive(bool shouldBeActive)
{
    SxFunStuffPlacementTool::setActive(shouldBeActive);
    // The selection may have changed while the tool was inactive, so the box is fitted anew.
    if (shouldBeActive)
        fitGroupBox(selectedOf(gatherItems()));
}

void SxLayerFunStuffPlacementTool::buttonClicked(juce::Button* button)
{
    // The button is recognised by its component name; renaming it elsewhere would send the click
    // to the base class.
    if (button != nullptr && button->getName() == layerFunResetButton)
        resetSelectedItems();
    else
        SxFunStuffPlacementTool::buttonClicked(button);
}

bool SxLayerFunStuffPlacementTool::keyPressed(const juce::KeyPress& key)
{
    // True is returned for the arrow keys alone, so JUCE goes on offering any other key, delete
    // and backspace included, to further handlers.
    if (layersPanel == nullptr || layers == nullptr)
        return false;
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
    {
        // Reported while the nudged items still exist; the removal below may free them.
        finishNudgeBurst();
        layersPanel->removeSelectedLayers();
        dropStaleItems();
        return false;
    }
    const bool arrow = code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey
                       || code == juce::KeyPress::upKey || code == juce::KeyPress::downKey;
    if (! arrow)
        return false;
    nudgeSelection(code);
    return true;
}

void SxLayerFunStuffPlacementTool::nudgeSelection(int keyCode)
{
    if (usableZoom() <= 0.0f)
        return;
    // Only the first nudge of a burst takes the snapshots. Later ones move the same items, so the
    // final report spans the whole burst from its true starting state.
    if (! nudgeBurstActive)
    {
        nudgePlacements.clear();
        nudgeSnapshots.clear();
        for (const auto& entry : selectedOf(gatherItems()))
            if (isUsablePlacement(*entry.item))
            {
                nudgePlacements.push_back(entry.item);
                nudgeSnapshots.push_back(*entry.item);
            }
    }
    if (nudgePlacements.empty())
        return;
    // Counts across the burst whatever the direction, and goes back to 0 in finishNudgeBurst.
    nudgeCount += 1;
    const float step = nudgeCount <= layerFunFineNudges ? layerFunFineStep : layerFunCoarseStep;
    const float dx = keyCode == juce::KeyPress::rightKey ? step : keyCode == juce::KeyPress::leftKey ? -step : 0.0f;
    const float dy = keyCode == juce::KeyPress::downKey ? step : keyCode == juce::KeyPress::upKey ? -step : 0.0f;

    SxFunItemList nudged;
    for (auto* p : nudgePlacements)
        nudged.push_back(static_cast<SxFunItem*>(p));
    // The bounds before the move are joined with those after it, so that the place the items leave
    // is rendered again too.
    SxRect area = unionOfBounds(nudged);
    for (auto* item : nudged)
    {
        item->centre.x += dx;
        item->centre.y += dy;
        item->updateCorners();
    }
    unionDirtyRect(area, unionOfBounds(nudged));
    // Reading the first element is allowed because an empty list has returned above.
    const bool wide = nudged.size() > 1 || nudged.front()->flags.isFreeFormAspect;
    area = grownForView(area, wide ? layerFunGroupMargin : layerFunSingleMargin);
    if (liveUpdates)
        commitNudge(false);
    requestRender(area, true);
    getNudgeSettle().stop();
    // From now on documentMouseDown ignores presses, until finishNudgeBurst clears this.
    nudgeBurstActive = true;
}

void SxLayerFunStuffPlacementTool::finishNudgeBurst()
{
    getNudgeSettle().stop();
    // Without a running burst nothing is reported, so callers may call this unconditionally before
    // they remove or reset items.
    if (! nudgeBurstActive)
        return;
    // Cleared before the report, so a call back into this method from an owner returns at once
    // instead of reporting twice.
    nudgeBurstActive = false;
    nudgeCount = 0;
    // Has to come before commitNudge, which reads the items through the kept pointers.
    dropStaleItems();
    if (! nudgePlacements.empty())
        commitNudge(true);
    nudgePlacements.clear();
    nudgeSnapshots.clear();
}

//==============================================================================
// Overlay

SxRect SxLayerFunStuffPlacementTool::rubberBandRect() const
{
    // Starts as a single point and grows to the other end, so the edges are in order whichever way
    // the pointer went: from (80, 60) to (20, 90) gives left 20, top 60, right 80, bottom 90.
    SxRect band(rubberBandStart.x, rubberBandStart.y, rubberBandStart.x, rubberBandStart.y);
    band.extendToPoint(rubberBandEnd);
    return band;
}

void SxLayerFunStuffPlacementTool::paintOver(juce::Graphics& g, const SxRect& imageArea)
{
    if (! paintWhileRendering && canvasFrame.isPreviewRendering())
        return;
    auto* canvas = getDocument();
    const auto all = gatherItems();
    if (all.empty() || canvas == nullptr || usableZoom() <= 0.0f)
        return;

    // Children count as part of the canvas, and a drag that leaves it still counts as over it.
    const bool pointerOver = canvas->isMouseOverOrDragging(true);
    for (const auto& entry : all)
    {
        entry.item->updateCorners();
        // Selected items are skipped here and drawn afterwards, so their frames lie on top of the
        // others.
        if (entry.layer->isSelected() || ! isLayerVisible(entry))
            continue;
        if (entry.item == hoverItem && ! outlineAllItems && showHoverOutline && pointerOver)
            paintItemFrame(g, canvas, entry.item, false, false, entry.item->flags.isCurrentlyLocked, 0.65f);
        else if (outlineAllItems)
            paintItemFrame(g, canvas, entry.item, false, false, entry.item->flags.isCurrentlyLocked, 0.5f);
    }

    // Unlike the loop above, the frames of selected items are drawn even when their layer is
    // hidden.
    const auto selected = selectedOf(all);
    if (selected.size() >= 2)
    {
        for (const auto& entry : selected)
            paintItemFrame(g, canvas, entry.item, false, false, entry.item->flags.isCurrentlyLocked, 0.5f);
        // The shared box alone carries handles; the members get thin, fainter outlines so the two
        // are not confused.
        paintItemFrame(g, canvas, &groupFrame, true, false, false, 1.0f);
    }
    else if (selected.size() == 1)
    {
        auto* item = selected.front().item;
        paintItemFrame(g, canvas, item, true, item->flags.isFreeFormAspect && edgeHandles,
                       item->flags.isCurrentlyLocked, 1.0f);
        paintHandleButtons(g, imageArea, item);
    }

    // Drawn last, above every frame. The band is kept in image points and converted at each paint.
    if (dragMode == dragRubberBand)
    {
        const SxRect band = rubberBandRect();
        const SxPoint a = toView(SxPoint(band.left, band.top)), b = toView(SxPoint(band.right, band.bottom));
        auto r = juce::Rectangle<float>(a.x, a.y, b.x - a.x, b.y - a.y);
        const juce::Colour faint((juce::uint8) 0, (juce::uint8) 0, (juce::uint8) 0, (juce::uint8) 55);
        g.setColour(juce::Colour((juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 85));
        g.fillRect(r);
        // Each pass draws a one-pixel outline one pixel further out, which leaves a white line
        // between two faint dark ones.
        for (const juce::Colour& colour : { faint, juce::Colours::white, faint })
        {
            g.setColour(colour);
            g.drawRect(r, 1.0f);
            r = r.expanded(1.0f);
        }
    }
}

//==============================================================================
// Hit test

bool SxLayerFunStuffPlacementTool::hitTestPlacements(const SxPoint& p)
{
    // Tells whether a press hits anything at all; if not, pressWithOnePointer starts a rubber
    // band. Items on visible layers count whether selected or not, and the selection's handles and
    // buttons count even where they reach outside it.
    const auto all = gatherItems();
    for (const auto& entry : all)
        if (isUsablePlacement(*entry.item) && isLayerVisible(entry))
        {
            entry.item->updateCorners();
            if (entry.item->containsPoint(p))
                return true;
        }
    const auto selected = selectedOf(all);
    // Measures from pressPointView and not from the argument, so the press must have stored that
    // first. Distances are in view pixels, which keeps the reach of a handle the same at any zoom.
    const auto nearView = [this](const SxPoint& imagePoint)
    { return pointDistance(toView(imagePoint), pressPointView) < handleTolerance; };
    if (selected.size() >= 2)
    {
        groupFrame.updateCorners();
        for (const auto& corner : groupFrame.corners)
            if (nearView(corner))
                return true;
        if (groupFrame.containsPoint(p))
            return true;
        if (groupEdgeHandles)
            for (int h = 4; h < 8; ++h)
                if (nearView(groupFrame.getHandlePoint(h)))
                    return true;
        return false;
    }
    if (selected.size() == 1)
    {
        auto* item = selected.front().item;
        if (! isUsablePlacement(*item))
            return false;
        for (const auto& corner : item->corners)
            if (nearView(corner))
                return true;
        if (edgeHandles)
            for (int h = 4; h < 8; ++h)
                if (nearView(item->getHandlePoint(h)))
                    return true;
        // Indexed by button kind, so the order must match the kinds 0 to 2 that distanceToButton
        // takes.
        const bool buttonSwitch[3] = { closeButtonEnabled, editButtonEnabled, cloneButtonEnabled };
        for (int kind = 0; kind < 3; ++kind)
            if (buttonSwitch[kind] && distanceToButton(item, kind) < handleTolerance)
                return true;
        // A visible item would have been found by the first loop; this one catches a selected item
        // whose layer is hidden.
        return item->containsPoint(p);
    }
    return false;
}

//==============================================================================
// Press

void SxLayerFunStuffPlacementTool::documentMouseDown(const juce::MouseEvent& event)
{
    auto* canvas = getDocument();
    if (canvas == nullptr)
        return;
    // The running burst must be reported before anything else changes its items, so the press is
    // swallowed; clearing the mode keeps the following drag and release from acting on it.
    if (nudgeBurstActive)
    {
        dragMode = funDragNone;
        return;
    }
    // Each press starts without a locked axis, so Shift chooses the axis anew from this drag's own
    // travel.
    axisLock = axisFree;
    SxFunStuffPlacementTool::documentMouseDown(event);
}

void SxLayerFunStuffPlacementTool::pressWithOnePointer(const juce::MouseEvent& event)
{
    dragMode = funDragNone;
    movedSincePress = false;
    const auto all = gatherItems();
    const auto selected = selectedOf(all);
    // These copies are the earlier state in the reports and the origin for Shift-locked moves.
    // They cover only what was selected before this press.
    pressSnapshotsByItem.clear();
    for (const auto& entry : selected)
        pressSnapshotsByItem[entry.item] = *entry.item;
    if (all.empty() || usableZoom() <= 0.0f)
        return;
    // Set before hitTestPlacements and the press helpers, which all measure from it.
    pressPointView = pointerInView(event);
    const SxPoint p = toImage(pressPointView);
    if (! p.isFinite())
        return;
    pressPointImage = p;
    currentItem = selected.empty() ? nullptr : selected.front().item;

    // A band starts only where nothing is hit, and Ctrl makes no difference until the release.
    if (rubberBandSelection && ! hitTestPlacements(p))
    {
        dragMode = dragRubberBand;
        rubberBandStart = rubberBandEnd = p;
        return;
    }

    const bool ctrl = event.mods.isCtrlDown();
    // A helper that uses up the press sets this to false; if it stays true, pressAnywhere looks
    // for another item to select.
    bool fallThrough = true;
    if (ctrl)
        pressCtrl(selected, p, fallThrough);
    else if (selected.size() >= 2)
        pressGroup(selected, p, fallThrough);
    else if (selected.size() == 1)
        pressSingle(selected.front(), p, fallThrough);
    if (fallThrough)
        pressAnywhere(all, p, ctrl);

    if (dragMode == funDragNone && ctrl)
        repaintDocument();
    const bool dragging = dragMode == funDragMove || layerFunIsCorner(dragMode) || layerFunEdgeHandle(dragMode) >= 0;
    if (currentItem != nullptr && dragging)
    {
        // Gathered again, because the helpers above may have changed the layers. The render is
        // skipped only when the item's owner says it wants none during a drag.
        const auto now = gatherItems();
        const auto* entry = entryOf(now, currentItem);
        if (entry == nullptr || entry->owner->wantsLiveRender())
            renderWholeImage(true);
    }
}

void SxLayerFunStuffPlacementTool::pressGroup(const std::vector<ItemOnLayer>&, const SxPoint& p, bool& fallThrough)
{
    // scaleGroup works in steps from the previous box to the current one, so both must start out
    // equal.
    previousGroupFrame = groupFrame;
    groupFrame.updateCorners();
    // When a small box has several corners within reach, the first in this order is taken and not
    // the nearest one.
    static constexpr int cornerOrder[4] = { 0, 2, 3, 1 };
    float nearest = layerFunNoDistance;
    float distance[4];
    for (int k = 0; k < 4; ++k)
    {
        distance[k] = pointDistance(toView(groupFrame.corners[k]), pressPointView);
        nearest = std::min(nearest, distance[k]);
    }
    // In a box whose diagonal is under smallItemSpan the centre competes with the corners, so it
    // can still be moved: with a corner 8 away and the centre 3 away, the rival is 3 and the press
    // moves the box instead of scaling it.
    float rival = nearest;
    if (pointDistance(toView(groupFrame.corners[0]), toView(groupFrame.corners[3])) < smallItemSpan)
        rival = std::min(rival, pointDistance(toView(groupFrame.centre), pressPointView));
    // The exact comparison is sound: rival is either an untouched copy of nearest or something
    // smaller.
    if (nearest < handleTolerance && rival == nearest)
    {
        grabForScale(groupFrame, p);
        for (int k : cornerOrder)
            if (distance[k] < handleTolerance)
            {
                dragMode = k;
                break;
            }
        fallThrough = false;
    }
    else if (groupFrame.containsPoint(p))
    {
        dragMode = funDragMove;
        // For a group this holds the last pointer position, which moveGroup advances at each step;
        // for one item moveOne takes it as the offset from the centre.
        grabOffset = p;
        fallThrough = false;
    }
}

void SxLayerFunStuffPlacementTool::pressSingle(const ItemOnLayer& entry, const SxPoint& p, bool& fallThrough)
{
    auto* item = entry.item;
    // Returning with fallThrough still true lets the press reach another item.
    if (! isUsablePlacement(*item) || ! isLayerVisible(entry))
        return;
    item->updateCorners();
    currentItem = item;
    pressCopy = *item;

    const bool freeForm = item->flags.isFreeFormAspect && edgeHandles;
    static constexpr int cornerOrder[4] = { 0, 2, 3, 1 };
    float handleDistance[8];
    float nearestHandle = layerFunNoDistance;
    for (int h = 0; h < 8; ++h)
    {
        // Edge handles count only on a free-form item. The rest get an infinite distance, so every
        // later test on them fails by itself.
        const bool counts = h < 4 || freeForm;
        handleDistance[h] =
            counts ? pointDistance(toView(item->getHandlePoint(h)), pressPointView) : layerFunNoDistance;
        nearestHandle = std::min(nearestHandle, handleDistance[h]);
    }
    float button[funButtonCount];
    const bool nearButton = distancesToButtons(item, button);
    const bool inside = item->containsPoint(p);
    // The press is on neither a handle, a button nor the item, so it is left to pressAnywhere.
    if (nearestHandle >= handleTolerance && ! nearButton && ! inside)
        return;

    const float a = nearestTarget(*item, nearestHandle, button[closeButtonKind]);
    const bool locked = item->flags.isCurrentlyLocked;

    fallThrough = false;
    // A handle is grabbed only if it also won against the other targets, and never on a locked
    // item, whose buttons and inside still take the press below.
    if (! locked && nearestHandle < handleTolerance && a == nearestHandle)
    {
        grabForScale(*item, p);
        for (int k : cornerOrder)
            if (handleDistance[k] < handleTolerance)
            {
                dragMode = k;
                return;
            }
        // Corners were tried first, so where a corner and an edge handle are both in reach the
        // corner wins.
        for (int k = 0; k < 4; ++k)
            if (handleDistance[4 + k] < handleTolerance)
            {
                dragMode = layerFunEdgeModes[k];
                return;
            }
    }
    // If neither a button nor the inside takes the press, it goes on to pressAnywhere after all.
    fallThrough = ! pressButtonOrInside(*item, button, a, inside, p);
}

void SxLayerFunStuffPlacementTool::pressCtrl(const std::vector<ItemOnLayer>& selected, const SxPoint& p,
                                             bool& fallThrough)
{
    // Handles Ctrl on an item that is already selected, passing it to selectItemLayer with extend
    // and starting no drag. Ctrl on an unselected item falls through to pressAnywhere, which adds
    // it.
    for (const auto& entry : selected)
    {
        auto* item = entry.item;
        if (item->flags.isCurrentlyLocked || ! isUsablePlacement(*item) || ! isLayerVisible(entry))
            continue;
        item->updateCorners();
        if (item->containsPoint(p))
        {
            selectItemLayer(item, true);
            dragMode = funDragNone;
            fallThrough = false;
            dropStaleItems();
            return;
        }
    }
}

void SxLayerFunStuffPlacementTool::pressAnywhere(const std::vector<ItemOnLayer>& all, const SxPoint& p, bool ctrl)
{
    // From the last entry back, so the topmost item wins. Locked and hidden items are passed over,
    // and the press reaches what lies beneath them.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
    {
        auto* item = it->item;
        if (item->flags.isCurrentlyLocked || ! isUsablePlacement(*item) || ! isLayerVisible(*it))
            continue;
        item->updateCorners();
        if (item->containsPoint(p))
        {
            // This only selects; dragMode is left as it was, so no move is started here.
            selectItemLayer(item, ctrl);
            dropStaleItems();
            repaintDocument();
            return;
        }
    }
    // No item took the press: the selection is cleared, even with Ctrl held.
    dragMode = funDragNone;
    currentItem = nullptr;
    selectItemLayer(nullptr, ctrl);
    repaintDocument();
}

//==============================================================================
// Drag

float SxLayerFunStuffPlacementTool::dragMarginFor(const std::vector<ItemOnLayer>& selected) const
{
    const bool wide = selected.size() > 1 || (selected.size() == 1 && selected.front().item->flags.isFreeFormAspect);
    return wide ? layerFunGroupMargin : layerFunSingleMargin;
}

void SxLayerFunStuffPlacementTool::documentMouseDrag(const juce::MouseEvent& event)
{
    auto* canvas = getDocument();
    if (canvas == nullptr || usableZoom() <= 0.0f)
        return;
    const SxPoint view = pointerInView(event);
    // Never set back during a drag, so returning to the starting point does not turn the drag into
    // a click.
    if (view.x != pressPointView.x || view.y != pressPointView.y)
        movedSincePress = true;
    const SxPoint q = toImage(view);
    if (! q.isFinite())
        return;

    if (dragMode == dragRubberBand)
    {
        // Joins the band before and after this step, so the outline of a shrinking band is cleared
        // as well.
        SxRect area = rubberBandRect();
        rubberBandEnd = q;
        unionDirtyRect(area, rubberBandRect());
        repaintImageRect(grownForView(area, layerFunBandMargin));
        return;
    }
    SxFunStuffPlacementTool::documentMouseDrag(event);
}

void SxLayerFunStuffPlacementTool::dragWithOnePointer(const juce::MouseEvent& event)
{
    const SxPoint q = pointerInImage(event);
    const bool corner = layerFunIsCorner(dragMode);
    const int edge = layerFunEdgeHandle(dragMode);
    // Button presses and idle drags change nothing; the buttons act on release.
    if (dragMode != funDragMove && ! corner && edge < 0)
        return;
    const auto selected = selectedOf(gatherItems());
    if (selected.empty())
        return;
    // Taken from the fresh selection, so the pointer kept since the press is not relied on.
    currentItem = selected.front().item;
    const SxFunItemList items = itemsOf(selected);
    SxRect area = unionOfBounds(items);
    const bool shift = event.mods.isShiftDown();

    if (dragMode == funDragMove)
    {
        if (selected.size() == 1)
            moveOne(*currentItem, q, shift);
        else
            moveGroup(selected, q, shift);
        // Only moves are reported while dragging; scaling is reported once, on release.
        if (liveUpdates)
            commitSelectedChanges(false);
    }
    else if (selected.size() >= 2)
    {
        if (corner)
            scaleGroup(selected, q, shift);
    }
    else if (! currentItem->flags.isCurrentlyLocked && isUsablePlacement(*currentItem))
    {
        // A corner scales the item through scaleStep, while an edge handle, numbered 4 to 7, is
        // held to the minimum edge size on both axes.
        if (corner)
            scaleStep(*currentItem, q, shift);
        else
            currentItem->dragHandle(edge, q, shift, false, SxPoint(minimumEdgeSize, minimumEdgeSize));
        currentItem->updateCorners();
    }

    // Covers both the old and the new place, so no trace of the old one stays in the render.
    unionDirtyRect(area, unionOfBounds(items));
    requestRender(grownForView(area, dragMarginFor(selected)), true);
}

void SxLayerFunStuffPlacementTool::moveOne(SxFunItem& item, const SxPoint& q, bool shift)
{
    if (item.flags.isCurrentlyLocked || ! isUsablePlacement(item))
        return;
    // Keeps the grabbed spot under the pointer: an item at x 100 grabbed at 110 has offset 10, so
    // a pointer at 130 puts the centre at 120.
    SxPoint centre(q.x - grabOffset.x, q.y - grabOffset.y, 1.0f);
    const auto snapshot = pressSnapshotsByItem.find(&item);
    if (shift && snapshot != pressSnapshotsByItem.end())
    {
        const SxPoint start = snapshot->second.centre;
        const float dx = std::abs(centre.x - start.x), dy = std::abs(centre.y - start.y);
        // The axis is chosen once, when either travel reaches axisLockTravel, and then kept. The
        // larger travel wins and a tie goes to vertical. Letting go of Shift frees the move again,
        // but the chosen axis is remembered until the next press.
        if (axisLock == axisFree && (dx >= axisLockTravel || dy >= axisLockTravel))
            axisLock = dx > dy ? axisHorizontal : axisVertical;
        if (axisLock == axisHorizontal)
            centre.y = start.y;
        else if (axisLock == axisVertical)
            centre.x = start.x;
    }
    // A centre that would leave the shown image is refused, and the item stays at its last
    // accepted place.
    if (! leavesShownImage(centre))
        item.centre = centre;
    item.updateCorners();
}

void SxLayerFunStuffPlacementTool::moveGroup(const std::vector<ItemOnLayer>& selected, const SxPoint& q, bool shift)
{
    // The step since the last event, not the travel since the press.
    float dx = q.x - grabOffset.x, dy = q.y - grabOffset.y;
    if (shift)
    {
        // The axis is judged by the whole travel since the press, since a single step may be too
        // short to tell.
        const float tx = std::abs(q.x - pressPointImage.x), ty = std::abs(q.y - pressPointImage.y);
        if (axisLock == axisFree && (tx >= axisLockTravel || ty >= axisLockTravel))
            axisLock = tx > ty ? axisHorizontal : axisVertical;
    }
    // Tested outside the Shift branch, so a group's locked axis holds until the next press even if
    // Shift is let go.
    if (axisLock == axisHorizontal)
        dy = 0.0f;
    else if (axisLock == axisVertical)
        dx = 0.0f;
    for (const auto& entry : selected)
    {
        auto* item = entry.item;
        const auto snapshot = pressSnapshotsByItem.find(item);
        if (snapshot != pressSnapshotsByItem.end())
        {
            // Puts the locked coordinate back to its value at the press, undoing any drift from
            // before the axis was chosen.
            if (axisLock == axisHorizontal)
                item->centre.y = snapshot->second.centre.y;
            else if (axisLock == axisVertical)
                item->centre.x = snapshot->second.centre.x;
        }
        item->centre.x += dx;
        item->centre.y += dy;
        item->updateCorners();
    }
    groupFrame.centre.x += dx;
    groupFrame.centre.y += dy;
    groupFrame.updateCorners();
    // The next step starts from here; without this each event would add the whole travel again.
    grabOffset = q;
}

void SxLayerFunStuffPlacementTool::scaleGroup(const std::vector<ItemOnLayer>& selected, const SxPoint& q, bool shift)
{
    previousGroupFrame.updateCorners();
    SxRect area = previousGroupFrame.getBoundingRect();
    // The box is scaled first, and the items then follow the change between the previous box and
    // this one.
    scaleStep(groupFrame, q, shift);
    groupFrame.updateCorners();
    // A box of no size has no inverse mapping to carry the centres through.
    const bool mappable = isUsablePlacement(previousGroupFrame) && isUsablePlacement(groupFrame);
    if (mappable)
    {
        // One ratio, taken from the widths, serves both sides, so items keep their proportions: a
        // box going from 200 to 210 wide gives 1.05, and a 40 by 20 item becomes 42 by 21.
        const float ratio = groupFrame.size.x / previousGroupFrame.size.x;
        const double turn = groupFrame.orientation - previousGroupFrame.orientation;
        for (const auto& entry : selected)
        {
            auto* item = entry.item;
            if (! isUsablePlacement(*item))
                continue;
            // The centre is expressed relative to the old box and read back in the new one, which
            // keeps the item's place within the group through scaling and turning.
            const SxPoint unit = previousGroupFrame.toUnitCoordinates(item->centre);
            // With Shift held the items keep their own orientation.
            if (! shift)
                item->orientation += turn;
            item->size.x *= ratio;
            item->size.y *= ratio;
            item->centre = groupFrame.fromUnitCoordinates(unit.x, unit.y);
            item->updateCorners();
        }
        unionDirtyRect(area, groupFrame.getBoundingRect());
        requestRender(grownForView(area, layerFunGroupMargin), true);
    }
    // Done even when nothing could be mapped, and only after the ratio and the turn were read, so
    // the next step measures from the box as it is now.
    previousGroupFrame = groupFrame;
}

//==============================================================================
// Release

void SxLayerFunStuffPlacementTool::documentMouseUp(const juce::MouseEvent& event)
{
    auto* canvas = getDocument();
    if (canvas == nullptr)
        return;
    const auto all = gatherItems();
    // The list gathered above is empty in this case, so nothing has been read from it.
    if (layersPanel == nullptr || layers == nullptr)
        return;
    updateOptionPanelAndStrip((int) selectedOf(all).size());

    if (dragMode == dragRubberBand)
    {
        releaseRubberBand(event.mods.isCtrlDown());
        // The base class's release is bypassed for a band, so the gesture is ended here, once the
        // last pointer is up.
        if (canvas->getPointerSources().empty())
            gestureActive = false;
    }
    else
    {
        SxFunStuffPlacementTool::documentMouseUp(event);
    }
    // Cleared last, because releaseSelection still reads the mode to decide what the release
    // means.
    dragMode = funDragNone;
}

void SxLayerFunStuffPlacementTool::releaseWithOnePointer(const juce::MouseEvent& event)
{
    const SxPoint view = pointerInView(event);
    // A click needs a pointer that never moved and is released on exactly the same view point.
    releaseSelection(! movedSincePress && view.x == pressPointView.x && view.y == pressPointView.y);
}

void SxLayerFunStuffPlacementTool::releaseRubberBand(bool ctrl)
{
    // Without Ctrl the band replaces the old selection; with it the band adds to it.
    if (! ctrl)
        selectItemLayer(nullptr, false);
    const SxRect band = rubberBandRect();
    for (const auto& entry : gatherItems())
    {
        auto* item = entry.item;
        // Locked items are not excluded here, so a band can select what a plain press passes over.
        if (! isUsablePlacement(*item) || ! isLayerVisible(entry))
            continue;
        item->updateCorners();
        // Already selected (Ctrl held) stays selected.
        if (item->intersectsRect(band) && ! entry.layer->isSelected())
            selectItemLayer(item, true);
    }
    dropStaleItems();
    repaintDocument();
    renderWholeImage(false);
}

void SxLayerFunStuffPlacementTool::releaseSelection(bool click)
{
    const auto selected = selectedOf(gatherItems());
    if (selected.empty())
        return;
    currentItem = selected.front().item;
    const int mode = dragMode;
    // A button acts only on a click, so dragging away from it before letting go cancels it. Edit
    // also needs a single selected item, and clone does nothing on release.
    switch (mode)
    {
        case funDragClose:
            if (click)
                removeSelectedItems();
            return;
        case funDragEdit:
            if (click && selected.size() == 1)
                currentItem->postOpenEditMenu();
            return;
        case funDragReset:
            if (click)
                resetSelectedItems();
            return;
        case funDragLock:
            if (click)
            {
                currentItem->toggleLock();
                repaintDocument();
            }
            return;
        case funDragClone: return;
        default: break;
    }

    const bool corner = layerFunIsCorner(mode), edge = layerFunEdgeHandle(mode) >= 0;
    if (mode == funDragMove)
    {
        const auto snapshot = pressSnapshotsByItem.find(currentItem);
        // Measured on the first selected item alone, which is enough because a group moves as one.
        // Without a snapshot it counts as no travel.
        const float travel = snapshot != pressSnapshotsByItem.end()
                                 ? pointDistance(currentItem->centre, snapshot->second.centre)
                                 : 0.0f;
        // A click on one item that has hardly moved opens its editor, and any other release
        // commits the move. A group is committed only if it went further than
        // groupMoveReportTravel.
        if (selected.size() == 1)
        {
            if (click && travel < layerEditorClickTravel)
                currentItem->openEditor();
            else
                commitSelectedChanges(true);
        }
        else if (travel > groupMoveReportTravel)
            commitSelectedChanges(true);
    }
    else if (corner || edge)
        commitSelectedChanges(true);
    else
        return;
    // Reached after a move or a scale, even one too small to report; the button modes have
    // returned above.
    renderWholeImage(false);
}

//==============================================================================
// Hover, enter and exit

void SxLayerFunStuffPlacementTool::documentMouseMove(const juce::MouseEvent& event)
{
    const auto all = gatherItems();
    if (all.empty() || usableZoom() <= 0.0f)
        return;
    const SxPoint p = pointerInImage(event);
    if (! p.isFinite())
        return;
    // Items on hidden layers cannot be hovered.
    SxFunItem* found = topItemAt(itemsOf(all), p, [this, &all](const SxFunItem& item) {
        const auto* entry = entryOf(all, &item);
        return entry != nullptr && isLayerVisible(*entry);
    });
    // The old pointer may be to a freed item, so it is checked against the list before
    // changeHoverItem works with it.
    if (entryOf(all, hoverItem) == nullptr)
        hoverItem = nullptr;
    changeHoverItem(found);
}

// paintOver shows the hover outline only while the pointer is over the canvas, so entering and
// leaving each need a repaint.
void SxLayerFunStuffPlacementTool::documentMouseEnter(const juce::MouseEvent&) { repaintDocument(); }
void SxLayerFunStuffPlacementTool::documentMouseExit(const juce::MouseEvent&) { repaintDocument(); }
