/*
 * Gives the frame's actions their command IDs, default keys and menu items, and carries them out.
 * registerCommands has the command manager read the list of commands and their details; after that
 * a key press or menu choice goes to the manager, which asks getCommandInfo whether the command is
 * active and then calls perform. Much of the work is passed on to the frame or its document, while
 * the pen gesture, the preset folder and the default settings are handled here. Whether a command
 * is active is worked out from the frame at each query, not stored.
 */
#include "FrameCommands.h"
#include "GenericAppComponent.h"
#include "GenericAppDocument.h"

#include "core/SxApplicationFolder.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"
#include "platform/DesktopOpener.h"
#include "platform/KnownFolders.h"
#include "ui/kit/SxTool.h"

namespace
{
    // getAllCommands hands out this table, and the manager registers nothing else for this target.
    // A new command needs an entry here, a case in getCommandInfo for its name and state, and a
    // case in perform; without the entry its menu item is left out and its default key does
    // nothing.
    const juce::CommandID frameCommandOrder[] = {
        FrameCommands::getPhotoCommand,
        FrameCommands::openProjectCommand,
        FrameCommands::savePresetCommand,
        FrameCommands::savePhotoCommand,
        FrameCommands::saveProjectCommand,
        FrameCommands::newProjectCommand,
        FrameCommands::preferencesCommand,
        FrameCommands::printCommand,
        FrameCommands::undoCommand,
        FrameCommands::redoCommand,
        FrameCommands::cutCommand,
        FrameCommands::copyCommand,
        FrameCommands::pasteCommand,
        FrameCommands::pasteAndMatchStyleCommand,
        FrameCommands::deleteCommand,
        FrameCommands::selectAllCommand,
        FrameCommands::zoomInCommand,
        FrameCommands::zoomOutCommand,
        FrameCommands::fitInWindowCommand,
        FrameCommands::actualSizeCommand,
        FrameCommands::hidePanelsCommand,
        FrameCommands::aboutCommand,
        FrameCommands::productInfoCommand,
        FrameCommands::productTipsCommand,
        FrameCommands::secondProductTipsCommand,
        FrameCommands::publisherProductsCommand,
        FrameCommands::checkForUpdatesCommand,
        FrameCommands::revealPresetFolderCommand,
        FrameCommands::defineDefaultSettingsCommand,
        FrameCommands::resetDefaultSettingsCommand,
        FrameCommands::penGestureCommand,
    };

    // commandModifier is Ctrl on Windows and Linux and the Command key on macOS, so one set of key
    // assignments serves them all.
    constexpr int ctrl = juce::ModifierKeys::commandModifier;
    constexpr int ctrlShift = juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier;
    constexpr int ctrlShiftAlt =
        juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier;
}

// --- Command registration ---

FrameCommands::FrameCommands(GenericAppComponent& owner)
    : frame(owner), manager(std::make_unique<juce::ApplicationCommandManager>())
{
}

FrameCommands::~FrameCommands()
{
    // The menu model stops watching before the manager goes with the members.
    setApplicationCommandManagerToWatch(nullptr);
}

// Registering calls back into getAllCommands and getCommandInfo, and the latter reads the frame's
// image, layout, hand-off and profile, so these must be usable before this is called. The default
// keys set there enter the manager's key mappings at this point.
void FrameCommands::registerCommands()
{
    manager->registerAllCommandsForTarget(this);
    // The application's own "Quit"; without a running application (a frame
    // made on its own) the File menu simply has no Quit item.
    if (auto* application = juce::JUCEApplication::getInstance())
        manager->registerAllCommandsForTarget(application);
    // Keys and menus reach these commands first; what they do not know goes
    // to the frame's parents and finally to the application.
    manager->setFirstCommandTarget(this);
    setApplicationCommandManagerToWatch(manager.get());
}

juce::ApplicationCommandTarget* FrameCommands::getNextCommandTarget()
{
    // The search starts at the frame's parent, so the frame itself is not considered. When it
    // finds nothing, JUCE turns to the application object.
    return frame.findParentComponentOfClass<juce::ApplicationCommandTarget>();
}

void FrameCommands::getAllCommands(juce::Array<juce::CommandID>& commands)
{
    commands.addArray(frameCommandOrder, (int) std::size(frameCommandOrder));
}

// Runs at registration and again when JUCE needs a command's state, such as when a menu is built
// or a key press is about to be carried out. It therefore reads the frame's present state and must
// stay quick and free of side effects.
void FrameCommands::getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    const bool photoShown = frame.getWorkingImage() != nullptr;
    const auto& layout = frame.getLayout();
    const bool enabled = layout.areControlsEnabled();
    const bool host = frame.isHost(HostKind::anyHost);
    // Zooming stays possible while a modal tool is open, even when the other controls are
    // disabled.
    const bool zoomable = layout.areControlsEnabled() || layout.isModalToolOpen();

    // setInfo comes first because it overwrites the flags with 0, which would wipe the disabled
    // mark that setActive leaves there.
    auto set = [&result](const juce::String& name, const juce::String& description, bool active) {
        result.setInfo(name, description, "General", 0);
        result.setActive(active);
    };

    switch (commandID)
    {
        // Inactive in a host, and also while a photo is shown with the controls disabled. With no
        // photo, disabled controls and no host, the bracket is false && true, so its negation is
        // true and the command is active: a first photo can still be chosen.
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
            // The first match wins, so an exchange host gets the "Host" wording even if a named
            // host would match as well. The host branches change only the description; the last
            // one also changes the name. Unlike Get Photo, the command is not switched off in a
            // host, where it leads the user back.
            if (frame.getHandOff().isExchangeHost())
                description = "Save your changes and go back to Host.";
            else if (frame.isHost(HostKind::lightroom))
                description = "Save your changes and go back to Lightroom.";
            else if (frame.isHost(HostKind::aperture))
                description = "Save your changes and go back to Aperture.";
            else if (frame.isHost(HostKind::photos))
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
            set("About " + frame.getProfile().productName, {}, true);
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
        // The test is Get Photo's without the host condition, so the gesture stays active in a
        // host. It has no default key, and getMenuForIndex adds no item for it.
        case penGestureCommand:
            set("Pen Gesture", {}, ! (photoShown && ! enabled));
            break;
        default:
            break;
    }
}

// True tells JUCE that the command is dealt with; false lets it go on to the next target. A call
// through the manager has already been checked against getCommandInfo and does not get here for an
// inactive command, so the cases do not repeat those tests.
bool FrameCommands::perform(const juce::ApplicationCommandTarget::InvocationInfo& info)
{
    // Null when the frame has no canvas or its canvas is another kind of component. The zoom cases
    // then do nothing but still return true, so the command is not offered to another target.
    auto* document = frame.getCanvas().getDocument();
    switch (info.commandID)
    {
        case getPhotoCommand: frame.choosePhoto(); return true;
        case openProjectCommand: frame.chooseProjectToOpen(); return true;
        case savePresetCommand: frame.showSavePresetDialog(); return true;
        case savePhotoCommand: frame.saveImage(); return true;
        case saveProjectCommand: frame.saveProject(); return true;
        case newProjectCommand: frame.newProject(); return true;
        case preferencesCommand: frame.showPreferences(); return true;
        case undoCommand: frame.undo(); return true;
        case redoCommand: frame.redo(); return true;
        case selectAllCommand: frame.selectAll(); return true;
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
                frame.toggleHidePanels();
            return true;
        case aboutCommand: frame.getDialogs().showAboutBox(); return true;
        case productInfoCommand: frame.openProductInfoPage(); return true;
        case productTipsCommand: frame.showProductTips(); return true;
        case secondProductTipsCommand: frame.showSecondProductTips(); return true;
        case publisherProductsCommand: frame.openPublisherProductsPage(); return true;
        case revealPresetFolderCommand: revealPresetFolder(); return true;
        case defineDefaultSettingsCommand: frame.defineCurrentSettingsAsDefaults(); return true;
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

juce::StringArray FrameCommands::getMenuBarNames() { return { "File", "Edit", "Window", "Help" }; }

// The index follows getMenuBarNames: 0 is File, 1 Edit, 2 Window and 3 Help, so the two must be
// changed together. Another index gives an empty menu. The menu is built afresh on each call, with
// optional items chosen by the frame's profile and its use of the layers panel.
juce::PopupMenu FrameCommands::getMenuForIndex(int topLevelMenuIndex, const juce::String&)
{
    juce::PopupMenu menu;
    auto* commandManager = manager.get();

    // Items of commands nobody registered (the framework's standard edit
    // commands) are left out by the menu itself; a separator never follows
    // another one.
    auto add = [&menu, commandManager](juce::CommandID id) { menu.addCommandItem(commandManager, id); };
    switch (topLevelMenuIndex)
    {
        case 0:
            add(getPhotoCommand);
            add(savePhotoCommand);
            menu.addSeparator();
            // With neither projects nor New Project, nothing is added between the separators
            // before and after this part, and the two show up as one.
            if (frame.getProfile().supportsProjects)
            {
                add(openProjectCommand);
                add(saveProjectCommand);
            }
            if (frame.getProfile().supportsNewProject)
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
            if (frame.usesLayersPanel())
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
            if (frame.usesLayersPanel() || frame.getProfile().offersRevealPresetFolder)
            {
                add(revealPresetFolderCommand);
                menu.addSeparator();
            }
            if (frame.getProfile().offersDefaultSettingsCommands)
            {
                add(defineDefaultSettingsCommand);
                add(resetDefaultSettingsCommand);
                menu.addSeparator();
            }
            add(productInfoCommand);
            if (frame.getProfile().hasProductTips)
                add(productTipsCommand);
            if (frame.getProfile().offersSecondProductTips)
                add(secondProductTipsCommand);
            add(publisherProductsCommand);
            break;
        default:
            break;
    }
    return menu;
}

void FrameCommands::menuItemSelected(int, int)
{
    // The commands run through the command manager. After a choice the
    // framework deletes the menu's window while it is still shown (it hides
    // it first only when the menu is dismissed without a choice), and under
    // X without a compositor the window below is then not drawn again: the
    // menu's picture would stay until something repaints there.
    if (auto* window = frame.getTopLevelComponent())
        window->repaint();
}

// --- What the commands do ---

void FrameCommands::toggleHidePanels()
{
    // The strip is looked up by its component name, while the frame supplies the effect panel
    // directly. A missing one counts as hidden.
    auto* strip = findChildByName(frame, "presetControlComponent");
    auto* panel = frame.getEffectControlComponent();
    // Hidden here means moved out of the frame, not made invisible. In a frame 800 high, a strip
    // with its top at 650 counts as shown and one at 800 as hidden; the panel is judged the same
    // way by its left edge and the frame's width.
    const bool stripShown = strip != nullptr && strip->getY() < frame.getHeight();
    const bool panelShown = panel != nullptr && panel->getX() < frame.getWidth();

    // Temporary buttons, used for the one call only.
    auto clickStrip = [strip](const char* name) {
        // A strip that is null or not a button listener makes the cast null, and the click is
        // dropped. The button carries the text as both its name and its component ID, so the
        // listener can go by either.
        if (auto* listener = dynamic_cast<juce::Button::Listener*>(strip))
        {
            juce::TextButton button(name);
            button.setComponentID(name);
            listener->buttonClicked(&button);
        }
    };
    auto clickFrame = [this](const char* name) {
        if (auto* button = dynamic_cast<juce::Button*>(findChildByName(frame, name)))
            frame.controlChanged(button);
    };

    // Both are brought back only when both are hidden; otherwise whatever is shown gets hidden.
    // With the strip shown and the panel hidden, the first call hides the strip and the next one
    // asks for both.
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

// Searches depth first: a child is compared, then its whole subtree, before the next child. A
// match deep inside the first child thus wins over a direct second child of the same name, so the
// names looked up need to be unique. The parent itself is not compared, and null means no match.
juce::Component* FrameCommands::findChildByName(juce::Component& parent, const juce::String& name)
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

void FrameCommands::passPenGestureToSelectedLayer()
{
    auto* layerStack = frame.getLayerStack();
    if (layerStack == nullptr)
        return;
    if (auto* layer = layerStack->getSelectedLayer())
        layer->penGesture();
}

juce::File FrameCommands::getPresetRootFolder()
{
    // The product name becomes a folder name. getChildFile follows ".." and takes an absolute path
    // as it stands, so a name that is not a plain file name could lead outside the application
    // data folder; an empty File is returned instead.
    const auto productName = frame.getProfile().productName;
    if (! isPlainFileName(productName))
        return {};
    return KnownFolders::applicationData().getChildFile(productName).getChildFile("EffectPresets");
}

bool FrameCommands::revealPresetFolder()
{
    // The folder is opened only if it exists already; it is not created here. An empty File means
    // the product name was refused.
    const auto folder = getPresetRootFolder();
    if (folder == juce::File() || ! folder.isDirectory())
        return false;
    return DesktopOpener::open(folder.getFullPathName());
}

void FrameCommands::resetDefaultSettings()
{
    // The defaults sit under the same key in two stores, and either store may be absent. Clearing
    // just one would leave the value in the other. Only the stored values go; the open layers are
    // not touched.
    if (auto* settings = frame.getMainSettings())
    {
        settings->removeValue("startupLayerSettings");
        settings->saveIfNeeded();
    }
    if (auto* defaultLayerSettings = frame.getSettings().getDefaultLayerSettings())
    {
        defaultLayerSettings->removeValue("startupLayerSettings");
        defaultLayerSettings->save();
    }
}

void FrameCommands::selectAll()
{
    auto* document = frame.getCanvas().getDocument();
    // An image width of 0 or less is treated as no image. A preview being rendered or an open
    // modal component also blocks the command, so the key press below cannot reach a tool at those
    // times.
    if (document == nullptr || document->getImageSize().x <= 0 || frame.isPreviewRendering()
        || juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0)
        return;

    // Selecting is left to the tool: it gets the key press a user would make, Ctrl+A with the text
    // character 'a', and decides what that selects. With no tool, or an inactive one, nothing
    // happens.
    auto* tool = document->getCurrentTool();
    if (tool != nullptr && tool->isActive())
        tool->keyPressed(juce::KeyPress('a', juce::ModifierKeys::commandModifier, 'a'));
}

void FrameCommands::discardTextList() { frame.getTextList(); }

// --- Addresses ---

bool FrameCommands::openMailLink(const juce::String& link)
{
    // Program-made links only; addresses from outside go through
    // openNoticePage, which takes web addresses alone.
    if (! link.startsWith("mailto:") || link.containsAnyOf(" \t\r\n\"'<>\\`"))
        return false;
    // The address is the text between "mailto:" and the first "?", which cuts off a subject or
    // other fields; without a "?" all the rest counts. Escapes are decoded for the message only,
    // and the link itself is passed on undecoded.
    const auto address = juce::URL::removeEscapeChars(link.fromFirstOccurrenceOf("mailto:", false, false)
                                                           .upToFirstOccurrenceOf("?", false, false));
    return openLinkOrTellUser(link, "Mail Unavailable", "No mail program could be opened. The address is:", address);
}

void FrameCommands::openPublisherProductsPage()
{
    frame.openNoticePage(FrameLayout::getPublisherProductsAddress());
}
