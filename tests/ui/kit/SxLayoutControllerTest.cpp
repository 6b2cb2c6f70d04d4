/*
 * Checks a column layout by worked numbers: controls are listed in a controller, which stacks them
 * by row gap, top margin and extra space per control, and a scrolling component is sized around
 * the result. Direct layout, height measuring and animated stacking are compared on the same three
 * row column. Animations run through deferred calls, which the tests fire by hand in order instead
 * of waiting for timers. Further tests cover the control list itself: inserting, removing,
 * clearing, finding by name, and controls deleted while still listed.
 */
#include "ui/kit/SxLayoutComponent.h"
#include "ui/kit/SxLayoutController.h"

#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxSlider.h"

#include <gtest/gtest.h>

namespace
{
    // Returns a bare pointer that the caller has to hand on. The width of 120 differs from the
    // column widths used here, so a row that was stretched can be told from one that was merely
    // moved.
    juce::Component* makeControl(const juce::String& name, int height)
    {
        auto* c = new juce::Component(name);
        c->setSize(120, height);
        return c;
    }

    // Row gap 10, top margin 10; A (30 high), B (0 high, 5 above, 7 below), C (20 high).
    struct WorkedColumn : ::testing::Test
    {
        WorkedColumn()
        {
            controller.topMargin = 10;
            controller.setSize(300, 600);
            a = makeControl("A", 30);
            b = makeControl("B", 0);
            c = makeControl("C", 20);
            controller.addControl(a, false);
            controller.addControl(b, false);
            controller.addControl(c, false);
            // Extra space is kept per control, not per position, and is given after the control
            // has been listed.
            controller.setSpaceAbove(b, 5);
            controller.setSpaceBelow(b, 7);
        }

        SxLayoutController controller { 10 };
        juce::Component* a = nullptr;
        juce::Component* b = nullptr;
        juce::Component* c = nullptr;
    };

    // Counts through a reference, so several controls can share one counter and the total can be
    // read after a control is gone. The counter has to outlive them.
    struct RecordingUpdate : juce::Component, SxUpdateComponent
    {
        explicit RecordingUpdate(int& counter) : calls(counter) { setSize(100, 20); }
        void updateComponent() override { ++calls; }
        int& calls;
    };
}

TEST_F(WorkedColumn, RelayoutStacksWithSpacingAndGivesZeroHeightRowsTheirHeight)
{
    controller.relayout();
    // A starts at the top margin and ends at 10 + 30 = 40. The gap of 10 and the 5 above put B at
    // 55. B came with height 0 and is given 45, so it ends at 100, and 7 below plus the gap put C
    // at 117. The total is 117 + 20 = 137, with no gap after the last row.
    EXPECT_EQ(a->getBounds(), juce::Rectangle<int>(0, 10, 300, 30));
    EXPECT_EQ(b->getBounds(), juce::Rectangle<int>(0, 55, 300, 45));
    EXPECT_EQ(c->getBounds(), juce::Rectangle<int>(0, 117, 300, 20));
    EXPECT_EQ(controller.getTotalHeight(), 137);
    // Top and height are stored as plain numbers and the width as a term of the parent, so a row
    // follows a change of the column width but not one of its own height.
    EXPECT_EQ(getBoundsExpression(c), "0, 117, left + parent.width, top + 20");
    EXPECT_EQ(a->getParentComponent(), &controller);

    controller.measureHeight(true);
    EXPECT_EQ(controller.getTotalHeight(), 137);
}

TEST_F(WorkedColumn, AnimatedPassCountsSpaceAndGapAfterTheLastControlToo)
{
    controller.relayout();
    controller.animatedStackingPass(0, 9);
    // The same column as 137 above, plus the row gap of 10 after C, which this pass also counts. C
    // itself does not move.
    EXPECT_EQ(controller.getTotalHeight(), 147);
    EXPECT_EQ(c->getY(), 117);
}

TEST_F(WorkedColumn, InvisibleRowIsPlacedButTakesNoRoom)
{
    // Alpha 0 is what makes a row invisible to the layout. B is still placed at 55, but neither
    // its height nor its spacing counts, so C moves up to 10 + 30 + 10 = 50 and the total is 50 +
    // 20 = 70.
    b->setAlpha(0.0f);
    controller.relayout();
    EXPECT_EQ(b->getY(), 55);
    EXPECT_EQ(c->getY(), 50);
    EXPECT_EQ(controller.getTotalHeight(), 70);
}

TEST_F(WorkedColumn, PendingHidesAreSkippedByTheMeasure)
{
    controller.relayout();
    controller.requestVisibility(c, false);
    ASSERT_TRUE(controller.isPendingHide(c));
    controller.measureHeight(true);
    // C is left out, but the gap after B is still counted, which gives 117. Measured with false,
    // the pending hide is ignored and the total is 137 again.
    EXPECT_EQ(controller.getTotalHeight(), 10 + 30 + 10 + 5 + 45 + 7 + 10);
    controller.measureHeight(false);
    EXPECT_EQ(controller.getTotalHeight(), 137);
}

TEST(SxLayoutControllerTest, NestedColumnIsMeasuredByItsControllerTotal)
{
    SxLayoutController outer(10);
    outer.setSize(300, 600);
    auto* nested = new SxLayoutComponent(true, false);
    nested->setSize(300, 77);
    outer.addControl(nested, false);

    outer.measureHeight(true);
    EXPECT_EQ(outer.getTotalHeight(), 77) << "an empty nested column counts its own height";

    // The nested column needs its width and a finished layout before the outer one measures it.
    nested->getController()->setSize(300, 100);
    nested->addControl(makeControl("inner", 40), false);
    nested->finishLayout();
    outer.measureHeight(true);
    // What counts is the total of the nested controller, its top margin of 10 plus the row of 40,
    // and no longer the 77 set as the component's own height.
    EXPECT_EQ(outer.getTotalHeight(), 10 + 40);
    outer.relayout();
}

TEST(SxLayoutControllerTest, KeepMarkedControlKeepsItsHorizontalTermsAndGetsTheNewTop)
{
    struct Case
    {
        const char* expression;
        const char* expected;
        juce::Rectangle<int> bounds;
    };
    // The new top of 57 replaces the second term alone. The other terms keep the blank they had
    // after the comma and get another when joined, hence the double blanks in the expected text.
    const Case cases[] = {
        { "10, 0, left + 100, top + 20", "10, 57,  left + 100,  top + 20", { 10, 57, 100, 20 } },
        // Does not split into four parts: only moved to (0, y).
        { "10, 0, left + 100", "10, 0, left + 100", { 0, 57, 120, 25 } },
        { "1, 2, 3, 4, 5", "1, 2, 3, 4, 5", { 0, 57, 120, 25 } },
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(testCase.expression);
        SxLayoutController controller(10);
        controller.setSize(300, 400);
        // With one control in the list, the top margin is also its top.
        controller.topMargin = 57;
        auto* control = makeControl("K", 25);
        controller.addChildComponent(control);
        setBoundsFromExpression(control, testCase.expression);
        // Gives a known size after the expression was set. The two cases that do not split into
        // four parts still have this 120 x 25 after the layout.
        control->setBounds(0, 0, 120, 25);
        controller.addControl(control, true);
        controller.relayout();
        EXPECT_EQ(getBoundsExpression(control), testCase.expected);
        EXPECT_EQ(control->getBounds(), testCase.bounds);
    }
}

TEST(SxLayoutControllerTest, PairsAndTriplesGetTheirRowExpressions)
{
    SxLayoutController controller(10);
    controller.setSize(300, 400);
    auto* left = makeControl("L", 30);
    auto* right = makeControl("R", 24);
    controller.addControlPair(left, right, false);
    auto* t1 = makeControl("T1", 34);
    auto* t2 = makeControl("T2", 34);
    auto* t3 = makeControl("T3", 34);
    controller.addControlTriple(t1, t2, t3, false);
    controller.relayout();

    // In a width of 300 the left control is 150 - 5 = 145 wide and the right one starts at 150 + 5
    // = 155, which leaves 10 between them. Heights are kept, and the row around them takes the
    // larger, 30.
    EXPECT_EQ(getBoundsExpression(left), "0, 0, left + (parent.width/2) - 5, top + 30");
    EXPECT_EQ(getBoundsExpression(right), "(parent.width/2) + 5, 0, left + parent.width - left, top + 24");
    EXPECT_EQ(left->getBounds(), juce::Rectangle<int>(0, 0, 145, 30));
    EXPECT_EQ(right->getX() - left->getRight(), 10);
    auto* pairRow = left->getParentComponent();
    ASSERT_NE(dynamic_cast<SxLayoutControllerCombinedComponent*>(pairRow), nullptr);
    EXPECT_EQ(pairRow->getBounds(), juce::Rectangle<int>(0, 0, 300, 30));

    // At width 300 these terms give 300 - 200 + 5 = 105 for the first control, a start at 105 and
    // a width of 95 for the second, and 200 with a width of 100 for the third. The text is
    // compared exactly, down to the tab in the second one.
    EXPECT_EQ(getBoundsExpression(t1), "0, 10, left + parent.width - (parent.width / 3 * 2) + 5, top + 34");
    EXPECT_EQ(getBoundsExpression(t2),
              "5 + (parent.width / 3), 10, left + parent.width - 5 - (parent.width / 3 * 2), top +\t34");
    EXPECT_EQ(getBoundsExpression(t3), "(parent.width / 3 * 2), 10, left + parent.width - (parent.width / 3 * 2), top + 34");
    // The pair row is 30 high and the gap 10, so the triple row starts at 40. The top of 10 in the
    // expressions above is counted inside that row.
    EXPECT_EQ(t1->getParentComponent()->getY(), 40);
}

TEST(SxLayoutControllerTest, InsertOperationsFollowTheAnchorRules)
{
    struct Case
    {
        int anchorIndex; // -1: an anchor that is not listed
        bool before;
        int expectedIndex;
    };
    // An anchor that is not listed does not fail: the new control goes to the end, index 4 after
    // four controls, for both operations.
    const Case cases[] = {
        { 0, true, 0 }, { 1, true, 0 }, { 2, true, 2 }, { 3, true, 3 }, { -1, true, 4 },
        { 0, false, 1 }, { 3, false, 4 }, { -1, false, 4 },
    };
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE(juce::String(testCase.anchorIndex) + (testCase.before ? " before" : " after"));
        SxLayoutController controller(10);
        // Declared after the controller, so the controls are destroyed while the controller still
        // exists.
        juce::OwnedArray<juce::Component> owned;
        for (int i = 0; i < 4; ++i)
            controller.addControl(owned.add(makeControl("c" + juce::String(i), 10)), false);
        juce::Component stranger;
        auto* anchor = testCase.anchorIndex < 0 ? &stranger : owned[testCase.anchorIndex];
        auto* added = owned.add(makeControl("new", 10));
        if (testCase.before)
            controller.insertControlBefore(added, anchor, false);
        else
            controller.insertControlAfter(added, anchor, false);
        EXPECT_EQ(controller.getControls().indexOf(added), testCase.expectedIndex);
        EXPECT_EQ(controller.getNumControls(), 5);
    }
}

TEST(SxLayoutControllerTest, RemoveTakesEveryOccurrenceAndDeletesNothing)
{
    SxLayoutController controller(10);
    juce::Component a("a"), b("b");
    controller.addControl(&a, false);
    controller.addControl(&b, false);
    // Lists the same control a second time on purpose. One call to remove it has to take both
    // entries and leave just b.
    controller.addControl(&a, false);
    controller.removeControl(&a);
    EXPECT_EQ(controller.getControls(), juce::Array<juce::Component*>({ &b }));
    juce::Component stranger;
    // Removing a control that was never listed changes nothing.
    controller.removeControl(&stranger);
    EXPECT_EQ(controller.getNumControls(), 1);
    EXPECT_EQ(a.getName(), "a");
}

TEST(SxLayoutControllerTest, ClearEmptiesListAndSpacingButLiveControlsKeepTheirKeepMark)
{
    SxLayoutController controller(10);
    juce::Component kept("kept"), plain("plain");
    controller.addControl(&kept, true);
    controller.addControl(&plain, false);
    controller.setSpaceAbove(&kept, 4);
    controller.setSpaceBelow(&plain, 6);
    controller.clearControls();
    EXPECT_EQ(controller.getNumControls(), 0);
    EXPECT_EQ(controller.getSpaceAbove(&kept), 0);
    EXPECT_EQ(controller.getSpaceBelow(&plain), 0);

    // Both are added again with false, so a keep mark found now can only come from the first
    // round. The mark survives clearing, while the spacing does not.
    controller.addControl(&kept, false);
    controller.addControl(&plain, false);
    EXPECT_TRUE(controller.isKeepMarked(&kept));
    EXPECT_FALSE(controller.isKeepMarked(&plain));
}

TEST(SxLayoutControllerTest, MarksBelongToTheControlNotToAnAddressSlot)
{
    SxLayoutController controller(10);
    // A new component may well be given the address of the one just freed. Data looked up by bare
    // address would then pass from the old control to the new one; repeating the round makes such
    // a reuse likely to happen.
    for (int i = 0; i < 50; ++i)
    {
        auto marked = std::make_unique<juce::Component>();
        controller.addControl(marked.get(), true);
        controller.setSpaceAbove(marked.get(), 9);
        controller.clearControls();
        marked.reset();
        auto fresh = std::make_unique<juce::Component>();
        controller.addControl(fresh.get(), false);
        ASSERT_FALSE(controller.isKeepMarked(fresh.get()));
        ASSERT_EQ(controller.getSpaceAbove(fresh.get()), 0);
        controller.clearControls();
    }
}

TEST(SxLayoutControllerTest, DeletedControlDropsOutOfTheList)
{
    SxLayoutController controller(10);
    controller.setSize(300, 400);
    auto* doomed = makeControl("doomed", 20);
    auto* survivor = makeControl("survivor", 20);
    controller.addControl(doomed, false);
    controller.addControl(survivor, false);
    controller.relayout();
    // Deletes a control that is still listed. The controller has to drop the entry by itself, or
    // the next layout would use a dangling pointer.
    delete doomed;
    EXPECT_EQ(controller.getNumControls(), 1);
    EXPECT_EQ(controller.findControlByName("doomed"), nullptr);
    controller.relayout();
    // The survivor moves up to the top, which is 0 because no top margin was set.
    EXPECT_EQ(survivor->getY(), 0);
    // The list must also be fit for use as an anchor lookup after the deletion, not just for
    // layout.
    controller.insertControlAfter(makeControl("after", 5), survivor, false);
    EXPECT_EQ(controller.getNumControls(), 2);
    controller.relayout();
}

TEST(SxLayoutControllerTest, FindOperationsAnswerByComponentName)
{
    SxLayoutController controller(10);
    juce::Component first("Radius"), second("Radius"), other("Amount");
    controller.addControl(&first, false);
    controller.addControl(&second, false);
    controller.addControl(&other, false);
    // Two controls share this name, and the one listed first is returned.
    EXPECT_EQ(controller.findControlByName("Radius"), &first);
    EXPECT_EQ(controller.findControlByName("Amount"), &other);
    EXPECT_EQ(controller.findControlByName("Nope"), nullptr);
    EXPECT_EQ(controller.findSliderByName("Radius"), nullptr) << "plain components are not sliders";
    controller.clearControls();
}

TEST(SxLayoutControllerTest, FindSliderByNameSkipsControlsThatAreNoSliders)
{
    SxLayoutController controller(10);
    // Listed before the slider of the same name, so the slider search has to go on past a match
    // that is no slider. The search for any control stops at this one.
    auto* plain = new juce::Component("Detail");
    auto* slider = new SxSlider("Detail");
    auto* label = new SxLabelSlider("Lighten", nullptr, "Lighten", false);
    controller.addControl(plain, false);
    controller.addControl(slider, false);
    controller.addControl(label, false);
    controller.relayout();

    EXPECT_EQ(controller.findSliderByName("Detail"), slider) << "the first control of that name that is a slider";
    EXPECT_EQ(controller.findControlByName("Detail"), plain);
    // A labelled slider counts as a slider as well, and is returned as the listed control itself.
    EXPECT_EQ(controller.findSliderByName("Lighten"), label);
    EXPECT_EQ(controller.findSliderByName("Contrast"), nullptr);
}

//==============================================================================
namespace
{
    // Starts from a finished layout with the rows at 10, 55 and 117, so movements have a known
    // origin. A step is named by a pointer to one of the controller's deferred calls, which lets a
    // test ask whether it is pending and run it without waiting.
    struct AnimatedColumn : WorkedColumn
    {
        AnimatedColumn() { controller.relayout(); }

        using Step = DeferredCall SxLayoutController::Calls::*;
        bool running(Step step) { return (controller.getCalls().*step).isPending(); }
        void fire(Step step)
        {
            // Fails if the step was never scheduled. A failed ASSERT leaves this helper but not
            // the calling test, which goes on with its next line.
            ASSERT_TRUE(running(step));
            (controller.getCalls().*step).runNow();
        }
    };
}

TEST_F(AnimatedColumn, ShowRequestRunsStackingThenFadeInThenClear)
{
    c->setAlpha(0.0f);
    controller.requestVisibility(c, true);
    controller.startAnimation(200, true);
    // Starting the animation shows nothing yet; C has to wait until the rows have been told where
    // to go.
    EXPECT_EQ(c->getAlpha(), 0.0f);
    fire(&SxLayoutController::Calls::showStack);
    EXPECT_TRUE(controller.getAnimator().isAnimating(c));
    EXPECT_EQ(controller.getAnimator().getComponentDestination(c).getY(), 117);
    ASSERT_NE(controller.getAnimator().findTaskFor(c), nullptr);
    // The way that shows a control uses curve 10, where the hiding test below expects 9. The
    // duration is the one passed to startAnimation.
    EXPECT_EQ(controller.getAnimator().findTaskFor(c)->getCurve(), 10);
    EXPECT_EQ(controller.getAnimator().findTaskFor(c)->getDuration(), 200);
    fire(&SxLayoutController::Calls::fadeIn);
    fire(&SxLayoutController::Calls::clearRequests);
    EXPECT_FALSE(running(&SxLayoutController::Calls::showStack));
    EXPECT_FALSE(running(&SxLayoutController::Calls::fadeIn));
    // Completes the fade on the spot, so the final alpha can be checked without letting time pass.
    controller.finishAnimationNow();
    EXPECT_EQ(c->getAlpha(), 1.0f);
}

TEST_F(AnimatedColumn, HideRequestRunsTheStackTimerThenClears)
{
    controller.requestVisibility(b, false);
    controller.startAnimation(600, true);
    // With nothing to show, the stacking runs from the stack call instead of showStack.
    EXPECT_FALSE(running(&SxLayoutController::Calls::showStack));
    fire(&SxLayoutController::Calls::stack);
    // C heads for 10 + 30 + 10 = 50, the place it has without B.
    EXPECT_EQ(controller.getAnimator().getComponentDestination(c).getY(), 50);
    ASSERT_NE(controller.getAnimator().findTaskFor(c), nullptr);
    EXPECT_EQ(controller.getAnimator().findTaskFor(c)->getCurve(), 9);
    // The request has to last beyond the stacking step, and clearRequests is what ends it.
    EXPECT_TRUE(controller.isPendingHide(b));
    fire(&SxLayoutController::Calls::clearRequests);
    EXPECT_FALSE(controller.isPendingHide(b));
    controller.finishAnimationNow();
    EXPECT_EQ(c->getY(), 50);
}

TEST_F(AnimatedColumn, FinishNowLeavesEveryControlAtItsFinalPlace)
{
    c->setAlpha(0.0f);
    controller.requestVisibility(c, true);
    controller.requestVisibility(a, false);
    controller.startAnimation(300, true);
    // No step was fired by hand here, so this call has to carry out the outstanding ones as well
    // as end running animations.
    controller.finishAnimationNow();
    EXPECT_EQ(c->getAlpha(), 1.0f);
    EXPECT_FALSE(controller.getAnimator().isAnimating());
    // A is being hidden and takes no room, so B starts at 10 + 5 = 15 and C at 15 + 45 + 7 + 10 =
    // 77.
    EXPECT_EQ(b->getY(), 10 + 5);
    EXPECT_EQ(c->getY(), 10 + 5 + 45 + 7 + 10);
}

TEST_F(AnimatedColumn, ShortDurationAppliesRequestsAtOnce)
{
    controller.requestVisibility(b, false);
    // With duration 0 the request is carried out inside this call: B is hidden and C already
    // stands at 50, with no step to fire.
    controller.startAnimation(0, true);
    EXPECT_EQ(b->getAlpha(), 0.0f);
    EXPECT_EQ(c->getY(), 50);
    EXPECT_FALSE(controller.getAnimator().isAnimating());
}

//==============================================================================
TEST(SxLayoutComponentTest, ColumnIsBuiltFromAScrollerAnInsideComponentAndAController)
{
    struct Case
    {
        bool flush, scrollable;
        int insideWidth, controllerX, controllerWidth;
    };
    // A column that is not flush is narrower: the inside component is 292 of 300 wide, and the
    // controller in it starts at 5 and is 279 wide. The last two cases differ in scrolling alone
    // and show that it does not change these widths.
    for (const auto& testCase : { Case { true, true, 300, 0, 300 }, Case { false, true, 292, 5, 279 },
                                  Case { false, false, 292, 5, 279 } })
    {
        SCOPED_TRACE(juce::String((int) testCase.flush) + juce::String((int) testCase.scrollable));
        SxLayoutComponent column(testCase.flush, testCase.scrollable);
        column.setSize(300, 200);
        column.addControl(makeControl("x", 30), false);
        // The sizes read below depend on this call after the controls have been added.
        column.finishLayout();
        auto* scroller = column.getScroller();
        ASSERT_NE(scroller, nullptr);
        EXPECT_EQ(scroller->getName(), "SxLayoutComponentScroller");
        EXPECT_EQ(column.getInsideComponent()->getName(), "SxLayoutComponentScrollerInsideComponent");
        EXPECT_EQ(scroller->getViewedComponent(), column.getInsideComponent());
        EXPECT_EQ(scroller->getBounds(), juce::Rectangle<int>(0, 0, 300, 200));
        EXPECT_EQ(scroller->isVerticalScrollBarShown(), testCase.scrollable);
        EXPECT_FALSE(scroller->isHorizontalScrollBarShown());
        EXPECT_EQ(scroller->getScrollBarThickness(), 10);
        EXPECT_FALSE(scroller->isDraggingHorizontally());
        EXPECT_EQ(scroller->isDragScrollingEnabled(), testCase.scrollable);
        EXPECT_EQ(column.getInsideComponent()->getWidth(), testCase.insideWidth);
        // The height is the top margin of 10, the row of 30, and 5 more below the last row.
        EXPECT_EQ(column.getInsideComponent()->getHeight(), 10 + 30 + 5);
        EXPECT_EQ(column.getController()->getX(), testCase.controllerX);
        EXPECT_EQ(column.getController()->getWidth(), testCase.controllerWidth);
    }
}

TEST(SxLayoutComponentTest, UpdateReachesEveryControlOnTheUpdateList)
{
    int calls = 0;
    SxLayoutComponent column(true, true);
    column.setSize(300, 200);
    column.addControl(new RecordingUpdate(calls), false);
    // Both members of a pair must be reached, although they sit together in one row.
    column.addControlPair(new RecordingUpdate(calls), new RecordingUpdate(calls), false);
    auto* removed = new RecordingUpdate(calls);
    column.addControl(removed, false);
    column.addControl(makeControl("plain", 10), false);
    // Taking a control out of the column also takes it off the update list, so the count is 1 + 2
    // = 3. The control is not deleted by this, which is why the test does it at the end.
    column.removeControl(removed);
    column.finishLayout();
    column.updateComponent();
    EXPECT_EQ(calls, 3);
    delete removed;
}

TEST(SxLayoutComponentTest, AnimateLayoutGrowsAtOnceAndShrinksOverTimePlus400)
{
    SxLayoutComponent column(true, true);
    column.setSize(300, 400);
    auto* a = makeControl("a", 100);
    auto* b = makeControl("b", 100);
    column.addControl(a, false);
    column.addControl(b, false);
    column.finishLayout();
    auto* inside = column.getInsideComponent();
    ASSERT_EQ(inside->getHeight(), 10 + 100 + 10 + 100 + 5);

    b->setPositioner(nullptr); // the row expression would hold the old height
    // The needed height goes from 225 to 325. Growing has to happen at once, or the taller row
    // would be cut off while the animation runs.
    b->setSize(300, 200); // needs more room: the column grows at once
    column.animateLayout(300, true);
    EXPECT_EQ(inside->getHeight(), 10 + 100 + 10 + 200 + 5);

    b->setPositioner(nullptr);
    b->setSize(300, 20); // shrinks: animated
    column.animateLayout(300, true);
    // The inside component and the controller both shrink, under the column's own animator,
    // towards a height of 145.
    EXPECT_TRUE(column.getAnimator().isAnimating(inside));
    EXPECT_TRUE(column.getAnimator().isAnimating(column.getController()));
    EXPECT_EQ(column.getAnimator().getComponentDestination(inside).getHeight(), 10 + 100 + 10 + 20 + 5);
    auto* task = column.getAnimator().findTaskFor(inside);
    ASSERT_NE(task, nullptr);
    // The 300 passed in plus the extra 400 that shrinking takes.
    EXPECT_EQ(task->getDuration(), 700);
    EXPECT_EQ(task->getCurve(), 9);

    column.animateLayout(0, true); // duration 0 resizes at once
    EXPECT_EQ(inside->getHeight(), 10 + 100 + 10 + 20 + 5);
    // Ends the row animations that may still be under way in the controller before the column is
    // destroyed.
    column.getController()->finishAnimationNow();
}
