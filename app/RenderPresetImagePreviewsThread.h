#pragma once

#include "core/SxSmartPtr.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class GenericAppComponent;
class Layer;
class LayerManager;
class PresetRenderingLayerCallback;
class SxImageRgbaBytes;

// Renders a 300 x 300 preview of every effect preset that has none yet, on a
// thread of its own, through a private stack over a small copy of the
// working image. Each finished preview travels to the message thread in a
// message of its own that owns it, so no image is shared between threads.
//
// Everything the thread reads is made on the message thread before it
// starts (the copy, the stack, the effect to load the presets into, the file
// lists); run touches nothing of the frame. Deleting the thread stops it,
// waiting for it without a time limit.
class RenderPresetImagePreviewsThread : public juce::Thread
{
public:
    static constexpr int previewSide = 300;

    // effect: a new instance of the frame's current effect, owned from now on
    // (null in layers mode, where each preset brings its own layers).
    // presetFiles: every preset of the strip; previewedFiles: those that
    // already have a preview.
    RenderPresetImagePreviewsThread(GenericAppComponent& frame, const SxImageRgbaBytes& workingImage, Layer* effect,
                                    const juce::Array<juce::File>& presetFiles,
                                    const juce::Array<juce::File>& previewedFiles, bool layersMode);
    ~RenderPresetImagePreviewsThread() override;

    void run() override;

    // How many previews run has posted.
    int getPostedCount() const noexcept { return postedCount.load(); }

    // A layer preset: a ".prel" file or any file in a "Layer_Presets" folder.
    static bool isLayerPresetFile(const juce::File& file);

private:
    bool loadPreset(const juce::File& file);

    juce::Component::SafePointer<GenericAppComponent> frame;
    SxOwned<SxImageRgbaBytes> previewImage;
    std::unique_ptr<PresetRenderingLayerCallback> callback;
    std::unique_ptr<LayerManager> stack;
    Layer* effect = nullptr;                    // owned by the stack
    juce::Array<juce::File> files;
    bool layers = false;
    std::atomic<int> postedCount { 0 };
};

// One rendered preview on its way to the frame: handed to the strip once,
// or released when the frame has gone.
class RenderPresetImagePreviewsCallbackMessage : public juce::CallbackMessage
{
public:
    RenderPresetImagePreviewsCallbackMessage(RenderPresetImagePreviewsThread* thread,
                                             juce::Component::SafePointer<GenericAppComponent> frame,
                                             const juce::File& file, SxOwned<SxImageRgbaBytes> image);
    ~RenderPresetImagePreviewsCallbackMessage() override;

    void messageCallback() override;

private:
    RenderPresetImagePreviewsThread* thread = nullptr;   // identity only; may be gone
    juce::Component::SafePointer<GenericAppComponent> frame;
    juce::File file;
    SxOwned<SxImageRgbaBytes> image;                     // null once handed over
};
