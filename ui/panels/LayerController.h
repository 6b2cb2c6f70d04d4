#pragma once

#include "core/DeferredCall.h"
#include "ui/kit/EaseComponentAnimator.h"
#include "ui/kit/SxColorComponent.h"
#include "ui/kit/SxComponentCallbacks.h"
#include "ui/kit/SxPopoverComboBox.h"
#include "layers/LayerSelection.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class Layer;
class LayerChangedDelegate;
class LayerControllerDelegate;
class LayerItem;
class LayerManager;
class LayerPanelFrame;
class SxCallOutBox;
class SxImageButton;
class SxScroller;

// The "LAYERS" panel: a title bar with add, remove and duplicate buttons over
// a scrolling list with one row per layer of the stack above the base image,
// the top of the stack at the top. It keeps rows, stack order and the stack's
// selection in step: rows[i] shows stack layer i + 1 after every completed
// operation.
//
// Selection is by click (Ctrl adds or removes), reordering by dragging a row
// from its grip or after holding it still for 400 ms; other drags scroll the
// list. The frame hears of selections through its LayerControllerDelegate,
// tools that follow the current layer through LayerChangedDelegate.
//
// Everything runs on the message thread. Without a working image in the
// frame, presses, drags, releases and the title-bar buttons do nothing.
class LayerController : public SxColorComponent,
                        public SxControlChangedCallback,
                        public juce::Button::Listener,
                        public SxPopoverComboBoxCallback,
                        public LayerSelection
{
public:
    // Neither the stack, the delegate nor the frame is owned; any may be
    // null. Without a frame the panel works with RegisteredLayerPanelFrame.
    // The layer limit is the frame's, read now.
    LayerController(LayerManager* manager, LayerControllerDelegate* delegate, LayerPanelFrame* frame);
    ~LayerController() override;

    // The first row from the bottom whose layer is selected, a selected
    // sub-row before its parent row; null when none is.
    virtual LayerItem* selectedRow();
    // Index -1 inserts the layer above the selected one (at the top when none
    // is), any other index appends it; the new row is selected and fades in.
    virtual LayerItem* addLayerRow(Layer* layer, int index);
    virtual void selectAllRows();
    virtual void selectNoRow();
    virtual void selectRowForLayer(Layer* layer, bool toggle);
    // toggle: Ctrl held; fromRowClick: the row is in view already.
    virtual void selectRow(LayerItem* row, bool toggle, bool fromRowClick);
    virtual void removeRow(LayerItem* row);
    virtual void removeRowAt(int index);
    virtual void removeRowForLayer(Layer* layer);
    virtual void animateRowsIntoPlace();
    virtual LayerItem* rowForLayer(Layer* layer);
    virtual void updateAddLayerButton();
    // The row slot nearest to the row's present centre.
    virtual int nearestRowIndex(LayerItem* row, const juce::MouseEvent& e);
    virtual void addLayerChangedDelegate(LayerChangedDelegate* listener);
    virtual void removeLayerChangedDelegate(LayerChangedDelegate* listener);
    virtual void scrollSelectedRowIntoView();
    // Deletes every row and makes them again from the stack; a drag or an
    // animation in progress ends first.
    virtual void rebuildRows();
    virtual void buildPanel();

    // LayerSelection, through the rows.
    void selectNoLayer() override;
    void selectLayer(Layer* layer, bool toggle) override;
    void removeLayer(Layer* layer) override;
    void removeSelectedLayers() override;

    // Builds the panel on the first call, then rebuilds the rows.
    void updateComponent() override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    void controlChanged(juce::Component* control) override;
    void buttonClicked(juce::Button* button) override;
    void itemSelected(SxPopoverComboBox* box, int index) override;
    void popoverDismissed(SxPopoverComboBox* box) override;

    const juce::Array<LayerItem*>& getRows() const noexcept { return rows; }
    SxScroller* getScroller() const noexcept { return scroller; }
    juce::Component* getRowContainer() const noexcept { return rowContainer; }
    juce::Button* getAddLayerButton() const noexcept;
    juce::Button* getRemoveButton() const noexcept;
    juce::Button* getDuplicateButton() const noexcept;
    juce::Button* getAddSubLayerButton() const noexcept;
    SxPopoverComboBox* getAddLayerPopover() const noexcept { return addLayerPopover.getComponent(); }
    SxPopoverComboBox* getDuplicatePopover() const noexcept { return duplicatePopover.getComponent(); }
    SxCallOutBox* getSubLayerCallOut() const noexcept;
    juce::Component* getDragOverlay() const noexcept { return dragOverlay.getComponent(); }
    LayerItem* getDragRow() const noexcept { return dragRow; }
    EaseComponentAnimator& getAnimator() noexcept { return animator; }
    bool isReorderArmed() const noexcept { return reorderArmed; }
    bool isReorderStarted() const noexcept { return reorderStarted; }
    int getLowestChangedRow() const noexcept { return lowestChangedRow; }
    int getLayerLimit() const noexcept { return layerLimit; }
    LayerPanelFrame* getPanelFrame() const noexcept { return panelFrame; }

    static constexpr int noChangedRow = 1000;

    struct Calls
    {
        // A press held still arms the reorder.
        DeferredCall arm;
        // Once the rows have slid into place they fade in.
        DeferredCall fadeInRows;
        // A settled reorder renders the changed layers.
        DeferredCall reorderRender;
    };
    Calls& getCalls() noexcept { return calls; }

private:
    // Reading the stack and the frame.
    bool hasWorkingImage() const;
    void pushUndoState();
    bool isAtLimit() const noexcept;
    int countSelectedLayers() const;
    void refreshRows();
    void tellLayerChanged(Layer* layer);
    // Rows.
    LayerItem* makeRow(Layer* layer, int nameNumber);
    void bringRowsToFront();
    juce::Rectangle<int> slotOf(int rowIndex) const;
    int scrolledWidth() const;
    void moveStackToRows();
    // Title-bar commands.
    void openAddLayerPopover();
    void openDuplicatePopover();
    void openSubLayerMenu();
    void addChosenSubLayer(const juce::String& senderName);
    void removeSelected();
    void duplicateSelected();
    void duplicateOne();
    void duplicateSeveral(const juce::Array<LayerItem*>& sources);
    Layer* copyOf(Layer& layer);
    void askToResetLayers();
    void closeSubLayerMenu();
    // Dragging.
    LayerItem* rowOfPressed(juce::Component* pressed) const;
    void restartHoldTimer();
    void armAfterHold();
    void armIfStillHeld();
    void fadeInRows();
    void endDrag();
    void stopRowAnimations();
    void makeDragOverlay();
    void moveOneRow(int targetIndex);
    void moveBlock();
    void settleReorder();
    void renderAfterReorder();

    EaseComponentAnimator animator;
    juce::Component::SafePointer<juce::Component> dragOverlay;
    LayerControllerDelegate* delegate;
    LayerPanelFrame* panelFrame;
    // The frame, or the registered one without it.
    LayerPanelFrame& workingFrame;
    int layerLimit = -1;
    LayerManager* manager;
    juce::Array<LayerItem*> rows;
    juce::Array<LayerChangedDelegate*> layerChangedDelegates;
    // Built with its images but never added to the title bar.
    std::unique_ptr<SxImageButton> addSubLayerButton;
    SxImageButton* addLayerButton = nullptr;
    bool reorderStarted = false;
    bool reorderArmed = false;
    int lastPointerY = 0;
    // When the pointer last came to rest: the press or the last drag step
    // that moved it.
    juce::uint32 stillSinceMs = 0;
    LayerItem* dragRow = nullptr;
    int lowestChangedRow = noChangedRow;
    SxImageButton* duplicateButton = nullptr;
    SxImageButton* removeButton = nullptr;
    SxScroller* scroller = nullptr;
    juce::Component* rowContainer = nullptr;
    bool built = false;

    juce::Component::SafePointer<SxPopoverComboBox> addLayerPopover;
    juce::Component::SafePointer<SxPopoverComboBox> duplicatePopover;
    juce::Component::SafePointer<juce::Component> subLayerCallOut;
    juce::Component::SafePointer<juce::Component> subLayerMenu;
    // Last, so that they stop before the rest goes.
    Calls calls { DeferredCall { [this] { armIfStillHeld(); } }, DeferredCall { [this] { fadeInRows(); } },
                  DeferredCall { [this] { renderAfterReorder(); } } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LayerController)
};
