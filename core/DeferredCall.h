#pragma once

#include <juce_events/juce_events.h>

#include <functional>

// One piece of deferred work on the message thread. start schedules the
// handler after the delay (a pending call is rescheduled); the call is stopped
// before its handler runs, so it runs once unless the handler starts it again.
// startRepeating instead runs the handler every interval until the call is
// stopped (the animation ticks). The handler may delete the call's owner:
// nothing touches the call after the handler.
// It stops when it is deleted: the owner declares its calls after everything
// the handlers use, so they go first.
class DeferredCall : private juce::Timer
{
public:
    explicit DeferredCall(std::function<void()> handlerToRun) : handler(std::move(handlerToRun)) {}
    ~DeferredCall() override { stopTimer(); }

    DeferredCall(const DeferredCall&) = delete;
    DeferredCall& operator=(const DeferredCall&) = delete;

    void start(int delayMs)
    {
        repeating = false;
        startTimer(delayMs);
    }
    void startRepeating(int intervalMs)
    {
        repeating = true;
        startTimer(intervalMs);
    }
    void stop() { stopTimer(); }
    bool isPending() const noexcept { return isTimerRunning(); }
    int getDelayMs() const noexcept { return getTimerInterval(); }
    // Runs the handler now. A pending call started with start is stopped
    // first; a repeating one keeps its turns.
    void runNow()
    {
        if (! repeating)
            stopTimer();
        handler();
    }

private:
    void timerCallback() override { runNow(); }

    std::function<void()> handler;
    bool repeating = false;
};
