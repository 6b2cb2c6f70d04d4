// The UI exerciser over the product frame for 1,000 steps at the fastest
// pace the message loop allows: a photo is open, every step runs once the
// previous one has settled (its posted clicks delivered, its preview render
// done). Printed: steps per minute; per action kind the time of the step
// itself (the call and the messages it posted) and the time until the frame
// had settled again (renders, loads, saves); the resident memory after step
// 100 and step 1,000 and its growth; and one repaint of the whole frame,
// measured in the same run, with each kind's step time as a ratio of it.
// Goals: growth under 5 %; every kind other than a save or a render at most
// twice one repaint. No peer tool exercises a user interface this way.
//
// SX_EXERCISER_STEPS changes the number of steps (default 1000). Run with
// LIBGL_ALWAYS_SOFTWARE=1 under an X server; saves go to a temporary home.
#include "app/GenericAppDocument.h"
#include "app/TessarynAppComponent.h"
#include "app/TestAutomatedAddon.h"
#include "bench/support/BenchFramework.h"
#include "tests/support/MessageLoopWait.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <dlfcn.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <unistd.h>

namespace uiExerciserSoakBench
{

namespace
{
    constexpr int frameWidth = 1200, frameHeight = 800;
    constexpr int warmUpSteps = 100;

    int stepsToRun()
    {
        const char* text = std::getenv("SX_EXERCISER_STEPS");
        return text != nullptr && std::atoi(text) > warmUpSteps ? std::atoi(text) : 1000;
    }

    double residentMegabytes()
    {
        std::ifstream statm("/proc/self/statm");
        long pages = 0, resident = 0;
        statm >> pages >> resident;
        return (double) resident * (double) sysconf(_SC_PAGESIZE) / (1024.0 * 1024.0);
    }

    double millisecondsSince(std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

    // A console program that opens windows can receive asynchronous X errors
    // (BadAtom on its first property change) that would end it: they are
    // ignored, through the X library the framework has loaded already.
    int ignoreXErrors(void*, void*) { return 0; }

    void ignoreXErrorsOnce()
    {
        using ErrorHandler = int (*)(void*, void*);
        using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
        if (std::getenv("DISPLAY") == nullptr)
            return;
        if (void* x11 = dlopen("libX11.so.6", RTLD_NOW))
            if (auto setHandler = reinterpret_cast<SetErrorHandler>(dlsym(x11, "XSetErrorHandler")))
                setHandler(ignoreXErrors);
    }

    // The product frame with its saves answered inside the temporary home,
    // each over the one before, and no dialogs.
    class ExercisedBenchFrame : public TessarynAppComponent
    {
    public:
        explicit ExercisedBenchFrame(const juce::File& saveFolder) : saves(saveFolder)
        {
            profile.previewSize = { 0, 0, 600, 600 };
            setSize(frameWidth, frameHeight);
            initialise();
        }
        ~ExercisedBenchFrame() override { prepareForShutdown(); }

        juce::File chooseImageFileToSave(const juce::File&) override
        {
            auto target = saves.getChildFile("exercised.png");
            target.deleteFile();
            ++saveCount;
            return target;
        }
        void showImageFileProblem(const juce::String&, const juce::String&) override {}

        juce::File saves;
        int saveCount = 0;
    };

    bool writePhoto(const juce::File& file)
    {
        juce::Image photo(juce::Image::RGB, 1200, 900, false);
        for (int y = 0; y < photo.getHeight(); ++y)
            for (int x = 0; x < photo.getWidth(); ++x)
                photo.setPixelAt(x, y, juce::Colour((juce::uint8) (x * 7), (juce::uint8) (y * 5),
                                                    (juce::uint8) (((x / 16 + y / 16) & 1) ? 220 : 30)));
        file.deleteFile();
        juce::FileOutputStream out(file);
        return out.openedOk() && juce::PNGImageFormat().writeImageToStream(photo, out);
    }

    struct KindTimes
    {
        int steps = 0;
        double callMs = 0, stepMs = 0, settleMs = 0, worstStepMs = 0;
    };

    // What delivering the posted messages costs when nothing was posted: the
    // loop's own turn, taken off each step's time.
    double emptyDeliveryMilliseconds()
    {
        double best = 1.0e9;
        for (int i = 0; i < 20; ++i)
        {
            const auto start = std::chrono::steady_clock::now();
            testloop::runPostedMessages();
            best = std::min(best, millisecondsSince(start));
        }
        return best;
    }

    const char* kindName(int kind)
    {
        switch (kind)
        {
            case -1: return "close crop pane";
            case TestAutomatedAddon::saveHiresAction: return "0 save full size";
            case TestAutomatedAddon::loadImageAction: return "1 image load (status)";
            case TestAutomatedAddon::clickPresetAction: return "2 click preset";
            case TestAutomatedAddon::randomizeGlobalAction: return "3 randomize global";
            case TestAutomatedAddon::randomizeLocalAction: return "4 randomize local";
            case TestAutomatedAddon::cropAction: return "5 open crop pane";
            case TestAutomatedAddon::moveSliderAction: return "6 move slider";
            case TestAutomatedAddon::undoAction: return "7 undo";
            case TestAutomatedAddon::redoAction: return "8 redo";
            case TestAutomatedAddon::idleActionTwelve: return "12 idle";
            case TestAutomatedAddon::idleActionThirteen: return "13 idle";
            default: return "other";
        }
    }

    // Kinds that render the stack or write a file by their nature.
    bool rendersOrSaves(int kind)
    {
        return kind == TestAutomatedAddon::saveHiresAction || kind == TestAutomatedAddon::clickPresetAction
               || kind == TestAutomatedAddon::randomizeGlobalAction || kind == TestAutomatedAddon::randomizeLocalAction
               || kind == TestAutomatedAddon::moveSliderAction || kind == TestAutomatedAddon::undoAction
               || kind == TestAutomatedAddon::redoAction;
    }

    double repaintMilliseconds(juce::Component& frame, int repaints)
    {
        juce::Image target(juce::Image::ARGB, frame.getWidth(), frame.getHeight(), true, juce::SoftwareImageType());
        double best = 1.0e9;
        for (int i = 0; i < repaints; ++i)
        {
            const auto start = std::chrono::steady_clock::now();
            juce::Graphics g(target);
            frame.paintEntireComponent(g, true);
            best = std::min(best, millisecondsSince(start));
        }
        return best;
    }
}

static void BM_ExerciserSoak(benchmark::State& state)
{
    bench::ensureFramework();
    ignoreXErrorsOnce();
    // Web requests (the news list) go to a port where nothing listens.
    for (auto name : { "http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy" })
        ::setenv(name, "http://127.0.0.1:9", 1);
    const auto home = juce::File::createTempFile("exerciser-soak-home");
    home.createDirectory();
    ::setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
    ::setenv("XDG_CONFIG_HOME", home.getChildFile("cfg").getFullPathName().toRawUTF8(), 1);
    const auto saves = home.getChildFile("saves");
    saves.createDirectory();

    for (auto _ : state)
    {
        auto frame = std::make_unique<ExercisedBenchFrame>(saves);
        frame->buildUserInterface();
        frame->setupTooltips();
        frame->postInitialise();
        // In a window, as the program's frame is: call-out boxes that are
        // not showing dismiss themselves.
        juce::DocumentWindow window("Tessaryn Art", juce::Colours::black, 0);
        window.setContentNonOwned(frame.get(), true);
        window.setVisible(true);

        auto settled = [&frame] {
            return testloop::runUntil(
                [&frame] { return ! FramePhotoWorkflow::isRenderThreadRunning() && ! frame->isPreviewRendering(); },
                120000);
        };
        const auto photo = home.getChildFile("photo.png");
        if (! writePhoto(photo) || ! frame->openImageFile(photo, false) || ! settled())
        {
            state.SkipWithError("the frame could not open its photo");
            break;
        }
        testloop::runUntil([] { return false; }, 300);

        TestAutomatedAddon exerciser;
        juce::Label countLabel, statusLabel;
        exerciser.countLabel = &countLabel;
        exerciser.statusLabel = &statusLabel;
        const auto list = exerciser.buildActionList();

        const double emptyDeliveryMs = emptyDeliveryMilliseconds();
        std::map<int, KindTimes> kinds;
        double residentAtWarmUp = 0;
        const int steps = stepsToRun();
        const auto runStart = std::chrono::steady_clock::now();
        for (int n = 1; n <= steps; ++n)
        {
            const int kind = exerciser.willCloseCropNext() ? -1
                             : exerciser.getQueue().empty() ? list.front()
                                                            : exerciser.getQueue().front();
            const auto stepStart = std::chrono::steady_clock::now();
            exerciser.step();
            const double callMs = millisecondsSince(stepStart);
            testloop::runPostedMessages();
            const double stepMs = std::max(callMs, millisecondsSince(stepStart) - emptyDeliveryMs);
            settled();
            testloop::runPostedMessages();
            auto& times = kinds[kind];
            ++times.steps;
            times.callMs += callMs;
            times.stepMs += stepMs;
            times.worstStepMs = std::max(times.worstStepMs, stepMs);
            times.settleMs += millisecondsSince(stepStart);
            if (n == warmUpSteps)
                residentAtWarmUp = residentMegabytes();
        }
        const double runMinutes = millisecondsSince(runStart) / 60000.0;
        const double residentAtEnd = residentMegabytes();
        const double repaintMs = repaintMilliseconds(*frame, 20);
        const double growthPercent = (residentAtEnd - residentAtWarmUp) / residentAtWarmUp * 100.0;

        std::printf("\n%d steps (%d counted) in %.2f min: %.0f steps per minute; %d saves\n", steps,
                    exerciser.getActionCount(), runMinutes, (double) steps / runMinutes, frame->saveCount);
        std::printf("resident memory after step %d: %.1f MB, after step %d: %.1f MB, growth %.2f %% (goal < 5 %%)\n",
                    warmUpSteps, residentAtWarmUp, steps, residentAtEnd, growthPercent);
        std::printf("one repaint of the whole %d x %d frame: %.2f ms (best of 20)\n", frameWidth, frameHeight,
                    repaintMs);
        std::printf("step ms: the call and the handling of the messages it posted, less an empty loop turn "
                    "(%.2f ms); settled ms: until renders and saves were done\n", emptyDeliveryMs);
        std::printf("%-24s %6s %10s %10s %10s %12s %14s %s\n", "kind", "steps", "call ms", "step ms", "worst ms",
                    "settled ms", "step/repaint", "goal");
        bool withinGoals = growthPercent < 5.0;
        for (const auto& [kind, times] : kinds)
        {
            const double meanStep = times.stepMs / times.steps;
            const double ratio = meanStep / repaintMs;
            const bool judged = ! rendersOrSaves(kind);
            if (judged)
                withinGoals = withinGoals && ratio <= 2.0;
            std::printf("%-24s %6d %10.3f %10.2f %10.2f %12.2f %14.2f %s\n", kindName(kind), times.steps,
                        times.callMs / times.steps, meanStep, times.worstStepMs, times.settleMs / times.steps, ratio,
                        judged ? (ratio <= 2.0 ? "<= 2: met" : "<= 2: MISSED") : "renders or saves");
            state.counters[std::string("ratio_") + std::to_string(kind)] = ratio;
        }
        std::printf("goals %s\n", withinGoals ? "met" : "missed");
        std::fflush(stdout);

        state.counters["steps_per_minute"] = (double) steps / runMinutes;
        state.counters["resident_growth_pct"] = growthPercent;
        state.counters["repaint_ms"] = repaintMs;

        window.clearContentComponent();
        frame->prepareForShutdown();
        frame.reset();
        testloop::runPostedMessages();
    }
    home.deleteRecursively();
}
BENCHMARK(BM_ExerciserSoak)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace uiExerciserSoakBench
