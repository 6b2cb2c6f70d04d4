/*
 * Checks undo at two levels: the bare SxUndo container with hand-made numbered states, and the
 * whole frame with a test photo open. In the frame tests, opening the photo stores state 0 and
 * each control change stores one more, so a history index doubles as the number of changes made
 * until old states drop out. Undo and redo move the current index and restore that snapshot into
 * the effect, and the tests read the result back through the effect's strokeLength. The last test
 * runs a frame with no photo, where the history has to stay empty.
 */
#include "FrameLayoutTestSupport.h"

#include "app/SxUndo.h"

#include <gtest/gtest.h>

namespace
{
    SxPropertySet stateNumbered(int n)
    {
        SxPropertySet set;
        set.setInt("n", n);
        return set;
    }

    // The fallback of -1 marks a set without the key. Tests store positive numbers, so -1 can only
    // mean an empty snapshot.
    int numberOf(const SxPropertySet& set) { return set.getIntValue("n", -1); }

    class UndoHistoryTest : public ::testing::Test
    {
    protected:
        // A failed ASSERT here keeps the test body from running, so the bodies may dereference the
        // effect without a check.
        void SetUp() override
        {
            frame = std::make_unique<frametest::LayoutFrame>();
            frame->buildInterface();
            ASSERT_TRUE(frame->openTestPhoto(home.getHome()));
            ASSERT_NE(frame->effect(), nullptr);
        }

        void TearDown() override { frame.reset(); }

        // n control changes: strokeLength 0.1, 0.2, ...
        void makeChanges(int count)
        {
            // Counting from 1 ties value to index: after change i, strokeLength is 0.1 x i, and
            // with state 0 from opening the photo it sits at index i.
            for (int i = 1; i <= count; ++i)
                frametest::changeEffectSetting(*frame->effect(), "strokeLength", 0.1f * (float) i);
        }

        float strokeLength() { return frametest::effectSetting(*frame->effect(), "strokeLength"); }

        void click(const char* name)
        {
            auto* button = frame->button(name);
            ASSERT_NE(button, nullptr) << name;
            // The handler is called directly instead of through a mouse click, so the button's own
            // path into the frame is tested without a window.
            frame->controlChanged(button);
            // A user cannot click again while the render it started runs.
            ASSERT_TRUE(frame->waitForRender());
        }

        TemporaryHome home;
        std::unique_ptr<frametest::LayoutFrame> frame;
    };
}

TEST(SxUndoTest, KeepsTheLastFiveStatesAndDropsTheRedoBranchOnPush)
{
    SxUndo history;
    EXPECT_EQ(history.getCurrentIndex(), -1);
    EXPECT_EQ(history.getNewestIndex(), -1);
    EXPECT_EQ(history.getNumSnapshots(), 5);
    EXPECT_FALSE(history.stepBack());
    EXPECT_FALSE(history.stepForward());
    EXPECT_EQ(history.getCurrentIndex(), -1);

    // Seven pushes go into five slots: states 1 and 2 fall out at the old end, which leaves 3 to 7
    // at indices 0 to 4.
    for (int i = 1; i <= 7; ++i)
        history.push(stateNumbered(i));
    EXPECT_EQ(history.getCurrentIndex(), 4);
    EXPECT_EQ(history.getNewestIndex(), 4);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(numberOf(history.getSnapshot(i)), i + 3);

    // Two steps back move the index from 4 to 2. The push then lands at 3 and cuts off the old
    // state at 4, so the newest index falls to 3 as well.
    ASSERT_TRUE(history.stepBack());
    ASSERT_TRUE(history.stepBack());
    history.push(stateNumbered(99));
    EXPECT_EQ(history.getCurrentIndex(), 3);
    EXPECT_EQ(history.getNewestIndex(), 3);
    EXPECT_FALSE(history.stepForward());
    EXPECT_EQ(numberOf(history.getCurrentSnapshot()), 99);

    history.reset();
    EXPECT_EQ(history.getCurrentIndex(), -1);
    // After a reset an index inside the capacity and one far beyond it, 12, both answer a set
    // without the key.
    EXPECT_EQ(numberOf(history.getSnapshot(0)), -1);
    EXPECT_EQ(numberOf(history.getSnapshot(12)), -1);
}

TEST(SxUndoTest, StoresIndependentCopies)
{
    SxUndo history;
    auto state = stateNumbered(1);
    history.push(state);
    // Changing the caller's set after the push must not reach into the history, or old states
    // would follow later edits.
    state.setInt("n", 2);
    EXPECT_EQ(numberOf(history.getSnapshot(0)), 1);
}

TEST_F(UndoHistoryTest, ThreeChangesUndoToTheOpenedStateAndRedoBack)
{
    const float opened = strokeLength();
    makeChanges(3);
    ASSERT_FLOAT_EQ(strokeLength(), 0.3f);

    // Three clicks walk the index from 3 to 0. The fourth finds nothing older and must leave both
    // value and index alone.
    for (int i = 0; i < 3; ++i)
        click("undoButton");
    EXPECT_FLOAT_EQ(strokeLength(), opened);
    click("undoButton");
    EXPECT_FLOAT_EQ(strokeLength(), opened);
    EXPECT_EQ(frame->getUndo().getUndoHistory().getCurrentIndex(), 0);

    for (int i = 0; i < 3; ++i)
        click("redoButton");
    EXPECT_FLOAT_EQ(strokeLength(), 0.3f);
    click("redoButton");
    EXPECT_FLOAT_EQ(strokeLength(), 0.3f);
    EXPECT_EQ(frame->getUndo().getUndoHistory().getCurrentIndex(), 3);
}

TEST_F(UndoHistoryTest, SevenChangesKeepTheStatesAfterChangesThreeToSeven)
{
    makeChanges(7);
    auto& history = frame->getUndo().getUndoHistory();
    // Opening plus seven changes makes eight states for five slots. The opened state and changes 1
    // and 2 are gone, so slot 0 holds 0.3 and slot 4 holds 0.7.
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(history.getSnapshot(i).getDoubleValue("strokeLength", -1.0), 0.1 * (i + 3), 1.0e-5);

    // Four steps lead from index 4 to 0. The oldest state left is change 3, so undo stops at 0.3
    // and cannot reach the opened value.
    for (int i = 0; i < 4; ++i)
        frame->undo();
    EXPECT_NEAR(strokeLength(), 0.3f, 1.0e-5f);
    frame->undo();
    EXPECT_NEAR(strokeLength(), 0.3f, 1.0e-5f);
}

TEST_F(UndoHistoryTest, AChangeAfterUndoLeavesNothingToRedo)
{
    makeChanges(2);
    frame->undo();
    // Undo moved the index from 2 to 1, so this change is stored at 2 in place of the undone one.
    // A redo that still found the old state would bring back 0.2.
    frametest::changeEffectSetting(*frame->effect(), "strokeLength", 0.9f);
    frame->redo();
    EXPECT_FLOAT_EQ(strokeLength(), 0.9f);
    EXPECT_EQ(frame->getUndo().getUndoHistory().getCurrentIndex(), frame->getUndo().getUndoHistory().getNewestIndex());
}

TEST_F(UndoHistoryTest, FreshProjectCountsTheSnapshots)
{
    auto* settings = frame->getMainSettings();
    ASSERT_NE(settings, nullptr);
    // Opening the photo has already counted one snapshot. The fallbacks differ from the expected
    // values here and below, so a missing key fails the test.
    EXPECT_EQ(settings->getIntValue("freshProjectUndoCount", 0), 1);
    EXPECT_TRUE(settings->getBoolValue("freshProject", false));

    makeChanges(1);
    EXPECT_EQ(settings->getIntValue("freshProjectUndoCount", 0), 2);
    EXPECT_FALSE(settings->getBoolValue("freshProject", true));
}

TEST_F(UndoHistoryTest, RightAfterOpeningUndoAndRedoChangeNothing)
{
    const float opened = strokeLength();
    frame->undo();
    frame->redo();
    EXPECT_FLOAT_EQ(strokeLength(), opened);
    EXPECT_EQ(frame->getUndo().getUndoHistory().getCurrentIndex(), 0);
    EXPECT_EQ(frame->getUndo().getUndoHistory().getNewestIndex(), 0);
}

TEST_F(UndoHistoryTest, SnapshotsOfUnknownEffectsAndEmptyOnesRestoreSafely)
{
    // An effect name the group does not have restores into effect 0.
    SxPropertySet stranger;
    // Saving first fills the set with the current effect's full settings, so the two lines after
    // it change just the name and one value.
    frame->effect()->saveSettings(stranger, false);
    stranger.setString("currentEffectName", "NoSuchEffect");
    stranger.setFloat("strokeLength", 0.7f);
    frame->getUndo().restoreUndoSnapshot(stranger);
    EXPECT_EQ(frame->effect(), frame->getEffectGroups().getCurrentPresetCategory()->effects[0]);
    EXPECT_FLOAT_EQ(strokeLength(), 0.7f);

    // A snapshot with no keys restores nothing.
    frame->getUndo().restoreUndoSnapshot({});
    EXPECT_FLOAT_EQ(strokeLength(), 0.7f);
}

TEST(UndoHistoryWithoutPhotoTest, UndoAndRedoWithoutAnImageChangeNothing)
{
    TemporaryHome home;
    frametest::LayoutFrame frame;
    frame.buildInterface();
    // A push without an image must store nothing. Both the index and the snapshot counter in the
    // settings are checked for that.
    frame.pushUndoState();
    EXPECT_EQ(frame.getUndo().getUndoHistory().getCurrentIndex(), -1);
    frame.undo();
    frame.redo();
    EXPECT_EQ(frame.getUndo().getUndoHistory().getCurrentIndex(), -1);
    ASSERT_NE(frame.getMainSettings(), nullptr);
    EXPECT_EQ(frame.getMainSettings()->getIntValue("freshProjectUndoCount", 0), 0);
}
