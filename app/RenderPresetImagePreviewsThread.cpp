/*
 * Renders preset previews one after another through a layer stack that belongs to this thread
 * alone. The constructor shrinks a clone of the working image, puts it at the base of the stack
 * and picks the files, so run only has to load, render and post. Each result moves into a message,
 * which passes it to the frame on the message thread. The stack, its layers and the callback are
 * linked by raw pointers, so set-up and teardown each follow a fixed order.
 */
#include "RenderPresetImagePreviewsThread.h"

#include "GenericAppComponent.h"
#include "PresetContainerFile.h"
#include "PresetRenderingLayerCallback.h"
#include "StaticImageLayer.h"

#include "core/SxImageRgbaBytes.h"
#include "core/SxResampling.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"

RenderPresetImagePreviewsThread::RenderPresetImagePreviewsThread(GenericAppComponent& frameToTell,
                                                                 const SxImageRgbaBytes& workingImage,
                                                                 Layer* effectToLoad,
                                                                 const juce::Array<juce::File>& presetFiles,
                                                                 const juce::Array<juce::File>& previewedFiles,
                                                                 bool layersMode)
    : juce::Thread({}), frame(&frameToTell), layers(layersMode)
{
    previewImage.reset(workingImage.clone());
    constexpr float last = (float) (previewSide - 1);
    // The corners are 0 and 299 for a side of 300: the far edge names the last pixel, not one past
    // it.
    const SxRect previewBox(0.0f, 0.0f, last, last);
    if (previewImage != nullptr && ! previewImage->fitIntoRect(previewBox, SxRgbaResample::box))
        previewImage.reset();

    // The scale is the longer side over 1024, so a 300 x 200 copy gives 300 / 1024, about 0.29.
    // Without an image the value is a mere placeholder, since run returns before using it.
    const float scale = previewImage != nullptr ? (float) juce::jmax(previewImage->width, previewImage->height) / 1024.0f
                                                : 1.0f;
    callback = std::make_unique<PresetRenderingLayerCallback>(scale, previewImage.get());
    stack = std::make_unique<LayerManager>();
    stack->setCallback(callback.get());

    auto* base = new StaticImageLayer();
    base->setImage(previewImage.get());
    base->layerCallback = callback.get();
    stack->appendLayer(base);

    effect = effectToLoad;
    if (effect != nullptr)
    {
        effect->layerCallback = callback.get();
        stack->appendLayer(effect);
        stack->selectLayer(effect, true);
    }

    // Presets that need no work are dropped here, so run can treat every entry of files as one to
    // render.
    for (const auto& file : presetFiles)
        if (! isLayerPresetFile(file) && ! previewedFiles.contains(file))
            files.add(file);
}

RenderPresetImagePreviewsThread::~RenderPresetImagePreviewsThread()
{
    // Must come first: run uses the stack, the callback and the image, so none of them may go
    // while it is still working.
    stopThread(-1);
    // The stack's base shows the preview image: it goes first.
    stack.reset();
    previewImage.reset();
}

bool RenderPresetImagePreviewsThread::isLayerPresetFile(const juce::File& file)
{
    // Either test is enough. The extension is compared without regard to case, the folder name
    // exactly, and only the file's direct parent folder counts.
    return file.hasFileExtension("prel") || file.getParentDirectory().getFileName() == "Layer_Presets";
}

// Brings one preset into the stack and answers whether there is something to render; on false, run
// goes on to the next file.
bool RenderPresetImagePreviewsThread::loadPreset(const juce::File& file)
{
    SxPropertySet set;
    juce::String text;
    const auto contents = readContainerSettings(file, set, text);

    if (layers)
    {
        // Cleared before the contents are checked, so a file that fails to load cannot leave the
        // layers of an earlier preset behind.
        stack->clearLayers(false, true);
        return contents == ContainerContents::settings && stack->loadFromPropertySet(set, callback.get(), false, false);
    }

    if (effect == nullptr || contents == ContainerContents::nothing)
        return false;
    effect->markDirty();
    if (contents == ContainerContents::settings)
        effect->loadSettings(set, false);
    // The effect's text form carries nothing to load: the layer renders again.
    effect->markDirty();
    return true;
}

void RenderPresetImagePreviewsThread::run()
{
    if (previewImage == nullptr)
        return;

    for (const auto& file : files)
    {
        // Tested before each file and again before posting, so a stop request waits for one load
        // and render at most.
        if (threadShouldExit())
            return;
        if (! loadPreset(file))
            continue;

        LayerRenderContext context;
        context.scale = callback->scale;
        // The base layer reads emptyStart as the whole image.
        context.region = SxRect::emptyStart;
        stack->setRenderContext(context);
        const auto started = juce::Time::getMillisecondCounterHiRes();
        // Held in an owner from the start, so each early exit below releases the image.
        SxOwned<SxImageRgbaBytes> image(stack->renderStack(nullptr, false, true));
        if (layers)
            stack->clearLayers(false, true);
        juce::Logger::writeToLog("Preset preview " + file.getFileName() + ": "
                                 + juce::String(juce::Time::getMillisecondCounterHiRes() - started, 1) + " ms");
        if (image == nullptr)
            continue;
        if (threadShouldExit())
            return;
        // Counted before the post, so a delivered message is already included in the count.
        ++postedCount;
        (new RenderPresetImagePreviewsCallbackMessage(this, frame, file, std::move(image)))->post();
    }
}

RenderPresetImagePreviewsCallbackMessage::RenderPresetImagePreviewsCallbackMessage(
    RenderPresetImagePreviewsThread* sender, juce::Component::SafePointer<GenericAppComponent> frameToTell,
    const juce::File& presetFile, SxOwned<SxImageRgbaBytes> rendered)
    : thread(sender), frame(frameToTell), file(presetFile), image(std::move(rendered))
{
}

RenderPresetImagePreviewsCallbackMessage::~RenderPresetImagePreviewsCallbackMessage() = default;

void RenderPresetImagePreviewsCallbackMessage::messageCallback()
{
    // The safe pointer turns null when the frame is deleted; the image is then freed along with
    // the message.
    auto* target = frame.getComponent();
    if (target == nullptr || image == nullptr)
        return;
    // The strip takes over this reference.
    target->setPresetThumbnail(file, image.release());
}
