/*
 * Drives the category preset strip inside a frame component and checks what the strip shows and
 * what it asks of the frame. A test makes a frame, lays out folders and settings under a temporary
 * home, lets the frame create the strip, then clicks tabs and buttons or calls the strip directly.
 * Folders and settings have to be there before the strip is made, because its tabs are compared as
 * soon as it exists. Project saves and opens run as delayed steps behind an activity overlay, so
 * tests turn the message loop until the frame's recorded calls change. Alert windows sit on the
 * desktop and outlive a test body, so they are answered in the test or closed at teardown.
 */
#include "ui/panels/PresetManagerCategory.h"
#include "ui/panels/PresetImageListButton.h"
#include "ui/panels/PresetImageListCategory.h"

#include "PresetStripTestSupport.h"

#include "core/SxApplicationFolder.h"
#include "ui/kit/SxActivityContainer.h"
#include "ui/kit/SxBoundsExpression.h"
#include "ui/kit/SxInterfaceArt.h"
#include "ui/kit/SxNamingDialog.h"
#include "ui/kit/SxScroller.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace presetstriptest;

namespace
{
    // A frame of a product that browses presets by category, optionally
    // with projects and the layers panel. It notes the strip's calls and
    // passes the project ones on to the frame's own operations.
    class CategoryFrame : public PhotoFrame
    {
    public:
        // The profile is filled in here so that it is complete before any strip is created from
        // this frame.
        CategoryFrame(bool projects, bool layers)
        {
            profile.usesPresetCategories = true;
            profile.showsProjectsCategory = projects;
            profile.usesLayersPanel = layers;
        }

        // Recorded and not passed on, so no preset is really applied and a test can click a file
        // that doesn't exist.
        void presetChosen(const juce::File& file) override { chosenPresets.add(file); }
        void presetCategoryChanged() override
        {
            ++categoryChanges;
            GenericAppComponent::presetCategoryChanged();
        }
        void showSavePresetDialog() override
        {
            ++saveDialogs;
            GenericAppComponent::showSavePresetDialog();
        }
        void showActivityIndicator(const juce::String& text, bool spin, bool show) override
        {
            // The overlay goes up first, so the hook below already finds its text. The hook runs
            // on any call, whether show is true or false, so a test that expects the overlay to be
            // up has to clear the hook afterwards.
            PhotoFrame::showActivityIndicator(text, spin, show);
            if (onOverlayShown)
                onOverlayShown();
        }
        bool writeProjectFile(const juce::File& file) override
        {
            // Noted before the real write is tried, so the attempt is on record even when the
            // write fails. The overlay's text is copied at the same moment because the overlay is
            // gone again by the time a waiting test gets control back.
            writtenProjects.add(file);
            overlayTextAtWrite = getCanvas().getActivityIndicator() != nullptr ? getCanvas().getActivityIndicator()->getTitleText() : "";
            return GenericAppComponent::writeProjectFile(file);
        }
        bool openProjectFile(const juce::File& file) override
        {
            openedProjects.add(file);
            return GenericAppComponent::openProjectFile(file);
        }

        // Empty when no overlay is up, which a test can't tell from an overlay without a title.
        juce::String overlayText() const
        {
            return getCanvas().getActivityIndicator() != nullptr ? getCanvas().getActivityIndicator()->getTitleText() : juce::String();
        }

        juce::Array<juce::File> chosenPresets, writtenProjects, openedProjects;
        juce::String overlayTextAtWrite;
        // Run as the activity overlay goes up, before the loop turns again.
        std::function<void()> onOverlayShown;
        int categoryChanges = 0;
        int saveDialogs = 0;
    };

    // A name handed over directly, not from a dialog.
    SxNamingDialog* const noDialog = nullptr;

    // Looks through the desktop's top-level components for a visible alert with this title. The
    // pointer is good until the loop turns again, since the alert can be deleted then; callers
    // that wait look it up afresh.
    juce::AlertWindow* findAlert(const juce::String& title)
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*>(desktop.getComponent(i)))
                if (alert->getName() == title && alert->isVisible())
                    return alert;
        return nullptr;
    }

    // Unlike findAlert this also counts hidden alerts, so teardown sees a box that is on its way
    // out but not yet deleted.
    juce::AlertWindow* findAnyAlert()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*>(desktop.getComponent(i)))
                return alert;
        return nullptr;
    }

    // Clicks the alert's button with that text, as a user would.
    bool answerAlert(const juce::String& title, const juce::String& buttonText)
    {
        // The alert may go up some loop turns after the call that causes it, so it is waited for
        // and not expected at once.
        if (! runLoopUntil([&] { return findAlert(title) != nullptr; }))
            return false;
        for (auto* child : findAlert(title)->getChildren())
            if (auto* button = dynamic_cast<juce::Button*>(child))
                if (button->getButtonText() == buttonText)
                {
                    // triggerClick only posts the click, so the loop has to turn before it acts.
                    // True therefore means that the alert has really gone, not just that the
                    // button was found.
                    button->triggerClick();
                    return runLoopUntil([&] { return findAlert(title) == nullptr; });
                }
        // No button carries that text: the alert stays open, and TearDown has to close it.
        return false;
    }

    // Holds the frame, its optional desktop window and the strip for one test. Call makeFrame,
    // then make the folders, then call makeStrip; the makeStrip that takes the flags does both
    // steps when no extra folders are needed.
    class PresetManagerCategoryTest : public ::testing::Test
    {
    protected:
        // Also called by hand at the end of a table case, so a box left open is reported under
        // that case's trace. It leaves the pointers null, which lets the framework's own call
        // afterwards find nothing to do.
        void TearDown() override
        {
            // A box a test left open would take the next test's answers.
            for (int tries = 0; tries < 20 && findAnyAlert() != nullptr; ++tries)
            {
                // Ending the modal state doesn't remove the box at once; the loop has to turn for
                // that. The 20 tries are a limit, so a box that won't go ends in the failed
                // expectation below and not in a hang.
                findAnyAlert()->exitModalState(0);
                runLoopFor(20);
            }
            EXPECT_EQ(findAnyAlert(), nullptr);
            if (frame != nullptr)
                dismissFrameAlert();
            // The strip is a child of the frame but owned by this fixture, and the window was
            // built around the frame. Both go while the frame still exists.
            strip.reset();
            PresetImageListButton::dismissCurrentHoverCallOut();
            window.reset();
            frame.reset();
        }

        // The frame's own alert about a file it could not open, answered: a
        // modal alert left behind would take the next test's clicks.
        void dismissFrameAlert()
        {
            // Becomes null by itself when the alert is deleted, which is how the loop below knows
            // that it is finished.
            juce::Component::SafePointer<juce::Component> shown(frame->findChildWithID("imageFileAlert"));
            if (shown == nullptr)
                return;
            juce::Button* ok = nullptr;
            for (auto* child : shown->getChildren())
                if (child->getName() == "sxAlertDoneButton")
                    ok = dynamic_cast<juce::Button*>(child);
            ASSERT_NE(ok, nullptr);
            // Ok counts once the alert has slid in.
            EXPECT_TRUE(runLoopUntil([&] {
                // Clicked again on each poll, as a click before the slide-in ends has no effect.
                // The button belongs to the alert, so it is touched only while the alert is still
                // there.
                if (shown != nullptr)
                    ok->triggerClick();
                return shown == nullptr;
            }));
        }

        // A frame of the product, which names the application folder.
        void makeFrame(bool projects, bool layers = false, int width = 1024)
        {
            // Replaces the frame of an earlier case in the same order as TearDown. The temporary
            // home stays, so folders from that case are still on disk unless the test deletes
            // them.
            if (frame != nullptr)
                dismissFrameAlert();
            strip.reset();
            window.reset();
            frame = std::make_unique<CategoryFrame>(projects, layers);
            frame->setSize(width, 768);
        }

        // The strip as the frame makes it, docked at the frame's bottom.
        PresetManagerCategory& makeStrip()
        {
            auto made = frame->getPresets().createPresetStrip();
            // The frame chooses which kind of strip to make; the cast checks that this profile
            // gets the category one. Ownership moves to the fixture.
            strip.reset(dynamic_cast<PresetManagerCategory*>(made.release()));
            EXPECT_NE(strip, nullptr);
            frame->addAndMakeVisible(*strip);
            // In a frame 1024 by 768 this gives y = 768 - 155 = 613, the full width of 1024 and a
            // height of 155.
            setBoundsFromExpression(strip.get(), "0, parent.height - 155, left + parent.width, top + 155");
            return *strip;
        }

        PresetManagerCategory& makeStrip(bool projects, bool layers = false, int width = 1024)
        {
            makeFrame(projects, layers, width);
            return makeStrip();
        }

        // Worked out on each call and not kept, because the frame names the application folder. A
        // frame must have been made before this is asked.
        static juce::File root() { return getApplicationFolder().getChildFile("EffectPresets"); }
        static juce::File category(const juce::String& name) { return root().getChildFile(name); }

        static juce::File makeCategory(const juce::String& name)
        {
            auto folder = category(name);
            EXPECT_TRUE(folder.createDirectory());
            return folder;
        }

        // Runs the posted click before returning, so its direct effects can be checked on the next
        // line. Steps that wait on a timer still need runLoopUntil.
        static void click(juce::Button* button)
        {
            ASSERT_NE(button, nullptr);
            button->triggerClick();
            testloop::runPostedMessages();
        }

        // The default of -1 tells "never stored" apart from the first tab, which is stored as 0.
        int lastCategory() { return frame->getMainSettings()->getIntValue("LastPresetCategory", -1); }

        // Types the name into the strip's "Save Project" dialog and presses Ok.
        void typeProjectName(const juce::String& name)
        {
            // The dialog is deleted once it is answered, hence the pointer that clears itself. A
            // failed ASSERT leaves just this helper; the calling test goes on.
            juce::Component::SafePointer<SxNamingDialog> dialog(strip->getProjectNamingDialog());
            ASSERT_NE(dialog, nullptr);
            // The dialog is still moving when it has just been opened, so the name is typed after
            // its animation ends.
            ASSERT_TRUE(runLoopUntil([&] { return ! dialog->getAnimator().isAnimating(dialog); }));
            dialog->getNameBox()->setText(name);
            dialog->getOkButton()->triggerClick();
            ASSERT_TRUE(runLoopUntil([&] { return dialog == nullptr; }));
        }

        // Declared first, so it is destroyed last and the folder outlasts the frame, window and
        // strip that use it.
        TemporaryHome home;
        std::unique_ptr<CategoryFrame> frame;
        // A window on the desktop for the frame, as the program's frame has,
        // where a test shows an alert window while the frame's overlay is
        // modal: with the overlay off the desktop the toolkit's bring-to-front
        // of modal windows goes round in circles.
        std::unique_ptr<TestMainWindow> window;
        std::unique_ptr<PresetManagerCategory> strip;
    };
}

TEST_F(PresetManagerCategoryTest, TabsAreTheCategoryFoldersWithProjectsFirst)
{
    struct Case
    {
        juce::StringArray folders;
        bool projects;
        juce::StringArray tabs;
    };
    // In the second row the strip adds "Projects" itself and sorts the rest with capitals first,
    // so "b", "a", "A" become "A", "a", "b". That row needs a file system that keeps "A" and "a"
    // apart. In the third row an existing "Projects" folder must not give a second tab.
    const Case cases[] = {
        { { "b", "a" }, false, { "a", "b" } },
        { { "b", "a", "A" }, true, { "Projects", "A", "a", "b" } },
        { { "Projects", "b" }, true, { "Projects", "b" } },
        { {}, true, { "Projects" } },
        // No folder at all: one tab, and nothing is made for it.
        { {}, false, { "User Presets" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.tabs.joinIntoString(","));
        makeFrame(c.projects);
        // The home is shared by all the cases, so the folders of the case before would turn up as
        // tabs here.
        root().deleteRecursively();
        for (const auto& folder : c.folders)
            makeCategory(folder);
        // A file beside the folders is no category.
        if (! c.folders.isEmpty())
        {
            ASSERT_TRUE(root().getChildFile("loose.pre").replaceWithText("x"));
        }

        auto& manager = makeStrip();
        EXPECT_EQ(manager.getTabRow()->getCaptions(), c.tabs);
        // "User Presets" is just a caption with no folder behind it, so the list's folder name is
        // empty there.
        EXPECT_EQ(manager.getPresetImageList()->getFolderName(), c.tabs[0] == "User Presets" ? "" : c.tabs[0]);
        // With projects on, the strip makes the "Projects" folder itself; with projects off it is
        // there only if the case made it.
        EXPECT_EQ(category("Projects").isDirectory(), c.projects || c.folders.contains("Projects"));
        EXPECT_EQ(category("User Presets").exists(), false);
        EXPECT_NE(dynamic_cast<PresetImageListCategory*>(manager.getPresetImageList()), nullptr);
        EXPECT_EQ(manager.getPresetImageList()->getName(), "presetImageList");
        TearDown();
    }
}

TEST_F(PresetManagerCategoryTest, BuildsItsOwnScrollerAreaArrowsAndNoTitle)
{
    makeFrame(false);
    makeCategory("a");
    auto& manager = makeStrip();
    // 150 px kept free on the right in the normal look.
    EXPECT_EQ(manager.getScrollerParent()->getBounds(), juce::Rectangle<int>(60, 0, 1024 - 210, 28));
    EXPECT_TRUE(manager.getScrollerParent()->isVisible());
    auto* left = dynamic_cast<juce::ImageButton*>(manager.getLeftArrowButton());
    auto* right = dynamic_cast<juce::ImageButton*>(manager.getRightArrowButton());
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(left->getOverImage(), sxGetInterfaceArt("tool_arrowL-hover"));
    EXPECT_EQ(right->getOverImage(), sxGetInterfaceArt("tool_arrowR-hover"));
    EXPECT_EQ(manager.getChangeAppButton(), nullptr);
    // Effects are no tabs here: switching the effect leaves the tabs alone.
    manager.selectEffectByName("a");
    EXPECT_EQ(manager.getTabRow()->getSelectedIndex(), 0);
}

// In layers mode the stored number picks the tab if such a tab exists, and any other number falls
// back to the first. With three tabs, "2" selects "c", while "5" and "-1" select "a".
TEST_F(PresetManagerCategoryTest, StoredCategoryIsSelectedInLayersMode)
{
    struct Case
    {
        const char* stored;
        int tabs;
        int selected;
    };
    // A narrow strip, so the tab row scrolls. A number past the int's range
    // is past every tab (the framework would wrap 4294967297 round to 1).
    const Case cases[] = { { "5", 3, 0 }, { "-1", 3, 0 }, { "2", 3, 2 }, { "1", 3, 1 }, { "2", 6, 2 },
                           { "4294967297", 3, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.stored) + " of " + juce::String(c.tabs));
        makeFrame(false, true, 420);
        root().deleteRecursively();
        // Folders are named "a", "b", "c" and so on, so a tab's index gives its name: index 2 is
        // "c".
        for (int i = 0; i < c.tabs; ++i)
            makeCategory(juce::String::charToString((juce::juce_wchar) ('a' + i)));
        // Stored as text, so that a number too big for an int can be tried, and before the strip
        // is made, which reads it while it is built.
        frame->getMainSettings()->setValue("LastPresetCategory", c.stored);

        auto& manager = makeStrip();
        EXPECT_EQ(manager.getTabRow()->getSelectedIndex(), c.selected);
        const auto name = juce::String::charToString((juce::juce_wchar) ('a' + c.selected));
        EXPECT_EQ(manager.getPresetImageList()->getFolderName(), name);
        EXPECT_EQ(manager.getEffectPresetFolder(), category(name));

        // The selected tab's centre goes to the centre of the view, as far
        // as the row reaches.
        auto* scroller = manager.getTabScroller();
        auto* tab = manager.getTabRow()->getSegment(c.selected);
        // The view's left edge that puts the tab in the middle. For example, a tab at 200 that is
        // 80 wide, in a view 300 wide, gives 200 + 40 - 150 = 90.
        const int centred = tab->getX() + tab->getWidth() / 2 - scroller->getViewWidth() / 2;
        // The view can't scroll before the row's start or past its end, so the last tabs stop at
        // the row width less the view width. The first tab needs no scrolling at all.
        const int expected = c.selected == 0 ? 0
                                             : juce::jlimit(0, manager.getTabRowHolder()->getWidth()
                                                                   - scroller->getViewWidth(), centred);
        EXPECT_TRUE(runLoopUntil([&] { return scroller->getViewPositionX() == expected; }))
            << scroller->getViewPositionX() << " instead of " << expected;
        TearDown();
    }
}

TEST_F(PresetManagerCategoryTest, OutsideLayersModeTheFirstTabStays)
{
    makeFrame(false);
    makeCategory("a");
    makeCategory("b");
    // In layers mode this number would select "b"; here it has to be ignored.
    frame->getMainSettings()->setValue("LastPresetCategory", 1);

    auto& manager = makeStrip();
    EXPECT_EQ(manager.getTabRow()->getSelectedIndex(), 0);
    EXPECT_EQ(manager.getPresetImageList()->getFolderName(), "a");
}

TEST_F(PresetManagerCategoryTest, TabClickStoresItShowsTheFolderAndTellsTheFrame)
{
    makeFrame(false);
    makeCategory("a");
    // "b" gets two presets and "a" none, so the number of buttons tells which folder is being
    // shown.
    ASSERT_TRUE(writeVer2Preset(makeCategory("b").getChildFile("One.pre")));
    ASSERT_TRUE(writeVer2Preset(category("b").getChildFile("Two.pre")));
    auto& manager = makeStrip();
    EXPECT_TRUE(manager.getPresetImageList()->getButtons().isEmpty());

    click(manager.getTabRow()->getSegment(1));
    EXPECT_EQ(manager.getTabRow()->getSelectedIndex(), 1);
    EXPECT_EQ(manager.getPresetImageList()->getButtons().size(), 2);
    EXPECT_EQ(manager.getEffectPresetFolder(), category("b"));
    EXPECT_EQ(frame->categoryChanges, 1);
    // The frame refreshes its thumbnail state half a second later.
    EXPECT_TRUE(frame->getPresets().getCalls().presetThumbnails.isPending());

    // Saved at once, on disk.
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    // A second properties object reads the file afresh, so it sees what has reached the disk and
    // not what the frame holds in memory. Its format has to be the one the file was written in.
    EXPECT_EQ(juce::PropertiesFile(frame->getMainSettings()->getFile(), options).getIntValue("LastPresetCategory", -1),
              1);

    // The name acts as that click; a name no tab has does nothing.
    manager.selectCategoryByName("a");
    EXPECT_EQ(manager.getTabRow()->getSelectedIndex(), 0);
    EXPECT_EQ(lastCategory(), 0);
    EXPECT_EQ(frame->categoryChanges, 2);
    EXPECT_TRUE(manager.getPresetImageList()->getButtons().isEmpty());

    // The match is by exact case, so "B" doesn't find "b", and an empty name finds nothing.
    // Neither one may change the tab, the stored number or the count of calls to the frame.
    manager.selectCategoryByName("B");
    manager.selectCategoryByName("");
    EXPECT_EQ(manager.getTabRow()->getSelectedIndex(), 0);
    EXPECT_EQ(frame->categoryChanges, 2);
    EXPECT_EQ(lastCategory(), 0);

    manager.selectCategoryByName("b");
    EXPECT_EQ(manager.getTabRow()->getSelectedIndex(), 1);
    EXPECT_EQ(frame->categoryChanges, 3);
}

TEST_F(PresetManagerCategoryTest, CategoryGoneBeforeItsClickShowsNothing)
{
    makeFrame(false);
    ASSERT_TRUE(writeVer2Preset(makeCategory("a").getChildFile("One.pre")));
    makeCategory("b");
    auto& manager = makeStrip();
    ASSERT_EQ(manager.getPresetImageList()->getButtons().size(), 1);

    ASSERT_TRUE(category("a").deleteRecursively());
    // The first tab is already selected, so the test goes to the other tab and back, which makes
    // the strip look into the deleted folder again.
    click(manager.getTabRow()->getSegment(1));
    click(manager.getTabRow()->getSegment(0));
    EXPECT_EQ(manager.getTabRow()->getSelectedIndex(), 0);
    EXPECT_TRUE(manager.getPresetImageList()->getButtons().isEmpty());
    // Looking into a missing category must not bring its folder back.
    EXPECT_FALSE(category("a").exists());
}

TEST_F(PresetManagerCategoryTest, SaveButtonAsksForAProjectOnlyOnProjects)
{
    struct Case
    {
        bool projects;
        int tab;
        bool projectDialog;
    };
    // The "Projects" folder made in the first case is still on disk in the third, where projects
    // are off. It is an ordinary category there, so the button must lead to the preset dialog.
    const Case cases[] = { { true, 0, true }, { true, 1, false }, { false, 0, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String((int) c.projects) + " tab " + juce::String(c.tab));
        makeFrame(c.projects);
        makeCategory("a");
        auto& manager = makeStrip();
        if (c.tab != 0)
            click(manager.getTabRow()->getSegment(c.tab));
        click(manager.getAddPresetButton());
        EXPECT_EQ(manager.getProjectNamingDialog() != nullptr, c.projectDialog);
        // One click opens exactly one of the two dialogs: either the strip's own for a project or
        // the frame's for a preset.
        EXPECT_EQ(frame->saveDialogs, c.projectDialog ? 0 : 1);
        if (auto* dialog = manager.getProjectNamingDialog())
        {
            EXPECT_EQ(dialog->getName(), "PresetSaveDialog");
            bool prompted = false;
            for (auto* child : dialog->getChildren())
                if (auto* label = dynamic_cast<juce::Label*>(child))
                    prompted = prompted || label->getText() == "Save Project";
            EXPECT_TRUE(prompted);
        }
        TearDown();
    }
}

TEST_F(PresetManagerCategoryTest, TypedNameSavesBehindTheOverlayOnTimer1000)
{
    auto& manager = makeStrip(true);
    frame->enableControls();
    click(manager.getAddPresetButton());
    // The waiting save is read as the overlay goes up: on a loaded machine
    // its 100 ms can be over before the loop turns again (the toolkit's
    // timers also fire early by as long as their thread was kept waiting).
    bool overlayShown = false;
    frame->onOverlayShown = [&] {
        overlayShown = true;
        EXPECT_EQ(frame->overlayText(), "Saving Project...");
        EXPECT_TRUE(manager.getProjectCalls().save.isPending());
        // While the save waits, the button does nothing (the click as the
        // button delivers it).
        auto* typedInto = manager.getProjectNamingDialog();
        // Called directly because a triggered click would be delivered on a later loop turn, when
        // the save might already be over.
        manager.buttonClicked(manager.getAddPresetButton());
        // The same pointer before and after means that no second dialog was opened, whether or not
        // the first one is still there at this moment.
        EXPECT_EQ(manager.getProjectNamingDialog(), typedInto);
        EXPECT_EQ(frame->saveDialogs, 0);
    };
    typeProjectName("Trip");
    // The hook refers to this test's local variables and expects a waiting save, so it must not
    // run again after this point.
    frame->onOverlayShown = nullptr;
    EXPECT_TRUE(overlayShown);
    EXPECT_EQ(manager.getProjectNamingDialog(), nullptr);
    EXPECT_EQ(frame->saveDialogs, 0);

    ASSERT_TRUE(runLoopUntil([&] { return ! frame->writtenProjects.isEmpty(); }));
    EXPECT_EQ(frame->writtenProjects, juce::Array<juce::File>({ category("Projects").getChildFile("Trip.kvh") }));
    // The shared file is not cleared by the save; it still names the project after the write has
    // been tried.
    EXPECT_EQ(PresetManagerCategory::pendingProjectFile, category("Projects").getChildFile("Trip.kvh"));
    EXPECT_EQ(frame->overlayTextAtWrite, "Saving Project...");
    EXPECT_EQ(frame->getCanvas().getActivityIndicator(), nullptr);
    EXPECT_FALSE(manager.getProjectCalls().save.isPending());
    // This frame has no photo, so the write itself fails.
    EXPECT_TRUE(answerAlert("Project Not Saved", "OK"));
}

TEST_F(PresetManagerCategoryTest, AFailedWriteIsToldAndTheOverlayGoes)
{
    // This frame has no photo to write, so the write fails.
    auto& manager = makeStrip(true);
    // Hands the name over without a dialog, so the test starts at the point where Ok would have
    // led.
    manager.nameChosen("Trip", noDialog);
    ASSERT_TRUE(runLoopUntil([&] { return ! frame->writtenProjects.isEmpty(); }));
    EXPECT_EQ(frame->getCanvas().getActivityIndicator(), nullptr);
    EXPECT_FALSE(category("Projects").getChildFile("Trip.kvh").exists());
    // The user is told why.
    juce::AlertWindow* alert = nullptr;
    ASSERT_TRUE(runLoopUntil([&] { return (alert = findAlert("Project Not Saved")) != nullptr; }));
    // Without this check an empty reason would pass the comparison below, and the user would be
    // told nothing.
    ASSERT_TRUE(frame->getLastProjectFailure().isNotEmpty());
    EXPECT_EQ(alert->getDescription(), "Project Not Saved. " + frame->getLastProjectFailure());
    EXPECT_TRUE(answerAlert("Project Not Saved", "OK"));
}

TEST_F(PresetManagerCategoryTest, RefusedNamesWriteNothingAndTellTheUser)
{
    auto& manager = makeStrip(true);
    // A name must not be empty, hold either kind of slash, begin with a dot or contain a control
    // character such as a tab or 0x7f. From the "Projects" folder "../../x" would lead two levels
    // up, to x.kvh in the application folder, which is looked for at the end.
    const juce::String names[] = { "", "../../x", "..", "a/b", "a\\b", ".hidden", juce::String("a") + "\t" + "b",
                                   juce::String::charToString(0x7f) };
    for (const auto& name : names)
    {
        SCOPED_TRACE(name.quoted());
        manager.nameChosen(name, noDialog);
        // The refusal comes at once: no save is queued and no overlay goes up.
        EXPECT_FALSE(manager.getProjectCalls().save.isPending());
        EXPECT_EQ(frame->getCanvas().getActivityIndicator(), nullptr);
        // Answered inside the loop, so the alert found for the next name is a new one and not this
        // one again.
        EXPECT_TRUE(answerAlert("Project Not Saved", "OK"));
    }
    // Longer than the save's 100 ms wait, so a save that was queued by mistake would have been
    // written by now.
    runLoopFor(300);
    EXPECT_TRUE(frame->writtenProjects.isEmpty());
    // The strip has made the "Projects" folder, so it is there but must be empty.
    EXPECT_EQ(category("Projects").getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);
    EXPECT_FALSE(getApplicationFolder().getChildFile("x.kvh").exists());
    EXPECT_FALSE(root().getChildFile("x.kvh").exists());
}

TEST_F(PresetManagerCategoryTest, TakenNameAsksAndCancelLeavesTheFileAlone)
{
    auto& manager = makeStrip(true);
    const auto existing = category("Projects").getChildFile("Trip.kvh");
    ASSERT_TRUE(existing.replaceWithText("the old project"));
    // The bytes are kept, so that an equal file afterwards shows that Cancel changed nothing in
    // it.
    juce::MemoryBlock before;
    ASSERT_TRUE(existing.loadFileAsData(before));

    manager.nameChosen("Trip", noDialog);
    juce::AlertWindow* alert = nullptr;
    ASSERT_TRUE(runLoopUntil([&] { return (alert = findAlert("Replace Project?")) != nullptr; }));
    // The description is the title, a full stop and the message. The title ends in its own
    // question mark, which is why "?." is expected here.
    EXPECT_EQ(alert->getDescription(),
              "Replace Project?. You already have a project named \"Trip\". Would you like to replace it?");
    ASSERT_TRUE(answerAlert("Replace Project?", "Cancel"));
    // Gives a save that was started despite Cancel the time to show itself.
    runLoopFor(300);
    EXPECT_FALSE(manager.getProjectCalls().save.isPending());
    EXPECT_EQ(frame->getCanvas().getActivityIndicator(), nullptr);
    EXPECT_TRUE(frame->writtenProjects.isEmpty());
    juce::MemoryBlock after;
    ASSERT_TRUE(existing.loadFileAsData(after));
    EXPECT_EQ(before, after);

    // OK goes on to the write, behind the overlay (read as the write found it:
    // on a loaded machine the save's step can be over before the answer returns).
    manager.nameChosen("Trip", noDialog);
    ASSERT_TRUE(answerAlert("Replace Project?", "OK"));
    ASSERT_TRUE(runLoopUntil([&] { return ! frame->writtenProjects.isEmpty(); }));
    EXPECT_EQ(frame->writtenProjects[0], existing);
    EXPECT_EQ(frame->overlayTextAtWrite, "Saving Project...");
    // The write fails here too, as this frame has no photo. The answer just clears the box away.
    answerAlert("Project Not Saved", "OK");
}

TEST_F(PresetManagerCategoryTest, ProjectClickOpensTheLastClickedBehindTheOverlay)
{
    auto& manager = makeStrip(true);
    const auto first = category("Projects").getChildFile("First.kvh");
    const auto second = category("Projects").getChildFile("Second.kvh");
    ASSERT_TRUE(first.replaceWithText("not a project"));
    ASSERT_TRUE(second.replaceWithText("not a project"));

    // A project can be opened with no photo open, while a preset click does nothing in that state.
    frame->photoOpen = false;
    manager.presetClicked(first);
    EXPECT_EQ(frame->overlayText(), "Laoding Project...");
    // Comes before the loop turns, so the first open is still waiting. The second click takes its
    // place, and just that file may be opened.
    manager.presetClicked(second);
    EXPECT_EQ(PresetManagerCategory::pendingProjectFile, second);

    ASSERT_TRUE(runLoopUntil([&] { return ! frame->openedProjects.isEmpty(); }));
    // More time after the first open, so that a second one still waiting would be caught by the
    // comparison below.
    runLoopFor(200);
    EXPECT_EQ(frame->openedProjects, juce::Array<juce::File>({ second }));
    EXPECT_TRUE(frame->chosenPresets.isEmpty());

    // Not a project: the frame tells the user, and nothing is left to take
    // the overlay away but the strip.
    EXPECT_EQ(frame->getCanvas().getActivityIndicator(), nullptr);
    EXPECT_TRUE(runLoopUntil([&] { return frame->findChildWithID("imageFileAlert") != nullptr; }));
}

TEST_F(PresetManagerCategoryTest, PresetClicksApplyOnlyWithAPhoto)
{
    struct Case
    {
        bool projects;
        const char* folder;
        bool photo;
        bool applied;
    };
    // With projects on, the first tab is "Projects", yet the file clicked lies in "a" and is
    // handled as a preset. The choice therefore follows the file and not the selected tab.
    const Case cases[] = {
        { true, "a", true, true },
        { true, "a", false, false },
        // Without projects "Projects" is a category like any other.
        { false, "Projects", true, true },
    };
    for (const auto& c : cases)
    {
        makeFrame(c.projects);
        // The file itself is never written; its path is enough, because the frame just records the
        // choice.
        const auto file = makeCategory(c.folder).getChildFile("Look.pre");
        auto& manager = makeStrip();
        frame->photoOpen = c.photo;
        manager.presetClicked(file);
        // Long enough for a delayed project open to show up, which none of these clicks may cause.
        runLoopFor(200);
        EXPECT_EQ(frame->chosenPresets.size(), c.applied ? 1 : 0);
        EXPECT_TRUE(frame->openedProjects.isEmpty());
        EXPECT_EQ(frame->getCanvas().getActivityIndicator(), nullptr);
        TearDown();
    }
}

TEST_F(PresetManagerCategoryTest, ProjectsListShowsProjectsThenPresets)
{
    makeFrame(true);
    const auto projects = makeCategory("Projects");
    ASSERT_TRUE(writeVer2Preset(projects.getChildFile("A.pre")));
    ASSERT_TRUE(writeVer2Preset(projects.getChildFile("Trip.kvh")));
    ASSERT_TRUE(writeVer2Preset(projects.getChildFile("Old.kvhx")));
    ASSERT_TRUE(projects.getChildFile("notes.txt").replaceWithText("x"));
    auto& manager = makeStrip();
    auto* list = manager.getPresetImageList();
    // Four files are in the folder and three are listed, because notes.txt is neither a project
    // nor a preset. Of the two projects only the kind is checked here; their order is checked
    // below on what the list shows.
    const auto listed = list->listPresetFiles({});
    ASSERT_EQ(listed.size(), 3);
    EXPECT_TRUE(listed[0].hasFileExtension("kvh;kvhx"));
    EXPECT_TRUE(listed[1].hasFileExtension("kvh;kvhx"));
    EXPECT_EQ(listed[2].getFileName(), "A.pre");
    EXPECT_EQ(list->getButtons().size(), 3);
    // Shown in that order too, each kind by path: "A.pre" would come first by path alone.
    juce::StringArray shown;
    for (const auto& file : list->getPresetFiles())
        shown.add(file.getFileName());
    EXPECT_EQ(shown, juce::StringArray({ "Old.kvhx", "Trip.kvh", "A.pre" }));
}

TEST_F(PresetManagerCategoryTest, ChangeAppButtonTakesTheApplicationRowsPlace)
{
    // Two effect groups give the application-row look, here without a row.
    struct GroupedFrame : CategoryFrame
    {
        GroupedFrame() : CategoryFrame(false, false) {}
        juce::StringArray getGroupNames() override { return { "One", "Two" }; }
        // Records the group without passing it on, so the frame doesn't really change group under
        // the strip.
        void selectGroup(int groupIndex, int, bool) override { selectedGroups.add(groupIndex); }
        juce::Array<int> selectedGroups;
    };
    auto grouped = std::make_unique<GroupedFrame>();
    grouped->setSize(1024, 768);
    makeCategory("a");
    TestMainWindow window(*grouped);
    auto made = grouped->getPresets().createPresetStrip();
    std::unique_ptr<PresetManagerCategory> manager(dynamic_cast<PresetManagerCategory*>(made.release()));
    ASSERT_NE(manager, nullptr);
    grouped->addAndMakeVisible(*manager);
    setBoundsFromExpression(manager.get(), "0, parent.height - 185, left + parent.width, top + 185");

    EXPECT_EQ(manager->getApplicationRow(), nullptr);
    auto* button = manager->getChangeAppButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getParentComponent(), manager.get());
    EXPECT_EQ(button->getBounds(), juce::Rectangle<int>(50, 3, 120, 22));
    EXPECT_EQ(button->getTooltip(), "Choose which application you would like to use.");
    EXPECT_FALSE(button->isEnabled());
    // With the button in place the scroller keeps 30 px free on either side: 1024 - 60 = 964.
    EXPECT_EQ(manager->getScrollerParent()->getBounds(), juce::Rectangle<int>(30, 0, 1024 - 60, 28));
    // The strip starts out disabled and the button follows its state, so it can be used once the
    // strip is enabled.
    manager->setEnabled(true);
    EXPECT_TRUE(button->isEnabled());

    // A click shows the menu at once. Whether it stays up depends on which
    // program holds the display's focus, so what it offers and what an answer
    // does are checked on the strip itself.
    click(button);
    // The toolkit puts an open popup menu on the desktop as a component of its own named "menu",
    // so it is looked for there and not among the strip's children.
    juce::Component* menu = nullptr;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (desktop.getComponent(i)->getName() == "menu")
            menu = desktop.getComponent(i);
    EXPECT_NE(menu, nullptr);
    juce::PopupMenu::dismissAllActiveMenus();

    juce::StringArray items;
    const auto groupMenu = manager->makeGroupMenu();
    for (juce::PopupMenu::MenuItemIterator it(groupMenu); it.next();)
        items.add(juce::String(it.getItem().itemID) + " " + it.getItem().text);
    EXPECT_EQ(items, juce::StringArray({ "1 One", "2 Two" }));
    // Menu ids start at 1 because the toolkit returns 0 for a menu closed without a choice. So 0
    // selects nothing, and id 2 stands for group index 1.
    manager->groupMenuChosen(0);
    EXPECT_TRUE(grouped->selectedGroups.isEmpty());
    manager->groupMenuChosen(2);
    EXPECT_EQ(grouped->selectedGroups, juce::Array<int>({ 1 }));
    manager.reset();
}

TEST_F(PresetManagerCategoryTest, AStripThatGoesTakesItsOpenDialogAndTimersAlong)
{
    auto& manager = makeStrip(true);
    click(manager.getAddPresetButton());
    // Turns null when the dialog is deleted, which shows that the strip took the dialog with it.
    juce::Component::SafePointer<SxNamingDialog> dialog(manager.getProjectNamingDialog());
    ASSERT_NE(dialog, nullptr);
    // Leaves an open waiting when the strip is destroyed. If its timer outlived the strip, the
    // wait below would let it fire and the frame would record an open.
    manager.presetClicked(category("Projects").getChildFile("Gone.kvh"));
    strip.reset();
    EXPECT_EQ(dialog, nullptr);
    runLoopFor(300);
    EXPECT_TRUE(frame->openedProjects.isEmpty());
}

TEST_F(PresetManagerCategoryTest, ASaveAndAnOpenWaitingTogetherKeepTheirOwnFiles)
{
    auto& manager = makeStrip(true);
    window = std::make_unique<TestMainWindow>(*frame);
    const auto other = category("Projects").getChildFile("Other.kvh");
    ASSERT_TRUE(other.replaceWithText("someone's earlier project"));

    // Ok on "Trip", then a click on another project before the save's step.
    manager.nameChosen("Trip", noDialog);
    // The click overwrites the shared pending file while the save is still waiting. The save must
    // go by its own file, or "Trip" would be written over Other.kvh.
    manager.presetClicked(other);
    EXPECT_EQ(PresetManagerCategory::pendingProjectFile, other);

    // Waits for both steps and leaves their order open, as either may come first.
    ASSERT_TRUE(runLoopUntil([&] { return ! frame->writtenProjects.isEmpty() && ! frame->openedProjects.isEmpty(); }));
    EXPECT_EQ(frame->writtenProjects, juce::Array<juce::File>({ category("Projects").getChildFile("Trip.kvh") }));
    EXPECT_EQ(frame->openedProjects, juce::Array<juce::File>({ other }));
    // Compares the content as well, since the recorded paths alone don't show that the other
    // project was left as it was.
    EXPECT_EQ(other.loadFileAsString(), "someone's earlier project");
}
