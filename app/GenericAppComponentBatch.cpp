/*
 * Runs an unattended job: opens the photo at batchInputPath, gives it a random effect at full size
 * when there is no layers panel, and saves it, setting batchFailed and printing a reason when a
 * step fails.
 */
#include "CommandLine.h"
#include "GenericAppComponent.h"
#include "StaticImageLayer.h"

#include "core/SxImageRgbaBytes.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"

// --- The "-r" batch ---

void GenericAppComponent::runRandomRender()
{
    batchFailed = false;
    const juce::File input(batchInputPath);

    // No preview render starts for the rest of the run.
    replaying = true;
    const bool opened = openImageFile(input, false);
    replaying = true;

    if (! opened)
    {
        // The folder message replaces even a reason left by the failed open; the general text is
        // used only when that reason is empty.
        juce::String reason = lastOpenFailure;
        if (input.isDirectory())
            reason = "\"" + input.getFullPathName() + "\" is a folder, not a photo.";
        else if (reason.isEmpty())
            reason = "\"" + input.getFullPathName() + "\" could not be opened as a photo.";
        batchFailed = true;
        printBatchFailure(reason);
        return;
    }

    if (! usesLayersPanel())
    {
        resetForNewImage(false);
        afterImageShown();
        randomStyle();

        auto* effect = layerStack != nullptr ? layerStack->firstEffectLayer() : nullptr;
        auto* base = findBaseLayer();
        if (effect == nullptr || base == nullptr)
        {
            batchFailed = true;
            printBatchFailure("there is no effect to apply.");
            return;
        }
        layerStack->finalRender = true;
        // The random style was made against the working image, so the effect is scaled from that
        // size to the source's once the base layer holds the source.
        base->setImage(sourceImage.get());
        effect->scaleToFullSize(workingImage.get(), sourceImage.get());
    }

    saveImage();
    if (! lastSaveWrote)
    {
        batchFailed = true;
        printBatchFailure(lastSaveFailure.isNotEmpty() ? lastSaveFailure : juce::String("nothing was written."));
    }
}
