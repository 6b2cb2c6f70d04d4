#pragma once

#include "GenericAppComponent.h"
#include "online/SxProShareController.h"
#include "online/SxProShareSendToAppController.h"

#include "ui/kit/SxPopoverComboBox.h"

#include <memory>

class SxCallOutBox;
class SxEmailSignupDialog;
class SxNewsletterSignupWorker;

// The layered frame: the frame the product derives from. It adds the save
// and share menu of the standalone save button, the open and save choice
// boxes of frames with projects, the final tooltips, project files among
// drops, and a post-initialise that runs 100 ms after the loop has started
// and creates the share controllers.
class GenericAppComponentLayers : public GenericAppComponent,
                                  public SxPopoverComboBoxCallback,
                                  public SxProShareDialogCallback,
                                  public SxSendToAppOwner
{
public:
    GenericAppComponentLayers();
    ~GenericAppComponentLayers() override;

    void postInitialise() override;
    void setupTooltips() override;
    bool openImageFile(const juce::File& file, bool refit) override;
    void selectAll() override;
    void controlChanged(juce::Component* control) override;
    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

    // --- Own operations ---
    bool warnsAboutUnsavedProject() const { return profile.warnsAboutUnsavedProject; }
    // Creates the share list (280 x 1640 at 0, 0), not added to the frame.
    virtual void createShareDialog();
    // Fills the share list and shows it in a call-out box at the component.
    virtual void showSaveMenu(juce::Component* clicked);
    // Adds the "Send To..." section alone when programs were found.
    virtual void appendSendToSection();
    // Called by share item 3; does nothing here.
    virtual void shareHookChosen() {}
    // Share item 11: the newsletter sign-up drop-down, unless one is open.
    virtual void showEmailSignupDialog();
    // The deferred project save: writes the project to projectPath on a
    // worker behind the busy overlay.
    virtual void writeProjectBehindOverlay();
    // A file chosen in the save dialog is written 75 ms later, by the timer.
    void writeChosenProject(const juce::File& target) override;

    // SxPopoverComboBoxCallback
    void itemSelected(SxPopoverComboBox* box, int index) override;
    void popoverDismissed(SxPopoverComboBox* box) override;

    // SxProShareDialogCallback
    void shareItemChosen(int itemId) override;
    void closeShareDialog() override;

    // SxSendToAppOwner
    juce::String getImageNameForSending() override;
    SxImageRgbaBytes* renderImageForSending() override;
    void showSendingIndicator() override;
    void hideSendingIndicator() override;

    // The support mail's subject: "Request For Service : " + product name +
    // "  Platform : " + the operating system's name + " " + platform note.
    juce::String makeSupportMailSubject() const;

    SxProShareController* getShareDialog() const noexcept { return shareDialog.get(); }
    SxProShareSendToAppController* getSendToAppController() const noexcept { return sendToAppController.get(); }
    SxCallOutBox* getShareCallOutBox() const noexcept { return shareCallOutBox.get(); }
    SxPopoverComboBox* getOpenChoiceBox() const noexcept { return openChoiceBox.get(); }
    SxEmailSignupDialog* getEmailSignupDialog() const noexcept;
    // Sends the sign-ups; made with the first dialog, kept until the frame goes.
    SxNewsletterSignupWorker* getNewsletterSignupWorker() const noexcept { return signupWorker.get(); }
    // The file a project save writes.
    juce::String projectPath;

    // The tooltips the layered frame gives, by component name.
    static const juce::StringPairArray& getFinalTooltips();

    // The share menu's deferred work: the generic post-initialise, the two
    // saves of the save choice and the project save behind the overlay.
    struct ShareCalls
    {
        DeferredCall postInitialise, saveImage, saveProjectFromMenu, saveProject;
    };
    ShareCalls& getShareCalls() noexcept { return shareCalls; }

protected:
    // Adds the "Send To..." heading and one item per found program.
    void addSendToItems();
    // Shows a choice pop-over of two rows at the component.
    void showChoicePopover(const juce::String& name, const juce::StringArray& rows, juce::Component* target);
    void askAboutUnsavedProject(const juce::File& file);
    // The generic post-initialise, run 100 ms after postInitialise.
    virtual void runPostInitialise();

private:
    std::unique_ptr<SxProShareController> shareDialog;
    std::unique_ptr<SxCallOutBox> shareCallOutBox;
    std::unique_ptr<SxProShareSendToAppController> sendToAppController;
    std::unique_ptr<SxPopoverComboBox> openChoiceBox;
    // Deletes itself when it closes.
    juce::Component::SafePointer<juce::Component> emailSignupDialog;
    std::unique_ptr<SxNewsletterSignupWorker> signupWorker;

    // Last, so that they stop before anything their handlers use goes.
    ShareCalls shareCalls;
};
