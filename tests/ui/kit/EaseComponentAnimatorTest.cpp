/*
 * Steps component animations frame by frame on a substituted clock and checks the bounds, alpha,
 * visibility and proxy components they leave behind. ManualAnimator installs that clock and calls
 * the animator's timer callback itself; the AnimatorTest fixture joins it to a parent of 800 by
 * 600 and one child. A test starts an animation, ticks, and compares the component with values
 * worked out from the easing curve and the elapsed time. The clock has to be installed before an
 * animation starts, so tests that step an animator of their own wrap it in a second ManualAnimator
 * first.
 */
#include "ui/kit/EaseComponentAnimator.h"

#include "ui/kit/EasingCurves.h"
#include "ui/kit/SxBoundsExpression.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // Components keep their alpha as a byte.
    constexpr double alphaTolerance = 1.0 / 255.0;

    // An animator whose frames are driven by hand, 10 ms apart.
    struct ManualAnimator
    {
        // The animator keeps a lambda that points at this object, so the object must stay at its
        // address for as long as frames are run.
        explicit ManualAnimator(EaseComponentAnimator& a) : animator(a)
        {
            animator.setClock([this] { return now; });
        }

        // Time moves first and the frame runs second, so the frame sees the new time. The callback
        // is called directly and no message loop has to run. An advance of 0 runs a frame with no
        // time elapsed.
        void tick(juce::uint32 advanceMs = 10)
        {
            now += advanceMs;
            animator.timerCallback();
        }

        EaseComponentAnimator& animator;
        juce::uint32 now = 5000;
    };

    struct AnimatorTest : ::testing::Test
    {
        AnimatorTest()
        {
            parent.setBounds(0, 0, 800, 600);
            parent.addAndMakeVisible(child);
            child.setBounds(0, 0, 10, 10);
        }

        // The order of these members matters: clock calls into animator while it is being
        // constructed, so animator has to come before it. The child is destroyed before the parent
        // and takes itself out of the parent's list.
        juce::Component parent;
        juce::Component child;
        EaseComponentAnimator animator;
        ManualAnimator clock { animator };
    };
}

// A duration of 0 or less still queues a task; nothing is applied inside animateComponent. The
// first frame sets the exact destination, and with the last task gone the timer stops too.
TEST_F(AnimatorTest, DurationOfZeroOrLessAppliesTheFinalStateAtTheFirstTick)
{
    for (int duration : { 0, -40 })
    {
        child.setBounds(0, 0, 10, 10);
        child.setAlpha(1.0f);
        animator.animateComponent(&child, { 50, 60, 70, 80 }, 0.25f, duration, false, 0.5, 0.5, 3);
        ASSERT_TRUE(animator.isAnimating(&child));

        clock.tick();
        EXPECT_EQ(child.getBounds(), juce::Rectangle<int>(50, 60, 70, 80)) << duration;
        EXPECT_NEAR(child.getAlpha(), 0.25f, alphaTolerance) << duration;
        EXPECT_FALSE(animator.isAnimating()) << duration;
        EXPECT_FALSE(animator.isTimerRunning()) << duration;
    }
}

TEST_F(AnimatorTest, TaskAlreadyAtItsDestinationEndsAtTheFirstTick)
{
    child.setBounds(20, 30, 40, 50);
    animator.animateComponent(&child, child.getBounds(), 1.0f, 500, false, 0.5, 0.5, 10);
    EXPECT_TRUE(animator.isTimerRunning());

    // No time has passed of the 500 ms, so the task can only end because there is nothing left to
    // change.
    clock.tick(0);
    EXPECT_FALSE(animator.isAnimating(&child));
    EXPECT_FALSE(animator.isTimerRunning());
    EXPECT_EQ(child.getBounds(), juce::Rectangle<int>(20, 30, 40, 50));
}

// The four edges are interpolated, not the size: the right edge runs from 10 to 95 + 33 = 128 and
// the bottom from 10 to 47 + 21 = 68. Width and height are the differences of the rounded edges,
// at 50 ms 40 - 23 = 17 and 25 - 11 = 14.
TEST_F(AnimatorTest, PlainTaskTruncatesLeftAndTopAndRoundsRightAndBottomUp)
{
    // Quad in from (0, 0, 10, 10) to (95, 47, 33, 21) over 100 ms: at 10 ms
    // every edge has covered 1 % of its way, at 50 ms 25 %.
    animator.animateComponent(&child, { 95, 47, 33, 21 }, 1.0f, 100, false, 0.5, 0.5, 3);

    clock.tick();
    // left 0.95 -> 0, top 0.47 -> 0, right 11.18 -> 12, bottom 10.58 -> 11.
    EXPECT_EQ(child.getBounds(), juce::Rectangle<int>(0, 0, 12, 11));

    for (int i = 0; i < 4; ++i)
        clock.tick();
    // left 23.75 -> 23, top 11.75 -> 11, right 39.5 -> 40, bottom 24.5 -> 25.
    EXPECT_EQ(child.getBounds(), juce::Rectangle<int>(23, 11, 17, 14));

    for (int i = 0; i < 5; ++i)
        clock.tick();
    EXPECT_EQ(child.getBounds(), juce::Rectangle<int>(95, 47, 33, 21));
    EXPECT_FALSE(animator.isAnimating());
}

TEST_F(AnimatorTest, FadingFollowsTheCurveWhileTheBoundsStay)
{
    child.setAlpha(1.0f);
    animator.animateComponent(&child, child.getBounds(), 0.0f, 200, false, 1.0, 1.0, 3);
    // One frame covers half the duration, since progress depends on elapsed time and not on the
    // number of frames. Quad in has covered 0.5 * 0.5 = 25 % by then, so alpha is 0.75. A change
    // of alpha alone is enough to keep the task alive.
    clock.tick(100);
    EXPECT_NEAR(child.getAlpha(), 0.75f, alphaTolerance);
    EXPECT_EQ(child.getBounds(), juce::Rectangle<int>(0, 0, 10, 10));
    clock.tick(100);
    EXPECT_FLOAT_EQ(child.getAlpha(), 0.0f);
    EXPECT_FALSE(animator.isAnimating());
}

TEST_F(AnimatorTest, ReanimatingHalfWayStartsFromTheCurrentBoundsWithTheNewCurve)
{
    child.setBounds(0, 0, 100, 100);
    animator.animateComponent(&child, { 200, 0, 100, 100 }, 1.0f, 100, false, 0.5, 0.5, 3);
    // Five ticks are half of 100 ms, where quad in has covered 25 % of the 200 pixels: x is 50.
    for (int i = 0; i < 5; ++i)
        clock.tick();
    ASSERT_EQ(child.getX(), 50);

    // Linear-looking quad out from x 50 to x 0 over 40 ms, curve 4.
    animator.animateComponent(&child, { 0, 0, 100, 100 }, 1.0f, 40, false, 0.5, 0.5, 4);
    EXPECT_EQ(animator.getComponentDestination(&child), juce::Rectangle<int>(0, 0, 100, 100));
    EXPECT_EQ(animator.findTaskFor(&child)->getCurve(), 4);
    EXPECT_EQ(animator.findTaskFor(&child)->getDuration(), 40);

    clock.tick();
    // Quad out at p = 0.25 has covered 43.75 % of the way: x = 50 - 21.875.
    EXPECT_EQ(child.getX(), (int) evaluateEasingCurve(4, 10.0f, 50.0f, -50.0f, 40.0f));
    // 50 - 21.875 = 28.125, truncated to 28. The plain number stands beside the formula because
    // the line above would follow a change in evaluateEasingCurve without failing.
    EXPECT_EQ(child.getX(), 28);
    for (int i = 0; i < 3; ++i)
        clock.tick();
    EXPECT_EQ(child.getX(), 0);
    EXPECT_FALSE(animator.isAnimating());
}

TEST_F(AnimatorTest, CancelAllWithFinalPositionsLeavesEveryComponentAtItsDestination)
{
    juce::Component second;
    parent.addAndMakeVisible(second);
    second.setBounds(300, 300, 20, 20);

    // Both rounds use the same animator and components, so bounds and alpha are put back at the
    // top of each.
    for (bool moveToFinal : { true, false })
    {
        child.setBounds(0, 0, 10, 10);
        child.setAlpha(1.0f);
        second.setBounds(300, 300, 20, 20);
        second.setAlpha(1.0f);

        animator.animateComponent(&child, { 100, 100, 50, 50 }, 0.5f, 100, false, 0.5, 0.5, 3);
        animator.animateComponent(&second, { 0, 0, 40, 40 }, 0.0f, 100, false, 0.5, 0.5, 3);
        for (int i = 0; i < 3; ++i)
            clock.tick();
        // Taken before the cancel, as the round without final positions has to leave exactly these
        // values.
        const auto childMidway = child.getBounds();
        const auto secondMidway = second.getBounds();
        const float childAlphaMidway = child.getAlpha();

        animator.cancelAllAnimations(moveToFinal);
        EXPECT_FALSE(animator.isAnimating());

        if (moveToFinal)
        {
            EXPECT_EQ(child.getBounds(), juce::Rectangle<int>(100, 100, 50, 50));
            EXPECT_NEAR(child.getAlpha(), 0.5f, alphaTolerance);
            EXPECT_EQ(second.getBounds(), juce::Rectangle<int>(0, 0, 40, 40));
            EXPECT_FLOAT_EQ(second.getAlpha(), 0.0f);
        }
        else
        {
            EXPECT_EQ(child.getBounds(), childMidway);
            EXPECT_EQ(second.getBounds(), secondMidway);
            EXPECT_FLOAT_EQ(child.getAlpha(), childAlphaMidway);
            // Makes sure the midway bounds differ from the destination; otherwise the checks above
            // could not tell the two kinds of cancel apart.
            EXPECT_NE(child.getBounds(), juce::Rectangle<int>(100, 100, 50, 50));
        }
    }
    // second is destroyed at the end of this test while the fixture's parent lives on.
    parent.removeChildComponent(&second);
}

TEST_F(AnimatorTest, CancelOneAnimationLeavesTheOthersRunning)
{
    juce::Component second;
    parent.addAndMakeVisible(second);
    animator.animateComponent(&child, { 100, 100, 50, 50 }, 1.0f, 100, false, 0.5, 0.5, 3);
    animator.animateComponent(&second, { 0, 0, 40, 40 }, 1.0f, 100, false, 0.5, 0.5, 3);

    animator.cancelAnimation(&child, true);
    EXPECT_EQ(child.getBounds(), juce::Rectangle<int>(100, 100, 50, 50));
    EXPECT_FALSE(animator.isAnimating(&child));
    EXPECT_TRUE(animator.isAnimating(&second));

    // A null component cancels nothing; it does not mean all of them.
    animator.cancelAnimation(nullptr, true);
    EXPECT_TRUE(animator.isAnimating(&second));
    parent.removeChildComponent(&second);
}

TEST_F(AnimatorTest, FadeInOnAVisibleOpaqueComponentChangesNothing)
{
    child.setVisible(true);
    child.setAlpha(1.0f);
    animator.fadeIn(&child, 300);
    EXPECT_FALSE(animator.isAnimating());
    EXPECT_FLOAT_EQ(child.getAlpha(), 1.0f);
}

TEST_F(AnimatorTest, FadeInOnAHiddenComponentStartsFromAlphaZeroInPlace)
{
    child.setBounds(5, 6, 7, 8);
    child.setVisible(false);
    animator.fadeIn(&child, 100);
    EXPECT_TRUE(child.isVisible());
    EXPECT_FLOAT_EQ(child.getAlpha(), 0.0f);
    ASSERT_TRUE(animator.isAnimating(&child));
    EXPECT_EQ(animator.getComponentDestination(&child), juce::Rectangle<int>(5, 6, 7, 8));
    // The real component fades itself in place, so no proxy is made, unlike in fadeOut of a
    // showing component.
    EXPECT_EQ(animator.findTaskFor(&child)->getProxy(), nullptr);

    clock.tick(50);
    // The factor is half of pi, so this is the sine-in curve at its midpoint: 1 - cos(45 degrees),
    // about 0.29.
    EXPECT_NEAR(child.getAlpha(), 1.0f - std::cos(0.5f * 1.5707964f), alphaTolerance);
    clock.tick(50);
    EXPECT_FLOAT_EQ(child.getAlpha(), 1.0f);
    EXPECT_EQ(child.getBounds(), juce::Rectangle<int>(5, 6, 7, 8));
}

TEST_F(AnimatorTest, FadeOutWithoutDurationOnlyHides)
{
    parent.setVisible(true);
    parent.addToDesktop(0);
    // A component shows only when its parents are visible and on the desktop. Checked here so that
    // the missing proxy below is due to the duration of 0 and not to a hidden parent.
    ASSERT_TRUE(child.isShowing());

    animator.fadeOut(&child, 0);
    EXPECT_FALSE(child.isVisible());
    EXPECT_FALSE(animator.isAnimating());
    EXPECT_EQ(parent.getNumChildComponents(), 1);
    parent.removeFromDesktop();
}

TEST_F(AnimatorTest, FadeOutOfAShowingComponentHidesItAndFadesAProxy)
{
    parent.setVisible(true);
    parent.addToDesktop(0);
    child.setBounds(10, 10, 40, 30);

    animator.fadeOut(&child, 100);
    // The real component is hidden at once, and what fades on screen is the proxy in its place.
    EXPECT_FALSE(child.isVisible());
    auto* task = animator.findTaskFor(&child);
    ASSERT_NE(task, nullptr);
    auto* proxy = task->getProxy();
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->getParentComponent(), &parent);
    EXPECT_EQ(proxy->getBounds(), child.getBounds());
    bool self = true, children = true;
    proxy->getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);
    // Directly behind the real component.
    EXPECT_EQ(parent.getIndexOfChildComponent(proxy) + 1, parent.getIndexOfChildComponent(&child));

    clock.tick(50);
    // The fade out drops fast and then slows: half way through, alpha is already at 1 - sin(45
    // degrees), about 0.29.
    EXPECT_NEAR(proxy->getAlpha(), 1.0f - std::sin(0.5f * 1.5707964f), alphaTolerance);
    clock.tick(50);
    EXPECT_FALSE(animator.isAnimating());
    EXPECT_EQ(parent.getNumChildComponents(), 1);
    EXPECT_FALSE(child.isVisible());
    // The final alpha also reaches the real component, although it stays hidden.
    EXPECT_FLOAT_EQ(child.getAlpha(), 0.0f);
    parent.removeFromDesktop();
}

TEST_F(AnimatorTest, ComponentDeletedMidAnimationEndsItsTaskWithoutBeingTouched)
{
    auto* doomed = new juce::Component();
    parent.addAndMakeVisible(doomed);
    doomed->setBounds(0, 0, 10, 10);
    animator.animateComponent(doomed, { 100, 100, 10, 10 }, 0.5f, 200, false, 0.5, 0.5, 3);
    clock.tick();

    delete doomed;
    // Only 20 of the 200 ms have passed, so the task ends because its component is gone. A task
    // that kept a plain pointer would write to freed memory in this frame.
    clock.tick();
    EXPECT_FALSE(animator.isAnimating());
    EXPECT_FALSE(animator.isTimerRunning());
}

TEST_F(AnimatorTest, ProxyOfADeletedComponentRunsToTheEndOfTheDuration)
{
    auto* doomed = new juce::Component();
    parent.addAndMakeVisible(doomed);
    doomed->setBounds(0, 0, 10, 10);
    animator.animateComponent(doomed, { 100, 100, 10, 10 }, 1.0f, 100, true, 0.5, 0.5, 3);
    clock.tick();
    delete doomed;

    // The proxy still has something to show, so here the task outlives its component. Two ticks
    // have run, and the eight that follow complete the 100 ms, after which the proxy is removed.
    clock.tick();
    EXPECT_TRUE(animator.isAnimating());
    EXPECT_EQ(parent.getNumChildComponents(), 2); // the fixture's child and the proxy
    for (int i = 0; i < 8; ++i)
        clock.tick();
    EXPECT_FALSE(animator.isAnimating());
    EXPECT_EQ(parent.getNumChildComponents(), 1);
}

TEST_F(AnimatorTest, ProxyDeletedByItsParentIsNotDeletedAgain)
{
    auto* owner = new juce::Component();
    parent.addAndMakeVisible(owner);
    owner->setBounds(0, 0, 200, 200);
    auto* animated = new juce::Component();
    owner->addAndMakeVisible(animated);
    animated->setBounds(0, 0, 10, 10);

    animator.animateComponent(animated, { 50, 50, 10, 10 }, 1.0f, 100, true, 0.5, 0.5, 3);
    clock.tick();
    // A kit parent deletes all its children, the proxy among them.
    owner->deleteAllChildren();
    delete owner;

    // Component and proxy are both gone now. The task has to notice that before this frame, or it
    // would move or delete the proxy a second time.
    clock.tick();
    EXPECT_FALSE(animator.isAnimating());
}

TEST_F(AnimatorTest, AnimatorDestroyedWhileRunningLeavesComponentsWhereTheyAre)
{
    auto local = std::make_unique<EaseComponentAnimator>();
    ManualAnimator localClock(*local);
    auto* doomed = new juce::Component();
    parent.addAndMakeVisible(doomed);
    local->animateComponent(&child, { 100, 100, 10, 10 }, 1.0f, 100, true, 0.5, 0.5, 3);
    local->animateComponent(doomed, { 100, 100, 10, 10 }, 1.0f, 100, false, 0.5, 0.5, 3);
    localClock.tick();
    delete doomed;
    const auto midway = child.getBounds();

    ASSERT_EQ(parent.getNumChildComponents(), 2); // the child and its proxy

    // One task still has its component and a proxy, the other lost its component above.
    // Destruction must cope with both, and it does not jump to the final bounds. localClock refers
    // to the destroyed animator from here on and must not be ticked again.
    local.reset();
    EXPECT_EQ(child.getBounds(), midway);
    EXPECT_EQ(parent.getNumChildComponents(), 1); // the proxy went with its task
}

TEST_F(AnimatorTest, NullComponentsAreIgnored)
{
    animator.animateComponent(nullptr, { 1, 2, 3, 4 }, 1.0f, 100, true, 0.5, 0.5, 3);
    animator.fadeIn(nullptr, 100);
    animator.fadeOut(nullptr, 100);
    animator.cancelAnimation(nullptr, true);
    EXPECT_FALSE(animator.isAnimating());
    EXPECT_FALSE(animator.isAnimating(nullptr));
    EXPECT_EQ(animator.findTaskFor(nullptr), nullptr);
    EXPECT_TRUE(animator.getComponentDestination(nullptr).isEmpty());
    EXPECT_FALSE(animator.isTimerRunning());
}

TEST_F(AnimatorTest, AnimateComponentRemovesTheBoundsExpressionPositioner)
{
    setBoundsFromExpression(&child, "0, 0, left + parent.width, top + 30");
    ASSERT_NE(child.getPositioner(), nullptr);
    // A plain animation takes the component away from its expression, so that no later layout
    // pulls it back from where it was sent.
    animator.animateComponent(&child, { 0, 100, 800, 30 }, 1.0f, 100, false, 0.5, 0.5, 3);
    EXPECT_EQ(child.getPositioner(), nullptr);
    // The text stays for those who read it back.
    EXPECT_EQ(getBoundsExpression(&child), "0, 0, left + parent.width, top + 30");
}

TEST_F(AnimatorTest, LinkedAnimationLeavesThePositionerAlone)
{
    EaseComponentAnimatorLinkedBottomToTopComponent linkedAnimator;
    juce::Component strip;
    parent.addAndMakeVisible(strip);
    setBoundsFromExpression(&child, "parent.width - 200, 0, left + 200, top + 500");
    auto* positioner = child.getPositioner();
    ASSERT_NE(positioner, nullptr);

    linkedAnimator.animateComponentLinked(&child, { 500, 10, 300, 123 }, 1.0f, 100, false, 0.5, 0.5, 3, &strip);
    EXPECT_EQ(child.getPositioner(), positioner);
    EXPECT_EQ(linkedAnimator.getLastLinkedComponent(), &strip);

    // Neither a null link nor a null component replaces the link remembered from the first call.
    linkedAnimator.animateComponentLinked(&child, { 500, 10, 300, 123 }, 1.0f, 100, false, 0.5, 0.5, 3, nullptr);
    linkedAnimator.animateComponentLinked(nullptr, { 500, 10, 300, 123 }, 1.0f, 100, false, 0.5, 0.5, 3, &strip);
    EXPECT_EQ(linkedAnimator.getLastLinkedComponent(), &strip);
    // strip is declared after linkedAnimator and destroyed before it, so the tasks that name it
    // are dropped first.
    linkedAnimator.cancelAllAnimations(false);
    parent.removeChildComponent(&strip);
}

TEST_F(AnimatorTest, ALinkedSlideOfAPlacedComponentEndsWhereItWasSent)
{
    // The right and bottom terms read the component's own left and top; the
    // slide must not be put back at every frame.
    EaseComponentAnimatorLinkedBottomToTopComponent linkedAnimator;
    ManualAnimator linkedClock(linkedAnimator);
    juce::Component strip;
    // The expression below finds the strip under this ID, as strip.top.
    strip.setComponentID("strip");
    parent.addAndMakeVisible(strip);
    strip.setBounds(0, 500, 800, 100);
    setBoundsFromExpression(&child, "parent.width - 200, 0, left + 200, top + strip.top");
    ASSERT_EQ(child.getBounds(), juce::Rectangle<int>(600, 0, 200, 500));

    linkedAnimator.animateComponentLinked(&child, { 500, 10, 300, 123 }, 1.0f, 100, false, 0.5, 0.5, 3, &strip);
    int previousX = child.getX();
    // 100 ms take ten ticks; the limit of 12 keeps a task that never ends from hanging the test.
    for (int i = 0; i < 12 && linkedAnimator.isAnimating(); ++i)
    {
        linkedClock.tick();
        // The slide runs left from 600 to 500. A positioner that put the component back would show
        // as a step to the right.
        EXPECT_LE(child.getX(), previousX) << "tick " << i;
        previousX = child.getX();
    }
    EXPECT_FALSE(linkedAnimator.isAnimating());
    // The height of 123 asked for is not used: the bottom stays on the strip's top at 500, which
    // leaves 500 - 10 = 490.
    EXPECT_EQ(child.getBounds(), juce::Rectangle<int>(500, 10, 300, 490));

    // The expression still follows what it names.
    parent.setSize(1000, 600);
    // A new parent size evaluates the expression again: left is 1000 - 200 = 800, top returns to 0
    // and the bottom is still the strip's 500.
    EXPECT_EQ(child.getBounds(), juce::Rectangle<int>(800, 0, 200, 500));
    parent.removeChildComponent(&strip);
}

TEST_F(AnimatorTest, LinkedTaskKeepsTheBottomOnTheLinkedComponentsTop)
{
    EaseComponentAnimatorLinkedBottomToTopComponent linkedAnimator;
    ManualAnimator linkedClock(linkedAnimator);
    juce::Component strip;
    parent.addAndMakeVisible(strip);
    strip.setBounds(0, 500, 800, 100);
    child.setBounds(600, 0, 200, 500);

    linkedAnimator.animateComponentLinked(&child, { 500, 10, 300, 123 }, 1.0f, 100, false, 0.5, 0.5, 3, &strip);
    for (int i = 1; i < 10; ++i)
    {
        // The strip slides up on its own while the panel moves.
        strip.setTopLeftPosition(0, 500 - i * 20);
        // The strip has to move before the tick, because the frame reads its top at that moment.
        // The other way round, the bottom would trail it by 20 pixels.
        linkedClock.tick();
        EXPECT_EQ(child.getBottom(), strip.getY()) << "tick " << i;
        // Left and right are truncated, not rounded up.
        const float t = (float) (i * 10);
        EXPECT_EQ(child.getX(), (int) evaluateEasingCurve(3, t, 600.0f, -100.0f, 100.0f)) << "tick " << i;
        // The right edge starts at 800 and ends at 500 + 300 = 800, so its change is 0 and the
        // panel grows to the left only.
        EXPECT_EQ(child.getRight(), (int) evaluateEasingCurve(3, t, 800.0f, 0.0f, 100.0f)) << "tick " << i;
    }
    strip.setTopLeftPosition(0, 300);
    linkedClock.tick();
    EXPECT_FALSE(linkedAnimator.isAnimating());
    // The link also holds in the last frame: with the strip at 300 the height is 300 - 10 = 290,
    // not the 123 of the destination.
    EXPECT_EQ(child.getBounds(), juce::Rectangle<int>(500, 10, 300, 290));
    parent.removeChildComponent(&strip);
}

TEST_F(AnimatorTest, LinkedTaskMovesPlainlyOnceTheLinkedComponentIsGone)
{
    EaseComponentAnimatorLinkedBottomToTopComponent linkedAnimator;
    ManualAnimator linkedClock(linkedAnimator);
    auto strip = std::make_unique<juce::Component>();
    parent.addAndMakeVisible(*strip);
    strip->setBounds(0, 500, 800, 100);
    child.setBounds(0, 0, 100, 500);

    linkedAnimator.animateComponentLinked(&child, { 0, 0, 100, 200 }, 1.0f, 100, false, 0.5, 0.5, 3, strip.get());
    linkedClock.tick();
    strip.reset();
    linkedClock.tick();
    // At 20 of 100 ms quad in has covered 4 %, so the bottom goes from 500 to 500 - 12 = 488. The
    // top stays at 0, which makes the height equal to the bottom edge. Without the strip the
    // destination's own height counts again.
    EXPECT_EQ(child.getHeight(), (int) std::ceil(evaluateEasingCurve(3, 20.0f, 500.0f, -300.0f, 100.0f)));
    for (int i = 0; i < 8; ++i)
        linkedClock.tick();
    EXPECT_EQ(child.getBounds(), juce::Rectangle<int>(0, 0, 100, 200));
}

TEST_F(AnimatorTest, ProxyOfADesktopComponentIsAWindowThatIgnoresKeys)
{
    juce::Component window;
    window.setBounds(200, 200, 120, 80);
    window.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    window.setVisible(true);

    animator.animateComponent(&window, { 260, 200, 120, 80 }, 0.0f, 100, true, 1.0, 1.0, 1);
    auto* proxy = animator.findTaskFor(&window)->getProxy();
    ASSERT_NE(proxy, nullptr);
    ASSERT_TRUE(proxy->isOnDesktop());
    ASSERT_NE(proxy->getPeer(), nullptr);
    const int style = proxy->getPeer()->getStyleFlags();
    EXPECT_NE(style & juce::ComponentPeer::windowIgnoresKeyPresses, 0);
    EXPECT_NE(style & juce::ComponentPeer::windowIsTemporary, 0);
    EXPECT_FALSE(window.isVisible());

    // A single frame that spans the whole duration is enough to reach the destination and end the
    // task.
    clock.tick(100);
    EXPECT_FALSE(animator.isAnimating());
    EXPECT_EQ(window.getBounds(), juce::Rectangle<int>(260, 200, 120, 80));
    EXPECT_FALSE(window.isVisible()); // destination alpha 0
    window.removeFromDesktop();
}
