/*
 * Saves, loads and previews presets. A name from a dialog passes through nameChosen and, if a
 * preset would be replaced, a question, before savePreset writes a container with settings and a
 * thumbnail. A chosen file is remembered as pending and loaded when no preview render is running,
 * since loading changes the layers that the render reads. The load goes either to the one effect
 * or to the whole stack, depending on whether the layers panel is in use. Changes to the stack end
 * with an undo snapshot and a render request.
 */
#include "GenericAppComponent.h"

#include "PresetContainerFile.h"
#include "RenderPresetImagePreviewsThread.h"
#include "SavePresetActivityWindow.h"

#include "core/SxApplicationFolder.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxRandom.h"
#include "core/SxResourceArchive.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "ui/panels/PresetManagerCategory.h"
#include "ui/kit/SxAlertComponent.h"
#include "ui/kit/SxNamingDialog.h"
#include "ui/panels/PresetImageList.h"
#include "ui/panels/PresetManager.h"

// Opens the frame's naming dialogs and hands their names to the frame. The
// dialogs are children of the frame that nobody else deletes: those still
// open when the frame goes are deleted with this callback, so none outlives
// it or the frame.
class PresetNamingCallback : public SxNamingDialogCallback
{
public:
    explicit PresetNamingCallback(GenericAppComponent& frameToTell) : frame(frameToTell) {}

    ~PresetNamingCallback()
    {
        // A dialog that has already been deleted has turned its SafePointer null, and deleting
        // null does nothing.
        for (auto& dialog : dialogs)
            delete dialog.getComponent();
    }

    SxNamingDialog* open(const juce::String& dialogName, const juce::String& prompt)
    {
        // Entries of dialogs that are gone are dropped here, so the list does not grow with each
        // dialog opened.
        dialogs.removeIf([](const auto& dialog) { return dialog == nullptr; });
        // The dialog keeps a pointer to the callback, which is why the callback must live at least
        // as long as its dialogs.
        auto* dialog = new SxNamingDialog(dialogName, this, prompt);
        dialogs.add(dialog);
        return dialog;
    }

    void nameChosen(const juce::String& name, SxNamingDialog* dialog) override { frame.nameChosen(name, dialog); }

private:
    GenericAppComponent& frame;
    juce::Array<juce::Component::SafePointer<SxNamingDialog>> dialogs;
};

namespace
{
    const char* const defaultSettingsTitle = "Default Settings";
    const char* const defaultSettingsMessage =
        "Your current layers and effects have been saved as a default setting. The next time you open an image "
        "these settings will be applied automatically";
    const char* const startupSettingsKey = "startupLayerSettings";
    const char* const layerPresetsDialogName = "PresetLayersSaveDialog";

    // Files of at least this many KB load behind the overlay.
    constexpr juce::int64 overlayLoadKb = 5000;

    // A missing file is not an error, and a failed delete is not reported.
    void deleteSibling(const juce::File& folder, const juce::String& fileName)
    {
        const auto file = folder.getChildFile(fileName);
        if (file.existsAsFile())
            file.deleteFile();
    }
}

// --- Presets ---

bool GenericAppComponent::isAcceptablePresetName(const juce::String& name) { return isAcceptableTypedName(name); }

// Looks in order at the category shown, the effect passed in, and the first effect of the current
// group. With none of them the result is an empty File, which savePreset treats as no place to
// write.
juce::File GenericAppComponent::getEffectPresetFolder(Layer* effect)
{
    // With categories, presets are written into the category shown.
    if (usesPresetCategories())
        if (auto* strip = getPresetManager())
            return strip->getEffectPresetFolder();
    if (effect == nullptr)
        if (auto* group = effectGroups[currentGroup])
            effect = group->effects.getFirst();
    return effect != nullptr ? effect->getPresetFolder({}) : juce::File();
}

// An empty application folder is passed on as an empty File, so no relative "Layer_Presets" path
// is built from it.
juce::File GenericAppComponent::getLayerPresetFolder()
{
    const auto folder = getApplicationFolder();
    return folder != juce::File() ? folder.getChildFile("Layer_Presets") : juce::File();
}

void GenericAppComponent::refreshPresetStrip() { presetStripPart.refresh(); }
void GenericAppComponent::forgetRenderedPreview(const juce::File& file) { presetStripPart.forgetRenderedPreview(file); }
juce::Array<juce::File> GenericAppComponent::listRenderedPreviewFiles() { return presetStripPart.listRenderedPreviewFiles(); }
juce::Array<juce::File> GenericAppComponent::listAllPresetFiles() { return presetStripPart.listAllPresetFiles(); }

void GenericAppComponent::setPresetThumbnail(const juce::File& file, SxImageRgbaBytes* image)
{
    presetStripPart.setThumbnail(file, image);
}

// The pointer turns null by itself once the dialog is deleted, so callers must be ready for null.
SxNamingDialog* GenericAppComponent::getCurrentNamingDialog() const noexcept
{
    return currentNamingDialog.getComponent();
}

// The callback is made on first use and shared with the layer preset dialog. The dialog opened
// last becomes the current one, and nameChosen ignores names from any other.
void GenericAppComponent::showSavePresetDialog()
{
    if (presetNamingCallback == nullptr)
        presetNamingCallback = std::make_shared<PresetNamingCallback>(*this);
    currentNamingDialog = presetNamingCallback->open("PresetSaveDialog", "Save Preset");
}

void GenericAppComponent::openSaveLayerPresetDialog()
{
    if (presetNamingCallback == nullptr)
        presetNamingCallback = std::make_shared<PresetNamingCallback>(*this);
    currentNamingDialog = presetNamingCallback->open(layerPresetsDialogName, "Save selected Layer(s) as Preset");
}

// Accepts a name only from the current dialog. An acceptable, unused name is written at once,
// while a name already taken waits for the user's answer.
void GenericAppComponent::nameChosen(const juce::String& name, SxNamingDialog* dialog)
{
    if (dialog == nullptr || dialog != currentNamingDialog.getComponent())
        return;
    if (dialog->getName() == layerPresetsDialogName || name.isEmpty())
        return;

    if (! isAcceptablePresetName(name))
    {
        // Refused before any file of that name is even looked at.
        savePreset(name, 0);
        return;
    }

    const auto folder = getEffectPresetFolder(layerStack != nullptr ? layerStack->firstEffectLayer() : nullptr);
    // Both kinds are looked up because saving one removes the other: writing "Warm.pre" also
    // deletes "Warm.prel", so the user must be asked in either case.
    if (folder.getChildFile(name + ".pre").exists() || folder.getChildFile(name + ".prel").exists())
    {
        // The answer arrives on a later turn of the message loop, when the frame may be gone, so
        // the callback holds a SafePointer and its own copy of the name.
        juce::Component::SafePointer<GenericAppComponent> safeFrame(this);
        juce::AlertWindow::showOkCancelBox(
            juce::MessageBoxIconType::InfoIcon, "Replace Preset?",
            "You already have a preset named \"" + name + "\". Would you like to replace it?", {}, {}, this,
            juce::ModalCallbackFunction::create([safeFrame, name](int result) {
                if (result != 0 && safeFrame != nullptr)
                    safeFrame->writeChosenPreset(name);
            }));
        return;
    }
    writeChosenPreset(name);
}

// With the layers panel the save runs on a worker behind an overlay; otherwise savePreset runs
// directly on the calling thread.
void GenericAppComponent::writeChosenPreset(const juce::String& name)
{
    if (! usesLayersPanel())
    {
        savePreset(name, 0);
        return;
    }
    // The worker renders the stack: no preview render may still be using it.
    finishRunningRender();
    SavePresetActivityWindow window(0, name, this);
    window.runWithOverlay(juce::Thread::Priority::normal);
}

// Title and message are captured by value because the caller has usually returned by the time the
// box is shown.
void GenericAppComponent::showPresetProblem(const juce::String& title, const juce::String& message)
{
    // The layers-mode save runs on a worker: the box is shown from the loop.
    juce::MessageManager::callAsync([title, message] {
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, title, message);
    });
}

// Kind 0 writes a ".pre" file and kind 1 a ".prel" file; any other kind is refused without a
// message. It may run on the message thread or on a worker, so steps that touch the user interface
// check the thread or are posted. True means the new file is in place.
bool GenericAppComponent::savePreset(const juce::String& name, int kind)
{
    if (kind != 0 && kind != 1)
        return false;
    stopPresetThumbnailThread();

    if (! isAcceptablePresetName(name))
    {
        showPresetProblem("Preset Not Saved", "A preset name cannot be empty, start with a dot, or contain \"/\", "
                                              "\"\\\", \"..\" or control characters. Please choose another name.");
        return false;
    }

    Layer* effect = layerStack != nullptr ? layerStack->firstEffectLayer() : nullptr;
    SxPropertySet set;
    // Kind 1 stores the layer preset, the layers panel stores the whole stack, and otherwise only
    // the first effect's settings are stored. The order matters, since kind 1 wins even when the
    // panel is in use.
    if (kind == 1 && layerStack != nullptr)
        layerStack->saveLayerPreset(set);
    else if (usesLayersPanel() && layerStack != nullptr)
        layerStack->saveToPropertySet(set, false);
    else if (effect != nullptr)
        effect->saveSettings(set, false);

    const auto folder = getEffectPresetFolder(effect);
    const auto extension = kind == 0 ? juce::String(".pre") : juce::String(".prel");
    const auto target = folder.getChildFile(name + extension);
    // The target must lie directly in the preset folder. A name that resolved to a subfolder or a
    // parent would give another parent directory and is not written.
    const bool placed = folder != juce::File() && target.getParentDirectory() == folder;

    bool written = false;
    if (placed && (effect != nullptr || layerStack != nullptr))
    {
        // The thumbnail renders the stack here: a running preview render of
        // the same stack is finished first.
        if (juce::MessageManager::getInstance()->isThisTheMessageThread())
            finishRunningRender();
        // The rendered picture comes with a reference that belongs to this method, so it is
        // released after the write whether or not that succeeded. Without a stack there is no
        // picture and null is passed on.
        SxImageRgbaBytes* picture = layerStack != nullptr ? layerStack->renderStack(nullptr, false, true) : nullptr;
        written = writeContainerFile(target, set, picture);
        if (picture != nullptr)
            picture->release();
    }
    if (! written)
    {
        showPresetProblem("Preset Not Saved", "The preset \"" + name + "\" could not be written to "
                                                  + folder.getFullPathName() + ". Existing presets were left as they were.");
        return false;
    }

    // The new file is in place: only now the other kind and an old thumbnail go.
    deleteSibling(folder, name + (kind == 0 ? ".prel" : ".pre"));
    deleteSibling(folder, name + ".jpg");

    presetCalls.refreshPresetList.start(400);
    juce::Component::SafePointer<GenericAppComponent> safeFrame(this);
    // On a worker the lambda runs after savePreset has returned, so it captures the target by
    // value and checks that the frame still exists.
    const auto forget = [safeFrame, target] {
        if (safeFrame != nullptr)
            safeFrame->forgetRenderedPreview(target);
    };
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
        forget();
    else
        juce::MessageManager::callAsync(forget);
    presetCalls.presetThumbnails.start(2000);
    return true;
}

// Records the choice and decides when to load it: after the running render, at once for a small
// effect preset, or after a short delay behind the overlay. A second choice made meanwhile
// replaces the first, as there is one pending file and its timer is stopped here.
void GenericAppComponent::presetChosen(const juce::File& file)
{
    presetCalls.loadPendingPreset.stop();

    // The newest choice is kept; while a render runs it waits for its end.
    pendingPresetFile = file;
    if (photoWorkflow.previewRendering)
    {
        // The flag makes runPendingPresetLoad call this method again after the render, so the size
        // and overlay decisions are made then and not skipped.
        presetChoiceWaiting = true;
        presetCalls.loadPendingPreset.start(100);
        return;
    }
    presetChoiceWaiting = false;

    if (getWorkingImage() == nullptr)
        return;

    // A missing file counts as size 0 and so takes the direct path, where the read reports that it
    // found nothing.
    const juce::int64 size = file.existsAsFile() ? juce::jmax((juce::int64) 0, file.getSize()) : 0;
    // The division truncates, so 5,119,999 bytes count as 4999 KB and load directly, while
    // 5,120,000 bytes are 5000 KB and use the overlay. With the layers panel the size does not
    // matter.
    if (! usesLayersPanel() && size / 1024 < overlayLoadKb)
    {
        presetCalls.loadPendingPreset.runNow();
        return;
    }

    // The request to go without the overlay holds for one load and is used up here.
    if (suppressOverlayOnce)
        suppressOverlayOnce = false;
    else
        showActivityIndicator("Loading Preset", true, true);
    presetCalls.loadPendingPreset.start(100);
}

// False means that nothing was applied and no render was requested. runPendingPresetLoad relies on
// that to take the overlay away itself.
bool GenericAppComponent::loadPendingPreset()
{
    if (usesLayersPanel())
        return loadPendingLayersPreset();
    auto* effect = layerStack != nullptr ? layerStack->firstEffectLayer() : nullptr;
    return effect != nullptr && loadPendingEffectPreset(effect);
}

// The caller has found the effect in the stack, so both the effect and layerStack are known to
// exist here.
bool GenericAppComponent::loadPendingEffectPreset(Layer* effect)
{
    SxPropertySet set;
    juce::String text;
    switch (readContainerSettings(pendingPresetFile, set, text))
    {
        case ContainerContents::settings:
            effect->loadSettings(set, false);
            break;
        case ContainerContents::text:
            // The effect's text form carries no settings; it renders again.
            break;
        case ContainerContents::nothing:
            return false;
    }

    // The effect is marked for rendering before the snapshot and the request, so the render that
    // follows does not reuse its earlier result.
    layerStack->invalidateFrom(effect, false);
    pushUndoState();
    requestRender();
    return true;
}

// A layer preset is added to the layers already there, while any other preset replaces the stack.
// Only a container that yields settings is accepted, and that is checked before a layer is
// touched.
bool GenericAppComponent::loadPendingLayersPreset()
{
    if (layerStack == nullptr)
        return false;
    SxPropertySet set;
    juce::String text;
    if (readContainerSettings(pendingPresetFile, set, text) != ContainerContents::settings)
        return false;

    if (RenderPresetImagePreviewsThread::isLayerPresetFile(pendingPresetFile))
    {
        if (! layerStack->loadLayerPreset(set, this))
        {
            hideActivityIndicator();
            new SxAlertComponent("ExceededLayers", "Too Many Layers",
                                 "Cannot add this as it will exceed the maximum number of layers.", nullptr);
            refreshLayersPanel(false);
            // True is returned although no layer was added, because the user has been told and the
            // overlay is already hidden, which leaves the caller nothing to clean up.
            return true;
        }
    }
    else
    {
        // Layers are detached before the load because it replaces them, and what still pointed at
        // them would be left with dead pointers.
        detachLayersBeforeReload();
        if (! layerStack->loadFromPropertySet(set, this, false, false))
        {
            refreshLayersPanel(false);
            return false;
        }
    }

    refreshLayersPanel(false);
    if (auto* selected = layerStack->getSelectedLayer(); selected != nullptr && selected != layerStack->firstEffectLayer())
        showLayerControls(selected);
    pushUndoState();
    requestRender();
    return true;
}

void GenericAppComponent::rebuildDefaultPresets()
{
    if (usesLayersPanel())
        installDefaultLayerPresets(true);
    else
        for (auto* group : effectGroups)
            for (auto* effect : group->effects)
                if (effect != nullptr)
                    effect->installBuiltInPresets();
    refreshPresetStrip();
}

// Stores the whole stack or the first effect as the settings for the next image. Without either,
// or without a settings store, it returns and shows no confirmation.
void GenericAppComponent::defineCurrentSettingsAsDefaults()
{
    stopPresetThumbnailThread();

    SxPropertySet set;
    if (usesLayersPanel() && layerStack != nullptr)
        layerStack->saveToPropertySet(set, false);
    else if (auto* effect = layerStack != nullptr ? layerStack->firstEffectLayer() : nullptr)
        effect->saveSettings(set, false);
    else
        return;

    if (defaultLayerSettings == nullptr)
        return;
    const auto xml = set.toPlistXml();
    defaultLayerSettings->setValue(startupSettingsKey, xml.get());
    if (! defaultLayerSettings->save())
    {
        showPresetProblem("Default Settings", "The default settings could not be saved.");
        return;
    }
    // The entry of the same key in the main settings is removed only after the new one has been
    // saved, so a failed save does not lose the earlier defaults.
    if (auto* main = getMainSettings(); main != nullptr && main->containsKey(startupSettingsKey))
    {
        main->removeValue(startupSettingsKey);
        main->saveIfNeeded();
    }
    presetCalls.defaultSettingsSaved.start(200);
}

// Draws a group, then a ".pre" item within it, and loads the item into the stack from memory.
// Groups without such items end the attempt; no second draw is made.
void GenericAppComponent::pickRandomArchivePreset()
{
    const auto groups = getArchivePresetGroups();
    if (groups.isEmpty())
        return;

    // The random number is scaled to an index: with 4 entries, 0.8 gives 3.2 and so index 3. The
    // limit keeps a draw of 1.0 from giving index 4, and the count must be above zero, which both
    // callers check first.
    const auto pick = [](int count) { return juce::jlimit(0, count - 1, (int) (systemRandomFloat() * (float) count)); };
    const auto group = groups[pick(groups.size())];
    const auto listed = listResourceArchiveGroup(group, true);
    juce::StringArray items;
    if (listed != nullptr)
        for (const auto& item : *listed)
            if (item.endsWithIgnoreCase(".pre"))
                items.add(item);
    if (items.isEmpty())
        return;

    const auto item = items[pick(items.size())];
    char* data = nullptr;
    int size = 0;
    readResourceArchiveItem(group, item, data, size);
    // Taking over the buffer at once frees it on each return below, including the one for an empty
    // item.
    std::unique_ptr<char[]> bytes(data);
    pendingPresetFile = juce::File::getCurrentWorkingDirectory().getChildFile(shortResourceArchiveItemName(item) + ".pre");
    if (bytes == nullptr || size <= 0)
        return;

    // A load still waiting from an earlier click is cancelled, or it would replace the random
    // preset shortly after it appeared.
    presetCalls.loadPendingPreset.stop();
    if (photoWorkflow.previewRendering || layerStack == nullptr)
        return;

    // The category strip shows the category the preset was drawn from.
    if (usesPresetCategories())
        if (auto* categories = dynamic_cast<PresetManagerCategory*>(getPresetManager()))
            categories->selectCategoryByName(group);
    setCurrentTool(nullptr);
    SxPropertySet set;
    // The settings are parsed before the layers are detached, so an unreadable item leaves the
    // stack as it was.
    if (! readContainerSettings(bytes.get(), (size_t) size, set))
        return;
    detachLayersBeforeReload();
    if (! layerStack->loadFromPropertySet(set, this, false, false))
    {
        refreshLayersPanel(false);
        return;
    }
    refreshLayersPanel(false);
    pushUndoState();
    requestRender();
}

// Returns null when there is no working image, no stack or, without the layers panel, no effect to
// render with. The caller must accept that as no work to do.
std::unique_ptr<RenderPresetImagePreviewsThread> GenericAppComponent::makePresetThumbnailWorker()
{
    auto* working = getWorkingImage();
    if (working == nullptr || layerStack == nullptr)
        return nullptr;

    Layer* effect = nullptr;
    if (! usesLayersPanel())
    {
        auto* current = layerStack->firstEffectLayer();
        if (current == nullptr)
            return nullptr;
        // The worker gets an instance of its own, so trying out presets does not change the
        // settings of the effect in the document. With the layers panel the effect stays null.
        effect = current->createInstance();
        if (effect == nullptr)
            return nullptr;
    }

    return std::make_unique<RenderPresetImagePreviewsThread>(*this, *working, effect, listAllPresetFiles(),
                                                             listRenderedPreviewFiles(), usesLayersPanel());
}

// Handles a pending choice in one of three ways: wait again while a render runs, start the choice
// afresh if it had been waiting, or load it. The waiting flag is cleared before presetChosen is
// called, so the next pass goes on to load instead of starting over.
void GenericAppComponent::runPendingPresetLoad()
{
    if (photoWorkflow.previewRendering)
    {
        presetChoiceWaiting = true;
        presetCalls.loadPendingPreset.start(100);
    }
    else if (presetChoiceWaiting)
    {
        presetChoiceWaiting = false;
        presetChosen(pendingPresetFile);
    }
    else if (! loadPendingPreset())
    {
        // Nothing applied, so no render will take the overlay away.
        hideActivityIndicator();
    }
}

void GenericAppComponent::showDefaultSettingsSaved()
{
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::InfoIcon, defaultSettingsTitle,
                                           defaultSettingsMessage);
}

// Busy also covers the time before a first photo is shown, when there is no working image to make
// thumbnails from.
bool GenericAppComponent::isBusyForPresetThumbnails()
{
    return getWorkingImage() == nullptr || ! areControlsEnabled() || photoWorkflow.previewRendering;
}

juce::Image GenericAppComponent::readPresetContainerThumbnail(const juce::File& file)
{
    return readContainerThumbnail(file);
}

void GenericAppComponent::replacePresetQuestionAnswered(bool replace, const juce::String& name)
{
    if (replace)
        savePreset(name, 0);
}
