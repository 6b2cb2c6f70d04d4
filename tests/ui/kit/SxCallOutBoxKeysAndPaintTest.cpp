/*
 * Tests a call-out box that surrounds a content component and belongs to a target rectangle in its
 * parent. Keys are handed straight to keyPressed, with no window or focus involved. Painting is
 * checked through snapshots, and a last test moves the box away from its target. A listener counts
 * dismissals, so that a repeated one would show.
 */
#include "ui/kit/SxCallOutBox.h"

#include "tests/support/TestFrame.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace
{
    struct DismissCounter : SxControlChangedCallback
    {
        void controlChanged(juce::Component*) override { ++calls; }
        int calls = 0;
    };

    struct CallOutKeysAndPaintTest : ::testing::Test
    {
        CallOutKeysAndPaintTest()
        {
            parent.setSize(600, 400);
            content.setSize(100, 60);
            box = std::make_unique<SxCallOutBox>(&content, juce::Rectangle<int>(280, 20, 40, 20), &parent, false);
            box->dismissListener = &counter;
        }

        TestFrame frame;
        juce::Component parent;
        juce::Component content;
        DismissCounter counter;
        // Declared last and therefore destroyed first: the box was given pointers to the content,
        // the parent and the counter, which have to be there as long as it is.
        std::unique_ptr<SxCallOutBox> box;
    };
}

TEST_F(CallOutKeysAndPaintTest, EscapeDismissesOnceAndOtherKeysPassOn)
{
    frame.enterPanelModalState(box.get(), false);
    ASSERT_TRUE(box->isCurrentlyModal(false));

    // Returning false leaves the key to other handlers, and such a key neither dismisses the box
    // nor reaches the listener.
    EXPECT_FALSE(box->keyPressed(juce::KeyPress('a')));
    EXPECT_FALSE(box->keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_FALSE(box->isDismissed());
    EXPECT_EQ(counter.calls, 0);

    EXPECT_TRUE(box->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_TRUE(box->isDismissed());
    EXPECT_FALSE(box->isCurrentlyModal(false));
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(counter.calls, 1);

    // A second Escape is still consumed, but the box is already dismissed and the listener is not
    // told again.
    EXPECT_TRUE(box->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_EQ(counter.calls, 1);
}

TEST_F(CallOutKeysAndPaintTest, FillsTheOutlineDarkGreyAndStrokesItWhite)
{
    const auto snapshot = box->createComponentSnapshot(box->getLocalBounds(), false);
    // The content's bounds are relative to the box, and the snapshot covers the box from its
    // origin, so they can be used as pixel positions.
    const auto contentArea = content.getBounds();

    // Inside the content area only the fill shows: grey level 0.23.
    const auto inside = snapshot.getPixelAt(contentArea.getCentreX(), contentArea.getCentreY());
    EXPECT_EQ(inside.getAlpha(), 255);
    EXPECT_NEAR(inside.getRed(), 59, 1);
    EXPECT_EQ(inside.getRed(), inside.getGreen());
    EXPECT_EQ(inside.getRed(), inside.getBlue());

    // On the outline, 4.5 px outside the content's left edge, the 2 px stroke
    // in white at 0.8 covers the pixel.
    const auto edge = snapshot.getPixelAt(contentArea.getX() - 5, contentArea.getCentreY());
    EXPECT_GT(edge.getRed(), 190);
    // The outline runs through the middle of this pixel, so the fill covers about half of it.
    // White at 0.8 on top gives 0.8 + 0.2 * 0.5 = 0.9, and 0.9 * 255 is about 230.
    EXPECT_NEAR(edge.getAlpha(), 230, 10);

    // Well outside the bubble nothing is drawn.
    EXPECT_EQ(snapshot.getPixelAt(1, 1).getAlpha(), 0);
}

TEST_F(CallOutKeysAndPaintTest, TheFillTakesTheBackgroundOpacityWithinZeroToOne)
{
    struct Case
    {
        float set, kept;
        int alpha;
    };
    // The order of the cases matters, since the box is shared by them: the value that is not a
    // number follows 0.5 and must leave it in place. Values outside the range are clamped, 2 to 1
    // and -1 to 0.
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    // A value that is not a number keeps the one before.
    for (const Case& k : { Case { 0.75f, 0.75f, 191 }, Case { 2.0f, 1.0f, 255 }, Case { 0.5f, 0.5f, 128 },
                           Case { notANumber, 0.5f, 128 }, Case { -1.0f, 0.0f, 0 } })
    {
        box->setBackgroundOpacity(k.set);
        EXPECT_EQ(box->getBackgroundOpacity(), k.kept) << k.set;
        const auto snapshot = box->createComponentSnapshot(box->getLocalBounds(), false);
        const auto inside = snapshot.getPixelAt(content.getBounds().getCentreX(), content.getBounds().getCentreY());
        EXPECT_NEAR(inside.getAlpha(), k.alpha, 1) << k.set;
        // A fully transparent pixel has no colour left to compare. At partial alpha the colour is
        // stored multiplied by it, and the rounding on the way back explains the tolerance of 2.
        if (k.alpha > 0)
        {
            EXPECT_NEAR(inside.getRed(), 59, 2) << k.set;
        }
    }
}

TEST_F(CallOutKeysAndPaintTest, FollowsItsTargetWhenMoved)
{
    const auto before = box->getBounds();
    box->setTopLeftPosition(0, 300);
    // The position is derived from the target, so a move from outside is undone at once.
    EXPECT_EQ(box->getBounds(), before);
}
