/*
 * Drives a panel that slides a framed container of content buttons into the main frame and out
 * again, using a small subclass that counts its own reports. A panel has to be built before it can
 * be toggled; after that each test toggles it, waits for the slide to end, acts, and waits again
 * until the container has left the frame. Slides and reports run on the message loop, so the
 * checks placed directly after a call see the state before the loop has turned. While the panel is
 * open its container is modal and the frame's main controls are off, and closing has to undo both.
 */
#include "core/SxSettingsFile.h"
#include "extras/wizards/SxGenericSlideLayoutComponent.h"
#include "tests/support/MessageLoopWait.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestFrame.h"
#include "tests/support/TestPeerMouse.h"
#include "ui/kit/SxCheckbox.h"
#include "ui/kit/SxLayoutController.h"
#include "ui/kit/SxScroller.h"
#include "ui/kit/SxThreeImageButton.h"

#include <gtest/gtest.h>

namespace
{
// A panel with three content buttons that records its reports.
class ThreeButtonPanel : public SxGenericSlideLayoutComponent
{
public:
    // The panel listens to its own buttons, so a click on one arrives in the same buttonClicked as
    // the opener and Close. Three buttons of 300 px make the column at least 900 px high, more
    // than the frame, so the content has to scroll.
    ThreeButtonPanel() : SxGenericSlideLayoutComponent("threeButtons", "Shapes")
    {
        for (int i = 0; i < 3; ++i)
        {
            auto* button = new juce::TextButton("shape" + juce::String(i));
            button->setSize(200, 300);
            button->addListener(this);
            getLayoutColumn().addControl(button, false);
            contentButtons.add(button);
        }
    }

    // The state is noted at the moment of the report, because it may have changed by the time the
    // test gets to look.
    void handleAsyncUpdate() override
    {
        ++updates;
        modalAtUpdate = juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0;
        onFrameAtUpdate = getContainer() != nullptr && getContainer()->getParentComponent() != nullptr;
    }

    juce::Array<juce::Button*> contentButtons;
    int updates = 0;
    bool modalAtUpdate = false;
    // Starts as true, so a false seen later can only have been set by a report.
    bool onFrameAtUpdate = true;
};

struct SlidePanelFixture
{
    SlidePanelFixture()
    {
        frame.setSize(1280, 800);
        window = std::make_unique<TestMainWindow>(frame);
        frame.getEffectControlComponent()->addAndMakeVisible(panel);
        panel.setBounds(0, 50, 256, 40);
    }
    // The panel is taken off its parent while the frame still exists. It may have no parent, hence
    // the check.
    ~SlidePanelFixture()
    {
        if (auto* parent = panel.getParentComponent())
            parent->removeChildComponent(&panel);
    }

    // 1024 is the frame's 1280 less the 256 of the panel column. The position is checked along
    // with the flags, so the container has really arrived when the wait ends.
    bool awaitOpen()
    {
        return testloop::runUntil([&] { return panel.isOpen() && !panel.isSliding() && panel.getContainer()->getX() == 1024; });
    }
    // Needs a built panel, as the container is null before that. The modal count covers the whole
    // program, so a modal component left over from elsewhere would also keep this waiting.
    bool awaitClosed()
    {
        return testloop::runUntil([&] { return panel.getContainer()->getParentComponent() == nullptr && modalCount() == 0; });
    }
    static int modalCount() { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); }

    TemporaryHome home;
    TestFrame frame;
    std::unique_ptr<TestMainWindow> window;
    ThreeButtonPanel panel;
};
} // namespace

TEST(SxGenericSlideLayoutComponent, BuildsTheOpenerAndTheFramedContainerOnce)
{
    SlidePanelFixture f;
    EXPECT_EQ(f.panel.getOpener(), nullptr);
    EXPECT_EQ(f.panel.getContainer(), nullptr);
    f.panel.buildPanel();
    auto* container = f.panel.getContainer();
    f.panel.buildPanel();
    EXPECT_EQ(f.panel.getContainer(), container);
    ASSERT_NE(f.panel.getOpener(), nullptr);
    EXPECT_EQ(f.panel.getOpener()->getName(), "ImageButtonClosed");
    ASSERT_NE(f.panel.getOpener()->getChildComponent(0), nullptr);
    EXPECT_EQ(f.panel.getOpener()->getChildComponent(0)->getName(), "randomButtonButtonLabel");
    EXPECT_EQ(container->getName(), "slideComponent");
    // Building leaves the container off the frame; it is added only when the panel opens.
    EXPECT_EQ(container->getParentComponent(), nullptr);

    juce::StringArray names;
    for (auto* child : container->getChildren())
        names.add(child->getName());
    // The order counts as well as the names: later children lie in front, and the tests fetch the
    // Close button by its index 8, the ninth name here. A child inserted before it would break
    // those lookups.
    const juce::StringArray expected { "", "", "", "topInsetImgComp", "centerInsetImgComp", "bottomInsetImgComp",
                                       "ImageListScroller", "presetEffectTitleLabel", "ImageListCancel",
                                       "shouldCloseImageListCheckbox" };
    EXPECT_EQ(names, expected);
    auto* cancel = container->getChildComponent(8);
    EXPECT_EQ(dynamic_cast<juce::Label*>(cancel->getChildComponent(0))->getText(), "Close");
    EXPECT_EQ(f.panel.getContent()->getName(), "insideComponent");
    EXPECT_EQ(f.panel.getContent()->getHeight(), f.panel.getLayoutColumn().getTotalHeight());
    // The three buttons alone take 900 px; the rest is the spacing that the column adds.
    EXPECT_GT(f.panel.getContent()->getHeight(), 900);
}

TEST(SxGenericSlideLayoutComponent, SlidesInAndOutAndIgnoresClicksWhileSliding)
{
    SlidePanelFixture f;
    f.panel.buildPanel();
    auto* container = f.panel.getContainer();
    TestPeerMouse mouse(*f.window);
    mouse.click(*f.panel.getOpener(), { 20.0f, 20.0f });
    EXPECT_EQ(container->getParentComponent(), &f.frame);
    ASSERT_TRUE(f.panel.isSliding());
    // Added just past the frame's right edge; the slide moves it on later turns.
    EXPECT_EQ(container->getX(), f.frame.getWidth() + 1);
    EXPECT_EQ(f.frame.getWidth(), 1280);

    // While it slides: the opener, Close and an outside click change nothing.
    f.panel.buttonClicked(f.panel.getOpener());
    f.panel.buttonClicked(dynamic_cast<juce::Button*>(container->getChildComponent(8)));
    container->inputAttemptWhenModal();
    // A content button pressed during the slide must be dropped, not kept for later: the number of
    // updates is still 0 once the panel is open.
    f.panel.buttonClicked(f.panel.contentButtons[0]);
    ASSERT_TRUE(f.awaitOpen());
    const int presetTop = f.frame.getPresetStrip().getY();
    // The container is 306 wide from x 1024, so 50 px of it hang over the frame's right edge at
    // 1280. Its bottom ends 1 px below the top of the preset strip.
    EXPECT_EQ(container->getBounds(), juce::Rectangle<int>(1024, 34, 306, presetTop + 1 - 34));
    EXPECT_EQ(f.panel.getOpener()->getName(), "ImageButtonOpened");
    EXPECT_TRUE(container->isCurrentlyModal(false));
    EXPECT_FALSE(f.frame.areMainControlsEnabled());
    EXPECT_EQ(f.panel.updates, 0);

    struct Closer
    {
        const char* name;
        std::function<void()> close;
    };
    const Closer closers[] = {
        { "cancel", [&] { mouse.click(*container->getChildComponent(8), { 20.0f, 15.0f }); } },
        { "opener", [&] { f.panel.toggle(); } },
        { "outside", [&] { container->inputAttemptWhenModal(); } },
        { "toggle", [&] { f.panel.toggle(); } },
    };
    for (const auto& closer : closers)
    {
        // The first closer finds the panel open from the click above; each later one has to open
        // it again.
        if (!f.panel.isOpen())
        {
            f.panel.toggle();
            ASSERT_TRUE(f.awaitOpen()) << closer.name;
        }
        closer.close();
        // The open flag and the opener's name change as soon as closing starts. The container and
        // the modal state go only when the slide is over, which is what awaitClosed waits for.
        EXPECT_FALSE(f.panel.isOpen()) << closer.name;
        ASSERT_TRUE(f.panel.isSliding()) << closer.name;
        EXPECT_EQ(f.panel.getOpener()->getName(), "ImageButtonClosed") << closer.name;
        ASSERT_TRUE(f.awaitClosed()) << closer.name;
        EXPECT_EQ(SlidePanelFixture::modalCount(), 0) << closer.name;
    }
    EXPECT_EQ(f.panel.updates, 0);
}

TEST(SxGenericSlideLayoutComponent, AChoiceClosesThenReportsOrReportsAtOnce)
{
    SlidePanelFixture f;
    f.panel.buildPanel();
    f.panel.toggle();
    ASSERT_TRUE(f.awaitOpen());
    // Nothing has set the auto-close option yet, so its default applies: the choice starts the
    // close at once and the report is held back. When it comes, the container is off the frame and
    // nothing is modal, so a handler may open a dialog of its own.
    f.panel.buttonClicked(f.panel.contentButtons[1]);
    EXPECT_FALSE(f.panel.isOpen());
    EXPECT_EQ(f.panel.updates, 0);
    ASSERT_TRUE(testloop::runUntil([&] { return f.panel.updates == 1; }));
    EXPECT_FALSE(f.panel.modalAtUpdate);
    EXPECT_FALSE(f.panel.onFrameAtUpdate);

    // Without auto-close, three choices report three times and the panel stays.
    auto* box = f.panel.getAutoCloseCheckbox();
    ASSERT_TRUE(f.awaitClosed());
    box->setChecked(false);
    f.panel.controlChanged(box);
    // The fallback given here is true, so a false proves that the setting was stored.
    EXPECT_FALSE(f.frame.getMainSettings()->getBoolValue("shouldCloseImageList", true));
    f.panel.toggle();
    ASSERT_TRUE(f.awaitOpen());
    EXPECT_FALSE(box->isChecked());
    for (int i = 0; i < 3; ++i)
    {
        f.panel.buttonClicked(f.panel.contentButtons[i]);
        // One report came from the first choice, so the totals to wait for are 2, 3 and 4. The
        // wait inside the loop is needed because async updates that are still pending are merged
        // into one call.
        ASSERT_TRUE(testloop::runUntil([&] { return f.panel.updates == 2 + i; })) << i;
    }
    EXPECT_TRUE(f.panel.isOpen());

    // The view reopens where the last choice was made.
    f.panel.getScroller()->setViewPosition(0, 120);
    f.panel.buttonClicked(f.panel.contentButtons[2]);
    f.panel.closePanel();
    ASSERT_TRUE(f.awaitClosed());
    // The view is moved away while closed, so the 120 seen after reopening must have been
    // remembered from the choice.
    f.panel.getScroller()->setViewPosition(0, 0);
    f.panel.toggle();
    ASSERT_TRUE(f.awaitOpen());
    EXPECT_EQ(f.panel.getScroller()->getViewPosition().y, 120);
    f.panel.closePanel();
    ASSERT_TRUE(f.awaitClosed());
}

TEST(SxGenericSlideLayoutComponent, APanelDeletedWhileOpenTakesItsContainerAndModalStateWithIt)
{
    TemporaryHome home;
    TestFrame frame;
    frame.setSize(1280, 800);
    auto window = std::make_unique<TestMainWindow>(frame);
    // Held by pointer instead of using the fixture, so that the panel can be destroyed while the
    // frame lives on.
    auto panel = std::make_unique<ThreeButtonPanel>();
    frame.getEffectControlComponent()->addAndMakeVisible(*panel);
    panel->toggle(); // before the build: nothing
    panel->buildPanel();
    panel->toggle();
    // A safe pointer turns null when its component is deleted, so the test can ask about the
    // container after the panel is gone.
    juce::Component::SafePointer<juce::Component> container(panel->getContainer());
    ASSERT_TRUE(testloop::runUntil([&] { return panel->isOpen() && !panel->isSliding(); }));
    panel.reset();
    EXPECT_EQ(container, nullptr);
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    // If the destructor left this undone, the frame would stay locked with no panel left to
    // release it.
    EXPECT_TRUE(frame.areMainControlsEnabled());
}
