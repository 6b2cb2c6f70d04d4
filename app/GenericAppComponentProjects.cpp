/*
 * Saves and opens projects, which keep the layers, the palette, the original photo and a thumbnail
 * in one container. Opening reads the whole file and makes a working image before it replaces the
 * photo, rebuilds the stack and applies the stored settings. Saving writes in place or asks for a
 * name, then runs a worker while nothing else renders. Choosers and questions answer on later
 * turns, so a file to be opened after a save is parked in the settings under
 * "NeedsToLoadImagePath" and taken up when the write has succeeded.
 */
#include "GenericAppComponent.h"
#include "GenericAppDocument.h"
#include "PresetContainerFile.h"
#include "ProjectContents.h"
#include "SaveProjectActivityWindow.h"
#include "StaticImageLayer.h"

#include "core/SxImageStorage.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "platform/KnownFolders.h"
#include "ui/panels/PresetManager.h"

// --- Projects ---

namespace
{
    constexpr const char* rawCopyName = "origBeforeEdit.tmp";
    constexpr const char* newProjectRequest = "newProject";
    // These are the results of the yes/no/cancel box; cancelling gives 0, which matches neither.
    constexpr int yesAnswer = 1, noAnswer = 2;

    // The project file's chosen name with the project extension: appended to a
    // name without one, put in place of any other (compared exactly).
    juce::File withProjectExtension(const juce::File& chosen, const juce::String& extension)
    {
        // With the extension "abc", both "trip" and "trip.jpg" become "trip.abc", and so does
        // "trip.ABC", because the comparison is exact.
        const auto wanted = "." + extension;
        if (chosen.getFileExtension() == wanted)
            return chosen;
        if (chosen.getFileExtension().isEmpty())
            return chosen.getSiblingFile(chosen.getFileName() + wanted);
        return chosen.withFileExtension(wanted);
    }

    // The chooser calls back from inside itself: it goes on a later turn.
    void disposeOfLater(std::unique_ptr<juce::FileChooser> chooser)
    {
        // The pointer is released and captured raw because callAsync takes a std::function, whose
        // captures must be copyable, which a unique_ptr is not. The posted lambda is then the one
        // that deletes it.
        if (auto* finished = chooser.release())
            juce::MessageManager::callAsync([finished] { delete finished; });
    }
}

// Adds the full-size photo and its resolution to the set. False means the set holds no photo data
// and must not be written as a project.
bool GenericAppComponent::writeOriginalToProject(SxPropertySet& set)
{
    const auto dataKey = juce::String(ProjectContents::photoKey) + "_data";
    if (photoWorkflow.sourceImage == nullptr || ! photoWorkflow.sourceImage->isValid())
    {
        // Old photo data in the set is removed, so it cannot pass for the current photo.
        set.removeValue(dataKey);
        return false;
    }
    photoWorkflow.sourceImage->saveToPropertySet(set, ProjectContents::photoKey, false);
    set.setFloat(ProjectContents::widthResolutionKey, photoWorkflow.resolutionX);
    set.setFloat(ProjectContents::heightResolutionKey, photoWorkflow.resolutionY);
    // Whether the photo was stored is judged by the presence of its data, since saving it into the
    // set gives no result that is looked at here.
    return set.containsKey(dataKey);
}

bool GenericAppComponent::readOriginalFromProject(const SxPropertySet& set)
{
    ProjectContents contents;
    // Taking the photo needs a set that may be changed, so a copy is used and the caller's set
    // stays whole. The frame's own photo is replaced only after that has succeeded.
    SxPropertySet copy(set);
    if (! contents.takePhotoFrom(copy))
        return false;
    photoWorkflow.sourceImage = std::move(contents.photo);
    photoWorkflow.resolutionX = contents.resolutionX;
    photoWorkflow.resolutionY = contents.resolutionY;
    return true;
}

// Gathers the layers, the palette and the photo in one set and writes it with a thumbnail. It may
// run on a worker, so it shows no box: the reason for a failure is left in lastProjectFailure for
// writeProjectBehindOverlayTo to show.
bool GenericAppComponent::writeProjectFile(const juce::File& file)
{
    lastProjectFailure = {};
    if (layerStack == nullptr)
    {
        lastProjectFailure = "There is no document to save.";
        return false;
    }
    // The thumbnail renders the stack here: on the message thread a running
    // preview render of it is finished first (the save's caller does so too).
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
        finishRunningRender();

    SxPropertySet set;
    layerStack->saveToPropertySet(set, false);
    colourHistory.writePalette(set);
    if (! writeOriginalToProject(set))
    {
        lastProjectFailure = photoWorkflow.sourceImage == nullptr
            ? juce::String("There is no photo to keep in the project.")
            : "The photo (" + juce::String(photoWorkflow.sourceImage->width) + " x " + juce::String(photoWorkflow.sourceImage->height)
                  + " pixels) is too large to be kept in a project.";
        return false;
    }

    // SxOwned releases the rendered picture on both the failing and the successful return.
    SxOwned<SxImageRgbaBytes> picture(layerStack->renderStack(nullptr, false, true));
    if (! writeContainerFile(file, set, picture.get()))
    {
        lastProjectFailure = file.isDirectory()
            ? "\"" + file.getFullPathName() + "\" is a folder."
            : "\"" + file.getFullPathName() + "\" could not be written (is the disk full or the folder read-only?).";
        return false;
    }
    return true;
}

// False does not always mean failure: with unsaved changes the question is put and the method
// returns at once, and the project may still be opened when the answer comes. Without settings
// there is no record of changes, so the file is read directly.
bool GenericAppComponent::openProjectFile(const juce::File& file)
{
    const bool fresh = mainSettings == nullptr || mainSettings->getBoolValue("freshProject", true);
    if (! fresh)
    {
        askToSaveBeforeOpening(file, true);
        return false;
    }
    return readProjectFile(file);
}

// The path and the kind of file travel with the question, because the answer is handled after this
// method has returned.
void GenericAppComponent::askToSaveBeforeOpening(const juce::File& file, bool beforeProject)
{
    juce::Component::SafePointer<GenericAppComponent> safeThis(this);
    juce::AlertWindow::showYesNoCancelBox(
        juce::MessageBoxIconType::NoIcon, "Save Project?", "You have unsaved changes. Would you like to save?", {}, {},
        {}, this, juce::ModalCallbackFunction::create([safeThis, file, beforeProject](int answer) {
            if (auto* frame = safeThis.getComponent())
                frame->saveProjectQuestionAnswered(answer, file, beforeProject);
        }));
}

void GenericAppComponent::saveProjectQuestionAnswered(int answer, const juce::File& path, bool beforeProject)
{
    // Cancelling, or closing the box, ends here with the document and its unsaved changes as they
    // were.
    if ((answer != yesAnswer && answer != noAnswer) || mainSettings == nullptr)
        return;

    if (answer == yesAnswer)
    {
        // A project document is saved in place and the path is not opened;
        // a photo document is saved through the dialog, then the path opens.
        const bool documentIsProject = mainSettings->getValue("ImagePath").endsWith("." + getProjectExtension());
        if (documentIsProject)
        {
            saveProject();
            return;
        }
        // The save dialog returns before the user has chosen a name, so the path is stored in the
        // settings. openPendingFile receives it after a successful write, and projectSaveAbandoned
        // clears it otherwise.
        mainSettings->setValue("NeedsToLoadImagePath", path.getFullPathName());
        mainSettings->saveIfNeeded();
        saveProjectThenOpenPending();
        return;
    }

    if (beforeProject)
    {
        // The file is read directly because openProjectFile would find the project still marked as
        // changed and ask the same question again.
        readProjectFile(path);
        return;
    }
    mainSettings->setValue("freshProject", true);
    mainSettings->saveIfNeeded();
    openImageFile(path, false);
}

// Works in two phases. Up to the check of the working image a failure returns with the document
// unchanged; from resetCropState on there is no return before the new document is complete.
bool GenericAppComponent::readProjectFile(const juce::File& file)
{
    // Everything is read and checked first; the document stays as it is
    // until the project is known to be complete.
    ProjectContents contents;
    if (! contents.read(file))
    {
        showImageFileProblem("Project Not Opened", contents.failure);
        return false;
    }
    auto working = photoWorkflow.makeWorkingImage(*contents.photo);
    if (working == nullptr || layerStack == nullptr)
    {
        showImageFileProblem("Project Not Opened", "There is not enough memory to open \"" + file.getFileName() + "\".");
        return false;
    }

    // An open crop box would cut the previous photo into the new document;
    // nothing may still be rendering the images and layers about to go.
    resetCropState();
    stopPresetThumbnailThread();
    finishRunningRender();

    // The working image must have been made by now, since the photo is moved out of contents here.
    // The settings in contents stay and are applied further down.
    takeProjectPhoto(file, contents);
    auto* base = rebuildStackOver(std::move(working));
    if (auto* document = getDocument())
        document->fitInWindow(false);
    // Snapshots of the previous document are dropped before its settings are replaced. The history
    // starts again only after the loaded layers are in place, so its first snapshot shows the
    // finished project.
    undoHistory.reset();
    if (! photoWorkflow.controlsShown)
    {
        afterImageShown();
        photoWorkflow.controlsShown = true;
    }
    applyProjectSettings(contents.settings, base);
    refreshLayersPanel(false);

    resetUndoHistory();
    if (auto* strip = getPresetManager())
        strip->clearRenderedPreviews();
    requestRender();
    return true;
}

// Makes the project the current document and takes its photo, which leaves contents.photo empty.
// Image properties of the earlier photo are cleared because they do not belong to the new one.
void GenericAppComponent::takeProjectPhoto(const juce::File& file, ProjectContents& contents)
{
    // The project is the document now, with nothing unsaved in it.
    if (mainSettings != nullptr)
    {
        mainSettings->setValue("ImagePath", file.getFullPathName());
        mainSettings->setValue("freshProject", true);
        mainSettings->setValue("freshProjectUndoCount", juce::var());
        mainSettings->saveIfNeeded();
    }

    photoWorkflow.sourceImage = std::move(contents.photo);
    photoWorkflow.resolutionX = contents.resolutionX;
    photoWorkflow.resolutionY = contents.resolutionY;
    photoWorkflow.imageProperties.clear();
    if (auto* window = getTopLevelComponent(); window != nullptr && window != this && photoWorkflow.imagePath.isNotEmpty())
        window->setName(juce::File(photoWorkflow.imagePath).getFileName());

    // The old copy goes first, so if the new one cannot be written, no copy of another photo is
    // left under that name.
    deleteRawFile(rawCopyName);
    photoWorkflow.rawCopyWritten = photoWorkflow.sourceImage->saveRawFile(rawCopyName);
}

// Empties the stack and starts it again with a base layer that shows the new working image.
// Ownership of that image passes to the frame, and the returned base stays in the stack's hands,
// so the caller must not delete it.
StaticImageLayer* GenericAppComponent::rebuildStackOver(SxOwned<SxImageRgbaBytes> working)
{
    photoWorkflow.fitHostMaskToWorkingSize(working->width, working->height);

    // The layers let go of their tools and controls before the stack is
    // emptied; registered effects survive the clear.
    setCurrentTool(nullptr);
    detachEffectPages();
    // Index 0 is the base, so the layers above it start at 1.
    for (int i = 1; i < layerStack->getNumLayers(); ++i)
        if (auto* layer = layerStack->getLayer(i))
            layer->releaseControls();
    photoWorkflow.previewResult = nullptr;
    // The canvas is switched first, so it does not point at the old working image when that is
    // freed below.
    showImageOnCanvas(working.get());
    layerStack->clearLayers(true, true);

    auto* base = new StaticImageLayer();
    layerStack->appendLayer(base);
    base->setImage(working.get());
    base->setDirty(true);
    // The assignment frees the previous working image, so it comes after the canvas and the base
    // have been given the new one.
    photoWorkflow.workingImage = std::move(working);

    for (auto* group : effectGroups)
        for (auto* effect : group->effects)
            if (effect != nullptr)
            {
                effect->layerCallback = this;
                effect->sourceImageChanged(photoWorkflow.workingImage.get(), true);
            }
    return base;
}

// A project without settings keeps just the base, and placeLoadedEffectOfGroup then supplies an
// effect if the layers panel is not in use.
void GenericAppComponent::applyProjectSettings(SxPropertySet& settings, StaticImageLayer* base)
{
    if (settings.getAllProperties().size() > 0)
    {
        layerStack->loadFromPropertySet(settings, this, false, false);
        // Layers created by the load were not there when the registered effects were told of the
        // new image, so they are told here, after loading.
        for (int i = 1; i < layerStack->getNumLayers(); ++i)
            if (auto* layer = layerStack->getLayer(i))
                layer->sourceImageChanged(photoWorkflow.workingImage.get(), true);
        colourHistory.readPalette(settings);
    }
    if (! usesLayersPanel())
        placeLoadedEffectOfGroup();
    // The base is left out because selecting the photo itself opens no layer controls.
    if (auto* selected = layerStack->getSelectedLayer(); selected != nullptr && selected != base)
        showLayerControls(selected);
}

void GenericAppComponent::placeLoadedEffectOfGroup()
{
    // Without the layers panel the document always has its effect layer, and
    // it is the group's own effect (switching effects puts those in place and
    // lets go of what stood there): a loaded copy hands its settings over.
    auto* loaded = layerStack->firstEffectLayer();
    // With no effect in the project, the first one is switched in and there are no settings to
    // hand over.
    if (loaded == nullptr)
    {
        switchEffect(0, false);
        return;
    }
    auto* group = getCurrentPresetCategory();
    if (group == nullptr)
        return;
    // The group's own effect is found by its class key. If the loaded layer already is that object
    // nothing matches and it stays in place, as does a loaded effect from outside the group.
    for (auto* effect : group->effects)
        if (effect != nullptr && effect != loaded && effect->getClassKey() == loaded->getClassKey())
        {
            // Settings are copied before the replacement, because the loaded layer may be gone
            // once the stack has let go of it.
            effect->copyFrom(*loaded);
            effect->layerCallback = this;
            layerStack->replaceEffectLayer(effect, true);
            layerStack->selectLayer(effect, true);
            return;
        }
}

void GenericAppComponent::chooseProjectToOpen()
{
    // Opening and saving share this pointer, so only one project chooser can be open at a time and
    // a second request is ignored.
    if (projectChooser != nullptr)
        return;
    projectChooser = std::make_unique<juce::FileChooser>("Image Selection", juce::File(),
                                                         "*" + getProjectExtension() + ";", true);
    juce::Component::SafePointer<GenericAppComponent> safeThis(this);
    projectChooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                [safeThis](const juce::FileChooser& chooser) {
                                    auto* frame = safeThis.getComponent();
                                    if (frame == nullptr)
                                        return;
                                    // The result is read before the chooser is handed over for
                                    // deletion. Moving it out also empties projectChooser, which
                                    // lets the next chooser open.
                                    const auto chosen = chooser.getResult();
                                    disposeOfLater(std::move(frame->projectChooser));
                                    if (chosen != juce::File())
                                        frame->openProjectFile(chosen);
                                });
}

void GenericAppComponent::saveProject() { startProjectSave(false); }

void GenericAppComponent::saveProjectThenOpenPending() { startProjectSave(true); }

// Writes straight to the current file if the document already is a project; otherwise it asks for
// a place and returns at once, and the chooser's callback goes on with the save.
void GenericAppComponent::startProjectSave(bool openPendingAfterSave)
{
    // In place the project is only written; the pending file stays closed.
    openPendingAfterProjectSave = false;
    const auto current = mainSettings != nullptr ? mainSettings->getValue("ImagePath") : juce::String();
    // Both tests are needed: an empty or relative ImagePath does not say where to write, and a
    // photo's path must not be overwritten with a project.
    if (juce::File::isAbsolutePath(current) && current.endsWith("." + getProjectExtension()))
    {
        writeProjectBehindOverlayTo(juce::File(current));
        return;
    }
    if (projectChooser != nullptr)
        return;
    // The wish is recorded only after the check for an open chooser, just before the dialog whose
    // outcome will use it or clear it.
    openPendingAfterProjectSave = openPendingAfterSave;

    auto folder = KnownFolders::documents();
    if (! folder.isDirectory())
        folder = KnownFolders::userHome();
    const auto extension = getProjectExtension();
    projectChooser = std::make_unique<juce::FileChooser>("Save Project Location",
                                                         folder.getChildFile("project." + extension),
                                                         "*." + extension + ";", true);
    juce::Component::SafePointer<GenericAppComponent> safeThis(this);
    projectChooser->launchAsync(
        juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
            | juce::FileBrowserComponent::warnAboutOverwriting,
        [safeThis, extension](const juce::FileChooser& chooser) {
            auto* frame = safeThis.getComponent();
            if (frame == nullptr)
                return;
            const auto chosen = chooser.getResult();
            disposeOfLater(std::move(frame->projectChooser));
            if (chosen == juce::File())
            {
                frame->projectSaveAbandoned();
                return;
            }
            const auto target = withProjectExtension(chosen, extension);
            // The dialog asked about the name it was given, not this one.
            if (target != chosen && target.exists())
                frame->askToReplaceProject(target);
            else
                frame->writeChosenProject(target);
        });
}

void GenericAppComponent::askToReplaceProject(const juce::File& target)
{
    juce::Component::SafePointer<GenericAppComponent> safeThis(this);
    // The flag could be changed by another save while the question is open, so its value is
    // captured now and restored with the answer.
    const auto pending = openPendingAfterProjectSave;
    juce::AlertWindow::showOkCancelBox(
        juce::MessageBoxIconType::InfoIcon, "Replace Project?",
        "You already have a project named \"" + target.getFileNameWithoutExtension()
            + "\". Would you like to replace it?",
        {}, {}, this, juce::ModalCallbackFunction::create([safeThis, target, pending](int answer) {
            auto* frame = safeThis.getComponent();
            if (frame == nullptr)
                return;
            frame->openPendingAfterProjectSave = pending;
            if (answer == 1)
                frame->writeChosenProject(target);
            else
                frame->projectSaveAbandoned();
        }));
}

// Common end for a cancelled dialog, a refused replacement and a failed write. The parked path is
// cleared, so a later, unrelated save does not open it.
void GenericAppComponent::projectSaveAbandoned()
{
    // Nothing was written: the unsaved changes stay unsaved and nothing opens.
    openPendingAfterProjectSave = false;
    if (mainSettings != nullptr)
    {
        mainSettings->setValue("NeedsToLoadImagePath", juce::String());
        mainSettings->saveIfNeeded();
    }
}

void GenericAppComponent::writeChosenProject(const juce::File& target) { writeProjectBehindOverlayTo(target); }

// Returns true when the project was written. It then marks the document as unchanged and opens the
// file that was waiting, if the save was started for that purpose.
bool GenericAppComponent::writeProjectBehindOverlayTo(const juce::File& target)
{
    // The worker renders the stack for the thumbnail: nothing else may.
    stopPresetThumbnailThread();
    finishRunningRender();

    bool written = false;
    {
        SaveProjectActivityWindow window(this);
        window.file = target;
        window.runWithOverlay(juce::Thread::Priority::normal);
        // The result is read inside the block, as the window is destroyed at its end and the
        // overlay should be gone before a message is shown.
        written = window.wasSaved();
    }

    if (! written)
    {
        projectSaveAbandoned();
        showImageFileProblem("Project Not Saved", lastProjectFailure.isNotEmpty()
                                                      ? lastProjectFailure
                                                      : "\"" + target.getFullPathName() + "\" could not be written.");
        return false;
    }

    juce::String pending;
    if (mainSettings != nullptr)
    {
        mainSettings->setValue("freshProjectUndoCount", juce::var());
        mainSettings->setValue("freshProject", true);
        if (openPendingAfterProjectSave)
        {
            // The parked path is taken out and cleared before it is used, so a file that cannot be
            // opened is not tried again after the next save.
            pending = mainSettings->getValue("NeedsToLoadImagePath");
            mainSettings->setValue("NeedsToLoadImagePath", juce::String());
        }
        mainSettings->saveIfNeeded();
    }
    openPendingAfterProjectSave = false;
    // Opening comes last, after freshProject has been set. openProjectFile would otherwise find
    // unsaved changes and ask again.
    openPendingFile(pending);
    return true;
}

// A pending request is either the word for a new project or the absolute path of an existing file.
// Anything else, such as a file deleted in the meantime, is dropped without a message.
void GenericAppComponent::openPendingFile(const juce::String& pending)
{
    if (pending.isEmpty())
        return;
    if (pending == newProjectRequest)
    {
        newProject();
        return;
    }
    const juce::File file(pending);
    if (! juce::File::isAbsolutePath(pending) || ! file.existsAsFile())
        return;
    // The ending decides between the two openers, here without regard to case, and whatever is not
    // a project is treated as a photo.
    if (pending.endsWithIgnoreCase("." + getProjectExtension()) || pending.endsWithIgnoreCase(".kvr"))
        openProjectFile(file);
    else
        openImageFile(file, false);
}

void GenericAppComponent::newProject() {}
