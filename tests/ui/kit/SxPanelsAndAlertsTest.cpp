/*
 * Checks the kit's painted borders and panel chrome by pixel and by bounds, then alerts, plug-in
 * alerts and fading messages inside a real test window. The alerts are built with new, put
 * themselves on the frame and answer through a listener. Their later steps are deferred calls,
 * which the tests start by hand with runNow, while finishAnimations moves slides and fades on
 * without waiting. A SafePointer tells whether a component has deleted itself.
 */
#include "tests/support/MessageLoopWait.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestFrame.h"
#include "tests/support/TestPeerMouse.h"
#include "ui/kit/ColorComponent.h"
#include "ui/kit/SxAlertComponent.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxCallOutBox.h"
#include "ui/kit/SxPanelComponent.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
juce::Image paintedImageOf(juce::Component& component)
{
    // The image starts out cleared, so a pixel with alpha 0 means that the component painted
    // nothing there.
    juce::Image image(juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g(image);
    // The true makes painting ignore the component's own alpha level.
    component.paintEntireComponent(g, true);
    return image;
}

// Looks only at direct children of the main container and returns the first ColorComponent, or
// null when there is no container or no such child.
ColorComponent* findFill(SxPanelComponent& panel)
{
    auto* container = panel.getMainContainer();
    if (container == nullptr)
        return nullptr;
    for (auto* child : container->getChildren())
        if (auto* fill = dynamic_cast<ColorComponent*>(child))
            return fill;
    return nullptr;
}

struct ControlChangeRecorder : SxControlChangedCallback
{
    void controlChanged(juce::Component* control) override
    {
        controls.add(control);
        // The name is copied at the time of the call, so it can still be compared after the
        // control is deleted; the pointer in controls can then only be compared, not followed.
        names.add(control != nullptr ? control->getName() : juce::String());
    }
    juce::Array<juce::Component*> controls;
    juce::StringArray names;
};

// Runs the animator's frames on a clock of our own until nothing moves.
void finishAnimations(EaseComponentAnimator& animator)
{
    // Starts just after the real counter, so the animator does not see time run backwards when the
    // clock is swapped.
    juce::uint32 now = juce::Time::getMillisecondCounter() + 1;
    animator.setClock([&now] { return now; });
    // The limit of 200 frames ends the loop even if an animation never settles.
    for (int frame = 0; frame < 200 && animator.isAnimating(); ++frame)
    {
        now += EaseComponentAnimator::frameIntervalMs;
        animator.timerCallback();
    }
    // The clock lambda refers to the local now, so it has to be taken out before this function
    // returns.
    animator.setClock({});
}
}

TEST(DecorativeComponentsTest, FillsAndOutlines)
{
    ColorComponent fresh;
    fresh.setSize(10, 10);
    // A new fill has no visible colour until one is set.
    EXPECT_EQ(paintedImageOf(fresh).getPixelAt(5, 5).getAlpha(), 0);
    fresh.colour = juce::Colour(10, 20, 30);
    EXPECT_EQ(paintedImageOf(fresh).getPixelAt(5, 5), juce::Colour(10, 20, 30));

    const juce::Colour turquoise(78, 191, 208);
    WhiteTurquoiseBorderComponent thin;
    thin.setSize(20, 20);
    const auto thinImage = paintedImageOf(thin);
    EXPECT_EQ(thinImage.getPixelAt(0, 0), juce::Colours::white);
    EXPECT_EQ(thinImage.getPixelAt(19, 19), juce::Colours::white);
    // The thin border is one white pixel with one turquoise pixel inside it. The thick one below
    // is still white at 1, turquoise at 2 and 3, and clear from 4. The middle stays unpainted, so
    // what lies behind shows through.
    EXPECT_EQ(thinImage.getPixelAt(1, 1), turquoise);
    EXPECT_EQ(thinImage.getPixelAt(5, 5).getAlpha(), 0);

    WhiteTurquoiseThickBorderComponent thick;
    thick.setSize(20, 20);
    const auto thickImage = paintedImageOf(thick);
    EXPECT_EQ(thickImage.getPixelAt(1, 1), juce::Colours::white);
    EXPECT_EQ(thickImage.getPixelAt(2, 2), turquoise);
    EXPECT_EQ(thickImage.getPixelAt(3, 3), turquoise);
    EXPECT_EQ(thickImage.getPixelAt(4, 4).getAlpha(), 0);
}

TEST(SxPanelComponentTest, ChromeFollowsTheFlagsAndTheSize)
{
    SxPanelComponent panel(false, false);
    panel.setSize(300, 200);
    panel.setTitle("Layers");
    panel.buildPanel();
    ASSERT_GT(panel.getNumChildComponents(), 0);
    EXPECT_EQ(panel.getChildComponent(0)->getName(), juce::String("mainContainer"));
    ASSERT_NE(findFill(panel), nullptr);
    // The fill leaves 5 px at each side and 27 px at top and bottom: 300 - 10 = 290 and 200 - 54 =
    // 146. The title label is 190 wide and centred, so x = (300 - 190) / 2 = 55.
    EXPECT_EQ(findFill(panel)->getBounds(), juce::Rectangle<int>(5, 27, 290, 146));
    EXPECT_EQ(findFill(panel)->colour, juce::Colour(32, 32, 32));
    ASSERT_NE(panel.getTitleLabel(), nullptr);
    EXPECT_EQ(panel.getTitleLabel()->getName(), juce::String("SxPanelComponentTitleLabel"));
    EXPECT_EQ(panel.getTitleLabel()->getBounds(), juce::Rectangle<int>(55, 3, 190, 23));
    EXPECT_EQ(panel.getTitleLabel()->getText(), juce::String("Layers"));
    // The title set before buildPanel reached the label when it was made; one set later must
    // change the label that already exists.
    panel.setTitle("Presets");
    EXPECT_EQ(panel.getTitleLabel()->getText(), juce::String("Presets"));

    // A resize lays out the built parts again without another buildPanel: the fill becomes 390 by
    // 246 and the label moves to (400 - 190) / 2 = 105.
    panel.setSize(400, 300);
    EXPECT_EQ(findFill(panel)->getBounds(), juce::Rectangle<int>(5, 27, 390, 246));
    EXPECT_EQ(panel.getTitleLabel()->getX(), 105);

    SxPanelComponent margin(false, true);
    margin.setSize(300, 200);
    margin.buildPanel();
    // The second flag takes 10 px off the bottom of the fill, 146 to 136, and leaves its top and
    // sides alone.
    EXPECT_EQ(findFill(margin)->getBounds(), juce::Rectangle<int>(5, 27, 290, 136));
    for (auto* child : margin.getMainContainer()->getChildren())
    {
        if (child->getName() == "centerInsetImgComp")
        {
            EXPECT_EQ(child->getBounds(), juce::Rectangle<int>(3, 27, 294, 136));
        }
    }

    SxPanelComponent bare(true, false);
    bare.setSize(300, 200);
    bare.buildPanel();
    // The first flag leaves out the title label, and the fill grows into the space: it starts at
    // 23 and ends at 23 + 173 = 196, 4 px above the panel's bottom.
    EXPECT_EQ(bare.getTitleLabel(), nullptr);
    EXPECT_EQ(findFill(bare)->getBounds(), juce::Rectangle<int>(5, 23, 290, 173));

    // The chrome paints: the fill shows in the middle.
    EXPECT_EQ(paintedImageOf(panel).getPixelAt(200, 150), juce::Colour(32, 32, 32));
}

namespace
{
// The order of the members matters: the window is built on the frame and the mouse on the window,
// and destruction runs the other way round.
struct AlertTest : ::testing::Test
{
    TemporaryHome home;
    TestFrame frame;
    TestMainWindow window { frame };
    TestPeerMouse mouse { window };
    ControlChangeRecorder listener;
};

void clickButton(TestPeerMouse& mouse, juce::Button& button)
{
    // The click goes through the window to the button's centre, so unlike a direct buttonClicked
    // it also needs the button to be visible and reachable.
    mouse.click(button, button.getLocalBounds().getCentre().toFloat());
}
}

TEST_F(AlertTest, AlertSlidesInStaysCentredAndAnswersOnceAfterTwoClicks)
{
    auto* alert = new SxAlertComponent("ExceededLayers", "Too Many Layers",
                                       "Cannot add this as it will exceed the maximum number of layers.", &listener);
    juce::Component::SafePointer<SxAlertComponent> safe(alert);
    EXPECT_EQ(alert->getParentComponent(), &frame);
    EXPECT_EQ(alert->getName(), juce::String("ExceededLayers"));
    EXPECT_TRUE(alert->isCurrentlyModal(false));
    EXPECT_TRUE(frame.areMainControlsDisabled());
    // The alert starts fully above the frame: y = -201 with a height of 200 ends one pixel short
    // of the top edge. It comes to rest at -25, with its upper 25 px still cut off.
    EXPECT_EQ(alert->getBounds(), juce::Rectangle<int>((frame.getWidth() - 600) / 2, -201, 600, 200));
    EXPECT_TRUE(alert->getAnimator().isAnimating(alert));
    EXPECT_EQ(alert->getAnimator().getComponentDestination(alert).getY(), -25);
    EXPECT_EQ(alert->getMessageArea()->getBounds(), juce::Rectangle<int>(150, 55, 435, 90));

    // Clicks during the drop are ignored.
    alert->buttonClicked(alert->getOkButton());
    EXPECT_FALSE(alert->getCalls().tellListener.isPending());

    finishAnimations(alert->getAnimator());
    // Runs the deferred anchor step now. The frame's resize below must then keep the alert
    // centred: (1300 - 600) / 2 = 350, with y unchanged.
    alert->getCalls().anchor.runNow();
    EXPECT_EQ(alert->getBounds(), juce::Rectangle<int>((frame.getWidth() - 600) / 2, -25, 600, 200));
    frame.setSize(1300, 700);
    EXPECT_EQ(alert->getBounds(), juce::Rectangle<int>(350, -25, 600, 200));
    frame.setSize(1024, 768);
    ASSERT_EQ(alert->getBounds().getY(), -25);

    // The OK button shows below the frame's top edge: click it twice.
    clickButton(mouse, *alert->getOkButton());
    EXPECT_TRUE(alert->getAnimator().isAnimating(alert));
    // The slide out goes past the height of the alert: -25 - 200 - 47 = -272.
    EXPECT_EQ(alert->getAnimator().getComponentDestination(alert).getY(), -25 - 200 - 47);
    clickButton(mouse, *alert->getOkButton());
    // The listener's call is due at 300 ms and the deletion at 600, so the alert still exists when
    // the listener receives its pointer. The second click must not change or repeat this.
    EXPECT_EQ(alert->getCalls().tellListener.getDelayMs(), 300);
    EXPECT_EQ(alert->getCalls().deleteAlert.getDelayMs(), 600);
    EXPECT_TRUE(listener.controls.isEmpty());

    finishAnimations(alert->getAnimator());
    alert->buttonClicked(alert->getOkButton()); // slid out, still answered only once
    alert->getCalls().tellListener.runNow();
    ASSERT_EQ(listener.controls.size(), 1);
    EXPECT_EQ(listener.controls[0], alert);
    // Once the listener has been told, the alert is no longer modal and the frame's controls work
    // again, although the alert itself is not deleted yet.
    EXPECT_FALSE(alert->isCurrentlyModal(false));
    EXPECT_TRUE(frame.areMainControlsEnabled());

    alert->getCalls().deleteAlert.runNow();
    EXPECT_EQ(safe.getComponent(), nullptr);
    EXPECT_EQ(listener.controls.size(), 1);
}

TEST_F(AlertTest, AlertWithoutListenerStillGoesAway)
{
    auto* alert = new SxAlertComponent("notice", "Title", juce::String::repeatedString("word ", 200), nullptr);
    juce::Component::SafePointer<SxAlertComponent> safe(alert);
    // A long message paints inside its area without trouble.
    paintedImageOf(*alert->getMessageArea());
    finishAnimations(alert->getAnimator());
    alert->buttonClicked(alert->getOkButton());
    // With a null listener the same two steps still have to run, so that the alert goes and the
    // frame is usable again.
    alert->getCalls().tellListener.runNow();
    alert->getCalls().deleteAlert.runNow();
    EXPECT_EQ(safe.getComponent(), nullptr);
    EXPECT_TRUE(frame.areMainControlsEnabled());
}

TEST_F(AlertTest, PluginAlertButtonsAndTheirAnswers)
{
    // Returns an alert that has finished its drop and is anchored, so the button presses that
    // follow act on it at rest.
    auto make = [this]
    {
        auto* alert = new SxPluginAlertComponent("pluginQuitAlert", "Quit or Apply?",
                                                 "Plugin is active, would you like to Quit or Apply?", &listener);
        finishAnimations(alert->getAnimator());
        alert->getCalls().anchor.runNow();
        return alert;
    };

    auto* apply = make();
    EXPECT_EQ(apply->getWidth(), 600);
    EXPECT_EQ(apply->getApplyButton()->getName(), juce::String("pluginQuitAlertApplyButton"));
    // Apply ends at 473 + 97 = 570, 30 px short of the alert's right edge.
    EXPECT_EQ(apply->getApplyButton()->getX(), 473);
    EXPECT_EQ(apply->getQuitButton()->getX(), 366);
    EXPECT_EQ(apply->getCancelButton()->getX(), 194);
    EXPECT_EQ(apply->getApplyButton()->getY(), 135);
    EXPECT_EQ(apply->getApplyButton()->getBounds().getWidth(), 97);
    EXPECT_EQ(apply->getApplyButton()->getBounds().getHeight(), 31);

    clickButton(mouse, *apply->getApplyButton());
    // Apply answers during the click itself and passes the button, not the alert. Quit also passes
    // its button, but after 300 ms. Cancel passes the alert after 300 ms and deletes it at 600.
    ASSERT_EQ(listener.names, juce::StringArray("pluginQuitAlertApplyButton"));
    EXPECT_FALSE(apply->isCurrentlyModal(false));
    EXPECT_TRUE(apply->getAnimator().isAnimating(apply));
    finishAnimations(apply->getAnimator());
    delete apply; // the owner ends the program; here the test cleans up

    listener.names.clear();
    auto* quit = make();
    quit->buttonClicked(quit->getQuitButton());
    EXPECT_TRUE(listener.names.isEmpty());
    EXPECT_EQ(quit->getCalls().tellQuit.getDelayMs(), 300);
    finishAnimations(quit->getAnimator());
    quit->getCalls().tellQuit.runNow();
    EXPECT_EQ(listener.names, juce::StringArray("pluginQuitAlertQuitButton"));
    delete quit;

    // Drops the pointers left by the Apply and Quit answers, whose alerts are deleted, so that the
    // count below covers Cancel alone.
    listener.controls.clear();
    auto* cancel = make();
    juce::Component::SafePointer<SxPluginAlertComponent> safe(cancel);
    cancel->buttonClicked(cancel->getCancelButton());
    EXPECT_TRUE(listener.controls.isEmpty());
    EXPECT_EQ(cancel->getCalls().tellListener.getDelayMs(), 300);
    EXPECT_EQ(cancel->getCalls().deleteAlert.getDelayMs(), 600);
    finishAnimations(cancel->getAnimator());
    cancel->getCalls().tellListener.runNow();
    ASSERT_EQ(listener.controls.size(), 1);
    EXPECT_EQ(listener.controls[0], cancel);
    cancel->getCalls().deleteAlert.runNow();
    EXPECT_EQ(safe.getComponent(), nullptr);
    EXPECT_TRUE(frame.areMainControlsEnabled());
}

namespace
{
// Counts its paints and where they reached.
struct PaintCounter : juce::Component
{
    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colours::grey);
        ++paints;
        // Repaints may arrive in several pieces, so the clip areas are joined into one enclosing
        // rectangle.
        painted = painted.getUnion(g.getClipBounds());
    }
    int paints = 0;
    juce::Rectangle<int> painted;
};
}

// The tip of the control that opened a call-out or an alert is not left
// drawn over it, and what was under the tip is drawn again.
TEST_F(AlertTest, ACallOutOrAlertThatOpensHidesTheShownTip)
{
    // Far from where the call-out and the alerts show.
    PaintCounter under;
    frame.addAndMakeVisible(under);
    under.setBounds(frame.getWidth() - 220, frame.getHeight() - 170, 200, 150);
    // Waits for the first paint, so that it is not mistaken later for the redraw that follows the
    // hidden tip.
    ASSERT_TRUE(testloop::runUntil([&] { return under.paints > 0; }));

    // Without a parent the tip is a desktop window of its own. displayTip is called directly
    // below, so the 700 ms delay plays no part.
    juce::TooltipWindow tips(nullptr, 700);
    struct Case
    {
        const char* what;
        // Building one of these components also opens it, so each case holds a function that is
        // called only once the tip is showing.
        std::function<juce::Component*()> open;
    };
    const Case cases[] = {
        { "call-out box", [this] { return new SxCallOutBox(nullptr, { 100, 100, 20, 20 }, &frame, false); } },
        { "alert", [] { return new SxAlertComponent("notice", "Title", "Message", nullptr); } },
        { "plug-in alert", [] { return new SxPluginAlertComponent("notice", "Title", "Message", nullptr); } },
    };
    for (const auto& c : cases)
    {
        tips.displayTip(under.getScreenPosition() + juce::Point<int>(40, 40), "The control's tip");
        ASSERT_TRUE(tips.isVisible()) << c.what;
        ASSERT_TRUE(tips.isOnDesktop()) << c.what;
        // Opened at once: the tip window's own timer hides a tip (without
        // drawing anything again) once the pointer is found elsewhere.
        const auto tipOnScreen = tips.getScreenBounds();
        // Cleared while the tip is up, so that what is collected from here on comes from after the
        // opening.
        under.paints = 0;
        under.painted = {};

        std::unique_ptr<juce::Component> opened(c.open());
        EXPECT_FALSE(tips.isVisible()) << c.what;
        EXPECT_FALSE(tips.isOnDesktop()) << c.what;
        // Where the tip was, as the window lies now (the X server may still
        // be moving it into place).
        const auto tipArea = under.getLocalArea(nullptr, tipOnScreen).getIntersection(under.getLocalBounds());
        ASSERT_FALSE(tipArea.isEmpty()) << c.what;
        EXPECT_TRUE(testloop::runUntil([&] { return under.painted.contains(tipArea); })) << c.what;
        // Ends the modal state before the unique_ptr deletes the component at the end of this
        // turn, which leaves the frame free for the next case.
        frame.exitPanelModalState(opened.get());
    }
}

TEST_F(AlertTest, FadeMessageRunsByItselfAndAClickRemovesIt)
{
    auto* message = new SxAlertFadeMessage("info", "Saved", 0, nullptr);
    juce::Component::SafePointer<SxAlertFadeMessage> safe(message);
    EXPECT_EQ(message->getParentComponent(), &frame);
    // With no parent given, the message covers the whole frame, and it starts invisible at alpha
    // 0.
    EXPECT_EQ(message->getBounds(), frame.getLocalBounds());
    EXPECT_EQ(message->getAlpha(), 0.0f);
    EXPECT_TRUE(message->getCalls().fadeIn.isPending());

    // The steps are run by hand in their order: fade in, fade out after shownMs, then delete. No
    // click is needed for the message to go.
    message->getCalls().fadeIn.runNow();
    EXPECT_EQ(message->getCalls().fadeOut.getDelayMs(), SxAlertFadeMessage::shownMs);
    message->getCalls().fadeOut.runNow();
    message->getCalls().deleteMessage.runNow();
    EXPECT_EQ(safe.getComponent(), nullptr);

    juce::Component host;
    host.setSize(500, 400);
    frame.addAndMakeVisible(host);
    auto* clicked = new SxAlertFadeMessage("info", "Saved", 200, &host);
    juce::Component::SafePointer<SxAlertFadeMessage> safeClicked(clicked);
    EXPECT_EQ(clicked->getParentComponent(), &host);
    clicked->getCalls().fadeIn.runNow();
    // The fade in is finished first, so that the press below meets a fully shown message.
    finishAnimations(clicked->getAnimator());
    // Positions are given on the host: the press removes the message.
    mouse.moveTo(host, { 250.0f, 200.0f });
    mouse.press(host, { 250.0f, 200.0f });
    // The message is already gone after the press, so the release that follows has to work without
    // it.
    EXPECT_EQ(safeClicked.getComponent(), nullptr);
    mouse.release(host, { 250.0f, 200.0f });
    frame.removeChildComponent(&host);
}
