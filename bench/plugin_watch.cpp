// The watch dialog's costs while the host waits, over 50 runs of a trivial
// child at the application's path (the test fake):
//   Check         one check while watching (one pid, never the process list);
//                 the target is under 10 µs
//   ExitToLoopEnd from the child's exit to the end of the dialog's loop, run
//                 headless (the pidfd is in the poll set); target median under
//                 100 ms
//   SpawnToFound  from the start-up message to the search finding the child
// Times are per run; read the median line.

#include "HandOffPaths.h"
#include "PluginDispatch.h"
#include "WatchDialog.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    constexpr int runs = 50;

    int removeEntry(const char* path, const struct stat*, int, FTW*) { return ::remove(path); }

    int64_t monotonicNs()
    {
        timespec now {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
    }

    // A scratch HOME and programs folder with the fake installed, and the
    // module's current call pointed at them.
    class WatchBench
    {
    public:
        WatchBench()
        {
            char pattern[] = "/tmp/plugin-watch-XXXXXX";
            folder = mkdtemp(pattern) != nullptr ? pattern : "";
            setenv("HOME", folder.c_str(), 1);
            setenv(HandOffNames::programsFolderVariable, folder.c_str(), 1);
            unsetenv("DISPLAY");
            mkdir((folder + "/" + HandOffNames::publisherFolder).c_str(), 0755);
            const std::string application = folder + "/" + HandOffNames::publisherFolder + "/" + HandOffNames::applicationFile;
            {
                std::ifstream in(TESSARYN_FAKE_APPLICATION, std::ios::binary);
                std::ofstream out(application, std::ios::binary);
                out << in.rdbuf();
            }
            chmod(application.c_str(), 0755);

            PluginCall& call = currentPluginCall();
            call = PluginCall {};
            call.result = &result;
            call.filterRecord = &record;
            call.paths = HandOffPaths::fromEnvironment();
        }

        ~WatchBench()
        {
            WatchDialog::releaseApplication();
            currentPluginCall() = PluginCall {};
            nftw(folder.c_str(), &removeEntry, 16, FTW_DEPTH | FTW_PHYS);
        }

        void resetRun()
        {
            WatchDialog::RunState& run = WatchDialog::state();
            WatchDialog::releaseApplication();
            run.watching = run.cancelled = run.timerRunning = false;
            run.endValue.reset();
        }

        int64_t exitTime() const
        {
            std::ifstream in(folder + "/fake-exit-time");
            long long ns = 0;
            in >> ns;
            return ns;
        }

        std::string folder;
        int16_t result = 0;
        FilterRecord record {};
    };

    void Check(benchmark::State& state)
    {
        WatchBench bench;
        setenv("TESSARYN_FAKE_MODE", "wait", 1);
        bench.resetRun();
        WatchDialog::procedure(0, pluginMessageInitDialog, 0, 0);
        if (! WatchDialog::state().watching)
        {
            state.SkipWithError("the fake was not found");
            return;
        }
        for (auto _ : state)
            benchmark::DoNotOptimize(WatchDialog::procedure(0, pluginMessagePointerMove, 0, 0));
        if (WatchDialog::state().endValue)
            state.SkipWithError("the check saw the waiting child end");
        bench.resetRun();
    }

    void ExitToLoopEnd(benchmark::State& state)
    {
        WatchBench bench;
        setenv("TESSARYN_FAKE_MODE", "timedExit", 1);
        setenv("TESSARYN_FAKE_DELAY_MS", "150", 1);
        for (auto _ : state)
        {
            bench.resetRun();
            unlink((bench.folder + "/fake-exit-time").c_str());
            WatchDialog::runPluginDialog(currentPluginCall());
            const int64_t loopEnd = monotonicNs();
            const int64_t exited = bench.exitTime();
            if (bench.result != pluginResultSuccess || exited == 0)
            {
                state.SkipWithError("the run did not end with the child's exit");
                break;
            }
            state.SetIterationTime(double(loopEnd - exited) / 1e9);
        }
    }

    void SpawnToFound(benchmark::State& state)
    {
        WatchBench bench;
        setenv("TESSARYN_FAKE_MODE", "wait", 1);
        for (auto _ : state)
        {
            bench.resetRun();
            const auto start = std::chrono::steady_clock::now();
            WatchDialog::procedure(0, pluginMessageInitDialog, 0, 0);
            const auto found = std::chrono::steady_clock::now();
            if (! WatchDialog::state().watching)
            {
                state.SkipWithError("the fake was not found");
                break;
            }
            state.SetIterationTime(std::chrono::duration<double>(found - start).count());
        }
        bench.resetRun();
    }
}

BENCHMARK(Check)->Unit(benchmark::kMicrosecond)->Repetitions(runs)->ReportAggregatesOnly(true);
BENCHMARK(ExitToLoopEnd)->UseManualTime()->Iterations(1)->Repetitions(runs)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SpawnToFound)->UseManualTime()->Iterations(1)->Repetitions(runs)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
