/*
 * Drives a layers panel with simulated mouse clicks and direct calls, then checks that its rows,
 * the layer stack and the frame's counters still agree. Rows run from bottom to top like the
 * stack, but the base image has no row, so row i belongs to stack layer i + 1. Popover choices,
 * fades and dialogs finish on later messages or timers, so the tests poll with runUntil before
 * they look at the result. Undo and render counts are saved before an action and compared as
 * differences, because the set-up may already have raised them.
 */
#include "LayersPanelTestSupport.h"

#include "ui/kit/SxAlertComponent.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxCallOutBox.h"
#include "ui/kit/SxNamingDialog.h"

using namespace layerspanel;

TEST_F(LayersPanelTest, TheTitleBarAndAnEmptyList)
{
    EXPECT_EQ(panel().getComponentID(), "layerContainer");
    // The label is looked for among the direct children of the title bar, and the flag is or-ed so
    // that a later label with other text cannot clear it.
    bool titleFound = false;
    for (auto* child : panel().getChildren())
        if (child->getComponentID() == "titleBar")
            for (auto* inner : child->getChildren())
                if (auto* label = dynamic_cast<juce::Label*>(inner))
                    titleFound = titleFound || label->getText() == "LAYERS";
    EXPECT_TRUE(titleFound);

    struct Tip
    {
        juce::Button* button;
        const char* tooltip;
    };
    for (const Tip tip : { Tip { panel().getAddLayerButton(), "Add a layer using one of the included layer styles" },
                           Tip { panel().getRemoveButton(), "Delete the selected layer" },
                           Tip { panel().getDuplicateButton(), "Duplicate the chosen layer or reset layers to default" } })
    {
        ASSERT_NE(tip.button, nullptr);
        EXPECT_EQ(tip.button->getTooltip(), tip.tooltip);
        EXPECT_TRUE(tip.button->isShowing());
    }
    ASSERT_NE(panel().getAddSubLayerButton(), nullptr);
    // The button exists but sits in no parent, so no mouse click can reach it. The sub-layer test
    // therefore hands it to controlChanged directly.
    EXPECT_EQ(panel().getAddSubLayerButton()->getParentComponent(), nullptr);

    // Only the base image: no row, the view at the top, and a remove button
    // that removes nothing but still records an undo state.
    EXPECT_TRUE(panel().getRows().isEmpty());
    EXPECT_EQ(panel().getScroller()->getViewPositionY(), 0);
    EXPECT_TRUE(panel().getRemoveButton()->isEnabled());
    const int undo = frame->undoStates;
    mouse->click(*panel().getRemoveButton(), centreOf(*panel().getRemoveButton()));
    EXPECT_EQ(stack().getNumLayers(), 1);
    EXPECT_EQ(frame->undoStates, undo + 1);
}

// Both adds pass -1 as the position and still land in different places: the current selection
// decides where the new layer goes.
TEST_F(LayersPanelTest, AddingPutsTheLayerAboveTheSelectionSelectedAndFadingIn)
{
    LayerRecorder recorder;
    panel().addLayerChangedDelegate(&recorder);

    // Nothing selected: on top.
    auto layers = stackPlainLayers(2);
    const int undo = frame->undoStates;
    auto* first = frame->createLayerFromPrototype(&plainPrototype);
    auto* row = panel().addLayerRow(first, -1);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(stackOrder(), juce::Array<Layer*>({ layers[0], layers[1], first }));
    EXPECT_EQ(rowOrder(), stackOrder());
    EXPECT_TRUE(first->isSelected());
    EXPECT_EQ(stack().getSelectedLayers().size(), 1);
    EXPECT_EQ(frame->undoStates, undo + 1);
    EXPECT_EQ(recorder.told.getLast(), first);
    // Still exactly 0 because the message loop has not run since the add, so the fade timer has
    // had no turn.
    EXPECT_EQ(row->getAlpha(), 0.0f);

    // The fade waits for its 175 ms timer, then lasts 150 ms.
    EXPECT_EQ(panel().getCalls().fadeInRows.getDelayMs(), 175);
    // Seeing the alpha leave 0 proves that the fade has begun; only then does waiting for the rows
    // to settle show that it also ends.
    ASSERT_TRUE(runUntil([row] { return row->getAlpha() > 0.0f; }));
    ASSERT_TRUE(waitForRowsToSettle());
    EXPECT_EQ(row->getY(), 0);

    // With the bottom layer selected: directly above it.
    panel().selectRow(panel().getRows()[0], false, false);
    auto* second = frame->createLayerFromPrototype(&plainPrototype);
    panel().addLayerRow(second, -1);
    EXPECT_EQ(stackOrder(), juce::Array<Layer*>({ layers[0], second, layers[1], first }));
    EXPECT_EQ(rowOrder(), stackOrder());
    EXPECT_TRUE(second->isSelected());
    EXPECT_FALSE(layers[0]->isSelected());
    ASSERT_TRUE(waitForRowsToSettle());
    // The last row in the array is the top one on screen, so the walk goes backwards, with a 1 px
    // gap after each row. Four plain rows of 41 px lie at 0, 42, 84 and 126.
    int y = 0;
    for (int i = panel().getRows().size(); --i >= 0;)
    {
        EXPECT_EQ(panel().getRows()[i]->getY(), y);
        y += panel().getRows()[i]->getHeight() + 1;
    }
    // The recorder is local to this test while the panel belongs to the fixture, so it must be
    // unregistered before it goes out of scope.
    panel().removeLayerChangedDelegate(&recorder);
}

// The limit counts rows and not the base image: the tenth row disables adding while the stack
// holds eleven layers.
TEST_F(LayersPanelTest, TheLimitDisablesAddingAndDuplicatingUntilARemoval)
{
    ASSERT_EQ(panel().getLayerLimit(), 10);
    stackPlainLayers(9);
    EXPECT_TRUE(panel().getAddLayerButton()->isEnabled());
    panel().addLayerRow(frame->createLayerFromPrototype(&plainPrototype), -1);
    EXPECT_EQ(panel().getRows().size(), 10);
    EXPECT_FALSE(panel().getAddLayerButton()->isEnabled());

    mouse->click(*panel().getDuplicateButton(), centreOf(*panel().getDuplicateButton()));
    auto* popover = panel().getDuplicatePopover();
    ASSERT_NE(popover, nullptr);
    EXPECT_EQ(popover->getItemText(0), "Duplicate Layer");
    EXPECT_EQ(popover->getItemText(1), "Reset Layers");
    EXPECT_EQ(popover->getItemText(2), "Save Layer Preset");
    EXPECT_FALSE(popover->getRowButton(0)->isEnabled());
    EXPECT_TRUE(popover->getRowButton(2)->isEnabled());
    // Hiding the call-out dismisses the popover, but the panel lets go of its pointer later, so
    // the test waits for that before it clicks again.
    popover->getCallOutBox()->setVisible(false);
    ASSERT_TRUE(runUntil([this] { return panel().getDuplicatePopover() == nullptr; }));

    // The row added last is the selected one, so this click removes it and brings the count from
    // 10 back to 9, below the limit.
    mouse->click(*panel().getRemoveButton(), centreOf(*panel().getRemoveButton()));
    EXPECT_EQ(panel().getRows().size(), 9);
    EXPECT_TRUE(panel().getAddLayerButton()->isEnabled());
}

TEST_F(LayersPanelTest, RemovingSelectsTheRowBelowOrTheTopRow)
{
    struct Case
    {
        const char* name;
        int layers;
        std::vector<int> selected;   // row indices
        int expectedSelectedLayer;   // by its number "Ln"; 0: none
        int expectedCount;
    };
    // With one row removed, the row below it is selected, or the new bottom row if there was none
    // below: without L1 it is L2, without L2 it is L1. With several removed, the top remaining row
    // is selected: without L1 and L3 it is L4, not L2.
    const Case cases[] = {
        { "bottom row", 3, { 0 }, 2, 2 },
        { "middle row", 3, { 1 }, 1, 2 },
        { "only row", 1, { 0 }, 0, 0 },
        { "two selected", 4, { 0, 2 }, 4, 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The expected numbers rely on each case starting from an empty stack, where the bottom
        // layer is L1 again.
        clearStack();
        auto layers = stackPlainLayers(c.layers);
        for (int index : c.selected)
            stack().selectLayer(layers[index], false);
        // The selection was made on the stack, past the panel, so the panel is refreshed before
        // the button is used.
        frame->refreshPanel();

        const int undo = frame->undoStates;
        mouse->click(*panel().getRemoveButton(), centreOf(*panel().getRemoveButton()));
        EXPECT_EQ(panel().getRows().size(), c.expectedCount);
        EXPECT_EQ(rowOrder(), stackOrder());
        // One undo state for the whole removal, also when two layers go at once.
        EXPECT_EQ(frame->undoStates, undo + 1);
        auto* selected = stack().getSelectedLayer();
        if (c.expectedSelectedLayer == 0)
            EXPECT_EQ(selected, nullptr);
        else
        {
            ASSERT_NE(selected, nullptr);
            EXPECT_EQ(selected->layerName, "L" + juce::String(c.expectedSelectedLayer));
            EXPECT_EQ(stack().getSelectedLayers().size(), 1);
        }
    }
}

TEST_F(LayersPanelTest, DuplicatingCopiesAboveOrAtTheTopAndStopsAtTheLimit)
{
    auto layers = stackPlainLayers(3);
    panel().selectRow(panel().getRows()[0], false, false);
    const int renders = frame->renders;
    mouse->click(*panel().getDuplicateButton(), centreOf(*panel().getDuplicateButton()));
    ASSERT_NE(panel().getDuplicatePopover(), nullptr);
    panel().getDuplicatePopover()->getRowButton(0)->triggerClick();
    // triggerClick only posts the click, so the copy appears later. Five layers are the base, the
    // three originals and one copy.
    ASSERT_TRUE(runUntil([this] { return stack().getNumLayers() == 5; }));
    // Index 0 is the base and index 1 is L1, so a copy directly above L1 is at index 2.
    auto* copy = stack().getLayer(2);
    EXPECT_EQ(copy->layerName, "L1 copy");
    EXPECT_TRUE(copy->isSelected());
    EXPECT_FALSE(layers[0]->isSelected());
    EXPECT_GT(frame->renders, renders);
    EXPECT_EQ(rowOrder(), stackOrder());

    // Three selected: three copies on top in their order, the topmost selected.
    for (auto* layer : layers)
        stack().selectLayer(layer, false);
    // The first copy is still selected from the step before; left so, it would be duplicated along
    // with the three originals.
    stack().deselectLayer(copy, false);
    frame->refreshPanel();
    mouse->click(*panel().getDuplicateButton(), centreOf(*panel().getDuplicateButton()));
    panel().getDuplicatePopover()->getRowButton(0)->triggerClick();
    ASSERT_TRUE(runUntil([this] { return stack().getNumLayers() == 8; }));
    // The order leaves out the base: L1, L1 copy, L2 and L3 fill 0 to 3, so the new copies start
    // at 4.
    const auto order = stackOrder();
    EXPECT_EQ(order[4]->layerName, "L1 copy");
    EXPECT_EQ(order[5]->layerName, "L2 copy");
    EXPECT_EQ(order[6]->layerName, "L3 copy");
    EXPECT_TRUE(order[6]->isSelected());
    EXPECT_EQ(stack().getSelectedLayers().size(), 1);
    EXPECT_EQ(rowOrder(), stackOrder());

    // Seven rows and four selected: the copies would pass 10, so none is made.
    for (int i = 1; i <= 4; ++i)
        stack().selectLayer(stack().getLayer(i), false);
    frame->refreshPanel();
    // The popover of the previous round has to be gone first, or the lookup after the next click
    // could return the old one.
    ASSERT_TRUE(runUntil([this] { return panel().getDuplicatePopover() == nullptr; }));
    mouse->click(*panel().getDuplicateButton(), centreOf(*panel().getDuplicateButton()));
    panel().getDuplicatePopover()->getRowButton(0)->triggerClick();
    ASSERT_TRUE(runUntil([this] { return findNamed(*frame, "ExceededLayers") != nullptr; }));
    EXPECT_EQ(stack().getNumLayers(), 8);
    EXPECT_EQ(panel().getRows().size(), 7);
}

TEST_F(LayersPanelTest, ResetAsksFirstAndSaveLayerPresetOpensItsDialog)
{
    stackPlainLayers(1);
    panel().selectRow(panel().getRows()[0], false, false);

    for (const char* answer : { "Cancel", "OK" })
    {
        SCOPED_TRACE(answer);
        ASSERT_TRUE(runUntil([this] { return panel().getDuplicatePopover() == nullptr; }));
        mouse->click(*panel().getDuplicateButton(), centreOf(*panel().getDuplicateButton()));
        panel().getDuplicatePopover()->getRowButton(1)->triggerClick();
        ASSERT_TRUE(answerAlert("Reset Layers?", answer));
    }
    // Two rounds but a single entry: Cancel did not reach the frame, and OK reached it once.
    EXPECT_EQ(frame->resets, juce::Array<bool>({ true }));

    ASSERT_TRUE(runUntil([this] { return panel().getDuplicatePopover() == nullptr; }));
    mouse->click(*panel().getDuplicateButton(), centreOf(*panel().getDuplicateButton()));
    panel().getDuplicatePopover()->getRowButton(2)->triggerClick();
    ASSERT_TRUE(runUntil([this] { return frame->getPresets().getCurrentNamingDialog() != nullptr; }));
    EXPECT_EQ(frame->getPresets().getCurrentNamingDialog()->getName(), "PresetLayersSaveDialog");
}

TEST_F(LayersPanelTest, CtrlClicksToggleAndAPlainClickOnTheOnlySelectionDoesNothing)
{
    auto layers = stackPlainLayers(3);
    // Looks the row up at each use, so no row pointer is kept across a click.
    auto rowOf = [this](int i) { return panel().getRows()[i]; };

    clickRow(*rowOf(1));
    EXPECT_TRUE(layers[1]->isSelected());
    EXPECT_EQ(frame->shownLayers.getLast(), layers[1]);

    // Already the only selection: no refresh, no scroll, nothing shown.
    const int shown = frame->shownLayers.size();
    // The length is compared, not the last entry: showing the same layer again would leave the
    // last entry unchanged.
    clickRow(*rowOf(1));
    EXPECT_EQ(frame->shownLayers.size(), shown);

    // Ctrl on the only selected row: none selected, the column shows none.
    clickRow(*rowOf(1), true);
    EXPECT_FALSE(layers[1]->isSelected());
    EXPECT_EQ(frame->shownLayers.getLast(), nullptr);

    // Ctrl adding a first and then a second: one shown, then none.
    clickRow(*rowOf(0), true);
    EXPECT_EQ(frame->shownLayers.getLast(), layers[0]);
    clickRow(*rowOf(2), true);
    EXPECT_TRUE(layers[0]->isSelected());
    EXPECT_TRUE(layers[2]->isSelected());
    EXPECT_EQ(frame->shownLayers.getLast(), nullptr);

    // Select all: every row, the delegates told the bottom row's layer.
    LayerRecorder recorder;
    panel().addLayerChangedDelegate(&recorder);
    // Adding the same delegate a second time has no effect: the select-all below tells it once,
    // and one removal is enough.
    panel().addLayerChangedDelegate(&recorder);
    panel().selectAllRows();
    EXPECT_EQ(stack().getSelectedLayers().size(), 3);
    EXPECT_EQ(recorder.told, juce::Array<Layer*>({ layers[0] }));
    panel().removeLayerChangedDelegate(&recorder);
}

TEST_F(LayersPanelTest, AnAddedSubLayerGoesToTheSelectedRow)
{
    auto layers = stackPlainLayers(2);
    panel().selectRow(panel().getRows()[1], false, false);
    panel().controlChanged(panel().getAddSubLayerButton());
    auto* callOut = panel().getSubLayerCallOut();
    ASSERT_NE(callOut, nullptr);
    auto* entry = findNamed(*callOut, "gSubLayerEffectRegistry0");
    ASSERT_NE(entry, nullptr);

    // A number past the registry, or none, changes nothing.
    for (const char* bad : { "gSubLayerEffectRegistry7", "gSubLayerEffectRegistry", "gSubLayerEffectRegistry-1" })
    {
        // The handler goes by the sender's name, so a bare component can stand for a menu entry.
        // The three names carry an index past the end, no index and a negative one.
        juce::Component sender(bad);
        panel().controlChanged(&sender);
        EXPECT_TRUE(layers[1]->subLayers.isEmpty());
    }

    panel().controlChanged(panel().getAddSubLayerButton());
    const int undo = frame->undoStates;
    dynamic_cast<juce::Button*>(findNamed(*panel().getSubLayerCallOut(), "gSubLayerEffectRegistry0"))->triggerClick();
    ASSERT_TRUE(runUntil([&] { return layers[1]->subLayers.size() == 1; }));
    auto* sub = dynamic_cast<CountingSubLayer*>(layers[1]->subLayers[0]);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->changed, 1);
    EXPECT_TRUE(sub->isSelected());
    // The selection moves from the parent layer's row to the row of the new sub-layer.
    EXPECT_EQ(panel().selectedRow()->getLayer(), sub);
    EXPECT_EQ(frame->undoStates, undo + 1);
    // A plain row is 41 px high, so one sub-layer makes its parent's row 26 px taller.
    EXPECT_EQ(panel().getRows()[1]->rowHeight(), 67);
    ASSERT_TRUE(runUntil([this] { return panel().getSubLayerCallOut() == nullptr; }));
}

TEST_F(LayersPanelTest, WithoutAWorkingImageTheButtonsAndDragsDoNothing)
{
    auto layers = stackPlainLayers(2);
    // A selected layer gives the remove and duplicate buttons something to act on, so only the
    // absent image can be what stops them.
    stack().selectLayer(layers[1], true);
    frame->refreshPanel();
    frame->hasPhoto = false;

    const int undo = frame->undoStates;
    for (auto* button : { panel().getRemoveButton(), panel().getDuplicateButton(), panel().getAddLayerButton() })
        mouse->click(*button, centreOf(*button));
    EXPECT_EQ(stack().getNumLayers(), 3);
    EXPECT_EQ(panel().getDuplicatePopover(), nullptr);
    EXPECT_EQ(panel().getAddLayerPopover(), nullptr);
    // Remove records an undo state even when it has nothing to remove, so an unchanged count shows
    // that it stopped before that step.
    EXPECT_EQ(frame->undoStates, undo);

    auto& container = *panel().getRowContainer();
    // The same grip point arms a drag at once when there is an image, and 42 px upwards is one row
    // of 41 px plus its gap, enough to swap the two rows.
    const auto grip = container.getLocalPoint(panel().getRows()[0], juce::Point<float>(120.0f, 6.0f));
    mouse->press(container, grip);
    EXPECT_FALSE(panel().isReorderArmed());
    mouse->dragTo(container, grip + juce::Point<float>(0.0f, -42.0f));
    mouse->release(container, grip + juce::Point<float>(0.0f, -42.0f));
    // The order is spelled out because rows and stack would also agree with each other after a
    // completed swap.
    EXPECT_EQ(rowOrder(), juce::Array<Layer*>({ layers[0], layers[1] }));
    EXPECT_EQ(rowOrder(), stackOrder());
}
