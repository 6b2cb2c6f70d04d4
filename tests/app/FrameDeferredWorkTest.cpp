/*
 * Checks that deferred work started by the app frame stops when the frame is destroyed. A table of
 * accessors reaches calls held by the frame's layout, presets, photo workflow, hand-off and share
 * objects; the tests start them with a short delay, destroy the frame and run the message loop
 * past the due time. The frame subclass overrides steps that handlers run into and counts them in
 * an int owned by the test, so the count can be read after the frame is gone. The last test goes
 * through shareItemChosen() and compares closed frames with open ones.
 */
#include "AppTestSupport.h"
#include "tests/support/MessageLoopWait.h"

#include "app/TessarynAppComponent.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
    // Counts, outside the frame, every handler of deferred work that reaches
    // one of its overridable steps.
    class CountingFrame : public TessarynAppComponent
    {
    public:
        // The counter is held by reference and must outlive the frame, so each test declares it
        // before the unique_ptr.
        explicit CountingFrame(int& handlerRunsToCount) : handlerRuns(handlerRunsToCount) {}

        // These overrides do not call the base class: a handler that fires raises the count, and
        // the base's own work in that step does not run.
        void refreshPresetStrip() override { ++handlerRuns; }
        void readHandOffImage() override { ++handlerRuns; }
        void saveImage() override { ++handlerRuns; }
        void saveProject() override { ++handlerRuns; }
        void writeProjectBehindOverlay() override { ++handlerRuns; }
        void presetChosen(const juce::File&) override { ++handlerRuns; }

    protected:
        void runPostInitialise() override { ++handlerRuns; }

    private:
        int& handlerRuns;
    };

    class FrameDeferredWorkTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // createTempFile() only picks an unused name and creates nothing, hence the
            // createDirectory() that follows.
            home = juce::File::createTempFile("deferred-home");
            ASSERT_TRUE(home.createDirectory());
            // Both variables are set before a test body builds its frame, so lookups made through
            // them during construction already see the temporary folder.
            environment.set("HOME", home.getFullPathName().toStdString());
            environment.set("XDG_CONFIG_HOME", home.getChildFile("cfg").getFullPathName().toStdString());
        }

        void TearDown() override { home.deleteRecursively(); }

        AppTestEnvironment environment;
        juce::File home;
    };

    struct PendingCase
    {
        const char* name;
        // Takes the frame as an argument because the tests build new ones, and returns a reference
        // so that start() acts on the frame's own call.
        std::function<DeferredCall&(CountingFrame&)> call;
    };

    // The lambdas spell out their return type because a deduced one would drop the reference.
    const PendingCase pendingCases[] = {
        { "closeEffectPanel",
          [](CountingFrame& f) -> DeferredCall& { return f.getLayout().getCalls().closeEffectPanel; } },
        { "openEffectPanel",
          [](CountingFrame& f) -> DeferredCall& { return f.getLayout().getCalls().openEffectPanel; } },
        { "closePreferences",
          [](CountingFrame& f) -> DeferredCall& { return f.getLayout().getCalls().closePreferences; } },
        { "repaintCanvas", [](CountingFrame& f) -> DeferredCall& { return f.getLayout().getCalls().repaintCanvas; } },
        { "loadPendingPreset",
          [](CountingFrame& f) -> DeferredCall& { return f.getPresets().getCalls().loadPendingPreset; } },
        { "refreshPresetList",
          [](CountingFrame& f) -> DeferredCall& { return f.getPresets().getCalls().refreshPresetList; } },
        { "presetThumbnails",
          [](CountingFrame& f) -> DeferredCall& { return f.getPresets().getCalls().presetThumbnails; } },
        { "defaultSettingsSaved",
          [](CountingFrame& f) -> DeferredCall& { return f.getPresets().getCalls().defaultSettingsSaved; } },
        { "fitImage", [](CountingFrame& f) -> DeferredCall& { return f.getPhotoWorkflow().getCalls().fitImage; } },
        { "loadHostSettings",
          [](CountingFrame& f) -> DeferredCall& { return f.getPhotoWorkflow().getCalls().loadHostSettings; } },
        { "readHostImage", [](CountingFrame& f) -> DeferredCall& { return f.getHandOff().getCalls().readHostImage; } },
        { "postInitialise", [](CountingFrame& f) -> DeferredCall& { return f.getShareCalls().postInitialise; } },
        { "saveImage", [](CountingFrame& f) -> DeferredCall& { return f.getShareCalls().saveImage; } },
        { "saveProjectFromMenu",
          [](CountingFrame& f) -> DeferredCall& { return f.getShareCalls().saveProjectFromMenu; } },
        { "saveProject", [](CountingFrame& f) -> DeferredCall& { return f.getShareCalls().saveProject; } },
    };

    // Waits until a call started after the frame went has run, which is
    // after any of the frame's calls due earlier would have.
    bool runLoopPast(int delayMs)
    {
        // Declared before the marker, so the flag outlives the call that writes to it even when
        // the wait gives up first.
        bool markerRan = false;
        DeferredCall marker { [&markerRan] { markerRan = true; } };
        marker.start(delayMs);
        return testloop::runUntil([&markerRan] { return markerRan; });
    }
}

TEST_F(FrameDeferredWorkTest, ClosingTheFrameWithWorkPendingLeavesNothingFiring)
{
    for (const auto& c : pendingCases)
    {
        int handlerRuns = 0;
        auto frame = std::make_unique<CountingFrame>(handlerRuns);
        auto& call = c.call(*frame);
        call.start(1);
        // Without a call that is really pending, the zero count below would prove nothing.
        ASSERT_TRUE(call.isPending()) << c.name;
        frame.reset();

        ASSERT_TRUE(runLoopPast(50)) << c.name;
        EXPECT_EQ(handlerRuns, 0) << c.name;
    }
}

TEST_F(FrameDeferredWorkTest, EveryCallPendingAtOnceStopsWithTheFrame)
{
    int handlerRuns = 0;
    auto frame = std::make_unique<CountingFrame>(handlerRuns);
    for (const auto& c : pendingCases)
        c.call(*frame).start(1);
    frame.reset();

    // The count sums the whole table, so a failure here cannot name the call; the test above does
    // that.
    ASSERT_TRUE(runLoopPast(50));
    EXPECT_EQ(handlerRuns, 0);
}

// A chosen share item acts on the next turn of the loop: a frame closed in
// between hears nothing, one left open does what the item says.
TEST_F(FrameDeferredWorkTest, AShareItemChosenJustBeforeClosingDoesNothing)
{
    struct ItemCase
    {
        const char* name;
        int item;
        bool closeFirst;
        int expectedRuns;
    };
    // The open rows show that choosing an item does reach a handler; without them the zeros of the
    // closed rows could also come from an item that does nothing.
    const ItemCase cases[] = {
        { "save, kept open", 0, false, 1 },
        { "save, closed", 0, true, 0 },
        { "save project, kept open", 1, false, 1 },
        { "save project, closed", 1, true, 0 },
    };
    for (const auto& c : cases)
    {
        int handlerRuns = 0;
        auto frame = std::make_unique<CountingFrame>(handlerRuns);
        frame->shareItemChosen(c.item);
        if (c.closeFirst)
            frame.reset();

        ASSERT_TRUE(testloop::runPostedMessages()) << c.name;
        EXPECT_EQ(handlerRuns, c.expectedRuns) << c.name;
    }
}
