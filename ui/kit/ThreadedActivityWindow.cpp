/*
 * Runs a job on a worker thread while the message thread goes on handling events in a modal loop.
 * runWithOverlay starts the worker and a timer; while the job runs, each tick copies the status
 * text to the overlay, and the tick that finds the thread ended dismisses the overlay and so ends
 * the loop. The worker is joined before runWithOverlay returns, so the caller can read the results
 * without a lock.
 */
#include "ui/kit/ThreadedActivityWindow.h"

#include "ui/kit/SxFrame.h"
#include "ui/kit/SxActivityContainer.h"

ThreadedActivityWindow::ThreadedActivityWindow(const juce::String& title, int stopTimeout)
    : juce::Thread("Activity Window"),
      overlay(std::make_unique<SxActivityContainer>()),
      stopTimeoutMs(stopTimeout)
{
    auto* frame = getRegisteredFrame();
    if (frame != nullptr)
    {
        frame->hideActivityIndicator();
        if (auto* canvas = frame->getCanvasComponent())
        {
            canvas->addAndMakeVisible(overlay.get());
            overlay->toFront(false);
            overlay->setCentrePosition(juce::roundToInt(canvas->getWidth() * 0.5f),
                                       juce::roundToInt(canvas->getHeight() * 0.5f));
        }
    }

    statusText = title;
    overlay->setTitleText(juce::String(title));

    if (frame != nullptr)
        frame->enterPanelModalState(overlay.get(), true);
}

ThreadedActivityWindow::~ThreadedActivityWindow()
{
    // The timer and the worker both use members of this object, so they end before the overlay is
    // taken apart.
    stopTimer();
    stopWorker();

    if (auto* parent = overlay->getParentComponent())
        parent->removeChildComponent(overlay.get());
    if (overlay->isCurrentlyModal(false))
        overlay->exitModalState(0);
    overlay.reset();
}

void ThreadedActivityWindow::startWorker(juce::Thread::Priority priority)
{
    startThread(priority);
}

void ThreadedActivityWindow::startWorkerDefault()
{
    startThread();
}

void ThreadedActivityWindow::setStatusText(const juce::String& text)
{
    {
        const juce::ScopedLock lock(statusLock);
        statusText = text;
    }
    overlay->setTitleText(text);
}

void ThreadedActivityWindow::postStatusText(const juce::String& text)
{
    const juce::ScopedLock lock(statusLock);
    statusText = text;
}

juce::String ThreadedActivityWindow::getStatusText() const
{
    const juce::ScopedLock lock(statusLock);
    return statusText;
}

void ThreadedActivityWindow::copyStatusToOverlay()
{
    juce::String text;
    {
        const juce::ScopedLock lock(statusLock);
        text = statusText;
    }
    // Setting the label outside the lock keeps the worker from waiting on a
    // repaint.
    overlay->setTitleText(text);
}

bool ThreadedActivityWindow::runWithOverlay(juce::Thread::Priority priority)
{
    startWorker(priority);
    // A tick that finds no running thread takes the job as finished, so the worker has to be
    // started before ticks can arrive.
    startTimer(pollIntervalMs);
    overlay->startSpinner();
    copyStatusToOverlay();

    // The loop below serves whichever component is modal, so the overlay must be modal by now,
    // even when there was no frame to see to it.
    if (juce::Component::getCurrentlyModalComponent() != overlay.get())
        overlay->enterModalState(true, nullptr, false);

    const int result = juce::ModalComponentManager::getInstance()->runEventLoopForCurrentComponent();

    // The loop can end before the job does, as when the program quits; then this is what stops the
    // worker. After a normal end both calls find nothing left to stop.
    stopTimer();
    stopWorker();
    overlay->stopSpinner();
    overlay->setVisible(false);

    if (auto* frame = getRegisteredFrame())
        frame->exitPanelModalState(overlay.get());
    else if (overlay->isCurrentlyModal(false))
        overlay->exitModalState(1);

    // Without a frame, the 1 that timerCallback passes to exitModalState comes back as the loop's
    // result and gives true.
    return result != 0;
}

void ThreadedActivityWindow::timerCallback()
{
    if (isThreadRunning())
    {
        copyStatusToOverlay();
        return;
    }

    overlay->stopSpinner();
    if (auto* frame = getRegisteredFrame())
        frame->exitPanelModalState(overlay.get());
    else if (overlay->isCurrentlyModal(false))
        overlay->exitModalState(1);
    // Hidden only after leaving the modal state: JUCE cancels the modal state of a component that
    // stops showing, with result 0, and runWithOverlay would then return false.
    overlay->setVisible(false);
    stopTimer();
}

void ThreadedActivityWindow::stopWorker()
{
    signalThreadShouldExit();
    // True at once when no thread runs, so a repeated call, as from runWithOverlay and then the
    // destructor, costs nothing.
    if (waitForThreadToExit(stopTimeoutMs))
        return;
    juce::Logger::writeToLog("Activity Window: the job is still running after " + juce::String(stopTimeoutMs)
                             + " ms; waiting for it to finish");
    // A negative time-out waits without limit.
    waitForThreadToExit(-1);
}
