/*
 * Starts the application and keeps a modal dialog up until it ends or the user cancels.
 * runPluginDialog resets the shared run state, sends the init message, which starts and finds the
 * application, and then loops. X events, timer ticks and the child's end all pass through
 * procedure, which checks the application before looking at the message. Giving endValue a value,
 * whatever it is, ends the loop. The state is static, so one dialog can run at a time.
 */
#include "WatchDialog.h"

#include "DialogWindow.h"
#include "PluginDispatch.h"

#include <ctime>
#include <poll.h>
#include <unistd.h>

namespace
{
    WatchDialog::RunState runState;
    WatchDialog::SleepHook sleepHook;
    DialogWindow* activeWindow = nullptr;

    constexpr int dialogTrue = 1;
    constexpr int dialogFalse = 0;
    constexpr int endedByApplication = 2;

    void setResult(int16_t value)
    {
        // There is no result to write to until an entry call has filled in the current PluginCall.
        if (int16_t* result = currentPluginCall().result)
            *result = value;
    }

    void pause(int milliseconds)
    {
        if (sleepHook)
            sleepHook(milliseconds);
        else
            usleep(useconds_t(milliseconds) * 1000);
    }

    void endDialog(int value) { runState.endValue = value; }

    // Runs on each message while watching is on. The application's end counts as success and
    // closes the dialog with 2.
    void checkApplication()
    {
        if (runState.application.isRunning())
            return;
        setResult(pluginResultSuccess);
        runState.timerRunning = false;
        endDialog(endedByApplication);
    }

    // Blocks inside the init message for up to searchAttempts pauses.
    void searchForApplication()
    {
        const std::string& path = currentPluginCall().paths.application;
        for (int attempt = 0; attempt < WatchDialog::searchAttempts; ++attempt)
        {
            if (runState.application.runsFileOrHasEnded(path))
            {
                // Finding it only turns watching on; the next message's checkApplication decides
                // whether the dialog is already over.
                runState.watching = true;
                return;
            }
            pause(WatchDialog::searchPauseMs);
        }
        // Whatever runs under our pid is not the application: it goes too.
        runState.application.release();
        setResult(pluginResultUserCancelled);
        endDialog(pluginControlCancel);
    }

    void startUp()
    {
        runState.timerRunning = true;
        runState.watching = false;
        runState.cancelled = false;
        if (activeWindow != nullptr)
            activeWindow->placeOverOwner();
        runState.application.start(currentPluginCall().paths.application, HandOffNames::applicationArgument);
        searchForApplication();
    }

    // Leaves watching on; the cancelled flag is what makes procedure skip the application check
    // from here on.
    void cancel(int control)
    {
        runState.application.end();
        runState.timerRunning = false;
        runState.cancelled = true;
        setResult(pluginResultUserCancelled);
        endDialog(control);
    }

    // Uses the monotonic clock so that changes of the system time neither stall nor rush the
    // ticks. 2 s and 345678901 ns give 2345.
    int64_t monotonicMs()
    {
        timespec now {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    }

    int deliver(uint32_t message, uintptr_t wordParameter)
    {
        const HostWindowId window = activeWindow != nullptr ? activeWindow->windowId() : 0;
        return WatchDialog::procedure(window, message, wordParameter, 0);
    }

    // The modal loop: X events, the tick and the child's end become messages
    // until the dialog ends.
    void runLoop()
    {
        int64_t nextTick = monotonicMs() + pluginWatchTimerPeriodMs;
        bool endSeen = false;
        while (! runState.endValue)
        {
            pollfd watched[2] {};
            nfds_t count = 0;
            if (activeWindow != nullptr)
                watched[count++] = { activeWindow->connectionDescriptor(), POLLIN, 0 };
            const int endNotifier = runState.application.endNotifier();
            // Once its end has been seen the notifier is left out, because a descriptor that stays
            // readable would make poll return at once on each round.
            const bool watchEnd = runState.watching && endNotifier >= 0 && ! endSeen;
            if (watchEnd)
                watched[count++] = { endNotifier, POLLIN, 0 };

            // Events already read into the client's queue no longer make the connection readable,
            // so waiting in poll would leave them unhandled.
            if (activeWindow == nullptr || ! activeWindow->hasPendingEvent())
            {
                // The lower bound of 0 matters because poll takes a negative timeout as endless.
                // With nextTick 5100 it waits 60 ms at 5040 and 0 ms at 5130; without a timer it
                // waits for a descriptor alone.
                const int timeout = runState.timerRunning ? int(std::max<int64_t>(0, nextTick - monotonicMs())) : -1;
                poll(watched, count, timeout);
            }

            while (activeWindow != nullptr && ! runState.endValue && activeWindow->hasPendingEvent())
                if (const auto message = activeWindow->takeEvent())
                    deliver(message->message, message->wordParameter);

            // The notifier is added last, so count - 1 is its entry with or without a window. If
            // poll was skipped, revents is still 0.
            if (! runState.endValue && watchEnd && (watched[count - 1].revents & (POLLIN | POLLHUP)) != 0)
            {
                // The child's end comes in as a tick at once, not up to 100 ms later.
                endSeen = true;
                deliver(pluginMessageTimer, pluginWatchTimerId);
            }

            if (! runState.endValue && runState.timerRunning && monotonicMs() >= nextTick)
            {
                // Counted from now, not from the missed time, so a late round gives one tick and
                // not a backlog.
                nextTick = monotonicMs() + pluginWatchTimerPeriodMs;
                deliver(pluginMessageTimer, pluginWatchTimerId);
                if (activeWindow != nullptr)
                    activeWindow->advanceMarquee();
            }
        }
    }
}

WatchDialog::RunState& WatchDialog::state() { return runState; }

void WatchDialog::setSleepHook(SleepHook hook) { sleepHook = std::move(hook); }

int WatchDialog::procedure(HostWindowId, uint32_t message, uintptr_t wordParameter, intptr_t)
{
    // Must come before the application check: cancelling ends the application while watching is
    // still on, and checkApplication would replace the cancelled result with success.
    if (runState.cancelled)
    {
        setResult(pluginResultUserCancelled);
        return dialogTrue;
    }
    if (runState.watching)
        checkApplication();

    switch (message)
    {
        case pluginMessageInitDialog:
            startUp();
            return dialogTrue;
        case pluginMessageCommand:
        {
            // The low 16 bits name the control and the next 16 the notification: 0x00000002 is
            // control 2 with notification 0.
            const int control = int(wordParameter & 0xFFFF);
            const int notification = int((wordParameter >> 16) & 0xFFFF);
            if ((control == pluginControlOk || control == pluginControlCancel) && notification == pluginNotifyClicked)
                cancel(control);
            return dialogTrue;
        }
        // A tick has nothing more to do; its purpose is the application check above.
        case pluginMessageTimer:
            return dialogTrue;
        default:
            return dialogFalse;
    }
}

bool WatchDialog::runPluginDialog(PluginCall& call)
{
    // Values from an earlier dialog survive in the static state; a leftover cancelled flag would
    // make procedure answer the init message without starting anything.
    runState.watching = false;
    runState.cancelled = false;
    runState.timerRunning = false;
    runState.endValue.reset();

    std::optional<DialogWindow> window = DialogWindow::open(call.filterRecord->platformData);
    // Points into the local optional, so it has to be cleared before this function returns.
    // Without a window the loop still runs on ticks and the child's end.
    activeWindow = window ? &*window : nullptr;

    deliver(pluginMessageInitDialog, 0);
    // The start may already have failed and ended the dialog; then no window is shown and the loop
    // does not run.
    if (! runState.endValue && activeWindow != nullptr)
        activeWindow->show();
    runLoop();

    activeWindow = nullptr;
    // The application's own end sets 2 and therefore returns false.
    return runState.endValue == 1;
}

void WatchDialog::releaseApplication() { runState.application.release(); }
