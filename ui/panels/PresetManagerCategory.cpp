/*
 * Builds a preset strip whose tabs are the folders found on disk under the preset root, with the
 * thumbnail list showing the folder of the selected tab. A tab click scrolls to the tab, remembers
 * its index in the settings, points the list at that folder and tells the callback. When projects
 * are enabled, a projects folder is pinned as the first tab, and the same list and add button then
 * open and save whole projects. Both of those show an overlay first and do the file work in a
 * later deferred call, which reads its target from a member set beforehand.
 */
#include "ui/panels/PresetManagerCategory.h"

#include "core/SxApplicationFolder.h"
#include "core/SxPropertySet.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxScroller.h"
#include "ui/kit/SxThreeImageButton.h"
#include "ui/panels/PresetImageListCategory.h"
#include "ui/panels/SxPresetFrame.h"

namespace
{
    const char* const savingText = "Saving Project...";
    // The caption users of this strip have always seen.
    const char* const loadingText = "Laoding Project...";
}

PresetManagerCategory::PresetManagerCategory() = default;

// Entries whose dialog has already closed yield null here, and deleting null does nothing.
PresetManagerCategory::~PresetManagerCategory()
{
    // A dialog still up would call back into a strip that is gone.
    for (auto& dialog : openDialogs)
        delete dialog.getComponent();
}

void PresetManagerCategory::setProjectsEnabled(bool shouldBeEnabled) { projectsEnabled = shouldBeEnabled; }

// --- Categories ---

juce::Array<juce::File> PresetManagerCategory::listCategoryFolders()
{
    const auto root = getPresetRootFolder();
    // Without a root there are no categories, and returning here also keeps the projects branch
    // below from creating a directory.
    if (root == juce::File())
        return {};

    auto folders = root.isDirectory() ? root.findChildFiles(juce::File::findDirectories, false, "*")
                                      : juce::Array<juce::File>();
    // All folders share one parent, so comparing full paths orders them by name. The comparison is
    // case-sensitive: "Zoo" comes before "apple". A tab's index is its position in the finished
    // list.
    std::sort(folders.begin(), folders.end(), [](const juce::File& a, const juce::File& b) {
        return a.getFullPathName().compare(b.getFullPathName()) < 0;
    });

    if (projectsEnabled)
    {
        const auto projects = root.getChildFile(projectsFolderName);
        // Removing before inserting keeps the projects folder in the list exactly once, and first:
        // A, P, Z becomes P, A, Z when P is the projects folder. It is created on demand, so
        // merely asking for the tab names can write to disk.
        folders.removeAllInstancesOf(projects);
        if (! projects.isDirectory())
            projects.createDirectory();
        folders.insert(0, projects);
    }
    return folders;
}

// Reads the disk on every call, so the result can differ from the segments the tab row was built
// with.
juce::StringArray PresetManagerCategory::getTabNames()
{
    juce::StringArray names;
    for (const auto& folder : listCategoryFolders())
        names.add(folder.getFileName());
    return names;
}

juce::StringArray PresetManagerCategory::getTabCaptions()
{
    // The row gets one segment even when there are no folders. That caption is not a category:
    // getTabNames stays empty, so selecting the tab leaves the list's folder name alone.
    auto names = getTabNames();
    if (names.isEmpty())
        names.add(fallbackTabName);
    return names;
}

juce::File PresetManagerCategory::getEffectPresetFolder()
{
    const auto root = getPresetRootFolder();
    // The name comes from the list, which is still null while the strip is being built. Only a
    // plain name is appended, because getChildFile would follow ".." or an absolute path out of
    // the root.
    const auto category = presetImageList != nullptr ? presetImageList->getFolderName() : juce::String();
    if (root == juce::File() || ! isPlainFileName(category))
        return root;
    return root.getChildFile(category);
}

void PresetManagerCategory::selectEffectByName(const juce::String&)
{
    // The tabs are categories here, not effects.
}

// --- Building ---

PresetImageList* PresetManagerCategory::createPresetImageList()
{
    // With no folders, indexing the empty StringArray gives an empty string rather than failing.
    return new PresetImageListCategory(getTabNames()[0], false);
}

juce::String PresetManagerCategory::getScrollerParentBounds(bool applicationLook) const
{
    // In a parent 800 wide, the first form runs from 30 to 770, leaving 30 on each side; the
    // second runs from 60 to 650, leaving 150 on the right.
    return applicationLook ? "30, 0, left + parent.width-60, top + 28" : "60, 0, left + parent.width-60-150, top + 28";
}

void PresetManagerCategory::buildGroupChoice(juce::Component&)
{
    // A button with a pop-up menu takes the application row's place.
    auto* button = new SxRoundRectangleButton("changeAppButton", "Change App",
                                              "Choose which application you would like to use.", 0,
                                              juce::Colour(79, 195, 212).getARGB(), juce::Colour(129, 129, 129).getARGB(),
                                              juce::Colour(49, 49, 49).getARGB(), juce::Colour(59, 59, 59).getARGB());
    button->addListener(this);
    addAndMakeVisible(button);
    setBoundsFromExpression(button, "50, 3, left + 120, top + 22");
    changeAppButton = button;
}

void PresetManagerCategory::refresh()
{
    // Once built, a refresh only reloads the thumbnails; the tab row is not rebuilt here.
    if (built && presetImageList != nullptr && tabRow != nullptr)
    {
        presetImageList->reload();
        return;
    }
    build();
    if (changeAppButton != nullptr)
        changeAppButton->setEnabled(false);

    auto* frame = getRegisteredPresetFrame();
    if (frame != nullptr && frame->usesLayersPanel())
        restoreLastCategory();
}

void PresetManagerCategory::restoreLastCategory()
{
    if (tabRow == nullptr)
        return;
    auto* settings = getSettings();
    const int tabCount = tabRow->getNumSegments();
    // The stored index may come from a time with more folders: 5 with three tabs falls back to 0,
    // as does a negative value.
    int index = settings != nullptr ? SxPropertySet::readInt(*settings, lastCategoryKey, 0) : 0;
    if (! juce::isPositiveAndBelow(index, tabCount))
        index = 0;
    if (index > 0)
        scrollSegmentToCentre(tabScroller, tabRow->getSegment(index));
    // Goes straight to selectTab, so restoring neither writes the setting nor notifies the
    // callback.
    selectTab(index);
}

void PresetManagerCategory::selectTab(int index)
{
    // This refresh may itself restore the stored category through a nested selectTab. That
    // finishes first, so the index passed here wins.
    if (presetImageList == nullptr || tabRow == nullptr)
        refresh();
    if (presetImageList == nullptr || tabRow == nullptr)
        return;
    tabRow->setSelectedSegment(index);
    const auto names = getTabNames();
    // An index beyond the folders now on disk keeps the list's current folder, which is still
    // reloaded.
    if (juce::isPositiveAndBelow(index, names.size()))
        presetImageList->setFolderName(names[index]);
    presetImageList->reload();
}

// --- Tab clicks ---

void PresetManagerCategory::selectCategoryByName(const juce::String& name)
{
    const int index = getTabNames().indexOf(name);
    if (index < 0)
        return;
    if (presetImageList == nullptr || tabRow == nullptr)
        refresh();
    if (tabRow == nullptr)
        return;
    tabRow->setSelectedSegment(index);
    // Takes the same path as a click, so the choice is also stored and the callback told.
    presetSegmentChanged(index, tabRow, tabRow->getSegment(index));
}

void PresetManagerCategory::presetSegmentChanged(int index, PresetSegmentController* row, juce::Button* button)
{
    if (row != tabRow)
    {
        PresetManager::presetSegmentChanged(index, row, button);
        return;
    }
    if (callback == nullptr || button == nullptr)
        return;

    // The result is ignored: the tab is selected at once, without waiting for the scroll to end.
    scrollSegmentToCentre(tabScroller, button);
    storeLastCategory(index);
    selectTab(index);
    callback->presetCategoryChanged();
}

void PresetManagerCategory::storeLastCategory(int index)
{
    auto* settings = getSettings();
    if (settings == nullptr)
        return;
    // A missing key reads as 0, so without the containsKey test a first choice of tab 0 would
    // never be written. Choosing the same tab again skips the save.
    if (! settings->containsKey(lastCategoryKey) || SxPropertySet::readInt(*settings, lastCategoryKey, 0) != index)
    {
        settings->setValue(lastCategoryKey, index);
        settings->saveIfNeeded();
    }
}

// --- Thumbnails ---

void PresetManagerCategory::presetClicked(const juce::File& file)
{
    // A file counts as a project by the name of its parent folder alone; other files are handled
    // as ordinary presets.
    if (! projectsEnabled || file.getParentDirectory().getFileName() != projectsFolderName)
    {
        PresetManager::presetClicked(file);
        return;
    }

    pendingProjectFile = file;
    fileToOpen = file;
    // A second click while the first waits only changes the file.
    if (projectCalls.open.isPending())
        return;
    if (auto* frame = getRegisteredPresetFrame())
        frame->showActivityIndicator(loadingText, true, true);
    // The delay gives the message loop a chance to paint the overlay before the project is opened.
    projectCalls.open.start(projectStepMs);
}

void PresetManagerCategory::openProjectNow()
{
    auto* frame = getRegisteredPresetFrame();
    if (frame == nullptr)
        return;
    // On success the frame takes the overlay away once the project shows;
    // a project that was not opened leaves nothing to take it away.
    if (! frame->openProjectFile(fileToOpen))
        frame->hideActivityIndicator();
}

// --- Saving a project ---

bool PresetManagerCategory::isShowingProjects()
{
    return presetImageList != nullptr && presetImageList->getPresetFolder({}).getFileName() == projectsFolderName;
}

void PresetManagerCategory::buttonClicked(juce::Button* button)
{
    if (button == nullptr || button->getName() != "addPresetButton")
    {
        PresetManager::buttonClicked(button);
        return;
    }
    // While a save is waiting the add button does nothing, for presets as well as projects.
    if (projectCalls.save.isPending())
        return;

    auto* frame = getRegisteredPresetFrame();
    if (projectsEnabled && isShowingProjects())
        showProjectNamingDialog();
    else if (frame != nullptr)
        frame->showSavePresetDialog();
}

void PresetManagerCategory::showProjectNamingDialog()
{
    // Drops the entries of closed dialogs so the list does not grow with each use. The remaining
    // ones are deleted with the strip.
    openDialogs.removeIf([](const auto& dialog) { return dialog == nullptr; });
    auto* dialog = new SxNamingDialog("PresetSaveDialog", this, "Save Project");
    openDialogs.add(dialog);
    namingDialog = dialog;
}

void PresetManagerCategory::nameChosen(const juce::String& name, SxNamingDialog* dialog)
{
    // Only the newest dialog's answer counts.
    if (dialog != nullptr && dialog != namingDialog.getComponent())
        return;
    auto* frame = getRegisteredPresetFrame();
    if (frame == nullptr || presetImageList == nullptr)
        return;

    const auto folder = presetImageList->getPresetFolder({});
    // Nothing touches the disk yet. A name such as "a/b" resolves to a file whose parent is not
    // this folder, which the check below rejects.
    const auto file = folder.getChildFile(name + "." + frame->getProjectExtension());
    // The typed name must stay a file of this folder: no path, no hidden file.
    if (! isAcceptableTypedName(name) || folder.getFileName() != projectsFolderName
        || file.getParentDirectory() != folder)
    {
        tellUser("Project Not Saved", "A project name cannot be empty, start with a dot, or contain \"/\", \"\\\", "
                                      "\"..\" or control characters. Please choose another name.");
        return;
    }

    pendingProjectFile = file;
    if (file.exists())
    {
        if (auto* canvas = frame->getCanvasComponent())
            canvas->setMouseCursor(juce::MouseCursor::NormalCursor);
        // The answer arrives after this method has returned, when the strip may already be
        // deleted; the safe pointer then reads null.
        juce::Component::SafePointer<PresetManagerCategory> strip(this);
        juce::AlertWindow::showOkCancelBox(
            juce::MessageBoxIconType::InfoIcon, "Replace Project?",
            "You already have a project named \"" + name + "\". Would you like to replace it?", {}, {}, this,
            juce::ModalCallbackFunction::create([strip](int result) {
                if (strip != nullptr)
                    strip->replaceProjectAnswered(result);
            }));
        return;
    }
    startProjectSave();
}

void PresetManagerCategory::replaceProjectAnswered(int result)
{
    // Puts the tool cursor back whatever the answer, since the question switched the canvas to the
    // normal one. Only OK, result 1, goes on to save.
    if (auto* frame = getRegisteredPresetFrame())
        frame->updateCurrentToolCursor();
    if (result == 1)
        startProjectSave();
}

void PresetManagerCategory::startProjectSave()
{
    // The save keeps its own copy, because clicking a project thumbnail meanwhile overwrites
    // pendingProjectFile.
    fileToSave = pendingProjectFile;
    // Waiting from the moment the overlay shows: the save button is inert
    // by then.
    projectCalls.save.start(projectStepMs);
    if (auto* frame = getRegisteredPresetFrame())
        frame->showActivityIndicator(savingText, true, true);
}

void PresetManagerCategory::saveProjectNow()
{
    auto* frame = getRegisteredPresetFrame();
    const bool saved = frame != nullptr && frame->writeProjectFile(fileToSave);
    // Runs after the write, so that the reloaded list can include the new project, and while the
    // overlay is still up.
    refresh();
    if (frame != nullptr)
        frame->hideActivityIndicator();
    if (saved)
        return;
    // The frame's own reason is preferred; without a frame or a reason, the message names the
    // project instead.
    const auto reason = frame != nullptr ? frame->getLastProjectFailure() : juce::String();
    tellUser("Project Not Saved", reason.isNotEmpty() ? reason
                                                      : "The project \"" + fileToSave.getFileNameWithoutExtension()
                                                            + "\" could not be saved.");
}

void PresetManagerCategory::tellUser(const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, title, message);
}
