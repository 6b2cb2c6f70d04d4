/*
 * Renders the layer stack in three ways: a threaded preview, a direct render of one region, and a
 * full-size render for saving. A threaded preview starts in requestStackRender, which registers
 * its thread as the running one, and ends in previewRenderFinished, which shows the result and
 * deletes the thread. That registration works as a lock: preview and region requests are dropped
 * while it is set, and renderFullResolution first finishes a run belonging to this component. The
 * stack's finalRender flag tells previews from the full-size pass, so each path sets it before
 * rendering.
 */
#include "GenericAppComponent.h"
#include "GenericAppDocument.h"
#include "RenderHiResActivityThread.h"
#include "RenderThread.h"
#include "StaticImageLayer.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"

// --- Preview, region and full-size rendering ---

bool GenericAppComponent::isRenderThreadRunning() noexcept { return RenderThread::getRunning() != nullptr; }

// A null region means the whole working image. The start time is taken and the pending preset
// timer stopped even when the request is then dropped.
void GenericAppComponent::requestStackRender(bool showBusy, const SxRect* region)
{
    renderStartMs = juce::Time::getMillisecondCounter();
    // A preset choice waiting for the running render to end stays pending.
    if (! presetChoiceWaiting)
        presetCalls.loadPendingPreset.stop();

    // Nothing to render before a photo is open.
    if (workingImage == nullptr || layerStack == nullptr)
        return;

    SxRect clipped = region != nullptr ? *region : SxRect::forImage(workingImage->width, workingImage->height);
    clipped.intersect(SxRect::forImage(workingImage->width, workingImage->height));

    // Dropped, not queued: the layers concerned are dirty already, and the
    // running render's completion renders the stack once more.
    if (replaying || RenderThread::getRunning() != nullptr)
        return;

    previewRendering = true;
    repaintCanvas();

    const bool showsOverlay = consumeFirstRenderFlag() && showBusy;
    showActivityIndicator("Rendering...", true, showsOverlay);
    if (auto* overlay = static_cast<juce::Component*>(getActivityIndicator()))
    {
        // An overlay that is already modal is left as it is. In the plain JUCE call the last
        // argument keeps the overlay from being deleted when its modal state ends;
        // previewRenderFinished hides it instead.
        if (! overlay->isCurrentlyModal(false))
        {
            if (consumeFirstRenderFlag())
                enterPanelModalState(overlay, true);
            else
                overlay->enterModalState(false, nullptr, false);
        }
    }

    layerStack->finalRender = false;

    // Registered before it starts, so isRenderThreadRunning is already true when the thread's
    // first line runs. The object is deleted by previewRenderFinished or discardRunningRender.
    auto* thread = new RenderThread(*this);
    thread->setRegion(clipped);
    RenderThread::setRunning(thread);
    thread->startThread();
}

// Deletes the thread, so the caller must not touch it afterwards. It also waits for the thread
// without a time limit, so it must not be called on that thread.
void GenericAppComponent::previewRenderFinished(RenderThread* thread)
{
    renderPreview();

    auto* overlay = static_cast<juce::Component*>(getActivityIndicator());
    exitPanelModalState(overlay);
    if (overlay != nullptr)
        hideActivityIndicator();
    previewRendering = false;

    // The thread must have ended before it is deleted, and the registration is cleared first so
    // that nobody can fetch a pointer to a deleted object.
    thread->waitForThreadToExit(-1);
    RenderThread::setRunning(nullptr);
    delete thread;

    renderComplete();
}

// Acts only on a thread that belongs to this component; another frame's render is left running.
// The second wait inside previewRenderFinished returns at once.
void GenericAppComponent::finishRunningRender()
{
    if (auto* running = RenderThread::getRunning(); running != nullptr && &running->getFrame() == this)
    {
        running->waitForThreadToExit(-1);
        previewRenderFinished(running);
    }
}

// Ends the run without using it: nothing is rendered or shown and renderComplete is not called,
// unlike in finishRunningRender.
void GenericAppComponent::discardRunningRender()
{
    if (auto* running = RenderThread::getRunning(); running != nullptr && &running->getFrame() == this)
    {
        running->waitForThreadToExit(-1);
        RenderThread::setRunning(nullptr);
        delete running;
        previewRendering = false;
    }
}

void GenericAppComponent::renderPreview()
{
    if (layerStack == nullptr)
        return;
    layerStack->finalRender = false;
    previewResult = layerStack->renderStack(nullptr, false, false);
    blendResultWithHostMask();
    // A failed render shows the photo rather than nothing.
    showImageOnCanvas(previewResult != nullptr ? previewResult : workingImage.get());
}

// The stack can hand back the working image itself. Blending into that would change the photo
// every later render starts from, so it is skipped.
void GenericAppComponent::blendResultWithHostMask()
{
    const bool exchangeHost = isExchangeHost();
    if (! exchangeHost || hostMaskAtWorkingSize == nullptr || previewResult == nullptr || workingImage == nullptr
        || previewResult == workingImage.get())
        return;
    previewResult->compositeOverMasked(*workingImage, *hostMaskAtWorkingSize);
}

// Runs on the calling thread and repaints just the clipped rectangle, which keeps small updates
// cheap.
void GenericAppComponent::renderRegion(const SxRect& rect, bool quick)
{
    if (RenderThread::getRunning() != nullptr || layerStack == nullptr || workingImage == nullptr)
        return;

    SxRect region = rect;
    region.intersect(SxRect::forImage(workingImage->width, workingImage->height));
    layerStack->finalRender = false;
    previewResult = layerStack->renderStack(&region, quick, false);

    const bool exchangeHost = isExchangeHost();
    if (exchangeHost && hostMaskAtWorkingSize != nullptr && previewResult != nullptr
        && previewResult != workingImage.get())
        previewResult->compositeOverMasked(*workingImage, *hostMaskAtWorkingSize, region);

    if (auto* document = getDocument())
        document->repaintImageRect(region);
}

void GenericAppComponent::renderComplete()
{
    // A start of 1000 and a current count of 3500 give 2.5, logged as 2.500. Dividing by 1000.0
    // keeps the fraction.
    const double seconds = (juce::Time::getMillisecondCounter() - renderStartMs) / 1000.0;
    juce::Logger::writeToLog("Render Complete Total : " + juce::String(seconds, 3));

    // The flag is set along with the first start, so later renders do not start the timer again.
    if (isHost(HostKind::photos) && ! hostSettingsLoadStarted)
    {
        hostSettingsLoadStarted = true;
        imageCalls.loadHostSettings.start(100);
    }
}

// The longer side divided by 1024: a 2048 by 1536 image gives 2.0, a 512 by 384 one 0.5. The base
// layer's image goes before the working image, so the scale follows the larger input while
// renderFullResolution has it in place.
float GenericAppComponent::getRenderScale()
{
    if (sourceImage == nullptr)
        return 1.0f;
    const SxImageRgbaBytes* image = workingImage.get();
    if (auto* base = findBaseLayer(); base != nullptr && base->getImage() != nullptr)
        image = base->getImage();
    if (image == nullptr)
        return 1.0f;
    return (float) juce::jmax(image->width, image->height) / 1024.0f;
}

void GenericAppComponent::repaintCanvas()
{
    if (canvas != nullptr)
        canvas->repaint();
}

// Returns an image the caller must own, or null when there is no photo, stack or base layer or the
// worker yields nothing. The stack is lent to the full-size input for the time of the call and
// then given the working image back.
SxImageRgbaBytes* GenericAppComponent::renderFullResolution()
{
    auto* base = findBaseLayer();
    if (sourceImage == nullptr || workingImage == nullptr || layerStack == nullptr || base == nullptr)
        return nullptr;

    // A preview still running would be reading the same stack whose base image is swapped below.
    finishRunningRender();

    previewRendering = true;
    auto* document = getDocument();
    if (document != nullptr)
    {
        document->setHideToolMarks(true);
        document->repaint();
    }

    // The canvas keeps showing an unchanging copy while the stack works.
    SxOwned<SxImageRgbaBytes> shownCopy;
    if (document != nullptr && document->getShownImage() != nullptr)
    {
        shownCopy.reset(document->getShownImage()->clone());
        document->setImage(shownCopy.get());
    }

    layerStack->finalRender = true;
    auto* effect = layerStack->firstEffectLayer();
    // The first effect may supply its own full-size input. That one is released after the render,
    // while sourceImage stays owned by this component, hence the comparison further down.
    SxImageRgbaBytes* fullInput = effect != nullptr ? effect->fullSizeSourceImage(sourceImage.get()) : nullptr;
    if (fullInput == nullptr)
        fullInput = sourceImage.get();
    base->setImage(fullInput);
    base->setDirty(true);
    layerStack->scaleToFullSize(workingImage.get(), fullInput);

    const bool restores = restoresPreviewAfterFullRender() || usesLayersPanel();
    SxImageRgbaBytes* result = nullptr;
    SxImageRgbaBytes* preview = nullptr;
    {
        // The block ends the worker, which holds a plain pointer to fullInput, before that image
        // is released.
        RenderHiResActivityThread worker("Rendering...", 10000, *this, *layerStack, restores);
        worker.setImages(workingImage.get(), fullInput);
        worker.setStatusText("Saving...");
        worker.runWithOverlay(juce::Thread::Priority::normal);
        result = worker.takeFullSizeResult();
        preview = worker.getPreviewResult();
    }

    if (fullInput != sourceImage.get())
        fullInput->release();

    // The worker has switched the stack back; the base shows the working
    // image again either way.
    layerStack->finalRender = false;
    base->setImage(workingImage.get());

    if (document != nullptr)
        document->setHideToolMarks(false);

    // Without a restored preview the canvas falls back to the working image. It gets its new image
    // before shownCopy is freed, because the document was given only a plain pointer to that copy.
    previewResult = restores ? preview : nullptr;
    showImageOnCanvas(previewResult != nullptr ? previewResult : workingImage.get());
    shownCopy.reset();

    previewRendering = false;
    renderComplete();
    return result;
}
