/*
 * Renders the frame's stack on a worker thread and reports the end through a posted message. A
 * process-wide pointer names the current render, and the message checks it, then the serial,
 * before it touches the thread.
 */
#include "RenderThread.h"
#include "RenderPreviewCompleteMessage.h"

#include "GenericAppComponent.h"

#include "layers/LayerManager.h"

#include <atomic>

namespace
{
    std::atomic<RenderThread*> runningRenderThread { nullptr };
    std::atomic<juce::uint64> nextSerial { 1 };
}

RenderThread::RenderThread(GenericAppComponent& owner) : juce::Thread("Rendering..."), frame(owner), serial(nextSerial++) {}

RenderThread::~RenderThread()
{
    stopThread(-1);
    RenderThread* expected = this;
    // Clears the slot only if it still holds this thread, so a newer registration survives.
    runningRenderThread.compare_exchange_strong(expected, nullptr);
}

RenderThread* RenderThread::getRunning() noexcept { return runningRenderThread.load(); }
void RenderThread::setRunning(RenderThread* thread) noexcept { runningRenderThread.store(thread); }

void RenderThread::run()
{
    if (auto* stack = frame.getLayerStack())
    {
        const SxRect* wanted = region == SxRect::emptyStart ? nullptr : &region;
        stack->renderStack(wanted, false, false);
    }
    (new RenderPreviewCompleteMessage(this, serial))->post();
}

void RenderPreviewCompleteMessage::messageCallback()
{
    auto* running = RenderThread::getRunning();
    // The stored pointer is compared but never dereferenced, since its thread may already be
    // deleted.
    if (running == nullptr || running != renderThread || running->getSerial() != serial)
        return;
    running->getFrame().getPhotoWorkflow().previewRenderFinished(running);
}
