/*
 * Saves the frame's document as a project file and opens project files into it. A save gathers the
 * layer stack, the palette and the photo in one property set; an open reads and checks the whole
 * file before the stack is rebuilt over its photo. The freshProject setting decides whether an
 * open first asks about unsaved changes. NeedsToLoadImagePath and openPendingAfterProjectSave
 * together carry the file to open next across a save that may pass through several dialogs. Those
 * dialogs answer on a later turn, so their callbacks hold the frame by a SafePointer and do
 * nothing once it is gone.
 */
#include "FrameProjects.h"

#include "FrameCrop.h"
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

namespace
{
    constexpr const char* newProjectRequest = "newProject";
    constexpr int yesAnswer = 1, noAnswer = 2;

    // The project file's chosen name with the project extension: appended to a
    // name without one, put in place of any other (compared exactly).
    juce::File withProjectExtension(const juce::File& chosen, const juce::String& extension)
    {
        // With the extension "abc", "photo" becomes "photo.abc" and "photo.png" becomes
        // "photo.abc". Whatever follows the last dot counts as an extension, so "trip.2" becomes
        // "trip.abc".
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
        // The lambda captures a raw pointer because callAsync needs a copyable callable, which a
        // captured unique_ptr would prevent. A null chooser posts nothing.
        if (auto* finished = chooser.release())
            juce::MessageManager::callAsync([finished] { delete finished; });
    }
}

FrameProjects::FrameProjects(GenericAppComponent& owner) : frame(owner) {}

FrameProjects::~FrameProjects() = default;

bool FrameProjects::writeOriginalToProject(SxPropertySet& set)
{
    // Success is judged by the data key being in the set at the end, so a photo that could not be
    // stored shows up as false without a separate error value.
    auto& workflow = frame.photoWorkflow;
    const auto dataKey = juce::String(ProjectContents::photoKey) + "_data";
    if (workflow.sourceImage == nullptr || ! workflow.sourceImage->isValid())
    {
        // The set may already hold a photo from an earlier fill; leaving it would pair an old
        // photo with the current stack.
        set.removeValue(dataKey);
        return false;
    }
    workflow.sourceImage->saveToPropertySet(set, ProjectContents::photoKey, false);
    set.setFloat(ProjectContents::widthResolutionKey, workflow.resolutionX);
    set.setFloat(ProjectContents::heightResolutionKey, workflow.resolutionY);
    return set.containsKey(dataKey);
}

bool FrameProjects::readOriginalFromProject(const SxPropertySet& set)
{
    auto& workflow = frame.photoWorkflow;
    ProjectContents contents;
    // takePhotoFrom works on a set it may change, while the caller's set is const, hence the copy.
    // The workflow is assigned only after the photo has been taken, so a failure leaves its image
    // and resolution as they were.
    SxPropertySet copy(set);
    if (! contents.takePhotoFrom(copy))
        return false;
    workflow.sourceImage = std::move(contents.photo);
    workflow.resolutionX = contents.resolutionX;
    workflow.resolutionY = contents.resolutionY;
    return true;
}

bool FrameProjects::writeProjectFile(const juce::File& file)
{
    // Cleared at the start so that writeProjectBehindOverlayTo never shows the reason of an
    // earlier save. Each failing path below sets its own text before returning false.
    lastProjectFailure = {};
    if (frame.layerStack == nullptr)
    {
        lastProjectFailure = "There is no document to save.";
        return false;
    }
    // The thumbnail renders the stack here: on the message thread a running
    // preview render of it is finished first (the save's caller does so too).
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
        frame.photoWorkflow.finishRunningRender();

    // The set is filled in memory first: stack, palette, then photo. A photo that cannot be stored
    // ends the save before the thumbnail is rendered and before the target file is touched.
    SxPropertySet set;
    frame.layerStack->saveToPropertySet(set, false);
    frame.getSettings().getColorHistory().writePalette(set);
    // Called through the frame, not directly, so that a frame overriding this hook decides what is
    // stored as the photo.
    if (! frame.writeOriginalToProject(set))
    {
        const auto* source = frame.photoWorkflow.sourceImage.get();
        lastProjectFailure = source == nullptr
            ? juce::String("There is no photo to keep in the project.")
            : "The photo (" + juce::String(source->width) + " x " + juce::String(source->height)
                  + " pixels) is too large to be kept in a project.";
        return false;
    }

    // The rendered picture is owned here and released on return; writeContainerFile is only lent
    // the pointer.
    SxOwned<SxImageRgbaBytes> picture(frame.layerStack->renderStack(nullptr, false, true));
    if (! writeContainerFile(file, set, picture.get()))
    {
        lastProjectFailure = file.isDirectory()
            ? "\"" + file.getFullPathName() + "\" is a folder."
            : "\"" + file.getFullPathName() + "\" could not be written (is the disk full or the folder read-only?).";
        return false;
    }
    return true;
}

bool FrameProjects::openProjectFile(const juce::File& file)
{
    auto* mainSettings = frame.getSettings().getMainSettings();
    // A missing freshProject value, or no settings file at all, counts as nothing unsaved, so the
    // project is read at once.
    const bool fresh = mainSettings == nullptr || mainSettings->getBoolValue("freshProject", true);
    if (! fresh)
    {
        // The question is answered on a later turn. The false returned here means that the project
        // was not read now, not that it failed to open.
        askToSaveBeforeOpening(file, true);
        return false;
    }
    return frame.readProjectFile(file);
}

void FrameProjects::askToSaveBeforeOpening(const juce::File& file, bool beforeProject)
{
    juce::Component::SafePointer<GenericAppComponent> safeFrame(&frame);
    // The file and the flag are captured by value because this call returns, and its arguments may
    // be gone, long before the user answers.
    juce::AlertWindow::showYesNoCancelBox(
        juce::MessageBoxIconType::NoIcon, "Save Project?", "You have unsaved changes. Would you like to save?", {}, {},
        {}, &frame, juce::ModalCallbackFunction::create([safeFrame, file, beforeProject](int answer) {
            if (auto* owner = safeFrame.getComponent())
                owner->getProjects().saveProjectQuestionAnswered(answer, file, beforeProject);
        }));
}

void FrameProjects::saveProjectQuestionAnswered(int answer, const juce::File& path, bool beforeProject)
{
    auto* mainSettings = frame.getSettings().getMainSettings();
    // Cancel (0) leaves the document and the settings alone. The same happens without a settings
    // file, since the steps below store their state there.
    if ((answer != yesAnswer && answer != noAnswer) || mainSettings == nullptr)
        return;

    if (answer == yesAnswer)
    {
        // A project document is saved in place and the path is not opened;
        // a photo document is saved through the dialog, then the path opens.
        const auto projectEnding = "." + frame.getProjectExtension();
        const bool documentIsProject = mainSettings->getValue("ImagePath").endsWith(projectEnding);
        if (documentIsProject)
        {
            frame.saveProject();
            return;
        }
        // The path is parked in the settings before the save starts, because the save may return
        // with its dialog still open. writeProjectBehindOverlayTo picks it up after a successful
        // write, and projectSaveAbandoned clears it after a cancelled or failed one.
        mainSettings->setValue("NeedsToLoadImagePath", path.getFullPathName());
        mainSettings->saveIfNeeded();
        saveProjectThenOpenPending();
        return;
    }

    if (beforeProject)
    {
        // Goes straight to the read: openProjectFile would find freshProject still false and ask
        // the same question again.
        frame.readProjectFile(path);
        return;
    }
    // The answer was No, so the changes are given up and the document is marked as having nothing
    // unsaved before the photo opens.
    mainSettings->setValue("freshProject", true);
    mainSettings->saveIfNeeded();
    frame.openImageFile(path, false);
}

bool FrameProjects::readProjectFile(const juce::File& file)
{
    // Everything is read and checked first; the document stays as it is
    // until the project is known to be complete.
    ProjectContents contents;
    if (! contents.read(file))
    {
        frame.showImageFileProblem("Project Not Opened", contents.failure);
        return false;
    }
    // The working image is made while contents still owns the photo, because takeProjectPhoto
    // moves it out later. It is also the last step that can fail: after this check the old
    // document is taken apart and there is no way back.
    auto working = frame.photoWorkflow.makeWorkingImage(*contents.photo, FramePhotoWorkflow::WorkingImagePixels::drawn);
    if (working == nullptr || frame.layerStack == nullptr)
    {
        frame.showImageFileProblem("Project Not Opened",
                                   "There is not enough memory to open \"" + file.getFileName() + "\".");
        return false;
    }

    // An open crop box would cut the previous photo into the new document;
    // nothing may still be rendering the images and layers about to go.
    frame.crop.resetCropState();
    // The thumbnail thread and the preview render are both stopped before any image or layer is
    // replaced, as either could still be reading them.
    frame.presets.stopPresetThumbnailThread();
    frame.photoWorkflow.finishRunningRender();

    // The order matters: the photo goes to the workflow first, then the stack is emptied and gets
    // its new base layer, and only then can the project's layers be loaded on top. contents.photo
    // is empty from here on.
    takeProjectPhoto(file, contents);
    auto* base = rebuildStackOver(std::move(working));
    if (auto* document = frame.getCanvas().getDocument())
        document->fitInWindow(false);
    frame.getUndo().getUndoHistory().reset();
    // This branch runs when the controls have not been shown yet, as when a project is the first
    // document opened. They are brought up before the settings are applied, since that step may
    // show a layer's own controls.
    if (! frame.photoWorkflow.controlsShown)
    {
        frame.afterImageShown();
        frame.photoWorkflow.controlsShown = true;
    }
    applyProjectSettings(contents.settings, base);
    frame.getLayersPanel().refreshLayersPanel(false);

    // The history and the unsaved state are settled after the stack has been loaded, so that the
    // loading itself does not count as an edit by the user.
    frame.getUndo().resetUndoHistory();
    frame.getUnsavedWork().markSaved();
    // The strip's previews were rendered from the previous photo.
    if (auto* strip = frame.getPresets().getPresetManager())
        strip->clearRenderedPreviews();
    frame.requestRender();
    return true;
}

void FrameProjects::takeProjectPhoto(const juce::File& file, ProjectContents& contents)
{
    auto& workflow = frame.photoWorkflow;
    // The project is the document now, with nothing unsaved in it.
    if (auto* mainSettings = frame.getSettings().getMainSettings())
    {
        mainSettings->setValue("ImagePath", file.getFullPathName());
        mainSettings->setValue("freshProject", true);
        mainSettings->setValue("freshProjectUndoCount", juce::var());
        mainSettings->saveIfNeeded();
    }

    // Moving the new photo in releases the previous source image, which is why readProjectFile
    // ends all rendering before it calls this.
    workflow.sourceImage = std::move(contents.photo);
    workflow.resolutionX = contents.resolutionX;
    workflow.resolutionY = contents.resolutionY;
    // These belonged to the photo that was just replaced.
    workflow.imageProperties.clear();
    auto* window = frame.getTopLevelComponent();
    if (window != nullptr && window != &frame && workflow.imagePath.isNotEmpty())
        window->setName(juce::File(workflow.imagePath).getFileName());

    // The old raw copy is deleted before the new one is written, so a failed write cannot leave
    // the previous photo's pixels under this name. rawCopyWritten records whether the new copy
    // exists.
    deleteRawFile(FrameCrop::rawCopyFileName);
    workflow.rawCopyWritten = workflow.sourceImage->saveRawFile(FrameCrop::rawCopyFileName);
}

StaticImageLayer* FrameProjects::rebuildStackOver(SxOwned<SxImageRgbaBytes> working)
{
    auto& workflow = frame.photoWorkflow;
    // The mask is fitted to the new width and height before the layers and effects below are given
    // the new image.
    workflow.fitHostMaskToWorkingSize(working->width, working->height);

    // The layers let go of their tools and controls before the stack is
    // emptied; registered effects survive the clear.
    frame.setCurrentTool(nullptr);
    frame.getEffectGroups().detachEffectPages();
    // Starts at 1 because index 0 holds the base image layer, which is replaced below.
    for (int i = 1; i < frame.layerStack->getNumLayers(); ++i)
        if (auto* layer = frame.layerStack->getLayer(i))
            layer->releaseControls();
    // The canvas is pointed at the new image before the old working image is released further
    // down; the other way round it would be left with a pointer to freed pixels.
    workflow.previewResult = nullptr;
    frame.showImageOnCanvas(working.get());
    frame.layerStack->clearLayers(true, true);

    auto* base = new StaticImageLayer();
    frame.layerStack->appendLayer(base);
    base->setImage(working.get());
    base->setDirty(true);
    // The layer and the canvas already hold this raw pointer. Moving the owner does not move the
    // image, so their pointers stay valid, while the previous working image is released here.
    workflow.workingImage = std::move(working);

    // Every registered effect of every group is told, not just those in the stack, since an effect
    // that is switched in later must already know the new image.
    for (auto* group : frame.getEffectGroups().groups)
        for (auto* effect : group->effects)
            if (effect != nullptr)
            {
                effect->layerCallback = &frame;
                effect->sourceImageChanged(workflow.workingImage.get(), true);
            }
    return base;
}

void FrameProjects::applyProjectSettings(SxPropertySet& settings, StaticImageLayer* base)
{
    // An empty set skips the load, which leaves a stack with nothing but the base layer over the
    // photo.
    if (settings.getAllProperties().size() > 0)
    {
        frame.layerStack->loadFromPropertySet(settings, &frame, false, false);
        // The loaded layers were created after the effects were told about the image in
        // rebuildStackOver, so they have to be given it here.
        for (int i = 1; i < frame.layerStack->getNumLayers(); ++i)
            if (auto* layer = frame.layerStack->getLayer(i))
                layer->sourceImageChanged(frame.photoWorkflow.workingImage.get(), true);
        frame.getSettings().getColorHistory().readPalette(settings);
    }
    if (! frame.usesLayersPanel())
        placeLoadedEffectOfGroup();
    // The base layer has no controls to show, so a selection that rests on it is passed over.
    if (auto* selected = frame.layerStack->getSelectedLayer(); selected != nullptr && selected != base)
        frame.showLayerControls(selected);
}

void FrameProjects::placeLoadedEffectOfGroup()
{
    // Without the layers panel the document always has its effect layer, and
    // it is the group's own effect (switching effects puts those in place and
    // lets go of what stood there): a loaded copy hands its settings over.
    auto* loaded = frame.layerStack->firstEffectLayer();
    if (loaded == nullptr)
    {
        // The project brought no effect layer, so the first effect is switched in to keep the rule
        // above.
        frame.switchEffect(0, false);
        return;
    }
    auto* group = frame.getEffectGroups().getCurrentPresetCategory();
    if (group == nullptr)
        return;
    // The match is by class key. When the loaded layer is itself the group's effect, or the group
    // has no effect of that class, nothing matches and the loaded layer stays where it is.
    for (auto* effect : group->effects)
        if (effect != nullptr && effect != loaded && effect->getClassKey() == loaded->getClassKey())
        {
            // The settings are copied before the replacement, while the loaded layer is certain to
            // exist still; it must not be used afterwards.
            effect->copyFrom(*loaded);
            effect->layerCallback = &frame;
            frame.layerStack->replaceEffectLayer(effect, true);
            frame.layerStack->selectLayer(effect, true);
            return;
        }
}

void FrameProjects::chooseProjectToOpen()
{
    // A non-null projectChooser means a dialog is open, for opening or for saving, so the two can
    // never be up together.
    if (projectChooser != nullptr)
        return;
    projectChooser = std::make_unique<juce::FileChooser>("Image Selection", juce::File(),
                                                         "*" + frame.getProjectExtension() + ";", true);
    juce::Component::SafePointer<GenericAppComponent> safeFrame(&frame);
    projectChooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                [safeFrame](const juce::FileChooser& chooser) {
                                    auto* owner = safeFrame.getComponent();
                                    if (owner == nullptr)
                                        return;
                                    // The result is copied before the chooser is given up. Moving
                                    // the member out also makes it null at once, so whatever the
                                    // open leads to can start a dialog of its own.
                                    const auto chosen = chooser.getResult();
                                    disposeOfLater(std::move(owner->projects.projectChooser));
                                    if (chosen != juce::File())
                                        owner->openProjectFile(chosen);
                                });
}

void FrameProjects::startProjectSave(bool openPendingAfterSave)
{
    // In place the project is only written; the pending file stays closed.
    openPendingAfterProjectSave = false;
    auto* mainSettings = frame.getSettings().getMainSettings();
    const auto current = mainSettings != nullptr ? mainSettings->getValue("ImagePath") : juce::String();
    // A document counts as a project by its path alone: absolute and ending in the project
    // extension, compared exactly. With "abc", "/work/a.abc" is saved in place, while
    // "/work/a.ABC" or an empty path leads to the dialog.
    if (juce::File::isAbsolutePath(current) && current.endsWith("." + frame.getProjectExtension()))
    {
        writeProjectBehindOverlayTo(juce::File(current));
        return;
    }
    if (projectChooser != nullptr)
        return;
    // Set after the check for an open dialog, so a refused second request cannot make the first
    // save open a file.
    openPendingAfterProjectSave = openPendingAfterSave;

    auto folder = KnownFolders::documents();
    if (! folder.isDirectory())
        folder = KnownFolders::userHome();
    const auto extension = frame.getProjectExtension();
    projectChooser = std::make_unique<juce::FileChooser>("Save Project Location",
                                                         folder.getChildFile("project." + extension),
                                                         "*." + extension + ";", true);
    juce::Component::SafePointer<GenericAppComponent> safeFrame(&frame);
    projectChooser->launchAsync(
        juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
            | juce::FileBrowserComponent::warnAboutOverwriting,
        [safeFrame, extension](const juce::FileChooser& chooser) {
            auto* owner = safeFrame.getComponent();
            if (owner == nullptr)
                return;
            const auto chosen = chooser.getResult();
            disposeOfLater(std::move(owner->projects.projectChooser));
            if (chosen == juce::File())
            {
                owner->projects.projectSaveAbandoned();
                return;
            }
            const auto target = withProjectExtension(chosen, extension);
            // The dialog asked about the name it was given, not this one.
            if (target != chosen && target.exists())
                owner->projects.askToReplaceProject(target);
            else
                owner->writeChosenProject(target);
        });
}

void FrameProjects::askToReplaceProject(const juce::File& target)
{
    juce::Component::SafePointer<GenericAppComponent> safeFrame(&frame);
    // The flag is remembered with the question and put back with the answer, because another
    // startProjectSave in between resets the member.
    const auto pending = openPendingAfterProjectSave;
    juce::AlertWindow::showOkCancelBox(
        juce::MessageBoxIconType::InfoIcon, "Replace Project?",
        "You already have a project named \"" + target.getFileNameWithoutExtension()
            + "\". Would you like to replace it?",
        {}, {}, &frame, juce::ModalCallbackFunction::create([safeFrame, target, pending](int answer) {
            auto* owner = safeFrame.getComponent();
            if (owner == nullptr)
                return;
            owner->projects.openPendingAfterProjectSave = pending;
            if (answer == 1)
                owner->writeChosenProject(target);
            else
                owner->projects.projectSaveAbandoned();
        }));
}

void FrameProjects::projectSaveAbandoned()
{
    // Nothing was written: the unsaved changes stay unsaved and nothing opens.
    openPendingAfterProjectSave = false;
    // The parked path is cleared as well as the flag; otherwise it would stay in the settings file
    // after the save it was waiting for had ended.
    if (auto* mainSettings = frame.getSettings().getMainSettings())
    {
        mainSettings->setValue("NeedsToLoadImagePath", juce::String());
        mainSettings->saveIfNeeded();
    }
}

bool FrameProjects::writeProjectBehindOverlayTo(const juce::File& target)
{
    // The worker renders the stack for the thumbnail: nothing else may.
    frame.presets.stopPresetThumbnailThread();
    frame.photoWorkflow.finishRunningRender();

    // The inner scope destroys the window, and with it the overlay, before an alert is shown or
    // another file is opened.
    bool written = false;
    {
        SaveProjectActivityWindow window(&frame);
        window.file = target;
        window.runWithOverlay(juce::Thread::Priority::normal);
        written = window.wasSaved();
    }

    if (! written)
    {
        projectSaveAbandoned();
        // The reason normally comes from writeProjectFile; the general text covers a save that
        // ended without leaving one.
        frame.showImageFileProblem("Project Not Saved", lastProjectFailure.isNotEmpty()
                                                      ? lastProjectFailure
                                                      : "\"" + target.getFullPathName() + "\" could not be written.");
        return false;
    }

    juce::String pending;
    if (auto* mainSettings = frame.getSettings().getMainSettings())
    {
        mainSettings->setValue("freshProjectUndoCount", juce::var());
        // freshProject must be true before the pending file opens: openProjectFile reads it and
        // would otherwise ask to save the project just written.
        mainSettings->setValue("freshProject", true);
        // The path is taken and cleared in one go, so it opens once. Without the flag pending
        // stays empty, and openPendingFile then does nothing.
        if (openPendingAfterProjectSave)
        {
            pending = mainSettings->getValue("NeedsToLoadImagePath");
            mainSettings->setValue("NeedsToLoadImagePath", juce::String());
        }
        mainSettings->saveIfNeeded();
    }
    // Reset before the open, which may itself lead to a new save that needs the flag for its own
    // purpose.
    openPendingAfterProjectSave = false;
    openPendingFile(pending);
    return true;
}

void FrameProjects::openPendingFile(const juce::String& pending)
{
    if (pending.isEmpty())
        return;
    // Tested first because this word is a request and not a path; the checks below would drop it.
    if (pending == newProjectRequest)
    {
        frame.newProject();
        return;
    }
    const juce::File file(pending);
    // The path may have been stored some time ago, so a file that has gone since is passed over
    // without an alert.
    if (! juce::File::isAbsolutePath(pending) || ! file.existsAsFile())
        return;
    // Case is ignored here, unlike in startProjectSave, so "A.ABC" is still opened as a project
    // when the extension is "abc".
    if (pending.endsWithIgnoreCase("." + frame.getProjectExtension()) || pending.endsWithIgnoreCase(".kvr"))
        frame.openProjectFile(file);
    else
        frame.openImageFile(file, false);
}
