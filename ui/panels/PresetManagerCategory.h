#pragma once

#include "ui/kit/SxNamingDialog.h"
#include "ui/panels/PresetManager.h"

// The preset strip whose tabs are preset categories: one tab for each folder
// inside "EffectPresets", and, when projects are enabled, a "Projects" tab in
// front whose thumbnails are saved projects. On "Projects" the save button
// asks for a project name and saves the open document there ("Replace
// Project?" when the name is taken); a click on a project opens it.
//
// The frame makes it instead of the plain strip when it uses preset
// categories, calls setProjectsEnabled once, then refresh.
class PresetManagerCategory : public PresetManager, public SxNamingDialogCallback
{
public:
    static constexpr int projectStepMs = 100;
    static constexpr const char* lastCategoryKey = "LastPresetCategory";
    static constexpr const char* projectsFolderName = "Projects";
    static constexpr const char* fallbackTabName = "User Presets";

    // The project file the pending save or open uses; one for the process.
    // It keeps its last value after the step.
    inline static juce::File pendingProjectFile;

    PresetManagerCategory();
    ~PresetManagerCategory() override;

    // --- Own operations, in slot order ---
    // Acts as a click on the first tab of that name; nothing for a name no
    // tab has.
    virtual void selectCategoryByName(const juce::String& name);
    virtual void setProjectsEnabled(bool shouldBeEnabled);

    bool areProjectsEnabled() const noexcept { return projectsEnabled; }
    // The category folders in tab order: with projects, "Projects" (made
    // when missing) first; the others by full path.
    juce::Array<juce::File> listCategoryFolders();
    // The answer of the "Replace Project?" box (1 for OK).
    void replaceProjectAnswered(int result);
    // The newest "Save Project" dialog, while it is shown.
    SxNamingDialog* getProjectNamingDialog() const noexcept { return namingDialog.getComponent(); }

    // A project save or open runs projectStepMs after it was asked for, so
    // that the activity overlay shows first.
    struct ProjectCalls
    {
        DeferredCall save, open;
    };
    ProjectCalls& getProjectCalls() noexcept { return projectCalls; }

    // --- PresetManager ---
    void selectEffectByName(const juce::String& effectName) override;
    // <application data>/<product>/EffectPresets/<current category>/.
    juce::File getEffectPresetFolder() override;
    juce::StringArray getTabNames() override;
    void refresh() override;
    void selectTab(int index) override;
    void buttonClicked(juce::Button* button) override;
    void presetClicked(const juce::File& file) override;
    void presetSegmentChanged(int index, PresetSegmentController* row, juce::Button* button) override;

    // --- SxNamingDialogCallback: the typed project name ---
    using SxNamingDialogCallback::nameChosen;
    void nameChosen(const juce::String& name, SxNamingDialog* dialog) override;

protected:
    PresetImageList* createPresetImageList() override;
    juce::String getScrollerParentBounds(bool applicationLook) const override;
    bool arrowsHaveHoverArt() const override { return true; }
    void buildGroupChoice(juce::Component& background) override;
    juce::StringArray getTabCaptions() override;

private:
    bool isShowingProjects();
    void showProjectNamingDialog();
    void startProjectSave();
    void saveProjectNow();
    void openProjectNow();
    void restoreLastCategory();
    void storeLastCategory(int index);
    static void tellUser(const juce::String& title, const juce::String& message);

    bool projectsEnabled = false;
    // What the waiting save and open use. A save and an open can wait at the
    // same time, and one must not take the other's file: a click on a project
    // just after Ok would otherwise be overwritten with the open document.
    juce::File fileToSave, fileToOpen;
    juce::Component::SafePointer<SxNamingDialog> namingDialog;
    // Dialogs still up when the strip goes; deleted with it.
    juce::Array<juce::Component::SafePointer<SxNamingDialog>> openDialogs;
    // Last, so that they stop before the rest goes.
    ProjectCalls projectCalls { DeferredCall { [this] { saveProjectNow(); } },
                                DeferredCall { [this] { openProjectNow(); } } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetManagerCategory)
};
