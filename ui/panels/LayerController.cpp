/*
 * Keeps a scrolling list of rows in step with the layer stack and carries out the commands that
 * select, add, remove and duplicate layers. The base layer at stack index 0 has no row; rows run
 * from the lowest layer up, while the screen shows them from the top layer down. Additions change
 * the stack and the rows together and slide the rows into place, whereas removals end in a full
 * rebuild from the stack. updateComponent must run first, since it builds the title bar, scroller
 * and row container that the other methods use. Buttons and popovers are told apart by their
 * component names.
 */
#include "LayerController.h"

#include "layers/Layer.h"
#include "layers/LayerCallback.h"
#include "layers/LayerManager.h"
#include "layers/LayerPrototypes.h"
#include "layers/SubLayer.h"
#include "ui/kit/SxAlertComponent.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxCallOutBox.h"
#include "ui/kit/SxImageButton.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxLabel.h"
#include "ui/kit/SxPackedColour.h"
#include "ui/kit/SxScroller.h"
#include "layers/LayerChangedDelegate.h"
#include "ui/panels/LayerControllerDelegate.h"
#include "ui/panels/LayerItem.h"
#include "ui/panels/LayerItemFactory.h"
#include "ui/panels/LayerPanelFrame.h"
#include "ui/panels/RegisteredLayerPanelFrame.h"
#include "ui/panels/SubLayerItem.h"

namespace
{
    // These names double as command identifiers: controlChanged and itemSelected compare them, so
    // a control given another name no longer triggers its command.
    const char* const addLayerButtonName = "addLayerButton";
    const char* const removeButtonName = "removeLayerButton";
    const char* const duplicateButtonName = "duplicateLayerButton";
    const char* const addSubLayerButtonName = "addSubLayerButton";
    const char* const addLayerPopoverName = "addLayerButtonComboBox";
    const char* const duplicatePopoverName = "duplicateLayerPopoverBox";
    const char* const subLayerEntryPrefix = "gSubLayerEffectRegistry";
    const char* const duplicateItem = "Duplicate Layer";
    const char* const resetItem = "Reset Layers";
    const char* const saveLayerPresetItem = "Save Layer Preset";
    const juce::Colour panelColour(65, 65, 65);
    const juce::Colour listColour(77, 77, 77);
    const juce::Colour menuTextColour(250, 250, 250);
    constexpr int subLayerEntryPitch = 37;

    // The values are the item indices that itemSelected receives, so they must follow the order in
    // which openDuplicatePopover adds its items.
    enum DuplicateChoice
    {
        duplicateChoice = 0,
        resetChoice = 1,
        saveLayerPresetChoice = 2
    };

    // Deletes a component on a later turn of the message loop: the caller may
    // be inside one of its handlers.
    void deleteLater(juce::Component* component)
    {
        if (component == nullptr)
            return;
        component->setVisible(false);
        // The safe pointer turns null if something else deletes the component before the message
        // arrives, and deleting null does nothing.
        juce::Component::SafePointer<juce::Component> safe(component);
        juce::MessageManager::callAsync([safe] { delete safe.getComponent(); });
    }

    // The normal picture also serves for mouse-over. The pressed picture is looked up by suffix:
    // tool_M_add goes with tool_M_add_down.
    SxImageButton* makeTitleButton(const juce::String& name, const juce::String& art, bool keepsProportions)
    {
        auto* button = new SxImageButton(name);
        const auto normal = sxGetInterfaceArt(art);
        const auto down = sxGetInterfaceArt(art + "_down");
        button->setImages(false, true, keepsProportions, normal, 1.0f, {}, normal, 1.0f, {}, down, 1.0f, {});
        return button;
    }
}

// workingFrame is a reference that falls back to the registered frame when none is passed, so it
// can be used without a null check. panelFrame keeps the null, and askToResetLayers then does
// nothing. The layer limit is read once, here; a negative value means no limit.
LayerController::LayerController(LayerManager* stack, LayerControllerDelegate* frameDelegate,
                                 LayerPanelFrame* frame)
    : delegate(frameDelegate), panelFrame(frame),
      workingFrame(frame != nullptr ? *frame : RegisteredLayerPanelFrame::get()), manager(stack)
{
    setColour(sxPackColour(panelColour));
    setOpaque(true);
    layerLimit = workingFrame.getMaxLayerCount();
}

// The popovers hold this panel as their callback, so they are deleted here at once and not on a
// later turn. closeSubLayerMenu may still delete later, because it first clears the box's link
// back to the panel.
LayerController::~LayerController()
{
    animator.cancelAllAnimations(false);
    closeSubLayerMenu();
    delete addLayerPopover.getComponent();
    delete duplicatePopover.getComponent();
    if (scroller != nullptr)
        scroller->removeMouseListener(this);
}

juce::Button* LayerController::getAddLayerButton() const noexcept { return addLayerButton; }
juce::Button* LayerController::getRemoveButton() const noexcept { return removeButton; }
juce::Button* LayerController::getDuplicateButton() const noexcept { return duplicateButton; }
juce::Button* LayerController::getAddSubLayerButton() const noexcept { return addSubLayerButton.get(); }

SxCallOutBox* LayerController::getSubLayerCallOut() const noexcept
{
    return dynamic_cast<SxCallOutBox*>(subLayerCallOut.getComponent());
}

//==============================================================================
// Building

void LayerController::buildPanel()
{
    auto* titleBar = new SxColorComponent();
    titleBar->setComponentID("titleBar");
    titleBar->setColour(sxPackColour(panelColour));
    addAndMakeVisible(titleBar);
    setBoundsFromExpression(titleBar, "0,0,parent.width,30");

    auto* title = new SxLabel({}, "LAYERS");
    title->setFont(juce::Font(15.0f));
    title->setJustificationType(juce::Justification::centredLeft);
    title->setColour(juce::Label::textColourId, juce::Colours::white);
    titleBar->addAndMakeVisible(title);
    setBoundsFromExpression(title, "4, 1, 95, top + 30");

    // This button is given bounds and a listener but is not added to the title bar. With no parent
    // to own it, it is held by a smart pointer.
    addSubLayerButton.reset(makeTitleButton(addSubLayerButtonName, "tool_M_add", false));
    addSubLayerButton->addListener(this);
    setBoundsFromExpression(addSubLayerButton.get(), "parent.width - 150, -6, left + 35, top + 44");

    struct TitleButton
    {
        // A reference to the panel's own pointer member, so that the loop below fills the members
        // directly.
        SxImageButton*& field;
        const char* name;
        const char* art;
        bool keepsProportions;
        const char* tooltip;
        const char* bounds;
    };
    // The offsets 115, 80 and 45 from the right place three buttons of 35 pixels side by side and
    // leave 10 pixels free at the edge.
    const TitleButton buttons[] = {
        { addLayerButton, addLayerButtonName, "tool_M_add", false,
          "Add a layer using one of the included layer styles", "parent.width - 115, -6, left + 35, top + 44" },
        { removeButton, removeButtonName, "tool_M_delete", true, "Delete the selected layer",
          "parent.width - 80, -6, left + 35, top + 44" },
        { duplicateButton, duplicateButtonName, "tool_M_layer_duplicate", true,
          "Duplicate the chosen layer or reset layers to default", "parent.width - 45, -6, left + 35, top + 44" },
    };
    for (const auto& each : buttons)
    {
        each.field = makeTitleButton(each.name, each.art, each.keepsProportions);
        each.field->setTooltip(each.tooltip);
        each.field->addListener(this);
        titleBar->addAndMakeVisible(each.field);
        setBoundsFromExpression(each.field, each.bounds);
    }

    auto* listBackground = new SxColorComponent();
    listBackground->setName("layerColorComponent");
    listBackground->setColour(sxPackColour(listColour));
    addAndMakeVisible(listBackground);
    setBoundsFromExpression(listBackground, "1, titleBar.bottom, parent.width-1, parent.height-1");

    scroller = new SxScroller("ImageListScroller");
    scroller->setComponentID("scrollerComponent");
    scroller->setHorizontalDragging(false);
    scroller->setScrollBarsShown(true, false);
    scroller->setScrollBarThickness(10);
    addAndMakeVisible(scroller);
    setBoundsFromExpression(scroller, "1, titleBar.bottom, parent.width-1, parent.height-1");

    auto* container = new SxComponent("layerContainer");
    container->setComponentID("layerContainer");
    // The height of 1000 is provisional: updateComponent goes straight on to rebuildRows, which
    // sizes the container to the rows.
    container->setSize(juce::jmax(1, getWidth()), 1000);
    rowContainer = container;
    scroller->setViewedComponent(container, true);

    // Presses, drags and releases on any row reach the panel.
    scroller->addMouseListener(this, true);
    built = true;
}

void LayerController::updateComponent()
{
    if (! built)
        buildPanel();
    rebuildRows();
}

// The panel pointer is set before the callers run buildRow, so the row's parts can reach the panel
// from the start. The row has no parent yet; the caller adds it to the container.
LayerItem* LayerController::makeRow(Layer* layer, int nameNumber)
{
    auto* row = createLayerItem(*layer);
    row->panel = this;
    row->setName("Layer" + juce::String(nameNumber));
    return row;
}

// Deletes all rows and makes new ones from the stack, so a LayerItem pointer obtained earlier must
// not be used after this call. Dragging and animations end first because both work on the old
// rows.
void LayerController::rebuildRows()
{
    endDrag();
    stopRowAnimations();
    if (rowContainer != nullptr)
        rowContainer->deleteAllChildren();
    rows.clear();
    if (manager == nullptr || scroller == nullptr)
        return;

    int y = 0;
    juce::Array<LayerItem*> topDown;
    // Runs from the top layer down to index 1, leaving out the base. With two layers above the
    // base, layer 2 gets y = 0 and layer 1 starts one pixel below it, at y = h + 1.
    for (int i = manager->getNumLayers() - 1; i >= 1; --i)
    {
        auto* layer = manager->getLayer(i);
        if (layer == nullptr)
            continue;
        auto* row = makeRow(layer, i - 1);
        const int h = row->rowHeight();
        setBoundsFromExpression(row, "0, " + juce::String(y) + ", left + parent.width, top + " + juce::String(h));
        rowContainer->addAndMakeVisible(row);
        row->buildRow();
        row->updateComponent();
        topDown.add(row);
        y += h + 1;
    }
    // Reversed into stack order: rows[0] stands for stack index 1 and, in general, rows[i] for i +
    // 1. Inserting and duplicating depend on this offset.
    for (int i = topDown.size(); --i >= 0;)
        rows.add(topDown.getUnchecked(i));

    if (y < scroller->getHeight())
        setBoundsFromExpression(rowContainer, "0, 0, left + parent.width, top + parent.height");
    else
    {
        // A list taller than the view gets a fixed size, so the expression tying the container to
        // its parent is cleared first. Shorter lists fill the view instead.
        setBoundsFromExpression(rowContainer, {});
        rowContainer->setSize(scrolledWidth(), y);
    }

    // Removal is disabled only if every selected row's layer stays above the base. With no row
    // selected the button stays enabled, which also leaves it usable when just a sub-layer is
    // selected.
    bool anySelected = false, allSelectedLocked = true;
    for (auto* row : rows)
        if (row->getLayer()->isSelected())
        {
            anySelected = true;
            allSelectedLocked = allSelectedLocked && row->getLayer()->staysAboveBase();
        }
    if (removeButton != nullptr)
        removeButton->setEnabled(! (anySelected && allSelectedLocked));

    if (manager->getNumLayers() > 1)
        scrollSelectedRowIntoView();
    else
        scroller->setViewPosition(0, 0);
}

void LayerController::resized()
{
    if (scroller == nullptr || rowContainer == nullptr)
        return;
    // Uses the rows' present heights plus the one-pixel gap, so it can be called after rows were
    // inserted or removed without rebuilding them.
    int total = 0;
    for (auto* row : rows)
        total += row->getHeight() + 1;
    if (total < scroller->getHeight())
        setBoundsFromExpression(rowContainer, "0, 0, left + parent.width, top + parent.height");
    else
    {
        setBoundsFromExpression(rowContainer, {});
        rowContainer->setSize(scrolledWidth(), total);
    }
}

// The rows' width while the list is taller than the view: the scroller less
// its bar.
int LayerController::scrolledWidth() const
{
    return scroller != nullptr ? juce::jmax(1, scroller->getWidth() - scroller->getScrollBarThickness()) : 1;
}

juce::Rectangle<int> LayerController::slotOf(int rowIndex) const
{
    // Adds up the rows drawn above, which are those with higher indices. With three rows 40 pixels
    // high, index 2 is at y = 0 and index 0 at y = 82. An index outside the list gives an empty
    // rectangle, as juce::Array returns null there.
    int y = 0;
    for (int i = rows.size(); --i > rowIndex;)
        y += rows.getUnchecked(i)->getHeight() + 1;
    auto* row = rows[rowIndex];
    return { 0, y, row != nullptr ? row->getWidth() : 0, row != nullptr ? row->getHeight() : 0 };
}

// Each row's bounds expression is cleared so that layout does not compete with the animator. The
// target alpha is the present one, so a row just added at alpha 0 stays invisible during the
// slide; fadeInRows is started with a delay for that.
void LayerController::animateRowsIntoPlace()
{
    int y = 0;
    for (int i = rows.size(); --i >= 0;)
    {
        auto* row = rows.getUnchecked(i);
        row->animateSubRows();
        setBoundsFromExpression(row, {});
        const int h = row->rowHeight();
        animator.animateComponent(row, { 0, y, row->getWidth(), h }, row->getAlpha(), LayerItem::slideMs, false, 0.5, 0.5, 0);
        y += h + 1;
    }
    calls.fadeInRows.start(LayerItem::fadeDelayMs);
}

// Goes from the top row to the bottom one, so rows[0] ends up in front of all others. A new row
// that starts at the place of the row below it therefore slides out from behind it.
void LayerController::bringRowsToFront()
{
    for (int i = rows.size(); --i >= 0;)
        rows.getUnchecked(i)->toFront(false);
}

// Moves rows straight to their final bounds. The alpha has to be set by hand because the pending
// fade has been stopped, and a newly added row would otherwise stay invisible.
void LayerController::stopRowAnimations()
{
    calls.fadeInRows.stop();
    animator.cancelAllAnimations(true);
    for (auto* row : rows)
    {
        row->stopAnimations();
        row->setAlpha(1.0f);
    }
}

void LayerController::scrollSelectedRowIntoView()
{
    if (scroller == nullptr)
        return;
    const int panelHeight = getHeight();
    int centre = 0, height = 0;
    for (auto* row : rows)
        if (row->getLayer()->isSelected())
        {
            centre = row->getY() + row->getHeight() / 2;
            height = row->getHeight();
            break;
        }
    const int top = scroller->getViewPositionY();
    // Scrolls only when the row's centre is out of view. A row at y = 410 and 40 high has its
    // centre at 430; with a panel height of 330 the new position is 20 + 430 - 165 = 285. With no
    // selected row the centre stays 0, so a scrolled list goes back to the top.
    if (centre < top || centre > top + scroller->getViewHeight())
        scroller->setViewPosition(0, height / 2 + centre - panelHeight / 2);
}

void LayerController::updateAddLayerButton()
{
    if (layerLimit >= 0 && addLayerButton != nullptr && removeButton != nullptr && duplicateButton != nullptr)
        addLayerButton->setEnabled(rows.size() < layerLimit);
}

//==============================================================================
// Frame and stack

bool LayerController::hasWorkingImage() const
{
    auto* callback = workingFrame.getFrameLayerCallback();
    return callback != nullptr && callback->getWorkingImage() != nullptr;
}

void LayerController::pushUndoState()
{
    if (auto* callback = workingFrame.getFrameLayerCallback())
        callback->pushUndoState();
}

// Counts rows only, so neither the base layer nor sub-layers use up the limit.
bool LayerController::isAtLimit() const noexcept { return layerLimit >= 0 && rows.size() >= layerLimit; }

int LayerController::countSelectedLayers() const
{
    int count = 0;
    if (manager == nullptr)
        return count;
    for (int i = 1; i < manager->getNumLayers(); ++i)
    {
        auto* layer = manager->getLayer(i);
        count += layer->isSelected() ? 1 : 0;
        for (auto* subLayer : layer->subLayers)
            count += subLayer->isSelected() ? 1 : 0;
    }
    return count;
}

void LayerController::refreshRows()
{
    for (auto* row : rows)
        row->updateComponent();
}

void LayerController::tellLayerChanged(Layer* layer)
{
    // Iterates over a copy, so a listener may add or remove itself during the call. One removed
    // during the round still receives this notification.
    for (auto* listener : juce::Array<LayerChangedDelegate*>(layerChangedDelegates))
        listener->layerChanged(layer);
}

void LayerController::addLayerChangedDelegate(LayerChangedDelegate* listener)
{
    if (listener == nullptr)
        return;
    // Removing first means that registering twice still gives one call per change, with the
    // listener moved to the end.
    layerChangedDelegates.removeAllInstancesOf(listener);
    layerChangedDelegates.add(listener);
}

void LayerController::removeLayerChangedDelegate(LayerChangedDelegate* listener)
{
    layerChangedDelegates.removeAllInstancesOf(listener);
}

// The stack above the base becomes the rows' layers, in rows order.
void LayerController::moveStackToRows()
{
    if (manager == nullptr)
        return;
    // Takes layers off the top until just the base is left. The rows still point at the detached
    // layers, and the loop below puts them back in the rows' order, lowest first.
    while (manager->getNumLayers() > 1)
        manager->detachLayer(manager->getLayer(manager->getNumLayers() - 1));
    for (auto* row : rows)
        manager->appendLayer(row->getLayer());
}

//==============================================================================
// Finding and selecting rows

LayerItem* LayerController::selectedRow()
{
    for (auto* row : rows)
    {
        // Sub-rows are checked before their parent, so a selected sub-layer wins over the row that
        // contains it. Among several selected rows the lowest in the stack is returned.
        for (auto* subRow : row->getSubRows())
            if (subRow->getLayer()->isSelected())
                return subRow;
        if (row->getLayer()->isSelected())
            return row;
    }
    return nullptr;
}

LayerItem* LayerController::rowForLayer(Layer* layer)
{
    if (layer == nullptr)
        return nullptr;
    for (auto* row : rows)
    {
        if (row->getLayer() == layer)
            return row;
        for (auto* subRow : row->getSubRows())
            if (subRow->getLayer() == layer)
                return subRow;
    }
    return nullptr;
}

void LayerController::selectNoRow() { selectRowForLayer(nullptr, false); }

void LayerController::selectRowForLayer(Layer* layer, bool toggle) { selectRow(rowForLayer(layer), toggle, false); }

// The one place where stack selection, effect controls and row display are changed together. A
// null row clears the selection. With toggle the layer joins or leaves the selection; without it,
// it becomes the sole one. A selection made by clicking a row does not scroll the list.
void LayerController::selectRow(LayerItem* row, bool toggle, bool fromRowClick)
{
    if (manager == nullptr)
        return;
    Layer* layer = row != nullptr ? row->getLayer() : nullptr;
    if (layer == nullptr)
    {
        manager->selectLayer(nullptr, true);
        if (delegate != nullptr)
            delegate->showLayerControls(nullptr);
        refreshRows();
        return;
    }

    if (toggle)
    {
        if (layer->isSelected())
            manager->deselectLayer(layer, false);
        else
            manager->selectLayer(layer, false);
        if (delegate != nullptr)
        {
            // Controls are shown for exactly one selected layer. With A selected, toggling B on
            // gives two and shows none; toggling A off again leaves B, which has to be fetched
            // from the manager because the toggled layer is no longer selected.
            Layer* shown = nullptr;
            if (countSelectedLayers() == 1)
                shown = layer->isSelected() ? layer : manager->getSelectedLayer();
            delegate->showLayerControls(shown);
        }
        refreshRows();
    }
    else
    {
        // Selecting the sole selected layer again changes nothing, so the controls are not
        // reopened and no listener is told.
        if (countSelectedLayers() == 1 && layer->isSelected())
            return;
        manager->selectLayer(layer, true);
        if (delegate != nullptr)
            delegate->showLayerControls(layer);
        refreshRows();
        if (removeButton != nullptr)
            removeButton->setEnabled(! layer->staysAboveBase());
    }

    tellLayerChanged(layer);
    if (! fromRowClick)
        scrollSelectedRowIntoView();
}

void LayerController::selectAllRows()
{
    if (manager == nullptr)
        return;
    for (auto* row : rows)
    {
        manager->selectLayer(row->getLayer(), false);
        if (delegate != nullptr)
            delegate->showLayerControls(nullptr);
        row->updateComponent();
    }
    // Listeners get one notification for the whole selection, carrying the lowest row's layer.
    if (! rows.isEmpty())
        tellLayerChanged(rows.getFirst()->getLayer());
}

//==============================================================================
// Adding

LayerItem* LayerController::addLayerRow(Layer* layer, int index)
{
    // A layer already in the stack is refused, since findLayer gives an index below the layer
    // count for it. On a null return nothing has been inserted and no row has been made.
    if (layer == nullptr || manager == nullptr || rowContainer == nullptr || manager->findLayer(layer) < manager->getNumLayers())
        return nullptr;

    auto* row = makeRow(layer, rows.size() - 1);
    setBoundsFromExpression(row, "0, 1, left + parent.width, top + " + juce::String(row->baseHeight()));
    rowContainer->addAndMakeVisible(row);
    row->buildRow();
    row->setAlpha(0.0f);

    // The index is not a position: -1 puts the layer above the selected one, and any other value
    // puts it on top of the stack.
    if (index == -1)
        manager->insertLayerAboveSelected(layer);
    else
        manager->appendLayer(layer);

    // The row takes the layer's place in the stack, starting where the row
    // below it is, so rows and stack keep one order whatever was selected.
    const int rowIndex = juce::jlimit(0, rows.size(), manager->findLayer(layer) - 1);
    if (auto* below = rows[rowIndex - 1]; below != nullptr && below->getLayer()->isSelected())
        setBoundsFromExpression(row, juce::String::formatted("0, %d, left + parent.width, top + %d", below->getY(),
                                                             row->baseHeight()));
    rows.insert(rowIndex, row);

    // The new row is already in the list at this point, so it takes part in the stacking order and
    // the slide. It has to be there for resized to count its height too.
    bringRowsToFront();
    animateRowsIntoPlace();
    selectRow(row, false, false);
    resized();
    tellLayerChanged(layer);
    if (isAtLimit() && addLayerButton != nullptr)
        addLayerButton->setEnabled(false);
    pushUndoState();
    return row;
}

//==============================================================================
// Removing

void LayerController::removeRowAt(int index)
{
    if (juce::isPositiveAndBelow(index, rows.size()))
        removeRow(rows.getUnchecked(index));
}

void LayerController::removeRowForLayer(Layer* layer)
{
    if (auto* row = rowForLayer(layer))
        removeRow(row);
}

// Handles both kinds of row: a sub-row goes out of its parent row and layer, a full row out of the
// stack. Both end in a rebuild, so callers must treat the row pointers they hold as gone
// afterwards.
void LayerController::removeRow(LayerItem* row)
{
    if (row == nullptr || manager == nullptr)
        return;
    endDrag();
    stopRowAnimations();

    if (auto* subRow = dynamic_cast<SubLayerItem*>(row))
    {
        auto* parentRow = subRow->getParentRow();
        auto* parentLayer = parentRow != nullptr ? parentRow->getLayer() : nullptr;
        if (parentLayer == nullptr || ! rows.contains(parentRow))
            return;
        const int position = parentRow->detachSubRow(subRow);
        const auto& siblings = parentRow->getSubRows();
        // The sibling that moved into the freed position is selected next, or the last one if
        // there is none. Removing position 2 of three leaves two, and the limit gives 1. With no
        // siblings left, the parent row is selected.
        LayerItem* next = siblings.isEmpty() ? parentRow
                                             : siblings[juce::jlimit(0, siblings.size() - 1, position)];
        selectRow(next, false, false);
        auto* subLayer = subRow->getLayer();
        // The selection has already moved on, so the sub-layer can be taken out of its parent. The
        // row is deleted before the layer it points at.
        parentLayer->removeSubLayer(subLayer);
        delete subRow;
        delete subLayer;
        manager->invalidateFrom(parentLayer, true);
    }
    else
    {
        const int index = rows.indexOf(row);
        if (index < 0)
            return;
        auto* layer = row->getLayer();
        // The effect column may show this layer's pages: they go first.
        if (delegate != nullptr)
            delegate->showLayerControls(nullptr);
        layer->aboutToBeRemoved();
        manager->deleteLayer(layer);
        rows.remove(index);
        // Here the layer goes before its row, so a row's destructor must not depend on its layer.
        delete row;
        // Selects the row below the removed one: after index 2 it is index 1. After index 0 the
        // limit gives 0, the row that was above. An empty list clears the selection.
        selectRow(rows.isEmpty() ? nullptr : rows[juce::jlimit(0, rows.size() - 1, index - 1)], false, false);
        manager->requestRender(nullptr);
    }

    // The rebuild replaces the rows, including the one just selected; the selection itself
    // survives because it is kept in the layers.
    updateComponent();
    tellLayerChanged(nullptr);
}

void LayerController::removeSelected()
{
    bool removedSubLayer = false;
    // Loops over a copy because removeRow rebuilds the list. The loops are left right after a
    // removal, since the sub-rows being walked no longer exist. One call thus removes a single
    // sub-layer and, in that case, no full layers.
    for (auto* row : juce::Array<LayerItem*>(rows))
    {
        for (auto* subRow : row->getSubRows())
            if (subRow->getLayer()->isSelected())
            {
                removeRow(subRow);
                removedSubLayer = true;
                break;
            }
        if (removedSubLayer)
            break;
    }

    if (! removedSubLayer)
    {
        juce::Array<LayerItem*> chosen;
        for (auto* row : rows)
            if (row->getLayer()->isSelected() && ! row->getLayer()->staysAboveBase())
                chosen.add(row);

        if (chosen.size() == 1)
            removeRow(chosen.getFirst());
        else if (chosen.size() > 1)
        {
            endDrag();
            stopRowAnimations();
            if (delegate != nullptr)
                delegate->showLayerControls(nullptr);
            // removeRow is not used here: its rebuild after the first layer would delete the
            // remaining rows in chosen. Layers and rows are removed in one pass, with one rebuild
            // at the end.
            for (auto* row : chosen)
            {
                auto* layer = row->getLayer();
                layer->aboutToBeRemoved();
                manager->deleteLayer(layer);
                rows.removeAllInstancesOf(row);
                delete row;
            }
            // After a multiple removal the topmost remaining row is selected, and not a neighbour
            // of the removed ones.
            selectRow(rows.isEmpty() ? nullptr : rows.getLast(), false, false);
            manager->requestRender(nullptr);
            updateComponent();
            tellLayerChanged(nullptr);
        }
    }

    resized();
    if (layerLimit >= 0 && rows.size() < layerLimit && addLayerButton != nullptr)
        addLayerButton->setEnabled(true);
    pushUndoState();
}

//==============================================================================
// Duplicating

Layer* LayerController::copyOf(Layer& layer)
{
    auto* copy = layer.createInstance();
    if (copy == nullptr)
        return nullptr;
    // The callback is assigned separately from copyFrom. The new name is taken from the copy's own
    // display name, so it has to follow the copying. The caller holds the result until it is
    // inserted into the stack.
    copy->copyFrom(layer);
    copy->layerCallback = layer.layerCallback;
    copy->layerName = copy->getDisplayName() + " copy";
    return copy;
}

void LayerController::duplicateSelected()
{
    juce::Array<LayerItem*> sources;
    for (auto* row : rows)
        if (row->getLayer()->isSelected() && ! row->getLayer()->staysAboveBase())
            sources.add(row);

    // The choice depends on the manager's selection, which may include layers that sources leaves
    // out because they stay above the base.
    if (manager != nullptr && manager->getSelectedLayers().size() <= 1)
        duplicateOne();
    else
        duplicateSeveral(sources);
}

void LayerController::duplicateOne()
{
    auto* chosen = selectedRow();
    if (chosen == nullptr || chosen->getLayer()->staysAboveBase() || isAtLimit() || manager == nullptr)
        return;

    for (int i = 0; i < rows.size(); ++i)
    {
        auto* layer = rows.getUnchecked(i)->getLayer();
        if (! layer->isSelected())
            continue;
        auto* copy = copyOf(*layer);
        if (copy == nullptr)
            return;
        // rows[i] is stack index i + 1, so inserting after that index puts the copy directly above
        // its original. For rows[1] the copy goes after stack index 2, and its row is inserted at
        // 2 in the list.
        manager->insertLayerAfterIndex(copy, i + 1);
        auto* row = makeRow(copy, rows.size() - 1);
        setBoundsFromExpression(row, "0, 1, left + parent.width, top + " + juce::String(row->baseHeight()));
        rowContainer->addAndMakeVisible(row);
        row->buildRow();
        row->setAlpha(0.0f);
        rows.insert(i + 1, row);
        bringRowsToFront();
        animateRowsIntoPlace();
        selectRow(row, false, false);
        resized();
        copy->invalidateInManager(nullptr);
        // The copy is now selected and sits at i + 1, so going on with the loop would copy it
        // again.
        break;
    }

    if (isAtLimit() && addLayerButton != nullptr)
        addLayerButton->setEnabled(false);
    pushUndoState();
    if (auto* canvas = workingFrame.getCanvasComponent())
        canvas->grabKeyboardFocus();
}

// All or nothing: with a limit of 10 and 8 rows, two sources are copied, while three would make 11
// and are refused with an alert.
void LayerController::duplicateSeveral(const juce::Array<LayerItem*>& sources)
{
    if (sources.isEmpty() || manager == nullptr)
        return;

    // Copies that would pass the limit could never be loaded back from an
    // undo state or a project: copy nothing instead.
    if (layerLimit >= 0 && rows.size() + sources.size() > layerLimit)
    {
        new SxAlertComponent("ExceededLayers", "Too Many Layers",
                             "Cannot add this as it will exceed the maximum number of layers.", nullptr);
        return;
    }

    // The originals are deselected before copying, so addLayerRow does not place the copies by
    // them. Each copy is selected when it is added, and the next one goes above it, which keeps
    // the copies in the originals' order.
    juce::Array<Layer*> originals;
    for (auto* row : sources)
    {
        originals.add(row->getLayer());
        manager->deselectLayer(row->getLayer(), false);
    }
    for (auto* layer : originals)
        if (auto* copy = copyOf(*layer))
            addLayerRow(copy, -1);
    // Sources come in rows order, so the first original is the lowest one.
    manager->invalidateAbove(originals.getFirst(), true);

    animateRowsIntoPlace();
    resized();
    if (isAtLimit() && addLayerButton != nullptr)
        addLayerButton->setEnabled(false);
    pushUndoState();
    if (auto* canvas = workingFrame.getCanvasComponent())
        canvas->grabKeyboardFocus();
}

//==============================================================================
// Title-bar commands

void LayerController::buttonClicked(juce::Button* button) { controlChanged(button); }

void LayerController::selectNoLayer() { selectNoRow(); }
void LayerController::selectLayer(Layer* layer, bool toggle) { selectRowForLayer(layer, toggle); }
void LayerController::removeLayer(Layer* layer) { removeRowForLayer(layer); }

void LayerController::removeSelectedLayers()
{
    // removeSelected does not test for a working image itself, so the test is made here, as
    // controlChanged does for the button.
    if (hasWorkingImage())
        removeSelected();
}

// Without a working image all commands are ignored. Sub-layer entries are matched by prefix
// because each name ends in the entry's index.
void LayerController::controlChanged(juce::Component* control)
{
    if (control == nullptr || ! hasWorkingImage())
        return;
    const auto name = control->getName();
    if (name == addLayerButtonName)
        openAddLayerPopover();
    else if (name == duplicateButtonName)
        openDuplicatePopover();
    else if (name == removeButtonName)
        removeSelected();
    else if (name == addSubLayerButtonName)
        openSubLayerMenu();
    else if (name.startsWith(subLayerEntryPrefix))
        addChosenSubLayer(name);
}

void LayerController::openAddLayerPopover()
{
    // The enabled state is tested here as well, so the layer limit also holds when this is reached
    // without a click on the button.
    if (addLayerButton == nullptr || ! addLayerButton->isEnabled())
        return;
    deleteLater(addLayerPopover.getComponent());
    auto* popover = new SxPopoverComboBox(addLayerPopoverName, 125, 500, 1);
    addLayerPopover = popover;
    popover->callback = this;
    if (delegate != nullptr)
        delegate->fillAddLayerPopover(popover);
    popover->showPopover(addLayerButton);
}

void LayerController::openDuplicatePopover()
{
    deleteLater(duplicatePopover.getComponent());
    auto* popover = new SxPopoverComboBox(duplicatePopoverName, 150, 150, 0);
    duplicatePopover = popover;
    popover->callback = this;
    for (const char* item : { duplicateItem, resetItem, saveLayerPresetItem })
        popover->addItem(item, 14.0f, menuTextColour);

    // Duplicating needs a selected layer that does not stay above the base and room below the
    // limit; saving a preset needs only such a layer. Resetting is left enabled.
    bool anyUsable = false;
    for (auto* row : rows)
        anyUsable = anyUsable || (row->getLayer()->isSelected() && ! row->getLayer()->staysAboveBase());
    popover->setItemEnabled(duplicateItem, anyUsable && ! isAtLimit());
    popover->setItemEnabled(saveLayerPresetItem, anyUsable);
    popover->showPopover(duplicateButton);
}

void LayerController::itemSelected(SxPopoverComboBox* box, int index)
{
    if (box == nullptr)
        return;
    const auto name = box->getName();
    if (name == addLayerPopoverName)
    {
        if (delegate != nullptr)
            delegate->addLayerOfStyle(box, index);
    }
    else if (name == duplicatePopoverName)
    {
        switch (index)
        {
            case duplicateChoice: duplicateSelected(); break;
            case resetChoice: askToResetLayers(); break;
            case saveLayerPresetChoice:
                if (delegate != nullptr)
                    delegate->openSaveLayerPresetDialog();
                break;
            default: break;
        }
    }
    // Comes last because the delegate above still receives the box.
    popoverDismissed(box);
}

// Only a popover that is still current is accepted. Clearing its pointer before the deletion makes
// a second call for the same box return without effect.
void LayerController::popoverDismissed(SxPopoverComboBox* box)
{
    if (box == nullptr)
        return;
    if (box == addLayerPopover.getComponent())
        addLayerPopover = nullptr;
    else if (box == duplicatePopover.getComponent())
        duplicatePopover = nullptr;
    else
        return;
    deleteLater(box);
}

void LayerController::askToResetLayers()
{
    // The dialog answers later, when the panel may already be gone; the safe pointer is then null.
    // A result of 1 stands for OK.
    juce::Component::SafePointer<LayerController> self(this);
    juce::AlertWindow::showOkCancelBox(juce::MessageBoxIconType::NoIcon, "Reset Layers?",
                                       "This will clear your layers and set them to the defaults", "OK", "Cancel",
                                       this, juce::ModalCallbackFunction::create([self](int result) {
                                           if (self != nullptr && result == 1 && self->panelFrame != nullptr)
                                               self->panelFrame->resetLayersToDefaults();
                                       }));
}

//==============================================================================
// Sub-layers

void LayerController::openSubLayerMenu()
{
    closeSubLayerMenu();
    auto* popupParent = workingFrame.getPopupParent();
    if (popupParent == nullptr)
        return;

    const auto classes = getSubLayerClasses();
    auto* menu = new SxComponent("subLayerMenu");
    // Short or empty class lists still give a menu 50 pixels high; three classes give 105.
    menu->setSize(150, juce::jmax(35 * classes.size(), 50));
    const auto highlight = sxGetInterfaceArt("ShareTableButton_Down");
    const auto separator = sxGetInterfaceArt("breaker-bar_share");
    for (int i = 0; i < classes.size(); ++i)
    {
        auto* entry = new SxImageButton(subLayerEntryPrefix + juce::String(i));
        // The highlight picture has opacity 0 at rest, 0.9 under the mouse and 1 when pressed, so
        // an idle entry shows just its caption.
        entry->setImages(false, true, false, highlight, 0.0f, {}, highlight, 0.9f, {}, highlight, 1.0f, {});
        entry->setBounds(0, subLayerEntryPitch * i, menu->getWidth(), 32);
        entry->addListener(this);
        menu->addAndMakeVisible(entry);

        auto* caption = new SxLabel("gSubLayerEffectRegistryLabel" + juce::String(i),
                                    classes.getUnchecked(i)->getClassKey());
        caption->setFont(juce::Font(14.0f));
        caption->setColour(juce::Label::textColourId, menuTextColour);
        caption->setJustificationType(juce::Justification::centred);
        // The caption covers the whole entry, so it has to let clicks through for the button to
        // receive them.
        caption->setInterceptsMouseClicks(false, false);
        entry->addAndMakeVisible(caption);
        caption->setBounds(entry->getLocalBounds());

        auto* line = new juce::ImageComponent("subLayerMenuSeparator");
        line->setImage(separator);
        line->setImagePlacement(juce::RectanglePlacement::stretchToFit);
        line->setInterceptsMouseClicks(false, false);
        menu->addAndMakeVisible(line);
        line->setBounds(3, entry->getBottom() + 5, menu->getWidth(), separator.getHeight() / 2);
    }
    subLayerMenu = menu;

    // The button is never shown: point at where it would sit on the title bar.
    const juce::Rectangle<int> buttonArea(getWidth() - 150, -6, 35, 44);
    // The box is placed in the popup parent's coordinates, so the area is converted from the
    // panel's. For a panel 300 wide the area starts at x = 150 before conversion.
    auto* box = new SxCallOutBox(menu, popupParent->getLocalArea(this, buttonArea), popupParent, false);
    box->dismissListener = this;
    subLayerCallOut = box;
    workingFrame.enterPanelModalState(box, false);
    resized();
}

// Can run inside a click on one of the menu's entries, so box and menu are deleted on a later
// turn. The listener is cleared first, so the box cannot report to the panel afterwards. With
// nothing open it has no effect.
void LayerController::closeSubLayerMenu()
{
    if (auto* box = subLayerCallOut.getComponent())
    {
        workingFrame.exitPanelModalState(box);
        dynamic_cast<SxCallOutBox*>(box)->dismissListener = nullptr;
        deleteLater(box);
    }
    deleteLater(subLayerMenu.getComponent());
    subLayerCallOut = nullptr;
    subLayerMenu = nullptr;
}

void LayerController::addChosenSubLayer(const juce::String& senderName)
{
    closeSubLayerMenu();
    if (rows.isEmpty())
        return;

    // The rest of the name after the prefix is the class index: an ending of 2 picks classes[2].
    // Allowing at most six digits keeps the number within int range, and an index past the end
    // gives null.
    const auto number = senderName.substring(juce::String(subLayerEntryPrefix).length());
    const auto classes = getSubLayerClasses();
    if (number.isEmpty() || ! number.containsOnly("0123456789") || number.length() > 6)
        return;
    auto* prototype = classes[number.getIntValue()];
    if (prototype == nullptr)
        return;
    // The smart pointer frees the new layer on the early returns below. subLayer points at the
    // same object and stays usable after release hands it to the row.
    std::unique_ptr<Layer> instance(prototype->createInstance());
    auto* subLayer = dynamic_cast<SubLayer*>(instance.get());
    if (subLayer == nullptr)
        return;

    LayerItem* target = nullptr;
    // The first match from the bottom of the stack is used. A row also counts when one of its
    // sub-rows is selected, so the new sub-layer joins the same parent.
    for (auto* row : rows)
        if (row->getLayer()->isSelected() || row->hasSelectedSubRow())
        {
            target = row;
            break;
        }
    if (target == nullptr)
        return;

    auto* subRow = target->addSubLayerRow(instance.release(), -1);
    selectRow(subRow, false, false);
    subLayer->subLayerChanged();
    resized();
    pushUndoState();
}
