/*
 * Drives enterPanelModalState and exitPanelModalState with bare components and reads back the
 * component's modal state, the main controls and the isPanelModal flag. The controls stay off as
 * long as some component is modal. The flag follows another rule: an exit sets it when nothing
 * modal is left and clears it when something is. Two more tests cover the settings file and the
 * record of changed controls.
 */
#include "tests/support/MessageLoopWait.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestFrame.h"

#include <gtest/gtest.h>

// The frame's two modal-overlay operations, on which every modal kit box
// relies.

TEST(PanelModalState, EnterMakesModalWithoutFocusAndDisablesTheMainControls)
{
    TestFrame frame;
    juce::Component panel;
    frame.addAndMakeVisible(panel);
    ASSERT_TRUE(frame.areMainControlsEnabled());

    frame.enterPanelModalState(&panel, true);
    EXPECT_TRUE(panel.isCurrentlyModal(false));
    EXPECT_FALSE(panel.hasKeyboardFocus(true));
    EXPECT_TRUE(frame.isPanelModal());
    EXPECT_TRUE(frame.areMainControlsDisabled());
    EXPECT_FALSE(frame.getLayout().areControlsEnabled());

    frame.exitPanelModalState(&panel);
    EXPECT_FALSE(panel.isCurrentlyModal(false));
    EXPECT_TRUE(frame.areMainControlsEnabled());
    // Nothing else is modal, so the flag is set again.
    EXPECT_TRUE(frame.isPanelModal());
}

TEST(PanelModalState, GetPhotoButtonStaysEnabled)
{
    TestFrame frame;
    juce::Component panel;
    frame.enterPanelModalState(&panel, false);
    // The two buttons are checked as a pair: one stays on while the other goes off, so the
    // exception holds for the single button and not for the whole top bar.
    EXPECT_TRUE(frame.getTopBarButton("getPhotoButton")->isEnabled());
    EXPECT_FALSE(frame.getTopBarButton("savePhotoButton")->isEnabled());
    frame.exitPanelModalState(&panel);
}

TEST(PanelModalState, ExitWhileAnotherComponentIsModalClearsTheFlagAndKeepsControlsOff)
{
    TestFrame frame;
    juce::Component first, second;
    frame.enterPanelModalState(&first, true);
    frame.enterPanelModalState(&second, true);

    // The second component was entered last and is taken off first. The first one is still modal
    // below it, so this exit may not give the controls back; the exit further down does.
    frame.exitPanelModalState(&second);
    EXPECT_FALSE(second.isCurrentlyModal(false));
    EXPECT_TRUE(first.isCurrentlyModal(false));
    EXPECT_FALSE(frame.isPanelModal());
    EXPECT_TRUE(frame.areMainControlsDisabled());

    frame.exitPanelModalState(&first);
    EXPECT_TRUE(frame.isPanelModal());
    EXPECT_TRUE(frame.areMainControlsEnabled());
}

TEST(PanelModalState, ComponentThatIsNoLongerModalIsLeftAlone)
{
    TestFrame frame;
    juce::Component panel, stale;
    frame.enterPanelModalState(&panel, true);

    // This component was never entered, so there is no modal state of its own to end. The call
    // still updates the flag, which goes false because the panel is modal.
    frame.exitPanelModalState(&stale);
    EXPECT_TRUE(panel.isCurrentlyModal(false));
    EXPECT_FALSE(frame.isPanelModal());

    frame.exitPanelModalState(nullptr);
    EXPECT_TRUE(panel.isCurrentlyModal(false));

    frame.enterPanelModalState(nullptr, true); // ignored
    // The flag is still false from the exits above, and entering null must not change it.
    EXPECT_FALSE(frame.isPanelModal());
    frame.exitPanelModalState(&panel);
}

TEST(PanelModalState, ExitEndsANestedLoopWithResultOne)
{
    TestFrame frame;
    juce::Component panel;
    frame.addAndMakeVisible(panel);
    frame.enterPanelModalState(&panel, true);

    // Posted before runModalLoop because that call blocks: the lambda runs from inside the nested
    // loop and ends it. Without it the loop would not return. Capturing the locals by reference
    // works because they outlive the loop.
    juce::MessageManager::callAsync([&frame, &panel] { frame.exitPanelModalState(&panel); });
    EXPECT_EQ(panel.runModalLoop(), 1);
    EXPECT_TRUE(frame.areMainControlsEnabled());
}

TEST(TestFrameSettings, MainSettingsLiveUnderTheTemporaryHome)
{
    // Declared before the frame, so the temporary home exists while the frame is built and goes
    // away after the frame is destroyed.
    TemporaryHome home;
    TestFrame frame;
    auto* settings = frame.getMainSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->getFile().isAChildOf(home.getHome()));
    EXPECT_EQ(settings->getFile().getFileName(), "Tessaryn Art.plist");

    settings->setValue("showToolTips", false);
    EXPECT_TRUE(settings->saveIfNeeded());
    // saveIfNeeded also returns true when there was nothing to write, so it is the file on disk
    // that proves the save.
    EXPECT_TRUE(settings->getFile().existsAsFile());
}

TEST(TestFrameSettings, RecordsTheNamesOfChangedControls)
{
    TestFrame frame;
    juce::Component control("savePreferenceDoneButton");
    frame.controlChanged(&control);
    // A null control is recorded too, as an empty name, so the list keeps one entry for either
    // call.
    frame.controlChanged(nullptr);
    EXPECT_EQ(frame.getControlChangedNames(), juce::StringArray({ "savePreferenceDoneButton", "" }));
}

// The framework ends the modal state of a component that stops showing (its
// window hidden, say) without a word to its owner, who then finds nothing
// left to end: the frame gives its controls back by itself.
TEST(PanelModalState, AModalStateTheFrameworkEndsGivesTheControlsBack)
{
    TestFrame frame;
    frame.setSize(800, 600);
    // isShowing needs a visible window above the component; without one, hiding the panel later
    // would change nothing the framework could notice.
    TestMainWindow window(frame);
    juce::Component panel, other;
    frame.addAndMakeVisible(panel);
    frame.addAndMakeVisible(other);
    panel.setBounds(10, 10, 100, 100);
    other.setBounds(200, 10, 100, 100);
    ASSERT_TRUE(panel.isShowing());

    frame.enterPanelModalState(&other, true);
    frame.enterPanelModalState(&panel, true);
    panel.setVisible(false);
    ASSERT_TRUE(testloop::runUntil([&] { return ! panel.isCurrentlyModal(false); }));
    // Gives the frame the chance to react to the ended state. Without this the next check could
    // pass merely because the frame had not got round to it yet.
    ASSERT_TRUE(testloop::runPostedMessages());
    EXPECT_TRUE(frame.areMainControlsDisabled()) << "another component is still modal";

    other.setVisible(false);
    // No exitPanelModalState is called in this test, so the controls can come back only through
    // the frame's own reaction, which takes some turns of the message loop.
    EXPECT_TRUE(testloop::runUntil([&] { return frame.areMainControlsEnabled(); }));
    EXPECT_FALSE(other.isCurrentlyModal(false));
    EXPECT_TRUE(frame.isPanelModal());
}
