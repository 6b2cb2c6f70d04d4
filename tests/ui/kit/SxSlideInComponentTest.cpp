/*
 * Opens slide-in panels in a live test window and checks how they are placed, which clicks they
 * let through and how they end. The fixture's open helper runs the panel's delayed steps at once,
 * and clicks are then sent through the window's peer, so modal blocking takes part as it would for
 * a user. Closing is a second delayed step: a test either runs it by hand or lets the message loop
 * reach it. The owner's two counters then show whether the panel ended as closed or as dismissed.
 */
#include "ui/kit/SxMainTabController.h"
#include "ui/kit/SxPanelComponent.h"
#include "ui/kit/SxSlideInComponent.h"

#include "tests/support/MessageLoopWait.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestFrame.h"
#include "tests/support/TestPeerMouse.h"

#include <gtest/gtest.h>

namespace
{
    // Counts the two endings apart, so a test can prove that one came and the other did not.
    struct SlideOwner : SxSlideInComponentCallback
    {
        void slideInClosed(SxSlideInComponent* panel) override
        {
            ++closed;
            last = panel;
        }
        void slideInDismissed(SxSlideInComponent* panel) override
        {
            ++dismissed;
            last = panel;
        }
        int closed = 0, dismissed = 0;
        SxSlideInComponent* last = nullptr;
    };

    // Listens on the canvas to show whether a press got through the modal panel. The canvas
    // outlives this local object, so each test removes it before returning.
    struct ClickCounter : juce::MouseListener
    {
        void mouseDown(const juce::MouseEvent&) override { ++downs; }
        int downs = 0;
    };

    void finishSlideAnimations(EaseComponentAnimator& animator)
    {
        // The fake time starts just past the real counter and moves one frame interval per pass,
        // so a whole slide runs without waiting. The limit of 200 passes ends the loop if an
        // animation never finishes.
        juce::uint32 now = juce::Time::getMillisecondCounter() + 1;
        animator.setClock([&now] { return now; });
        for (int frame = 0; frame < 200 && animator.isAnimating(); ++frame)
        {
            now += EaseComponentAnimator::frameIntervalMs;
            animator.timerCallback();
        }
        // The clock lambda refers to the local variable now, so it has to be replaced before this
        // function returns.
        animator.setClock({});
    }

    void runTimersFor(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

    struct SlideInWindowTest : ::testing::Test
    {
        // Opens the panel and runs its slide-in steps at once.
        template <typename Panel>
        Panel* open(bool overMainTabs = false, SxSlideInComponentCallback* callback = nullptr)
        {
            // A null callback here means the fixture's owner. A panel with no owner at all has to
            // be built by hand, as the last test does.
            auto* panel = new Panel("slideIn", callback != nullptr ? callback : &owner);
            auto* content = new juce::Component("content");
            panel->openPanel("Placement", content, "Done", overMainTabs);
            panel->getCalls().slideIn.runNow();
            finishSlideAnimations(panel->getAnimator());
            panel->getCalls().settle.runNow();
            return panel;
        }

        // Clicks 40 px in from the canvas's left and bottom edges, a spot outside a panel resting
        // over the effect area.
        void clickCanvas()
        {
            auto& canvas = *frame.getCanvasComponent();
            mouse.click(canvas, { 40.0f, (float) canvas.getHeight() - 40.0f });
        }

        // Members are built in this order and destroyed in reverse: the window needs the frame,
        // and the mouse needs the window.
        TemporaryHome home;
        TestFrame frame;
        TestMainWindow window { frame };
        TestPeerMouse mouse { window };
        SlideOwner owner;
    };
}

TEST_F(SlideInWindowTest, BuildsItsPartsAndRestsOverTheEffectArea)
{
    auto* panel = open<SxSlideInComponent>();
    auto* area = frame.getEffectControlComponent();
    EXPECT_EQ(panel->getParentComponent(), area);
    EXPECT_TRUE(panel->isCurrentlyModal(false));
    EXPECT_TRUE(frame.areMainControlsDisabled());
    EXPECT_EQ(panel->getBounds(), area->getLocalBounds());
    EXPECT_EQ(panel->getTitlePanel()->getTitle(), juce::String("Placement"));
    EXPECT_EQ(panel->getContentArea()->getName(), juce::String("PanelInsideComponent"));
    // The content area leaves 33 px free above and below, hence the height less 66.
    EXPECT_EQ(panel->getContentArea()->getBounds(), juce::Rectangle<int>(0, 33, area->getWidth(), area->getHeight() - 66));
    EXPECT_EQ(panel->getContentArea()->getChildComponent(0)->getName(), juce::String("content"));
    auto* close = panel->getCloseButton();
    EXPECT_EQ(close->getName(), juce::String("closeButton"));
    // The button is 100 px wide and centred: in an area 256 px wide it starts at 128 - 50 = 78.
    EXPECT_EQ(close->getBounds(), juce::Rectangle<int>(area->getWidth() / 2 - 50, area->getHeight() - 30, 100, 23));

    juce::Component::SafePointer<SxSlideInComponent> safe(panel);
    const auto closeStarted = juce::Time::getMillisecondCounter();
    panel->closePanel();
    // One pixel past the right edge, so no column of the panel is left showing.
    EXPECT_EQ(panel->getAnimator().getComponentDestination(panel).getX(), area->getWidth() + 1);
    // The panel goes 550 ms after the close: still there 400 ms in, unless
    // a stalled loop has already run past that.
    runTimersFor(400);
    // The 500 ms limit keeps the check 50 ms clear of the deletion.
    if (juce::Time::getMillisecondCounter() - closeStarted < 500)
    {
        EXPECT_NE(safe.getComponent(), nullptr);
    }
    EXPECT_TRUE(testloop::runUntil([&] { return safe.getComponent() == nullptr; }));
    EXPECT_EQ(owner.closed, 1);
    EXPECT_EQ(owner.dismissed, 0);
    EXPECT_TRUE(frame.areMainControlsEnabled());
}

TEST_F(SlideInWindowTest, OutsideClickDismissesOnceHoweverTheClicksCome)
{
    auto* panel = open<SxSlideInComponent>();
    ClickCounter counter;
    frame.getCanvasComponent()->addMouseListener(&counter, false);
    juce::Component::SafePointer<SxSlideInComponent> safe(panel);

    // The first click starts the dismissal. The second click and the press on the close button
    // arrive while the panel is already closing and must not add a callback.
    clickCanvas();
    clickCanvas();
    mouse.click(*panel->getCloseButton(), { 50.0f, 11.0f });
    EXPECT_TRUE(panel->isClosing());
    EXPECT_EQ(counter.downs, 0);
    // This deletes the panel, so from here on the test reads the safe pointer and the owner, not
    // the panel.
    panel->getCalls().dismissed.runNow();
    EXPECT_EQ(safe.getComponent(), nullptr);
    EXPECT_EQ(owner.dismissed, 1);
    EXPECT_EQ(owner.closed, 0);
    EXPECT_TRUE(frame.areMainControlsEnabled());
    runTimersFor(700); // no timer of the gone panel fires
    EXPECT_EQ(owner.dismissed + owner.closed, 1);
    frame.getCanvasComponent()->removeMouseListener(&counter);
}

TEST_F(SlideInWindowTest, CloseButtonGivesOnlyClosed)
{
    auto* panel = open<SxSlideInComponent>();
    mouse.click(*panel->getCloseButton(), { 50.0f, 11.0f });
    EXPECT_TRUE(panel->isClosing());
    // The reverse order of the test above: the button came first, so this outside click must not
    // turn the ending into a dismissal.
    clickCanvas();
    panel->getCalls().closed.runNow();
    EXPECT_EQ(owner.closed, 1);
    EXPECT_EQ(owner.dismissed, 0);
    // Compares the address alone; the panel must not be dereferenced after its closing call has
    // run.
    EXPECT_EQ(owner.last, panel);
}

TEST_F(SlideInWindowTest, DocumentActivePanelLetsCanvasClicksThrough)
{
    auto* panel = open<SxSlideInComponentDocumentActive>();
    ClickCounter counter;
    frame.getCanvasComponent()->addMouseListener(&counter, false);
    clickCanvas();
    EXPECT_EQ(counter.downs, 1);
    EXPECT_FALSE(panel->isClosing());
    // The panel stays modal even though the canvas gets its clicks. The exception does not extend
    // to the preset strip.
    EXPECT_TRUE(panel->isCurrentlyModal(false));
    EXPECT_FALSE(panel->canModalEventBeSentToComponent(&frame.getPresetStrip()));
    frame.getCanvasComponent()->removeMouseListener(&counter);

    // A click elsewhere outside still closes it.
    mouse.click(frame.getPresetStrip(), { 30.0f, 30.0f });
    EXPECT_TRUE(panel->isClosing());
    panel->getCalls().dismissed.runNow();
    EXPECT_EQ(owner.dismissed, 1);
}

TEST_F(SlideInWindowTest, OverTheMainTabsItEndsAtParentWidthLessTheEffectAreaWidth)
{
    auto* area = frame.getEffectControlComponent();
    auto* tabs = new SxMainTabController();
    area->addAndMakeVisible(tabs);
    tabs->setBounds(0, 40, area->getWidth() - 56, area->getHeight() - 40);

    auto* panel = open<SxSlideInComponent>(true);
    EXPECT_EQ(panel->getParentComponent(), tabs);
    // The tabs are 56 px narrower than the effect area, so the panel rests at x = -56.
    EXPECT_EQ(panel->getX(), tabs->getWidth() - area->getWidth());
    EXPECT_EQ(panel->getWidth(), tabs->getWidth());
    EXPECT_EQ(panel->getHeight(), tabs->getHeight());
    panel->closePanel();
    panel->getCalls().closed.runNow();
    // The panel was a child of these tabs, so its closing call is run before they are deleted.
    delete tabs;
}

TEST_F(SlideInWindowTest, ControlsStayOffWhileAnotherModalIsOpenAndANullOwnerIsSkipped)
{
    juce::Component other("otherModal");
    frame.addAndMakeVisible(other);
    // A second modal component holds the main controls off. Closing the panel must not turn them
    // on; that happens when this one leaves too.
    frame.enterPanelModalState(&other, false);

    auto* panel = new SxSlideInComponent("slideIn", nullptr);
    panel->openPanel("Title", nullptr, "Close", false);
    EXPECT_EQ(panel->getContentArea()->getNumChildComponents(), 0);
    panel->closePanel();
    panel->getCalls().closed.runNow();
    EXPECT_TRUE(frame.areMainControlsDisabled());
    frame.exitPanelModalState(&other);
    EXPECT_TRUE(frame.areMainControlsEnabled());
}
