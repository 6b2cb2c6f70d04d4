// The UI exerciser over the product frame with its user interface built and
// a photo open: the action list and its counts, the skips, and the actions
// that find nothing to act on.
#include "FrameLayoutTestSupport.h"
#include "PhotoTestSupport.h"

#include "app/TestAutomatedAddon.h"
#include "layers/Layer.h"
#include "online/SxProShareSendToAppController.h"
#include "tests/support/PredictedSystemRandom.h"
#include "layers/LayerManager.h"
#include "ui/kit/SxCallOutBox.h"
#include "ui/kit/SxMainTabComponent.h"
#include "ui/kit/SxSlider.h"
#include "ui/panels/PresetImageList.h"
#include "ui/panels/PresetManager.h"

#include <gtest/gtest.h>

using namespace phototest;

namespace
{
    class ExercisedFrame : public PhotoFrame
    {
    public:
        explicit ExercisedFrame(int previewSide) : PhotoFrame(previewSide) {}
        // The running render is finished here, while the PhotoFrame part of the object still
        // exists.
        ~ExercisedFrame() override { photoWorkflow.finishRunningRender(); }

        // Sets the flag alone and starts no render, so a test can hold the frame busy for as long
        // as it likes.
        void setRenderBusy(bool busy) noexcept { photoWorkflow.previewRendering = busy; }
    };

    // A layer whose one control page holds three sliders.
    class ThreeSliderLayer : public Layer
    {
    public:
        ThreeSliderLayer()
        {
            // The pages come from buildTabs, so it has to run before the first one is asked for.
            buildTabs();
            auto* page = getTabPages().getFirst();
            for (int i = 0; i < 3; ++i)
            {
                auto* slider = new SxSlider("exercisedSlider" + juce::String(i));
                page->addAndMakeVisible(slider);
                // Every slider starts at 0.5 without telling its listeners, so that a later change
                // can only come from the action.
                slider->getSlider()->setValue(0.5, juce::dontSendNotification);
                sliders.add(slider->getSlider());
            }
        }
        ~ThreeSliderLayer() override { releaseControls(); }
        juce::String getClassKey() const override { return "ThreeSliderLayer"; }

        // The inner sliders in the order they were made. A test uses the number in the "Moved
        // Slider" status as an index into this array.
        juce::Array<SxSliderBase*> sliders;
    };

    // The status each code of the list leaves; null: the one before stays.
    const char* statusOfCode(int code)
    {
        switch (code)
        {
            case 0: return "Image Save Hires";
            case 1: return "Image Load";
            // A text ending in a colon and a blank is only the beginning of the status; the
            // exerciser puts a detail behind it.
            case 2: return "Clicking Preset : ";
            case 3: return "Randomized Global";
            case 4: return "Randomized Local";
            case 5: return "Crop";
            case 6: return "Moved Slider : ";
            case 7: return "Undo";
            case 8: return "Redo";
            // Of the codes in the list, 12 and 13 end up here.
            default: return nullptr;
        }
    }

    // Holds the frame, its window and the exerciser with the two labels it writes to. A test calls
    // makeFrame first, then openPhoto, and from then on steps the exerciser by hand.
    class TestAutomatedAddonTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (! frametest::hasDisplay())
                GTEST_SKIP() << "needs an X server";
            // Source photos and saved results lie apart, so that the list test can count the saved
            // files alone.
            photos = home.getHome().getChildFile("photos");
            ASSERT_TRUE(photos.createDirectory());
            saves = home.getHome().getChildFile("saves");
            ASSERT_TRUE(saves.createDirectory());
        }

        void TearDown() override
        {
            // The exerciser goes first because it acts on the frame and points at the labels. The
            // window was built over the frame and goes before it. Messages posted on the way are
            // run last. After a skipped SetUp there is no frame, hence the check.
            exerciser.reset();
            if (frame != nullptr)
                frame->prepareForShutdown();
            window.reset();
            frame.reset();
            testloop::runPostedMessages();
        }

        void makeFrame(bool withInterface)
        {
            frame = std::make_unique<ExercisedFrame>(300);
            if (withInterface)
            {
                frame->buildUserInterface();
                frame->setupTooltips();
                // As once the loop runs: the share controllers behind the save menu.
                frame->postInitialise();
                // Waits until the posted part of the start-up has run and the send-to controller
                // exists and has ended its search. The null check comes before the controller is
                // asked.
                ASSERT_TRUE(runUntil([this] {
                    auto* sendTo = frame->getShareMenu().getSendToAppController();
                    return ! frame->getShareCalls().postInitialise.isPending() && sendTo != nullptr
                           && ! sendTo->isSearching();
                }));
            }
            frame->setSize(1200, 900);
            // The save writes to this file, so a test can look for the result in its own folder.
            frame->fileToSave = saves.getChildFile("exercised.png");
            window = std::make_unique<frametest::FrameWindow>(*frame);
            exerciser = std::make_unique<TestAutomatedAddon>();
            // The labels still belong to the fixture; the exerciser only gets their addresses.
            exerciser->countLabel = &countLabel;
            exerciser->statusLabel = &statusLabel;
        }

        bool renderDone()
        {
            // Both have to be over: the render thread, and the frame's own note that a preview is
            // being rendered.
            return runUntil([this] { return ! FramePhotoWorkflow::isRenderThreadRunning() && ! frame->isPreviewRendering(); },
                            60000);
        }

        void openPhoto()
        {
            const auto file = photos.getChildFile("photo.png");
            ASSERT_TRUE(writePngWithAlpha(file, 160, 120));
            ASSERT_TRUE(frame->openImageFile(file, false));
            ASSERT_TRUE(renderDone());
        }

        // One step once everything it set off before has settled.
        void settledStep()
        {
            // A step taken during a render does nothing and is not counted, which would put the
            // tests out of pace with the list. The posted messages may start another render, so
            // the wait is repeated after them.
            ASSERT_TRUE(renderDone());
            testloop::runPostedMessages();
            ASSERT_TRUE(renderDone());
            exerciser->step();
            testloop::runPostedMessages();
        }

        juce::String status() const { return statusLabel.getText(); }

        TemporaryHome home;
        juce::File photos, saves;
        std::unique_ptr<ExercisedFrame> frame;
        std::unique_ptr<frametest::FrameWindow> window;
        std::unique_ptr<TestAutomatedAddon> exerciser;
        juce::Label countLabel, statusLabel;
    };

    TEST_F(TestAutomatedAddonTest, ListRunsInOrderCountsAndStartsAgain)
    {
        makeFrame(true);
        openPhoto();
        // Without a browser that has buttons, code 2 would leave the status as it was and the
        // checks below would fail for the wrong reason.
        auto* browser = frame->getPresets().getStrip().find();
        ASSERT_NE(browser, nullptr);
        ASSERT_NE(browser->getPresetImageList(), nullptr);
        ASSERT_FALSE(browser->getPresetImageList()->getButtons().isEmpty());

        const auto list = exerciser->buildActionList();
        // The loop below reads its expectations from this order. Crop stands fifth, the save
        // twentieth and the load last of the 21 entries.
        EXPECT_EQ(list, std::vector<int>({ 2, 2, 4, 3, 5, 12, 4, 13, 6, 4, 7, 8, 2, 3, 2, 6, 4, 4, 2, 0, 1 }));

        // One step more than the list is long: n = 21 gives index 0, so code 2 is expected again.
        for (int n = 0; n < (int) list.size() + 1; ++n)
        {
            const int code = list[(size_t) n % list.size()];
            // Codes 12 and 13 set no status, so what stood there before is needed for comparison.
            const auto before = status();
            settledStep();
            SCOPED_TRACE("action " + std::to_string(n + 1) + ", code " + std::to_string(code));
            EXPECT_EQ(exerciser->getActionCount(), n + 1);
            EXPECT_EQ(countLabel.getText(), "Testing Action Count : " + juce::String(n + 1));
            if (const char* expected = statusOfCode(code))
            {
                if (juce::String(expected).endsWith(": "))
                    EXPECT_TRUE(status().startsWith(expected)) << status();
                else
                    EXPECT_EQ(status(), expected);
            }
            else
            {
                EXPECT_EQ(status(), before);
            }

            if (code == TestAutomatedAddon::cropAction)
            {
                // The crop pane opens; the next step only closes it, uncounted.
                ASSERT_TRUE(runUntil([this] { return frame->getCrop().isCropPaneOpen(); }));
                EXPECT_TRUE(exerciser->willCloseCropNext());
                settledStep();
                EXPECT_EQ(exerciser->getActionCount(), n + 1);
                EXPECT_TRUE(runUntil([this] { return ! frame->getCrop().isCropPaneOpen(); }));
                EXPECT_FALSE(exerciser->willCloseCropNext());
            }
            if (code == TestAutomatedAddon::saveHiresAction)
            {
                // The status does not show that the file was written, so the file itself is
                // awaited.
                EXPECT_TRUE(runUntil([this] { return frame->fileToSave.existsAsFile(); }, 60000));
            }
        }
        // The 22nd step started the list again.
        EXPECT_EQ(exerciser->getQueue().size(), list.size() - 1);
        EXPECT_TRUE(status().startsWith("Clicking Preset : "));
        // Nothing was written outside the test's own folder.
        EXPECT_EQ(saves.findChildFiles(juce::File::findFiles, false).size(), 1);
    }

    TEST_F(TestAutomatedAddonTest, BusyPausedAndSkippedStepsDoNothing)
    {
        makeFrame(true);
        openPhoto();
        statusLabel.setText("before", juce::dontSendNotification);

        // The skip is set during the busy step and still stands in the paused one. Both must turn
        // back before they use it up.
        frame->setRenderBusy(true);
        exerciser->skipCount = 1;
        exerciser->step();
        frame->setRenderBusy(false);
        exerciser->paused = true;
        exerciser->step();
        // Had either step got further, skipCount would be 0 or the queue would have been filled.
        EXPECT_EQ(exerciser->getActionCount(), 0);
        EXPECT_EQ(exerciser->skipCount, 1);
        EXPECT_TRUE(exerciser->getQueue().empty());

        exerciser->paused = false;
        // Now the step gets as far as the skip, uses it up and does no more: no count, no status,
        // and the count label is still empty.
        exerciser->step();
        EXPECT_EQ(exerciser->skipCount, 0);
        EXPECT_EQ(exerciser->getActionCount(), 0);
        EXPECT_EQ(status(), "before");
        EXPECT_EQ(countLabel.getText(), juce::String());

        // With the skip used up, the list begins with code 2.
        settledStep();
        EXPECT_EQ(exerciser->getActionCount(), 1);
        EXPECT_TRUE(status().startsWith("Clicking Preset : "));
    }

    TEST_F(TestAutomatedAddonTest, ActionsThatFindNothingKeepTheStatusButCount)
    {
        // No interface: no preset browser, no buttons, no control pages.
        makeFrame(false);
        openPhoto();
        ASSERT_EQ(frame->getPresets().getStrip().find(), nullptr);
        statusLabel.setText("before", juce::dontSendNotification);

        settledStep(); // code 2
        EXPECT_EQ(exerciser->getActionCount(), 1);
        EXPECT_EQ(status(), "before");

        // These eight steps run codes 2, 4, 3 and 5, then one that only closes the crop pane, then
        // 12, 4 and 13. Nine steps in all therefore count as 8, and the status is still that of
        // code 4.
        for (int n = 1; n < 9; ++n)
            settledStep();
        // Code 6 came last, after code 13 and before it code 4.
        EXPECT_EQ(exerciser->getActionCount(), 8);
        EXPECT_EQ(status(), "Randomized Local");
        // This is code 6, the ninth action. It finds no slider and leaves the status alone, but it
        // is counted.
        settledStep();
        EXPECT_EQ(exerciser->getActionCount(), 9);
        EXPECT_EQ(status(), "Randomized Local");

        // The alternate mode without a selected layer moves nothing either.
        for (auto* layer : frame->getLayerStack()->getLayers())
            layer->setSelected(false);
        ASSERT_EQ(frame->getLayerStack()->getSelectedLayer(), nullptr);
        exerciser->alternateMode = true;
        // Each of the six steps is counted whichever way the draw falls, so 9 becomes 15. A draw
        // for saving may change the status, which is why only the slider text is ruled out.
        for (int n = 0; n < 6; ++n)
            settledStep();
        EXPECT_EQ(exerciser->getActionCount(), 15);
        EXPECT_FALSE(status().startsWith("Moved Slider"));
    }

    TEST_F(TestAutomatedAddonTest, MovingASliderChangesExactlyOne)
    {
        makeFrame(true);
        openPhoto();
        auto* layer = new ThreeSliderLayer();
        auto* stack = frame->getLayerStack();
        stack->appendLayer(layer);
        // With this layer selected, the action picks among its three sliders, and the index check
        // below relies on that.
        stack->selectLayer(layer, true);
        ASSERT_EQ(stack->getSelectedLayer(), layer);

        // The sliders step by 0.01, so the random value may land on the one
        // a slider had (or on 1): only the slider the status names may change,
        // and over a few moves some value does.
        int movedAway = 0;
        for (int n = 0; n < 3; ++n)
        {
            // Called directly, past the queue and the draw, so that the code is certain.
            exerciser->runAction(TestAutomatedAddon::moveSliderAction);
            const juce::String moved = status();
            ASSERT_TRUE(moved.startsWith("Moved Slider : ")) << moved;
            // The number follows the colon: "Moved Slider : 2" gives 2, the third slider.
            const int index = moved.fromFirstOccurrenceOf(" : ", false, false).getIntValue();
            ASSERT_TRUE(juce::isPositiveAndBelow(index, layer->sliders.size())) << moved;
            for (int i = 0; i < layer->sliders.size(); ++i)
            {
                const double value = layer->sliders[i]->getValue();
                if (i != index)
                {
                    EXPECT_EQ(value, 0.5) << "slider " << i << " moved with " << moved;
                    continue;
                }
                EXPECT_GE(value, 0.0);
                EXPECT_LE(value, 1.0);
                movedAway += value != 0.5 ? 1 : 0;
            }
            // Back to the start value, or a slider moved in this round would look like a wrongly
            // moved one in the next.
            for (auto* slider : layer->sliders)
                slider->setValue(0.5, juce::dontSendNotification);
        }
        EXPECT_GE(movedAway, 1);
        // Messages posted by the moves are run while the layer still exists. It is then taken out
        // of the stack before it is deleted, so the stack keeps no pointer to it.
        testloop::runPostedMessages();
        stack->detachLayer(layer);
        delete layer;
    }

    TEST_F(TestAutomatedAddonTest, AlternateModeMovesASliderOrSavesByTheDraw)
    {
        makeFrame(true);
        openPhoto();
        auto* layer = new ThreeSliderLayer();
        auto* stack = frame->getLayerStack();
        stack->appendLayer(layer);
        stack->selectLayer(layer, true);
        exerciser->alternateMode = true;

        // The shared generator brought to a draw r of either half.
        const float high = predictedrandom::advanceSystemRandomUntil([](float r) { return (int) (r * 100.0f) >= 50; });
        ASSERT_GE(high, 0.5f);
        // A plain step and not settledStep: running messages first could use up the predicted
        // draw.
        exerciser->step();
        EXPECT_TRUE(status().startsWith("Moved Slider : "));
        EXPECT_EQ(exerciser->getActionCount(), 1);
        EXPECT_FALSE(frame->fileToSave.existsAsFile());

        // The step has drawn from the generator, so it has to be brought into place again for the
        // other half.
        const float low = predictedrandom::advanceSystemRandomUntil([](float r) { return (int) (r * 100.0f) < 50; });
        ASSERT_GE(low, 0.0f);
        ASSERT_LT(low, 0.5f);
        exerciser->step();
        EXPECT_EQ(status(), "Image Save Hires");
        EXPECT_EQ(exerciser->getActionCount(), 2);
        // The product's save button opens its save menu; "Save" there writes
        // the full-size result where the frame was told.
        ASSERT_TRUE(runUntil([this] {
            auto* box = frame->getShareMenu().getShareCallOutBox();
            return box != nullptr && box->isShowing();
        }));
        // Item 0 is the menu's "Save". It is chosen only once the box is showing, which proves
        // that the button opened it.
        frame->shareItemChosen(0);
        EXPECT_TRUE(runUntil([this] { return frame->fileToSave.existsAsFile(); }, 60000));
        // The save may leave a render or messages behind, and these have to be done before the
        // layer is deleted.
        ASSERT_TRUE(renderDone());
        testloop::runPostedMessages();
        stack->detachLayer(layer);
        delete layer;
    }
}
