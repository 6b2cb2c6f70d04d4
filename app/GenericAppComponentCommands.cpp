#include "GenericAppComponent.h"
#include "GenericAppDocument.h"

#include "core/SxApplicationFolder.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "platform/DesktopOpener.h"
#include "platform/KnownFolders.h"
#include "tools/SxTool.h"

namespace
{
    // Removes everything inside folder without following links: a link is
    // removed itself, never what it points at.
    bool emptyFolderWithoutFollowingLinks(const juce::File& folder)
    {
        bool allRemoved = true;
        for (const auto& entry :
             juce::RangedDirectoryIterator(folder, false, "*", juce::File::findFiles | juce::File::findDirectories))
        {
            const auto& file = entry.getFile();
            if (file.isSymbolicLink() || ! file.isDirectory())
                allRemoved = file.deleteFile() && allRemoved;
        }
        for (const auto& entry : juce::RangedDirectoryIterator(folder, false, "*", juce::File::findDirectories))
        {
            const auto& file = entry.getFile();
            if (! file.isSymbolicLink())
                allRemoved = file.deleteRecursively(false) && allRemoved;
        }
        return allRemoved;
    }

    const juce::CommandID frameCommandOrder[] = {
        GenericAppComponent::getPhotoCommand,
        GenericAppComponent::openProjectCommand,
        GenericAppComponent::savePresetCommand,
        GenericAppComponent::savePhotoCommand,
        GenericAppComponent::saveProjectCommand,
        GenericAppComponent::newProjectCommand,
        GenericAppComponent::preferencesCommand,
        GenericAppComponent::printCommand,
        GenericAppComponent::undoCommand,
        GenericAppComponent::redoCommand,
        GenericAppComponent::cutCommand,
        GenericAppComponent::copyCommand,
        GenericAppComponent::pasteCommand,
        GenericAppComponent::pasteAndMatchStyleCommand,
        GenericAppComponent::deleteCommand,
        GenericAppComponent::selectAllCommand,
        GenericAppComponent::zoomInCommand,
        GenericAppComponent::zoomOutCommand,
        GenericAppComponent::fitInWindowCommand,
        GenericAppComponent::actualSizeCommand,
        GenericAppComponent::hidePanelsCommand,
        GenericAppComponent::aboutCommand,
        GenericAppComponent::productInfoCommand,
        GenericAppComponent::productTipsCommand,
        GenericAppComponent::secondProductTipsCommand,
        GenericAppComponent::publisherProductsCommand,
        GenericAppComponent::checkForUpdatesCommand,
        GenericAppComponent::revealPresetFolderCommand,
        GenericAppComponent::defineDefaultSettingsCommand,
        GenericAppComponent::resetDefaultSettingsCommand,
        GenericAppComponent::penGestureCommand,
    };

    constexpr int ctrl = juce::ModifierKeys::commandModifier;
    constexpr int ctrlShift = juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier;
    constexpr int ctrlShiftAlt =
        juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier;
}

// --- Command registration ---

void GenericAppComponent::registerFrameCommands()
{
    if (commandManager == nullptr)
        return;

    commandManager->registerAllCommandsForTarget(this);
    // The application's own "Quit"; without a running application (a frame
    // made on its own) the File menu simply has no Quit item.
    if (auto* application = juce::JUCEApplication::getInstance())
        commandManager->registerAllCommandsForTarget(application);
    // Keys and menus reach the frame first; what it does not know goes to
    // the next target and finally to the application.
    commandManager->setFirstCommandTarget(this);
    setApplicationCommandManagerToWatch(commandManager.get());
}

juce::ApplicationCommandTarget* GenericAppComponent::getNextCommandTarget() { return findFirstTargetParentComponent(); }

void GenericAppComponent::getAllCommands(juce::Array<juce::CommandID>& commands)
{
    commands.addArray(frameCommandOrder, (int) std::size(frameCommandOrder));
}

void GenericAppComponent::getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    const bool photoShown = getWorkingImage() != nullptr;
    const bool enabled = controlsEnabled;
    const bool host = isHost(HostKind::anyHost);
    const bool zoomable = controlsEnabled || modalToolOpen;

    auto set = [&result](const juce::String& name, const juce::String& description, bool active) {
        result.setInfo(name, description, "General", 0);
        result.setActive(active);
    };

    switch (commandID)
    {
        case getPhotoCommand:
            set("Get Photo...", {}, ! (photoShown && ! enabled) && ! host);
            result.addDefaultKeypress('o', ctrl);
            break;
        case openProjectCommand:
            set("Open Project", "Opens a Project File", ! host);
            break;
        case savePresetCommand:
            set("Save Preset", "Saves your current effect into a preset", enabled);
            result.addDefaultKeypress('s', ctrlShift);
            break;
        case savePhotoCommand:
        {
            juce::String name = "Apply to Photo...", description;
            if (isExchangeHost())
                description = "Save your changes and go back to Host.";
            else if (isHost(HostKind::lightroom))
                description = "Save your changes and go back to Lightroom.";
            else if (isHost(HostKind::aperture))
                description = "Save your changes and go back to Aperture.";
            else if (isHost(HostKind::photos))
                description = "Save your changes and go back to Photos.";
            else
            {
                name = "Save Photo...";
                description = "Saves your current photo";
            }
            set(name, description, enabled);
            result.addDefaultKeypress('s', ctrl);
            break;
        }
        case saveProjectCommand:
            set("Save Project", "Saves your current effect into a project", enabled && ! host);
            break;
        case newProjectCommand:
            set("New Project", "Start a new workspace", ! host);
            result.addDefaultKeypress('n', ctrl);
            break;
        case preferencesCommand:
            set("Preferences", "Preferences", true);
            break;
        case printCommand:
            set("Print", "Print", enabled);
            result.addDefaultKeypress('p', ctrl);
            break;
        case undoCommand:
            set("Undo", "This will revert your last change", enabled);
            result.addDefaultKeypress('z', ctrl);
            break;
        case redoCommand:
            set("Redo", "This will Apply your last change back", enabled);
            result.addDefaultKeypress('z', ctrlShift);
            break;
        case cutCommand:
            set("Cut", {}, enabled);
            result.addDefaultKeypress('x', ctrl);
            break;
        case copyCommand:
            set("Copy", {}, enabled);
            result.addDefaultKeypress('c', ctrl);
            break;
        case pasteCommand:
            set("Paste", {}, enabled);
            result.addDefaultKeypress('v', ctrl);
            break;
        case pasteAndMatchStyleCommand:
            set("Past and Match Style", {}, enabled);
            result.addDefaultKeypress('v', ctrlShiftAlt);
            break;
        case deleteCommand:
            set("Delete", {}, enabled);
            break;
        case selectAllCommand:
            set("Select All", "Selects All", enabled);
            result.addDefaultKeypress('a', ctrl);
            break;
        case zoomInCommand:
            set("Zoom In", {}, zoomable);
            result.addDefaultKeypress('=', ctrl);
            break;
        case zoomOutCommand:
            set("Zoom Out", {}, zoomable);
            result.addDefaultKeypress('-', ctrl);
            break;
        case fitInWindowCommand:
            set("Fit In Window", {}, zoomable);
            result.addDefaultKeypress('0', ctrl);
            break;
        case actualSizeCommand:
            set("Actual Size", {}, zoomable);
            result.addDefaultKeypress('1', ctrl);
            break;
        case hidePanelsCommand:
            set("Hide Panels", {}, true);
            result.addDefaultKeypress(juce::KeyPress::tabKey, 0);
            break;
        case aboutCommand:
            set("About " + getProductName(), {}, true);
            break;
        case productInfoCommand:
            set("Korvalin Info", {}, true);
            break;
        case productTipsCommand:
        case secondProductTipsCommand:
            set("Product Tips", {}, enabled);
            break;
        case publisherProductsCommand:
            set("Korvalin Products", {}, true);
            break;
        case checkForUpdatesCommand:
            set("Check for Updates", {}, true);
            break;
        case revealPresetFolderCommand:
            set("Reveal Preset Folder", {}, true);
            break;
        case defineDefaultSettingsCommand:
            set("Define Current Settings as Defaults", {}, enabled);
            break;
        case resetDefaultSettingsCommand:
            set("Reset Default Settings", {}, enabled);
            break;
        case penGestureCommand:
            set("Pen Gesture", {}, ! (photoShown && ! enabled));
            break;
        default:
            break;
    }
}

bool GenericAppComponent::perform(const juce::ApplicationCommandTarget::InvocationInfo& info)
{
    auto* document = getDocument();
    switch (info.commandID)
    {
        case getPhotoCommand: choosePhoto(); return true;
        case openProjectCommand: chooseProjectToOpen(); return true;
        case savePresetCommand: showSavePresetDialog(); return true;
        case savePhotoCommand: saveImage(); return true;
        case saveProjectCommand: saveProject(); return true;
        case newProjectCommand: newProject(); return true;
        case preferencesCommand: showPreferences(); return true;
        case undoCommand: undo(); return true;
        case redoCommand: redo(); return true;
        case selectAllCommand: selectAll(); return true;
        case zoomInCommand:
            if (document != nullptr)
                document->zoomIn();
            return true;
        case zoomOutCommand:
            if (document != nullptr)
                document->zoomOut();
            return true;
        case fitInWindowCommand:
            if (document != nullptr)
                document->fitInWindow(false);
            return true;
        case actualSizeCommand:
            if (document != nullptr)
                document->actualSize();
            return true;
        case hidePanelsCommand:
            // A Tab press belongs to the frame's key-state handling, which has
            // already acted on it (or refused it, with the controls disabled)
            // before the key mapping sees the press. The mapping keeps the key
            // so that the menu shows it and focus does not move on.
            if (info.invocationMethod != juce::ApplicationCommandTarget::InvocationInfo::fromKeyPress
                || ! info.keyPress.isKeyCode(juce::KeyPress::tabKey))
                toggleHidePanels();
            return true;
        case aboutCommand: showAboutBox(); return true;
        case productInfoCommand: openProductInfoPage(); return true;
        case productTipsCommand: showProductTips(); return true;
        case secondProductTipsCommand: showSecondProductTips(); return true;
        case publisherProductsCommand: openPublisherProductsPage(); return true;
        case revealPresetFolderCommand: revealPresetFolder(); return true;
        case defineDefaultSettingsCommand: defineCurrentSettingsAsDefaults(); return true;
        case resetDefaultSettingsCommand: resetDefaultSettings(); return true;
        case penGestureCommand: passPenGestureToSelectedLayer(); return true;
        case printCommand:
        case cutCommand:
        case copyCommand:
        case pasteCommand:
        case pasteAndMatchStyleCommand:
        case deleteCommand:
        case checkForUpdatesCommand:
            return true;
        default:
            return false;
    }
}

// --- Menus ---

juce::StringArray GenericAppComponent::getMenuBarNames() { return { "File", "Edit", "Window", "Help" }; }

juce::PopupMenu GenericAppComponent::getMenuForIndex(int topLevelMenuIndex, const juce::String&)
{
    juce::PopupMenu menu;
    auto* manager = commandManager.get();
    if (manager == nullptr)
        return menu;

    // Items of commands nobody registered (the framework's standard edit
    // commands) are left out by the menu itself; a separator never follows
    // another one.
    auto add = [&menu, manager](juce::CommandID id) { menu.addCommandItem(manager, id); };
    switch (topLevelMenuIndex)
    {
        case 0:
            add(getPhotoCommand);
            add(savePhotoCommand);
            menu.addSeparator();
            if (supportsProjects())
            {
                add(openProjectCommand);
                add(saveProjectCommand);
            }
            if (supportsNewProject())
                add(newProjectCommand);
            menu.addSeparator();
            add(savePresetCommand);
            menu.addSeparator();
            add(preferencesCommand);
            menu.addSeparator();
            add(juce::StandardApplicationCommandIDs::quit);
            break;
        case 1:
            add(undoCommand);
            add(redoCommand);
            menu.addSeparator();
            add(juce::StandardApplicationCommandIDs::cut);
            add(juce::StandardApplicationCommandIDs::copy);
            add(juce::StandardApplicationCommandIDs::paste);
            if (usesLayersPanel())
                add(selectAllCommand);
            add(juce::StandardApplicationCommandIDs::deselectAll);
            break;
        case 2:
            add(zoomInCommand);
            add(zoomOutCommand);
            add(fitInWindowCommand);
            add(actualSizeCommand);
            menu.addSeparator();
            add(hidePanelsCommand);
            break;
        case 3:
            add(aboutCommand);
            menu.addSeparator();
            if (usesLayersPanel() || offersRevealPresetFolder())
            {
                add(revealPresetFolderCommand);
                menu.addSeparator();
            }
            if (offersDefaultSettingsCommands())
            {
                add(defineDefaultSettingsCommand);
                add(resetDefaultSettingsCommand);
                menu.addSeparator();
            }
            add(productInfoCommand);
            if (hasProductTips())
                add(productTipsCommand);
            if (offersSecondProductTips())
                add(secondProductTipsCommand);
            add(publisherProductsCommand);
            break;
        default:
            break;
    }
    return menu;
}

void GenericAppComponent::menuItemSelected(int, int)
{
    // The commands run through the command manager. After a choice the
    // framework deletes the menu's window while it is still shown (it hides
    // it first only when the menu is dismissed without a choice), and under
    // X without a compositor the window below is then not drawn again: the
    // menu's picture would stay until something repaints there.
    if (auto* window = getTopLevelComponent())
        window->repaint();
}

// --- What the commands do ---

void GenericAppComponent::toggleHidePanels()
{
    auto* strip = findChildByName(*this, "presetControlComponent");
    auto* panel = getEffectControlComponent();
    const bool stripShown = strip != nullptr && strip->getY() < getHeight();
    const bool panelShown = panel != nullptr && panel->getX() < getWidth();

    // Temporary buttons, used for the one call only.
    auto clickStrip = [strip](const char* name) {
        if (auto* listener = dynamic_cast<juce::Button::Listener*>(strip))
        {
            juce::TextButton button(name);
            button.setComponentID(name);
            listener->buttonClicked(&button);
        }
    };
    auto clickFrame = [this](const char* name) {
        if (auto* button = dynamic_cast<juce::Button*>(findChildByName(*this, name)))
            controlChanged(button);
    };

    if (! stripShown && ! panelShown)
    {
        clickStrip("upArrowButton");
        clickFrame("leftArrowButton");
        return;
    }
    if (stripShown)
        clickStrip("presetArrowDownButton");
    if (panelShown)
        clickFrame("arrowRightButton");
}

juce::Component* GenericAppComponent::findChildByName(juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
    {
        if (child->getName() == name)
            return child;
        if (auto* found = findChildByName(*child, name))
            return found;
    }
    return nullptr;
}

void GenericAppComponent::passPenGestureToSelectedLayer()
{
    if (layerStack == nullptr)
        return;
    if (auto* layer = layerStack->getSelectedLayer())
        layer->penGesture();
}

juce::File GenericAppComponent::getPresetRootFolder()
{
    const auto productName = getProductName();
    if (! isPlainFileName(productName))
        return {};
    return KnownFolders::applicationData().getChildFile(productName).getChildFile("EffectPresets");
}

bool GenericAppComponent::revealPresetFolder()
{
    const auto folder = getPresetRootFolder();
    if (folder == juce::File() || ! folder.isDirectory())
        return false;
    return DesktopOpener::open(folder.getFullPathName());
}

void GenericAppComponent::resetDefaultSettings()
{
    if (auto* settings = getMainSettings())
    {
        settings->removeValue("startupLayerSettings");
        settings->saveIfNeeded();
    }
    if (defaultLayerSettings != nullptr)
    {
        defaultLayerSettings->removeValue("startupLayerSettings");
        defaultLayerSettings->save();
    }
}

// --- Addresses ---

juce::String GenericAppComponent::getSocialPageUrl() { return "https://www.facebook.com/korvalinsoftware"; }
juce::String GenericAppComponent::getNewsletterSignupUrl() { return "https://www.korvalin.com/newsletter"; }
juce::String GenericAppComponent::getSupportMailAddress() { return "support@korvalin.com"; }

juce::String GenericAppComponent::makeSupportMailLink(const juce::String& subject)
{
    // RFC 6068: everything but the unreserved characters is percent-encoded,
    // so blanks and ":" reach the mail program as the subject's own text.
    return "mailto:" + getSupportMailAddress() + "?subject=" + juce::URL::addEscapeChars(subject, true, false)
           + "&body=";
}

bool GenericAppComponent::openMailLink(const juce::String& link)
{
    // Program-made links only; addresses from outside go through
    // openNoticePage, which takes web addresses alone.
    if (! link.startsWith("mailto:") || link.containsAnyOf(" \t\r\n\"'<>\\`"))
        return false;
    return DesktopOpener::open(link);
}

// --- Commands, menus and application data ---

void GenericAppComponent::openPublisherProductsPage() { openNoticePage(getPublisherProductsAddress()); }

bool GenericAppComponent::clearApplicationData()
{
    const auto productName = getProductName();
    if (! isPlainFileName(productName))
        return false;

    const auto folder = KnownFolders::applicationData().getChildFile(productName);
    if (folder.isSymbolicLink() || ! folder.isDirectory())
        return false;
    return emptyFolderWithoutFollowingLinks(folder);
}

void GenericAppComponent::selectAll()
{
    auto* document = getDocument();
    if (document == nullptr || document->getImageSize().x <= 0 || photoWorkflow.previewRendering
        || juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
        return;

    auto* tool = document->getCurrentTool();
    if (tool != nullptr && tool->isActive())
        tool->keyPressed(juce::KeyPress('a', juce::ModifierKeys::commandModifier, 'a'));
}

void GenericAppComponent::discardTextList() { getTextList(); }
juce::StringArray GenericAppComponent::getTextList() { return {}; }
juce::ApplicationCommandManager* GenericAppComponent::getCommandManager() { return commandManager.get(); }
