/*
 * Checks bounds given as text: four terms separated by commas for the left, top, right and bottom
 * edges of a component. Terms that name the parent or a sibling are worked out again when that
 * component changes, so the tests set a text, move or resize something else and see whether the
 * child follows. The text itself is stored and can be read back, even if it is malformed. An
 * animation or a new text ends the earlier tie.
 */
#include "ui/kit/SxBoundsExpression.h"

#include "ui/kit/EaseComponentAnimator.h"

#include <gtest/gtest.h>

namespace
{
    struct BoundsExpressionTest : ::testing::Test
    {
        BoundsExpressionTest()
        {
            parent.setSize(400, 300);
            parent.addAndMakeVisible(child);
        }

        // Declared before the child, so the child is destroyed first and leaves a parent that
        // still exists.
        juce::Component parent;
        juce::Component child;
    };
}

TEST_F(BoundsExpressionTest, ChildFollowsItsParentAndTheTextReadsBackExactly)
{
    const juce::String text("0, 0, left + parent.width, top + 30");
    setBoundsFromExpression(&child, text);
    EXPECT_EQ(child.getBounds(), juce::Rectangle<int>(0, 0, 400, 30));

    parent.setSize(600, 300);
    EXPECT_EQ(child.getBounds(), juce::Rectangle<int>(0, 0, 600, 30));
    EXPECT_EQ(getBoundsExpression(&child), text);
}

TEST_F(BoundsExpressionTest, AfterAnimateComponentAParentResizeNoLongerMovesTheChild)
{
    setBoundsFromExpression(&child, "0, 0, left + parent.width, top + 30");
    EaseComponentAnimator animator;
    animator.animateComponent(&child, { 0, 40, 400, 30 }, 1.0f, 100, false, 0.5, 0.5, 3);
    // Passing true moves the child to its target at once, which spares the test the wait for the
    // 100 ms animation. Had the expression survived, the resize below would put the child back at
    // 0, 0 with a width of 600.
    animator.cancelAllAnimations(true);
    ASSERT_EQ(child.getBounds(), juce::Rectangle<int>(0, 40, 400, 30));

    parent.setSize(600, 300);
    EXPECT_EQ(child.getBounds(), juce::Rectangle<int>(0, 40, 400, 30));
}

TEST_F(BoundsExpressionTest, TermsReferToSiblingsByComponentId)
{
    juce::Component strip;
    strip.setComponentID("presetControlComponent");
    parent.addAndMakeVisible(strip);
    strip.setBounds(0, 200, 400, 100);

    // The third term makes the child 100 wide, so its left edge is 400 / 2 - 100 / 2 = 150. The
    // bottom edge is the strip's top at 200, which leaves a height of 200 - 10 = 190, and 140 once
    // the strip moves up to 150.
    setBoundsFromExpression(&child, "(parent.width / 2) - (width / 2), 10, left + 100, presetControlComponent.top");
    EXPECT_EQ(child.getBounds(), juce::Rectangle<int>(150, 10, 100, 190));

    strip.setTopLeftPosition(0, 150);
    EXPECT_EQ(child.getBounds(), juce::Rectangle<int>(150, 10, 100, 140));
    parent.removeChildComponent(&strip);
}

TEST_F(BoundsExpressionTest, ConstantTextPlacesTheComponentOnce)
{
    setBoundsFromExpression(&child, "5, 6, 105, 56");
    // The last two numbers are edges and not a size: 105 - 5 = 100 and 56 - 6 = 50.
    EXPECT_EQ(child.getBounds(), juce::Rectangle<int>(5, 6, 100, 50));
    parent.setSize(100, 100);
    EXPECT_EQ(child.getBounds(), juce::Rectangle<int>(5, 6, 100, 50));
}

TEST_F(BoundsExpressionTest, MalformedTextIsKeptButLeavesTheBoundsAlone)
{
    const char* const malformed[] = {
        "",
        "0, 0, left + parent.width",             // three terms
        "0, 0, left + parent.width, top + 30, 9", // five terms
        "0, 0, left + parent.width, top + 30,",   // a trailing empty term
        "0, , left + 10, top + 10",               // an empty term
        "0, 0, left + (parent.width, top + 30",   // unbalanced bracket
        "0, 0, left +, top + 30",                 // a dangling operator
        "0, 0, left + 10, nothing at all",        // a term that is not one expression
    };

    for (const char* text : malformed)
    {
        parent.setSize(400, 300);
        // A valid expression is set anew in each round, so every malformed text meets a child that
        // is still tied to its parent. The right edge is 10 + 400 - 20 = 390, which gives a width
        // of 380.
        setBoundsFromExpression(&child, "10, 20, left + parent.width - 20, top + 30");
        ASSERT_EQ(child.getBounds(), juce::Rectangle<int>(10, 20, 380, 30));

        setBoundsFromExpression(&child, text);
        EXPECT_EQ(getBoundsExpression(&child), juce::String(text)) << text;
        EXPECT_EQ(child.getBounds(), juce::Rectangle<int>(10, 20, 380, 30)) << text;
        // The earlier expression no longer applies either.
        parent.setSize(500, 300);
        // If the earlier expression were still at work, the wider parent would give 10 + 500 - 20
        // = 490 as the right edge and a width of 480.
        EXPECT_EQ(child.getBounds(), juce::Rectangle<int>(10, 20, 380, 30)) << text;
        EXPECT_FALSE(isValidBoundsExpression(text)) << text;
    }
}

TEST_F(BoundsExpressionTest, FunctionCallCommasDoNotSplitTerms)
{
    // The comma inside the brackets belongs to max; split there, the text would have five terms
    // and be rejected.
    EXPECT_TRUE(isValidBoundsExpression("max (0, parent.width - 10), 0, left + 5, top + 5"));
}

TEST_F(BoundsExpressionTest, UnknownSiblingResolvesWithoutCrashing)
{
    setBoundsFromExpression(&child, "0, missingComponent.bottom, left + 50, top + 20");
    EXPECT_EQ(getBoundsExpression(&child), "0, missingComponent.bottom, left + 50, top + 20");
    // The width depends on the first and third terms alone, which do not mention the missing
    // sibling. Where the top edge ends up is left open.
    EXPECT_EQ(child.getWidth(), 50);
}

TEST_F(BoundsExpressionTest, NullComponentIsIgnored)
{
    setBoundsFromExpression(nullptr, "0, 0, 10, 10");
    EXPECT_TRUE(getBoundsExpression(nullptr).isEmpty());
    EXPECT_TRUE(getBoundsExpression(&child).isEmpty());
}
