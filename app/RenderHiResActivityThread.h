#pragma once

#include "ui/kit/ThreadedActivityWindow.h"

class GenericAppComponent;
class LayerManager;
class SxImageRgbaBytes;

// The full-size render before a save, on the activity window's worker: the
// stack (already switched to the source image by the frame) renders once
// with a detached result, switches itself back to the working size and, with
// the restore flag, renders the preview again. The results are read after
// runWithOverlay has returned.
class RenderHiResActivityThread : public ThreadedActivityWindow
{
public:
    RenderHiResActivityThread(const juce::String& title, int stopTimeoutMs, GenericAppComponent& frame,
                              LayerManager& stack, bool restoresPreview);
    ~RenderHiResActivityThread() override;

    void run() override;

    // The images the stack switches between: the working image, and the
    // base layer's full-size image during the render.
    void setImages(SxImageRgbaBytes* working, SxImageRgbaBytes* fullSize) noexcept;

    // The detached full-size result (the caller takes it), and the preview
    // result rendered afterwards (the stack's).
    SxImageRgbaBytes* takeFullSizeResult() noexcept;
    SxImageRgbaBytes* getPreviewResult() const noexcept { return previewResult; }

    // Why the full-size render gave no result, as its operations stated it
    // on the worker; empty when it succeeded or no reason was given.
    const juce::String& getFailureReason() const noexcept { return failureReason; }

private:
    // Hands memory freed by a full-size render back to the system.
    static void giveFreedMemoryBack() noexcept;

    GenericAppComponent& frame;
    LayerManager& stack;
    const bool restoresPreview;
    SxImageRgbaBytes* workingImage = nullptr;
    SxImageRgbaBytes* fullSizeImage = nullptr;
    SxImageRgbaBytes* fullSizeResult = nullptr;
    SxImageRgbaBytes* previewResult = nullptr;
    juce::String failureReason;
};
