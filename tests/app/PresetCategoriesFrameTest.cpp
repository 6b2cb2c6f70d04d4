/*
 * Runs a frame whose presets are sorted into category folders, inside a temporary home, and checks
 * which strip it builds, where presets go, and how projects are saved, replaced and opened. The
 * tests press the strip's buttons and answer its dialogs and alerts, then turn the message loop
 * until a condition holds, because clicks, saves and opens finish later. The frame notes each
 * project it is asked to open and the overlay text at each write before doing the real work.
 * Category folders that a test needs as tabs must exist before the interface is built.
 */
#include "FrameLayoutTestSupport.h"

#include "app/PresetContainerFile.h"
#include "core/SxApplicationFolder.h"
#include "core/SxResourceArchive.h"
#include "resources/archive/SxArchiveWriter.h"
#include "ui/kit/SxActivityContainer.h"
#include "ui/kit/SxNamingDialog.h"
#include "ui/panels/PresetImageList.h"
#include "ui/panels/PresetManagerCategory.h"

#include <gtest/gtest.h>

namespace
{
    // The product frame as a product that browses its presets by category
    // would set it up.
    class CategoriesFrame : public frametest::LayoutFrame
    {
    public:
        CategoriesFrame(bool categories, bool projects)
        {
            // Set in the constructor because the choice of strip and its tabs is made when the
            // interface is built, and changing them after that would come too late.
            profile.usesPresetCategories = categories;
            profile.showsProjectsCategory = projects;
        }

        void setArchivePresetGroups(const juce::StringArray& groups) { profile.archivePresetGroups = groups; }

        // Counted, then the frame's own open.
        bool openProjectFile(const juce::File& file) override
        {
            // Noted before the attempt, so a project that then fails to open is listed as well;
            // the test with the unreadable file waits on that.
            openedProjects.add(file);
            return LayoutFrame::openProjectFile(file);
        }
        // The busy overlay as the write found it: the overlay is up for as
        // long as the write takes, which on a quick machine can be less than
        // a turn of the message loop.
        bool writeProjectFile(const juce::File& file) override
        {
            // Has to be read before the base class writes. The text stays until the next write, so
            // a test clears it first when it wants to know about one particular save.
            overlayTextAtWrite = overlayText();
            return LayoutFrame::writeProjectFile(file);
        }

        // Empty when no overlay is up, so a comparison with a title checks that there is an
        // overlay too.
        juce::String overlayText() const
        {
            return getCanvas().getActivityIndicator() != nullptr ? getCanvas().getActivityIndicator()->getTitleText() : juce::String();
        }

        juce::Array<juce::File> openedProjects;
        juce::String overlayTextAtWrite;
    };

    // Finds an alert among the desktop's top-level windows by its name, which is its title. The
    // pointer is only good until the message loop runs again, since the alert may close then;
    // callers look it up anew.
    juce::AlertWindow* visibleAlert(const juce::String& title)
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*>(desktop.getComponent(i)))
                if (alert->getName() == title && alert->isVisible())
                    return alert;
        return nullptr;
    }

    // Clicks the alert's button with that text, as a user would.
    // Clicks the alert's button once it shows; the click is delivered later.
    bool clickAlertButton(const juce::String& title, const juce::String& buttonText)
    {
        // Waits up to 20 seconds for the alert. Looking it up again right after is sound because
        // the loop doesn't turn in between.
        if (! phototest::runUntil([&] { return visibleAlert(title) != nullptr; }, 20000))
            return false;
        for (auto* child : visibleAlert(title)->getChildren())
            if (auto* button = dynamic_cast<juce::Button*>(child))
                if (button->getButtonText() == buttonText)
                {
                    // This only queues the click, so true means that the button was found, not
                    // that the alert has closed. False means no such alert came, or none of its
                    // buttons has that text.
                    button->triggerClick();
                    return true;
                }
        return false;
    }

    // Waiting for the alert to go matters when the same title is expected again: the old alert
    // could otherwise be taken for the new one. If the click fails, the wait is left out.
    bool answerAlertAndWaitForClose(const juce::String& title, const juce::String& buttonText)
    {
        return clickAlertButton(title, buttonText)
               && phototest::runUntil([&] { return visibleAlert(title) == nullptr; }, 20000);
    }

    // A file that can't be read gives an empty block, so callers check the size before looking at
    // the bytes.
    juce::MemoryBlock fileBytes(const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData(block);
        return block;
    }

    class PresetCategoriesFrameTest : public ::testing::Test
    {
    protected:
        void makeFrame(bool categories, bool projects)
        {
            // Destroys the old frame before the new one is made; assigning directly would have
            // both alive for a moment, over the same home folder.
            frame.reset();
            frame = std::make_unique<CategoriesFrame>(categories, projects);
        }

        // Only builds the path. The folder is there only if a test or the frame has made it.
        juce::File category(const juce::String& name) const
        {
            return getApplicationFolder().getChildFile("EffectPresets").getChildFile(name);
        }

        // Null when the frame built the plain strip, so the cast itself tells which kind is in
        // use. It needs a frame whose interface has been built.
        PresetManagerCategory* categoryStrip() const
        {
            return dynamic_cast<PresetManagerCategory*>(frame->getPresets().getPresetManager());
        }

        // A frame with projects, its interface, and a photo open.
        PresetManagerCategory& openWithProjects()
        {
            makeFrame(true, true);
            frame->buildInterface();
            auto folder = home.getHome().getChildFile("photos");
            // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a
            // function that returns a reference.
            EXPECT_TRUE(folder.createDirectory());
            EXPECT_TRUE(frame->openTestPhoto(folder));
            frame->enableControls();
            return *categoryStrip();
        }

        // The save button, the name typed into the dialog, Ok.
        void saveThroughStrip(PresetManagerCategory& strip, const juce::String& name)
        {
            // The click is delivered later, so the dialog is waited for. A failed ASSERT in here
            // ends only this helper, and the calling test goes on.
            strip.getAddPresetButton()->triggerClick();
            ASSERT_TRUE(phototest::runUntil([&] { return strip.getProjectNamingDialog() != nullptr; }, 20000));
            // Turns null by itself when the dialog is deleted, which is how the last wait sees
            // that it has gone.
            juce::Component::SafePointer<SxNamingDialog> dialog(strip.getProjectNamingDialog());
            // The name and Ok are given only after the dialog's opening animation has ended.
            ASSERT_TRUE(phototest::runUntil([&] { return ! dialog->getAnimator().isAnimating(dialog); }, 20000));
            dialog->getNameBox()->setText(name);
            dialog->getOkButton()->triggerClick();
            ASSERT_TRUE(phototest::runUntil([&] { return dialog == nullptr; }, 20000));
        }

        // Done means both that no save call is pending and that the overlay has gone. A replace
        // question must be answered first, and the result doesn't say whether the write succeeded.
        bool waitForSave(PresetManagerCategory& strip)
        {
            return phototest::runUntil(
                [&] {
                    return ! strip.getProjectCalls().save.isPending()
                           && frame->getCanvas().getActivityIndicator() == nullptr;
                },
                30000);
        }

        void TearDown() override
        {
            // A test that stopped early may leave an alert on the desktop, which all tests in the
            // process share. One is dismissed per round, for at most 20 rounds.
            for (int tries = 0; tries < 20; ++tries)
            {
                auto& desktop = juce::Desktop::getInstance();
                juce::AlertWindow* alert = nullptr;
                for (int i = 0; i < desktop.getNumComponents() && alert == nullptr; ++i)
                    alert = dynamic_cast<juce::AlertWindow*>(desktop.getComponent(i));
                if (alert == nullptr)
                    break;
                alert->exitModalState(0);
                // The condition never holds, so this just runs the loop for 20 ms to let the alert
                // close.
                phototest::runUntil([] { return false; }, 20);
            }
            frame.reset();
        }

        // Declared before the frame, so the folder outlives it.
        TemporaryHome home;
        std::unique_ptr<CategoriesFrame> frame;
    };
}

TEST_F(PresetCategoriesFrameTest, TheHooksChooseTheStripAndItsProjectsTab)
{
    // One combination of the two profile flags, with the strip and the tab captions expected from
    // it. The projects flag has no effect on the tabs unless categories are on too.
    struct Case
    {
        bool categories, projects;
        bool categoryStrip;
        juce::StringArray tabs;
    };
    // The product effect's own preset folder is a category as well.
    const Case cases[] = {
        { false, false, false, { "Tessaryn" } },
        { false, true, false, { "Tessaryn" } },
        { true, false, true, { "Tessaryn", "a" } },
        { true, true, true, { "Projects", "Tessaryn", "a" } },
    };
    for (const auto& c : cases)
    {
        // Names the failing case by its flags: "10" is categories without projects.
        SCOPED_TRACE(juce::String((int) c.categories) + juce::String((int) c.projects));
        makeFrame(c.categories, c.projects);
        ASSERT_TRUE(category("a").createDirectory());
        frame->buildInterface();

        auto* strip = frame->getPresets().getPresetManager();
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(strip->getComponentID(), "presetControlComponent");
        EXPECT_EQ(categoryStrip() != nullptr, c.categoryStrip);
        if (auto* categories = categoryStrip())
        {
            EXPECT_EQ(categories->areProjectsEnabled(), c.projects);
        }
        ASSERT_NE(strip->getTabRow(), nullptr);
        EXPECT_EQ(strip->getTabRow()->getCaptions(), c.tabs);
        frame.reset();
        // The home is shared by all the cases, so a projects folder made in one of them must not
        // be there as a folder when the next is built.
        category("Projects").deleteRecursively();
    }
}

TEST_F(PresetCategoriesFrameTest, PresetsAreSavedIntoTheCategoryShown)
{
    makeFrame(true, true);
    ASSERT_TRUE(category("a").createDirectory());
    ASSERT_TRUE(category("b").createDirectory());
    frame->buildInterface();
    auto folder = home.getHome().getChildFile("photos");
    ASSERT_TRUE(folder.createDirectory());
    ASSERT_TRUE(frame->openTestPhoto(folder));

    auto* strip = categoryStrip();
    ASSERT_NE(strip, nullptr);
    // Picks the second of two folders, so a save that ignored the selection would show up in
    // another one.
    strip->selectCategoryByName("b");
    ASSERT_TRUE(frame->savePreset("Mine", PresetKind::effect));
    EXPECT_TRUE(category("b").getChildFile("Mine.pre").existsAsFile());
    EXPECT_FALSE(category("a").getChildFile("Mine.pre").exists());
    EXPECT_FALSE(category("Projects").getChildFile("Mine.pre").exists());
    // The strip shows it.
    ASSERT_TRUE(phototest::runUntil([&] { return strip->getPresetImageList()->getButtons().size() == 1; }, 20000));
}

TEST_F(PresetCategoriesFrameTest, RandomArchivePresetShowsTheCategoryItCameFrom)
{
    makeFrame(true, false);
    ASSERT_TRUE(category("a").createDirectory());
    ASSERT_TRUE(category("b").createDirectory());
    frame->buildInterface();
    auto folder = home.getHome().getChildFile("photos");
    ASSERT_TRUE(folder.createDirectory());
    ASSERT_TRUE(frame->openTestPhoto(folder));
    auto* strip = categoryStrip();
    ASSERT_NE(strip, nullptr);
    strip->selectCategoryByName("a");
    const int tabOfB = strip->getTabRow()->getCaptions().indexOf("b");
    // Tab "b" must exist and lie beyond the one shown; a missing caption would give -1 and stop
    // here. The later check on the index then proves that the strip really moved.
    ASSERT_GT(tabOfB, strip->getTabRow()->getSelectedIndex());

    // An archive whose one group, "b", holds one preset of the current look.
    ASSERT_TRUE(frame->savePreset("Look", PresetKind::effect));
    juce::MemoryBlock preset;
    ASSERT_TRUE(category("a").getChildFile("Look.pre").loadFileAsData(preset));
    SxArchiveGroupSource group;
    group.name = "b";
    auto* bytes = static_cast<const uint8_t*>(preset.getData());
    // The item copies the bytes from the loaded block. The archive path uses a backslash, written
    // doubled in the literal.
    group.items.push_back({ "presets\\Look.pre", { bytes, bytes + preset.getSize() } });
    const auto archive = home.getHome().getChildFile("presets.bin");
    ASSERT_TRUE(SxArchiveWriter::writeFile(archive.getFullPathName().toStdString(), SxArchiveWriter::build({ group })));
    loadResourceArchiveIndexFrom(archive);
    frame->setArchivePresetGroups({ "b" });

    // With one group holding one preset, the random pick has a single possible outcome.
    frame->pickRandomArchivePreset();
    EXPECT_EQ(strip->getTabRow()->getSelectedIndex(), tabOfB);
    EXPECT_EQ(strip->getPresetImageList()->getFolderName(), "b");
    EXPECT_EQ(frame->getMainSettings()->getIntValue("LastPresetCategory", -1), tabOfB);
    frame->waitForRender();

    // The index is loaded by a free function and isn't part of the frame, so it is pointed at no
    // file once the render that may need it is over.
    loadResourceArchiveIndexFrom({});
}

TEST_F(PresetCategoriesFrameTest, SavingAProjectOnTheProjectsTab)
{
    auto& strip = openWithProjects();
    ASSERT_EQ(strip.getPresetImageList()->getFolderName(), "Projects");
    const auto trip = category("Projects").getChildFile("Trip.kvh");

    // Written behind the overlay: on a loaded machine the write can be done
    // before the naming dialog has gone, so the write itself tells.
    frame->overlayTextAtWrite = {};
    saveThroughStrip(strip, "Trip");
    ASSERT_TRUE(waitForSave(strip));
    EXPECT_EQ(frame->overlayTextAtWrite, "Saving Project...");
    ASSERT_TRUE(trip.existsAsFile());
    const auto written = fileBytes(trip);
    ASSERT_GE(written.getSize(), 4u);
    // A project file starts with these four characters; the size check before it keeps the read
    // inside the block.
    EXPECT_EQ(juce::String((const char*) written.getData(), 4), "VER3");
    // The list shows it, with the thumbnail the project holds.
    auto* list = strip.getPresetImageList();
    ASSERT_EQ(list->getPresetFiles(), juce::Array<juce::File>({ trip }));
    EXPECT_TRUE(list->findPicture(trip).isValid());
    EXPECT_EQ(visibleAlert("Project Not Saved"), nullptr);

    // The name again: asked first; Cancel leaves the file and starts nothing.
    frametest::changeEffectSetting(*frame->effect(), "strokeLength", 0.9f);
    saveThroughStrip(strip, "Trip");
    // The lambda assigns this pointer on each turn, so after the wait it holds the alert that was
    // found.
    auto* alert = visibleAlert("Replace Project?");
    ASSERT_TRUE(phototest::runUntil([&] { return (alert = visibleAlert("Replace Project?")) != nullptr; }, 20000));
    EXPECT_EQ(alert->getDescription(),
              "Replace Project?. You already have a project named \"Trip\". Would you like to replace it?");
    ASSERT_TRUE(answerAlertAndWaitForClose("Replace Project?", "Cancel"));
    EXPECT_FALSE(strip.getProjectCalls().save.isPending());
    EXPECT_EQ(frame->getCanvas().getActivityIndicator(), nullptr);
    EXPECT_EQ(fileBytes(trip), written);

    // OK replaces it with the changed document, written behind the overlay.
    frame->overlayTextAtWrite = {};
    saveThroughStrip(strip, "Trip");
    ASSERT_TRUE(clickAlertButton("Replace Project?", "OK"));
    ASSERT_TRUE(phototest::runUntil([&] { return visibleAlert("Replace Project?") == nullptr; }, 20000));
    ASSERT_TRUE(waitForSave(strip));
    EXPECT_EQ(frame->overlayTextAtWrite, "Saving Project...");
    EXPECT_NE(fileBytes(trip), written);
    // Replacing keeps a single entry in the list and doesn't add a second "Trip".
    EXPECT_EQ(list->getPresetFiles().size(), 1);
}

TEST_F(PresetCategoriesFrameTest, OpeningAProjectFromItsThumbnail)
{
    auto& strip = openWithProjects();
    // The two projects differ in one setting, 0.2 against 0.8, so its value after a load tells
    // which of them was read.
    frametest::changeEffectSetting(*frame->effect(), "strokeLength", 0.2f);
    saveThroughStrip(strip, "Short");
    ASSERT_TRUE(waitForSave(strip));
    frametest::changeEffectSetting(*frame->effect(), "strokeLength", 0.8f);
    saveThroughStrip(strip, "Long");
    ASSERT_TRUE(waitForSave(strip));
    const auto shortProject = category("Projects").getChildFile("Short.kvh");
    const auto longProject = category("Projects").getChildFile("Long.kvh");

    // Unsaved changes: the frame asks first; No reads the project.
    frametest::changeEffectSetting(*frame->effect(), "strokeLength", 0.5f);
    strip.presetClicked(shortProject);
    // Checked without turning the loop: the overlay is up as soon as the click is handled, before
    // the question is answered.
    EXPECT_EQ(frame->overlayText(), "Laoding Project...");
    ASSERT_TRUE(answerAlertAndWaitForClose("Save Project?", "No"));
    ASSERT_TRUE(frame->waitForRender());
    EXPECT_NEAR(frametest::effectSetting(*frame->effect(), "strokeLength"), 0.2f, 1e-4);
    EXPECT_EQ(frame->openedProjects, juce::Array<juce::File>({ shortProject }));
    ASSERT_TRUE(phototest::runUntil([&] { return frame->getCanvas().getActivityIndicator() == nullptr; }, 20000));

    // Two clicks within the step open only the second, without a question
    // now that nothing changed since the read.
    frame->openedProjects.clear();
    // No loop turn lies between the two calls, so the second arrives before the first has opened
    // anything and takes its place.
    strip.presetClicked(shortProject);
    strip.presetClicked(longProject);
    ASSERT_TRUE(phototest::runUntil([&] { return ! frame->openedProjects.isEmpty(); }, 20000));
    ASSERT_TRUE(frame->waitForRender());
    EXPECT_EQ(frame->openedProjects, juce::Array<juce::File>({ longProject }));
    EXPECT_EQ(visibleAlert("Save Project?"), nullptr);
    EXPECT_NEAR(frametest::effectSetting(*frame->effect(), "strokeLength"), 0.8f, 1e-4);
    ASSERT_TRUE(phototest::runUntil([&] { return frame->getCanvas().getActivityIndicator() == nullptr; }, 20000));
}

TEST_F(PresetCategoriesFrameTest, AnUnreadableProjectIsToldAndTheOverlayGoes)
{
    auto& strip = openWithProjects();
    const auto broken = category("Projects").getChildFile("Broken.kvh");
    // Has the right first four characters and no project behind them, so reading fails past the
    // start.
    ASSERT_TRUE(broken.replaceWithText("VER3 but nothing else"));
    const auto* before = frame->effect();
    const float length = frametest::effectSetting(*frame->effect(), "strokeLength");

    strip.presetClicked(broken);
    ASSERT_TRUE(phototest::runUntil([&] { return ! frame->openedProjects.isEmpty(); }, 20000));
    ASSERT_TRUE(phototest::runUntil([&] { return frame->getCanvas().getActivityIndicator() == nullptr; }, 20000));
    // The same effect object with exactly the same value: a failed read must not have replaced or
    // partly changed the document.
    EXPECT_EQ(frame->effect(), before);
    EXPECT_EQ(frametest::effectSetting(*frame->effect(), "strokeLength"), length);
    EXPECT_TRUE(frame->getWorkingImage() != nullptr);
    // The failure is reported once; the list is printed if the count is off.
    EXPECT_EQ(frame->problems.size(), 1) << frame->problems.joinIntoString("\n");
}

TEST_F(PresetCategoriesFrameTest, AFailedProjectWriteIsToldKeepsWhatWasThereAndTheOverlayGoes)
{
    auto& strip = openWithProjects();
    // A folder in the project's place cannot be replaced by the write.
    const auto taken = category("Projects").getChildFile("Trip.kvh");
    // Creating the inner file makes its parent folders too, so "Trip.kvh" becomes a folder that
    // isn't empty.
    ASSERT_TRUE(taken.getChildFile("inside.txt").create());

    saveThroughStrip(strip, "Trip");
    // A folder under that name counts as an existing project, so the replace question comes first,
    // and the write is tried only after OK.
    ASSERT_TRUE(answerAlertAndWaitForClose("Replace Project?", "OK"));
    ASSERT_TRUE(waitForSave(strip));
    EXPECT_TRUE(answerAlertAndWaitForClose("Project Not Saved", "OK"));
    EXPECT_TRUE(taken.getChildFile("inside.txt").existsAsFile());
    EXPECT_EQ(frame->getCanvas().getActivityIndicator(), nullptr);
}
