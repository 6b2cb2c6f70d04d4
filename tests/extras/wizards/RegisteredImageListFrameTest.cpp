// The registered frame as the image lists see it: asked again on every call,
// and without a frame it answers null and leaves modal states to the caller.
#include "extras/wizards/RegisteredImageListFrame.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestFrame.h"

#include <gtest/gtest.h>

#include <memory>

TEST(RegisteredImageListFrame, FollowsTheFrameThatIsRegisteredAtEachCall)
{
    TemporaryHome home;
    auto& frame = RegisteredImageListFrame::get();
    juce::Component box("box");
    EXPECT_EQ(frame.getPopupParent(), nullptr);
    EXPECT_EQ(frame.getEffectControlComponent(), nullptr);
    EXPECT_EQ(frame.getMainSettings(), nullptr);
    frame.enterPanelModalState(&box, false);
    EXPECT_FALSE(box.isCurrentlyModal(false));
    EXPECT_FALSE(frame.exitPanelModalState(&box)) << "no frame ends the state";

    auto testFrame = std::make_unique<TestFrame>();
    EXPECT_EQ(frame.getPopupParent(), &testFrame->getPopupParent());
    EXPECT_EQ(frame.getEffectControlComponent(), testFrame->getEffectControlComponent());
    EXPECT_EQ(frame.getMainSettings(), testFrame->getMainSettings());
    EXPECT_TRUE(frame.exitPanelModalState(&box));

    testFrame.reset();
    EXPECT_EQ(frame.getPopupParent(), nullptr);
    EXPECT_FALSE(frame.exitPanelModalState(&box));
}
