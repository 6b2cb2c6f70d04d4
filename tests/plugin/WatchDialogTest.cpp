// The watch dialog's procedure fed directly, and the start-up and search with
// fake application programs.

#include "FakeApplicationInstall.h"
#include "PluginDispatch.h"
#include "PluginTestSupport.h"
#include "TestHost.h"
#include "WatchDialog.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{
    // A preset that no expected result equals, so finding it afterwards shows that nothing wrote
    // the result.
    constexpr int16_t untouched = 77;
    constexpr int dialogTrue = 1;
    constexpr int dialogFalse = 0;

    // The control goes in the low 16 bits and the notification above them: control 2 with
    // notification 1 gives 0x10002. A control above 0xffff would spill into the notification.
    uintptr_t commandWord(int control, int notification) { return uintptr_t(control) | uintptr_t(notification) << 16; }

    struct Message
    {
        uint32_t message;
        uintptr_t word;
        const char* what;
    };

    // Every kind the loop hands over, FALSE ones included.
    const Message everyKind[] = {
        { pluginMessagePaint, 0, "paint" },
        { pluginMessagePointerMove, 0, "pointer move" },
        { pluginMessageKey, 'x', "plain key" },
        { pluginMessageCloseRequest, 0, "close request" },
        { pluginMessageTimer, pluginWatchTimerId, "timer" },
        { pluginMessageCommand, commandWord(pluginControlMarquee, 0), "command of another control" },
    };

    // The procedure of the in-process library with a result and paths of the
    // test's own, as a dialog run inside start would have them.
    class WatchProcedureTest : public ::testing::Test
    {
    protected:
        // The call is cleared before its fields are set, and its result points at the fixture's
        // member, which is where the tests read what the procedure wrote. The paths come from the
        // environment, so the temporary home has to exist by then; as a member it is built before
        // SetUp runs.
        void SetUp() override
        {
            ASSERT_TRUE(programs.install());
            PluginCall& call = currentPluginCall();
            call = PluginCall {};
            call.result = &result;
            call.paths = HandOffPaths::fromEnvironment();
            resetRun();
        }

        // The application is released first, so a child that a test left running is not carried
        // into the next one. Replacing the call then drops the pointer to this fixture's result
        // before the fixture is destroyed.
        void TearDown() override
        {
            WatchDialog::releaseApplication();
            currentPluginCall() = PluginCall {};
            EXPECT_TRUE(zombieChildren().empty());
        }

        // The run state is static and outlives each fixture, so SetUp and the tests that loop over
        // cases call this to begin from a run that has neither started, been cancelled nor ended.
        void resetRun()
        {
            WatchDialog::RunState& run = WatchDialog::state();
            WatchDialog::releaseApplication();
            run.watching = run.cancelled = run.timerRunning = false;
            run.endValue.reset();
            result = untouched;
        }

        int send(uint32_t message, uintptr_t word = 0) { return WatchDialog::procedure(0, message, word, 0); }

        // Init with a fake that waits: the search finds it and watching begins.
        pid_t startWatching()
        {
            EXPECT_EQ(send(pluginMessageInitDialog), dialogTrue);
            EXPECT_TRUE(WatchDialog::state().watching);
            EXPECT_FALSE(WatchDialog::state().endValue.has_value());
            // The id lets a test kill the child or look for it later, when the run state may no
            // longer hold it.
            return WatchDialog::state().application.processId();
        }

        TemporaryHome home;
        FakeApplicationInstall programs;
        FakeMode mode { "wait" };
        int16_t result = untouched;
    };
}

TEST_F(WatchProcedureTest, BeforeWatchingATimerIsTrueAndNothingIsChecked)
{
    // The timer answers TRUE even with no run under way, unlike the four messages below.
    EXPECT_EQ(send(pluginMessageTimer, pluginWatchTimerId), dialogTrue);
    for (const uint32_t message : { pluginMessagePaint, pluginMessagePointerMove, pluginMessageKey,
                                    pluginMessageCloseRequest })
        EXPECT_EQ(send(message), dialogFalse) << message;
    EXPECT_EQ(result, untouched);
    EXPECT_FALSE(WatchDialog::state().endValue.has_value());
    EXPECT_FALSE(WatchDialog::state().application.hasChild());
}

TEST_F(WatchProcedureTest, OkAndCancelCommandsWithNotificationZeroCancel)
{
    struct Case { int control; int notification; bool cancels; };
    const Case cases[] = {
        { pluginControlOk, pluginNotifyClicked, true },
        { pluginControlCancel, pluginNotifyClicked, true },
        { pluginControlCancel, 1, false },
        { pluginControlMarquee, pluginNotifyClicked, false },
    };
    for (const Case& c : cases)
    {
        // Without this, the cancelled flag and end value of an earlier case would remain and make
        // the cases that must not cancel fail.
        resetRun();
        EXPECT_EQ(send(pluginMessageCommand, commandWord(c.control, c.notification)), dialogTrue);
        EXPECT_EQ(WatchDialog::state().cancelled, c.cancels) << c.control << "/" << c.notification;
        EXPECT_EQ(result, c.cancels ? int16_t(pluginResultUserCancelled) : untouched);
        // A cancelling command ends the dialog with its own control number, so OK and Cancel leave
        // different end values although both give the cancelled result.
        if (c.cancels)
            EXPECT_EQ(WatchDialog::state().endValue, c.control);
        else
            EXPECT_FALSE(WatchDialog::state().endValue.has_value());
    }
}

TEST_F(WatchProcedureTest, WhileWatchingEveryMessageChecksAndAnEndedChildEndsTheDialogWithTwo)
{
    // Each kind needs a child of its own, because the second half of the pass kills it.
    for (const Message& m : everyKind)
    {
        resetRun();
        const pid_t child = startWatching();
        ASSERT_GT(child, 0);

        // Still running: the check passes and only the message's own answer counts.
        send(m.message, m.word);
        EXPECT_EQ(result, untouched) << m.what;
        EXPECT_FALSE(WatchDialog::state().endValue.has_value()) << m.what;

        // A killed child stays a zombie until its parent waits for it. Waiting for the zombie to
        // appear makes certain that the next message meets an ended child and not one still dying.
        kill(child, SIGKILL);
        ASSERT_TRUE(waitUntil([&] { return ! zombieChildren().empty(); })) << m.what;
        // The same message now has a second effect: its check notices the end, reports success,
        // stops the timer and ends the dialog. The empty zombie list below shows that the check
        // also reaped the child.
        send(m.message, m.word);
        EXPECT_EQ(result, pluginResultSuccess) << m.what;
        EXPECT_FALSE(WatchDialog::state().timerRunning) << m.what;
        EXPECT_EQ(WatchDialog::state().endValue, 2) << m.what;
        EXPECT_TRUE(zombieChildren().empty()) << m.what;
    }
}

TEST_F(WatchProcedureTest, AfterCancelEveryMessageAnswersCancelledEvenOnceTheChildIsGone)
{
    const pid_t child = startWatching();
    ASSERT_EQ(send(pluginMessageCommand, commandWord(pluginControlCancel, 0)), dialogTrue);
    // Cancelling ends the program as well as the dialog, so the messages below arrive with no
    // child running.
    EXPECT_FALSE(processExists(child));
    EXPECT_EQ(WatchDialog::state().endValue, pluginControlCancel);

    for (const Message& m : everyKind)
    {
        // Reset on each pass, so that every message has to write the cancelled result itself and
        // cannot pass on the value left by the one before.
        result = untouched;
        EXPECT_EQ(send(m.message, m.word), dialogTrue) << m.what;
        EXPECT_EQ(result, pluginResultUserCancelled) << m.what;
    }
    result = untouched;
    // Even a new init message does not restart a cancelled run: it answers cancelled and leaves no
    // living child.
    EXPECT_EQ(send(pluginMessageInitDialog), dialogTrue);
    EXPECT_EQ(result, pluginResultUserCancelled);
    EXPECT_FALSE(WatchDialog::state().application.hasChild() && processExists(child));
}

namespace
{
    // Start through the real library in the test host, with fakes installed
    // at the application's path.
    class StartUpTest : public ::testing::Test
    {
    protected:
        bool rectanglesCleared()
        {
            const FilterRecord& r = host.record();
            // Edges that merely coincide, such as { 5, 5, 5, 5 }, also enclose nothing, so one far
            // edge of each rectangle is compared with 0 as well.
            return isEmptyRect(r.inRect) && isEmptyRect(r.outRect) && isEmptyRect(r.maskRect)
                && r.inRect.bottom == 0 && r.outRect.right == 0 && r.maskRect.bottom == 0;
        }

        TemporaryHome home;
        FakeApplicationInstall programs;
        PluginLibrary library { TESSARYN_PLUGIN_LIBRARY };
        TestHost host { library.main, TestDocument::counting(6, 4, hostImageModeRgb, 3) };
    };

    // A descriptor the host opens without close-on-exec, and SIGTERM ignored,
    // for as long as the scope lasts.
    class CarelessHostState
    {
    public:
        // A descriptor opened without O_CLOEXEC stays open across exec, and an ignored signal
        // stays ignored, so a child would inherit both unless the start-up undoes them. The
        // destructor puts the earlier SIGTERM handling back.
        CarelessHostState() : descriptor(open("/dev/null", O_RDONLY)), previous(std::signal(SIGTERM, SIG_IGN)) {}
        ~CarelessHostState()
        {
            std::signal(SIGTERM, previous);
            close(descriptor);
        }
        CarelessHostState(const CarelessHostState&) = delete;
        CarelessHostState& operator=(const CarelessHostState&) = delete;

        const int descriptor;

    private:
        void (*previous)(int);
    };
}

TEST_F(StartUpTest, TheApplicationGetsOneArgumentTheHostsHomeAndNoHostDescriptors)
{
    ASSERT_TRUE(programs.install());
    EXPECT_NE(programs.applicationPath().find("/Korvalin Software/Tessaryn Art"), std::string::npos);
    const FakeMode mode("exit");
    const CarelessHostState careless;
    // If the descriptor were 0, 1 or 2, the list "0,1,2" expected below could not show whether it
    // had leaked.
    ASSERT_GT(careless.descriptor, 2);

    host.prepareRecord();
    EXPECT_EQ(host.call(pluginSelectorStart, untouched), pluginResultSuccess);
    const auto starts = readFakeStarts(home.path());
    ASSERT_EQ(starts.size(), 1u);
    // The trailing space is part of the single argument.
    EXPECT_EQ(starts[0].arguments, std::vector<std::string> { "photoshop " });
    EXPECT_EQ(starts[0].home, home.path());
    EXPECT_EQ(starts[0].descriptors, "0,1,2");
    EXPECT_EQ(starts[0].sigterm, "default");
    EXPECT_FALSE(processExists(starts[0].pid));
    EXPECT_TRUE(zombieChildren().empty());
}

TEST_F(StartUpTest, WithNoApplicationTheDialogEndsCancelledAfterExactly81Searches)
{
    // The in-process library, whose search pauses go through the hook.
    TestHost inProcess(&runPluginEntry, TestDocument::counting(6, 4, hostImageModeRgb, 3));
    int pauses = 0;
    // The hook is static and captures a local by reference, so it is removed right after the call,
    // before an assertion can leave the test.
    WatchDialog::setSleepHook([&](int milliseconds) {
        EXPECT_EQ(milliseconds, WatchDialog::searchPauseMs);
        ++pauses;
    });
    inProcess.prepareRecord();
    const int16_t result = inProcess.call(pluginSelectorStart, untouched);
    WatchDialog::setSleepHook(nullptr);

    EXPECT_EQ(result, pluginResultUserCancelled);
    EXPECT_EQ(pauses, WatchDialog::searchAttempts);
    // The literal pins the number itself: a changed searchAttempts would still satisfy the line
    // above but not this one.
    EXPECT_EQ(pauses, 81);
    const FilterRecord& r = inProcess.record();
    for (const HostRect16& rect : { r.inRect, r.outRect, r.maskRect })
        EXPECT_TRUE(rect.top == 0 && rect.left == 0 && rect.bottom == 0 && rect.right == 0);
    EXPECT_TRUE(zombieChildren().empty());
}

TEST_F(StartUpTest, AnApplicationThatExitsAtOnceCountsAsEndedAndContinueFindsNoResult)
{
    ASSERT_TRUE(programs.install());
    const FakeMode mode("exit");
    // The second run uses the same host and library, so anything left over from the first would
    // show here.
    for (int run = 0; run < 2; ++run)
    {
        const auto calls = host.runFilter();
        // Guards the indexing below. The run calls selectors 1, 2, 3 and 4 in order, so index 2 is
        // start and index 3 the first continue. Start succeeds because the program ended, and
        // continue then reports cancelled because no result was left.
        ASSERT_GE(calls.size(), 4u);
        EXPECT_EQ(calls[2], std::make_pair(int16_t(pluginSelectorStart), int16_t(pluginResultSuccess)));
        EXPECT_EQ(calls[3], std::make_pair(int16_t(pluginSelectorContinue), int16_t(pluginResultUserCancelled)));
        EXPECT_TRUE(rectanglesCleared());
        EXPECT_TRUE(zombieChildren().empty()) << run;
    }
    const auto starts = readFakeStarts(home.path());
    ASSERT_EQ(starts.size(), 2u);
    for (const FakeStart& start : starts)
        EXPECT_FALSE(processExists(start.pid));
}

TEST_F(StartUpTest, AHostThatIgnoresItsChildrenStillSeesTheApplicationEnd)
{
    // With SIGCHLD ignored the kernel reaps the child and waitpid answers
    // ECHILD: that counts as ended, not as running for ever.
    ASSERT_TRUE(programs.install());
    const FakeMode mode("result");
    // This setting holds for the whole test process, so it is restored before the assertions, one
    // of which could return early.
    void (*previous)(int) = std::signal(SIGCHLD, SIG_IGN);
    const auto calls = host.runFilter();
    std::signal(SIGCHLD, previous);
    // Five calls mean that a single continue emptied the rectangles: 1, 2, 3, 4, 5.
    ASSERT_EQ(calls.size(), 5u);
    for (const auto& [selector, result] : calls)
        EXPECT_EQ(result, pluginResultSuccess) << selector;
    EXPECT_TRUE(zombieChildren().empty());
}

TEST_F(StartUpTest, AChildThatNeverRunsTheApplicationIsEndedWhenTheSearchGivesUp)
{
    // A script at the application's path: the child runs the shell, never
    // the application's own file, so no search finds it.
    ASSERT_TRUE(programs.install());
    // The script uses exec, so sleep takes over the shell's process id and ending that one process
    // leaves nothing behind. It would sleep for 600 seconds, so its absence afterwards means it
    // was ended and did not finish by itself.
    ASSERT_TRUE(writeFileBytes(programs.applicationPath(), RecordBytes().raw("#!/bin/sh\nexec sleep 600\n").bytes()));
    TestHost inProcess(&runPluginEntry, TestDocument::counting(6, 4, hostImageModeRgb, 3));
    int pauses = 0;
    pid_t child = 0;
    WatchDialog::setSleepHook([&](int) {
        ++pauses;
        // The id is taken while the search is still going on, because the run state holds no child
        // once the call has returned.
        child = WatchDialog::state().application.processId();
    });
    inProcess.prepareRecord();
    const int16_t result = inProcess.call(pluginSelectorStart, untouched);
    WatchDialog::setSleepHook(nullptr);

    EXPECT_EQ(result, pluginResultUserCancelled);
    // A running child that is not the application does not shorten the search: it takes the same
    // 81 pauses as with nothing installed.
    EXPECT_EQ(pauses, 81);
    ASSERT_GT(child, 0);
    EXPECT_FALSE(processExists(child));
    EXPECT_FALSE(WatchDialog::state().application.hasChild());
    EXPECT_TRUE(zombieChildren().empty());
}
