/*
 * Opens a photo and rebuilds what depends on it. A chosen or dropped path reaches openImageFile,
 * which decodes and shrinks the photo aside and only then replaces the open one. resetForNewImage
 * next derives the smaller working image that the base layer, the canvas and the effects look at
 * through plain pointers. The frame owns that image, so they are given the new one before the old
 * one is freed. Undo history, thumbnails and the render are restarted last, when the stack already
 * holds the new picture.
 */
#include "GenericAppComponent.h"
#include "GenericAppDocument.h"
#include "PhotoFileReader.h"
#include "StaticImageLayer.h"

#include "core/SxGaussianBlur.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageFileLoader.h"
#include "core/SxImageStorage.h"
#include "core/SxImageRgbaBytes.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/panels/PresetManager.h"

// --- Opening images ---

namespace
{
    constexpr const char* rawCopyName = "origBeforeEdit.tmp";

    bool hasDroppableEnding(const juce::String& path, const juce::String& projectExtension)
    {
        // Endings are compared without regard to case, so "shot.jpeg" matches JPEG. An empty
        // project extension is ruled out separately below because it would match each path.
        for (const char* ending : { "kvh", "JPG", "PNG", "JPEG", "TIF", "TIFF" })
            if (path.endsWithIgnoreCase(ending))
                return true;
        return projectExtension.isNotEmpty() && path.endsWithIgnoreCase(projectExtension);
    }

    // Shrinks an opened photo whose side exceeds the limit, aspect kept.
    bool limitPhotoSide(SxOpenedPhoto& photo, int largestSide)
    {
        auto& image = *photo.image;
        // A limit of zero or less means no limit, and a photo that already fits is left untouched.
        if (largestSide <= 0 || (image.width <= largestSide && image.height <= largestSide))
            return true;
        // The longer side decides: 6000 x 4000 with a limit of 3000 gives 0.5 and so 3000 x 2000.
        const double scale = (double) largestSide / (double) juce::jmax(image.width, image.height);
        // Truncation could bring a very narrow side to zero. For 10000 x 2 with a limit of 1000
        // the height works out as 0.2, and the lower bound makes it 1.
        const int width = juce::jmax(1, (int) (image.width * scale));
        const int height = juce::jmax(1, (int) (image.height * scale));
        return image.resize(width, height, 1);
    }
}

void GenericAppComponent::choosePhoto()
{
    const auto file = chooseImageFileToOpen();
    const bool opened = file != juce::File() && openImageFile(file, false);

    // A photo that could not be read changes nothing, the stored path included.
    if (useImageLocation && mainSettings != nullptr && (opened || file == juce::File()))
        mainSettings->setValue("ImagePath", opened ? file.getFullPathName() : juce::String());
}

juce::File GenericAppComponent::chooseImageFileToOpen() { return chooseImageFile(true); }

// Returns true only once the photo has become the document. A failed read or shrink leaves its
// reason in lastOpenFailure, while an empty path returns false with no message.
bool GenericAppComponent::openImageFile(const juce::File& file, bool refit)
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
        showImageFileProblem("Open Failed", lastOpenFailure);
        return false;
    }
    if (limitsSourceImageSize() && ! limitPhotoSide(photo, getLargestImageSide()))
    {
        lastOpenFailure = "There is not enough memory to shrink \"" + file.getFileName() + "\".";
        showImageFileProblem("Open Failed", lastOpenFailure);
        return false;
    }

    // An open crop box closes without cropping, and the next crop starts
    // from the whole new photo.
    resetCropState();

    // A preview render may still be using the old images.
    finishRunningRender();

    // Ownership moves from the local photo to the frame and the previous source is freed, so
    // photo.image must not be used after this line.
    sourceImage.reset(photo.image.release());
    imagePath = file.getFullPathName();
    imageProperties = photo.properties;
    resolutionX = photo.resolutionX;
    resolutionY = photo.resolutionY;

    if (mainSettings != nullptr)
    {
        mainSettings->setValue("ImagePath", imagePath);
        // openProjectFile reads this flag to decide whether to ask about saving, so a photo just
        // opened counts as having no unsaved changes.
        mainSettings->setValue("freshProject", true);
        mainSettings->setValue("freshProjectUndoCount", juce::var());
        mainSettings->setValue("NeedsToLoadImagePath", juce::String());
    }

    if (auto* window = getTopLevelComponent(); window != nullptr && window != this)
        window->setName(file.getFileName());

    // A stale copy of an earlier photo must never stand in for this one.
    deleteRawFile(rawCopyName);
    // The copy is made after any shrinking, so the crop size recorded below is that of the
    // shrunken photo, not of the file on disk.
    rawCopyWritten = sourceImage->saveRawFile(rawCopyName);
    if (rawCopyWritten)
    {
        cropOriginalWidth = sourceImage->width;
        cropOriginalHeight = sourceImage->height;
    }
    // While the flag set here stands, later photos do not raise the box again. A batch run does
    // not raise it at all, so it is not held up by a message.
    if (! rawCopyWritten && ! rawCopyProblemShown && ! batchRequested)
    {
        rawCopyProblemShown = true;
        showImageFileProblem("Crop Unavailable",
                             "The photo is too large (or the disk too full) to keep the copy that cropping needs,"
                             " so cropping is off for this photo.");
    }

    resetForNewImage(false);

    if (refit)
        imageCalls.fitImage.start(1500);
    return true;
}

// Needs a source image and a layer stack. The fresh flag is passed on to the effects and marks the
// project as unchanged. When the working image cannot be made, the layers, canvas and history stay
// as they were.
void GenericAppComponent::resetForNewImage(bool fresh)
{
    if (sourceImage == nullptr || layerStack == nullptr)
        return;

    if (fresh && mainSettings != nullptr)
        mainSettings->setValue("freshProject", true);

    auto working = makeWorkingImage(*sourceImage);
    if (working == nullptr)
        return;
    fitHostMaskToWorkingSize(working->width, working->height);

    auto* base = findBaseLayer();
    if (base == nullptr)
    {
        // A new base goes in at index 0, beneath whatever layers exist, because code that walks
        // the layers above the photo starts at index 1.
        base = new StaticImageLayer();
        if (layerStack->getNumLayers() == 0)
            layerStack->appendLayer(base);
        else
            layerStack->insertLayerBefore(base, layerStack->getLayer(0));
    }

    // The base, the canvas and the preview result let go of the old working
    // image before it goes.
    base->setImage(working.get());
    base->setDirty(true);
    previewResult = nullptr;
    showImageOnCanvas(working.get());
    workingImage = std::move(working);

    // Effects outside the stack are told as well, so one that is switched in later already knows
    // the current working image.
    for (auto* group : effectGroups)
        for (auto* effect : group->effects)
            if (effect != nullptr)
            {
                effect->layerCallback = this;
                effect->sourceImageChanged(workingImage.get(), fresh);
            }

    if (auto* effect = layerStack->firstEffectLayer())
        effect->setDirty(true);
    else
        switchEffect(0, false);

    if (auto* document = getDocument())
        document->fitInWindow(false);

    refreshLayersPanel(true);
    // Starts the history again with its first snapshot.
    resetUndoHistory();
    // Thumbnails rendered from the previous photo no longer apply.
    if (auto* strip = getPresetManager())
        strip->clearRenderedPreviews();
    requestRender();

    // The controls are enabled with the first picture only; later photos find the flag set.
    if (! controlsShown)
    {
        afterImageShown();
        controlsShown = true;
    }

    if (mainSettings != nullptr && mainSettings->getIntValue("currentSaveCount_v2", 0) > 5)
        startNoticesCheck();

    presetCalls.presetThumbnails.start(100);
}

// Returns a copy of the source scaled to fit the preview box with its aspect kept, or null when
// the pixels could not be allocated. Callers check for null before they change the document.
SxOwned<SxImageRgbaBytes> GenericAppComponent::makeWorkingImage(const SxImageRgbaBytes& source) const
{
    const auto box = getPreviewSize();
    SxRect fitted = SxRect::forImage(source.width, source.height);
    aspectFitRect(fitted, SxRect((float) box.getX(), (float) box.getY(), (float) box.getRight(), (float) box.getBottom()));
    // Truncating and adding one keeps each side at one or more: a fitted width of 599.6 gives 600,
    // and exactly 800 gives 801.
    const int width = (int) (fitted.right - fitted.left) + 1;
    const int height = (int) (fitted.bottom - fitted.top) + 1;

    SxOwned<SxImageRgbaBytes> working(new SxImageRgbaBytes(width, height));
    if (! working->isValid())
        return nullptr;
    working->drawScaled(source, SxRect::forImage(source.width, source.height), SxRect::forImage(width, height),
                        boxAveragesWorkingImage() ? 3 : 1);
    if (softensWorkingImage())
        gaussianBlurRgba(*working, *working, 0.65, 0.65);
    return working;
}

void GenericAppComponent::fitHostMaskToWorkingSize(int width, int height)
{
    if (! isHost(HostKind::anyHost) || hostMask == nullptr)
        return;
    // The mask is scaled from the full-size hostMask each time, so repeated changes of size do not
    // add up to a loss of detail.
    hostMaskAtWorkingSize.reset(new SxImageAlphaByte(width, height));
    SxRect from = SxRect::forImage(hostMask->width, hostMask->height);
    SxRect to = SxRect::forImage(width, height);
    hostMaskAtWorkingSize->drawScaled(*hostMask, from, to, 1);
}

void GenericAppComponent::afterImageShown()
{
    enableControls();
    if (isShowing())
        grabKeyboardFocus();
    for (auto* child : getChildren())
        if (child->getComponentID() == "presetControlComponent" || child->getName() == "presetControlComponent")
            child->setEnabled(true);
    repaintCanvas();
}

void GenericAppComponent::showImageOnCanvas(SxImageRgbaBytes* image)
{
    if (auto* document = getDocument())
        document->setImage(image);
}

void GenericAppComponent::setUpPhotosMode()
{
    hostKind = HostKind::photos;
    // Entering the mode again keeps the existing button, so the listener is added once.
    if (savePhotoButton == nullptr)
    {
        savePhotoButton = std::make_unique<juce::TextButton>("Apply to Photo");
        savePhotoButton->setName("savePhotoButton");
        savePhotoButton->setComponentID("savePhotoButton");
        savePhotoButton->setTooltip("Apply your image back to Photos.");
        savePhotoButton->addListener(this);
        addAndMakeVisible(savePhotoButton.get());
        setBoundsFromExpression(savePhotoButton.get(), "15, 5, left + 130, top + 24");
    }
}

void GenericAppComponent::openFiles(const juce::StringArray&) {}

// One path with a known ending is enough to accept a drop of several. With a host the photo comes
// from elsewhere, so drops are refused.
bool GenericAppComponent::isInterestedInImageDrop(const juce::StringArray& paths)
{
    if (isHost(HostKind::anyHost))
        return false;
    for (const auto& path : paths)
        if (hasDroppableEnding(path, getProjectExtension()))
            return true;
    return false;
}

// Opens one file per drop and ignores the rest. The host test is repeated because a drop may
// arrive without the earlier question having been asked.
void GenericAppComponent::imageFilesDropped(const juce::StringArray& paths)
{
    if (isHost(HostKind::anyHost))
        return;
    // The first path that the drop was accepted for, not merely the first.
    for (const auto& path : paths)
        if (hasDroppableEnding(path, getProjectExtension()))
        {
            openImageFile(juce::File(path), false);
            return;
        }
}

void GenericAppComponent::replacePresetQuestionAnswered(bool replace, const juce::String& name)
{
    if (replace)
        savePreset(name, 0);
}
