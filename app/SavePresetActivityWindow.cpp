/*
 * Runs the frame's savePreset on the worker and keeps the result in saved, which stays false
 * without a frame; the destructor stops the worker while the members it uses still exist.
 */
#include "SavePresetActivityWindow.h"

#include "GenericAppComponent.h"

SavePresetActivityWindow::SavePresetActivityWindow(PresetKind kind, const juce::String& name,
                                                   GenericAppComponent* frameToTell)
    : ThreadedActivityWindow("Saving Preset...", stopTimeoutMs), presetKind(kind), presetName(name),
      frame(frameToTell)
{
    setStatusText("Saving Preset...");
}

SavePresetActivityWindow::~SavePresetActivityWindow()
{
    // The worker reads the name and the frame until it returns.
    stopWorker();
}

void SavePresetActivityWindow::run()
{
    if (frame != nullptr)
        saved = frame->savePreset(presetName, presetKind);
}
