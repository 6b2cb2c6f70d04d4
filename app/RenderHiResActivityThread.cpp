/*
 * Renders the layer stack at full size on a worker thread, then returns it to the working size and
 * optionally renders the preview again. setImages must come before the run, because the worker
 * passes both images to the stack. The full-size result belongs to this object until it is taken;
 * the destructor releases one that nobody took.
 */
#include "RenderHiResActivityThread.h"

#include "GenericAppComponent.h"
#include "StaticImageLayer.h"

#include "core/SxImageRgbaBytes.h"
#include "core/SxOperationError.h"
#include "layers/LayerManager.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

RenderHiResActivityThread::RenderHiResActivityThread(const juce::String& title, int stopTimeoutMs,
                                                     GenericAppComponent& owner, LayerManager& layerStack,
                                                     bool restores)
    : ThreadedActivityWindow(title, stopTimeoutMs), frame(owner), stack(layerStack), restoresPreview(restores)
{
}

RenderHiResActivityThread::~RenderHiResActivityThread()
{
    // The worker uses this object's members, so it has to stop before they are released or
    // destroyed.
    stopWorker();
    if (fullSizeResult != nullptr)
        fullSizeResult->release();
}

void RenderHiResActivityThread::setImages(SxImageRgbaBytes* working, SxImageRgbaBytes* fullSize) noexcept
{
    workingImage = working;
    fullSizeImage = fullSize;
}

// The render frees several full-size rasters and the driver's large textures;
// without this the allocator keeps most of them as resident memory.
void RenderHiResActivityThread::giveFreedMemoryBack() noexcept
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

SxImageRgbaBytes* RenderHiResActivityThread::takeFullSizeResult() noexcept
{
    auto* result = fullSizeResult;
    // Cleared so that ownership moves to the caller; a second call gives null.
    fullSizeResult = nullptr;
    return result;
}

void RenderHiResActivityThread::run()
{
    // Discards a reason left by earlier work, which would otherwise be reported for this render.
    sxTakeOperationError();
    fullSizeResult = stack.renderStack(nullptr, false, true);
    // Taken before the steps below, so that none of their errors can be mistaken for the full-size
    // render's.
    const auto reason = sxTakeOperationError();
    if (fullSizeResult == nullptr)
        failureReason = reason;
    // Done even when the render gave no result, so that the stack does not stay at full size.
    stack.scaleToPreviewSize(workingImage, fullSizeImage);
    giveFreedMemoryBack();

    if (restoresPreview)
    {
        stack.finalRender = false;
        // The base layer gets the working image back before the preview is rendered; a bottom
        // layer of another type is left alone.
        if (auto* base = dynamic_cast<StaticImageLayer*>(stack.getLayer(0)))
            base->setImage(workingImage);
        previewResult = stack.renderStack(nullptr, false, false);
        // A failed preview shows as the working image; its reasons belong to no save.
        sxTakeOperationError();
    }
    juce::ignoreUnused(frame);
}
