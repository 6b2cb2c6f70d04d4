// The frame's key presses with a photo open: the effect layer sees a key
// before the tool, the space bar is the frame's, and nothing passes while a
// modal component is up.
#include "FrameLayoutTestSupport.h"

#include "layers/effect/TessarynEffect.h"
#include "ui/kit/SxTool.h"

#include <gtest/gtest.h>

namespace
{
    class FrameKeysTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            savedBrushSize = TessarynEffect::brushSize;
            frame = std::make_unique<frametest::LayoutFrame>();
            frame->buildInterface();
            ASSERT_TRUE(frame->openTestPhoto(home.getHome()));
            ASSERT_TRUE(frame->getLayout().areControlsEnabled());
        }

        void TearDown() override
        {
            frame.reset();
            TessarynEffect::brushSize = savedBrushSize;
        }

        // The effect's restore brush, made current by its key.
        SxTool* selectBrush()
        {
            frame->keyPressed(juce::KeyPress('b'));
            auto* tool = frame->getTools().getCurrentTool();
            return tool != frame->getPanButton() ? tool : nullptr;
        }

        static juce::KeyPress closingBracket() { return juce::KeyPress(']', juce::ModifierKeys(), ']'); }

        TemporaryHome home;
        std::unique_ptr<frametest::LayoutFrame> frame;
        float savedBrushSize = 0.0f;
    };
}

TEST_F(FrameKeysTest, KeysReachTheEffectFirstAndNothingWhileAModalComponentIsUp)
{
    auto* brush = selectBrush();
    ASSERT_NE(brush, nullptr);
    const float size = TessarynEffect::brushSize;
    const int snapshot = frame->getUndo().getUndoHistory().getCurrentIndex();

    // ']' is the effect's: the brush grows and the change is an undo step.
    EXPECT_TRUE(frame->keyPressed(closingBracket()));
    EXPECT_GT(TessarynEffect::brushSize, size);
    EXPECT_EQ(frame->getUndo().getUndoHistory().getCurrentIndex(), snapshot + 1);
    EXPECT_EQ(frame->getTools().getCurrentTool(), brush);
    // The space bar is used up by the frame, whatever the tool.
    EXPECT_TRUE(frame->keyPressed(juce::KeyPress(juce::KeyPress::spaceKey)));

    // A modal component takes the keys: the effect does not see them.
    juce::Component modal;
    modal.setSize(50, 50);
    frame->addAndMakeVisible(modal);
    modal.enterModalState(false);
    const float grown = TessarynEffect::brushSize;
    EXPECT_FALSE(frame->keyPressed(closingBracket()));
    EXPECT_FALSE(frame->keyPressed(juce::KeyPress(juce::KeyPress::spaceKey)));
    EXPECT_FALSE(frame->keyStateChanged(true));
    EXPECT_FLOAT_EQ(TessarynEffect::brushSize, grown);
    EXPECT_EQ(frame->getTools().getCurrentTool(), brush);
    modal.exitModalState(0);
    frame->removeChildComponent(&modal);

    EXPECT_TRUE(frame->keyPressed(closingBracket()));
    EXPECT_GT(TessarynEffect::brushSize, grown);
}

TEST(FrameKeysWithoutPhotoTest, KeysAreNotUsedWithoutAnImage)
{
    TemporaryHome home;
    frametest::LayoutFrame frame;
    frame.buildInterface();
    EXPECT_FALSE(frame.keyPressed(juce::KeyPress(juce::KeyPress::spaceKey)));
    EXPECT_FALSE(frame.keyPressed(juce::KeyPress(']', juce::ModifierKeys(), ']')));
}
