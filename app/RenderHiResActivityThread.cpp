#include "RenderHiResActivityThread.h"

#include "GenericAppComponent.h"
#include "StaticImageLayer.h"

#include "core/SxImageRgbaBytes.h"
#include "layers/LayerManager.h"

RenderHiResActivityThread::RenderHiResActivityThread(const juce::String& title, int stopTimeoutMs,
                                                     GenericAppComponent& owner, LayerManager& layerStack,
                                                     bool restores)
    : ThreadedActivityWindow(title, stopTimeoutMs), frame(owner), stack(layerStack), restoresPreview(restores)
{
}

RenderHiResActivityThread::~RenderHiResActivityThread()
{
    stopWorker();
    if (fullSizeResult != nullptr)
        fullSizeResult->release();
}

void RenderHiResActivityThread::setImages(SxImageRgbaBytes* working, SxImageRgbaBytes* fullSize) noexcept
{
    workingImage = working;
    fullSizeImage = fullSize;
}

SxImageRgbaBytes* RenderHiResActivityThread::takeFullSizeResult() noexcept
{
    auto* result = fullSizeResult;
    fullSizeResult = nullptr;
    return result;
}

void RenderHiResActivityThread::run()
{
    fullSizeResult = stack.renderStack(nullptr, false, true);
    stack.scaleToPreviewSize(workingImage, fullSizeImage);

    if (restoresPreview)
    {
        stack.finalRender = false;
        if (auto* base = dynamic_cast<StaticImageLayer*>(stack.getLayer(0)))
            base->setImage(workingImage);
        previewResult = stack.renderStack(nullptr, false, false);
    }
    juce::ignoreUnused(frame);
}
