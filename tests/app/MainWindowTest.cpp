#include "AppTestSupport.h"

#include "app/GenericApplication.h"
#include "app/KorvMainWindow.h"
#include "platform/SingleInstanceChannel.h"
#include "tests/support/MessageLoopWait.h"
#include "tests/support/SharedKeyboardFocusLock.h"
#include "tests/support/XKeyEventSender.h"

#include <gtest/gtest.h>

namespace
{
    class MainWindowTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            home = juce::File::createTempFile("window-home");
            ASSERT_TRUE(home.createDirectory());
            environment.set("HOME", home.getFullPathName().toStdString());
            environment.set("XDG_CONFIG_HOME", home.getChildFile("cfg").getFullPathName().toStdString());
        }

        void TearDown() override { home.deleteRecursively(); }

        juce::File settingsFile() const { return home.getChildFile("cfg/Tessaryn Art/Tessaryn Art.plist"); }

        juce::String storedValue(const juce::String& key) const
        {
            const auto document = juce::XmlDocument::parse(settingsFile());
            if (document == nullptr)
                return {};
            auto* entry = document->getChildByAttribute("name", key);
            return entry != nullptr ? entry->getStringAttribute("val") : juce::String();
        }

        // Timed on the monotonic counter the timers use: the dispatch loop's
        // own time-out follows the wall clock, which a virtual machine may step.
        static void runLoop(int ms) { testloop::runUntil([] { return false; }, ms); }

        AppTestEnvironment environment;
        juce::File home;
    };

    // A frame whose commands are on without a photo, and whose save counts.
    class SaveCountingFrame : public GenericAppComponent
    {
    public:
        SaveCountingFrame() { profile.productName = "Tessaryn Art"; }
        void saveImage() override { ++saves; }
        void turnCommandsOn() { frameLayout.controlsEnabled = true; }
        int saves = 0;
    };

    struct SaveCountingApplication : public GenericApplication
    {
        GenericAppComponent* createMainComponent() override { return new SaveCountingFrame(); }
    };

    // Holds the display's keyboard focus: the window must have the system's
    // focus before anything in it can take the keyboard focus.
    class MainWindowFocusTest : public MainWindowTest
    {
    protected:
        // Asks the server for the focus every 300 ms until the window has it.
        bool waitForSystemFocus(juce::Component& window)
        {
            juce::uint32 lastRequest = 0;
            return testloop::runUntil([&] {
                auto* peer = window.getPeer();
                if (peer == nullptr)
                    return false;
                if (peer->isFocused())
                    return true;
                const auto now = juce::Time::getMillisecondCounter();
                if (lastRequest == 0 || now - lastRequest > 300)
                {
                    lastRequest = now;
                    sender.requestFocus((std::uintptr_t) peer->getNativeHandle());
                }
                return false;
            });
        }

        SharedKeyboardFocusLock focusLock;
        XKeyEventSender sender;
    };
}

TEST_F(MainWindowTest, TheFrameIsSizedFromTheDisplayAndTheWindowKeepsItsLimits)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE(display, nullptr);

    Tessaryn application;
    KorvMainWindow window(application);
    auto* frame = window.getFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(application.getFrame(), frame);
    EXPECT_EQ(window.getContentComponent(), frame);
    EXPECT_EQ(window.getName(), "KorvMainWindow");
    EXPECT_TRUE(window.isUsingNativeTitleBar());
    EXPECT_TRUE(window.isVisible());

    if (display->userArea.getWidth() == 1920)
    {
        EXPECT_EQ(frame->getWidth(), 1024);
        EXPECT_EQ(frame->getHeight(), 601);
    }

    window.setBoundsConstrained({ 10, 10, 800, 500 });
    EXPECT_EQ(window.getWidth(), 1024);
    EXPECT_EQ(window.getHeight(), 660);
    window.setBoundsConstrained({ 10, 10, 20000, 20000 });
    EXPECT_LE(window.getWidth(), 15000);
    EXPECT_LE(window.getHeight(), 15000);

    ASSERT_NE(frame->getMainSettings(), nullptr);
    EXPECT_TRUE(frame->getMainSettings()->getBoolValue("freshProject", false));
}

TEST_F(MainWindowTest, AMoveIsStoredTenSecondsLaterAndRestoredAtTheNextStart)
{
    juce::String expectedState;
    {
        Tessaryn application;
        KorvMainWindow window(application);
        runLoop(100);
        EXPECT_FALSE(window.isStateDirty()); // the start itself is not recorded
        window.setTopLeftPosition(123, 77);
        const auto movedAt = juce::Time::getMillisecondCounter();
        EXPECT_TRUE(window.isStateDirty());
        expectedState = window.getWindowStateAsString();

        runLoop((int) (movedAt + 9000 - juce::Time::getMillisecondCounter()));
        EXPECT_EQ(storedValue("windowSavedState"), "");
        // The timer is due at ten seconds; a loaded machine may deliver it late.
        EXPECT_TRUE(testloop::runUntil([&] { return ! window.isStateDirty(); }, 10000));
        EXPECT_EQ(storedValue("windowSavedState"), expectedState);
    }

    // The restore keeps the resize limits, so the saved 601-high frame
    // comes back 660 high at the saved place.
    Tessaryn application;
    KorvMainWindow window(application);
    runLoop(100);
    EXPECT_EQ(window.getPosition(), juce::Point<int>(123, 77));
    EXPECT_EQ(window.getWidth(), 1024);
    EXPECT_EQ(window.getHeight(), 660);
    EXPECT_FALSE(window.isStateDirty());
}

TEST_F(MainWindowTest, AGarbageSavedStateLeavesTheWindowCentred)
{
    settingsFile().getParentDirectory().createDirectory();
    ASSERT_TRUE(settingsFile().replaceWithText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>"
                                               "<VALUE name=\"windowSavedState\" val=\"not a window state\"/>"
                                               "</PROPERTIES>"));

    Tessaryn application;
    KorvMainWindow window(application);
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(window.getScreenBounds());
    ASSERT_NE(display, nullptr);
    const auto centre = display->userArea.getCentre();
    EXPECT_NEAR(window.getBounds().getCentreX(), centre.x, 2);
    EXPECT_NEAR(window.getBounds().getCentreY(), centre.y, 2);
}

TEST_F(MainWindowTest, ALaterStartsFileReachesTheRunningFrameOnce)
{
    struct RecordingApplication : public GenericApplication
    {
        GenericAppComponent* createMainComponent() override { return new RecordingFrame(); }
    };

    AppTestEnvironment runtimeEnvironment;
    const auto runtime = home.getChildFile("runtime");
    ASSERT_TRUE(runtime.createDirectory());
    runtimeEnvironment.set("XDG_RUNTIME_DIR", runtime.getFullPathName().toStdString());
    const auto photos = home.getChildFile("photos");
    ASSERT_TRUE(photos.createDirectory());
    ASSERT_TRUE(photos.getChildFile("cat.jpg").replaceWithText("x"));

    RecordingApplication application;
    application.initialise({});
    auto* frame = dynamic_cast<RecordingFrame*>(application.getFrame());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(application.getMainWindow()->getName(), "Tessaryn Art"); // the frame's product name

    SingleInstanceChannel first("Tessaryn Art");
    first.setHandler(&forwardOtherInstanceArguments);
    ASSERT_EQ(first.becomeFirstOrForward({}), SingleInstanceChannel::Role::first);

    SingleInstanceChannel later("Tessaryn Art");
    const auto arguments = SingleInstanceChannel::withAbsolutePaths({ "cat.jpg" }, photos);
    ASSERT_EQ(later.becomeFirstOrForward(arguments), SingleInstanceChannel::Role::forwarded);

    runLoop(300);
    EXPECT_EQ(frame->openedImages, juce::StringArray({ photos.getChildFile("cat.jpg").getFullPathName() + " fresh" }));
    EXPECT_TRUE(frame->isReady());

    application.shutdown();
    forwardOtherInstanceArguments({ photos.getChildFile("cat.jpg").getFullPathName() });
    runLoop(100);
    EXPECT_EQ(frame->openedImages.size(), 1);
}

// The framework gives the window itself the keyboard focus when the system's
// focus arrives with nothing inside it remembered: on a slow start the frame
// asks for the focus before the window has it. The focus goes on to the
// frame, so that Ctrl+S through the window reaches the save.
TEST_F(MainWindowFocusTest, FocusGivenToTheWindowGoesOnToTheFrameAndItsShortcutsWork)
{
    SaveCountingApplication application;
    KorvMainWindow window(application);
    auto* frame = dynamic_cast<SaveCountingFrame*>(window.getFrame());
    ASSERT_NE(frame, nullptr);
    frame->turnCommandsOn();
    ASSERT_TRUE(waitForSystemFocus(window));
    ASSERT_TRUE(testloop::runPostedMessages());

    // What the framework does on such a focus-in.
    window.grabKeyboardFocus();
    EXPECT_TRUE(frame->hasKeyboardFocus(false));

    auto* peer = window.getPeer();
    ASSERT_NE(peer, nullptr);
    EXPECT_TRUE(peer->handleKeyPress(juce::KeyPress('s', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_EQ(frame->saves, 1);
}
