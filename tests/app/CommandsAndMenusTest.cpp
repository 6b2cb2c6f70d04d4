/*
 * Checks the application commands of a frame end to end: what the menus list, what each command is
 * called and which keys it has, when it is enabled, and what happens when it runs. A test opens
 * the frame first, pretends a photo is shown where commands depend on one, and then fires commands
 * by key press or by direct invocation. Results are read back from the frame's recorded calls, the
 * document's zoom, panel positions, settings files or the recorded starts of the opener. Slides
 * and started openers finish later than the command that caused them, so those tests wait before
 * they look.
 */
#include "CommandsTestSupport.h"

#include "app/GenericAppDocument.h"
#include "layers/LayerManager.h"
#include "ui/kit/EaseComponentAnimator.h"
#include "ui/panels/PresetManager.h"

using namespace commands_test;

namespace
{
    // The menu's items as their texts, "sep" for a separator.
    juce::StringArray itemsOf(const juce::PopupMenu& menu)
    {
        // Only the top level is walked, because the iterator is not asked to recurse; a sub-menu
        // would appear as its own title.
        juce::StringArray items;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            items.add(it.getItem().isSeparator ? juce::String("sep") : it.getItem().text);
        return items;
    }

    // Joins all default keys with a space, so a command that gained a second key no longer matches
    // a single expected one. A command without keys gives an empty string, which is what "" means
    // in the command table below.
    juce::String keysOf(const juce::ApplicationCommandInfo& info)
    {
        juce::StringArray keys;
        for (const auto& key : info.defaultKeypresses)
            keys.add(key.getTextDescription());
        return keys.joinIntoString(" ");
    }

    // Expected keys go through the same JUCE description as the actual ones, so the table does not
    // depend on how JUCE spells a key or modifier.
    juce::String keyText(int code, int modifiers) { return juce::KeyPress(code, modifiers, 0).getTextDescription(); }
}

TEST_F(CommandsTest, ProductMenusShowTheirItemsAndOtherIndexesAreEmpty)
{
    open();
    auto* bar = dynamic_cast<juce::MenuBarComponent*>(window->getMenuBarComponent());
    ASSERT_NE(bar, nullptr);
    // Compares addresses: the bar must use this very command object, otherwise the menus asked for
    // directly below would not be the ones the user sees.
    EXPECT_EQ(bar->getModel(), &frame->getCommands());
    EXPECT_EQ(frame->getCommands().getMenuBarNames(), juce::StringArray({ "File", "Edit", "Window", "Help" }));

    struct Case
    {
        int index;
        juce::StringArray items;
    };
    // Indexes 4 and -1 lie just outside the four names and must give an empty menu. The Edit menu
    // of this plain frame ends with its separator, since "Select All" follows it only in the next
    // test's frame.
    const Case cases[] = {
        { 0, { "Get Photo...", "Save Photo...", "sep", "Save Preset", "sep", "Preferences", "sep", "Quit" } },
        { 1, { "Undo", "Redo", "sep" } },
        { 2, { "Zoom In", "Zoom Out", "Fit In Window", "Actual Size", "sep", "Hide Panels" } },
        { 3, { "About Tessaryn Art", "sep", "Reveal Preset Folder", "sep", "Korvalin Info", "Korvalin Products" } },
        { 4, {} },
        { -1, {} },
    };
    // Each menu is compared as one joined string, so a failure prints the whole menu and a changed
    // order fails as well as a missing item. An empty menu joins to an empty string.
    for (const auto& c : cases)
        EXPECT_EQ(itemsOf(frame->getCommands().getMenuForIndex(c.index, {})).joinIntoString("|"), c.items.joinIntoString("|"))
            << "menu " << c.index;
}

TEST_F(CommandsTest, FramesWithProjectsAndLayersShowTheirExtraItems)
{
    // Both options are switched on together, so this test shows their combined effect and not
    // which option brings which item.
    open({ true, true });
    EXPECT_EQ(itemsOf(frame->getCommands().getMenuForIndex(0, {})).joinIntoString("|"),
              "Get Photo...|Save Photo...|sep|Open Project|Save Project|sep|Save Preset|sep|Preferences|sep|Quit");
    EXPECT_EQ(itemsOf(frame->getCommands().getMenuForIndex(1, {})).joinIntoString("|"), "Undo|Redo|sep|Select All");
}

TEST_F(CommandsTest, TheCommandTableGivesNamesDescriptionsAndKeys)
{
    open();
    juce::Array<juce::CommandID> all;
    frame->getCommands().getAllCommands(all);
    ASSERT_EQ(all.size(), 31);
    EXPECT_EQ(all.getFirst(), 0x2011);
    EXPECT_EQ(all.getLast(), 0x11101);

    struct Case
    {
        juce::CommandID id;
        const char* name;
        const char* description;
        juce::String keys;
    };
    // Rows follow the order in which the commands are registered, which is not numeric: 0x5000
    // comes second, before 0x2000. The id identifies a row, not the name, as 0x4004 and 0x4007
    // share one. A new command needs a row at its own position and a new total above.
    const Case cases[] = {
        { 0x2011, "Get Photo...", "", keyText('o', ctrl) },
        { 0x5000, "Open Project", "Opens a Project File", "" },
        { 0x2000, "Save Preset", "Saves your current effect into a preset", keyText('s', ctrl | shift) },
        { 0x2001, "Save Photo...", "Saves your current photo", keyText('s', ctrl) },
        { 0x5001, "Save Project", "Saves your current effect into a project", "" },
        { 0x5002, "New Project", "Start a new workspace", keyText('n', ctrl) },
        { 0x2010, "Preferences", "Preferences", "" },
        { 0x2012, "Print", "Print", keyText('p', ctrl) },
        { 0x2002, "Undo", "This will revert your last change", keyText('z', ctrl) },
        { 0x2003, "Redo", "This will Apply your last change back", keyText('z', ctrl | shift) },
        { 0x2004, "Cut", "", keyText('x', ctrl) },
        { 0x2005, "Copy", "", keyText('c', ctrl) },
        { 0x2006, "Paste", "", keyText('v', ctrl) },
        { 0x2007, "Past and Match Style", "", keyText('v', ctrl | shift | juce::ModifierKeys::altModifier) },
        { 0x2008, "Delete", "", "" },
        { 0x2009, "Select All", "Selects All", keyText('a', ctrl) },
        { 0x3001, "Zoom In", "", keyText('=', ctrl) },
        { 0x3002, "Zoom Out", "", keyText('-', ctrl) },
        { 0x3003, "Fit In Window", "", keyText('0', ctrl) },
        { 0x3004, "Actual Size", "", keyText('1', ctrl) },
        { 0x3005, "Hide Panels", "", keyText(juce::KeyPress::tabKey, 0) },
        { 0x4008, "About Tessaryn Art", "", "" },
        { 0x4001, "Korvalin Info", "", "" },
        { 0x4004, "Product Tips", "", "" },
        { 0x4007, "Product Tips", "", "" },
        { 0x4002, "Korvalin Products", "", "" },
        { 0x4005, "Check for Updates", "", "" },
        { 0x4006, "Reveal Preset Folder", "", "" },
        { 0x4101, "Define Current Settings as Defaults", "", "" },
        { 0x4102, "Reset Default Settings", "", "" },
        { 0x11101, "Pen Gesture", "", "" },
    };
    // The loop reads the table by the position in the command list, so a shorter table would be
    // read past its end. The assertion stops the test before that can happen.
    ASSERT_EQ((int) std::size(cases), all.size());
    for (int i = 0; i < all.size(); ++i)
    {
        const auto& c = cases[i];
        EXPECT_EQ(all[i], c.id) << "order at " << i;
        // Looked up by the expected id, not the listed one, so a wrong order fails only the check
        // above and the texts are still compared with the right command.
        const auto info = infoOf(c.id);
        EXPECT_EQ(info.shortName, c.name) << std::hex << c.id;
        EXPECT_EQ(info.description, c.description) << std::hex << c.id;
        EXPECT_EQ(info.categoryName, "General") << std::hex << c.id;
        EXPECT_EQ(keysOf(info), c.keys) << std::hex << c.id;
    }
}

TEST_F(CommandsTest, BeforeAPhotoOnlyTheAlwaysCommandsAreEnabled)
{
    open();
    // The list is exact in both directions: its 11 ids must be enabled and the other 20 of the 31
    // commands disabled. A command that becomes available without a photo therefore has to be
    // added here.
    const juce::Array<juce::CommandID> enabled { 0x2011, 0x5000, 0x5002, 0x2010, 0x3005, 0x4008, 0x4001,
                                                 0x4002, 0x4005, 0x4006, 0x11101 };
    juce::Array<juce::CommandID> all;
    frame->getCommands().getAllCommands(all);
    for (auto id : all)
        EXPECT_EQ(isEnabled(id), enabled.contains(id)) << std::hex << id;
}

TEST_F(CommandsTest, KeysFireTheirCommandsThroughTheKeyMappings)
{
    open();
    frame->pretendPhotoShown();
    // Cleared after the photo is set up, so that only calls caused by the key presses are
    // compared.
    frame->calls.clear();

    // The text character is 0, which JUCE treats as matching any character when it compares key
    // presses; only key code and modifiers decide which command is found.
    EXPECT_TRUE(press(juce::KeyPress('s', ctrl | shift, 0)));
    EXPECT_TRUE(press(juce::KeyPress('z', ctrl, 0)));
    EXPECT_TRUE(press(juce::KeyPress('z', ctrl | shift, 0)));
    EXPECT_TRUE(press(juce::KeyPress('s', ctrl, 0)));
    EXPECT_TRUE(press(juce::KeyPress('o', ctrl, 0)));
    EXPECT_EQ(frame->calls, juce::StringArray({ "showSavePresetDialog", "undo", "redo", "saveImage", "choosePhoto" }));

    // Print and cut are taken and do nothing.
    frame->calls.clear();
    EXPECT_TRUE(press(juce::KeyPress('p', ctrl, 0)));
    EXPECT_TRUE(press(juce::KeyPress('x', ctrl, 0)));
    EXPECT_TRUE(frame->calls.isEmpty());

    // This id is not in the command table. Returning false tells JUCE that the command was not
    // handled here, unlike print and cut above, which are accepted without effect.
    juce::ApplicationCommandTarget::InvocationInfo unknown(0x7777);
    EXPECT_FALSE(frame->getCommands().perform(unknown));
}

TEST_F(CommandsTest, ZoomKeysZoomFitAndShowTheActualSize)
{
    open();
    frame->pretendPhotoShown();
    auto* document = frame->getCanvas().getDocument();
    ASSERT_NE(document, nullptr);
    // The document gets the address of this local picture, which is why the image is taken away
    // again at the end, before the picture is destroyed.
    SxImageRgbaBytes picture(400, 300);
    document->setImage(&picture);

    // Gives the zoom steps a known start; the zoom the document chose for the image depends on the
    // size of its view.
    document->actualSize();
    ASSERT_FLOAT_EQ(document->getZoom(), 1.0f);
    EXPECT_TRUE(press(juce::KeyPress('=', ctrl, 0)));
    EXPECT_FLOAT_EQ(document->getZoom(), 2.0f);
    EXPECT_TRUE(press(juce::KeyPress('-', ctrl, 0)));
    EXPECT_TRUE(press(juce::KeyPress('-', ctrl, 0)));
    // The steps are not plain halvings: from 2.0, halving twice would give 0.5, but two steps out
    // must end at 0.75.
    EXPECT_FLOAT_EQ(document->getZoom(), 0.75f);
    EXPECT_TRUE(press(juce::KeyPress('0', ctrl, 0)));
    // The image must fit into 95% of the view in both directions, so the smaller ratio wins. In a
    // view of 1000 by 600, 950 / 400 is 2.375 and 570 / 300 is 1.9, so the zoom would be 1.9.
    const float fit = juce::jmin(document->getWidth() * 0.95f / 400.0f, document->getHeight() * 0.95f / 300.0f);
    EXPECT_NEAR(document->getZoom(), fit, 1.0e-4);
    EXPECT_TRUE(press(juce::KeyPress('1', ctrl, 0)));
    EXPECT_FLOAT_EQ(document->getZoom(), 1.0f);
    document->setImage(nullptr);
}

TEST_F(CommandsTest, AModalToolStopsGetPhotoButKeepsTheZoomCommands)
{
    open();
    frame->pretendPhotoShown();
    // The frame is given a pointer to this local component, so the modal tool has to be ended
    // before the test returns.
    juce::Component pane("cropPane");
    frame->beginModalTool(&pane);
    frame->calls.clear();

    press(juce::KeyPress('o', ctrl, 0));
    EXPECT_TRUE(frame->calls.isEmpty());
    EXPECT_FALSE(isEnabled(0x2011));
    // Pen Gesture is enabled even without a photo, so here it is the modal tool that disables it.
    EXPECT_FALSE(isEnabled(0x11101));
    for (juce::CommandID id : { 0x3001, 0x3002, 0x3003, 0x3004 })
        EXPECT_TRUE(isEnabled(id)) << std::hex << id;
    frame->endModalTool();
}

TEST_F(CommandsTest, HostKindsNameTheSaveCommandAndDisableTheOpenCommands)
{
    open();
    // Save Project is disabled until a photo is shown. Without this, the row for kind 0 would find
    // it disabled and fail.
    frame->pretendPhotoShown();
    struct Case
    {
        int kind;
        const char* name;
        const char* description;
    };
    // Kinds 2, 9, 10 and 11 share one text, while 4, 3 and 8 each name their own application. Kind
    // 0 comes last, so it also shows that the plain save texts return after a host kind was set on
    // the same frame.
    const Case cases[] = {
        { 2, "Apply to Photo...", "Save your changes and go back to Host." },
        { 9, "Apply to Photo...", "Save your changes and go back to Host." },
        { 10, "Apply to Photo...", "Save your changes and go back to Host." },
        { 11, "Apply to Photo...", "Save your changes and go back to Host." },
        { 4, "Apply to Photo...", "Save your changes and go back to Lightroom." },
        { 3, "Apply to Photo...", "Save your changes and go back to Aperture." },
        { 8, "Apply to Photo...", "Save your changes and go back to Photos." },
        { 0, "Save Photo...", "Saves your current photo" },
    };
    for (const auto& c : cases)
    {
        frame->setHostKind(c.kind);
        const auto info = infoOf(0x2001);
        EXPECT_EQ(info.shortName, c.name) << c.kind;
        EXPECT_EQ(info.description, c.description) << c.kind;
        const bool host = c.kind != 0;
        // The photo and project commands all go off together for any kind but 0, and dropped files
        // are refused under the same condition, so a host's photo cannot be swapped by dragging
        // either.
        for (juce::CommandID id : { 0x2011, 0x5000, 0x5001, 0x5002 })
            EXPECT_EQ(isEnabled(id), ! host) << c.kind << " " << std::hex << id;
        EXPECT_EQ(frame->isInterestedInFileDrag({ "/tmp/a.jpg" }), ! host) << c.kind;
    }
    frame->setHostKind(0);
}

namespace
{
    // The frame's real preset strip and effect panel, and waits for their
    // slides (and the timers that put their bounds expressions back) to end.
    struct FramePanels
    {
        // Only stores what the frame returns, without checking it. Tests assert that the pointers
        // are not null before they call the helpers, which use them directly.
        explicit FramePanels(CommandsFrame& f)
            : frame(f), strip(f.getPresets().getPresetManager()), panel(f.getEffectControlComponent())
        {
        }

        // Shown means inside the frame's edges, not visible in the JUCE sense: the strip leaves
        // through the bottom and the panel through the right. In a frame 768 high, a strip at y
        // 768 is hidden and one at 767 counts as shown, so ask only once the slides have ended.
        bool stripShown() const { return strip->getY() < frame.getHeight(); }
        bool panelShown() const { return panel->getX() < frame.getWidth(); }

        // A finished slide is not enough. While one of the four delayed calls is pending, the
        // bounds may still be changed, and a check or a new toggle at that moment would see a
        // state between two resting places.
        bool atRest() const
        {
            return ! strip->isSliding() && ! frame.getLayout().getEffectPanelAnimator()->isAnimating()
                   && ! strip->getCalls().parked.isPending()
                   && ! strip->getCalls().docked.isPending()
                   && ! frame.getLayout().getCalls().openEffectPanel.isPending()
                   && ! frame.getLayout().getCalls().closeEffectPanel.isPending();
        }

        // Gives false if the panels are still busy when the wait runs out, so callers assert the
        // result instead of going on with moving panels.
        bool settle() const { return runUntil([this] { return atRest(); }, 5000); }

        // Brings both panels into view the way their own arrows do.
        bool showBoth()
        {
            // Each panel is opened only if it is out of view, so this works from any starting
            // state. Both are started before the one wait, which then covers both slides.
            if (! stripShown())
                strip->showBrowser();
            if (! panelShown())
                frame.controlChanged(FrameCommands::findChildByName(frame, "leftArrowButton"));
            // The order matters: the positions mean something only after settling, and a failed
            // wait ends the check early.
            return settle() && stripShown() && panelShown();
        }

        CommandsFrame& frame;
        PresetManager* strip;
        juce::Component* panel;
    };
}

TEST_F(CommandsTest, HidePanelsHidesBothAndShowsBothAgain)
{
    open();
    frame->pretendPhotoShown();
    FramePanels panels(*frame);
    ASSERT_NE(panels.strip, nullptr);
    ASSERT_NE(panels.panel, nullptr);
    ASSERT_TRUE(panels.showBoth());
    // Taken while the strip rests in view, as the height it must have again after being hidden and
    // shown.
    const int stripHeight = panels.strip->getHeight();

    // The false asks JUCE to run the command at once instead of posting it, so the slides have
    // been started when the wait begins.
    EXPECT_TRUE(commands().invokeDirectly(GenericAppComponent::hidePanelsCommand, false));
    ASSERT_TRUE(panels.settle());
    EXPECT_FALSE(panels.stripShown());
    EXPECT_FALSE(panels.panelShown());

    EXPECT_TRUE(commands().invokeDirectly(GenericAppComponent::hidePanelsCommand, false));
    ASSERT_TRUE(panels.settle());
    EXPECT_TRUE(panels.stripShown()) << panels.strip->getBounds().toString();
    EXPECT_TRUE(panels.panelShown()) << panels.panel->getBounds().toString();
    // Back at their resting places: the strip along the bottom at its own
    // height, the panel down to the strip's top edge.
    EXPECT_EQ(panels.strip->getBounds(), juce::Rectangle<int>(0, frame->getHeight() - stripHeight,
                                                              panels.strip->getWidth(), stripHeight));
    EXPECT_EQ(panels.panel->getBottom(), panels.strip->getY());

    // The resting places hold when the frame is laid out again.
    frame->setSize(frame->getWidth() + 40, frame->getHeight() + 30);
    // No waiting is needed here: setSize lays out the children before it returns. The new size
    // differs in both directions, so a panel left at its old fixed position would miss the bottom
    // or right edge.
    EXPECT_TRUE(panels.stripShown());
    EXPECT_EQ(panels.strip->getBottom(), frame->getHeight());
    EXPECT_EQ(panels.panel->getRight(), frame->getWidth());

    // Only the strip hidden: the panel goes too, the strip stays away.
    panels.strip->hideBrowser();
    ASSERT_TRUE(panels.settle());
    ASSERT_FALSE(panels.stripShown());
    ASSERT_TRUE(panels.panelShown());
    // With one panel in view the command hides; it does not flip each panel separately, which
    // would bring the strip back.
    EXPECT_TRUE(commands().invokeDirectly(GenericAppComponent::hidePanelsCommand, false));
    ASSERT_TRUE(panels.settle());
    EXPECT_FALSE(panels.stripShown());
    EXPECT_FALSE(panels.panelShown());
}

TEST_F(CommandsTest, ATabPressThroughTheKeyMappingIsLeftToTheKeyStateHandling)
{
    open();
    frame->pretendPhotoShown();
    FramePanels panels(*frame);
    ASSERT_NE(panels.strip, nullptr);
    ASSERT_TRUE(panels.showBoth());
    // Reset once the panels are in place, so that the counter holds only what the presses below
    // cause.
    frame->hidePanelToggles = 0;

    // The frame's key-state handling has toggled for the press before the
    // mapping sees it; the mapping uses the key up and toggles nothing, at
    // any distance from the press.
    EXPECT_TRUE(press(juce::KeyPress(juce::KeyPress::tabKey)));
    runLoop(200);
    EXPECT_TRUE(press(juce::KeyPress(juce::KeyPress::tabKey)));
    EXPECT_EQ(frame->hidePanelToggles, 0);
    EXPECT_TRUE(panels.stripShown());
    EXPECT_TRUE(panels.panelShown());

    // The menu's "Hide Panels" still toggles.
    EXPECT_TRUE(commands().invokeDirectly(GenericAppComponent::hidePanelsCommand, false));
    // The same command now arrives without a key press and counts once, so the zero above comes
    // from the way it was invoked and not from a command that does nothing.
    EXPECT_EQ(frame->hidePanelToggles, 1);
    ASSERT_TRUE(panels.settle());
    EXPECT_FALSE(panels.stripShown());
    EXPECT_FALSE(panels.panelShown());
}

TEST_F(CommandsTest, HelpCommandsOpenTheFolderAndPagesThroughTheOpener)
{
    open();
    const auto presetRoot = home.getChildFile("cfg/Tessaryn Art/EffectPresets");
    // Opening the frame has created the preset folder; the reveal command needs it to exist, as
    // the next test shows.
    ASSERT_TRUE(presetRoot.isDirectory());

    EXPECT_TRUE(commands().invokeDirectly(GenericAppComponent::revealPresetFolderCommand, false));
    EXPECT_TRUE(commands().invokeDirectly(GenericAppComponent::productInfoCommand, false));
    EXPECT_TRUE(commands().invokeDirectly(GenericAppComponent::publisherProductsCommand, false));
    ASSERT_TRUE(opener->waitForStarts(3));
    // The openers run side by side, so their records may come in any order;
    // each gets its target as its one argument.
    juce::StringArray targets;
    for (const auto& start : opener->starts())
    {
        // A target split at a space would arrive as two arguments and fail here, and the joined
        // text then shows where it was split.
        EXPECT_EQ(start.size(), 1) << start.joinIntoString("|");
        targets.add(start.joinIntoString("|"));
    }
    juce::StringArray expected { presetRoot.getFullPathName(), frame->getProfile().productInfoUrl,
                                 FrameLayout::getPublisherProductsAddress() };
    // Both lists are sorted by the same case-sensitive rule, which takes the order of arrival out
    // of the comparison.
    targets.sort(false);
    expected.sort(false);
    EXPECT_EQ(targets, expected);
}

TEST_F(CommandsTest, AMissingPresetRootOpensNothing)
{
    open();
    // Deleted only after opening, because opening the frame creates the folder.
    ASSERT_TRUE(home.getChildFile("cfg/Tessaryn Art/EffectPresets").deleteRecursively());
    EXPECT_FALSE(frame->getCommands().revealPresetFolder());
    // The command still counts as handled although nothing could be opened; only the direct call
    // above reports the failure.
    EXPECT_TRUE(commands().invokeDirectly(GenericAppComponent::revealPresetFolderCommand, false));
    // An opener records its start some time after it is launched, so an empty list proves
    // something only after a pause.
    runLoop(300);
    EXPECT_TRUE(opener->starts().isEmpty());
}

TEST_F(CommandsTest, ResetDefaultSettingsLeavesTheKeyInNeitherFile)
{
    open();
    frame->pretendPhotoShown();
    auto* mainSettings = frame->getMainSettings();
    auto* defaults = frame->getSettings().getDefaultLayerSettings();
    ASSERT_NE(mainSettings, nullptr);
    ASSERT_NE(defaults, nullptr);

    commands().invokeDirectly(GenericAppComponent::defineDefaultSettingsCommand, false);
    // What the define command stores, in both files, on disk.
    mainSettings->setValue("startupLayerSettings", "<stack/>");
    defaults->setValue("startupLayerSettings", "<stack/>");
    // Both files are written out first, so that the reset has to remove the key from disk and not
    // just from memory.
    ASSERT_TRUE(mainSettings->save());
    ASSERT_TRUE(defaults->save());

    EXPECT_TRUE(commands().invokeDirectly(GenericAppComponent::resetDefaultSettingsCommand, false));
    EXPECT_FALSE(mainSettings->containsKey("startupLayerSettings"));
    EXPECT_FALSE(defaults->containsKey("startupLayerSettings"));

    // The defaults file on disk no longer holds it either.
    juce::PropertiesFile::Options options;
    // The defaults file is stored in binary form, so it is read back through a properties object
    // rather than searched as text.
    options.storageFormat = juce::PropertiesFile::storeAsBinary;
    // A fresh object reads what is on disk. Nothing here saves the defaults after the reset, so
    // the reset itself must have written them.
    juce::PropertiesFile reread(frame->getSettings().getDefaultLayerSettingsFile(), options);
    EXPECT_FALSE(reread.containsKey("startupLayerSettings"));
    // The main settings are saved by the test before their file is read, so for them only the
    // removal is required of the reset, not an immediate write.
    ASSERT_TRUE(mainSettings->save());
    EXPECT_FALSE(frame->getSettings().getMainSettingsFile().loadFileAsString().contains("startupLayerSettings"));
}

TEST_F(CommandsTest, PenGestureReachesTheSelectedLayerOnly)
{
    open();
    auto* stack = frame->getLayerStack();
    ASSERT_NE(stack, nullptr);
    auto* layer = new GestureLayer();
    stack->appendLayer(layer);

    stack->deselectLayer(layer, false);
    // Layers the stack already held are deselected too, so that no layer at all is selected. The
    // command must then still be accepted but reach nobody.
    for (auto* other : stack->getLayers())
        stack->deselectLayer(other, false);
    EXPECT_TRUE(commands().invokeDirectly(GenericAppComponent::penGestureCommand, false));
    EXPECT_EQ(layer->gestures, 0);

    stack->selectLayer(layer, true);
    EXPECT_TRUE(commands().invokeDirectly(GenericAppComponent::penGestureCommand, false));
    EXPECT_EQ(layer->gestures, 1);
}

TEST_F(CommandsTest, AHomeWithShellTextReachesTheOpenerAsOneArgument)
{
    // Quotes, spaces, $( ) and backticks all mean something to a shell. If the path ever passed
    // through one, the embedded commands would create the files looked for at the end.
    const auto strangeHome = home.getChildFile("a \"b\" $(touch pwned) `touch pwned2`");
    ASSERT_TRUE(strangeHome.createDirectory());
    // Has to come before opening, since the frame sets up its preset folder below the home that is
    // current at that time.
    setHome(strangeHome);
    open();

    const auto presetRoot = strangeHome.getChildFile("cfg/Tessaryn Art/EffectPresets");
    ASSERT_TRUE(presetRoot.isDirectory());
    ASSERT_TRUE(frame->getCommands().revealPresetFolder());
    ASSERT_TRUE(opener->waitForStarts(1));
    // The path must arrive unchanged and whole, as a single argument with its quotes and spaces.
    EXPECT_EQ(opener->starts()[0], juce::StringArray(presetRoot.getFullPathName()));

    // The embedded names are relative, so the files would appear in the working directory of
    // whatever ran them; the likely ones are searched.
    for (const auto& folder : { juce::File::getCurrentWorkingDirectory(), home, strangeHome })
    {
        EXPECT_FALSE(folder.getChildFile("pwned").exists()) << folder.getFullPathName();
        EXPECT_FALSE(folder.getChildFile("pwned2").exists()) << folder.getFullPathName();
    }
}
