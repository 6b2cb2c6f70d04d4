#pragma once

#include "core/DeferredCall.h"
#include "online/SxProShareController.h"
#include "online/SxProShareSendToAppController.h"

#include "ui/kit/SxPopoverComboBox.h"

#include <memory>

class SxCallOutBox;
class SxEmailSignupDialog;
class SxNewsletterSignupWorker;
class TessarynAppComponent;

// The product frame's save and share menu: the share list the standalone
// save button shows in a call-out box (save, social and "Send To..."
// sections), the sending of the image to the publisher's other programs, the
// newsletter sign-up dialog, and the open and save choice pop-overs. Its
// deferred calls stop when it goes.
class FrameShareMenu : public SxPopoverComboBoxCallback,
                       public SxProShareDialogCallback,
                       public SxSendToAppOwner
{
public:
    explicit FrameShareMenu(TessarynAppComponent& frame);
    ~FrameShareMenu() override;

    FrameShareMenu(const FrameShareMenu&) = delete;
    FrameShareMenu& operator=(const FrameShareMenu&) = delete;

    // The frame's post-initialise: starts the generic one 100 ms later and
    // creates the send-to controller (its program search starts at once)
    // and the share list.
    void postInitialise();
    // Creates the share list (280 x 1640 at 0, 0), not added to the frame.
    void createShareDialog();
    // Fills the share list and shows it in a call-out box at the component.
    void showSaveMenu(juce::Component* clicked);
    // Adds the "Send To..." section alone when programs were found.
    void appendSendToSection() { addSendToItems(); }
    // Share item 11: the newsletter sign-up drop-down, unless one is open.
    void showEmailSignupDialog();
    // Whether the control is the share call-out box (a click outside it
    // dismissed it).
    bool isShareCallOutBox(const juce::Component* control) const noexcept;
    // The open button's choice of "Open Image" or "Open Project", at the
    // button.
    void showOpenChoice(juce::Component* openButton);

    // SxPopoverComboBoxCallback
    void itemSelected(SxPopoverComboBox* box, int index) override;
    void popoverDismissed(SxPopoverComboBox* box) override;

    // SxProShareDialogCallback
    void shareItemChosen(int itemId) override;
    void closeShareDialog() override;

    // SxSendToAppOwner
    juce::String getImageNameForSending() override;
    SxImageRgbaBytes* renderImageForSending() override;
    juce::String describeRenderFailureForSending() override;
    juce::Point<float> getResolutionForSending() override;
    void showSendingIndicator() override;
    void hideSendingIndicator() override;

    // The publisher's addresses the menu opens (its products page is
    // FrameLayout::getPublisherProductsAddress).
    static juce::String getSocialPageUrl();
    static juce::String getNewsletterSignupUrl();
    static juce::String getSupportMailAddress();
    // The support mail link: "mailto:" + address + "?subject=" + the
    // percent-encoded subject + "&body=" (empty).
    static juce::String makeSupportMailLink(const juce::String& subject);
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

    // The deferred work: the generic post-initialise, the two saves of the
    // save choice and the project save behind the overlay.
    struct Calls
    {
        DeferredCall postInitialise, saveImage, saveProjectFromMenu, saveProject;
    };
    Calls& getCalls() noexcept { return calls; }

private:
    // Adds the "Send To..." heading and one item per found program.
    void addSendToItems();
    // What a chosen share item does, once the list is closed.
    void runShareItem(int itemId);
    // Sends to the program of the item; a send that fails says why in the
    // frame's alert, as a failed save does.
    void sendToProgram(int itemId);
    // Shows a choice pop-over of two rows at the component.
    void showChoicePopover(const juce::String& name, const juce::StringArray& rows, juce::Component* target);

    TessarynAppComponent& frame;
    std::unique_ptr<SxProShareController> shareDialog;
    std::unique_ptr<SxCallOutBox> shareCallOutBox;
    std::unique_ptr<SxProShareSendToAppController> sendToAppController;
    std::unique_ptr<SxPopoverComboBox> openChoiceBox;
    // Deletes itself when it closes.
    juce::Component::SafePointer<juce::Component> emailSignupDialog;
    std::unique_ptr<SxNewsletterSignupWorker> signupWorker;

    // Last, so that they stop before anything their handlers use goes.
    Calls calls;
};
