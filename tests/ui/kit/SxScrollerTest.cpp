/*
 * Drives a drag-to-scroll viewport with synthetic mouse events and checks where its view ends up,
 * which children still get the mouse and which delayed calls are left pending. The fixture puts
 * the scroller in a real desktop window, and event positions are given in the scroller's own
 * coordinates. The momentum and animation tests do not wait for timers: they step the pending call
 * with `runNow`, with mouse times set by hand for the drag speed and the fixture's `now` as the
 * scroller's clock. The last tests do without the fixture and cover a scroller with nothing to
 * view, what its destruction deletes, and the pixels of its scroll bar.
 */
#include "ui/kit/SxScroller.h"

#include "ui/kit/EasingCurves.h"
#include "tests/support/TestPeerMouse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    // The click flags of a viewport: not on itself, on its children.
    bool takesClicksAsAViewport(const juce::Component& c)
    {
        // Both start at the opposite of the expected answer, so the check fails if the call leaves
        // them untouched.
        bool self = true, children = false;
        c.getInterceptsMouseClicks(self, children);
        return ! self && children;
    }

    // Counts the mouse events that reach it.
    struct RecordingControl : juce::Component
    {
        void mouseDown(const juce::MouseEvent&) override { ++downs; }
        void mouseDrag(const juce::MouseEvent&) override { ++drags; }
        void mouseUp(const juce::MouseEvent&) override { ++ups; }
        int downs = 0, drags = 0, ups = 0;
    };

    // Keeps each reported area in order, so a test can check the number of reports as well as the
    // last one.
    struct RecordingScrollerCallback : SxScrollerCallback
    {
        void scrollerMoved(SxScroller* scroller, const juce::Rectangle<int>& area) override
        {
            lastScroller = scroller;
            areas.push_back(area);
        }
        SxScroller* lastScroller = nullptr;
        std::vector<juce::Rectangle<int>> areas;
    };

    // A 300 x 300 window holding a vertical scroller over a 300 x 5000 column
    // with a button at its top and a plain control below it.
    struct ScrollerWindowTest : ::testing::Test
    {
        ScrollerWindowTest()
        {
            window.setBounds(100, 100, 300, 300);
            window.addAndMakeVisible(scroller);
            scroller.setBounds(0, 0, 300, 300);
            // With both bars hidden the view keeps the full 300 x 300, which the area checks count
            // on.
            scroller.setScrollBarsShown(false, false);
            scroller.setHorizontalDragging(false);

            auto* content = new juce::Component();
            content->setSize(300, 5000);
            button = new juce::TextButton("inside");
            button->setBounds(0, 0, 300, 200);
            button->onClick = [this] { ++clicks; };
            content->addAndMakeVisible(button);
            control = new RecordingControl();
            control->setBounds(0, 200, 300, 200);
            content->addAndMakeVisible(control);
            // `true` hands the content to the scroller. `button` and `control` are plain pointers
            // into it and need no delete here.
            scroller.setViewedComponent(content, true);

            window.addToDesktop(0);
            window.setVisible(true);
            // The scroller reads this instead of the system time, so its time stands still until a
            // test changes `now`.
            scroller.setClock([this] { return now; });
        }

        ~ScrollerWindowTest() override { window.removeFromDesktop(); }

        juce::Point<float> at(float x, float y) const { return { x, y }; }

        // A drag on the scroller's own coordinates, one event per position.
        void drag(std::initializer_list<float> ys, float x = 150.0f)
        {
            // The first position is the press and the last one is used twice, for the final drag
            // and the release: { 100, 97, 95, 93 } gives a press at 100, three drags and a release
            // at 93. The list must not be empty.
            auto it = ys.begin();
            mouse.moveTo(scroller, at(x, *it));
            mouse.press(scroller, at(x, *it));
            for (++it; it != ys.end(); ++it)
                mouse.dragTo(scroller, at(x, *it));
            mouse.release(scroller, at(x, *(ys.end() - 1)));
        }

        // The window is declared before the scroller and the mouse, so it outlives both: the
        // scroller is its child and the mouse sends events through it.
        juce::Component window;
        SxScroller scroller { "testScroller" };
        juce::TextButton* button = nullptr;
        RecordingControl* control = nullptr;
        int clicks = 0;
        juce::uint32 now = 1000;
        TestPeerMouse mouse { window };
    };
}

TEST_F(ScrollerWindowTest, ShortDragIsAClickOnTheButton)
{
    // The pointer ends 7 px from the press, one short of the distance that turns a press into a
    // scroll, so the button keeps its click.
    drag({ 100.0f, 97.0f, 95.0f, 93.0f });
    EXPECT_EQ(scroller.getViewPositionY(), 0);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(scroller.getCalls().momentum.isPending());
}

TEST_F(ScrollerWindowTest, LongDragScrollsAndTheButtonGetsNoClick)
{
    // The first step is 4 px from the start and moves nothing, the second is 15 px away and starts
    // the scroll. The whole distance counts, including the part before the threshold: 100 - 75 =
    // 25.
    drag({ 100.0f, 96.0f, 85.0f, 75.0f });
    // Nothing moves until the drag is 8 px away from its start; then the
    // view follows the pointer.
    EXPECT_EQ(scroller.getViewPositionY(), 25);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(takesClicksAsAViewport(scroller));

    // The scroller takes clicks as before: a plain click after it reaches the
    // button.
    mouse.click(scroller, at(150.0f, 50.0f));
    EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollerWindowTest, FastReleaseStartsMomentumThatSlowsToAStop)
{
    // Times are set before each event because the speed comes from them. The release follows 1 ms
    // after the last drag, so the pointer has not come to rest before it.
    mouse.setTime(0);
    mouse.moveTo(scroller, at(150.0f, 250.0f));
    mouse.setTime(0);
    mouse.press(scroller, at(150.0f, 250.0f));
    mouse.setTime(10);
    mouse.dragTo(scroller, at(150.0f, 245.0f));
    mouse.setTime(40);
    mouse.dragTo(scroller, at(150.0f, 230.0f));
    mouse.setTime(60);
    mouse.dragTo(scroller, at(150.0f, 220.0f)); // 10 px in 20 ms: 0.5 px/ms
    mouse.setTime(61);
    mouse.release(scroller, at(150.0f, 220.0f));

    ASSERT_EQ(scroller.getViewPositionY(), 30);
    ASSERT_FLOAT_EQ(scroller.getDragSpeed(), 0.5f);
    ASSERT_TRUE(scroller.getCalls().momentum.isPending());
    EXPECT_EQ(scroller.getCalls().momentum.getDelayMs(), 30);

    double expectedSpeed = 0.5;
    int ticks = 0;
    // The cap of 200 ends the loop if the momentum never stops; the tick range below then fails.
    while (scroller.getCalls().momentum.isPending() && ticks < 200)
    {
        const int before = scroller.getViewPositionY();
        scroller.getCalls().momentum.runNow();
        ++ticks;

        // Repeats the expected slowing: each tick takes off 7 % or 0.005, whichever is more, and
        // never goes below zero. The first tick gives 0.5 - 0.035 = 0.465. The two are equal near
        // 0.0714 px/ms; below that the fixed step rules, and it is what lets the speed reach
        // exactly zero.
        expectedSpeed = std::max(0.0, expectedSpeed - std::max(expectedSpeed * 0.07, 0.005));
        EXPECT_NEAR(scroller.getDragSpeed(), expectedSpeed, 1e-4) << "tick " << ticks;
        const int moved = scroller.getViewPositionY() - before;
        // The reduced speed is applied over the 30 ms of the tick: 0.465 * 30 = 13.95 px on the
        // first. The tolerance of 1 covers the step to whole pixels.
        EXPECT_NEAR(moved, expectedSpeed * 30.0, 1.0) << "tick " << ticks;
        EXPECT_GE(moved, 0) << "tick " << ticks;
    }
    EXPECT_EQ(scroller.getDragSpeed(), 0.0f);
    // 27 ticks of 7 % down to about 0.07 px/ms, then 0.005 per tick.
    EXPECT_GT(ticks, 35);
    EXPECT_LT(ticks, 50);
    EXPECT_EQ(clicks, 0);
}

TEST_F(ScrollerWindowTest, MomentumKeepsTheSignOfTheLastDragStep)
{
    // Starts well below the top, so there is room to scroll back. The pointer moves down by 40 px,
    // which moves the view up, and the momentum has to go on in that direction.
    scroller.setViewPosition(0, 1000);
    mouse.setTime(0);
    mouse.press(scroller, at(150.0f, 100.0f));
    mouse.setTime(20);
    mouse.dragTo(scroller, at(150.0f, 120.0f));
    mouse.setTime(40);
    mouse.dragTo(scroller, at(150.0f, 140.0f));
    mouse.setTime(41);
    mouse.release(scroller, at(150.0f, 140.0f));
    ASSERT_EQ(scroller.getDragDirection(), -1);
    ASSERT_TRUE(scroller.getCalls().momentum.isPending());

    const int before = scroller.getViewPositionY();
    scroller.getCalls().momentum.runNow();
    EXPECT_LT(scroller.getViewPositionY(), before);
}

TEST_F(ScrollerWindowTest, SlowReleaseStartsNoMomentum)
{
    // The distance is 30 px, as in the fast release, so only the speed makes the difference.
    mouse.stepMs = 250; // 10 px per 250 ms: 0.04 px/ms
    drag({ 250.0f, 240.0f, 230.0f, 220.0f });
    EXPECT_EQ(scroller.getViewPositionY(), 30);
    EXPECT_FALSE(scroller.getCalls().momentum.isPending());
}

TEST_F(ScrollerWindowTest, DragScrollingDisabledLeavesEventsToTheControls)
{
    scroller.setDragScrollingEnabled(false);
    // The press at 250 lands on the plain control, which covers 200 to 400. The last drag at 180
    // is above it and still counts, since drags go to the component that was pressed.
    drag({ 300.0f - 50.0f, 240.0f, 220.0f, 200.0f, 180.0f });
    EXPECT_EQ(scroller.getViewPositionY(), 0);
    EXPECT_EQ(control->downs, 1);
    EXPECT_EQ(control->drags, 4);
    EXPECT_EQ(control->ups, 1);

    // The pointer travels 30 px, far beyond the scroll threshold, but ends inside the button, so
    // it is an ordinary click.
    drag({ 100.0f, 90.0f, 80.0f, 70.0f });
    EXPECT_EQ(scroller.getViewPositionY(), 0);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(takesClicksAsAViewport(scroller));
}

TEST_F(ScrollerWindowTest, ScrollToAnimatedToTheCurrentPositionStartsNothing)
{
    scroller.setViewPosition(0, 400);
    EXPECT_FALSE(scroller.scrollToAnimated({ 0, 400 }, false, false));
    EXPECT_FALSE(scroller.getCalls().animatedScroll.isPending());
    // Beyond the end clamps to the same place.
    scroller.setViewPosition(0, 4700);
    // The last possible position is 5000 - 300 = 4700, so a target of 9000 is no movement either.
    EXPECT_FALSE(scroller.scrollToAnimated({ 0, 9000 }, false, false));
    EXPECT_FALSE(scroller.getCalls().animatedScroll.isPending());
}

TEST_F(ScrollerWindowTest, ScrollToAnimatedRunsTheSineOutCurveInSixTicks)
{
    ASSERT_TRUE(scroller.scrollToAnimated({ 0, 600 }, true, false));
    ASSERT_TRUE(scroller.getCalls().animatedScroll.isPending());
    EXPECT_EQ(scroller.getCalls().animatedScroll.getDelayMs(), 30);

    // The elapsed time grows by the whole time since the first tick at
    // every tick: 0, 30, 90, 180, 300, then capped at 400.
    const int elapsedAfterTick[] = { 0, 30, 90, 180, 300, 400 };
    for (int tick = 0; tick < 6; ++tick)
    {
        ASSERT_TRUE(scroller.getCalls().animatedScroll.isPending()) << tick;
        scroller.getCalls().animatedScroll.runNow();
        const float expected = evaluateEasingCurve(1, (float) elapsedAfterTick[tick], 0.0f, 600.0f, 400.0f);
        // The curve value is truncated to a whole pixel, not rounded.
        EXPECT_EQ(scroller.getViewPositionY(), (int) expected) << "tick " << tick;
        // Advanced after the tick, so the first one runs at elapsed time 0 and leaves the view
        // where it was.
        now += 30;
    }
    EXPECT_EQ(scroller.getViewPositionY(), 600);
    EXPECT_FALSE(scroller.getCalls().animatedScroll.isPending());
}

TEST_F(ScrollerWindowTest, PressStopsARunningScroll)
{
    ASSERT_TRUE(scroller.scrollToAnimated({ 0, 600 }, true, false));
    // The press alone must cancel the scroll; there is no drag here.
    mouse.press(scroller, at(150.0f, 250.0f));
    EXPECT_FALSE(scroller.getCalls().animatedScroll.isPending());
    mouse.release(scroller, at(150.0f, 250.0f));
}

TEST_F(ScrollerWindowTest, CallbackHearsEveryVisibleAreaChange)
{
    RecordingScrollerCallback callback;
    scroller.scrollerCallback = &callback;

    scroller.setViewPosition(0, 120);
    ASSERT_EQ(callback.areas.size(), 1u);
    EXPECT_EQ(callback.lastScroller, &scroller);
    EXPECT_EQ(callback.areas.back(), juce::Rectangle<int>(0, 120, 300, 300));

    // 10 px and then 20 px from the press both pass the threshold, so the view goes to 130 and 140
    // and adds two areas. The release adds none.
    drag({ 250.0f, 240.0f, 230.0f });
    EXPECT_EQ(callback.areas.size(), 3u);
    EXPECT_EQ(callback.areas.back().getY(), 140);

    scroller.setSize(300, 200);
    // A new size is reported although the position stays at 140.
    EXPECT_EQ(callback.areas.back(), juce::Rectangle<int>(0, 140, 300, 200));
    // The scroller belongs to the fixture and outlives this local callback, so it must let go of
    // it.
    scroller.scrollerCallback = nullptr;
}

TEST(SxScroller, WithoutAViewedComponentDragsAndScrollsAreIgnored)
{
    juce::Component window;
    window.setBounds(50, 50, 200, 200);
    SxScroller scroller;
    scroller.setBounds(0, 0, 200, 200);
    window.addAndMakeVisible(scroller);
    window.addToDesktop(0);
    TestPeerMouse mouse(window);

    mouse.press(scroller, { 100.0f, 150.0f });
    // Six drags, from 140 down to 40, go far enough to scroll if there were anything to scroll.
    for (float y = 140.0f; y > 20.0f; y -= 20.0f)
        mouse.dragTo(scroller, { 100.0f, y });
    mouse.release(scroller, { 100.0f, 20.0f });

    EXPECT_EQ(scroller.getDragSpeed(), 0.0f);
    EXPECT_FALSE(scroller.getCalls().momentum.isPending());
    EXPECT_FALSE(scroller.scrollToAnimated({ 0, 100 }, false, false));
    EXPECT_FALSE(scroller.getCalls().animatedScroll.isPending());
    window.removeFromDesktop();
}

TEST(SxScroller, DestructionDeletesTheViewedComponentsChildren)
{
    juce::Component content;
    content.setSize(100, 1000);
    // The child is on the heap because the scroller deletes it, even though `false` below keeps
    // the ownership of the content with the caller. The content can therefore live on the stack,
    // but its children cannot. The safe pointer turns null once the child is deleted.
    juce::Component::SafePointer<juce::Component> child(new juce::Component());
    content.addAndMakeVisible(child.getComponent());
    {
        SxScroller scroller;
        scroller.setViewedComponent(&content, false);
    }
    EXPECT_EQ(child.getComponent(), nullptr);
    EXPECT_EQ(content.getNumChildComponents(), 0);
}

TEST(SxScrollerLookAndFeel, SlimBarWithARoundedThumbAndNoTrack)
{
    SxScrollerLookAndFeel look;
    EXPECT_EQ(look.getDefaultScrollbarWidth(), 0);

    juce::ScrollBar bar(true);
    bar.setSize(10, 200);
    EXPECT_EQ(look.getMinimumScrollbarThumbSize(bar), 20);
    bar.setColour(juce::ScrollBar::backgroundColourId, juce::Colour(10, 20, 30));
    bar.setColour(juce::ScrollBar::thumbColourId, juce::Colour(200, 100, 50));

    juce::Image image(juce::Image::ARGB, 10, 200, true);
    {
        juce::Graphics g(image);
        // The thumb starts at 50 and is 40 long, so it covers 50 to 90: the samples at 70 hit it
        // and the track samples miss it. The button drawn next would cover the top 12 rows, where
        // the track sample at 5 would notice any paint.
        look.drawScrollbar(g, bar, 0, 0, 10, 200, true, 50, 40, false, false);
        // Arrow buttons are present but draw nothing.
        look.drawScrollbarButton(g, bar, 10, 12, juce::DrawableButton::ImageOnButtonBackground, true, true, true);
    }
    // Track: the background colour only, above and below the thumb.
    for (int y : { 5, 20, 150, 195 })
        EXPECT_EQ(image.getPixelAt(5, y), juce::Colour(10, 20, 30)) << y;
    // Thumb: the thumb colour on the near half, slightly shaded on the far half.
    EXPECT_EQ(image.getPixelAt(3, 70), juce::Colour(200, 100, 50));
    // The shading is checked as a range, darker than the 200 of the thumb colour but only
    // slightly.
    const auto shaded = image.getPixelAt(7, 70);
    EXPECT_LT(shaded.getRed(), 200);
    EXPECT_GT(shaded.getRed(), 185);
}
