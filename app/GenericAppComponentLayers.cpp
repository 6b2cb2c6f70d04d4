/*
 * Carries the open, save and share choices of the layered frame from a click to the operation
 * behind it. controlChanged opens either the share list in a call-out box or a two-row choice box,
 * and the pick comes back through shareItemChosen or itemSelected. Work that could destroy the
 * component being clicked is put off to a later turn of the message loop, by callAsync or by the
 * timers in shareCalls. The share list is kept between openings while its call-out box is made
 * anew, so postInitialise must have created the list before the save menu can appear.
 */
#include "GenericAppComponentLayers.h"

#include "core/SxSystemInfo.h"
#include "online/SxEmailSignupDialog.h"
#include "online/SxNewsletterSignupWorker.h"
#include "ui/kit/SxTool.h"
#include "ui/kit/SxCallOutBox.h"
#include "ui/panels/LayerController.h"

namespace
{
    constexpr int shareMenuWidth = 280;
    constexpr int shareMenuMaxHeight = 450;
    // Share item ids 100 to 199 stand for found programs, numbered in the order found: the third
    // one is 102. Fixed menu items must stay outside this range.
    constexpr int firstSendToItem = 100;
    constexpr int lastSendToItem = 199;

    // These names are also what itemSelected compares to tell which question a choice box was
    // asking.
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
        // Ownership passes from the unique_ptr to the queued call. If something else deletes the
        // component first, the safe pointer reads null and the delete does nothing.
        juce::Component::SafePointer<juce::Component> safe(component.release());
        juce::MessageManager::callAsync([safe] { delete safe.getComponent(); });
    }
}

// The handlers are matched to the fields of ShareCalls by position, so reordering that struct
// would swap them. The third, saveProjectFromMenu, starts the whole save with saveProject(), while
// the fourth, saveProject, writes to the path already chosen.
GenericAppComponentLayers::GenericAppComponentLayers()
    : shareCalls { DeferredCall { [this] { runPostInitialise(); } }, DeferredCall { [this] { saveImage(); } },
                   DeferredCall { [this] { saveProject(); } },
                   DeferredCall { [this] { writeProjectBehindOverlay(); } } }
{
}

GenericAppComponentLayers::~GenericAppComponentLayers()
{
    // The box leaves the modal state while it still exists, and it goes before shareDialog, the
    // component it shows.
    if (shareCallOutBox != nullptr)
    {
        exitPanelModalState(shareCallOutBox.get());
        shareCallOutBox.reset();
    }
    openChoiceBox.reset();
    // A sign-up dialog still open goes with the frame.
    delete emailSignupDialog.getComponent();
    // Goes after the dialog, which was given a plain pointer to this worker.
    signupWorker.reset();
    shareDialog.reset();
    sendToAppController.reset();
}

void GenericAppComponentLayers::postInitialise()
{
    // Only the generic post-initialise waits for the timer, which reaches it through
    // runPostInitialise. The two share controllers are made at once, and a second call keeps the
    // existing ones.
    shareCalls.postInitialise.start(100);
    if (sendToAppController == nullptr)
        sendToAppController = std::make_unique<SxProShareSendToAppController>(this);
    createShareDialog();
}

void GenericAppComponentLayers::createShareDialog()
{
    if (shareDialog != nullptr)
        return;
    shareDialog = std::make_unique<SxProShareController>(this);
    shareDialog->setVisible(false);
    // The height is provisional: showSaveMenu sets the real one from the rows before it shows the
    // list.
    shareDialog->setBounds(0, 0, shareMenuWidth, 1640);
}

// --- Tooltips ---

const juce::StringPairArray& GenericAppComponentLayers::getFinalTooltips()
{
    // Built once, on the first call, and shared from then on. The false makes key lookup
    // case-sensitive, so the keys must match the component names exactly.
    static const juce::StringPairArray tooltips = [] {
        juce::StringPairArray table(false);
        table.set("getPhotoButton", "Load a photo or project");
        table.set("savePhotoButton", "Save your image or project");
        table.set("cropButton", "Cut out an area of your image hiding the rest");
        table.set("zoomInButton", "Zoom in to examine small details : keyboard (+)");
        table.set("panTool", "Move your image within the app (spacebar)");
        table.set("zoomOutButton", "Zoom Out to view a larger proportion of your image : keyboard (-)");
        table.set("redoButton", "Redo the last edit that was undone");
        table.set("originalButton", "Hold down to view the original image for a quick comparison");
        table.set("infoButton", "Opens up the Product Tips dialog");
        table.set("productsButton", "Takes you to our website");
        table.set("leftArrowButton", "Click to hide/show layers and settings");
        return table;
    }();
    return tooltips;
}

void GenericAppComponentLayers::setupTooltips()
{
    const auto& tooltips = getFinalTooltips();
    for (const auto& name : tooltips.getAllKeys())
    {
        // The pan tool may sit in the tool strip rather than on the frame.
        juce::Component* component = findChildByName(*this, name);
        if (component == nullptr && name == "panTool")
            component = dynamic_cast<juce::Component*>(getPanButton());
        // A name with no component, or one whose component cannot carry a tooltip, gives null here
        // and is skipped.
        if (auto* client = dynamic_cast<juce::SettableTooltipClient*>(component))
            client->setTooltip(tooltips[name]);
    }
}

// --- Overrides of the frame ---

bool GenericAppComponentLayers::openImageFile(const juce::File& file, bool refit)
{
    auto* settings = getMainSettings();
    // Without settings, or without the key, the project counts as fresh and the file opens with no
    // question.
    const bool fresh = settings == nullptr || settings->getBoolValue("freshProject", true);
    if (fresh || ! warnsAboutUnsavedProject())
        return GenericAppComponent::openImageFile(file, refit);

    askAboutUnsavedProject(file);
    // False because nothing has been opened yet at this point; the question has been handed the
    // file and takes over from here.
    return false;
}

void GenericAppComponentLayers::askAboutUnsavedProject(const juce::File& file)
{
    askToSaveBeforeOpening(file, false);
}

void GenericAppComponentLayers::selectAll()
{
    // Frames with a layers panel select all its rows.
    if (usesLayersPanel())
    {
        if (layersPanel != nullptr)
            layersPanel->selectAllRows();
        // Returns even when the panel has not been created, so the generic selection never runs
        // for a frame that uses the panel.
        return;
    }
    GenericAppComponent::selectAll();
}

void GenericAppComponentLayers::runPostInitialise() { GenericAppComponent::postInitialise(); }

void GenericAppComponentLayers::writeProjectBehindOverlay()
{
    // Nothing is written before a save dialog has chosen the file.
    if (! juce::File::isAbsolutePath(projectPath))
        return;
    writeProjectBehindOverlayTo(juce::File(projectPath));
}

void GenericAppComponentLayers::writeChosenProject(const juce::File& target)
{
    // The path must be stored before the timer starts, because writeProjectBehindOverlay takes its
    // target from projectPath when the timer fires. Changing the path within those 75 ms would
    // redirect the write.
    projectPath = target.getFullPathName();
    shareCalls.saveProject.start(75);
}

SxEmailSignupDialog* GenericAppComponentLayers::getEmailSignupDialog() const noexcept
{
    // The safe pointer is held as a plain component and becomes null once the dialog has deleted
    // itself, so callers must expect null.
    return dynamic_cast<SxEmailSignupDialog*>(emailSignupDialog.getComponent());
}

void GenericAppComponentLayers::showEmailSignupDialog()
{
    if (emailSignupDialog != nullptr)
        return;
    // The worker outlives the dialog: a second dialog, opened after the first has closed, uses the
    // same one.
    if (signupWorker == nullptr)
        signupWorker = std::make_unique<SxNewsletterSignupWorker>();
    // Held by no owning pointer, since the dialog deletes itself on closing; the destructor
    // handles one that is still open.
    emailSignupDialog = new SxEmailSignupDialog(this, signupWorker.get());
}

void GenericAppComponentLayers::controlChanged(juce::Component* control)
{
    if (control == nullptr)
        return;

    // Tested by address before any name is looked at, because the box reports its dismissal
    // through this same callback.
    if (shareCallOutBox != nullptr && control == shareCallOutBox.get())
    {
        // The box was dismissed by a click outside it.
        closeShareDialog();
        return;
    }

    const auto name = control->getName();
    // Only the standalone program gets the choice box and the save menu. In a host, or for the
    // photo button of a frame without projects, the click falls through to the generic handling.
    const bool standalone = isHost(HostKind::none);
    if (name == "getPhotoButton" && supportsProjects() && standalone)
    {
        showChoicePopover(openChoiceName, { "Open Image", "Open Project" }, control);
        return;
    }
    if (name == "savePhotoButton" && standalone)
    {
        showSaveMenu(control);
        return;
    }
    if (name == "infoButton" && hasProductTips())
    {
        showProductTips();
        return;
    }
    GenericAppComponent::controlChanged(control);
}

// --- Drops ---

bool GenericAppComponentLayers::isInterestedInFileDrag(const juce::StringArray& files)
{
    if (isHost(HostKind::anyHost))
        return false;
    const auto extension = getProjectExtension();
    // One project file among several is enough to accept the drag; otherwise the generic test
    // decides.
    for (const auto& path : files)
        if (extension.isNotEmpty() && path.endsWithIgnoreCase(extension))
            return true;
    return GenericAppComponent::isInterestedInFileDrag(files);
}

void GenericAppComponentLayers::filesDropped(const juce::StringArray& files, int x, int y)
{
    // Only one path is used however many files are dropped, and an empty result means none of them
    // can be.
    const auto path = firstDroppablePath(files);
    if (path.isEmpty())
        return;

    const auto extension = getProjectExtension();
    // The comparison ignores case: with the extension "abc", "Trip.ABC" counts as a project.
    if (supportsProjects() && extension.isNotEmpty() && path.endsWithIgnoreCase("." + extension))
    {
        const juce::File project(path);
        if (project.existsAsFile())
            openProjectFile(project);
        // A project path that is not an existing file ends here too, so it is never passed on as
        // an image.
        return;
    }
    GenericAppComponent::filesDropped({ path }, x, y);
}

// --- Save and share menu ---

void GenericAppComponentLayers::showSaveMenu(juce::Component* clicked)
{
    if (shareDialog == nullptr || clicked == nullptr)
        return;

    // closeShareDialog resets the list, so the rows are normally made again at each opening. The
    // ids given here must agree with the switch in shareItemChosen.
    if (! shareDialog->isBuilt())
    {
        shareDialog->buildShareList(clicked);
        shareDialog->addHeading("Save");
        shareDialog->addItem("Save", {}, 0);
        if (supportsProjects())
            shareDialog->addItem("Save Project", {}, 1);
        shareDialog->addItem("Save Preset", {}, 2);
        shareDialog->addHeading("Social");
        shareDialog->addItem("Follow Us", {}, 8);
        shareDialog->addItem("Newsletter Signup", {}, 9);
        shareDialog->addItem("Email Support", {}, 10);
        addSendToItems();
    }
    // Fits the rows up to the limit: a next y of 300 gives a height of 300, while 700 gives 450.
    // This must follow the filling, which moves the next y.
    shareDialog->setSize(shareMenuWidth, juce::jmin(shareMenuMaxHeight, shareDialog->getNextY()));
    shareDialog->setVisible(true);

    // With the box already open the list has only been resized; a second box would replace the one
    // still in the modal state.
    if (shareCallOutBox != nullptr)
        return;

    // The button's bounds are relative to its own parent, so they are converted to the frame's
    // coordinates.
    const auto target = getLocalArea(clicked->getParentComponent(), clicked->getBounds());
    shareCallOutBox = std::make_unique<SxCallOutBox>(shareDialog.get(), target, this, false);
    // Dismissing the box comes back to controlChanged, which closes the share menu.
    shareCallOutBox->dismissListener = this;
    enterPanelModalState(shareCallOutBox.get(), false);
    shareDialog->grabKeyboardFocus();
}

void GenericAppComponentLayers::addSendToItems()
{
    if (sendToAppController == nullptr || shareDialog == nullptr)
        return;
    // Returning on an empty list also keeps the heading from standing alone.
    const auto& programs = sendToAppController->getFoundPrograms();
    if (programs.isEmpty())
        return;

    shareDialog->addHeading("Send To...");
    for (int index = 0; index < programs.size(); ++index)
        shareDialog->addItem(programs[index].getFileNameWithoutExtension(),
                             sendToAppController->getAppIcon(programs[index]), firstSendToItem + index);
}

void GenericAppComponentLayers::appendSendToSection() { addSendToItems(); }

void GenericAppComponentLayers::closeShareDialog()
{
    // Works with no box open as well, so it may be called at any time, and twice in a row.
    if (shareDialog != nullptr)
        shareDialog->resetShareList();

    if (shareCallOutBox != nullptr)
    {
        exitPanelModalState(shareCallOutBox.get());
        // The list is taken out of the box because the frame keeps it for the next opening while
        // the box is deleted.
        if (shareDialog != nullptr && shareDialog->getParentComponent() == shareCallOutBox.get())
            shareCallOutBox->removeChildComponent(shareDialog.get());
        // The move leaves shareCallOutBox null at once, so the menu can open a new box before the
        // old one is deleted.
        deleteLater(std::move(shareCallOutBox));
    }
    else if (shareDialog != nullptr && shareDialog->getParentComponent() == this)
        removeChildComponent(shareDialog.get());

    if (shareDialog != nullptr)
        shareDialog->setVisible(false);
}

juce::String GenericAppComponentLayers::makeSupportMailSubject() const
{
    const auto note = sendToAppController != nullptr ? sendToAppController->getPlatformNote() : juce::String();
    return "Request For Service : " + getProductName() + "  Platform : " + getSxOperatingSystemName() + " " + note;
}

void GenericAppComponentLayers::shareItemChosen(int itemId)
{
    // Runs on the next turn of the loop, outside the list's click handler:
    // closing the list deletes the row that was clicked.
    juce::Component::SafePointer<GenericAppComponentLayers> safeThis(this);
    juce::MessageManager::callAsync([safeThis, itemId] {
        auto* frame = safeThis.getComponent();
        // The frame may have been destroyed between the click and this call.
        if (frame == nullptr)
            return;
        // Closed first, so that the menu's modal state has ended before the chosen action opens
        // anything of its own.
        frame->closeShareDialog();
        switch (itemId)
        {
            case 0: frame->saveImage(); break;
            case 1: frame->saveProject(); break;
            case 2: frame->showSavePresetDialog(); break;
            case 3: frame->shareHookChosen(); break;
            case 4: frame->openProductInfoPage(); break;
            case 5: frame->openPublisherProductsPage(); break;
            case 8: frame->openNoticePage(getSocialPageUrl()); break;
            case 9: frame->openNoticePage(getNewsletterSignupUrl()); break;
            case 10: frame->openMailLink(makeSupportMailLink(frame->makeSupportMailSubject())); break;
            case 11: frame->showEmailSignupDialog(); break;
            default:
                // sendToApp receives the whole item id, such as 102, and not the program's index
                // 2.
                if (itemId >= firstSendToItem && itemId <= lastSendToItem && frame->sendToAppController != nullptr)
                    frame->sendToAppController->sendToApp(itemId);
                break;
        }
    });
}

// --- Choice pop-overs ---

void GenericAppComponentLayers::showChoicePopover(const juce::String& name, const juce::StringArray& rows,
                                                  juce::Component* target)
{
    // Leaves openChoiceBox null and the old box hidden, so at most one choice box is shown while
    // the old one waits to be deleted.
    deleteLater(std::move(openChoiceBox));
    openChoiceBox = std::make_unique<SxPopoverComboBox>(name, 100, 150, 1);
    openChoiceBox->setComponentID(name);
    openChoiceBox->callback = this;
    for (const auto& row : rows)
        openChoiceBox->addItem(row, 14.0f, juce::Colour(250, 250, 250));
    openChoiceBox->showPopover(target);
}

void GenericAppComponentLayers::itemSelected(SxPopoverComboBox* box, int index)
{
    if (box == nullptr)
        return;
    const auto name = box->getName();
    if (name == openChoiceName)
    {
        // Row 0 is the first text given to showChoicePopover, here "Open Image"; any other index
        // counts as the project row.
        if (index == 0)
            choosePhoto();
        else
            chooseProjectToOpen();
    }
    else if (name == saveChoiceName)
        (index == 0 ? shareCalls.saveImage : shareCalls.saveProjectFromMenu).start(100);

    // Only the box the frame still owns is let go; one that has been replaced in the meantime
    // already has its deletion queued.
    if (box == openChoiceBox.get())
        deleteLater(std::move(openChoiceBox));
}

void GenericAppComponentLayers::popoverDismissed(SxPopoverComboBox* box)
{
    // After a choice itemSelected has already emptied openChoiceBox, so a dismissal that follows
    // it does nothing.
    if (box != nullptr && box == openChoiceBox.get())
        deleteLater(std::move(openChoiceBox));
}
