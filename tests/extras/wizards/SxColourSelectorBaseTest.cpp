// The program's colour selector: when it broadcasts, how alpha is forced,
// and its fixed layout with the colour space.
#include "extras/wizards/SxColourSelectorBase.h"

#include "tests/support/MessageLoopWait.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestFrame.h"
#include "tests/support/TestPeerMouse.h"

#include <gtest/gtest.h>

namespace
{
// A change broadcaster merges messages that are still waiting, so this counts deliveries and not
// single colour changes. The tests therefore deliver after each step they want to count.
struct CountingChangeListener : juce::ChangeListener
{
    void changeListenerCallback(juce::ChangeBroadcaster*) override { ++changes; }
    int changes = 0;
};

// The alpha channel is left out on purpose, so a selector made with these parts forces its colours
// to be opaque.
constexpr int allParts = SxColourSelectorBase::showColourAtTop | SxColourSelectorBase::showSliders
                         | SxColourSelectorBase::showColourSpace;

struct ColourSelectorWindowTest : ::testing::Test
{
    ColourSelectorWindowTest()
    {
        frame.getEffectControlComponent()->addAndMakeVisible(selector);
        selector.setBounds(0, 60, 246, 200);
        selector.addChangeListener(&listener);
    }
    // The listener is declared after the selector and so is destroyed before it. It has to be
    // taken off here, while both still exist.
    ~ColourSelectorWindowTest() override { selector.removeChangeListener(&listener); }

    // Pending broadcasts are delivered at once, without running the message
    // loop: in the middle of a drag the loop would also take the shared X
    // server's pointer events, which end the drag.
    int changesSoFar()
    {
        selector.dispatchPendingMessages();
        return listener.changes;
    }
    // Four moves of (20, 15) lead from (20, 20) to (100, 80). The button is left pressed, so the
    // test decides when to release. Each entry in stepChanges is the running total after a move,
    // not the number of that move alone.
    void dragAcrossColourSpace()
    {
        auto& space = *selector.getColourSpace();
        mouse.press(space, { 20.0f, 20.0f });
        for (int i = 1; i <= 4; ++i)
        {
            mouse.dragTo(space, { 20.0f + 20.0f * (float) i, 20.0f + 15.0f * (float) i });
            stepChanges.push_back(changesSoFar());
        }
    }

    TemporaryHome home;
    TestFrame frame;
    TestMainWindow window { frame };
    TestPeerMouse mouse { window };
    SxColourSelectorBase selector { allParts, 4, 4 };
    CountingChangeListener listener;
    std::vector<int> stepChanges;
};
}

TEST(SxColourSelectorBaseTest, TheSameColourBroadcastsNothingAndAlphaIsForcedWithoutItsSlider)
{
    SxColourSelectorBase selector(allParts, 4, 4);
    CountingChangeListener listener;
    selector.addChangeListener(&listener);
    EXPECT_EQ(selector.getCurrentColour(), juce::Colours::white);

    // White is already the colour, so nothing is sent even though a notification is asked for.
    selector.setCurrentColour(juce::Colours::white, true);
    EXPECT_TRUE(testloop::runPostedMessages());
    EXPECT_EQ(listener.changes, 0);

    selector.setCurrentColour(juce::Colour::fromRGBA(10, 20, 30, 128), false);
    EXPECT_EQ(selector.getCurrentColour(), juce::Colour::fromRGBA(10, 20, 30, 255));
    EXPECT_TRUE(testloop::runPostedMessages());
    EXPECT_EQ(listener.changes, 0);
    // Alpha is forced to 255 before the colours are compared. That makes this equal to the colour
    // set above, and the request to notify has no effect.
    selector.setCurrentColour(juce::Colour::fromRGBA(10, 20, 30, 200), true);
    EXPECT_TRUE(testloop::runPostedMessages());
    EXPECT_EQ(listener.changes, 0) << "the same colour once alpha is forced";
    selector.setCurrentColour(juce::Colour(11, 20, 30), true);
    EXPECT_TRUE(testloop::runPostedMessages());
    EXPECT_EQ(listener.changes, 1);
    EXPECT_EQ(selector.getSlider(0)->getValue(), 11.0);

    // With the alpha part on, 128 is kept. The alpha slider exists in both selectors and is merely
    // hidden in the first, so asking for slider 3 is valid there too.
    SxColourSelectorBase withAlpha(allParts | SxColourSelectorBase::showAlphaChannel, 4, 4);
    withAlpha.setCurrentColour(juce::Colour::fromRGBA(10, 20, 30, 128), false);
    EXPECT_EQ(withAlpha.getCurrentColour().getAlpha(), 128);
    EXPECT_TRUE(withAlpha.getSlider(3)->isVisible());
    EXPECT_FALSE(selector.getSlider(3)->isVisible());
    selector.removeChangeListener(&listener);
}

TEST(SxColourSelectorBaseTest, TheColourSpaceFixesTheLayout)
{
    SxColourSelectorBase selector(SxColourSelectorBase::showColourAtTop | SxColourSelectorBase::showColourSpace, 4, 4);
    selector.setSize(236, 200);
    // In a width of 236 the hue strip takes the last 40 px from x 196. The colour space runs from
    // 35 to 188, which leaves a gap of 8. The preview is 144 high and centred in the 158 with 7 px
    // above and below.
    EXPECT_EQ(selector.getColourSpace()->getBounds(), juce::Rectangle<int>(35, 0, 153, 158));
    EXPECT_EQ(selector.getHueSelector()->getBounds(), juce::Rectangle<int>(236 - 40, 0, 40, 158));
    EXPECT_EQ(selector.getPreviewArea(), juce::Rectangle<int>(0, 7, 30, 144));
    // Without the slider part no sliders are made at all, so the getter gives null and callers
    // have to check.
    EXPECT_EQ(selector.getSlider(0), nullptr);

    // The preview shows the colour; the rest of the ground is the dark grey.
    selector.setCurrentColour(juce::Colour(200, 30, 40), false);
    juce::Image image(juce::Image::ARGB, 236, 200, true, juce::SoftwareImageType());
    {
        // The inner block ends the graphics context before the pixels are read.
        juce::Graphics g(image);
        selector.paintEntireComponent(g, false);
    }
    // (15, 70) lies inside the preview area; y 190 lies below the 158 px that the parts take up,
    // where only the ground is painted.
    EXPECT_EQ(image.getPixelAt(15, 70), juce::Colour(200, 30, 40));
    EXPECT_EQ(image.getPixelAt(15, 190), SxColourSelectorBase::backgroundColour);
}

TEST_F(ColourSelectorWindowTest, ADragBroadcastsOnceAtRelease)
{
    dragAcrossColourSpace();
    EXPECT_EQ(stepChanges, std::vector<int>({ 0, 0, 0, 0 }));
    // The colour did move during the drag, so the zeros above mean that the broadcast was held
    // back.
    EXPECT_NE(selector.getCurrentColour(), juce::Colours::white);
    mouse.release(*selector.getColourSpace(), { 100.0f, 80.0f });
    EXPECT_EQ(changesSoFar(), 1);

    // The hue strip likewise.
    auto& hue = *selector.getHueSelector();
    // The total goes on from the 1 of the first drag: it stays there while the hue is dragged and
    // becomes 2 at release.
    mouse.press(hue, { 20.0f, 30.0f });
    mouse.dragTo(hue, { 20.0f, 60.0f });
    EXPECT_EQ(changesSoFar(), 1);
    mouse.release(hue, { 20.0f, 60.0f });
    EXPECT_EQ(changesSoFar(), 2);
}

TEST_F(ColourSelectorWindowTest, AlwaysNotifyBroadcastsEveryStep)
{
    selector.alwaysNotify = true;
    dragAcrossColourSpace();
    // The first count is read after the press and the first move, so whatever the press changed is
    // delivered along with that move.
    EXPECT_EQ(stepChanges, std::vector<int>({ 1, 2, 3, 4 }));
    // The release is at (100, 80), where the last move already was. The fifth broadcast comes from
    // letting go, not from a new position.
    mouse.release(*selector.getColourSpace(), { 100.0f, 80.0f });
    EXPECT_EQ(changesSoFar(), 5);
}
