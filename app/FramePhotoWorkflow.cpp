/*
 * Carries one photo through the frame: it reads the file, makes a smaller working image, renders
 * the layer stack on that for the preview and on the full-size photo for saving, and writes the
 * result. openImageFile feeds resetForNewImage, which ends in a render request; requestStackRender
 * starts the worker and previewRenderFinished shows what it made. Preview and full-size renders
 * share one layer stack, so its finalRender flag and the base layer's image are switched for a
 * full-size render and back after it. One render thread is registered at a time, and preview
 * requests are dropped while it runs. In a batch run failures are printed rather than shown in
 * alerts.
 */
#include "FramePhotoWorkflow.h"
#include "CommandLine.h"
#include "GenericAppComponent.h"
#include "GenericAppDocument.h"
#include "GenericApplication.h"
#include "HostSettingsStream.h"
#include "PhotoFileReader.h"
#include "PhotoFileWriter.h"
#include "RenderHiResActivityThread.h"
#include "RenderThread.h"
#include "StartupReport.h"
#include "StaticImageLayer.h"
#include "core/SxFileDialogFilters.h"
#include "core/SxFileSaveDialog.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageFileLoader.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPropertySet.h"
#include "core/SxResampling.h"
#include "core/SxImageStorage.h"
#include "core/SxStyleRandom.h"
#include "imaging/raster/SxBandedImageOps.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "layers/SxBrushToolCallback.h"
#include "ui/kit/SxActivityContainer.h"
#include "ui/kit/SxAlertComponent.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxTool.h"
#include "ui/panels/PresetManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string_view>

FramePhotoWorkflow::FramePhotoWorkflow(GenericAppComponent& owner)
    : frame(owner),
      calls { DeferredCall { [this] { fitImageAgain(); } }, DeferredCall { [this] { loadHostSettingsPreset(); } } }
{
}

FramePhotoWorkflow::~FramePhotoWorkflow() = default;

// --- Opening images ---

namespace
{
    constexpr const char* rawCopyName = "origBeforeEdit.tmp";

    bool hasDroppableEnding(const juce::String& path, const juce::String& projectExtension)
    {
        for (const char* ending : { "kvh", "JPG", "PNG", "JPEG", "TIF", "TIFF" })
            if (path.endsWithIgnoreCase(ending))
                return true;
        // A project extension may be empty, and every string ends with an empty one, so without
        // the first test any path at all would count as droppable.
        return projectExtension.isNotEmpty() && path.endsWithIgnoreCase(projectExtension);
    }

    // Shrinks an opened photo whose side exceeds the limit, aspect kept.
    bool limitPhotoSide(SxOpenedPhoto& photo, int largestSide)
    {
        auto& image = *photo.image;
        if (largestSide <= 0 || (image.width <= largestSide && image.height <= largestSide))
            return true;
        // One scale serves both sides: with a limit of 3000, a 6000 x 4000 photo has a scale of
        // 0.5 and becomes 3000 x 2000. The jmax calls below keep a very thin photo at least 1
        // pixel across, since 10000 x 2 at the same limit would truncate to a height of 0.
        const double scale = (double) largestSide / (double) juce::jmax(image.width, image.height);
        const int width = juce::jmax(1, (int) (image.width * scale));
        const int height = juce::jmax(1, (int) (image.height * scale));
        return image.resize(width, height, SxRgbaResample::bilinear);
    }
}

void FramePhotoWorkflow::choosePhoto()
{
    if (! frame.getUnsavedWork().mayLeavePhoto([this] { frame.choosePhoto(); }))
        return;
    const auto file = frame.chooseImageFileToOpen();
    const bool opened = file != juce::File() && frame.openImageFile(file, false);

    // A photo that could not be read changes nothing, the stored path included.
    auto* mainSettings = frame.getSettings().getMainSettings();
    // A cancelled dialog gives an empty File and stores an empty path; a photo that opened stores
    // its own.
    if (frame.getSettings().usesImageLocation() && mainSettings != nullptr && (opened || file == juce::File()))
        mainSettings->setValue("ImagePath", opened ? file.getFullPathName() : juce::String());
}

juce::File FramePhotoWorkflow::chooseImageFileToOpen() { return chooseImageFile(true); }

bool FramePhotoWorkflow::openImageFile(const juce::File& file, bool refit)
{
    lastOpenFailure = {};
    if (file.getFullPathName().isEmpty())
        return false;

    // Everything is read into new images first; the open document is left
    // alone until the photo has been decoded.
    SxOpenedPhoto photo;
    if (! readPhotoFile(file, photo))
    {
        lastOpenFailure = photo.failureReason;
        frame.showImageFileProblem("Open Failed", lastOpenFailure);
        return false;
    }
    if (frame.getProfile().limitsSourceImageSize && ! limitPhotoSide(photo, frame.getLargestImageSide()))
    {
        lastOpenFailure = "There is not enough memory to shrink \"" + file.getFileName() + "\".";
        frame.showImageFileProblem("Open Failed", lastOpenFailure);
        return false;
    }

    // An open crop box closes without cropping, and the next crop starts
    // from the whole new photo.
    frame.crop.resetCropState();

    // A preview render may still be using the old images.
    finishRunningRender();

    // The old photo is gone from here on, and nothing below returns early. Properties and
    // resolution are kept because writeImageForTarget hands them to the writer with the result.
    sourceImage.reset(photo.image.release());
    imagePath = file.getFullPathName();
    imageProperties = photo.properties;
    resolutionX = photo.resolutionX;
    resolutionY = photo.resolutionY;

    if (auto* mainSettings = frame.getSettings().getMainSettings())
    {
        mainSettings->setValue("ImagePath", imagePath);
        mainSettings->setValue("freshProject", true);
        mainSettings->setValue("freshProjectUndoCount", juce::var());
        mainSettings->setValue("NeedsToLoadImagePath", juce::String());
    }

    // A component without a parent is its own top-level component, so the second test keeps the
    // frame from being renamed when no window holds it.
    if (auto* window = frame.getTopLevelComponent(); window != nullptr && window != &frame)
        window->setName(file.getFileName());

    // A stale copy of an earlier photo must never stand in for this one.
    deleteRawFile(rawCopyName);
    rawCopyWritten = sourceImage->saveRawFile(rawCopyName);
    if (rawCopyWritten)
        frame.crop.rawCopyWritten(sourceImage->width, sourceImage->height);
    // The alert appears for the first failure only; rawCopyProblemShown is not cleared here, so
    // later photos stay quiet.
    if (! rawCopyWritten && ! rawCopyProblemShown && ! batchRequested)
    {
        rawCopyProblemShown = true;
        frame.showImageFileProblem("Crop Unavailable",
                             "The photo is too large (or the disk too full) to keep the copy that cropping needs,"
                             " so cropping is off for this photo.");
    }

    frame.resetForNewImage(false);
    frame.getUnsavedWork().markSaved();

    if (refit)
        calls.fitImage.start(1500);
    return true;
}

// Rebuilds what depends on the source image: working image, host mask, base layer, effects, undo
// history and thumbnails, then asks for a render. The new working image has to be in place before
// the effects and the render request use it. Without a source image or a layer stack only the kept
// full-size result is dropped.
void FramePhotoWorkflow::resetForNewImage(bool fresh)
{
    keptFullSizeResult.reset();
    if (sourceImage == nullptr || frame.layerStack == nullptr)
        return;

    if (auto* mainSettings = frame.getSettings().getMainSettings(); fresh && mainSettings != nullptr)
        mainSettings->setValue("freshProject", true);

    // A batch run shows no preview, so the working image there supplies only the size the layers
    // scale from, and drawing its pixels would be wasted time.
    auto working = makeWorkingImage(*sourceImage,
                                    batchRequested ? WorkingImagePixels::sizeOnly : WorkingImagePixels::drawn);
    if (working == nullptr)
        return;
    fitHostMaskToWorkingSize(working->width, working->height);

    auto* base = findBaseLayer();
    // A stack whose first layer is of another kind gets a new base in front of it, because
    // findBaseLayer looks at index 0 only. The stack is given the layer as a raw pointer and
    // nothing here deletes it.
    if (base == nullptr)
    {
        base = new StaticImageLayer();
        if (frame.layerStack->getNumLayers() == 0)
            frame.layerStack->appendLayer(base);
        else
            frame.layerStack->insertLayerBefore(base, frame.layerStack->getLayer(0));
    }

    // The base, the canvas and the preview result let go of the old working
    // image before it goes.
    base->setImage(working.get());
    base->setDirty(true);
    previewResult = nullptr;
    if (! batchRequested)
        frame.showImageOnCanvas(working.get());
    workingImage = std::move(working);

    // Goes through the effects of every group, not just those on the stack, so that one chosen
    // later already knows the current working image.
    for (auto* group : frame.getEffectGroups().groups)
        for (auto* effect : group->effects)
            if (effect != nullptr)
            {
                effect->layerCallback = &frame;
                effect->sourceImageChanged(workingImage.get(), fresh);
            }

    // The first effect has to render again for the new pixels. With no effect on the stack, effect
    // 0 is switched in so that there is something to render.
    if (auto* effect = frame.layerStack->firstEffectLayer())
        effect->setDirty(true);
    else
        frame.switchEffect(0, false);

    if (auto* document = frame.getCanvas().getDocument())
        document->fitInWindow(false);

    frame.getLayersPanel().refreshLayersPanel(true);
    // Starts the history again with its first snapshot.
    frame.getUndo().resetUndoHistory();
    // Thumbnails rendered from the previous photo no longer apply.
    if (auto* strip = frame.getPresets().getPresetManager())
        strip->clearRenderedPreviews();
    frame.requestRender();

    if (! controlsShown)
    {
        frame.afterImageShown();
        controlsShown = true;
    }

    // Notices wait until the stored save count has passed 5: a count of 5 does not start them, 6
    // does. A missing count reads as 0.
    if (auto* mainSettings = frame.getSettings().getMainSettings();
        mainSettings != nullptr && SxPropertySet::readInt(*mainSettings, "currentSaveCount_v2", 0) > 5)
        frame.startNoticesCheck();

    frame.presets.getCalls().presetThumbnails.start(100);
}

// Fits the source into the profile's preview box with its aspect kept. The caller owns the new
// image, which is null when it could not be made.
SxOwned<SxImageRgbaBytes> FramePhotoWorkflow::makeWorkingImage(const SxImageRgbaBytes& source,
                                                               WorkingImagePixels pixels) const
{
    const auto box = frame.getProfile().previewSize;
    SxRect fitted = SxRect::forImage(source.width, source.height);
    aspectFitRect(fitted, SxRect((float) box.getX(), (float) box.getY(), (float) box.getRight(), (float) box.getBottom()));
    // The fitted edges are taken as the first and last pixel, so the size is their distance plus
    // 1: from 0 to 799 gives 800. The cast drops a fraction.
    const int width = (int) (fitted.right - fitted.left) + 1;
    const int height = (int) (fitted.bottom - fitted.top) + 1;

    SxOwned<SxImageRgbaBytes> working(new SxImageRgbaBytes(width, height));
    if (! working->isValid())
        return nullptr;
    if (pixels == WorkingImagePixels::sizeOnly)
        return working;
    // In bands on the threads: the same pixels as one pass over the image.
    drawScaledInBands(*working, source,
                      frame.getProfile().boxAveragesWorkingImage ? SxRgbaResample::box : SxRgbaResample::bilinear);
    if (frame.getProfile().softensWorkingImage)
        gaussianBlurRgbaInBands(*working, 0.65, 0.65);
    return working;
}

void FramePhotoWorkflow::fitHostMaskToWorkingSize(int width, int height)
{
    if (! frame.isHost(HostKind::anyHost) || hostMask == nullptr)
        return;
    // The mask has to match the working image pixel for pixel because blending puts them over each
    // other, so it is scaled again from the host's mask for each new working image rather than
    // from an earlier scaled one.
    hostMaskAtWorkingSize.reset(new SxImageAlphaByte(width, height));
    SxRect from = SxRect::forImage(hostMask->width, hostMask->height);
    SxRect to = SxRect::forImage(width, height);
    hostMaskAtWorkingSize->drawScaled(*hostMask, from, to, SxMaskResample::bilinear);
}

void FramePhotoWorkflow::afterImageShown()
{
    frame.enableControls();
    if (frame.isShowing())
        frame.grabKeyboardFocus();
    for (auto* child : frame.getChildren())
        if (child->getComponentID() == "presetControlComponent" || child->getName() == "presetControlComponent")
            child->setEnabled(true);
    frame.repaintCanvas();
}

void FramePhotoWorkflow::showImageOnCanvas(SxImageRgbaBytes* image)
{
    if (auto* document = frame.getCanvas().getDocument())
        document->setImage(image);
}

void FramePhotoWorkflow::setUpPhotosMode()
{
    frame.handOff.hostKind = HostKind::photos;
    if (frame.savePhotoButton == nullptr)
    {
        frame.savePhotoButton = std::make_unique<juce::TextButton>("Apply to Photo");
        frame.savePhotoButton->setName("savePhotoButton");
        frame.savePhotoButton->setComponentID("savePhotoButton");
        frame.savePhotoButton->setTooltip("Apply your image back to Photos.");
        frame.savePhotoButton->addListener(&frame);
        frame.addAndMakeVisible(frame.savePhotoButton.get());
        setBoundsFromExpression(frame.savePhotoButton.get(), "15, 5, left + 130, top + 24");
    }
}

bool FramePhotoWorkflow::isInterestedInImageDrop(const juce::StringArray& paths)
{
    if (frame.isHost(HostKind::anyHost))
        return false;
    for (const auto& path : paths)
        if (hasDroppableEnding(path, frame.getProjectExtension()))
            return true;
    return false;
}

void FramePhotoWorkflow::imageFilesDropped(const juce::StringArray& paths)
{
    if (frame.isHost(HostKind::anyHost))
        return;
    // The first path that the drop was accepted for, not merely the first.
    for (const auto& path : paths)
        if (hasDroppableEnding(path, frame.getProjectExtension()))
        {
            frame.openImageFile(juce::File(path), false);
            return;
        }
}

bool FramePhotoWorkflow::isInterestedInFileDrag(const juce::StringArray& files)
{
    return frame.isInterestedInImageDrop(files);
}

juce::String FramePhotoWorkflow::firstDroppablePath(const juce::StringArray& files)
{
    // A drop is taken when any of its paths qualifies; the one opened is the
    // first that does, not whatever happens to come first.
    for (const auto& path : files)
        if (frame.isInterestedInFileDrag(juce::StringArray(path)))
            return path;
    return {};
}

void FramePhotoWorkflow::filesDropped(const juce::StringArray& files)
{
    const auto path = firstDroppablePath(files);
    if (path.isNotEmpty())
        frame.imageFilesDropped(juce::StringArray(path));
}

// --- Preview, region and full-size rendering ---

bool FramePhotoWorkflow::isRenderThreadRunning() noexcept { return RenderThread::getRunning() != nullptr; }

// Starts a preview render on a worker thread and returns without waiting; the result arrives
// through previewRenderFinished. A null region means the whole working image, and a given one is
// cut to the image's edges.
void FramePhotoWorkflow::requestStackRender(bool showBusy, const SxRect* region)
{
    renderStartMs = juce::Time::getMillisecondCounter();
    // A preset choice waiting for the running render to end stays pending.
    if (! frame.presets.isChoiceWaiting())
        frame.presets.getCalls().loadPendingPreset.stop();

    // Nothing to render before a photo is open.
    if (workingImage == nullptr || frame.layerStack == nullptr)
        return;

    SxRect clipped = region != nullptr ? *region : SxRect::forImage(workingImage->width, workingImage->height);
    clipped.intersect(SxRect::forImage(workingImage->width, workingImage->height));

    // Dropped, not queued: the layers concerned are dirty already, and the
    // running render's completion renders the stack once more.
    if (frame.handOff.replaying || RenderThread::getRunning() != nullptr)
        return;

    // Set only after the tests above, so a dropped request never leaves the flag on with no render
    // to clear it.
    previewRendering = true;
    frame.repaintCanvas();

    const bool showsOverlay = frame.consumeFirstRenderFlag() && showBusy;
    frame.showActivityIndicator("Rendering...", true, showsOverlay);
    if (auto* overlay = frame.getCanvas().getActivityIndicator())
    {
        // The overlay catches input while the render runs, but lets through what
        // passesInputDuringRender accepts, so that a brush stroke can go on.
        overlay->passesInputTo = [this](const juce::Component& target) { return passesInputDuringRender(target); };
        if (! overlay->isCurrentlyModal(false))
        {
            if (frame.consumeFirstRenderFlag())
                frame.enterPanelModalState(overlay, true);
            else
                overlay->enterModalState(false, nullptr, false);
        }
    }

    frame.layerStack->finalRender = false;

    // The thread object is held through RenderThread's running pointer and deleted by
    // previewRenderFinished or discardRunningRender. It is registered before it starts, so that a
    // request arriving in between finds it and is dropped.
    auto* thread = new RenderThread(frame);
    thread->setRegion(clipped);
    RenderThread::setRunning(thread);
    thread->startThread();
}

// Ends a preview render: shows the result, takes the overlay out of its modal state, then joins
// and deletes the worker. finishRunningRender calls it directly too, so it has to work for a
// thread that has already stopped.
void FramePhotoWorkflow::previewRenderFinished(RenderThread* thread)
{
    // The worker has let go of the masks: what was painted meanwhile is shown
    // with the result.
    placeWaitingBrushDabs();
    frame.renderPreview();
    reportStartupMark("preview shown");

    auto* overlay = static_cast<juce::Component*>(frame.getCanvas().getActivityIndicator());
    frame.exitPanelModalState(overlay);
    if (overlay != nullptr)
        frame.hideActivityIndicator();
    previewRendering = false;

    // The thread's run may not have returned yet, and a thread must not be deleted while it still
    // runs.
    thread->waitForThreadToExit(-1);
    RenderThread::setRunning(nullptr);
    delete thread;

    // Called last, with no thread registered any more, so that a render asked for from there is
    // not dropped.
    frame.renderComplete();
}

bool FramePhotoWorkflow::passesInputDuringRender(const juce::Component& target) const
{
    auto* canvas = frame.getCanvas().getDocument();
    auto* tool = frame.getTools().getCurrentTool();
    // The canvas itself only: its children (the overlay among them) are not
    // where a brush paints, and the frame keeps the keyboard focus, so keys
    // still go to the overlay.
    return isRenderThreadRunning() && &target == canvas && tool != nullptr && tool->isActive()
           && tool->takesInputDuringRender();
}

void FramePhotoWorkflow::placeWaitingBrushDabs()
{
    if (frame.layerStack == nullptr)
        return;
    for (int i = 0; i < frame.layerStack->getNumLayers(); ++i)
        if (auto* maskOwner = dynamic_cast<SxBrushToolCallback*>(frame.layerStack->getLayer(i)))
            maskOwner->placeWaitingDabs();
}

// Blocks without a time limit until the worker is done, then completes the render as usual. The
// running pointer is shared by all frames, so a thread that belongs to another frame is left
// alone.
void FramePhotoWorkflow::finishRunningRender()
{
    if (auto* running = RenderThread::getRunning(); running != nullptr && &running->getFrame() == &frame)
    {
        running->waitForThreadToExit(-1);
        previewRenderFinished(running);
    }
}

// Waits for the worker as finishRunningRender does, but shows no result and does not call
// renderComplete. Deleting the thread still has to follow the wait.
void FramePhotoWorkflow::discardRunningRender()
{
    if (auto* running = RenderThread::getRunning(); running != nullptr && &running->getFrame() == &frame)
    {
        running->waitForThreadToExit(-1);
        RenderThread::setRunning(nullptr);
        delete running;
        previewRendering = false;
    }
}

void FramePhotoWorkflow::renderPreview()
{
    if (frame.layerStack == nullptr)
        return;
    frame.layerStack->finalRender = false;
    previewResult = frame.layerStack->renderStack(nullptr, false, false);
    frame.blendResultWithHostMask();
    // A failed render shows the photo rather than nothing.
    frame.showImageOnCanvas(previewResult != nullptr ? previewResult : workingImage.get());
}

void FramePhotoWorkflow::blendResultWithHostMask()
{
    const bool exchangeHost = frame.getHandOff().isExchangeHost();
    // When the stack hands back the working image itself there is nothing to blend, and writing
    // into it would alter the input of later renders.
    if (! exchangeHost || hostMaskAtWorkingSize == nullptr || previewResult == nullptr || workingImage == nullptr
        || previewResult == workingImage.get())
        return;
    previewResult->compositeOverMasked(*workingImage, *hostMaskAtWorkingSize);
}

// Renders part of the preview on the calling thread and returns when it is done. While a worker
// runs it does nothing, because both would use the same layer stack. The canvas keeps its image
// and only repaints the region.
void FramePhotoWorkflow::renderRegion(const SxRect& rect, bool quick)
{
    if (RenderThread::getRunning() != nullptr || frame.layerStack == nullptr || workingImage == nullptr)
        return;

    SxRect region = rect;
    region.intersect(SxRect::forImage(workingImage->width, workingImage->height));
    frame.layerStack->finalRender = false;
    previewResult = frame.layerStack->renderStack(&region, quick, false);

    const bool exchangeHost = frame.getHandOff().isExchangeHost();
    if (exchangeHost && hostMaskAtWorkingSize != nullptr && previewResult != nullptr
        && previewResult != workingImage.get())
        previewResult->compositeOverMasked(*workingImage, *hostMaskAtWorkingSize, region);

    if (auto* document = frame.getCanvas().getDocument())
        document->repaintImageRect(region);
}

void FramePhotoWorkflow::renderComplete()
{
    const double seconds = (juce::Time::getMillisecondCounter() - renderStartMs) / 1000.0;
    juce::Logger::writeToLog("Render Complete Total : " + juce::String(seconds, 3));

    // The stored settings are loaded once, after the first completed render. The flag is set
    // before the delay starts, so a second render finishing within those 100 ms does not start
    // another load.
    if (frame.isHost(HostKind::photos) && ! hostSettingsLoadStarted)
    {
        hostSettingsLoadStarted = true;
        calls.loadHostSettings.start(100);
    }
}

// Longer side of the current image over 1024: 1024 x 768 gives 1.0 and 4096 x 3072 gives 4.0. The
// base layer's image counts before the working image, so the scale grows while the base holds the
// full-size photo. Without an image it is 1.
float FramePhotoWorkflow::getRenderScale()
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

void FramePhotoWorkflow::repaintCanvas()
{
    if (frame.getCanvas().canvas != nullptr)
        frame.getCanvas().canvas->repaint();
}

// Returns an image the caller owns, or null. The full-size photo goes into the base layer, a
// worker renders the stack behind an overlay, and the working image goes back into the base. After
// a null, lastRenderFailure is empty when a needed piece was missing and otherwise holds what the
// worker gave as its reason.
SxImageRgbaBytes* FramePhotoWorkflow::renderFullResolution()
{
    lastRenderFailure = {};
    auto* base = findBaseLayer();
    if (sourceImage == nullptr || workingImage == nullptr || frame.layerStack == nullptr || base == nullptr)
        return nullptr;

    // The worker of a preview must be done before the base image and the scale are changed under
    // it.
    finishRunningRender();

    previewRendering = true;
    auto* document = frame.getCanvas().getDocument();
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

    frame.layerStack->finalRender = true;
    auto* effect = frame.layerStack->firstEffectLayer();
    // An effect may supply its own full-size input; null means that the opened photo is used as it
    // is.
    SxImageRgbaBytes* fullInput = effect != nullptr ? effect->fullSizeSourceImage(sourceImage.get()) : nullptr;
    if (fullInput == nullptr)
        fullInput = sourceImage.get();
    base->setImage(fullInput);
    base->setDirty(true);
    // Takes the layers from the working image's size to the input's, so that settings made on the
    // preview fit the larger picture.
    frame.layerStack->scaleToFullSize(workingImage.get(), fullInput);

    // The batch quits once the file is written: no preview is shown again.
    const bool restores
        = ! batchRequested && (frame.getProfile().restoresPreviewAfterFullRender || frame.usesLayersPanel());
    SxImageRgbaBytes* result = nullptr;
    SxImageRgbaBytes* preview = nullptr;
    {
        // The inner block ends the worker's life before the input image is released below. Both
        // results are fetched while it still exists, and the full-size one changes owner.
        RenderHiResActivityThread worker("Rendering...", 10000, frame, *frame.layerStack, restores);
        worker.setImages(workingImage.get(), fullInput);
        worker.setStatusText("Saving...");
        worker.runWithOverlay(juce::Thread::Priority::normal);
        result = worker.takeFullSizeResult();
        preview = worker.getPreviewResult();
        lastRenderFailure = result == nullptr ? worker.getFailureReason() : juce::String();
    }

    if (fullInput != sourceImage.get())
        fullInput->release();

    // The worker has switched the stack back; the base shows the working
    // image again either way.
    frame.layerStack->finalRender = false;
    base->setImage(workingImage.get());

    if (document != nullptr)
        document->setHideToolMarks(false);

    previewResult = restores ? preview : nullptr;
    if (! batchRequested)
        frame.showImageOnCanvas(previewResult != nullptr ? previewResult : workingImage.get());
    shownCopy.reset();

    previewRendering = false;
    frame.renderComplete();
    return result;
}

juce::String FramePhotoWorkflow::describeFullSizeRenderFailure() const
{
    const juce::String sentence = "The image could not be rendered at full size";
    if (lastRenderFailure.isEmpty())
        return sentence + ".";
    return sentence + ": " + lastRenderFailure + ".";
}

// --- Saving images ---

namespace
{
    constexpr uint32_t opaqueWhite = 0xffffffffu;

    bool isKnownSaveExtension(const juce::String& extension)
    {
        const auto lower = extension.toLowerCase();
        return lower == ".tiff" || lower == ".tif" || lower == ".jpg" || lower == ".jpeg" || lower == ".png";
    }
}

// With out.png taken, tries out (1).png, then out (2).png and so on until a name is free, so a
// batch does not overwrite an earlier result. The counter ends the search at 1000000.
juce::File FramePhotoWorkflow::nextFreeBatchTarget(const juce::File& output)
{
    const auto extension = output.getFileExtension();
    // Only the trailing extension goes: folders named like "a.png" stay.
    const auto path = output.getFullPathName();
    const auto base = path.dropLastCharacters(extension.length());

    auto target = output;
    for (int n = 1; target.exists() && n < 1000000; ++n)
        target = juce::File(base + " (" + juce::String(n) + ")" + extension);
    return target;
}

juce::File FramePhotoWorkflow::chooseImageFileToSave(const juce::File& suggested)
{
    const juce::String title("Save Image Location"), patterns("*.jpg;*.jpeg;*.png;*.tif");
    // The framework's own dialog would leave the keyboard focus outside the
    // name box.
    if (! juce::FileChooser::isPlatformDialogAvailable())
        return SxFileSaveDialog::chooseFile(title, suggested, patterns);

    juce::FileChooser chooser(title, suggested, patterns, true);
    if (! chooser.browseForFileToSave(true))
        return {};
    return chooser.getResult();
}

void FramePhotoWorkflow::showImageFileProblem(const juce::String& title, const juce::String& message)
{
    // The batch prints its own single line; no alert may wait for a click.
    if (batchRequested)
        return;
    // One alert at a time: while it is up, a further problem is dropped here, though open and save
    // failures keep their text in lastOpenFailure and lastSaveFailure.
    if (frame.findChildWithID("imageFileAlert") != nullptr)
        return;
    auto* alert = new SxAlertComponent("imageFileAlert", title, message, nullptr);
    alert->setComponentID("imageFileAlert");
}

bool FramePhotoWorkflow::writeImageForTarget(const SxImageRgbaBytes& image, const juce::File& target,
                                              juce::String& failureReason)
{
    return writePhotoFile(image, target, imageProperties, resolutionX, resolutionY, failureReason);
}

// Saves in one of three ways: an exchange host is handed the result, the aperture, lightroom and
// photos hosts get the opened file overwritten, and otherwise the target comes from a dialog or,
// in a batch, from the output path. ready is false meanwhile, and every way out sets it again.
void FramePhotoWorkflow::saveImage()
{
    lastSaveWrote = false;
    lastSaveFailure = {};
    frame.ready = false;
    frame.beforeSave();

    if (frame.isHost(HostKind::anyHost))
    {
        if (frame.getHandOff().isExchangeHost())
        {
            frame.handOff.handOffResultToHost();
            frame.ready = true;
            return;
        }
        if (frame.isHost(HostKind::aperture) || frame.isHost(HostKind::lightroom) || frame.isHost(HostKind::photos))
        {
            if (runSaveBackToOpenedFile())
            {
                frame.quitRequested = true;
                quitRunningApplication();
            }
            frame.ready = true;
            return;
        }
    }

    fullSizeResult.reset(keptOrFreshFullSizeResult());
    if (fullSizeResult == nullptr)
    {
        lastSaveFailure = describeFullSizeRenderFailure();
        frame.showImageFileProblem("Save Failed", lastSaveFailure);
        frame.ready = true;
        return;
    }

    auto* mainSettings = frame.getSettings().getMainSettings();
    const juce::File openedFile(imagePath);
    juce::File target;
    if (batchRequested)
    {
        juce::File output(batchOutputPath);
        // An output path without an ending takes the input's: out with cat.jpg becomes out.jpg.
        if (output.getFileExtension().isEmpty())
            output = output.getParentDirectory().getChildFile(output.getFileName() + openedFile.getFileExtension());
        target = nextFreeBatchTarget(output);
    }
    else
    {
        const auto storedPath = mainSettings != nullptr ? mainSettings->getValue("ImagePath") : juce::String();
        const juce::File stored = juce::File::isAbsolutePath(storedPath) ? juce::File(storedPath) : juce::File();
        auto suggested = imagePath.isNotEmpty() && stored != juce::File()
                             ? stored.withFileExtension(openedFile.getFileExtension())
                             : stored;
        // An ending that is not among the known ones is replaced: cat.bmp is suggested as cat.png.
        if (! isKnownSaveExtension(suggested.getFileExtension()) && stored != juce::File())
            suggested = stored.withFileExtension(".png");
        target = frame.chooseImageFileToSave(suggested);
    }

    if (target != juce::File())
    {
        // A name typed without an ending takes that of the stored image path: cat2 with a stored
        // cat.jpg becomes cat2.jpg.
        if (target.getFileExtension().isEmpty())
        {
            const auto storedPath = mainSettings != nullptr ? mainSettings->getValue("ImagePath") : imagePath;
            target = target.getParentDirectory().getChildFile(target.getFileName()
                                                              + juce::File(storedPath).getFileExtension());
        }

        juce::String reason;
        if (writeFullSizeResult(target, reason))
        {
            lastSaveWrote = true;
            frame.getUnsavedWork().markSaved();
            if (! frame.getSettings().usesImageLocation() && mainSettings != nullptr)
                mainSettings->setValue("ImagePath", target.getFullPathName());
        }
        else
        {
            lastSaveFailure = reason;
            frame.showImageFileProblem("Save Failed", reason);
        }
    }

    // Saved, cancelled or failed, the full-size result waits for the next
    // save while the document stays as it is now.
    if (! batchRequested && fullSizeResult != nullptr)
    {
        // The fingerprint is taken together with the result; keptOrFreshFullSizeResult compares it
        // with the document's at the next save. writeFullSizeResult may have emptied the result,
        // hence the null test.
        keptFullSizeFingerprint = documentFingerprint();
        keptFullSizeResult = std::move(fullSizeResult);
    }
    fullSizeResult.reset();
    frame.ready = true;
}

namespace
{
    // Alpha is the first of a pixel's four bytes. The search stops at the first pixel that is not
    // fully opaque.
    bool isOpaque(const SxImageRgbaBytes& image) noexcept
    {
        for (int y = 0; y < image.height; ++y)
        {
            const uint8_t* pixel = image.getRow(y);
            for (int x = 0; x < image.width; ++x, pixel += 4)
                if (pixel[0] != 255)
                    return false;
        }
        return true;
    }
}

bool FramePhotoWorkflow::writeFullSizeResult(const juce::File& target, juce::String& failureReason)
{
    if (photoFileKindForName(target) != SxPhotoFileKind::jpeg || isOpaque(*fullSizeResult))
        return writeImageForTarget(*fullSizeResult, target, failureReason);

    // A JPEG has no alpha: the transparent parts go onto white, in a copy,
    // so that the result kept for the next save keeps its own.
    SxOwned<SxImageRgbaBytes> flattened(fullSizeResult->clone());
    // With no memory for a copy, the result itself is flattened and then dropped, so that
    // saveImage does not keep a version without transparency; the next save renders again.
    if (flattened == nullptr || ! flattened->isValid())
    {
        fullSizeResult->flattenOntoColour(opaqueWhite);
        const bool wrote = writeImageForTarget(*fullSizeResult, target, failureReason);
        fullSizeResult.reset();
        return wrote;
    }
    flattened->flattenOntoColour(opaqueWhite);
    return writeImageForTarget(*flattened, target, failureReason);
}

// Returns an image the caller has to own. The kept result is moved out first and, when the
// document has changed, freed before the new render needs its memory.
SxImageRgbaBytes* FramePhotoWorkflow::keptOrFreshFullSizeResult()
{
    SxOwned<SxImageRgbaBytes> kept = std::move(keptFullSizeResult);
    if (kept != nullptr && keptFullSizeFingerprint == documentFingerprint())
        return kept.release();
    kept.reset();
    return frame.renderFullResolution();
}

namespace photo_workflow_detail
{
    // The seed enters shifted as well, so the order of the values counts: mixing in A then B
    // generally differs from B then A.
    juce::uint64 combined(juce::uint64 seed, size_t value) noexcept
    {
        return seed ^ ((juce::uint64) value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
    }

    size_t hashOfBytes(const void* bytes, size_t count)
    {
        // A string_view carries its length, so zero bytes in the pixels do not end it and nothing
        // is copied. std::hash values may differ from one program run to the next, so a
        // fingerprint is for comparing in memory and not for storing.
        return std::hash<std::string_view>()(std::string_view(static_cast<const char*>(bytes), count));
    }
}

// Sums up what the full-size result depends on: the source pixels, the class and settings of the
// layers above the base, and the brush masks. Equal values let a save reuse the kept result, so a
// new influence on the picture has to show up in the fingerprint too.
juce::uint64 FramePhotoWorkflow::documentFingerprint() const
{
    using namespace photo_workflow_detail;
    juce::uint64 fingerprint = 0;
    if (sourceImage != nullptr && sourceImage->isValid())
    {
        // The size is mixed in apart from the pixels, because 2 x 3 and 3 x 2 hold the same number
        // of bytes. 4000 x 3000 gives 4000 * 65536 + 3000 = 262147000.
        fingerprint = combined(fingerprint, (size_t) sourceImage->width * 65536u + (size_t) sourceImage->height);
        fingerprint = combined(fingerprint, hashOfBytes(sourceImage->getPixels(),
                                                        (size_t) sourceImage->width * (size_t) sourceImage->height * 4));
    }
    if (frame.layerStack == nullptr)
        return fingerprint;

    for (int i = 0; i < frame.layerStack->getNumLayers(); ++i)
    {
        auto* layer = frame.layerStack->getLayer(i);
        if (layer == nullptr || layer == findBaseLayer())
            continue;
        SxPropertySet settings;
        layer->saveSettings(settings, false);
        // The class is added so that two kinds of layer with equal settings do not count as the
        // same.
        settings.setString("ClassName", layer->getClassKey());
        if (auto xml = settings.toPlistXml())
            fingerprint = combined(fingerprint, std::hash<std::string>()(xml->toString().toStdString()));
    }
    return combined(fingerprint, (size_t) brushMasksFingerprint());
}

juce::uint64 FramePhotoWorkflow::brushMasksFingerprint() const
{
    using namespace photo_workflow_detail;
    juce::uint64 fingerprint = 0;
    if (frame.layerStack == nullptr)
        return fingerprint;
    for (int i = 0; i < frame.layerStack->getNumLayers(); ++i)
    {
        auto* brushOwner = dynamic_cast<SxBrushToolCallback*>(frame.layerStack->getLayer(i));
        if (brushOwner == nullptr)
            continue;
        // Held to the end of the pass, so that no brush stroke changes the mask while its size and
        // bytes are read.
        const juce::ScopedLock lock(brushOwner->getMaskLock());
        auto* mask = brushOwner->getMaskImage();
        if (mask == nullptr || ! mask->isValid())
            continue;
        fingerprint = combined(fingerprint, (size_t) i);
        fingerprint = combined(fingerprint, (size_t) mask->width * 65536u + (size_t) mask->height);
        // Reads the mask as one block from row 0, one byte per pixel, which needs rows stored
        // without gaps.
        fingerprint = combined(fingerprint,
                               hashOfBytes(mask->getRowPointer(0), (size_t) mask->width * (size_t) mask->height));
    }
    return fingerprint;
}

// Overwrites the opened photo with a fresh full-size render; the kept result is not consulted. For
// the photos host the settings follow in their own file, from which loadHostSettingsPreset can
// bring them back. False means that a step failed and lastSaveFailure tells why, even when the
// photo itself was already written.
bool FramePhotoWorkflow::runSaveBackToOpenedFile()
{
    fullSizeResult.reset(frame.renderFullResolution());
    if (fullSizeResult == nullptr)
    {
        lastSaveFailure = describeFullSizeRenderFailure();
        frame.showImageFileProblem("Save Failed", lastSaveFailure);
        return false;
    }

    const juce::File opened(imagePath);
    // Flattened in place, with no copy, because the result is dropped straight after the write.
    if (photoFileKindForName(opened) == SxPhotoFileKind::jpeg)
        fullSizeResult->flattenOntoColour(opaqueWhite);

    juce::String reason;
    const bool wrote = writeImageForTarget(*fullSizeResult, opened, reason);
    fullSizeResult.reset();
    if (! wrote)
    {
        lastSaveFailure = reason;
        frame.showImageFileProblem("Save Failed", reason + " The photo was left as it was.");
        return false;
    }
    lastSaveWrote = true;

    if (frame.isHost(HostKind::photos) && hostSettingsPath.isNotEmpty())
    {
        SxPropertySet settings;
        if (frame.layerStack != nullptr)
        {
            if (frame.usesLayersPanel())
                frame.layerStack->saveToPropertySet(settings, false);
            else if (auto* effect = frame.layerStack->firstEffectLayer())
                effect->saveSettings(settings, false);
        }
        if (! HostSettingsStream::writeToFile(settings, juce::File(hostSettingsPath), reason))
        {
            lastSaveFailure = reason;
            frame.showImageFileProblem("Save Failed", reason);
            return false;
        }
    }
    return true;
}

// --- The "-r" batch ---

void FramePhotoWorkflow::requestBatch(const juce::String& inputPath, const juce::String& outputPath)
{
    batchRequested = true;
    batchInputPath = inputPath;
    batchOutputPath = outputPath;
}

// Opens the input, applies a random style unless the layers panel is in use, and saves. Every
// failure sets batchFailed and prints one reason.
void FramePhotoWorkflow::runRandomRender()
{
    batchFailed = false;
    const juce::File input(batchInputPath);

    // No preview render starts for the rest of the run.
    frame.handOff.replaying = true;
    const bool opened = frame.openImageFile(input, false);
    frame.handOff.replaying = true;

    if (! opened)
    {
        juce::String reason = lastOpenFailure;
        if (input.isDirectory())
            reason = "\"" + input.getFullPathName() + "\" is a folder, not a photo.";
        else if (reason.isEmpty())
            reason = "\"" + input.getFullPathName() + "\" could not be opened as a photo.";
        batchFailed = true;
        printBatchFailure(reason);
        return;
    }

    // The open has made the working image and reset the document for it.
    if (! frame.usesLayersPanel())
    {
        frame.afterImageShown();
        SxStyleRandom::seedFromEnvironment();
        frame.randomStyle();

        auto* effect = frame.layerStack != nullptr ? frame.layerStack->firstEffectLayer() : nullptr;
        auto* base = findBaseLayer();
        if (effect == nullptr || base == nullptr)
        {
            batchFailed = true;
            printBatchFailure("there is no effect to apply.");
            return;
        }
        frame.layerStack->finalRender = true;
        base->setImage(sourceImage.get());
        effect->scaleToFullSize(workingImage.get(), sourceImage.get());
    }

    saveImage();
    // saveImage returns nothing, so lastSaveWrote tells the outcome; a failure that left no text
    // gets a general one.
    if (! lastSaveWrote)
    {
        batchFailed = true;
        printBatchFailure(lastSaveFailure.isNotEmpty() ? lastSaveFailure : juce::String("nothing was written."));
    }
}

// --- Shared pieces ---

StaticImageLayer* FramePhotoWorkflow::findBaseLayer() const
{
    // Only index 0 can be the base. A first layer of another class gives null through the cast, so
    // callers have to test the result.
    if (frame.layerStack == nullptr || frame.layerStack->getNumLayers() == 0)
        return nullptr;
    return dynamic_cast<StaticImageLayer*>(frame.layerStack->getLayer(0));
}

void FramePhotoWorkflow::loadHostSettingsPreset()
{
    // Goes the way of a preset file being chosen; without a path there is nothing to load.
    if (hostSettingsPath.isNotEmpty())
        frame.presetChosen(juce::File(hostSettingsPath));
}

// Runs 1500 ms after an open that asked for a refit, and repeats the fit that resetForNewImage has
// already made.
void FramePhotoWorkflow::fitImageAgain()
{
    if (auto* document = frame.getCanvas().getDocument())
        document->fitInWindow(false);
}
