#pragma once

#include "app/FramePresets.h"
#include "ui/kit/ThreadedActivityWindow.h"

class GenericAppComponent;

// Writes a preset on the worker thread while the busy overlay shows
// "Saving Preset...". Used by frames in layers mode, whose whole stack goes
// into the file.
class SavePresetActivityWindow : public ThreadedActivityWindow
{
public:
    static constexpr int stopTimeoutMs = 10000;

    // See GenericAppComponent::savePreset.
    SavePresetActivityWindow(PresetKind kind, const juce::String& name, GenericAppComponent* frame);
    ~SavePresetActivityWindow() override;

    void run() override;

    // Whether the worker's write succeeded; read after runWithOverlay.
    bool wasSaved() const noexcept { return saved; }

private:
    PresetKind presetKind = PresetKind::effect;
    juce::String presetName;
    GenericAppComponent* frame = nullptr;   // not owned
    bool saved = false;
};
