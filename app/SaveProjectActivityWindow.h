#pragma once

#include "ui/kit/ThreadedActivityWindow.h"

class GenericAppComponent;

// Writes the frame's project file on the worker thread while the busy
// overlay shows "Saving Project...". The frame sets the file before running
// the window.
class SaveProjectActivityWindow : public ThreadedActivityWindow
{
public:
    static constexpr int stopTimeoutMs = 10000;

    explicit SaveProjectActivityWindow(GenericAppComponent* frame);
    ~SaveProjectActivityWindow() override;

    void run() override;

    // Whether the worker's write succeeded; read after runWithOverlay.
    bool wasSaved() const noexcept { return saved; }

    juce::File file;

private:
    GenericAppComponent* frame = nullptr; // not owned
    bool saved = false;
};
