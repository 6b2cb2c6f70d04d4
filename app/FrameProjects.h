#pragma once

#include "core/SxSmartPtr.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class GenericAppComponent;
class SxImageRgbaBytes;
class SxPropertySet;
class StaticImageLayer;
struct ProjectContents;

// The frame's projects: the project file (the stack, the colour history and
// the photo as opened), reading one into the document, and the saves behind
// "Save Project" with the questions before opening over unsaved changes.
//
// The frame's hooks of these roads forward here; the bodies call the frame's
// hooks in turn, so a frame that overrides one (a chooser, the save, the
// write of a chosen file) is heard on every road.
class FrameProjects
{
public:
    explicit FrameProjects(GenericAppComponent& frame);
    ~FrameProjects();

    FrameProjects(const FrameProjects&) = delete;
    FrameProjects& operator=(const FrameProjects&) = delete;

    // --- The project file ---
    // The source image under "ORIG_IMAGE" (compressed form) and the
    // resolution as "doc_WidthDPI" and "doc_HeightDPI"; false, with no
    // "ORIG_IMAGE" in set, when there is no photo or it cannot be stored.
    bool writeOriginalToProject(SxPropertySet& set);
    // The source image and the resolution (72 where a value is missing or not
    // above 0) from set; false, with the frame unchanged, without a photo
    // that decodes.
    bool readOriginalFromProject(const SxPropertySet& set);
    // The stack, the colour history and the photo, with the stack's thumbnail,
    // through a temporary file beside the target; false, with any old file
    // untouched and getLastProjectFailure telling why, when anything fails.
    // Runs on the project save's worker.
    bool writeProjectFile(const juce::File& file);
    juce::String getLastProjectFailure() const { return lastProjectFailure; }

    // --- Opening ---
    // Asks "Save Project?" first while there are unsaved changes; true when
    // the project was read now.
    bool openProjectFile(const juce::File& file);
    void askToSaveBeforeOpening(const juce::File& file, bool beforeProject);
    // The answers to "Save Project?" (1 Yes, 2 No, 0 Cancel) before opening
    // the path as an image or, with beforeProject, as a project.
    void saveProjectQuestionAnswered(int answer, const juce::File& path, bool beforeProject);
    // Replaces the document by the project once the whole file has been read
    // and checked; false, with the document whole and the user told, when it
    // is not a readable project.
    bool readProjectFile(const juce::File& file);
    void chooseProjectToOpen();

    // --- Saving ---
    // "Save Project": in place on a project document, otherwise through the
    // "Save Project Location" dialog.
    void saveProject() { startProjectSave(false); }
    // The same; once the project is written, "NeedsToLoadImagePath" opens.
    void saveProjectThenOpenPending() { startProjectSave(true); }
    // "New Project" starts nothing here yet.
    void newProject() {}
    // The save's worker behind "Saving Project...", then its outcome: the
    // unsaved-changes flags and the pending open after a write, the alert
    // and nothing opened after a failure. True when the file was written.
    bool writeProjectBehindOverlayTo(const juce::File& target);
    // The chooser while it is open (for its callers' tests); null otherwise.
    juce::FileChooser* getProjectChooser() const noexcept { return projectChooser.get(); }

private:
    void startProjectSave(bool openPendingAfterSave);
    // "Replace Project?" for a name the dialog did not ask about.
    void askToReplaceProject(const juce::File& target);
    // A cancelled or failed save: nothing opens, the changes stay unsaved.
    void projectSaveAbandoned();
    // "NeedsToLoadImagePath" after a save: "newProject", a project or a photo.
    void openPendingFile(const juce::String& pending);
    // The steps of readProjectFile once the project has been checked.
    void takeProjectPhoto(const juce::File& file, ProjectContents& contents);
    StaticImageLayer* rebuildStackOver(SxOwned<SxImageRgbaBytes> working);
    void applyProjectSettings(SxPropertySet& settings, StaticImageLayer* base);
    // After a project's stack was loaded in a frame without the layers panel.
    void placeLoadedEffectOfGroup();

    GenericAppComponent& frame;
    std::unique_ptr<juce::FileChooser> projectChooser;
    bool openPendingAfterProjectSave = false;
    juce::String lastProjectFailure;
};
