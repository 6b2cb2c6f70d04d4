/*
 * Starts the application frame in a throw-away home folder and checks what it reads, writes and
 * shows. The fixture points HOME and XDG_CONFIG_HOME into that folder before a test constructs a
 * frame, and deletes it afterwards. Tests of settings and presets often let a frame go out of
 * scope before they look at the disk or start a second one. Timers, alerts and button clicks
 * arrive through the message loop, so those tests pump it until a condition holds, then a while
 * longer to catch a second, unwanted event. The web address test at the end needs no fixture.
 */
#include "AppTestSupport.h"
#include "tests/support/MessageLoopWait.h"

#include "app/TessarynAppComponent.h"
#include "ui/kit/ColorHistoryAddon.h"
#include "ui/kit/SxActivityContainer.h"
#include "ui/kit/SxPackedColour.h"
#include "ui/kit/SxAlertComponent.h"
#include "ui/kit/SxMainMenuButton.h"
#include "core/SxImageStorage.h"
#include "layers/Layer.h"
#include "layers/LayerManager.h"

#include <gtest/gtest.h>


namespace
{
    // A private HOME, XDG_CONFIG_HOME=<home>/cfg and XDG_RUNTIME_DIR.
    class FrameStartupTest : public ::testing::Test
    {
    protected:
        // Runs before the test body, so a frame built there already sees the private paths. Only
        // the home folder is created: the cfg folder below it is left missing, and the first start
        // has to make it. A failed assertion here keeps the test body from running.
        void SetUp() override
        {
            // createTempFile only picks an unused name; nothing exists on disk until
            // createDirectory.
            home = juce::File::createTempFile("frame-home");
            ASSERT_TRUE(home.createDirectory());
            environment.set("HOME", home.getFullPathName().toStdString());
            environment.set("XDG_CONFIG_HOME", config().getFullPathName().toStdString());
        }

        // The frames are locals of the test bodies and are gone by now, so files written while a
        // frame shuts down are deleted too.
        void TearDown() override { home.deleteRecursively(); }

        // Derived from home on each call, so these three paths mean nothing before SetUp has
        // chosen the folder.
        juce::File config() const { return home.getChildFile("cfg"); }
        juce::File productFolder() const { return config().getChildFile("Tessaryn Art"); }
        juce::File presetFolder() const { return productFolder().getChildFile("EffectPresets").getChildFile("Tessaryn"); }

        // Dispatches messages for the whole given time, with no early exit. Deferred calls fire
        // only while a loop like this one runs.
        static void runLoop(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

        AppTestEnvironment environment;
        juce::File home;
    };

    // The product frame with its host kind settable.
    class HostedFrame : public TessarynAppComponent
    {
    public:
        // Takes the plain number and converts it as the frame's own code would, so a test can walk
        // through host kinds by number.
        void setHostKind(int kind) { handOff.hostKind = hostKindFromNumber(kind); }
        int postInitialiseRuns = 0;

        // Counts the run and then does the real work, so the tests see both how often the timer
        // fired and the state it leaves.
        void runPostInitialise() override
        {
            ++postInitialiseRuns;
            TessarynAppComponent::runPostInitialise();
        }
    };

    // An alert window is a desktop component of its own and carries its title as its name, so the
    // search goes over the desktop and not over the frame's children.
    juce::Array<juce::AlertWindow*> alertWindowsTitled(const juce::String& title)
    {
        juce::Array<juce::AlertWindow*> found;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*>(desktop.getComponent(i)))
                if (alert->getName() == title)
                    found.add(alert);
        return found;
    }

    // Ending the modal state only queues the rest of the closing. The loop at the end lets it
    // happen, so that a later count does not find the old box again.
    void closeAlerts(const juce::String& title)
    {
        for (auto* alert : alertWindowsTitled(title))
            alert->exitModalState(0);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    }

    // Looks at the files directly in the folder, not in subfolders. With no files the result is
    // the default time, the epoch.
    juce::Time newestModification(const juce::File& folder)
    {
        juce::Time newest;
        for (const auto& entry : juce::RangedDirectoryIterator(folder, false))
            newest = juce::jmax(newest, entry.getFile().getLastModificationTime());
        return newest;
    }
}

// Follows the version number through two starts. The first frame finds no file and reports 0, yet
// leaves 65812 in the file; the second frame reads that number back.
TEST_F(FrameStartupTest, SettingsFilesGoToTheConfigFolderWithTheVersion)
{
    {
        // The inner scope destroys the frame before the file is parsed, so the check sees what is
        // on disk after a complete run.
        TessarynAppComponent frame;
        frame.initialise();
        EXPECT_EQ(frame.getSettings().getMainSettingsFile(), productFolder().getChildFile("Tessaryn Art.plist"));
        EXPECT_EQ(frame.getSettings().getDefaultLayerSettingsFile(),
                  productFolder().getChildFile("Tessaryn Art_DefaultLayerSettings.plist"));
        EXPECT_EQ(frame.getSettings().getStoredVersion(), 0);
        EXPECT_TRUE(frame.getSettings().usesImageLocation());
        ASSERT_NE(frame.getLayerStack(), nullptr);
        EXPECT_EQ(frame.getLayerStack()->getCallback(), &frame);
        ASSERT_NE(frame.getCanvasComponent(), nullptr);
        EXPECT_EQ(frame.getCanvasComponent()->getParentComponent(), &frame);
    }

    const auto document = juce::XmlDocument::parse(productFolder().getChildFile("Tessaryn Art.plist"));
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(document->hasTagName("PROPERTIES"));
    auto* version = document->getChildByAttribute("name", "lastVersionNumber");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->getIntAttribute("val"), 65812);
    // The settings belong below the config folder; a product folder straight in the home folder
    // would mean that XDG_CONFIG_HOME was ignored.
    EXPECT_FALSE(home.getChildFile("Tessaryn Art").exists());

    TessarynAppComponent again;
    again.initialise();
    EXPECT_EQ(again.getSettings().getStoredVersion(), 65812);
}

TEST_F(FrameStartupTest, TheColourHistoryIsLoadedFromItsOwnSettingsFile)
{
    // The file has to be complete before the frame starts, because the history is read during
    // initialise().
    ASSERT_TRUE(productFolder().createDirectory());
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    juce::PropertiesFile stored(productFolder().getChildFile("Color History.plist"), options);
    stored.setValue("red0", 200);
    stored.setValue("green0", 10);
    stored.setValue("blue0", 20);
    stored.setValue("alpha0", 255);
    ASSERT_TRUE(stored.save());

    TessarynAppComponent frame;
    frame.initialise();
    const auto& colours = frame.getSettings().getColorHistory().getColours();
    ASSERT_EQ(colours.size(), ColorHistoryAddon::capacity);
    // The packing order is alpha, red, green, blue: alpha0=255, red0=200, green0=10 and blue0=20
    // give sxPackColour(255, 200, 10, 20). The list has its full capacity even though one colour
    // was stored, and the slot after it reads 0.
    EXPECT_EQ(colours[0], sxPackColour(255, 200, 10, 20));
    EXPECT_EQ(colours[1], 0u);
}

TEST_F(FrameStartupTest, WithoutXdgConfigHomeTheSettingsGoUnderDotConfig)
{
    // HOME is still the private folder, so the fallback to .config stays inside it. The variable
    // must go before the frame is built.
    environment.unset("XDG_CONFIG_HOME");
    TessarynAppComponent frame;
    frame.initialise();
    EXPECT_EQ(frame.getSettings().getMainSettingsFile(), home.getChildFile(".config/Tessaryn Art/Tessaryn Art.plist"));
}

TEST_F(FrameStartupTest, BadSettingsFilesGiveTheDefaults)
{
    const juce::MemoryBlock noBytes;
    // The second text is cut off before its tag closes and says useImageLocation is 0. The test
    // expects true for it, so a broken file must be dropped as a whole and not used up to the
    // break.
    const char* const contents[] = { "", "<PROPERTIES><VALUE name=\"useImageLocation\" val=\"0\"", "\x01\x02 not xml" };
    for (const char* content : contents)
    {
        // Both files are written anew on each pass, since the frame of the pass before may have
        // saved its own settings over them.
        productFolder().createDirectory();
        ASSERT_TRUE(productFolder().getChildFile("Tessaryn Art.plist").replaceWithText(content));
        ASSERT_TRUE(productFolder().getChildFile("Tessaryn Art_DefaultLayerSettings.plist").replaceWithText(content));

        TessarynAppComponent frame;
        frame.initialise();
        EXPECT_TRUE(frame.getSettings().usesImageLocation()) << content;
        EXPECT_EQ(frame.getSettings().getStoredVersion(), 0) << content;
        ASSERT_NE(frame.getSettings().getDefaultLayerSettings(), nullptr);
        EXPECT_FALSE(frame.getSettings().getDefaultLayerSettings()->containsKey("startupLayerSettings"));
    }
}

TEST_F(FrameStartupTest, AnUnwritableConfigFolderStillStartsAndWritesNothingElsewhere)
{
    // A config folder below a plain file can be made by nobody, root included.
    const auto blocker = home.getChildFile("blocker");
    // The config path now runs through a plain file, so creating the folder fails whatever rights
    // the user has.
    ASSERT_TRUE(blocker.replaceWithText("a file, not a folder"));
    environment.set("XDG_CONFIG_HOME", blocker.getChildFile("cfg").getFullPathName().toStdString());

    {
        TessarynAppComponent frame;
        frame.initialise();
        ASSERT_NE(frame.getMainSettings(), nullptr);
        // The settings object must exist and take values in memory although it has no place to
        // save them; only save() reports the failure.
        frame.getMainSettings()->setValue("freshProject", true);
        EXPECT_FALSE(frame.getMainSettings()->save());
        EXPECT_NE(frame.getLayerStack(), nullptr);
    }

    // The desktop libraries may keep caches of their own in HOME (dconf);
    // none of the program's files may appear anywhere.
    juce::StringArray written;
    // Runs after the frame is destroyed, so writes made at shutdown are caught as well. Folders
    // are searched too, because an empty product folder in the wrong place would also count as a
    // stray write.
    for (const auto& entry : juce::RangedDirectoryIterator(home, true, "*", juce::File::findFilesAndDirectories))
    {
        const auto name = entry.getFile().getFileName();
        if (name.containsIgnoreCase("Tessaryn") || name == "EffectPresets" || name.endsWith(".plist")
            || name.endsWith(".pre"))
            written.add(entry.getFile().getFullPathName());
    }
    EXPECT_TRUE(written.isEmpty()) << written.joinIntoString(", ");
}

TEST_F(FrameStartupTest, BuiltInPresetsAreWrittenOnlyWhereTheFolderIsAlmostEmpty)
{
    // The built-in presets depend on the product effect. The probe belongs to the test and is
    // deleted at once; without an effect there is nothing to write, so the test is skipped.
    if (auto* probe = createProductEffect())
        delete probe;
    else
        GTEST_SKIP() << "the product effect is not part of this build";

    {
        TessarynAppComponent frame;
        frame.initialise();
    }
    auto presets = presetFolder().findChildFiles(juce::File::findFiles, false, "*.pre");
    auto thumbnails = presetFolder().findChildFiles(juce::File::findFiles, false, "*.jpg");
    EXPECT_EQ(presets.size(), 27);
    EXPECT_EQ(thumbnails.size(), 27);

    // A later start leaves them as they are.
    const auto written = newestModification(presetFolder());
    // Without the pause, a file written again could get the same time stamp as before, and the
    // comparison below would not notice it.
    juce::Thread::sleep(20);
    {
        TessarynAppComponent frame;
        frame.initialise();
    }
    EXPECT_EQ(newestModification(presetFolder()), written);

    // One entry left counts as no user presets: all are written again.
    presetFolder().deleteRecursively();
    ASSERT_TRUE(presetFolder().createDirectory());
    // A single file of the user's own is still below the limit for leaving the folder alone.
    ASSERT_TRUE(presetFolder().getChildFile("mine.pre").replaceWithText("x"));
    {
        TessarynAppComponent frame;
        frame.initialise();
    }
    // 27 presets, 27 thumbnails and mine.pre make 55, so the user's file stays beside the ones
    // written again.
    EXPECT_EQ(presetFolder().getNumberOfChildFiles(juce::File::findFiles), 55);
}

TEST_F(FrameStartupTest, TheProductHasOneEffectGroupNamedAfterIt)
{
    TessarynAppComponent frame;
    frame.initialise();
    ASSERT_EQ(frame.getPresetCategories().size(), 1);
    EXPECT_EQ(frame.getCurrentGroupName(), "Tessaryn Art");
    EXPECT_EQ(frame.getCurrentGroupIndex(), 0);
    const auto icon = frame.getCurrentGroupIcon();
    // The icon may be missing from a build, so its size is checked only when there is one.
    if (icon.isValid())
    {
        EXPECT_EQ(icon.getWidth(), 128);
        EXPECT_EQ(icon.getHeight(), 128);
    }
    // One effect or none: the random index is always 0.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(frame.randomEffectIndex(), 0);
}

TEST_F(FrameStartupTest, PostInitialiseRunsOnceFromItsTimerAndThenTheFrameIsReady)
{
    HostedFrame frame;
    frame.initialise();
    // postInitialise() only starts the timer. The count is still 0 right after the call and rises
    // once the loop delivers it.
    frame.postInitialise();
    EXPECT_EQ(frame.postInitialiseRuns, 0);
    EXPECT_TRUE(testloop::runUntil([&] { return frame.postInitialiseRuns > 0; }));
    // A timer that kept repeating would fire again in this time and raise the count to 2.
    runLoop(300);
    EXPECT_EQ(frame.postInitialiseRuns, 1);
    EXPECT_TRUE(frame.isReady());
    EXPECT_FALSE(frame.getShareCalls().postInitialise.isPending());
}

TEST_F(FrameStartupTest, TheDefaultSettingsTimerShowsOneBoxEachTimeItIsStarted)
{
    HostedFrame frame;
    frame.initialise();
    // Removes any box of this title that is already on the desktop, so the counts below start from
    // zero.
    closeAlerts("Default Settings");

    frame.getPresets().getCalls().defaultSettingsSaved.start(200);
    // A second deferred call, due at 10 ms while the box is due at 200 ms. The wait ends only when
    // both have fired, so neither may hold up or cancel the other.
    DeferredCall marker { [] {} };
    marker.start(10);
    EXPECT_TRUE(testloop::runUntil([&] {
        return ! alertWindowsTitled("Default Settings").isEmpty() && ! marker.isPending();
    }));
    // Longer than the 200 ms delay: a call that repeated would open a second box before the count.
    runLoop(300);
    auto boxes = alertWindowsTitled("Default Settings");
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0]->isVisible());
    EXPECT_FALSE(marker.isPending());
    closeAlerts("Default Settings");

    frame.getPresets().getCalls().defaultSettingsSaved.start(200);
    EXPECT_TRUE(testloop::runUntil([&] { return ! alertWindowsTitled("Default Settings").isEmpty(); }));
    runLoop(300);
    EXPECT_EQ(alertWindowsTitled("Default Settings").size(), 1);
    closeAlerts("Default Settings");
}

TEST_F(FrameStartupTest, AHandlerMayStartItsOwnTimerAgain)
{
    // The save timer's handler starts its own id once more from inside the
    // dispatch; the restart must not be undone by the dispatch.
    struct RestartingFrame : public TessarynAppComponent
    {
        int saves = 0;
        void saveImage() override
        {
            // Only the first run restarts the timer. If the restart is kept, the handler runs
            // exactly twice and the call is then idle; if the dispatch cleared it afterwards,
            // saves would stay at 1.
            if (++saves == 1)
                getShareCalls().saveImage.start(20);
        }
    } frame;

    frame.getShareCalls().saveImage.start(20);
    EXPECT_TRUE(testloop::runUntil([&] { return frame.saves >= 2; }));
    runLoop(200);
    EXPECT_EQ(frame.saves, 2);
    EXPECT_FALSE(frame.getShareCalls().saveImage.isPending());
}

TEST_F(FrameStartupTest, QuitStandaloneRemovesTheRawPhotoCopy)
{
    HostedFrame frame;
    frame.initialise();
    productFolder().createDirectory();
    const auto raw = productFolder().getChildFile("origBeforeEdit.tmp");
    ASSERT_TRUE(raw.replaceWithText("raw"));

    // With no host set, the request is granted at once, and the temporary raw copy is removed on
    // the way.
    EXPECT_TRUE(frame.requestQuit());
    EXPECT_FALSE(raw.exists());
    EXPECT_TRUE(frame.requestQuit()); // nothing to remove: still fine
}

TEST_F(FrameStartupTest, QuitWithAHostShowsOneAlertAndKeepsTheRawCopy)
{
    HostedFrame frame;
    frame.initialise();
    frame.setHostKind(4);
    frame.setSize(1024, 601);
    productFolder().createDirectory();
    const auto raw = productFolder().getChildFile("origBeforeEdit.tmp");
    ASSERT_TRUE(raw.replaceWithText("raw"));

    // With a host, the answer is no until the user has replied. The second request comes while the
    // alert is open and must not add another.
    EXPECT_FALSE(frame.requestQuit());
    EXPECT_FALSE(frame.requestQuit());
    EXPECT_TRUE(raw.exists());

    int alerts = 0;
    SxPluginAlertComponent* alert = nullptr;
    for (auto* child : frame.getChildren())
        if (auto* a = dynamic_cast<SxPluginAlertComponent*>(child))
        {
            ++alerts;
            alert = a;
        }
    ASSERT_EQ(alerts, 1);
    // Turns null when the alert is deleted, which lets the test wait for the deletion without
    // touching a dangling pointer.
    juce::Component::SafePointer<SxPluginAlertComponent> safe(alert);
    EXPECT_EQ(alert->getName(), "pluginQuitAlert");
    EXPECT_TRUE(alert->isCurrentlyModal(false));

    // Cancel (once the alert has dropped in) closes it and nothing else happens.
    const auto deadline = juce::Time::getMillisecondCounter() + 30000;
    // The alert is still moving until both the animation and the anchor call are done; its bounds
    // are final only after that. The deadline is shared with the wait for Cancel below.
    while ((alert->getAnimator().isAnimating() || alert->getCalls().anchor.isPending())
           && juce::Time::getMillisecondCounter() < deadline)
        runLoop(20);
    // Centred across the 1024 wide frame: (1024 - 600) / 2 = 212. The top edge ends 25 pixels
    // above the frame.
    EXPECT_EQ(alert->getBounds(), juce::Rectangle<int>((1024 - 600) / 2, -25, 600, 200));
    // triggerClick posts the click instead of running it, so the loop below has to deliver it.
    alert->getCancelButton()->triggerClick();
    while (safe != nullptr && juce::Time::getMillisecondCounter() < deadline)
        runLoop(20);
    EXPECT_EQ(safe.getComponent(), nullptr);
    EXPECT_FALSE(frame.isQuitRequested());

    // Asked again, it asks again.
    EXPECT_FALSE(frame.requestQuit());
    juce::Array<SxPluginAlertComponent*> again;
    for (auto* child : frame.getChildren())
        if (auto* a = dynamic_cast<SxPluginAlertComponent*>(child))
            again.add(a);
    ASSERT_EQ(again.size(), 1);
    // This alert is still open. Its modal state is ended before it is deleted, and the frame then
    // goes down without it.
    frame.exitPanelModalState(again[0]);
    delete again[0];
}

TEST_F(FrameStartupTest, QuitWithAHostWaitsForAPendingQuitAndReplacesAnAnsweredAlert)
{
    HostedFrame frame;
    frame.initialise();
    frame.setHostKind(4);
    frame.setSize(1024, 601);
    // Collects the children afresh on each call, since the alerts come and go between the checks.
    auto alertsOn = [&frame]
    {
        juce::Array<SxPluginAlertComponent*> found;
        for (auto* child : frame.getChildren())
            if (auto* a = dynamic_cast<SxPluginAlertComponent*>(child))
                found.add(a);
        return found;
    };

    EXPECT_FALSE(frame.requestQuit());
    ASSERT_EQ(alertsOn().size(), 1);
    juce::Component::SafePointer<SxPluginAlertComponent> first(alertsOn()[0]);
    const auto deadline = juce::Time::getMillisecondCounter() + 30000;
    while ((first->getAnimator().isAnimating() || first->getCalls().anchor.isPending())
           && juce::Time::getMillisecondCounter() < deadline)
        runLoop(20);
    // Calls the handler directly, unlike triggerClick, so the Quit answer is already pending on
    // the next line with no loop in between.
    first->buttonClicked(first->getQuitButton());

    // The Quit answer is still on its way: nothing new is asked.
    ASSERT_TRUE(first->getCalls().tellQuit.isPending());
    EXPECT_FALSE(frame.requestQuit());
    // Compares the pointers and not just the count: the same alert must still be there, not a new
    // one in its place.
    EXPECT_EQ(alertsOn(), juce::Array<SxPluginAlertComponent*>({ first.getComponent() }));

    // Answered, it stays slid out (no application here to end); the next
    // request replaces it with a fresh question.
    while (first->getCalls().tellQuit.isPending() && juce::Time::getMillisecondCounter() < deadline)
        runLoop(20);
    EXPECT_TRUE(frame.isQuitRequested());
    ASSERT_NE(first.getComponent(), nullptr);
    EXPECT_FALSE(first->isCurrentlyModal(false));
    // No loop runs between this request and the next check, so the answered alert must be deleted
    // within the call itself.
    EXPECT_FALSE(frame.requestQuit());
    EXPECT_EQ(first.getComponent(), nullptr);
    const auto fresh = alertsOn();
    ASSERT_EQ(fresh.size(), 1);
    EXPECT_TRUE(fresh[0]->isCurrentlyModal(false));
    frame.exitPanelModalState(fresh[0]);
    delete fresh[0];
}

TEST_F(FrameStartupTest, HooksAnswerAsTheProductNeeds)
{
    // The frame is not initialised here, so the answers have to be in place once it is
    // constructed.
    HostedFrame frame;
    EXPECT_EQ(frame.getProfile().productName, "Tessaryn Art");
    EXPECT_EQ(frame.getProfile().hashTag, "#TessarynArt");
    EXPECT_TRUE(frame.getProfile().detectsHost);
    EXPECT_TRUE(frame.usesToolTabBar());
    EXPECT_TRUE(frame.getProfile().softensWorkingImage);
    EXPECT_TRUE(frame.getProfile().offersRevealPresetFolder);
    EXPECT_EQ(frame.getProfile().previewSize, juce::Rectangle<int>(0, 0, 1500, 1500));
    EXPECT_EQ(frame.getProfile().presetReinstallVersion, -1);
    EXPECT_EQ(frame.getProfile().dataResetVersion, -1);
    EXPECT_EQ(frame.getProjectExtension(), "kvh");
    EXPECT_EQ(frame.getArchiveName(), "Tessaryn Art");
    EXPECT_EQ(frame.getProfile().makerName, "Korvalin");
    EXPECT_EQ(frame.getMaxLayerCount(), 10);
    EXPECT_FALSE(frame.usesLayersPanel());
    EXPECT_FALSE(frame.getProfile().warnsAboutUnsavedProject);

    // The generic frame is the contrast: a smaller preview, no host detection, no tool tab bar and
    // no hash tag, so those values come from the product's own frame.
    GenericAppComponent generic;
    EXPECT_EQ(generic.getProfile().previewSize, juce::Rectangle<int>(0, 0, 1300, 1300));
    EXPECT_FALSE(generic.getProfile().detectsHost);
    EXPECT_FALSE(generic.usesToolTabBar());
    EXPECT_TRUE(generic.getProfile().hashTag.isEmpty());
}

TEST_F(FrameStartupTest, HostKindsAnswerTheHostTests)
{
    HostedFrame frame;
    struct Case
    {
        int kind;
        bool any, lightroom, photoshop;
    };
    // Kind 4 answers to lightroom and kind 2 to plugIn, which is checked against the photoshop
    // column. Kinds 9 and 10 count as a host but match neither, and 0 is no host at all.
    for (const Case c : { Case { 0, false, false, false }, Case { 2, true, false, true }, Case { 4, true, true, false },
                          Case { 9, true, false, false }, Case { 10, true, false, false } })
    {
        // One frame serves all the cases, so each new kind must fully replace the one before.
        frame.setHostKind(c.kind);
        EXPECT_EQ(frame.isHost(HostKind::anyHost), c.any) << c.kind;
        EXPECT_EQ(frame.isRunningForHost(), c.any) << c.kind;
        EXPECT_EQ(frame.isHost(HostKind::lightroom), c.lightroom) << c.kind;
        EXPECT_EQ(frame.isHost(HostKind::plugIn), c.photoshop) << c.kind;
        EXPECT_FALSE(frame.isHost(HostKind::touch)) << c.kind;
    }
}

TEST_F(FrameStartupTest, TheFirstRenderFlagIsUsedUpOnce)
{
    HostedFrame frame;
    // Reading the flag does not switch it off: it answers true again and again. Only
    // suppressNextBusyOverlay() turns it false, and the next read uses that up.
    EXPECT_TRUE(frame.consumeFirstRenderFlag());
    frame.suppressNextBusyOverlay();
    EXPECT_FALSE(frame.consumeFirstRenderFlag());
    EXPECT_TRUE(frame.consumeFirstRenderFlag());
    EXPECT_TRUE(frame.consumeFirstRenderFlag());
}

TEST_F(FrameStartupTest, TheNewsButtonShowsWhileThereIsNews)
{
    HostedFrame frame;
    frame.setSize(1024, 601);
    frame.getNews().newsCountChanged(1, 12); // no button yet: nothing happens
    frame.buildUserInterface();
    auto* button = frame.getNews().getNewsButton();
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isVisible());

    // The number shown comes from the second argument and stops at 9: 12 gives 9, and (3, 2) gives
    // 2. Zero hides the button and its badge.
    frame.getNews().newsCountChanged(1, 12);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->getCount(), 9);
    frame.getNews().newsCountChanged(3, 2);
    EXPECT_EQ(button->getCount(), 2);
    frame.getNews().newsCountChanged(0, 0);
    EXPECT_FALSE(button->isVisible());
    EXPECT_FALSE(button->getBadge()->isVisible());
}

TEST_F(FrameStartupTest, TextAndPropertySetFilesAreReadByTheirKind)
{
    HostedFrame frame;
    ASSERT_TRUE(home.createDirectory());
    const auto xml = home.getChildFile("set.plist");
    ASSERT_TRUE(xml.replaceWithText("<plist><dict><key>a</key><string>1</string><key>b</key><string>two</string>"
                                    "</dict></plist>"));
    const auto empty = home.getChildFile("empty.txt");
    ASSERT_TRUE(empty.replaceWithText(""));
    const auto lines = home.getChildFile("lines.txt");
    ASSERT_TRUE(lines.replaceWithText("a\nb"));

    // Each reader leaves the other's files alone: the plist yields no text lines, and the plain
    // text file yields no properties below. A missing file gives an empty list, not an error.
    EXPECT_TRUE(frame.loadTextFileLines(xml).isEmpty());
    EXPECT_TRUE(frame.loadTextFileLines(empty).isEmpty());
    EXPECT_TRUE(frame.loadTextFileLines(home.getChildFile("missing.txt")).isEmpty());
    EXPECT_EQ(frame.loadTextFileLines(lines), juce::StringArray({ "a", "b" }));

    auto set = frame.loadPropertySetFile(xml);
    EXPECT_EQ(set.getValue("a", {}), "1");
    EXPECT_EQ(set.getValue("b", {}), "two");
    EXPECT_EQ(set.getAllProperties().size(), 2);
    EXPECT_EQ(frame.loadPropertySetFile(lines).getAllProperties().size(), 0);
    EXPECT_EQ(frame.loadPropertySetFile(empty).getAllProperties().size(), 0);
}

TEST_F(FrameStartupTest, TheBusyIndicatorKeepsOneOverlayOnTheCanvas)
{
    HostedFrame frame;
    frame.setSize(1024, 601);
    frame.initialise();
    auto* canvas = frame.getCanvasComponent();
    ASSERT_NE(canvas, nullptr);
    canvas->setBounds(30, 34, 700, 400);

    // Counts the indicators among the canvas's children, so one that exists but has not been added
    // does not count.
    auto overlays = [canvas] {
        int count = 0;
        for (auto* child : canvas->getChildren())
            count += dynamic_cast<SxActivityContainer*>(child) != nullptr ? 1 : 0;
        return count;
    };

    // With the last argument false the indicator is created but not yet put on the canvas.
    frame.showActivityIndicator("Rendering...", true, false);
    ASSERT_NE(frame.getCanvas().getActivityIndicator(), nullptr);
    EXPECT_EQ(overlays(), 0);

    frame.showActivityIndicator("Rendering...", true, true);
    EXPECT_EQ(overlays(), 1);
    EXPECT_EQ(frame.getCanvas().getActivityIndicator()->getTitleText(), "Rendering...");
    EXPECT_EQ(frame.getCanvas().getActivityIndicator()->getSpinnerStyle(), SpinnerStyle::turning);
    EXPECT_TRUE(frame.getCanvas().getActivityIndicator()->isSpinning());

    // The canvas shrinks while the overlay is up. The next call must centre the same overlay
    // again, at (250, 150) in a 500 by 300 canvas, and bring it to the front as the last child.
    canvas->setBounds(30, 34, 500, 300);
    frame.showActivityIndicator("Loading Preset", false, true);
    EXPECT_EQ(overlays(), 1);
    EXPECT_EQ(frame.getCanvas().getActivityIndicator()->getTitleText(), "Loading Preset");
    EXPECT_EQ(frame.getCanvas().getActivityIndicator()->getSpinnerStyle(), SpinnerStyle::still);
    EXPECT_EQ(frame.getCanvas().getActivityIndicator()->getBounds().getCentre(), canvas->getLocalBounds().getCentre());
    EXPECT_EQ(canvas->getChildren().getLast(), frame.getCanvas().getActivityIndicator());

    frame.hideActivityIndicator();
    EXPECT_EQ(overlays(), 0);
    EXPECT_EQ(frame.getCanvas().getActivityIndicator(), nullptr);
    // A second hide finds no indicator and must simply return.
    frame.hideActivityIndicator();
}

TEST_F(FrameStartupTest, ClearingApplicationDataStaysInsideTheProductFolder)
{
    productFolder().getChildFile("sub/deeper").createDirectory();
    productFolder().getChildFile("sub/deeper/a.txt").replaceWithText("a");
    productFolder().getChildFile("b.txt").replaceWithText("b");
    productFolder().getChildFile(".hidden").replaceWithText("h");
    const auto outside = home.getChildFile("outside");
    outside.createDirectory();
    outside.getChildFile("keep.txt").replaceWithText("keep");
    // The file the method is called on is the target, and the argument is the link to create. Both
    // links lead out of the product folder, so a deletion that followed them would take keep.txt
    // with it.
    ASSERT_TRUE(outside.createSymbolicLink(productFolder().getChildFile("link"), true));
    ASSERT_TRUE(outside.getChildFile("keep.txt").createSymbolicLink(productFolder().getChildFile("filelink"), true));
    const auto sibling = config().getChildFile("Other Program/settings.txt");
    sibling.getParentDirectory().createDirectory();
    sibling.replaceWithText("other");

    HostedFrame frame;
    EXPECT_TRUE(frame.clearApplicationData());
    EXPECT_TRUE(productFolder().isDirectory());
    // Hidden files are counted as well, so .hidden and the two links must be gone, while the
    // folder itself stays.
    EXPECT_EQ(productFolder().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);
    EXPECT_TRUE(outside.getChildFile("keep.txt").existsAsFile());
    EXPECT_TRUE(sibling.existsAsFile());

    struct NamelessFrame : public GenericAppComponent
    {
        // With an empty name, the product folder's path would be the config folder itself, which
        // also holds other programs' settings. The call has to refuse.
        NamelessFrame() { profile.productName = {}; }
    };
    {
        NamelessFrame nameless;
        EXPECT_FALSE(nameless.clearApplicationData());
    }
    EXPECT_TRUE(sibling.existsAsFile());

    // A product folder that is itself a link is not emptied.
    productFolder().deleteRecursively();
    ASSERT_TRUE(outside.createSymbolicLink(productFolder(), true));
    HostedFrame linked;
    EXPECT_FALSE(linked.clearApplicationData());
    EXPECT_TRUE(outside.getChildFile("keep.txt").existsAsFile());
}

TEST(WebAddresses, OnlyHttpAndHttpsAddressesAreOpened)
{
    // Several entries start with a proper scheme and must still fail: one has no host, one has a
    // space and one has a line break. The entry with a leading dash could be read as a command
    // line option.
    for (const char* refused : { "", "file:///etc/passwd", "javascript:alert(1)", "ftp://example.com/x",
                                 "/usr/bin/xterm", "http://", "https://exa mple.com", "-x http://a.com",
                                 "http://example.com/\n--option", "mailto:a@b.c", "example.com" })
    {
        // The same address goes through all three ways of opening a page, because each of them
        // must refuse it.
        EXPECT_FALSE(openWebAddressInBrowser(refused)) << refused;
        GenericAppComponent frame;
        EXPECT_FALSE(frame.openNoticePage(refused)) << refused;
        EXPECT_FALSE(frame.getNews().openNewsPage(refused)) << refused;
    }
}
