#pragma once

#include "app/FramePresetStrip.h"
#include "app/FramePresetThumbnails.h"
#include "core/DeferredCall.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class GenericAppComponent;
class Layer;

// What a saved preset holds: the effect's settings (".pre") or the layers
// (".prel").
enum class PresetKind
{
    effect = 0,
    layer = 1
};

class PresetManager;
class PresetNamingCallback;
class RenderPresetImagePreviewsThread;
class SxImageRgbaBytes;
class SxNamingDialog;

// The frame's presets: the naming dialogs and the preset writes, the preset
// folders, the pending load of a chosen preset, the built-in and default
// presets, the preset strip and the background renderer of its thumbnails.
//
// The frame's hooks of these roads forward here; the bodies call the frame's
// hooks in turn, so a frame that overrides one (a save, a strip refresh, a
// choice) is heard on every road. Its deferred calls stop when it goes.
class FramePresets : private FramePresetThumbnails::Frame
{
public:
    explicit FramePresets(GenericAppComponent& frame);
    ~FramePresets();

    FramePresets(const FramePresets&) = delete;
    FramePresets& operator=(const FramePresets&) = delete;

    // --- Naming and writing ---
    // The naming dialogs: "PresetSaveDialog" (effect preset) and
    // "PresetLayersSaveDialog" (the chosen layers). Only the newest dialog's
    // name is acted on.
    void showSavePresetDialog();
    void openSaveLayerPresetDialog();
    void nameChosen(const juce::String& name, SxNamingDialog* dialog);
    // The newest naming dialog; null when none is open.
    SxNamingDialog* getCurrentNamingDialog() const noexcept;
    // Names a preset may have: not empty, no "/", "\", "..", NUL or other
    // control character, not starting with ".".
    static bool isAcceptablePresetName(const juce::String& name);
    // Writes the named preset into the effect's preset folder; false, with
    // nothing written and the user told, for a refused name or a failed
    // write. A number outside PresetKind writes nothing.
    bool savePreset(const juce::String& name, PresetKind kind);
    void defineCurrentSettingsAsDefaults();
    // Tells the user that the current settings are the defaults now.
    static void showDefaultSettingsSaved();

    // --- Folders and built-in presets ---
    // Where presets are kept: the application folder, "EffectPresets" and
    // the effect's folder name ("Layer_Presets" for layer presets). File()
    // when there is no usable folder.
    juce::File getEffectPresetFolder(Layer* effect);
    juce::File getLayerPresetFolder();
    juce::Image readPresetContainerThumbnail(const juce::File& file);
    void rebuildDefaultPresets();
    // Installs the built-in presets of every effect whose folder holds at
    // most one entry (of every effect when the stored version asks for a
    // reinstall).
    void installBuiltInPresetsWhereMissing();

    // --- Loading ---
    // A preset chosen in the strip. Below 5,120,000 bytes it applies at
    // once; a larger one (or any in layers mode) applies 100 ms later behind
    // "Loading Preset". While a render runs the newest choice waits for it.
    void presetChosen(const juce::File& file);
    void pickRandomArchivePreset();
    juce::File getPendingPresetFile() const { return pendingPresetFile; }
    // A choice made during a render, applied once the render has ended.
    bool isChoiceWaiting() const noexcept { return presetChoiceWaiting; }

    // --- The strip ---
    // Makes the preset strip "presetControlComponent" that runs along the
    // bottom of the window; the frame's layout owns and places it.
    std::unique_ptr<juce::Component> createPresetStrip();
    PresetManager* getPresetManager() const { return strip.find(); }
    FramePresetStrip& getStrip() noexcept { return strip; }
    void presetDeleted();
    void randomizeEffect();
    void effectChosen(int effectIndex);
    // After start-up: opens the strip when "PresetManagerOpened" (default
    // true) says so and it lies at or below the frame's bottom edge.
    void restorePresetStripState();
    // The category strip's "Replace Project?" answer: the current tool's cursor again.
    void updateCurrentToolCursor();

    // --- Thumbnails ---
    // Stopped, with no time limit, before every preset or defaults write and
    // at shutdown.
    void stopPresetThumbnailThread() { thumbnails.stop(); }
    RenderPresetImagePreviewsThread* getPresetThumbnailThread() const noexcept { return thumbnails.getWorker(); }

    struct Calls
    {
        DeferredCall loadPendingPreset, refreshPresetList;
        // The thumbnail renderer's deferred start, which the renderer owns.
        DeferredCall& presetThumbnails;
        DeferredCall defaultSettingsSaved;
    };
    Calls& getCalls() noexcept { return calls; }

private:
    // The pending preset load: waits for a running render, then applies the
    // newest choice.
    void runPendingPresetLoad();
    // Applies the pending preset file; true when it applied something.
    bool loadPendingPreset();
    bool loadPendingEffectPreset(Layer* effect);
    bool loadPendingLayersPreset();
    void writeChosenPreset(const juce::String& name);
    void showPresetProblem(const juce::String& title, const juce::String& message);
    void openNamingDialog(const juce::String& dialogName, const juce::String& prompt);

    // What the thumbnail renderer asks.
    bool rendersPresetThumbnails() const override;
    bool isBusyForPresetThumbnails() override;
    std::unique_ptr<RenderPresetImagePreviewsThread> makePresetThumbnailWorker() override;

    GenericAppComponent& frame;
    juce::File pendingPresetFile;
    bool presetChoiceWaiting = false;
    juce::Component::SafePointer<SxNamingDialog> currentNamingDialog;
    std::shared_ptr<PresetNamingCallback> presetNamingCallback;
    FramePresetStrip strip;
    FramePresetThumbnails thumbnails { *this };
    // Last, so that they stop before anything their handlers use goes.
    Calls calls;
};
