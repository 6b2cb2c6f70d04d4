#pragma once

#include "core/DeferredCall.h"

#include <memory>

class RenderPresetImagePreviewsThread;

// The background renderer of the preset strip's missing previews, one worker
// at a time. Starting a worker stops the one before; stopping deletes it,
// which waits for it without a time limit (before every preset or defaults
// write, at shutdown, and when this part goes). The deferred start waits for
// the frame to be idle.
class FramePresetThumbnails
{
public:
    // What the part asks of the frame.
    class Frame
    {
    public:
        // The product renders preset previews at all.
        virtual bool rendersPresetThumbnails() const = 0;
        // No photo, disabled controls or a running render: a start is put off.
        virtual bool isBusyForPresetThumbnails() = 0;
        // A worker, not yet started, for the current working image and
        // effect; null when there is nothing to render from.
        virtual std::unique_ptr<RenderPresetImagePreviewsThread> makePresetThumbnailWorker() = 0;

    protected:
        ~Frame() = default;
    };

    explicit FramePresetThumbnails(Frame& frame);
    ~FramePresetThumbnails();

    FramePresetThumbnails(const FramePresetThumbnails&) = delete;
    FramePresetThumbnails& operator=(const FramePresetThumbnails&) = delete;

    // Stops the running worker and starts a new one when there is something
    // to render from.
    void start();
    void stop();
    // The deferred start's handler: nothing when the product renders no
    // previews; put off by 100 ms while the frame is busy.
    void startWhenIdle();
    RenderPresetImagePreviewsThread* getWorker() const noexcept { return worker.get(); }
    // The deferred start, which runs startWhenIdle.
    DeferredCall& getDeferredStart() noexcept { return deferredStart; }

    static constexpr int busyRetryMs = 100;

private:
    Frame& frame;
    std::unique_ptr<RenderPresetImagePreviewsThread> worker;
    // Last, so that it stops before the worker goes.
    DeferredCall deferredStart;
};
