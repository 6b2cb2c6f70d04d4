// Cancel under X: the window, its keys and its button, while a fake waits.

// gtest comes before the X headers, whose macros (None, Bool) break it.
#include <gtest/gtest.h>

#include "DialogDriver.h"
#include "FakeApplicationInstall.h"
#include "PluginTestSupport.h"
#include "TestHost.h"

#include <X11/Xutil.h>
#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>

namespace
{
    // The driver finds the dialog by this exact caption, so it has to match the one the plug-in
    // sets.
    constexpr const char* dialogCaption = "Tessaryn Plugin";

    bool allZero(const HostRect16& rect) { return rect.top == 0 && rect.left == 0 && rect.bottom == 0 && rect.right == 0; }

    // Runs the plug-in's start call on a second thread while the test thread plays the user
    // through a separate X connection. The usual order is startInBackground, waitForDialog, some
    // input, then joinStart; after that the host's record and the fake's files can be checked.
    class CancelDialogTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Checked before anything is installed, so a machine without a display reports a skip
            // and not a failure.
            if (! driver.connected())
                GTEST_SKIP() << "no X display: the dialog's window cannot be driven";
            ASSERT_TRUE(programs.install());
        }

        // Start runs on a host thread of its own, as a host's filter call blocks.
        void startInBackground()
        {
            host.prepareRecord();
            // The thread writes startResult without a lock. That holds because joinStart reads it
            // only after the join, which orders the two accesses.
            runner = std::thread([this] { startResult = host.call(pluginSelectorStart, 0); });
        }

        int16_t joinStart()
        {
            runner.join();
            return startResult;
        }

        // The mapped dialog and the fake's record once it is ready for signals.
        Window waitForDialog(size_t startsBefore = 0)
        {
            // Start records pile up in the home folder over the runs of one test, so the caller
            // passes how many there were before; a second run passes 1 and waits for the second
            // record. The result is 0 if no dialog appeared in time.
            Window dialog = 0;
            EXPECT_TRUE(waitUntil([&] { return (dialog = driver.findMappedWindow(dialogCaption)) != 0; }));
            EXPECT_TRUE(waitUntil([&] { return readFakeStarts(home.path()).size() > startsBefore; }));
            if (dialog == 0)
            {
                // Let start return rather than hang: its child's end ends the dialog.
                for (const FakeStart& start : readFakeStarts(home.path()))
                    kill(start.pid, SIGKILL);
            }
            return dialog;
        }

        // Checks what a cancelled run must leave: the cancel result, empty rectangles so that the
        // host asks for no more image data, no unreaped child, no running fake and no lock file.
        // Call it after joinStart, since the start thread works on the same record.
        void expectCancelledRun(int16_t result)
        {
            EXPECT_EQ(result, pluginResultUserCancelled);
            const FilterRecord& r = host.record();
            EXPECT_TRUE(allZero(r.inRect) && allZero(r.outRect) && allZero(r.maskRect));
            EXPECT_TRUE(zombieChildren().empty());
            // Goes through every start recorded so far, not just the latest, so a process left by
            // an earlier run in the same test is noticed too.
            for (const FakeStart& start : readFakeStarts(home.path()))
                EXPECT_FALSE(processExists(start.pid)) << start.pid;
            EXPECT_FALSE(fileExists(home.file(".KorvHandOff.lock")));
        }

        TemporaryHome home;
        FakeApplicationInstall programs;
        DialogDriver driver;
        // Must stay above host, which takes its entry point from here. Members are destroyed in
        // reverse, so the library also outlives the host.
        PluginLibrary library { TESSARYN_PLUGIN_LIBRARY };
        TestHost host { library.main, TestDocument::counting(8, 6, hostImageModeRgb, 3) };
        // Destroying a std::thread that is still joinable ends the whole program, so a started run
        // has to be joined before the fixture goes away.
        std::thread runner;
        int16_t startResult = 0;
    };
}

TEST_F(CancelDialogTest, EscEnterAndTheButtonEachCancelAndTheApplicationGetsSigterm)
{
    enum class Action { escape, enter, click };
    const FakeMode mode("wait");
    for (const Action action : { Action::escape, Action::enter, Action::click })
    {
        // Counts 0, 1 and 2 over the three rounds, so that waitForDialog does not accept an older
        // fake's record as the new one.
        const size_t before = readFakeStarts(home.path()).size();
        startInBackground();
        const Window dialog = waitForDialog(before);
        const Window button = driver.findChild(dialog, "Cancel");
        ASSERT_NE(button, Window(0));
        switch (action)
        {
            case Action::escape: driver.sendKey(dialog, "Escape"); break;
            case Action::enter: driver.sendKey(dialog, "Return"); break;
            case Action::click: driver.click(button); break;
        }
        expectCancelledRun(joinStart());
        // The next round searches by the same caption and could otherwise find the window that is
        // just closing.
        EXPECT_TRUE(waitUntil([&] { return driver.findMappedWindow(dialogCaption) == 0; }));
    }
    const auto signals = readFileBytes(home.file("fake-signals.txt"));
    ASSERT_TRUE(signals.has_value());
    // One line for each round, in a file that is added to, shows that each way of cancelling sent
    // exactly one SIGTERM.
    EXPECT_EQ(std::string(signals->begin(), signals->end()), "sigterm\nsigterm\nsigterm\n");
    EXPECT_EQ(readFakeStarts(home.path()).size(), 3u);
}

TEST_F(CancelDialogTest, ACloseRequestAndAPlainCAreIgnoredAndAltCCancels)
{
    const FakeMode mode("wait");
    startInBackground();
    Window dialog = waitForDialog();
    EXPECT_FALSE(driver.hasCloseBox(dialog));

    driver.sendCloseRequest(dialog);
    driver.sendKey(dialog, "c");
    // Unlike a flush, this waits until the server has handled the requests, which the reasoning
    // below depends on.
    XSync(driver.connection(), False);
    // The server has queued both events before the child ends, and the loop
    // reads X events before it looks at the child: had either cancelled, the
    // result would be -128, not the success of an application that ended.
    const pid_t child = readFakeStarts(home.path()).at(0).pid;
    kill(child, SIGKILL);
    EXPECT_EQ(joinStart(), pluginResultSuccess);
    // The run succeeded, so the host's sequence is completed before start is called again.
    host.call(pluginSelectorFinish, 0);

    startInBackground();
    dialog = waitForDialog(1);
    // The same letter as before, now with the Alt modifier, so the modifier alone makes the
    // difference.
    driver.sendKey(dialog, "c", Mod1Mask);
    expectCancelledRun(joinStart());
}

TEST_F(CancelDialogTest, TheWindowIsSizedFromDialogUnitsAndPlacedOverItsOwner)
{
    Display* display = driver.connection();
    const Window owner = XCreateSimpleWindow(display, DefaultRootWindow(display), 100, 200, 800, 600, 0, 0, 0);
    XMapWindow(display, owner);
    XSync(display, False);
    // Set before start, because the dialog takes its owner and position from it.
    host.hostWindow = owner;

    const FakeMode mode("wait");
    startInBackground();
    const Window dialog = waitForDialog();
    EXPECT_EQ(driver.transientFor(dialog), owner);
    const DialogDriver::Geometry geometry = driver.geometryOf(dialog);
    // Fractions are rounded to the nearest pixel: 221 * 1.5 = 331.5 gives 332, and 25 * 1.625 =
    // 40.625 gives 41.
    EXPECT_EQ(geometry.width, 332);  // 221 units at 1.5 px
    EXPECT_EQ(geometry.height, 41);  // 25 units at 1.625 px
    // Centred across the owner and moved 16 px to the left: 100 + 234 - 16 = 318. The line below
    // leaves a third of the spare height above the dialog: 200 + 559 / 3 = 386 in whole numbers.
    EXPECT_EQ(geometry.x, 100 + (800 - 332) / 2 - 16);
    EXPECT_EQ(geometry.y, 200 + (600 - 41) / 3);

    const DialogDriver::Geometry button = driver.geometryOf(driver.findChild(dialog, "Cancel"));
    // Both positions are in screen coordinates, so subtracting gives the place inside the dialog:
    // 177 * 1.5 = 265.5 rounds to 266, plus the border.
    EXPECT_EQ(button.x - geometry.x, 266 + 1); // 177 units, inside the button's 1 px border
    EXPECT_EQ(button.width, 51);           // 34 units
    driver.sendKey(dialog, "Escape");
    expectCancelledRun(joinStart());
    XDestroyWindow(display, owner);
    XSync(display, False);
}

TEST_F(CancelDialogTest, AnApplicationIgnoringSigtermIsKilledAfterTheGracePeriod)
{
    const FakeMode mode("ignoreTerm");
    startInBackground();
    const Window dialog = waitForDialog();
    // Taken before the key is sent, so the measured time covers the whole grace period.
    const auto cancelled = std::chrono::steady_clock::now();
    driver.sendKey(dialog, "Escape");
    const int16_t result = joinStart();
    const auto waited = std::chrono::steady_clock::now() - cancelled;
    expectCancelledRun(result);
    // Only a lower bound is checked, so a slow machine cannot fail the test. The time was taken
    // right after the join, before the other checks could add to it.
    EXPECT_GE(waited, std::chrono::milliseconds(1900)); // the grace came first
}

TEST_F(CancelDialogTest, AnApplicationTheUserStartedElsewhereIsNeitherTakenNorEnded)
{
    const std::string elsewhere = programs.copyElsewhere();
    ASSERT_FALSE(elsewhere.empty());
    const pid_t users = startProgram(elsewhere, "wait");
    ASSERT_GT(users, 0);
    // Waiting here fixes the order of the records: the user's copy is entry 0 and the plug-in's
    // child becomes entry 1.
    ASSERT_TRUE(waitUntil([&] { return readFakeStarts(home.path()).size() == 1; }));

    const FakeMode mode("wait");
    startInBackground();
    const Window dialog = waitForDialog(1);
    const auto starts = readFakeStarts(home.path());
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_NE(starts[1].pid, users); // the plug-in's own child
    driver.sendKey(dialog, "Escape");
    // Only the result is compared, because expectCancelledRun demands that every recorded process
    // is gone and the user's copy must still run.
    EXPECT_EQ(joinStart(), pluginResultUserCancelled);

    EXPECT_TRUE(processExists(users));
    EXPECT_FALSE(processExists(starts[1].pid));
    kill(users, SIGKILL);
    // This process is the test's own child. It has to be collected first, or the zombie check
    // below would count it.
    waitpid(users, nullptr, 0);
    EXPECT_TRUE(zombieChildren().empty());
}

TEST_F(CancelDialogTest, ASecondRunAfterACancelShowsTheWindowAndStartsTheApplicationAgain)
{
    const FakeMode mode("wait");
    for (size_t run = 0; run < 2; ++run)
    {
        startInBackground();
        // The loop index is also the number of earlier starts: 0 in the first round and 1 in the
        // second.
        const Window dialog = waitForDialog(run);
        ASSERT_NE(dialog, Window(0)) << run;
        driver.sendKey(dialog, "Escape");
        expectCancelledRun(joinStart());
        host.call(pluginSelectorFinish, 0);
        EXPECT_TRUE(waitUntil([&] { return driver.findMappedWindow(dialogCaption) == 0; }));
    }
    EXPECT_EQ(readFakeStarts(home.path()).size(), 2u);
}

// Stands outside the fixture, which would skip the test without a display, and builds the needed
// parts itself.
TEST(HeadlessDialog, WithoutADisplayARunCompletes)
{
    TemporaryHome home;
    FakeApplicationInstall programs;
    ASSERT_TRUE(programs.install());
    // Set before the library is loaded and held to the end of the test, so no part of the run
    // finds a display.
    const ScopedEnvironmentVariable noDisplay("DISPLAY", nullptr);
    const FakeMode mode("result");
    PluginLibrary library(TESSARYN_PLUGIN_LIBRARY);
    TestHost host(library.main, TestDocument::counting(8, 6, hostImageModeRgb, 3));
    const auto calls = host.runFilter();
    ASSERT_EQ(calls.size(), 5u);
    // Every one of the five calls must succeed, so the missing dialog is not reported as an error
    // at any step.
    for (const auto& [selector, result] : calls)
        EXPECT_EQ(result, pluginResultSuccess) << selector;
    EXPECT_EQ(readFakeStarts(home.path()).size(), 1u);
    EXPECT_TRUE(zombieChildren().empty());
}
