/*
 * Runs jobs on a worker thread while a modal overlay covers the frame's canvas, and checks what
 * remains once the job or the modal loop ends. The job is a plain function, and a flag set after
 * it tells whether the worker got to its end. runWithOverlay holds the message thread in a modal
 * loop, so whatever has to happen during a job comes from timers that fire inside that loop.
 * Locals shared with the worker are atomic and declared before the window, so they outlive its
 * thread. The container and the spinner are also tested alone, without a thread.
 */
#include "core/SxImageRgbaBytes.h"
#include "tests/support/TestFrame.h"
#include "ui/kit/ActivityIndicator.h"
#include "ui/kit/SxActivityContainer.h"
#include "ui/kit/ThreadedActivityWindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>

namespace
{
// A window whose job is a function run on the worker.
class FunctionActivityWindow : public ThreadedActivityWindow
{
public:
    FunctionActivityWindow(const juce::String& title, int stopTimeoutMs, std::function<void(FunctionActivityWindow&)> jobToRun)
        : ThreadedActivityWindow(title, stopTimeoutMs), job(std::move(jobToRun))
    {
    }

    // The worker has to stop here, not in the base destructor: run() uses job and finished, which
    // are already destroyed when the base destructor starts.
    ~FunctionActivityWindow() override { stopWorker(); }

    void run() override
    {
        // Several tests pass nullptr as the job; calling an empty std::function would throw
        // std::bad_function_call on the worker.
        if (job)
            job(*this);
        // Set last, and for an empty job too, so true means that run() was neither cut short nor
        // skipped.
        finished = true;
    }

    std::function<void(FunctionActivityWindow&)> job;
    std::atomic<bool> finished { false };
};

// Calls a function on the message thread every few milliseconds.
class Poller : public juce::Timer
{
public:
    explicit Poller(std::function<void()> f) : fn(std::move(f)) { startTimer(5); }
    // Stops the timer while fn still exists, so no callback can reach a destroyed function.
    ~Poller() override { stopTimer(); }
    void timerCallback() override { fn(); }

private:
    std::function<void()> fn;
};

// The frame enables its controls only while a photo is open.
class FrameWithPhoto : public TestFrame
{
public:
    SxImageRgbaBytes* getWorkingImage() override { return &photo; }

private:
    SxImageRgbaBytes photo { 8, 8 };
};

struct FrameWithCanvas
{
    // The frame member is built before this body runs. The size gives the canvas an area in which
    // the overlay can be centred.
    FrameWithCanvas() { frame.setSize(1200, 800); }
    FrameWithPhoto frame;
};

// For a rotation, mat00 holds the cosine and mat10 the sine, so atan2 recovers the angle in
// radians whatever the translation. The result lies between -pi and pi: a turn of 270 degrees
// comes back as -90.
float rotationOf(const juce::AffineTransform& t)
{
    return std::atan2(t.mat10, t.mat00);
}
} // namespace

TEST(SxActivityContainer, MeasuresAndPlacesItsChildren)
{
    SxActivityContainer container;
    EXPECT_EQ(container.getWidth(), 236);
    EXPECT_EQ(container.getHeight(), 169);
    EXPECT_TRUE(container.getName().isEmpty());
    ASSERT_EQ(container.getNumChildComponents(), 3);

    auto* backdrop = dynamic_cast<juce::ImageComponent*>(container.getChildComponent(0));
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->getBounds(), container.getLocalBounds());
    EXPECT_TRUE(backdrop->getImage().isValid());

    auto* title = container.getTitleLabel();
    ASSERT_EQ(title, container.getChildComponent(1));
    EXPECT_EQ(title->getName(), "SxActivityContainerTitleLabel");
    EXPECT_EQ(title->getWidth(), 300);
    EXPECT_EQ(title->getHeight(), 23);
    // The label is wider than its container: 300 pixels centred on 236 / 2 = 118 start at x = -32
    // and stick out on both sides.
    EXPECT_EQ(title->getBounds().getCentreX(), 118);
    // 169 * 0.8 is 135.2, which integer bounds can't hit exactly, hence the tolerance of one
    // pixel.
    EXPECT_NEAR(title->getBounds().getCentreY(), 169 * 0.8, 1.0);
    EXPECT_EQ(title->findColour(juce::Label::textColourId), juce::Colour(250, 250, 250));
    EXPECT_TRUE(title->getText().isEmpty());

    ASSERT_EQ(container.getSpinner(), container.getChildComponent(2));
    EXPECT_EQ(container.getSpinner()->getBounds(), juce::Rectangle<int>(65, 15, 100, 100));
    EXPECT_FALSE(container.getSpinner()->isTimerRunning());

    container.setTitleText("Rendering...");
    EXPECT_EQ(title->getText(), "Rendering...");
}

TEST(ActivityIndicator, TicksThroughSixteenStepsAndStandsStillInTheStillStyle)
{
    juce::Component parent;
    parent.setSize(400, 300);
    ActivityIndicator spinner;
    parent.addAndMakeVisible(spinner);
    spinner.setBounds(65, 15, 100, 100);
    // The middle of the spinner in its parent's coordinates, 65 + 50 and 15 + 50, because a
    // component's transform is applied in the parent's space.
    const juce::Point<float> centre(115.0f, 65.0f);

    spinner.start();
    EXPECT_TRUE(spinner.isTimerRunning());
    // Seventeen ticks for sixteen steps: the first must show 0 degrees, the sixteenth 337.5, and
    // the last must be back at 0.
    for (int tick = 0; tick <= 16; ++tick)
    {
        spinner.timerCallback();
        const double expectedDegrees = (tick % 16) * 22.5;
        const double degrees = std::fmod(rotationOf(spinner.getTransform()) * 180.0 / juce::MathConstants<double>::pi + 360.0, 360.0);
        // Folds the difference into -180 to 180, so that an angle just below a full turn counts as
        // close to 0. With 359.9999 measured and 0 expected, 899.9999 modulo 360 is 179.9999, and
        // the difference becomes -0.0001.
        EXPECT_NEAR(std::fmod(degrees - expectedDegrees + 360.0 + 180.0, 360.0) - 180.0, 0.0, 1e-3) << "tick " << tick;
        // The rotation turns about the spinner's centre.
        const auto moved = centre.transformedBy(spinner.getTransform());
        EXPECT_NEAR(moved.x, centre.x, 1e-3);
        EXPECT_NEAR(moved.y, centre.y, 1e-3);
    }

    const auto lastTransform = spinner.getTransform();
    spinner.setStyle(SpinnerStyle::still);
    spinner.timerCallback();
    spinner.timerCallback();
    // The still style freezes the picture, not the timer, so ticks keep arriving without changing
    // the transform.
    EXPECT_TRUE(spinner.isTimerRunning());
    EXPECT_EQ(spinner.getTransform(), lastTransform);

    // Only the low byte of the style counts: 256 turns again.
    spinner.setStyle((SpinnerStyle) 256);
    EXPECT_EQ(spinner.getStyle(), SpinnerStyle::turning);
    spinner.start();
    // start() goes back to the first step although the timer was already running and earlier ticks
    // had moved the spinner on.
    EXPECT_EQ(spinner.getStep(), 0);
    spinner.stop();
    EXPECT_FALSE(spinner.isTimerRunning());
}

TEST(ThreadedActivityWindow, QuickJobEndsTheLoopAndLeavesTheFrameUsable)
{
    FrameWithCanvas f;
    auto* canvas = f.frame.getCanvasComponent();
    FunctionActivityWindow window("Rendering...", 10000, nullptr);

    auto* overlay = window.getOverlay();
    EXPECT_EQ(overlay->getParentComponent(), canvas);
    EXPECT_EQ(overlay->getBounds().getCentre(), canvas->getLocalBounds().getCentre());
    EXPECT_EQ(overlay->getWidth(), 236);
    EXPECT_TRUE(overlay->isVisible());
    // The constructor alone shows the overlay, makes it modal and disables the controls; the
    // worker starts only in runWithOverlay.
    EXPECT_TRUE(overlay->isCurrentlyModal(false));
    EXPECT_FALSE(f.frame.getLayout().areControlsEnabled());
    EXPECT_EQ(overlay->getTitleLabel()->getText(), "Rendering...");
    EXPECT_FALSE(window.isThreadRunning());

    window.setStatusText("Saving...");
    EXPECT_EQ(overlay->getTitleLabel()->getText(), "Saving...");

    const auto started = juce::Time::getMillisecondCounter();
    EXPECT_TRUE(window.runWithOverlay(juce::Thread::Priority::normal));
    // Far below the window's 10 s, with room for a loaded machine.
    EXPECT_LT(juce::Time::getMillisecondCounter() - started, 5000u);
    EXPECT_TRUE(window.finished);
    EXPECT_FALSE(window.isThreadRunning());
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_FALSE(overlay->isCurrentlyModal(false));
    EXPECT_FALSE(overlay->getSpinner()->isTimerRunning());
    // The window has a timer of its own besides the spinner's, and both must be stopped when the
    // loop ends.
    EXPECT_FALSE(window.isTimerRunning());
    EXPECT_TRUE(f.frame.getLayout().areControlsEnabled());
    // The overlay stays a hidden child of the canvas until the window goes.
    EXPECT_EQ(overlay->getParentComponent(), canvas);
    // The last child is the frontmost one, so the overlay keeps its place above the canvas's other
    // children.
    EXPECT_EQ(canvas->getIndexOfChildComponent(overlay), canvas->getNumChildComponents() - 1);
}

TEST(ThreadedActivityWindow, OverlayGoesWithTheWindow)
{
    FrameWithCanvas f;
    auto* canvas = f.frame.getCanvasComponent();
    const int before = canvas->getNumChildComponents();
    {
        FunctionActivityWindow window("Rendering...", 10000, nullptr);
        EXPECT_EQ(canvas->getNumChildComponents(), before + 1);
        EXPECT_TRUE(window.runWithOverlay(juce::Thread::Priority::normal));
        EXPECT_EQ(canvas->getNumChildComponents(), before + 1);
    }
    EXPECT_EQ(canvas->getNumChildComponents(), before);
    // The modal manager is shared by the whole process, so an entry left behind would still be
    // there for the tests that follow.
    EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST(ThreadedActivityWindow, PostedStatusTextShowsOnTheNextTick)
{
    FrameWithCanvas f;
    std::atomic<bool> seen { false };
    FunctionActivityWindow window("Rendering...", 10000, [&seen](FunctionActivityWindow& w) {
        w.postStatusText("Saving...");
        // Keeps the job alive until the text has been seen, for at most 500 * 10 ms = 5 s. A job
        // that returned at once could close the overlay before a tick had shown the text.
        for (int i = 0; i < 500 && ! seen && ! w.threadShouldExit(); ++i)
            juce::Thread::sleep(10);
    });
    auto* title = window.getOverlay()->getTitleLabel();
    juce::uint32 postedSeenAt = 0;
    const auto started = juce::Time::getMillisecondCounter();
    // Runs on the message thread inside the modal loop, so it may read the label. postedSeenAt
    // needs no atomic because the worker never touches it.
    Poller poller([&] {
        if (! seen && title->getText() == "Saving...")
        {
            postedSeenAt = juce::Time::getMillisecondCounter();
            seen = true;
        }
    });

    EXPECT_TRUE(window.runWithOverlay(juce::Thread::Priority::normal));
    EXPECT_TRUE(seen);
    // Well before the job would give up waiting (5 s), with room for a
    // loaded machine.
    EXPECT_LT(postedSeenAt - started, 3000u);
    EXPECT_EQ(window.getStatusText(), "Saving...");
}

TEST(ThreadedActivityWindow, ConstructionRemovesTheFramesOwnOverlay)
{
    FrameWithCanvas f;
    f.frame.showActivityIndicator("Working", true, true);
    ASSERT_NE(f.frame.getCanvas().getActivityIndicator(), nullptr);
    auto* canvas = f.frame.getCanvasComponent();

    FunctionActivityWindow window("Rendering...", 10000, nullptr);
    EXPECT_EQ(f.frame.getCanvas().getActivityIndicator(), nullptr);
    // The window's overlay is now the frontmost child, in the place of the frame's indicator,
    // which the constructor removed.
    EXPECT_EQ(canvas->getChildComponent(canvas->getNumChildComponents() - 1), window.getOverlay());
    EXPECT_TRUE(window.runWithOverlay(juce::Thread::Priority::normal));
}

TEST(ThreadedActivityWindow, LoopEndedElsewhereWaitsForTheJobInsteadOfKillingIt)
{
    FrameWithCanvas f;
    std::atomic<bool> sawExitRequest { false };
    // A stop time-out far shorter than the job: the job must still finish.
    FunctionActivityWindow window("Saving...", 20, [&sawExitRequest](FunctionActivityWindow& w) {
        // Runs for about 40 * 10 ms = 400 ms and only notes the exit request instead of obeying
        // it. The modal loop is ended after 60 ms, so the request arrives with most of the job
        // still to do.
        for (int i = 0; i < 40; ++i)
        {
            if (w.threadShouldExit())
                sawExitRequest = true;
            juce::Thread::sleep(10);
        }
    });
    auto* overlay = window.getOverlay();
    // As when the program quits: the modal loop ends with another value than
    // the job's end gives.
    juce::Timer::callAfterDelay(60, [overlay] { overlay->exitModalState(0); });

    // False reports that something other than the job ended the loop. The call still returns only
    // after the worker is done, and cleans up the overlay and the controls as after a normal end.
    EXPECT_FALSE(window.runWithOverlay(juce::Thread::Priority::normal));
    EXPECT_TRUE(window.finished);
    EXPECT_TRUE(sawExitRequest);
    EXPECT_FALSE(window.isThreadRunning());
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_TRUE(f.frame.getLayout().areControlsEnabled());
}

TEST(ThreadedActivityWindow, WindowWithoutAFrameStillRunsItsJob)
{
    // The window is never handed a frame, so it has to look one up; this makes sure there is none
    // to find.
    ASSERT_EQ(getGenericAppComponent(), nullptr);
    FunctionActivityWindow window("Rendering...", 10000, nullptr);
    EXPECT_EQ(window.getOverlay()->getParentComponent(), nullptr);
    EXPECT_TRUE(window.runWithOverlay(juce::Thread::Priority::normal));
    EXPECT_TRUE(window.finished);
}
