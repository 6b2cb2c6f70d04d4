#pragma once

#include "app/DeferredCall.h"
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
    juce::File chooseImageFileToOpen();
    bool openImageFile(const juce::File& file, bool refit);
    void resetForNewImage(bool fresh);
    void afterImageShown();
    void showImageOnCanvas(SxImageRgbaBytes* image);
    void setUpPhotosMode();
    bool isInterestedInImageDrop(const juce::StringArray& paths);
    void imageFilesDropped(const juce::StringArray& paths);
    // The working image made from a source as an opened photo's is: fitted
    // into the preview box and softened where the product asks; null when
    // memory ran out.
    SxOwned<SxImageRgbaBytes> makeWorkingImage(const SxImageRgbaBytes& source) const;
    // The host mask at the working image's size, in the host modes that have one.
    void fitHostMaskToWorkingSize(int width, int height);

    // --- Rendering ---
    static bool isRenderThreadRunning() noexcept;
    void requestStackRender(bool showBusy, const SxRect* region);
    void previewRenderFinished(RenderThread* thread);
    void finishRunningRender();
    void discardRunningRender();
    void renderPreview();
    void blendResultWithHostMask();
    void renderRegion(const SxRect& rect, bool quick);
    void renderComplete();
    float getRenderScale();
    void repaintCanvas();
    SxImageRgbaBytes* renderFullResolution();
    // The stack's base layer, made on the first open.
    StaticImageLayer* findBaseLayer() const;

    // --- Saving and the batch ---
    static juce::File nextFreeBatchTarget(const juce::File& output);
    juce::File chooseImageFileToSave(const juce::File& suggested);
    void showImageFileProblem(const juce::String& title, const juce::String& message);
    bool writeImageForTarget(const SxImageRgbaBytes& image, const juce::File& target, juce::String& failureReason);
    void saveImage();
    void runRandomRender();
    // The "-r" batch: set before postInitialise runs it.
    void requestBatch(const juce::String& inputPath, const juce::String& outputPath);
    bool isBatchRequested() const noexcept { return batchRequested; }
    juce::String getBatchInputPath() const { return batchInputPath; }
    juce::String getBatchOutputPath() const { return batchOutputPath; }

    // --- The image state ---
    SxOwned<SxImageRgbaBytes> sourceImage;
    SxOwned<SxImageRgbaBytes> workingImage;
    SxOwned<SxImageAlphaByte> hostMask; // host's, at host size
    SxOwned<SxImageAlphaByte> hostMaskAtWorkingSize;
    SxOwned<SxImageRgbaBytes> fullSizeResult;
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
    // Host kind photos: the host's settings file, loaded once after the
    // first preview render has completed and written back after the photo.
    juce::String hostSettingsPath;

    struct Calls
    {
        DeferredCall fitImage, loadHostSettings;
    };
    Calls& getCalls() noexcept { return calls; }

private:
    bool runSaveBackToOpenedFile();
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
