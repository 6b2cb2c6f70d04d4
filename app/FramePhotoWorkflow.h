#pragma once

#include "core/DeferredCall.h"
#include "core/SxSmartPtr.h"

#include <juce_gui_basics/juce_gui_basics.h>

class GenericAppComponent;
class RenderThread;
class SxImageAlphaByte;
class SxImageRgbaBytes;
class StaticImageLayer;
struct SxRect;

// The frame's photo: opening it, the preview, region and full-size renders,
// saving the result, the "-r" batch, and the image state they share (source,
// working image, host masks, full-size result, failure texts).
//
// The frame's hooks of these roads forward here; the bodies call the frame's
// hooks in turn, so a frame that overrides one (a chooser, an alert) is heard
// on every road. Its deferred calls stop when it goes.
class FramePhotoWorkflow
{
public:
    explicit FramePhotoWorkflow(GenericAppComponent& frame);
    ~FramePhotoWorkflow();

    FramePhotoWorkflow(const FramePhotoWorkflow&) = delete;
    FramePhotoWorkflow& operator=(const FramePhotoWorkflow&) = delete;

    // --- Opening ---
    void choosePhoto();
    // Chooser seams: the native dialogs by default; an empty File when
    // cancelled.
    juce::File chooseImageFileToOpen();
    // Opens the photo; refit fits it into the canvas once more 1500 ms later
    // (command line, second start). True once the photo is shown; false,
    // with the open document unchanged, when the file can't be read.
    bool openImageFile(const juce::File& file, bool refit);
    void resetForNewImage(bool fresh);
    void afterImageShown();
    void showImageOnCanvas(SxImageRgbaBytes* image);
    void setUpPhotosMode();
    // The frame's juce::FileDragAndDropTarget-style entry points.
    bool isInterestedInImageDrop(const juce::StringArray& paths);
    void imageFilesDropped(const juce::StringArray& paths);
    // The frame's juce::FileDragAndDropTarget side: photos by their extension
    // and project files; nothing while a host is served. A drop opens the
    // first path that qualifies.
    bool isInterestedInFileDrag(const juce::StringArray& files);
    void filesDropped(const juce::StringArray& files);
    // The first of the paths that a drop would open; empty when none.
    juce::String firstDroppablePath(const juce::StringArray& files);
    // What a working image holds: the photo fitted into the preview box and
    // softened where the product asks, or only that size. The batch renders
    // and saves from the photo itself and shows nothing: of its working image
    // only the size counts (the effects' masks, the switch to full size).
    enum class WorkingImagePixels
    {
        drawn,
        sizeOnly
    };
    // The working image made from a source as an opened photo's is; null
    // when memory ran out.
    SxOwned<SxImageRgbaBytes> makeWorkingImage(const SxImageRgbaBytes& source, WorkingImagePixels pixels) const;
    // The host mask at the working image's size, in the host modes that have one.
    void fitHostMaskToWorkingSize(int width, int height);

    // --- Rendering ---
    // True while a preview render thread exists (one per process).
    static bool isRenderThreadRunning() noexcept;
    void requestStackRender(bool showBusy, const SxRect* region);
    // The completion of a preview render, on the message thread: brush dabs
    // that waited for the render go into the masks before the result is
    // shown.
    void previewRenderFinished(RenderThread* thread);
    // Whether the busy overlay of a running preview render lets input through
    // to the component: the canvas, while the current tool takes input during
    // a render (a mask brush).
    bool passesInputDuringRender(const juce::Component& target) const;
    // Places the dabs that wait in the stack's mask owners.
    void placeWaitingBrushDabs();
    // Waits for a running preview render to end and completes it now.
    void finishRunningRender();
    // At shutdown: waits for a running preview render and drops it.
    void discardRunningRender();
    void renderPreview();
    void blendResultWithHostMask();
    // Renders the stack for the rectangle (image coordinates, inclusive) on
    // the calling thread and repaints it; quick is the caller's flag.
    void renderRegion(const SxRect& rect, bool quick);
    void renderComplete();
    float getRenderScale();
    void repaintCanvas();
    // The stack rendered at the source's full size, owned by the caller
    // (release it); null when there is no photo or the render failed.
    SxImageRgbaBytes* renderFullResolution();
    // What the user reads when renderFullResolution gave no image: the
    // reason its operations stated, in plain words, where there was one.
    juce::String describeFullSizeRenderFailure() const;
    // The stack's base layer, made on the first open.
    StaticImageLayer* findBaseLayer() const;

    // --- Saving and the batch ---
    // The batch output name: the path itself, or with " (n)" before the
    // trailing extension while such a file exists.
    static juce::File nextFreeBatchTarget(const juce::File& output);
    juce::File chooseImageFileToSave(const juce::File& suggested);
    // Tells the user that an image could not be written or read; in the
    // batch the message goes to the standard error stream instead.
    void showImageFileProblem(const juce::String& title, const juce::String& message);
    // Writes the raster by the ending of the target's name (see
    // PhotoFileWriter.h) with the opened photo's resolution and markers.
    bool writeImageForTarget(const SxImageRgbaBytes& image, const juce::File& target, juce::String& failureReason);
    void saveImage();
    void runRandomRender();
    // The "-r" batch: set before postInitialise runs it.
    void requestBatch(const juce::String& inputPath, const juce::String& outputPath);
    bool isBatchRequested() const noexcept { return batchRequested; }
    juce::String getBatchInputPath() const { return batchInputPath; }
    juce::String getBatchOutputPath() const { return batchOutputPath; }

    // --- The image state ---
    // The preview result the canvas shows (the stack's, not owned).
    SxImageRgbaBytes* getPreviewResult() const noexcept { return previewResult; }
    juce::String getImagePath() const { return imagePath; }
    float getResolutionX() const noexcept { return resolutionX; }
    float getResolutionY() const noexcept { return resolutionY; }
    // The decoded file's named values (resolution, alpha flag, JPEG markers).
    const juce::NamedValueSet& getImageProperties() const noexcept { return imageProperties; }
    // False when the raw copy of the opened photo could not be written: the
    // crop is then unavailable for that photo.
    bool hasRawCopy() const noexcept { return rawCopyWritten; }
    // The outcome of the last saveImage: true only when a file was written.
    bool didLastSaveWrite() const noexcept { return lastSaveWrote; }
    juce::String getLastSaveFailure() const { return lastSaveFailure; }
    // Why the last openImageFile failed; empty after a success.
    juce::String getLastOpenFailure() const { return lastOpenFailure; }
    void setHostSettingsPath(const juce::String& path) { hostSettingsPath = path; }

    SxOwned<SxImageRgbaBytes> sourceImage;
    SxOwned<SxImageRgbaBytes> workingImage;
    SxOwned<SxImageAlphaByte> hostMask; // host's, at host size
    SxOwned<SxImageAlphaByte> hostMaskAtWorkingSize;
    SxOwned<SxImageRgbaBytes> fullSizeResult;
    // The full-size result of the last save (written, cancelled or failed),
    // kept while the document stays as it was then (documentFingerprint), so
    // that the next save asks for the name at once and renders nothing.
    SxOwned<SxImageRgbaBytes> keptFullSizeResult;
    juce::uint64 keptFullSizeFingerprint = 0;
    SxImageRgbaBytes* previewResult = nullptr; // the stack's
    juce::String imagePath;
    float resolutionX = 72.0f, resolutionY = 72.0f;
    juce::NamedValueSet imageProperties;
    bool previewRendering = false;
    bool controlsShown = false;
    bool rawCopyWritten = false;
    bool rawCopyProblemShown = false;
    bool lastSaveWrote = false;
    bool batchFailed = false;
    juce::String lastSaveFailure;
    juce::String lastOpenFailure;
    // Why the last full-size render failed; empty after a success.
    juce::String lastRenderFailure;
    // Host kind photos: the host's settings file, loaded once after the
    // first preview render has completed and written back after the photo.
    juce::String hostSettingsPath;

    struct Calls
    {
        DeferredCall fitImage, loadHostSettings;
    };
    Calls& getCalls() noexcept { return calls; }

    // What a full-size render depends on: the source photo's pixels, every
    // effect layer's settings and brush mask.
    juce::uint64 documentFingerprint() const;
    // The brush masks of the stack's layers alone.
    juce::uint64 brushMasksFingerprint() const;

private:
    bool runSaveBackToOpenedFile();
    // Writes fullSizeResult, leaving it as rendered (flattened only when no
    // copy could be made for a JPEG: it is then dropped).
    bool writeFullSizeResult(const juce::File& target, juce::String& failureReason);
    // The kept result when the document is unchanged, else a fresh render.
    SxImageRgbaBytes* keptOrFreshFullSizeResult();
    void loadHostSettingsPreset();
    void fitImageAgain();

    GenericAppComponent& frame;
    juce::uint32 renderStartMs = 0;
    bool hostSettingsLoadStarted = false;
    bool batchRequested = false;
    juce::String batchInputPath, batchOutputPath;
    // Last, so that they stop before anything their handlers use goes.
    Calls calls;
};
