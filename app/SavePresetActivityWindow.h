#pragma once

#include "ui/kit/ThreadedActivityWindow.h"

#include <cstdint>

class GenericAppComponent;

// Writes a preset on the worker thread while the busy overlay shows
// "Saving Preset...". Used by frames in layers mode, whose whole stack goes
// into the file.
class SavePresetActivityWindow : public ThreadedActivityWindow
{
public:
    static constexpr int stopTimeoutMs = 10000;

    // kind 0 an effect preset, 1 a layer preset (see GenericAppComponent::savePreset).
    SavePresetActivityWindow(uint8_t kind, const juce::String& name, GenericAppComponent* frame);
    ~SavePresetActivityWindow() override;

    void run() override;

    // Whether the worker's write succeeded; read after runWithOverlay.
    bool wasSaved() const noexcept { return saved; }

private:
    uint8_t presetKind = 0;
    juce::String presetName;
    GenericAppComponent* frame = nullptr;   // not owned
    bool saved = false;
};
