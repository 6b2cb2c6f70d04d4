// Saving projects through JUCE's own save dialog (no desktop chooser is
// installed) or in place, the "Save Project?" question before a project
// opens, and the open dialog and drops of frames with project menus.
#include "ProjectTestSupport.h"
#include "app/CommandLine.h"

using namespace projecttest;

namespace
{
    // Searches depth first, each child before its own children, and returns the first component of
    // the asked type that passes the predicate. With no predicate the first of that type wins. The
    // parent itself is not tested, and nullptr means nothing below it matched.
    template <typename Type>
    Type* findDescendant(juce::Component& parent, const std::function<bool(Type&)>& matches = {})
    {
        for (auto* child : parent.getChildren())
        {
            // The cast comes first so the predicate gets a real object, and an empty std::function
            // is tested before the call because calling it would throw.
            if (auto* found = dynamic_cast<Type*>(child); found != nullptr && (! matches || matches(*found)))
                return found;
            if (auto* deeper = findDescendant<Type>(*child, matches))
                return deeper;
        }
        return nullptr;
    }

    // The label must match exactly, and only a TextButton counts, so buttons of other kinds are
    // passed over.
    juce::Button* buttonWithText(juce::Component& parent, const juce::String& text)
    {
        return findDescendant<juce::TextButton>(parent, [&](juce::TextButton& b) { return b.getButtonText() == text; });
    }

    // Looks only at the frontmost modal component. Null therefore means either that nothing is
    // modal or that something else, such as an alert, is in front.
    juce::FileChooserDialogBox* openChooser()
    {
        return dynamic_cast<juce::FileChooserDialogBox*>(juce::Component::getCurrentlyModalComponent());
    }

    juce::AlertWindow* openAlert()
    {
        return dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
    }

    class ProjectSaveTest : public ::testing::Test, protected ProjectDesk
    {
    protected:
        // A skip or a failed ASSERT here keeps the test body from running, but TearDown still
        // runs.
        void SetUp() override
        {
            if (std::getenv("DISPLAY") == nullptr)
                GTEST_SKIP() << "needs an X server";
            ASSERT_TRUE(documents().createDirectory());
            ASSERT_TRUE(projectsFolder().createDirectory());
            setUpProjectFrame();
            ASSERT_TRUE(openPhoto());
        }

        void TearDown() override
        {
            // A dialog or question a failed test left open goes first.
            while (auto* modal = juce::Component::getCurrentlyModalComponent())
                modal->exitModalState(0);
            // exitModalState delivers its result through a posted message, so the queue is run
            // while the frame still exists to receive it.
            testloop::runPostedMessages();
            // Reached also after a skipped SetUp and after a test that has already torn its frame
            // down, so it has to cope with having no frame.
            tearDownFrame();
        }

        // Projects made as test input go to projectsFolder() instead, so counting the files here
        // shows just what a save wrote.
        juce::File documents() const { return home.getHome().getChildFile("Documents"); }

        // Snapshots beyond the first after an open or a save: unsaved changes.
        void makeUnsavedChange()
        {
            effect()->randomizeSettings();
            // The first snapshot after an open or a save does not count as a change, so one push
            // could leave the document fresh; the second makes it unsaved.
            frame->pushUndoState();
            frame->pushUndoState();
            // The default is true so that a missing key fails the check instead of passing as an
            // unsaved change.
            ASSERT_FALSE(frame->getMainSettings()->getBoolValue("freshProject", true));
        }

        // A second project to open, written while the photo was open.
        juce::File otherProject()
        {
            // Written on the first call and reused afterwards. Tests call this before
            // makeUnsavedChange(), so the file holds the settings from before the randomizing.
            const auto file = projectsFolder().getChildFile("other.kvh");
            if (! file.existsAsFile())
            {
                // EXPECT, because ASSERT cannot be used in a function that returns a value; a
                // failed write is reported and the path is still returned.
                EXPECT_TRUE(frame->writeProjectFile(file)) << frame->getLastProjectFailure();
            }
            return file;
        }

        juce::FileChooserDialogBox* waitForChooser()
        {
            // The result of the wait is dropped: after a timeout openChooser() gives null, which
            // the callers check.
            testloop::runUntil([] { return openChooser() != nullptr; });
            return openChooser();
        }

        static juce::FileBrowserComponent* browserOf(juce::FileChooserDialogBox& box)
        {
            return findDescendant<juce::FileBrowserComponent>(box);
        }

        // Types the name into the dialog and presses its action button.
        void completeChooser(const juce::String& name, const juce::String& verb = "Save")
        {
            auto* box = waitForChooser();
            ASSERT_NE(box, nullptr);
            auto* browser = browserOf(*box);
            ASSERT_NE(browser, nullptr);
            browser->setFileName(name);
            auto* action = buttonWithText(*box, verb);
            ASSERT_NE(action, nullptr);
            // A click on a disabled button does nothing, so the press waits until the dialog has
            // accepted the typed name.
            ASSERT_TRUE(testloop::runUntil([action] { return action->isEnabled(); }));
            action->triggerClick();
            // triggerClick only posts the click, hence the wait. It also ends when an alert comes
            // to the front, which lets a test go on to answer "Replace Project?".
            ASSERT_TRUE(testloop::runUntil([] { return openChooser() == nullptr; }));
        }

        void cancelChooser()
        {
            auto* box = waitForChooser();
            ASSERT_NE(box, nullptr);
            auto* cancel = buttonWithText(*box, "Cancel");
            ASSERT_NE(cancel, nullptr);
            cancel->triggerClick();
            ASSERT_TRUE(testloop::runUntil([] { return openChooser() == nullptr; }));
            // The dialog's result can arrive after the dialog stops being modal, so the queue is
            // run before the caller looks at the outcome.
            testloop::runPostedMessages();
        }

        void answerAlert(const juce::String& title, const juce::String& answer)
        {
            ASSERT_TRUE(testloop::runUntil([] { return openAlert() != nullptr; }));
            // A wrong title is reported without stopping, so the alert is still answered and does
            // not block what follows.
            EXPECT_EQ(openAlert()->getName(), title);
            auto* button = buttonWithText(*openAlert(), answer);
            ASSERT_NE(button, nullptr);
            button->triggerClick();
            ASSERT_TRUE(testloop::runUntil([] { return openAlert() == nullptr; }));
            // Lets the callback that receives the answer run before the test checks its effect.
            testloop::runPostedMessages();
        }

        // Waits for the deferred write behind the overlay to have run.
        bool waitForSaveToSettle()
        {
            // Both conditions must hold at once: no write waiting on its timer and nothing modal,
            // be it overlay, dialog or question. An unanswered alert therefore makes this time out
            // and return false.
            return testloop::runUntil([this] {
                return ! frame->getShareCalls().saveProject.isPending()
                       && juce::Component::getCurrentlyModalComponent() == nullptr;
            }) && testloop::runPostedMessages();
        }

        // Defaults to false, the opposite of the check in makeUnsavedChange(), so a missing key
        // cannot pass as a saved document.
        bool isFresh() const { return frame->getMainSettings()->getBoolValue("freshProject", false); }
    };
}

TEST_F(ProjectSaveTest, APhotoDocumentSavesThroughTheDialogUnderTheProjectName)
{
    // No extension, a foreign one and an upper-case one must all end up as mine.kvh: the name rule
    // adds, replaces or lower-cases the ending.
    for (const char* typed : { "mine", "mine.png", "mine.KVH" })
    {
        // Needed in each round, because the save of the round before left the document fresh.
        makeUnsavedChange();
        frame->saveProject();
        auto* box = waitForChooser();
        ASSERT_NE(box, nullptr) << typed;
        EXPECT_EQ(box->getName(), "Save Project Location");
        auto* browser = browserOf(*box);
        ASSERT_NE(browser, nullptr);
        EXPECT_TRUE(browser->isSaveMode());
        EXPECT_EQ(browser->getRoot(), documents());
        auto* nameBox = findDescendant<juce::TextEditor>(*browser);
        ASSERT_NE(nameBox, nullptr);
        EXPECT_EQ(nameBox->getText(), "project.kvh");
        // Neither file exists; the filter judges by name alone.
        EXPECT_TRUE(browser->isFileSuitable(documents().getChildFile("x.kvh")));
        EXPECT_FALSE(browser->isFileSuitable(documents().getChildFile("x.png")));

        completeChooser(typed);
        ASSERT_TRUE(waitForSaveToSettle()) << typed;
        const auto saved = documents().getChildFile("mine.kvh");
        EXPECT_TRUE(saved.existsAsFile()) << typed;
        // Written by the deferred save (timer 303) to the file the name rule gave.
        EXPECT_EQ(frame->projectPath, saved.getFullPathName());
        // Exactly one file, so a stray mine.png or mine.KVH beside mine.kvh would be caught.
        EXPECT_EQ(documents().getNumberOfChildFiles(juce::File::findFiles), 1) << typed;
        EXPECT_TRUE(isFresh()) << typed;
        // The default of 99 makes a missing key fail, since a save must store 0.
        EXPECT_EQ(frame->getMainSettings()->getIntValue("freshProjectUndoCount", 99), 0) << typed;
        EXPECT_EQ(setting("ImagePath"), photo.getFullPathName()) << "the document is still the photo";
        EXPECT_TRUE(frame->problems.isEmpty()) << frame->problems.joinIntoString("\n");
        // Removed so that the next round starts with an empty folder and is not stopped by the
        // replace question.
        saved.deleteFile();
    }
}

TEST_F(ProjectSaveTest, AChangedNameThatExistsAsksBeforeReplacing)
{
    const auto existing = documents().getChildFile("mine.kvh");
    // Plain text, not a real project, so reading it back shows at once whether the file was
    // replaced.
    ASSERT_TRUE(existing.replaceWithText("an older project"));
    makeUnsavedChange();

    frame->saveProject();
    // The typed name has no extension, yet mine.kvh is found: the check for an existing file uses
    // the name after the rule has been applied.
    completeChooser("mine");
    ASSERT_TRUE(testloop::runUntil([] { return openAlert() != nullptr; }));
    // JUCE builds an alert's description from its title, a full stop and the message, which is why
    // "?." appears here.
    EXPECT_EQ(openAlert()->getDescription(),
              "Replace Project?. You already have a project named \"mine\". Would you like to replace it?");
    answerAlert("Replace Project?", "Cancel");
    ASSERT_TRUE(waitForSaveToSettle());
    EXPECT_EQ(existing.loadFileAsString(), "an older project");
    EXPECT_FALSE(isFresh());

    // No new change is made first: the cancelled attempt left the document unsaved, so the same
    // save can be tried again.
    frame->saveProject();
    completeChooser("mine");
    answerAlert("Replace Project?", "OK");
    ASSERT_TRUE(waitForSaveToSettle());
    EXPECT_NE(existing.loadFileAsString(), "an older project");
    EXPECT_TRUE(isFresh());
}

TEST_F(ProjectSaveTest, AProjectDocumentSavesInPlaceWithoutADialog)
{
    const auto project = otherProject();
    // Reading the project makes it the document, and that is what turns the next save into one in
    // place.
    ASSERT_TRUE(frame->readProjectFile(project));
    const auto before = project.getLastModificationTime();
    juce::MemoryBlock oldBytes;
    project.loadFileAsData(oldBytes);
    makeUnsavedChange();

    frame->saveProject();
    // Checked before any messages run, so a chooser opened directly by saveProject() would be seen
    // here.
    EXPECT_EQ(frame->getProjects().getProjectChooser(), nullptr);
    ASSERT_TRUE(waitForSaveToSettle());
    juce::MemoryBlock newBytes;
    project.loadFileAsData(newBytes);
    EXPECT_NE(newBytes, oldBytes) << "the changed settings were written";
    // File times can be too coarse to differ between two quick writes, so equality is allowed; the
    // byte comparison above is the real proof.
    EXPECT_GE(project.getLastModificationTime(), before);
    EXPECT_TRUE(isFresh());
    EXPECT_EQ(setting("ImagePath"), project.getFullPathName());
}

TEST_F(ProjectSaveTest, NoReadsTheProjectAndCancelChangesNothing)
{
    const auto project = otherProject();
    makeUnsavedChange();
    // The state compares image and layer pointers as well as pixels, path and title, so even a
    // reload of identical content would show up as a difference.
    const auto before = documentState();
    const auto undoBefore = frame->getUndo().getUndoHistory().getNewestIndex();

    // Returns false because the project is not open yet: the question is answered later, from the
    // message loop.
    EXPECT_FALSE(frame->openProjectFile(project));
    answerAlert("Save Project?", "Cancel");
    EXPECT_TRUE(documentState() == before);
    EXPECT_EQ(frame->getUndo().getUndoHistory().getNewestIndex(), undoBefore);
    EXPECT_FALSE(isFresh());

    // Asking a second time shows that Cancel left no request behind and did not mark the changes
    // as saved.
    EXPECT_FALSE(frame->openProjectFile(project));
    ASSERT_TRUE(testloop::runUntil([] { return openAlert() != nullptr; }));
    EXPECT_EQ(openAlert()->getDescription(), "Save Project?. You have unsaved changes. Would you like to save?");
    answerAlert("Save Project?", "No");
    EXPECT_EQ(setting("ImagePath"), project.getFullPathName());
    EXPECT_FALSE(documentState() == before);
    EXPECT_TRUE(isFresh());
}

// What a later start hands the running program: its quoted command line.
TEST_F(ProjectSaveTest, ALaterStartWithAProjectAsksFirstWhenChangesAreUnsaved)
{
    const auto project = otherProject();
    makeUnsavedChange();
    const auto before = documentState();

    handleOtherInstanceCommandLine(*frame, "\"" + project.getFullPathName() + "\"");
    ASSERT_TRUE(testloop::runUntil([] { return openAlert() != nullptr; }));
    EXPECT_TRUE(documentState() == before) << "nothing opens before the answer";
    EXPECT_EQ(setting("ImagePath"), photo.getFullPathName());
    answerAlert("Save Project?", "No");
    EXPECT_EQ(setting("ImagePath"), project.getFullPathName());
    EXPECT_TRUE(isFresh());

    // Without unsaved changes the project opens at once.
    const auto again = projectsFolder().getChildFile("again.kvh");
    // Written from the project just opened, which is fresh, so handing it over raises no question.
    ASSERT_TRUE(frame->writeProjectFile(again)) << frame->getLastProjectFailure();
    handleOtherInstanceCommandLine(*frame, "\"" + again.getFullPathName() + "\"");
    testloop::runPostedMessages();
    EXPECT_EQ(openAlert(), nullptr);
    EXPECT_EQ(setting("ImagePath"), again.getFullPathName());
}

TEST_F(ProjectSaveTest, YesOnAPhotoSavesFirstAndOnlyThenOpensTheProject)
{
    const auto project = otherProject();
    makeUnsavedChange();

    EXPECT_FALSE(frame->openProjectFile(project));
    answerAlert("Save Project?", "Yes");
    EXPECT_EQ(setting("ImagePath"), photo.getFullPathName()) << "nothing opens before the save";
    completeChooser("first");
    // The write is deferred and the open follows it, so the test waits for the path to change
    // rather than checking at once.
    ASSERT_TRUE(testloop::runUntil([&] { return setting("ImagePath") == project.getFullPathName(); }));
    EXPECT_TRUE(documents().getChildFile("first.kvh").existsAsFile());
    // setting() gives "(missing)" for an absent key, so an empty value means the remembered
    // request was cleared, not that it was never stored.
    EXPECT_EQ(setting("NeedsToLoadImagePath"), "");

    // The saved project holds the photo's document, not the one opened after.
    ProjectContents saved;
    ASSERT_TRUE(saved.read(documents().getChildFile("first.kvh")));
    EXPECT_TRUE(saved.photo->isEqualTo(*openedSource));
}

TEST_F(ProjectSaveTest, YesThenACancelledDialogKeepsTheUnsavedDocument)
{
    const auto project = otherProject();
    makeUnsavedChange();
    const auto before = documentState();
    const auto undoBefore = frame->getUndo().getUndoHistory().getNewestIndex();

    EXPECT_FALSE(frame->openProjectFile(project));
    answerAlert("Save Project?", "Yes");
    // The requested project waits under this key while the save dialog is open, so that the open
    // can follow the save.
    EXPECT_EQ(setting("NeedsToLoadImagePath"), project.getFullPathName());
    cancelChooser();
    ASSERT_TRUE(waitForSaveToSettle());

    EXPECT_TRUE(documentState() == before);
    EXPECT_EQ(frame->getUndo().getUndoHistory().getNewestIndex(), undoBefore);
    EXPECT_FALSE(isFresh()) << "the changes are still unsaved";
    // A cancelled save must drop the waiting request too, or it would outlive the question it
    // belonged to.
    EXPECT_EQ(setting("NeedsToLoadImagePath"), "");
    EXPECT_EQ(documents().getNumberOfChildFiles(juce::File::findFiles), 0);
}

TEST_F(ProjectSaveTest, YesThenAFailedWriteKeepsTheDocumentAndOpensNothing)
{
    const auto project = otherProject();
    const auto taken = documents().getChildFile("taken.kvh");
    // A folder that is not empty holds the target name. It counts as existing, so the replace
    // question appears, and the write then fails because a file cannot take its place.
    ASSERT_TRUE(taken.createDirectory());
    ASSERT_TRUE(taken.getChildFile("keep.txt").replaceWithText("kept"));
    makeUnsavedChange();
    const auto before = documentState();

    EXPECT_FALSE(frame->openProjectFile(project));
    answerAlert("Save Project?", "Yes");
    completeChooser("taken");
    answerAlert("Replace Project?", "OK");
    ASSERT_TRUE(waitForSaveToSettle());

    EXPECT_TRUE(documentState() == before);
    EXPECT_FALSE(isFresh());
    EXPECT_EQ(setting("NeedsToLoadImagePath"), "");
    EXPECT_EQ(taken.getChildFile("keep.txt").loadFileAsString(), "kept");
    // ASSERT, because the next line indexes the first entry.
    ASSERT_EQ(frame->problems.size(), 1);
    EXPECT_TRUE(frame->problems[0].startsWith("Project Not Saved: ")) << frame->problems[0];
}

TEST_F(ProjectSaveTest, YesOnAProjectDocumentSavesItInPlaceAndOpensNothing)
{
    const auto current = projectsFolder().getChildFile("current.kvh");
    ASSERT_TRUE(frame->writeProjectFile(current));
    // Makes current.kvh the document, so Yes saves in place without a dialog. Unlike with a photo,
    // the requested project is then not opened.
    ASSERT_TRUE(frame->readProjectFile(current));
    const auto project = otherProject();
    juce::MemoryBlock oldBytes;
    current.loadFileAsData(oldBytes);
    makeUnsavedChange();

    EXPECT_FALSE(frame->openProjectFile(project));
    answerAlert("Save Project?", "Yes");
    ASSERT_TRUE(waitForSaveToSettle());
    EXPECT_EQ(frame->getProjects().getProjectChooser(), nullptr);
    EXPECT_EQ(setting("ImagePath"), current.getFullPathName()) << "the requested project is not opened";
    juce::MemoryBlock newBytes;
    current.loadFileAsData(newBytes);
    EXPECT_NE(newBytes, oldBytes);
    EXPECT_TRUE(isFresh());
}

TEST_F(ProjectSaveTest, FramesWithProjectMenusOpenProjectsFromTheDialogAndFromDrops)
{
    projectFrame->enableProjectMenus();
    const auto project = otherProject();

    frame->chooseProjectToOpen();
    auto* box = waitForChooser();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getName(), "Image Selection");
    auto* browser = browserOf(*box);
    ASSERT_NE(browser, nullptr);
    EXPECT_FALSE(browser->isSaveMode());
    EXPECT_TRUE(browser->isFileSuitable(project));
    // A name that merely ends in kvh, with no dot, is accepted as well.
    EXPECT_TRUE(browser->isFileSuitable(project.getSiblingFile("nodot_kvh")));
    EXPECT_FALSE(browser->isFileSuitable(photo));
    // Points the browser at the folder of the project, because completeChooser() types a bare file
    // name that is resolved against it.
    browser->setRoot(projectsFolder());
    completeChooser(project.getFileName(), "Open");
    ASSERT_TRUE(testloop::runUntil([&] { return setting("ImagePath") == project.getFullPathName(); }));

    // Goes back to the photo, so the drop has a different document to replace.
    ASSERT_TRUE(frame->openImageFile(photo, false));
    // A copy under its own name gives a path that the dialog step cannot have left in ImagePath.
    const auto dropped = projectsFolder().getChildFile("dropped.kvh");
    ASSERT_TRUE(project.copyFileTo(dropped));
    ASSERT_TRUE(frame->isInterestedInFileDrag({ dropped.getFullPathName() }));
    frame->filesDropped({ dropped.getFullPathName() }, 10, 10);
    EXPECT_EQ(setting("ImagePath"), dropped.getFullPathName());
    EXPECT_EQ(frame->getSourceImage()->width, 640);
}

TEST_F(ProjectSaveTest, AFrameClosedWhileTheDialogOrTheQuestionIsOpenWritesAndOpensNothingAfterwards)
{
    enum Showing
    {
        saveDialog,
        saveQuestion
    };
    // Both cases run in one test, and the second needs a new frame because the first ends by
    // tearing its frame down.
    for (const auto showing : { saveDialog, saveQuestion })
    {
        SCOPED_TRACE(showing == saveDialog ? "save dialog" : "save question");
        if (frame == nullptr)
        {
            setUpProjectFrame();
            ASSERT_TRUE(openPhoto());
        }
        const auto project = otherProject();
        makeUnsavedChange();
        if (showing == saveDialog)
        {
            frame->saveProject();
            ASSERT_NE(waitForChooser(), nullptr);
        }
        else
        {
            EXPECT_FALSE(frame->openProjectFile(project));
            ASSERT_TRUE(testloop::runUntil([] { return openAlert() != nullptr; }));
        }

        tearDownFrame();
        // The dialog goes with the frame; the question stays, and its answer
        // reaches nobody.
        if (showing == saveQuestion)
            answerAlert("Save Project?", "Yes");
        EXPECT_TRUE(testloop::runUntil([] { return openChooser() == nullptr; }));
        EXPECT_TRUE(testloop::runPostedMessages());
        EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
        // Zero files proves that neither the abandoned dialog nor the late Yes started a save
        // after the frame was gone.
        EXPECT_EQ(documents().getNumberOfChildFiles(juce::File::findFiles), 0);
    }
}
