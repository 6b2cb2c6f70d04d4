#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SxActivityContainer;

// A long job on a worker thread named "Activity Window", while the message
// thread waits in a nested modal loop behind a busy overlay on the canvas.
//
// Subclasses supply run (the job; it must not touch components and should
// return early when threadShouldExit() turns true), set their inputs before
// runWithOverlay and read their results after it. The status text is the one
// value both threads share; it is guarded by the status lock.
//
// The worker is never killed: stopping asks it to exit and then waits for
// run to return, however long that takes, so a job is never cut off halfway
// through a file or while it holds the render lock or the GL context.
class ThreadedActivityWindow : public juce::Thread, public juce::Timer
{
public:
    static constexpr int pollIntervalMs = 50;

    // Builds the overlay and shows it, modal, centred on the frame's canvas;
    // the frame's own busy overlay goes away. The thread is not started.
    ThreadedActivityWindow(const juce::String& title, int stopTimeoutMs);
    ~ThreadedActivityWindow() override;

    // Starts the worker at the given priority / at the default priority.
    virtual void startWorker(juce::Thread::Priority priority);
    virtual void startWorkerDefault();

    // Message thread, before the worker starts: shows the text at once.
    void setStatusText(const juce::String& text);
    // Any thread: the next timer tick shows the text.
    void postStatusText(const juce::String& text);
    juce::String getStatusText() const;

    // Runs the job behind the overlay and returns once it has ended. True
    // when the overlay was dismissed normally at the job's end; false when
    // the modal loop ended for another reason (the program is quitting).
    bool runWithOverlay(juce::Thread::Priority priority);

    void timerCallback() override;

    SxActivityContainer* getOverlay() const noexcept { return overlay.get(); }
    int getStopTimeout() const noexcept { return stopTimeoutMs; }

protected:
    // Asks the worker to exit and waits until run has returned. When the
    // time-out passes first, that is logged and the wait goes on. Subclasses
    // call it first in their destructor, before their job's fields go.
    void stopWorker();

private:
    void copyStatusToOverlay();

    std::unique_ptr<SxActivityContainer> overlay;
    juce::String statusText;
    juce::CriticalSection statusLock;
    const int stopTimeoutMs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ThreadedActivityWindow)
};
