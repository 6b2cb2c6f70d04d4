// The question before unsaved brush strokes or a crop are left behind: each
// road that leaves the photo (Ctrl+O, Ctrl+Q, the window's close button, a
// later start handing over a photo) with each answer, the roads that go on
// at once with nothing unsaved, and the runs that are never asked.
#include "AppTestSupport.h"
#include "PhotoTestSupport.h"

#include "app/FrameCommands.h"
#include "app/GenericApplication.h"
#include "app/KorvMainWindow.h"
#include "app/TessarynAppComponent.h"
#include "core/SxImageAlphaByte.h"
#include "layers/effect/TessarynEffect.h"
#include "ui/kit/SxImageButton.h"
#include "ui/panels/CropController.h"
#include "ui/panels/CropInsideComponent.h"

#include <gtest/gtest.h>

#include <functional>

using namespace phototest;

namespace
{
    // The product frame as the program's window holds it, with the dialogs
    // answered by the test. Leaving the program is recorded: the test frame
    // asks the quit question again as the application would, without ending
    // the test's message loop.
    class QuestionFrame : public TessarynAppComponent
    {
    public:
        QuestionFrame() { profile.previewSize = { 0, 0, 200, 200 }; }
        // Shutdown is prepared while this class is still whole. From the base destructor, virtual
        // calls would no longer reach the overrides below.
        ~QuestionFrame() override { prepareForShutdown(); }

        juce::File chooseImageFileToOpen() override
        {
            ++chooserOpens;
            return fileToOpen;
        }
        // An empty file plays the part of a cancelled save dialog.
        juce::File chooseImageFileToSave(const juce::File&) override { return fileToSave; }
        void showImageFileProblem(const juce::String& title, const juce::String& message) override
        {
            problems.add(title + ": " + message);
        }
        // Reached when the program would really end. It asks the quit question a second time, and
        // quitAllowed is true only if nothing holds the quit back any more, for instance after an
        // answer of Save or Don't Save.
        void quitApplication() override
        {
            ++quitsAskedFor;
            quitAllowed = requestQuit();
        }

        // This setter and the two after it put the frame into the states in which unsaved work is
        // not asked about: a replay, a host's edit and a batch run.
        void setReplaying(bool shouldReplay) noexcept { handOff.replaying = shouldReplay; }
        void setHostKind(int kind) noexcept { handOff.hostKind = hostKindFromNumber(kind); }
        void setBatch(const juce::String& input, const juce::String& output)
        {
            getPhotoWorkflow().requestBatch(input, output);
        }

        juce::File fileToOpen, fileToSave;
        juce::StringArray problems;
        int chooserOpens = 0, quitsAskedFor = 0;
        bool quitAllowed = false;
    };

    struct QuestionApplication : public GenericApplication
    {
        GenericAppComponent* createMainComponent() override { return new QuestionFrame(); }
    };

    // Searches the desktop's top-level components and returns the first alert that is visible, or
    // null. Tests look it up afresh each time instead of keeping the pointer, since the alert goes
    // away once answered.
    juce::AlertWindow* visibleAlert()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*>(desktop.getComponent(i)); alert != nullptr && alert->isVisible())
                return alert;
        return nullptr;
    }

    // Compares the whole button text and looks at direct children only. Null means that the alert
    // has no such button.
    juce::Button* alertButton(juce::AlertWindow& alert, const juce::String& text)
    {
        for (auto* child : alert.getChildren())
            if (auto* button = dynamic_cast<juce::Button*>(child); button != nullptr && button->getButtonText() == text)
                return button;
        return nullptr;
    }

    class UnsavedWorkQuestionTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Skipping leaves application null, and TearDown still runs after a skip, which is why
            // it tests for null first.
            if (std::getenv("DISPLAY") == nullptr)
                GTEST_SKIP() << "needs an X server";
            const auto runtime = home.getHome().getChildFile("runtime");
            ASSERT_TRUE(runtime.createDirectory());
            runtime.setExecutePermission(true);
            // Has to be set before the application starts, so that the runtime directory it finds
            // is the one in the temporary home and not the one of the user's session.
            environment.set("XDG_RUNTIME_DIR", runtime.getFullPathName().toStdString());
            photos = home.getHome().getChildFile("photos");
            ASSERT_TRUE(photos.createDirectory());
            photo = photos.getChildFile("photo.jpg");
            other = photos.getChildFile("other.jpg");
            // The two photos differ in path and shape, 160 by 120 against 120 by 160. The tests
            // tell them apart by path.
            ASSERT_TRUE(writeJpeg(photo, 160, 120, {}));
            ASSERT_TRUE(writeJpeg(other, 120, 160, {}));

            application = std::make_unique<QuestionApplication>();
            application->initialise({});
            frame = dynamic_cast<QuestionFrame*>(application->getFrame());
            ASSERT_NE(frame, nullptr);
            // The window appears through messages, so the loop has to run until the frame is both
            // ready and on screen. Commands sent earlier would meet a half-built window.
            ASSERT_TRUE(testloop::runUntil([this] { return frame->isReady() && frame->isShowing(); }));
        }

        void TearDown() override
        {
            if (application == nullptr)
                return;
            // A test that failed midway can leave the question open. It is closed and its posted
            // result delivered while the frame still exists, and only then is the application shut
            // down.
            if (auto* alert = visibleAlert())
                alert->exitModalState(0);
            testloop::runPostedMessages();
            application->shutdown();
            application.reset();
        }

        // Opens the photo as a replay, which is never asked about unsaved work. This gives a fresh
        // start even when the round before left strokes behind, as after Cancel. The flag is
        // cleared before returning, so the test itself runs as a normal user would.
        bool openPhoto()
        {
            frame->setReplaying(true);
            const bool opened = frame->openImageFile(photo, false);
            frame->setReplaying(false);
            return opened && testloop::runPostedMessages();
        }

        // Writes straight into the shared brush mask instead of dragging a brush. This is enough
        // to count as unsaved work, because the mask's content is what is compared.
        static void paintStroke() { TessarynEffect::brushMask->fillRect(SxRect(10, 10, 60, 40), 255); }

        // Crops through the real controls: opens the pane with its button, sets the rectangle and
        // clicks Apply. Returns false if the pane did not open or the crop never arrived.
        bool cropPhoto()
        {
            frame->controlChanged(FrameCommands::findChildByName(*frame, "cropButton"));
            auto* pane = frame->getCrop().getCropPane();
            if (pane == nullptr)
                return false;
            // The rectangle is given in fractions of the photo. From 0.25 to 0.75 keeps the middle
            // half of each side, so 160 by 120 becomes about 80 by 60.
            pane->setCropRect(SxRect(0.25f, 0.25f, 0.75f, 0.75f), CropInsideComponent::AspectMode::custom);
            pane->getApplyButton()->triggerClick();
            // The click is handled later by the message loop. A last crop rectangle that differs
            // from the empty default shows that the crop was applied.
            return testloop::runUntil([this] { return frame->getCrop().getLastCropRect() != SxRect(); })
                   && testloop::runPostedMessages();
        }

        juce::String openedPath() const { return frame->getPhotoWorkflow().getImagePath(); }

        // Clicks the question's button and lets its posted answer arrive.
        bool answer(const juce::String& text)
        {
            // False comes back when no question is open or it lacks the button, so a wrong text
            // fails at once instead of waiting for the time limit.
            auto* alert = visibleAlert();
            auto* button = alert != nullptr ? alertButton(*alert, text) : nullptr;
            if (button == nullptr)
                return false;
            button->triggerClick();
            // The answer is taken once the posted message arrives.
            return testloop::runUntil([this] { return visibleAlert() == nullptr && ! frame->getUnsavedWork().isAsking(); })
                   && testloop::runPostedMessages();
        }

        // One way of leaving the photo. Keeping the action and its check together lets the same
        // test body run over all of them.
        struct Road
        {
            const char* name;
            std::function<void()> take;
            // The road reached its end: the other photo open, or the quit let through.
            std::function<bool()> wentOn;
        };

        std::vector<Road> roads()
        {
            // Both checks capture the fixture, so a road must not be used after the test. The quit
            // check wants exactly one quit, so a caller has to set quitsAskedFor back to 0 before
            // each round, and a second quit from one question would fail it.
            auto opensOther = [this] { return openedPath() == other.getFullPathName(); };
            auto quits = [this] { return frame->quitsAskedFor == 1 && frame->quitAllowed; };
            // Ctrl+O gets its file from the chooser override, so the other photo is put there
            // first. A later start passes a command line instead, with the path in quotes so that
            // spaces in it do not split it.
            return {
                { "Ctrl+O",
                  [this] {
                      frame->fileToOpen = other;
                      frame->getCommands().perform(
                          juce::ApplicationCommandTarget::InvocationInfo(FrameCommands::getPhotoCommand));
                  },
                  opensOther },
                { "Ctrl+Q",
                  [this] {
                      application->perform(
                          juce::ApplicationCommandTarget::InvocationInfo(juce::StandardApplicationCommandIDs::quit));
                  },
                  quits },
                { "the close button", [this] { application->getMainWindow()->closeButtonPressed(); }, quits },
                { "a later start", [this] { application->anotherInstanceStarted("\"" + other.getFullPathName() + "\""); },
                  opensOther },
            };
        }

        // Declared first and so destroyed last: the files below live in this directory, and the
        // application may use it until it is gone.
        TemporaryHome home;
        AppTestEnvironment environment;
        juce::File photos, photo, other;
        std::unique_ptr<QuestionApplication> application;
        // Points at the frame the application holds and is not deleted here. It is valid from
        // SetUp until the application is shut down.
        QuestionFrame* frame = nullptr;
    };
}

TEST_F(UnsavedWorkQuestionTest, EachRoadAsksAndEachAnswerDoesWhatItSays)
{
    // Gives each round its own output name, saved-1.png to saved-12.png. With one shared name, a
    // file saved in an earlier round would pass for one saved in this round.
    int run = 0;
    for (const auto& road : roads())
    {
        for (const juce::String answerText : { "Save", "Don't Save", "Cancel" })
        {
            SCOPED_TRACE(juce::String(road.name) + ", " + answerText);
            ASSERT_TRUE(openPhoto());
            // The counters belong to the frame, which lives through all rounds, so a quit from the
            // round before would otherwise still count.
            frame->quitsAskedFor = 0;
            frame->quitAllowed = false;
            const auto saved = photos.getChildFile("saved-" + juce::String(++run) + ".png");
            frame->fileToSave = saved;
            paintStroke();
            // Taken after the stroke and before leaving, to prove on Cancel that the masks hold
            // the same content as before the question.
            const auto strokes = frame->getPhotoWorkflow().brushMasksFingerprint();

            road.take();
            // The question is shown through the message loop and not inside the call that took the
            // road, so the test has to wait for it.
            ASSERT_TRUE(testloop::runUntil([] { return visibleAlert() != nullptr; }));
            EXPECT_EQ(visibleAlert()->getName(), "Save changes to photo.jpg?");
            EXPECT_FALSE(road.wentOn()) << "nothing may go before the answer";
            road.take(); // asked again while the question shows: still one question
            ASSERT_TRUE(answer(answerText));
            EXPECT_EQ(visibleAlert(), nullptr) << "one question at a time";

            // The file may exist for Save alone. Don't Save and Cancel must both leave the disk
            // untouched.
            EXPECT_EQ(saved.existsAsFile(), answerText == "Save");
            if (answerText == "Cancel")
            {
                EXPECT_FALSE(road.wentOn());
                EXPECT_EQ(openedPath(), photo.getFullPathName());
                EXPECT_EQ(frame->getPhotoWorkflow().brushMasksFingerprint(), strokes) << "the strokes stay";
                // Cancel must not even reach quitApplication. A quit that was asked for and then
                // refused would show here as 1.
                EXPECT_EQ(frame->quitsAskedFor, 0);
            }
            else
            {
                EXPECT_TRUE(road.wentOn());
            }
            // Neither saving nor opening the other photo may have reported an error on the way.
            EXPECT_EQ(frame->problems, juce::StringArray());
        }
    }
}

TEST_F(UnsavedWorkQuestionTest, NothingUnsavedGoesOnAtOnce)
{
    // The function prepares the state and answers whether that worked, so a failed save or a
    // missing effect is not mistaken for a passing case.
    struct Case
    {
        const char* name;
        std::function<bool()> leaveUnchanged;
    };
    const Case cases[] = {
        { "just opened", [] { return true; } },
        { "a setting changed, no stroke", [this] {
             auto* effect = dynamic_cast<TessarynEffect*>(frame->getLayerStack()->firstEffectLayer());
             if (effect == nullptr)
                 return false;
             // Moves the setting while keeping it in range: values from 0 to 1 end up between 0.1
             // and 0.6, for example 1 becomes 0.6.
             effect->strokeLength = effect->strokeLength * 0.5f + 0.1f;
             return true;
         } },
        { "strokes saved", [this] {
             paintStroke();
             frame->fileToSave = photos.getChildFile("kept.png");
             frame->saveImage();
             return frame->getPhotoWorkflow().didLastSaveWrite();
         } },
    };
    for (const auto& one : cases)
    {
        SCOPED_TRACE(one.name);
        // The quit roads both ask the frame; it answers at once.
        ASSERT_TRUE(openPhoto());
        ASSERT_TRUE(one.leaveUnchanged());
        // True means that the program may quit now, with no question and no later answer to wait
        // for.
        EXPECT_TRUE(frame->requestQuit());
        EXPECT_EQ(visibleAlert(), nullptr);

        for (auto& road : roads())
        {
            // Both quit roads rest on requestQuit, which was checked above. Their own check would
            // also need the quit counter reset, which this loop does not do.
            if (std::string(road.name) == "Ctrl+Q" || std::string(road.name) == "the close button")
                continue;
            SCOPED_TRACE(road.name);
            ASSERT_TRUE(openPhoto());
            ASSERT_TRUE(one.leaveUnchanged());
            road.take();
            // The message loop does not run between taking the road and this check, so the other
            // photo must have been opened inside the call itself.
            EXPECT_TRUE(road.wentOn());
            EXPECT_EQ(visibleAlert(), nullptr);
        }
    }
}

TEST_F(UnsavedWorkQuestionTest, ACropAsksTooAndASaveThatWritesNothingStays)
{
    ASSERT_TRUE(openPhoto());
    ASSERT_TRUE(cropPhoto());
    // False holds the quit back and brings up the question. A crop without any stroke has to be
    // enough for that.
    EXPECT_FALSE(frame->requestQuit());
    ASSERT_TRUE(testloop::runUntil([] { return visibleAlert() != nullptr; }));

    // The user cancels the save dialog: the quit does not go on.
    frame->fileToSave = juce::File();
    ASSERT_TRUE(answer("Save"));
    EXPECT_EQ(frame->quitsAskedFor, 0);
    // Nothing was written, so the crop still counts as unsaved and the next quit has to ask again.
    EXPECT_TRUE(frame->getUnsavedWork().hasUnsavedWork());

    frame->fileToSave = photos.getChildFile("cropped.jpg");
    EXPECT_FALSE(frame->requestQuit());
    ASSERT_TRUE(answer("Save"));
    // The count is 1 and not more: the direct requestQuit calls do not pass through
    // quitApplication, only the answered question does.
    EXPECT_EQ(frame->quitsAskedFor, 1);
    EXPECT_TRUE(frame->quitAllowed);
    EXPECT_TRUE(frame->getPhotoWorkflow().didLastSaveWrite());
}

TEST_F(UnsavedWorkQuestionTest, TheBatchAReplayAndAHostAreNeverAsked)
{
    // Each case switches one condition on and off again, so a pass cannot come from a condition
    // left over from the case before.
    struct Case
    {
        const char* name;
        std::function<void()> set, unset;
    };
    const Case cases[] = {
        { "a replay", [this] { frame->setReplaying(true); }, [this] { frame->setReplaying(false); } },
        { "a host's edit", [this] { frame->setHostKind(2); }, [this] { frame->setHostKind(0); } },
        // Last: a frame stays in the batch once it is asked for one.
        { "the batch", [this] { frame->setBatch(photo.getFullPathName(), photos.getChildFile("out.png").getFullPathName()); },
          [] {} },
    };
    for (const auto& one : cases)
    {
        SCOPED_TRACE(one.name);
        // Has to come before the condition is set: openPhoto clears the replay flag when it ends
        // and would undo the first case.
        ASSERT_TRUE(openPhoto());
        paintStroke();
        one.set();
        EXPECT_FALSE(frame->getUnsavedWork().hasUnsavedWork());
        // With true the caller leaves at once. The callback does nothing, so the return value
        // alone is under test.
        EXPECT_TRUE(frame->getUnsavedWork().mayLeavePhoto([] {}));
        one.unset();
    }
}
