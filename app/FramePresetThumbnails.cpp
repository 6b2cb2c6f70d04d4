/*
 * Runs at most one background preview worker, which the frame builds on request; a start wanted
 * while the frame is busy is put off and tried again through the deferred call until the frame is
 * idle.
 */
#include "app/FramePresetThumbnails.h"

#include "app/RenderPresetImagePreviewsThread.h"

FramePresetThumbnails::FramePresetThumbnails(Frame& frameToAsk)
    : frame(frameToAsk), deferredStart([this] { startWhenIdle(); })
{
}

FramePresetThumbnails::~FramePresetThumbnails()
{
    // Stopped first, so that no late call makes a new worker.
    deferredStart.stop();
    stop();
}

void FramePresetThumbnails::start()
{
    stop();
    worker = frame.makePresetThumbnailWorker();
    if (worker != nullptr)
        worker->startThread();
}

void FramePresetThumbnails::stop()
{
    // Deleting the thread waits for it without a time limit.
    worker.reset();
}

void FramePresetThumbnails::startWhenIdle()
{
    if (! frame.rendersPresetThumbnails())
        return;
    if (frame.isBusyForPresetThumbnails())
        deferredStart.start(busyRetryMs);
    else
        start();
}
