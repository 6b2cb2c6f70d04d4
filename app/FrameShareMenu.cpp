/*
 * Runs the save and share menu, the open choice pop-over, the newsletter sign-up dialog and the
 * sending of a picture to other programs. A chosen row comes back as an item id, which is handled
 * one turn later: the menu closes, then the id selects a call on the frame. The menu's list is
 * owned here and lent to a call-out box that lives only while the menu is open. Components that
 * may be running their own handlers are hidden at once and deleted on a later turn.
 */
#include "FrameShareMenu.h"

#include "TessarynAppComponent.h"

#include "core/SxSystemInfo.h"
#include "online/SxEmailSignupDialog.h"
#include "online/SxNewsletterSignupWorker.h"
#include "ui/kit/SxCallOutBox.h"
#include "ui/kit/SxInterfaceArt.h"

namespace
{
    constexpr int shareMenuWidth = 280;
    constexpr int shareMenuMaxHeight = 450;
    // Rows for other programs use the ids from 100 up, clear of the menu's own small ids;
    // runShareItem accepts 100 to 199 as such rows.
    constexpr int firstSendToItem = 100;
    constexpr int lastSendToItem = 199;

    // The pictures of the menu's own items.
    const char* const shareSaveArt = "share_save";
    const char* const sharePresetArt = "share_preset";
    const char* const shareFollowArt = "share_follow";
    const char* const shareNewsletterArt = "share_newsletter";
    const char* const shareSupportArt = "share_support";

    // The name given to a pop-over is how itemSelected tells which question was answered.
    const char* const openChoiceName = "openProjectImageComboBox";
    const char* const saveChoiceName = "saveProjectImageComboBox";

    // Deletes a component on a later turn of the message loop: the callers
    // may be inside one of its own handlers.
    template <typename ComponentType>
    void deleteLater(std::unique_ptr<ComponentType> component)
    {
        if (component == nullptr)
            return;
        component->setVisible(false);
        // The SafePointer turns null if something else deletes the component first, and deleting
        // null does nothing, so it cannot be deleted twice.
        juce::Component::SafePointer<juce::Component> safe(component.release());
        juce::MessageManager::callAsync([safe] { delete safe.getComponent(); });
    }
}

FrameShareMenu::FrameShareMenu(TessarynAppComponent& owner)
    : frame(owner),
      calls { DeferredCall { [this] { frame.runPostInitialise(); } }, DeferredCall { [this] { frame.saveImage(); } },
              DeferredCall { [this] { frame.saveProject(); } },
              DeferredCall { [this] { frame.writeProjectBehindOverlay(); } } }
{
}

FrameShareMenu::~FrameShareMenu()
{
    // The box goes before the list it shows, and leaves the frame's modal state before it is
    // destroyed.
    if (shareCallOutBox != nullptr)
    {
        frame.exitPanelModalState(shareCallOutBox.get());
        shareCallOutBox.reset();
    }
    openChoiceBox.reset();
    // A sign-up dialog still open goes with the frame.
    delete emailSignupDialog.getComponent();
    // Released after the dialog, which was given a plain pointer to this worker.
    signupWorker.reset();
    shareDialog.reset();
    sendToAppController.reset();
}

void FrameShareMenu::postInitialise()
{
    // The frame's own step is started with a delay, while the controller and the list are made
    // right away. Both are created only when absent, so a second call keeps the existing ones.
    calls.postInitialise.start(100);
    if (sendToAppController == nullptr)
        sendToAppController = std::make_unique<SxProShareSendToAppController>(this);
    createShareDialog();
}

void FrameShareMenu::createShareDialog()
{
    if (shareDialog != nullptr)
        return;
    shareDialog = std::make_unique<SxProShareController>(this);
    shareDialog->setVisible(false);
    shareDialog->setBounds(0, 0, shareMenuWidth, 1640);
}

// --- Save and share menu ---

void FrameShareMenu::showSaveMenu(juce::Component* clicked)
{
    if (shareDialog == nullptr || clicked == nullptr)
        return;

    // The rows are added only while the list is not built. The number given with each row is the
    // id that runShareItem switches on, so the two places must change together; it does not depend
    // on the row's position.
    if (! shareDialog->isBuilt())
    {
        const auto saveIcon = sxGetInterfaceArt(shareSaveArt);
        shareDialog->buildShareList(clicked);
        shareDialog->addHeading("Save");
        shareDialog->addItem("Save", saveIcon, 0);
        if (frame.getProfile().supportsProjects)
            shareDialog->addItem("Save Project", saveIcon, 1);
        shareDialog->addItem("Save Preset", sxGetInterfaceArt(sharePresetArt), 2);
        shareDialog->addHeading("Social");
        shareDialog->addItem("Follow Us", sxGetInterfaceArt(shareFollowArt), 8);
        shareDialog->addItem("Newsletter Signup", sxGetInterfaceArt(shareNewsletterArt), 9);
        shareDialog->addItem("Email Support", sxGetInterfaceArt(shareSupportArt), 10);
        addSendToItems();
    }
    // Rows ending at 300 give a height of 300, rows ending at 600 are held to 450.
    shareDialog->setSize(shareMenuWidth, juce::jmin(shareMenuMaxHeight, shareDialog->getNextY()));
    shareDialog->setVisible(true);

    // With the box already open, only the list's size and visibility are refreshed; a second box
    // would put the same list in two places.
    if (shareCallOutBox != nullptr)
        return;

    // A component's bounds are relative to its parent, so they are converted from the parent's
    // space to the frame's.
    const auto target = frame.getLocalArea(clicked->getParentComponent(), clicked->getBounds());
    shareCallOutBox = std::make_unique<SxCallOutBox>(shareDialog.get(), target, &frame, false);
    shareCallOutBox->dismissListener = &frame;
    frame.enterPanelModalState(shareCallOutBox.get(), false);
    shareDialog->grabKeyboardFocus();
}

void FrameShareMenu::addSendToItems()
{
    if (sendToAppController == nullptr || shareDialog == nullptr)
        return;
    const auto& programs = sendToAppController->getFoundPrograms();
    // Returns before the heading is added, so that it never stands without rows under it.
    if (programs.isEmpty())
        return;

    shareDialog->addHeading("Send To...");
    for (int index = 0; index < programs.size(); ++index)
        shareDialog->addItem(programs[index].getFileNameWithoutExtension(),
                             sendToAppController->getAppIcon(programs[index]), firstSendToItem + index);
}

bool FrameShareMenu::isShareCallOutBox(const juce::Component* control) const noexcept
{
    return shareCallOutBox != nullptr && control == shareCallOutBox.get();
}

void FrameShareMenu::closeShareDialog()
{
    if (shareDialog != nullptr)
        shareDialog->resetShareList();

    if (shareCallOutBox != nullptr)
    {
        frame.exitPanelModalState(shareCallOutBox.get());
        // The list is taken out of the box first because it is kept for the next opening, while
        // the box is deleted.
        if (shareDialog != nullptr && shareDialog->getParentComponent() == shareCallOutBox.get())
            shareCallOutBox->removeChildComponent(shareDialog.get());
        // The move leaves shareCallOutBox null at once, so showSaveMenu can make a new box before
        // the old one is gone.
        deleteLater(std::move(shareCallOutBox));
    }
    else if (shareDialog != nullptr && shareDialog->getParentComponent() == &frame)
        frame.removeChildComponent(shareDialog.get());

    if (shareDialog != nullptr)
        shareDialog->setVisible(false);
}

juce::String FrameShareMenu::makeSupportMailSubject() const
{
    const auto note = sendToAppController != nullptr ? sendToAppController->getPlatformNote() : juce::String();
    return "Request For Service : " + frame.getProfile().productName + "  Platform : " + getSxOperatingSystemName() + " "
           + note;
}

void FrameShareMenu::shareItemChosen(int itemId)
{
    // Runs on the next turn of the loop, outside the list's click handler:
    // closing the list deletes the row that was clicked.
    juce::Component::SafePointer<TessarynAppComponent> safeFrame(&frame);
    juce::MessageManager::callAsync([safeFrame, itemId] {
        // Reached through the frame and not through this, which may no longer exist on that later
        // turn.
        if (auto* owner = safeFrame.getComponent())
            owner->getShareMenu().runShareItem(itemId);
    });
}

void FrameShareMenu::runShareItem(int itemId)
{
    // The menu closes before the action starts, so its modal state has ended when the action opens
    // a dialog of its own.
    frame.closeShareDialog();
    switch (itemId)
    {
        case 0: frame.saveImage(); break;
        case 1: frame.saveProject(); break;
        case 2: frame.showSavePresetDialog(); break;
        case 3: frame.shareHookChosen(); break;
        case 4: frame.openProductInfoPage(); break;
        case 5: frame.openPublisherProductsPage(); break;
        case 8: frame.openNoticePage(getSocialPageUrl()); break;
        case 9: frame.openNoticePage(getNewsletterSignupUrl()); break;
        case 10: frame.openMailLink(makeSupportMailLink(makeSupportMailSubject())); break;
        case 11: showEmailSignupDialog(); break;
        default:
            if (itemId >= firstSendToItem && itemId <= lastSendToItem)
                sendToProgram(itemId);
            break;
    }
}

// --- The publisher's addresses ---

juce::String FrameShareMenu::getSocialPageUrl() { return "https://www.facebook.com/korvalinsoftware"; }
juce::String FrameShareMenu::getNewsletterSignupUrl() { return "https://www.korvalin.com/newsletter"; }
juce::String FrameShareMenu::getSupportMailAddress() { return "support@korvalin.com"; }

juce::String FrameShareMenu::makeSupportMailLink(const juce::String& subject)
{
    // RFC 6068: everything but the unreserved characters is percent-encoded,
    // so blanks and ":" reach the mail program as the subject's own text.
    return "mailto:" + getSupportMailAddress() + "?subject=" + juce::URL::addEscapeChars(subject, true, false)
           + "&body=";
}

// --- Newsletter sign-up ---

SxEmailSignupDialog* FrameShareMenu::getEmailSignupDialog() const noexcept
{
    // The dialog is held as a plain component pointer that turns null when it is deleted, so the
    // cast gives null once it has closed.
    return dynamic_cast<SxEmailSignupDialog*>(emailSignupDialog.getComponent());
}

void FrameShareMenu::showEmailSignupDialog()
{
    // One dialog at a time: while it exists, a further request is ignored.
    if (emailSignupDialog != nullptr)
        return;
    // The worker is made on first use and kept, so later dialogs share it.
    if (signupWorker == nullptr)
        signupWorker = std::make_unique<SxNewsletterSignupWorker>();
    emailSignupDialog = new SxEmailSignupDialog(&frame, signupWorker.get());
}

// --- Sending to the publisher's other programs ---

juce::String FrameShareMenu::getImageNameForSending()
{
    const auto& workflow = frame.getPhotoWorkflow();
    // Without a photo or a path the name is empty. "/pics/beach.final.jpg" gives "beach.final", as
    // only the last extension is dropped.
    if (workflow.sourceImage == nullptr || workflow.imagePath.isEmpty())
        return {};
    return juce::File(workflow.imagePath).getFileNameWithoutExtension();
}

SxImageRgbaBytes* FrameShareMenu::renderImageForSending() { return frame.renderFullResolution(); }

juce::String FrameShareMenu::describeRenderFailureForSending()
{
    return frame.getPhotoWorkflow().describeFullSizeRenderFailure();
}

juce::Point<float> FrameShareMenu::getResolutionForSending()
{
    const auto& workflow = frame.getPhotoWorkflow();
    return { workflow.getResolutionX(), workflow.getResolutionY() };
}

void FrameShareMenu::sendToProgram(int itemId)
{
    // True from sendToApp means there is nothing to report. After a false, the alert appears only
    // if the controller gives a reason.
    if (sendToAppController == nullptr || sendToAppController->sendToApp(itemId))
        return;
    const auto reason = sendToAppController->getLastFailure();
    if (reason.isNotEmpty())
        frame.showImageFileProblem("Send Failed", reason);
}

void FrameShareMenu::showSendingIndicator() { frame.showActivityIndicator("Saving...", true, true); }

void FrameShareMenu::hideSendingIndicator() { frame.hideActivityIndicator(); }

// --- Choice pop-overs ---

void FrameShareMenu::showOpenChoice(juce::Component* openButton)
{
    // The order of the rows is relied on in itemSelected: index 0 is the image, anything else the
    // project.
    showChoicePopover(openChoiceName, { "Open Image", "Open Project" }, openButton);
}

void FrameShareMenu::showChoicePopover(const juce::String& name, const juce::StringArray& rows,
                                       juce::Component* target)
{
    // A box still open is given up first, so there is one choice pop-over at a time and its late
    // dismissal no longer matches openChoiceBox.
    deleteLater(std::move(openChoiceBox));
    openChoiceBox = std::make_unique<SxPopoverComboBox>(name, 100, 150, 1);
    openChoiceBox->setComponentID(name);
    openChoiceBox->callback = this;
    for (const auto& row : rows)
        openChoiceBox->addItem(row, 14.0f, juce::Colour(250, 250, 250));
    openChoiceBox->showPopover(target);
}

void FrameShareMenu::itemSelected(SxPopoverComboBox* box, int index)
{
    if (box == nullptr)
        return;
    const auto name = box->getName();
    if (name == openChoiceName)
    {
        if (index == 0)
            frame.choosePhoto();
        else
            frame.chooseProjectToOpen();
    }
    else if (name == saveChoiceName)
        (index == 0 ? calls.saveImage : calls.saveProjectFromMenu).start(100);

    // The box is calling this method, so it must outlive the call. Only the box owned here is
    // deleted; any other is left to its owner.
    if (box == openChoiceBox.get())
        deleteLater(std::move(openChoiceBox));
}

void FrameShareMenu::popoverDismissed(SxPopoverComboBox* box)
{
    // After a choice openChoiceBox is already null, so a dismissal that follows for the same box
    // does nothing.
    if (box != nullptr && box == openChoiceBox.get())
        deleteLater(std::move(openChoiceBox));
}
