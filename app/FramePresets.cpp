/*
 * Turns typed names into preset container files, and chosen or randomly drawn presets back into
 * settings and layers. A save runs from nameChosen through writeChosenPreset to savePreset, which
 * then schedules the strip refresh and the preview renderer. A load runs from presetChosen through
 * the loadPendingPreset call to one of two loaders; pendingPresetFile and presetChoiceWaiting
 * carry the choice between them. A load that applies something ends with an undo state and a
 * render request, in that order. Before the stack is rendered for a save, a running preview render
 * is finished, since both use the same layers.
 */
#include "FramePresets.h"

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
#include "ui/kit/SxAlertComponent.h"
#include "ui/kit/SxNamingDialog.h"
#include "ui/kit/SxTool.h"
#include "ui/panels/PresetImageList.h"
#include "ui/panels/PresetManager.h"
#include "ui/panels/PresetManagerCategory.h"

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
        // A dialog that has already closed left a null pointer here, and deleting null does
        // nothing.
        for (auto& dialog : dialogs)
            delete dialog.getComponent();
    }

    SxNamingDialog* open(const juce::String& dialogName, const juce::String& prompt)
    {
        // Entries of closed dialogs are dropped at each opening, so the list does not grow with
        // every dialog ever shown.
        dialogs.removeIf([](const auto& dialog) { return dialog == nullptr; });
        auto* dialog = new SxNamingDialog(dialogName, this, prompt);
        dialogs.add(dialog);
        return dialog;
    }

    void nameChosen(const juce::String& name, SxNamingDialog* dialog) override { frame.getPresets().nameChosen(name, dialog); }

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

    // Removes a file next to a newly written preset. A missing file is no error, and a failed
    // deletion is not reported.
    void deleteSibling(const juce::File& folder, const juce::String& fileName)
    {
        const auto file = folder.getChildFile(fileName);
        if (file.existsAsFile())
            file.deleteFile();
    }
}

// The frame is handed to the strip twice, as the component and as the strip's callback. The
// entries of calls follow the field order of Calls; the third is a reference to the renderer's own
// deferred call, so thumbnails must be declared before calls.
FramePresets::FramePresets(GenericAppComponent& owner)
    : frame(owner),
      strip(owner, owner),
      calls { DeferredCall { [this] { runPendingPresetLoad(); } },
              DeferredCall { [this] { frame.refreshPresetStrip(); } },
              thumbnails.getDeferredStart(),
              DeferredCall { [] { showDefaultSettingsSaved(); } } }
{
}

FramePresets::~FramePresets() = default;

// --- Naming and writing ---

bool FramePresets::isAcceptablePresetName(const juce::String& name) { return isAcceptableTypedName(name); }

SxNamingDialog* FramePresets::getCurrentNamingDialog() const noexcept { return currentNamingDialog.getComponent(); }

void FramePresets::openNamingDialog(const juce::String& dialogName, const juce::String& prompt)
{
    // One callback serves all naming dialogs and is made with the first of them.
    if (presetNamingCallback == nullptr)
        presetNamingCallback = std::make_shared<PresetNamingCallback>(frame);
    // An older dialog may stay open, but from here on nameChosen ignores it.
    currentNamingDialog = presetNamingCallback->open(dialogName, prompt);
}

void FramePresets::showSavePresetDialog() { openNamingDialog("PresetSaveDialog", "Save Preset"); }

void FramePresets::openSaveLayerPresetDialog()
{
    openNamingDialog(layerPresetsDialogName, "Save selected Layer(s) as Preset");
}

void FramePresets::nameChosen(const juce::String& name, SxNamingDialog* dialog)
{
    // The safe pointer is null once the newest dialog is gone. A null dialog is therefore refused
    // on its own, or it would compare equal to that.
    if (dialog == nullptr || dialog != currentNamingDialog.getComponent())
        return;
    if (dialog->getName() == layerPresetsDialogName || name.isEmpty())
        return;

    // The refused name still goes to savePreset, which repeats the check, tells the user and
    // writes nothing.
    if (! isAcceptablePresetName(name))
    {
        // Refused before any file of that name is even looked at.
        frame.savePreset(name, PresetKind::effect);
        return;
    }

    auto* stack = frame.getLayerStack();
    const auto folder = getEffectPresetFolder(stack != nullptr ? stack->firstEffectLayer() : nullptr);
    // Both kinds are looked for because a save removes the other kind: writing "Soft.pre" also
    // deletes "Soft.prel", so either one needs the user's consent.
    if (folder.getChildFile(name + ".pre").exists() || folder.getChildFile(name + ".prel").exists())
    {
        // The box is answered after this method has returned, when the frame may be gone; the name
        // is captured by value for the same reason.
        juce::Component::SafePointer<GenericAppComponent> safeFrame(&frame);
        juce::AlertWindow::showOkCancelBox(
            juce::MessageBoxIconType::InfoIcon, "Replace Preset?",
            "You already have a preset named \"" + name + "\". Would you like to replace it?", {}, {}, &frame,
            juce::ModalCallbackFunction::create([safeFrame, name](int result) {
                // Cancel gives 0, which leaves the existing preset alone.
                if (result != 0 && safeFrame != nullptr)
                    safeFrame->presets.writeChosenPreset(name);
            }));
        return;
    }
    writeChosenPreset(name);
}

// Writes a name that has passed the checks and, where needed, the replace question. With a single
// effect the save runs right here; with the layers panel it runs on the window's worker.
void FramePresets::writeChosenPreset(const juce::String& name)
{
    if (! frame.usesLayersPanel())
    {
        frame.savePreset(name, PresetKind::effect);
        return;
    }
    // The worker renders the stack: no preview render may still be using it.
    frame.photoWorkflow.finishRunningRender();
    SavePresetActivityWindow window(PresetKind::effect, name, &frame);
    window.runWithOverlay(juce::Thread::Priority::normal);
}

void FramePresets::showPresetProblem(const juce::String& title, const juce::String& message)
{
    // The layers-mode save runs on a worker: the box is shown from the loop.
    juce::MessageManager::callAsync([title, message] {
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, title, message);
    });
}

// Gathers the settings, renders a thumbnail and writes both into one container file. Old files of
// the same name go only after the write has succeeded, so a failure leaves them in place. It may
// run on the message thread or on a worker, so whatever touches the frame's components is passed
// to the message thread.
bool FramePresets::savePreset(const juce::String& name, PresetKind kind)
{
    if (kind != PresetKind::effect && kind != PresetKind::layer)
        return false;
    stopPresetThumbnailThread();

    if (! isAcceptablePresetName(name))
    {
        showPresetProblem("Preset Not Saved", "A preset name cannot be empty, start with a dot, or contain \"/\", "
                                              "\"\\\", \"..\" or control characters. Please choose another name.");
        return false;
    }

    auto* stack = frame.getLayerStack();
    Layer* effect = stack != nullptr ? stack->firstEffectLayer() : nullptr;
    SxPropertySet set;
    // A ".prel" takes what saveLayerPreset gathers; a ".pre" holds the whole stack in layers mode
    // and otherwise just the first effect's settings. Without a stack there is no effect either:
    // the set stays empty, and the test before the write turns it away.
    if (kind == PresetKind::layer && stack != nullptr)
        stack->saveLayerPreset(set);
    else if (frame.usesLayersPanel() && stack != nullptr)
        stack->saveToPropertySet(set, false);
    else if (effect != nullptr)
        effect->saveSettings(set, false);

    const auto folder = getEffectPresetFolder(effect);
    const auto extension = kind == PresetKind::effect ? juce::String(".pre") : juce::String(".prel");
    const auto target = folder.getChildFile(name + extension);
    // The target must lie directly in the preset folder. A name that resolves to another directory
    // fails here even if it got past the name check.
    const bool placed = folder != juce::File() && target.getParentDirectory() == folder;

    bool written = false;
    if (placed && (effect != nullptr || stack != nullptr))
    {
        // The thumbnail renders the stack here: a running preview render of
        // the same stack is finished first.
        if (juce::MessageManager::getInstance()->isThisTheMessageThread())
            frame.photoWorkflow.finishRunningRender();
        // On a worker the running render was already finished by writeChosenPreset. The picture is
        // a reference this method has to release; it may be null, and the file is then written
        // without one.
        SxImageRgbaBytes* picture = stack != nullptr ? stack->renderStack(nullptr, false, true) : nullptr;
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
    deleteSibling(folder, name + (kind == PresetKind::effect ? ".prel" : ".pre"));
    // For "Soft" saved as an effect preset, "Soft.pre" stays while "Soft.prel" and "Soft.jpg" are
    // gone by now.
    deleteSibling(folder, name + ".jpg");

    // The list is refreshed after 400 ms, well before the renderer's start at 2000 ms, which asks
    // for the preset files anew.
    calls.refreshPresetList.start(400);
    juce::Component::SafePointer<GenericAppComponent> safeFrame(&frame);
    // Captures copies, as it may run after this method has returned and after the frame has gone.
    const auto forget = [safeFrame, target] {
        if (safeFrame != nullptr)
            safeFrame->forgetRenderedPreview(target);
    };
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
        forget();
    else
        juce::MessageManager::callAsync(forget);
    calls.presetThumbnails.start(2000);
    return true;
}

// Stores the current settings under the start-up key of the default layer settings. In layers mode
// that is the whole stack, otherwise the first effect; with neither, nothing is stored and no
// message appears.
void FramePresets::defineCurrentSettingsAsDefaults()
{
    stopPresetThumbnailThread();

    auto* stack = frame.getLayerStack();
    SxPropertySet set;
    if (frame.usesLayersPanel() && stack != nullptr)
        stack->saveToPropertySet(set, false);
    else if (auto* effect = stack != nullptr ? stack->firstEffectLayer() : nullptr)
        effect->saveSettings(set, false);
    else
        return;

    auto* defaults = frame.getSettings().getDefaultLayerSettings();
    if (defaults == nullptr)
        return;
    const auto xml = set.toPlistXml();
    defaults->setValue(startupSettingsKey, xml.get());
    if (! defaults->save())
    {
        showPresetProblem("Default Settings", "The default settings could not be saved.");
        return;
    }
    // The main settings may hold an entry under the same key. It is removed only after the new
    // defaults have been saved, so a failed save does not lose it.
    if (auto* main = frame.getMainSettings(); main != nullptr && main->containsKey(startupSettingsKey))
    {
        main->removeValue(startupSettingsKey);
        main->saveIfNeeded();
    }
    calls.defaultSettingsSaved.start(200);
}

void FramePresets::showDefaultSettingsSaved()
{
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::InfoIcon, defaultSettingsTitle,
                                           defaultSettingsMessage);
}

// --- Folders and built-in presets ---

juce::File FramePresets::getEffectPresetFolder(Layer* effect)
{
    // With categories, presets are written into the category shown.
    if (frame.getProfile().usesPresetCategories)
        if (auto* manager = frame.getPresets().getPresetManager())
            return manager->getEffectPresetFolder();
    // Without an effect, the first one of the current category stands in. An empty category gives
    // null, and the result is then File().
    if (effect == nullptr)
        if (auto* group = frame.getEffectGroups().getCurrentPresetCategory())
            effect = group->effects.getFirst();
    return effect != nullptr ? effect->getPresetFolder({}) : juce::File();
}

juce::File FramePresets::getLayerPresetFolder()
{
    const auto folder = getApplicationFolder();
    return folder != juce::File() ? folder.getChildFile("Layer_Presets") : juce::File();
}

juce::Image FramePresets::readPresetContainerThumbnail(const juce::File& file) { return readContainerThumbnail(file); }

void FramePresets::rebuildDefaultPresets()
{
    // Installs whatever the folders already hold, unlike installBuiltInPresetsWhereMissing, and so
    // refreshes the strip afterwards.
    if (frame.usesLayersPanel())
        frame.installDefaultLayerPresets(true);
    else
        for (auto* group : frame.getEffectGroups().groups)
            for (auto* effect : group->effects)
                if (effect != nullptr)
                    effect->installBuiltInPresets();
    frame.refreshPresetStrip();
}

void FramePresets::installBuiltInPresetsWhereMissing()
{
    const int reinstall = frame.getProfile().presetReinstallVersion;
    const int stored = frame.getSettings().getStoredVersion();
    // With a reinstall version of 12 and a current version of 13, a stored 10 reinstalls every
    // effect's presets, while a stored 12 fills only the folders without user presets. A reinstall
    // version of -1 turns the first case off.
    const bool reinstallAll = reinstall != -1 && stored < reinstall && stored < frame.getSettings().getCurrentVersion();
    for (auto* group : frame.getEffectGroups().groups)
        for (auto* effect : group->effects)
            if (effect != nullptr && (reinstallAll || ! effect->hasUserPresets()))
                effect->installBuiltInPresets();
}

// --- Loading ---

void FramePresets::presetChosen(const juce::File& file)
{
    // A load still pending from an earlier choice must not fire for the file set below; each path
    // that needs the call starts it again.
    calls.loadPendingPreset.stop();

    // The newest choice is kept; while a render runs it waits for its end.
    pendingPresetFile = file;
    if (frame.isPreviewRendering())
    {
        presetChoiceWaiting = true;
        calls.loadPendingPreset.start(100);
        return;
    }
    presetChoiceWaiting = false;

    if (frame.getWorkingImage() == nullptr)
        return;

    const juce::int64 size = file.existsAsFile() ? juce::jmax((juce::int64) 0, file.getSize()) : 0;
    // The division drops the remainder: 5,119,999 bytes give 4999 KB and load at once, 5,120,000
    // give 5000 and take the overlay. A file that does not exist counts as 0.
    if (! frame.usesLayersPanel() && size / 1024 < overlayLoadKb)
    {
        calls.loadPendingPreset.runNow();
        return;
    }

    // The flag holds for one load only: it skips this overlay and is cleared by doing so.
    if (frame.suppressOverlayOnce)
        frame.suppressOverlayOnce = false;
    else
        frame.showActivityIndicator("Loading Preset", true, true);
    // The delay lets the message loop draw the overlay before the load occupies the thread.
    calls.loadPendingPreset.start(100);
}

// Looks again every 100 ms while a render runs. A choice that waited then goes through
// presetChosen once more, so that size and overlay are decided afresh. A 2 MB effect preset, for
// example, comes straight back here through runNow, now with the flag cleared, and is loaded.
void FramePresets::runPendingPresetLoad()
{
    if (frame.isPreviewRendering())
    {
        presetChoiceWaiting = true;
        calls.loadPendingPreset.start(100);
    }
    else if (presetChoiceWaiting)
    {
        presetChoiceWaiting = false;
        frame.presetChosen(pendingPresetFile);
    }
    else if (! loadPendingPreset())
    {
        // Nothing applied, so no render will take the overlay away.
        frame.hideActivityIndicator();
    }
}

bool FramePresets::loadPendingPreset()
{
    if (frame.usesLayersPanel())
        return loadPendingLayersPreset();
    auto* stack = frame.getLayerStack();
    auto* effect = stack != nullptr ? stack->firstEffectLayer() : nullptr;
    return effect != nullptr && loadPendingEffectPreset(effect);
}

bool FramePresets::loadPendingEffectPreset(Layer* effect)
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

    // The effect came from this stack, so the stack is not null here. The undo state is pushed
    // after the settings were loaded and thus records the new ones.
    frame.getLayerStack()->invalidateFrom(effect, false);
    frame.pushUndoState();
    frame.requestRender();
    return true;
}

bool FramePresets::loadPendingLayersPreset()
{
    auto* stack = frame.getLayerStack();
    if (stack == nullptr)
        return false;
    SxPropertySet set;
    juce::String text;
    if (readContainerSettings(pendingPresetFile, set, text) != ContainerContents::settings)
        return false;

    // A layer preset is added to the layers already there; any other preset reloads the stack.
    if (RenderPresetImagePreviewsThread::isLayerPresetFile(pendingPresetFile))
    {
        if (! stack->loadLayerPreset(set, &frame))
        {
            // The overlay is hidden here because the true returned below keeps
            // runPendingPresetLoad from doing it. The user has been told, and neither an undo
            // state nor a render follows.
            frame.hideActivityIndicator();
            new SxAlertComponent("ExceededLayers", "Too Many Layers",
                                 "Cannot add this as it will exceed the maximum number of layers.", nullptr);
            frame.getLayersPanel().refreshLayersPanel(false);
            return true;
        }
    }
    else
    {
        // The panel lets go of its layers before the reload and is refreshed after it, on failure
        // too, so that it shows what the stack then holds.
        frame.getLayersPanel().detachLayersBeforeReload();
        if (! stack->loadFromPropertySet(set, &frame, false, false))
        {
            frame.getLayersPanel().refreshLayersPanel(false);
            return false;
        }
    }

    frame.getLayersPanel().refreshLayersPanel(false);
    if (auto* selected = stack->getSelectedLayer(); selected != nullptr && selected != stack->firstEffectLayer())
        frame.showLayerControls(selected);
    frame.pushUndoState();
    frame.requestRender();
    return true;
}

void FramePresets::pickRandomArchivePreset()
{
    const auto groups = frame.getProfile().archivePresetGroups;
    if (groups.isEmpty())
        return;

    // Scales the draw to an index and limits it: with 4 entries, 0.6 gives 2, and a draw of 1.0
    // would give 4 and is held at 3. The count must be at least 1, hence the checks for empty
    // lists before each use.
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
    std::unique_ptr<char[]> bytes(data);
    // The path only carries the preset's name. No file is written there, and the settings are read
    // from the bytes in memory.
    pendingPresetFile = juce::File::getCurrentWorkingDirectory().getChildFile(shortResourceArchiveItemName(item) + ".pre");
    if (bytes == nullptr || size <= 0)
        return;

    // A load still pending would now read the path set above, so it is stopped.
    calls.loadPendingPreset.stop();
    auto* stack = frame.getLayerStack();
    if (frame.isPreviewRendering() || stack == nullptr)
        return;

    // The category strip shows the category the preset was drawn from.
    if (frame.getProfile().usesPresetCategories)
        if (auto* categories = dynamic_cast<PresetManagerCategory*>(frame.getPresets().getPresetManager()))
            categories->selectCategoryByName(group);
    frame.setCurrentTool(nullptr);
    SxPropertySet set;
    // The data is read before the panel is detached, so unreadable data leaves stack and panel as
    // they were.
    if (! readContainerSettings(bytes.get(), (size_t) size, set))
        return;
    frame.getLayersPanel().detachLayersBeforeReload();
    if (! stack->loadFromPropertySet(set, &frame, false, false))
    {
        frame.getLayersPanel().refreshLayersPanel(false);
        return;
    }
    frame.getLayersPanel().refreshLayersPanel(false);
    frame.pushUndoState();
    frame.requestRender();
}

// --- The strip ---

std::unique_ptr<juce::Component> FramePresets::createPresetStrip()
{
    return strip.create(frame.getProfile().usesPresetCategories, frame.showsProjectsCategory());
}

void FramePresets::presetDeleted()
{
    // The worker got its file list when it was made, and that list may still name the deleted
    // preset. The later start makes a worker with a new one.
    stopPresetThumbnailThread();
    calls.presetThumbnails.start(1000);
}

void FramePresets::randomizeEffect()
{
    auto* stack = frame.getLayerStack();
    if (stack == nullptr)
        return;

    if (frame.usesLayersPanel())
    {
        const auto selected = stack->getSelectedLayers();
        // Layers mode needs exactly one selected layer; with none or several nothing changes and
        // no undo state is pushed.
        if (selected.size() != 1 || selected.getFirst() == nullptr)
            return;
        selected.getFirst()->randomize();
    }
    else
    {
        auto* effect = stack->firstEffectLayer();
        if (effect == nullptr)
            return;
        effect->randomize();
    }
    frame.stackChanged(true, nullptr);
    frame.pushUndoState();
}

void FramePresets::effectChosen(int effectIndex)
{
    // The running worker renders with an instance of the effect being left. The one started two
    // seconds later is made for the new effect.
    stopPresetThumbnailThread();
    frame.switchEffect(effectIndex, true);
    frame.pushUndoState();
    calls.presetThumbnails.start(2000);
}

void FramePresets::restorePresetStripState() { strip.restoreOpenState(frame.getMainSettings()); }

void FramePresets::updateCurrentToolCursor()
{
    if (auto* tool = frame.getTools().getCurrentTool())
        tool->updateCursor();
}

// --- Thumbnails ---

bool FramePresets::rendersPresetThumbnails() const { return frame.getProfile().rendersPresetThumbnails; }

bool FramePresets::isBusyForPresetThumbnails()
{
    return frame.getWorkingImage() == nullptr || ! frame.getLayout().areControlsEnabled() || frame.isPreviewRendering();
}

std::unique_ptr<RenderPresetImagePreviewsThread> FramePresets::makePresetThumbnailWorker()
{
    auto* working = frame.getWorkingImage();
    auto* stack = frame.getLayerStack();
    if (working == nullptr || stack == nullptr)
        return nullptr;

    Layer* effect = nullptr;
    if (! frame.usesLayersPanel())
    {
        auto* current = stack->firstEffectLayer();
        if (current == nullptr)
            return nullptr;
        // The worker gets an instance of its own, so its rendering does not change the effect the
        // frame is showing. In layers mode the pointer stays null and the last argument tells the
        // worker so.
        effect = current->createInstance();
        if (effect == nullptr)
            return nullptr;
    }

    return std::make_unique<RenderPresetImagePreviewsThread>(frame, *working, effect, frame.listAllPresetFiles(),
                                                             frame.listRenderedPreviewFiles(), frame.usesLayersPanel());
}
