#pragma once

#include <juce_events/juce_events.h>

#include <functional>

// One piece of deferred work on the message thread. start schedules the
// handler after the delay (a pending call is rescheduled); the call is stopped
// before its handler runs, so it runs once unless the handler starts it again.
// It stops when it is deleted: the owner declares its calls after everything
// the handlers use, so they go first.
class DeferredCall : private juce::Timer
{
public:
    explicit DeferredCall(std::function<void()> handlerToRun) : handler(std::move(handlerToRun)) {}
    ~DeferredCall() override { stopTimer(); }

    DeferredCall(const DeferredCall&) = delete;
    DeferredCall& operator=(const DeferredCall&) = delete;

    void start(int delayMs) { startTimer(delayMs); }
    void stop() { stopTimer(); }
    bool isPending() const noexcept { return isTimerRunning(); }
    int getDelayMs() const noexcept { return getTimerInterval(); }
    // Stops a pending call and runs the handler now.
    void runNow()
    {
        stopTimer();
        handler();
    }

private:
    void timerCallback() override { runNow(); }

    std::function<void()> handler;
};
