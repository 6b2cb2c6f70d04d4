// The registered frame as the panels and wizards see it: asked again on every
// call, and without a frame it answers null or false and leaves modal states
// to the caller.
#include "extras/wizards/RegisteredWizardFrame.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestFrame.h"

#include <gtest/gtest.h>

#include <memory>

TEST(RegisteredWizardFrame, FollowsTheFrameThatIsRegisteredAtEachCall)
{
    TemporaryHome home;
    // Fetched once and used to the end: the same reference must follow frames that come and go.
    auto& frame = RegisteredWizardFrame::get();
    juce::Component box("box");
    EXPECT_EQ(frame.getPopupParent(), nullptr);
    EXPECT_EQ(frame.getEffectControlComponent(), nullptr);
    EXPECT_EQ(frame.getMainSettings(), nullptr);
    frame.enterPanelModalState(&box, false);
    EXPECT_FALSE(box.isCurrentlyModal(false));
    EXPECT_FALSE(frame.exitPanelModalState(&box)) << "no frame ends the state";
    // A path that need not exist, as the frame is asked about the name.
    const juce::StringArray files { "/nonexistent/photo.jpg" };
    EXPECT_EQ(frame.getCanvasComponent(), nullptr);
    EXPECT_FALSE(frame.isInterestedInDroppedFiles(files));
    EXPECT_FALSE(frame.openWebAddress("https://example.org/"));
    // These two return nothing, so the check is that they can be called while no frame is
    // registered.
    frame.openDroppedFiles(files);
    frame.openProductInfoPage();

    // Constructing a TestFrame is enough to register it, and destroying it below takes the
    // registration away again.
    auto testFrame = std::make_unique<TestFrame>();
    EXPECT_EQ(frame.getPopupParent(), &testFrame->getPopupParent());
    EXPECT_EQ(frame.getEffectControlComponent(), testFrame->getEffectControlComponent());
    EXPECT_EQ(frame.getMainSettings(), testFrame->getMainSettings());
    // The box was never modal, yet the answer is true: it says that a frame took the call, not
    // that a modal state ended.
    EXPECT_TRUE(frame.exitPanelModalState(&box));
    EXPECT_EQ(frame.getCanvasComponent(), testFrame->getCanvasComponent());
    // Compared with the frame's own answer, so the test holds whichever files that frame accepts.
    EXPECT_EQ(frame.isInterestedInDroppedFiles(files), testFrame->isInterestedInDroppedFiles(files));
    EXPECT_FALSE(frame.openWebAddress("file:///etc/passwd")) << "the frame refuses what it refuses";

    testFrame.reset();
    EXPECT_EQ(frame.getPopupParent(), nullptr);
    EXPECT_FALSE(frame.exitPanelModalState(&box));
    EXPECT_EQ(frame.getCanvasComponent(), nullptr);
}
