#pragma once

#include "ui/kit/ThreadedActivityWindow.h"

class SelectiveMaskWizard;

// One selective-mask render on a worker behind the busy overlay
// ("Rendering..."); the canvas repaints once it is done.
class SelectiveMaskRenderThread : public ThreadedActivityWindow
{
public:
    static constexpr int stopTimeoutMs = 10000;
    static constexpr juce::Thread::Priority priority = juce::Thread::Priority::normal;

    explicit SelectiveMaskRenderThread(SelectiveMaskWizard& wizardToRender);
    ~SelectiveMaskRenderThread() override;

    void run() override;
    // Waits until the render has returned, for a wizard that goes while its
    // render runs.
    void waitForRender() { stopWorker(); }

private:
    SelectiveMaskWizard& wizard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SelectiveMaskRenderThread)
};
