#pragma once

#include "ui/kit/ThreadedActivityWindow.h"

class SxImageRgbaBytes;
class SxProShareSendToAppController;

// Writes the image being sent as a PNG (with the photo's resolution) on the
// worker thread while the busy overlay shows "Saving...".
class SaveFileActivityWindow : public ThreadedActivityWindow
{
public:
    static constexpr int stopTimeoutMs = 10000;

    SaveFileActivityWindow(SxProShareSendToAppController& controller, const juce::String& imageName,
                           const SxImageRgbaBytes& image, juce::Point<float> dotsPerInch);
    ~SaveFileActivityWindow() override;

    void run() override;

    // The complete PNG file, or File() when nothing was written; read after
    // runWithOverlay.
    juce::File getWrittenFile() const { return writtenFile; }
    // Why nothing was written; read after runWithOverlay.
    juce::String getFailureReason() const { return failureReason; }

private:
    SxProShareSendToAppController& controller;
    juce::String imageName;
    const SxImageRgbaBytes& image;
    juce::Point<float> dotsPerInch;
    juce::File writtenFile;
    juce::String failureReason;
};
