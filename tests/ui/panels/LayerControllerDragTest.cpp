#include "LayersPanelTestSupport.h"

using namespace layerspanel;

namespace
{
    const juce::Point<float> awayFromGrip { 35.0f, 36.0f };
    const juce::Point<float> onGrip { 120.0f, 6.0f };

    class LayersPanelDragTest : public LayersPanelTest
    {
    protected:
        void SetUp() override
        {
            LayersPanelTest::SetUp();
            mouse->movesSystemPointer = false;
        }

        LayerItem& row(int index) { return *panel().getRows()[index]; }

        // Pressed in the row's coordinates, then moved by dy in steps of at
        // most maxStep px, all in the row's coordinates as they were at the press.
        void pressAndDrag(LayerItem& pressed, juce::Point<float> at, float dy, bool holdFirst, float maxStep = 10.0f)
        {
            auto& container = *panel().getRowContainer();
            const auto start = container.getLocalPoint(&pressed, at);
            mouse->moveTo(container, start);
            mouse->press(container, start);
            if (holdFirst)
                holdStill();
            const int steps = juce::jmax(1, (int) std::ceil(std::abs(dy) / maxStep));
            for (int i = 1; i <= steps; ++i)
                mouse->dragTo(container, start + juce::Point<float>(0.0f, dy * (float) i / (float) steps));
            lastPoint = start + juce::Point<float>(0.0f, dy);
        }

        // The pointer rests for the hold time: the panel's one-shot hold
        // timer, started at the press with 400 ms, has its turn. (Its turn is
        // given directly: a real wait of that length lets the window system's
        // own button state, up in this headless server, end the gesture.)
        void holdStill()
        {
            ASSERT_TRUE(panel().getCalls().arm.isPending());
            EXPECT_EQ(panel().getCalls().arm.getDelayMs(), 400);
            panel().getCalls().arm.runNow();
            EXPECT_TRUE(panel().isReorderArmed());
            EXPECT_FALSE(panel().getCalls().arm.isPending());
        }

        void release()
        {
            auto& container = *panel().getRowContainer();
            mouse->release(container, lastPoint);
        }

        juce::Array<juce::String> namesTopDown()
        {
            juce::Array<juce::String> names;
            for (int i = stack().getNumLayers(); --i >= 1;)
                names.add(stack().getLayer(i)->layerName);
            return names;
        }

        juce::Point<float> lastPoint;
    };
}

TEST_F(LayersPanelDragTest, ADragAwayFromTheGripScrollsAndSelectsNothing)
{
    stackPlainLayers(12);
    ASSERT_TRUE(waitForRowsToSettle());
    auto& view = *panel().getScroller();
    view.setViewPosition(0, 120);
    auto& pressed = row(8);
    ASSERT_TRUE(view.getViewArea().contains(pressed.getBounds()));

    pressAndDrag(pressed, awayFromGrip, -9.0f, false);
    EXPECT_EQ(view.getViewPositionY(), 129);
    EXPECT_FALSE(panel().isReorderStarted());
    release();
    EXPECT_EQ(stack().getSelectedLayer(), nullptr);
    EXPECT_EQ(panel().getDragOverlay(), nullptr);
}

TEST_F(LayersPanelDragTest, TheGripArmsAtOnceAndALockedRowNeverDrags)
{
    auto* locked = new LockedLayer();
    locked->layerName = "Locked";
    frame->stackLayers({ locked });
    stackPlainLayers(2);
    ASSERT_TRUE(waitForRowsToSettle());

    // The grip of a row below the top one arms at once.
    pressAndDrag(row(1), onGrip, 0.0f, false);
    EXPECT_TRUE(panel().isReorderArmed());
    release();
    // Armed without a move: nothing renders, nothing is recorded.
    const int renders = frame->renders, undo = frame->undoStates;
    testloop::runPostedMessages();
    EXPECT_FALSE(runUntil([&] { return frame->renders != renders || frame->undoStates != undo; }, 400));

    // A locked row neither arms from its grip nor after a hold.
    pressAndDrag(row(0), onGrip, 0.0f, false);
    EXPECT_FALSE(panel().isReorderArmed());
    EXPECT_EQ(panel().getDragRow(), nullptr);
    release();

}

TEST_F(LayersPanelDragTest, HoldingStillFirstMovesTheRow)
{
    stackPlainLayers(3);
    ASSERT_TRUE(waitForRowsToSettle());

    // Held still for 400 ms, then dragged: the row follows the pointer.
    const int topY = row(2).getY();
    pressAndDrag(row(2), awayFromGrip, 12.0f, true);
    EXPECT_TRUE(panel().isReorderStarted());
    EXPECT_NE(panel().getDragOverlay(), nullptr);
    EXPECT_GT(row(2).getY(), topY);
    release();
    EXPECT_EQ(panel().getDragOverlay(), nullptr);
}

TEST_F(LayersPanelDragTest, ASwapReordersTheStackAndRendersFromTheLowestChangedRow)
{
    struct Case
    {
        const char* name;
        int pressedRow;
        float dy;
        juce::StringArray expectedTopDown;
        bool baseDirty;   // the whole stack re-renders
        bool bottomDirty;
    };
    const Case cases[] = {
        { "top row down one", 2, 42.0f, { "L2", "L3", "L1" }, false, false },
        { "bottom row up one", 0, -42.0f, { "L3", "L1", "L2" }, true, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        clearStack();
        stackPlainLayers(3);
        ASSERT_TRUE(waitForRowsToSettle());
        for (int i = 0; i < stack().getNumLayers(); ++i)
            stack().getLayer(i)->setDirty(false);
        const int renders = frame->renders, undo = frame->undoStates;

        pressAndDrag(row(c.pressedRow), onGrip, c.dy, false);
        EXPECT_EQ(juce::StringArray(namesTopDown()), c.expectedTopDown);
        EXPECT_EQ(rowOrder(), stackOrder());
        release();
        EXPECT_EQ(rowOrder(), stackOrder());
        // The re-render waits for its timer: nothing has run at the release.
        EXPECT_EQ(panel().getCalls().reorderRender.getDelayMs(), 160);
        EXPECT_EQ(frame->renders, renders);
        EXPECT_EQ(frame->undoStates, undo);
        ASSERT_TRUE(runUntil([&] { return frame->undoStates == undo + 1; }));
        EXPECT_EQ(frame->renders, renders + 1);
        EXPECT_EQ(stack().getLayer(0)->isDirty(), c.baseDirty);
        EXPECT_EQ(stack().getLayer(1)->isDirty(), c.bottomDirty);
        EXPECT_TRUE(stack().getLayer(2)->isDirty());
        ASSERT_TRUE(waitForRowsToSettle());
        int y = 0;
        for (int i = panel().getRows().size(); --i >= 0;)
        {
            EXPECT_EQ(row(i).getY(), y);
            y += row(i).getHeight() + 1;
        }
    }
}

TEST_F(LayersPanelDragTest, DraggingOneOfSeveralSelectedGathersThemAsABlock)
{
    auto layers = stackPlainLayers(5);
    ASSERT_TRUE(waitForRowsToSettle());
    for (int i : { 0, 2, 4 })
        stack().selectLayer(layers[i], false);
    frame->refreshPanel();

    // L3 pressed at its grip and moved 10 px down: one selected row above it
    // (a = 41), h = 41, y = 94: N = int((20 + 94 - 41) / 41) = 1 unselected
    // row stays above the block.
    pressAndDrag(row(2), onGrip, 10.0f, false);
    EXPECT_EQ(juce::StringArray(namesTopDown()), juce::StringArray({ "L4", "L5", "L3", "L1", "L2" }));
    EXPECT_EQ(rowOrder(), stackOrder());
    release();
    EXPECT_EQ(rowOrder(), stackOrder());
    EXPECT_EQ(juce::StringArray(namesTopDown()), juce::StringArray({ "L4", "L5", "L3", "L1", "L2" }));
}

TEST_F(LayersPanelDragTest, ALockedLayerIsBackAboveTheBaseAfterAReorder)
{
    auto* locked = new LockedLayer();
    locked->layerName = "Locked";
    frame->stackLayers({ locked });
    stackPlainLayers(2);
    ASSERT_TRUE(waitForRowsToSettle());

    // The top row dragged to the bottom slot, below the locked one.
    pressAndDrag(row(2), onGrip, 84.0f, false);
    release();
    EXPECT_EQ(stack().getLayer(1), locked);
    EXPECT_EQ(rowOrder(), stackOrder());
    EXPECT_EQ(juce::StringArray(namesTopDown()), juce::StringArray({ "L1", "L2", "Locked" }));
    ASSERT_TRUE(runUntil([this] { return panel().getLowestChangedRow() == LayerController::noChangedRow; }));
}

TEST_F(LayersPanelDragTest, AnUndoDuringADragEndsTheDrag)
{
    stackPlainLayers(3);
    frame->pushUndoState();
    panel().addLayerRow(frame->createLayerFromPrototype(&plainPrototype), -1);
    ASSERT_TRUE(waitForRowsToSettle());

    pressAndDrag(row(3), onGrip, 20.0f, false);
    ASSERT_NE(panel().getDragOverlay(), nullptr);
    frame->undo();
    ASSERT_TRUE(runUntil([this] { return stack().getNumLayers() == 4; }));
    EXPECT_EQ(panel().getDragRow(), nullptr);
    EXPECT_EQ(panel().getDragOverlay(), nullptr);
    EXPECT_EQ(panel().getRows().size(), 3);

    // The rest of the gesture reaches rows that are gone no more.
    mouse->dragTo(*panel().getRowContainer(), lastPoint + juce::Point<float>(0.0f, 20.0f));
    release();
    EXPECT_EQ(rowOrder(), stackOrder());
    EXPECT_FALSE(panel().isReorderStarted());
}

TEST_F(LayersPanelDragTest, RemovingDuringAFadeInAndRebuildingUnderAnOpenPopover)
{
    stackPlainLayers(2);
    panel().addLayerRow(frame->createLayerFromPrototype(&plainPrototype), -1);
    ASSERT_LT(panel().getRows().getLast()->getAlpha(), 1.0f);
    mouse->click(*panel().getRemoveButton(), centreOf(*panel().getRemoveButton()));
    EXPECT_EQ(panel().getRows().size(), 2);
    ASSERT_TRUE(waitForRowsToSettle());
    EXPECT_FALSE(panel().getAnimator().isAnimating());

    panel().selectRow(panel().getRows()[0], false, false);
    mouse->click(*panel().getDuplicateButton(), centreOf(*panel().getDuplicateButton()));
    auto* popover = panel().getDuplicatePopover();
    ASSERT_NE(popover, nullptr);
    frame->refreshPanel();
    popover->getRowButton(0)->triggerClick();
    ASSERT_TRUE(runUntil([this] { return stack().getNumLayers() == 4; }));
    EXPECT_EQ(rowOrder(), stackOrder());
    EXPECT_EQ(stack().getLayer(2)->layerName, "L1 copy");
}

