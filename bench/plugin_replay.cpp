// A recorded action replayed on a 2000 × 1500 RGB document through the real
// program: the test host calls the library's start, which starts the built
// program, and continue, which takes the result into the document. The
// program's steps are told apart by what it does to the exchange files in the
// home folder (inotify):
//   startUp   start called → the action file read: the program's start-up,
//             its fixed 500 ms and 325 ms waits and the image read
//   render    the action file read → the result file created: the effect at
//             full size and the result's conversion for the host
//   handBack  the result file created → ".KorvData.dat" written
//   quit      ".KorvData.dat" written → start returns (the program's exit, the
//             watch dialog seeing it)
//   continue  the result's rows into the host's document
// FakeRoad is the reference in the same run: the same document through the
// test fake at the program's path, which answers at once, so it is the
// plug-in's own share (spawn, exchange files, watch, continue). Replay's
// vs_fake_road is its time over the reference's.

#include "HandOffPaths.h"
#include "TestHost.h"

#include "core/SxPropertySet.h"
#include "layers/effect/TessarynEffect.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ftw.h>
#include <map>
#include <vector>
#include <optional>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
    using Clock = std::chrono::steady_clock;
    constexpr DescriptorKey settingsKey = 0x61655341; // 'aeSA'
    constexpr int16_t width = 2000, height = 1500;

    int removeEntry(const char* path, const struct stat*, int, FTW*) { return ::remove(path); }

    double millisecondsBetween(Clock::time_point from, Clock::time_point to)
    {
        return std::chrono::duration<double, std::milli>(to - from).count();
    }

    std::string effectSettingsText()
    {
        TessarynEffect effect;
        SxPropertySet settings;
        effect.saveSettings(settings, false);
        settings.setString("EffectName", effect.getEffectName());
        return settings.toPlistXml()->toString().toStdString();
    }

    // The changes to the names in a folder since the last reset, in order.
    class FolderWatch
    {
    public:
        explicit FolderWatch(const std::string& folder) : descriptor(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
        {
            inotify_add_watch(descriptor, folder.c_str(), IN_CREATE | IN_DELETE | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE);
            reader = std::thread([this] { readEvents(); });
        }

        ~FolderWatch()
        {
            stopping = true;
            reader.join();
            close(descriptor);
        }

        void reset()
        {
            const std::lock_guard<std::mutex> lock(guard);
            changes.clear();
        }

        // The first change of that kind to that name after the given time.
        std::optional<Clock::time_point> firstAfter(Clock::time_point after, const std::string& name, uint32_t kind)
        {
            const std::lock_guard<std::mutex> lock(guard);
            for (const Change& change : changes)
                if (change.at >= after && change.name == name && (change.kind & kind) != 0)
                    return change.at;
            return std::nullopt;
        }

    private:
        struct Change
        {
            Clock::time_point at;
            std::string name;
            uint32_t kind;
        };

        void readEvents()
        {
            alignas(inotify_event) char buffer[8192];
            while (! stopping)
            {
                pollfd waiting { descriptor, POLLIN, 0 };
                if (poll(&waiting, 1, 20) <= 0)
                    continue;
                const auto now = Clock::now();
                const ssize_t length = read(descriptor, buffer, sizeof buffer);
                const std::lock_guard<std::mutex> lock(guard);
                for (ssize_t at = 0; at < length;)
                {
                    const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                    if (event->len > 0)
                        changes.push_back({ now, std::string(event->name), event->mask });
                    at += ssize_t(sizeof(inotify_event) + event->len);
                }
            }
        }

        int descriptor;
        std::atomic<bool> stopping { false };
        std::mutex guard;
        std::vector<Change> changes;
        std::thread reader;
    };

    // A scratch home, settings and runtime folder, and a programs folder with
    // the program (or the fake) at "Korvalin Software"/"Tessaryn Art".
    class ReplayBench
    {
    public:
        explicit ReplayBench(const char* program)
        {
            char pattern[] = "/tmp/plugin-replay-XXXXXX";
            folder = mkdtemp(pattern) != nullptr ? pattern : "";
            home = folder + "/home";
            mkdir(home.c_str(), 0700);
            mkdir((folder + "/runtime").c_str(), 0700);
            setenv("HOME", home.c_str(), 1);
            setenv("XDG_CONFIG_HOME", (folder + "/settings").c_str(), 1);
            setenv("XDG_RUNTIME_DIR", (folder + "/runtime").c_str(), 1);
            setenv(HandOffNames::programsFolderVariable, folder.c_str(), 1);
            mkdir((folder + "/" + HandOffNames::publisherFolder).c_str(), 0755);
            installed = symlink(program, (folder + "/" + HandOffNames::publisherFolder + "/"
                                          + HandOffNames::applicationFile).c_str()) == 0;
        }

        ~ReplayBench() { nftw(folder.c_str(), &removeEntry, 16, FTW_DEPTH | FTW_PHYS); }

        std::string folder, home;
        bool installed = false;
    };

    TestDocument replayDocument()
    {
        TestDocument document;
        document.width = width;
        document.height = height;
        document.imageMode = hostImageModeRgb;
        document.planes = 3;
        document.pixels.resize(size_t(document.tightRowBytes()) * height);
        for (size_t i = 0; i < document.pixels.size(); ++i)
            document.pixels[i] = uint8_t((i * 7 + i / 6000 * 13) & 0xff);
        return document;
    }

    struct RunTimes
    {
        double startMs = 0, continueMs = 0;
    };

    // One filter run with the recorded settings; false when a phase fails.
    bool replayOnce(PluginLibrary& library, const TestDocument& document, const std::string& settings, RunTimes& times,
                    Clock::time_point& started)
    {
        TestHost host { library.main, document };
        host.setDescriptor({ { settingsKey, settings } });
        host.descriptorParameters().playInfo = 0;
        host.prepareRecord();
        if (host.call(pluginSelectorParameters, 0) != 0 || host.call(pluginSelectorPrepare, 0) != 0)
            return false;
        started = Clock::now();
        if (host.call(pluginSelectorStart, 0) != pluginResultSuccess)
            return false;
        const auto startReturned = Clock::now();
        if (host.call(pluginSelectorContinue, 0) != pluginResultSuccess)
            return false;
        const auto continued = Clock::now();
        host.call(pluginSelectorFinish, 0);
        times.startMs = millisecondsBetween(started, startReturned);
        times.continueMs = millisecondsBetween(startReturned, continued);
        return true;
    }

    // Over every repetition of the reference.
    double fakeRoadTotalMs = 0;
    int fakeRoadRuns = 0;

    void FakeRoad(benchmark::State& state)
    {
        ReplayBench bench(TESSARYN_FAKE_APPLICATION);
        setenv("TESSARYN_FAKE_MODE", "result", 1);
        setenv("TESSARYN_FAKE_SETTINGS", "<plist/>", 1);
        PluginLibrary library(TESSARYN_PLUGIN_LIBRARY);
        const TestDocument document = replayDocument();
        for (auto _ : state)
        {
            RunTimes times;
            Clock::time_point started;
            if (! bench.installed || ! replayOnce(library, document, "<plist/>", times, started))
            {
                state.SkipWithError("the run through the fake failed");
                break;
            }
            state.SetIterationTime((times.startMs + times.continueMs) / 1000);
            fakeRoadTotalMs += times.startMs + times.continueMs;
            ++fakeRoadRuns;
        }
        unsetenv("TESSARYN_FAKE_MODE");
        unsetenv("TESSARYN_FAKE_SETTINGS");
    }

    void Replay(benchmark::State& state)
    {
        if (std::getenv("DISPLAY") == nullptr)
        {
            state.SkipWithError("the program needs an X display");
            return;
        }
        ReplayBench bench(SX_PROGRAM_PATH);
        PluginLibrary library(TESSARYN_PLUGIN_LIBRARY);
        const TestDocument document = replayDocument();
        const std::string settings = effectSettingsText();
        FolderWatch watch(bench.home);
        std::map<std::string, double> stageTotals;
        double totalMs = 0;
        int runs = 0;
        for (auto _ : state)
        {
            watch.reset();
            RunTimes times;
            Clock::time_point started;
            if (! replayOnce(library, document, settings, times, started))
            {
                state.SkipWithError("the replay through the program failed");
                break;
            }
            // The library writes the input before the program starts; the
            // program deletes it once read, then reads the action file.
            const auto actionRead = watch.firstAfter(started, ".KorvActionData.dat", IN_CLOSE_NOWRITE);
            const auto resultCreated = actionRead ? watch.firstAfter(*actionRead, ".KorvImg.dat", IN_CREATE)
                                                  : std::nullopt;
            const auto signalled = resultCreated ? watch.firstAfter(*resultCreated, ".KorvData.dat", IN_CLOSE_WRITE)
                                                 : std::nullopt;
            if (! actionRead || ! resultCreated || ! signalled)
            {
                state.SkipWithError("the program's steps were not seen in the home folder");
                break;
            }
            const auto startReturned = started + std::chrono::microseconds(int64_t(times.startMs * 1000));
            stageTotals["startUp_ms"] += millisecondsBetween(started, *actionRead);
            stageTotals["render_ms"] += millisecondsBetween(*actionRead, *resultCreated);
            stageTotals["handBack_ms"] += millisecondsBetween(*resultCreated, *signalled);
            stageTotals["quit_ms"] += millisecondsBetween(*signalled, startReturned);
            stageTotals["continue_ms"] += times.continueMs;
            state.SetIterationTime((times.startMs + times.continueMs) / 1000);
            totalMs += times.startMs + times.continueMs;
            ++runs;
        }
        if (runs == 0)
            return;
        for (const auto& [name, total] : stageTotals)
            state.counters[name] = total / runs;
        if (fakeRoadRuns > 0 && fakeRoadTotalMs > 0)
            state.counters["vs_fake_road"] = totalMs / runs / (fakeRoadTotalMs / fakeRoadRuns);
    }
}

BENCHMARK(FakeRoad)->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(Replay)->UseManualTime()->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
