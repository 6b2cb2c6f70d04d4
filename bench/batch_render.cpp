// The batch road with the real product frame, on each render road (the
// benchmarks' first argument: 0 the CPU road, 1 the GPU road on whatever GL
// the machine has, llvmpipe here). batchRoad: a 4000 x 3000 JPEG with EXIF is
// opened in-process (decode, EXIF, raw copy, fit, soften), rendered at full
// size on the road and written as JPEG, PNG and TIFF; each phase prints its
// time and the peak resident memory (VmHWM) after it. programBatchRun: one
// "-r" run of the real program (TESSARYN_RENDER_ROAD set for it) over a photo
// (second argument: 0 the 12 MP JPEG, 1 a 600 x 400 JPEG, 2 a 32 x 32 PNG),
// with the child's own peak resident memory, also as a multiple of the photo's
// RGBA bytes, and its CPU seconds, beside one `gmic <photo> kuwahara 5 -o
// <out>` process on the same file (gmic from Debian, installed by
// scripts/install-deps for benchmarks only), measured once a photo in the
// same run; it prints the ratios to gmic in wall and CPU time, and once both
// roads have run on a photo, CPU road / GPU road. Both print, beside each
// render, one OpenCV remap pass and one copy over the photo's size (the
// machine's gather floor) and the render as a multiple of twelve remaps.
// windowSaveBesideBatch: the window's save of the 12 MP photo, twice in a
// row, beside one "-r" run of the program on it. Needs an X server (xvfb-run).
#include "app/PhotoFileWriter.h"
#include "bench/support/BenchFramework.h"
#include "bench/support/GatherFloor.h"
#include "bench/support/ResidentMemory.h"
#include "layers/LayerManager.h"
#include "layers/effect/TessarynCpuOperations.h"
#include "layers/effect/TessarynEffect.h"
#include "layers/effect/TessarynGpuOperations.h"
#include "tests/app/PhotoTestSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace batchRenderBench
{

namespace
{
    void report(const char* phase, double ms, long peakKb)
    {
        std::printf("%-12s %9.1f ms   VmHWM %8.1f MB\n", phase, ms, peakKb / 1024.0);
        std::fflush(stdout);
    }

    void report(const char* phase, double ms) { report(phase, ms, bench::peakResidentKilobytes()); }


    // One child process, start to exit, with its own figures (wait4).
    struct ChildRun
    {
        bool ran = false;
        int exitCode = -1;
        double ms = 0.0;
        double cpuSeconds = 0.0;
        long peakKb = 0;
    };

    ChildRun runChild(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment)
    {
        std::vector<std::string> environment(extraEnvironment);
        for (char** entry = environ; *entry != nullptr; ++entry)
            environment.emplace_back(*entry);
        std::vector<char*> argv, envp;
        for (const auto& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        for (const auto& entry : environment)
            envp.push_back(const_cast<char*>(entry.c_str()));
        envp.push_back(nullptr);

        ChildRun run;
        const auto started = juce::Time::getMillisecondCounterHiRes();
        pid_t pid = 0;
        if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
            return run;
        int status = 0;
        rusage usage {};
        if (::wait4(pid, &status, 0, &usage) != pid)
            return run;
        run.ms = juce::Time::getMillisecondCounterHiRes() - started;
        const auto seconds = [](const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec / 1.0e6; };
        run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
        run.peakKb = usage.ru_maxrss;
        run.ran = WIFEXITED(status);
        run.exitCode = run.ran ? WEXITSTATUS(status) : -1;
        return run;
    }

    // One gmic kuwahara 5 process from the photo to a file of its kind; not
    // ran when gmic is missing or fails.
    ChildRun gmicKuwahara(const juce::File& input, const juce::File& output)
    {
        if (std::system("command -v gmic > /dev/null 2>&1") != 0)
        {
            std::printf("gmic is not installed (scripts/install-deps installs it): no side-by-side figure\n");
            return {};
        }
        auto run = runChild({ "/bin/sh", "-c",
                              "exec gmic -v -1 \"" + input.getFullPathName().toStdString() + "\" kuwahara 5 -o \""
                                  + output.getFullPathName().toStdString() + "\" > /dev/null 2>&1" },
                            {});
        run.ran = run.ran && run.exitCode == 0;
        return run;
    }

    enum class Road
    {
        cpu,
        gpu
    };

    const char* roadName(Road road) { return road == Road::cpu ? "CPU road" : "GPU road"; }
    const char* roadWord(Road road) { return road == Road::cpu ? "cpu" : "gpu"; }

    TessarynRenderOperations& operationsOf(Road road)
    {
        if (road == Road::cpu)
            return TessarynCpuOperations::instance();
        return TessarynMergedPassGpuOperations::instance();
    }

    // A private home and runtime folder with the 12-megapixel photo, made
    // once for both benchmarks.
    struct BenchFolder
    {
        BenchFolder()
        {
            phototest::JpegOptions options;
            options.orientation = 1;
            options.quality = 90;
            made = phototest::writeJpeg(input(), 4000, 3000, options);
        }

        juce::File input() const { return folder.getChildFile("in.jpg"); }

        // The photo of a programBatchRun argument, written on first use; its
        // size in width and height.
        juce::File photo(int kind, int& width, int& height)
        {
            if (kind == 1)
            {
                width = 600;
                height = 400;
                auto file = folder.getChildFile("small.jpg");
                if (! file.existsAsFile())
                    phototest::writeJpeg(file, 600, 400, {});
                return file;
            }
            if (kind == 2)
            {
                width = height = 32;
                auto file = folder.getChildFile("tiny.png");
                if (! file.existsAsFile())
                    phototest::writePngWithAlpha(file, 32, 32);
                return file;
            }
            width = 4000;
            height = 3000;
            return input();
        }

        bench::TemporaryHome home { "batch-bench", "cfg", bench::RuntimeFolder::own };
        const juce::File folder = home.folder;
        bool made = false;
    };

    BenchFolder& benchFolder()
    {
        static BenchFolder instance;
        return instance;
    }

    // The folder with its photo written, for a benchmark that needs an X
    // server; null, the benchmark skipped, without one or without the photo.
    BenchFolder* folderWithPhoto(benchmark::State& state)
    {
        if (! bench::hasDisplay(state))
            return nullptr;
        auto& folder = benchFolder();
        if (folder.made)
            return &folder;
        state.SkipWithError("the photo could not be written");
        return nullptr;
    }

    void batchRoad(benchmark::State& state)
    {
        auto* bench = folderWithPhoto(state);
        if (bench == nullptr)
            return;
        // Scoped to this benchmark, so the framework shuts down before the
        // program's statics go (a static one here crashed at exit).
        juce::ScopedJuceInitialiser_GUI framework;
        report("start", 0.0);

        for (auto _ : state)
        {
            phototest::PhotoFrame frame;
            frame.setBatch(bench->input().getFullPathName(), bench->folder.getChildFile("out.jpg").getFullPathName());
            frame.setReplaying(true);
            auto started = juce::Time::getMillisecondCounterHiRes();
            if (! frame.openImageFile(bench->input(), false))
            {
                state.SkipWithError("open failed");
                break;
            }
            report("open", juce::Time::getMillisecondCounterHiRes() - started);

            frame.randomStyle();
            const auto road = (Road) state.range(0);
            auto* effect = dynamic_cast<TessarynEffect*>(frame.getLayerStack()->firstEffectLayer());
            if (effect == nullptr)
            {
                state.SkipWithError("no product effect");
                break;
            }
            effect->renderOperations = &operationsOf(road);
            std::printf("%s\n", roadName(road));
            started = juce::Time::getMillisecondCounterHiRes();
            auto* result = frame.renderFullResolution();
            const double renderMs = juce::Time::getMillisecondCounterHiRes() - started;
            report("render", renderMs);
            if (result == nullptr)
            {
                state.SkipWithError("render failed");
                break;
            }
            bench::reportGatherFloor(state, roadName(road), result->width, result->height, renderMs / 1000.0);

            juce::String reason;
            for (const char* name : { "out.tif", "out.png", "out.jpg" })
            {
                auto target = bench->folder.getChildFile(name);
                started = juce::Time::getMillisecondCounterHiRes();
                if (photoFileKindForName(target) == SxPhotoFileKind::jpeg)
                    result->flattenOntoColour(0xffffffffu);
                frame.getPhotoWorkflow().writeImageForTarget(*result, target, reason);
                report((juce::String("save ") + target.getFileExtension()).toRawUTF8(),
                       juce::Time::getMillisecondCounterHiRes() - started);
            }
            result->release();
            effect->renderOperations = &TessarynRenderOperations::real();
            report("freed", 0.0);
        }
    }

#ifdef SX_PROGRAM_PATH
    struct PhotoFigures
    {
        ChildRun gmic;
        std::map<Road, ChildRun> roads;
    };

    // One "-r" run of the real program on the road, start to exit.
    void programBatchRun(benchmark::State& state)
    {
        if (! bench::hasDisplay(state))
            return;
        auto& bench = benchFolder();
        const auto road = (Road) state.range(0);
        const int kind = (int) state.range(1);
        int width = 0, height = 0;
        const auto photo = bench.photo(kind, width, height);
        const double pixels = (double) width * height;
        if (! bench.made || ! photo.existsAsFile())
        {
            state.SkipWithError("the photo could not be written");
            return;
        }
        const double rgbaKb = pixels * 4.0 / 1024.0;
        static std::map<int, PhotoFigures> figures;
        auto& photoFigures = figures[kind];

        for (auto _ : state)
        {
            auto output = bench.folder.getChildFile("program-out" + photo.getFileExtension());
            output.deleteFile();
            const auto run = runChild({ SX_PROGRAM_PATH, "-r", (photo.getFullPathName() + "," + output.getFullPathName()).toStdString() },
                                      { std::string("TESSARYN_RENDER_ROAD=") + roadWord(road) });
            if (! run.ran || run.exitCode != 0 || ! output.existsAsFile())
            {
                state.SkipWithError("the batch run failed");
                break;
            }
            photoFigures.roads[road] = run;
            std::printf("%s, %s: program -r %9.1f ms, cpu %.1f s, peak RSS %.1f MB = %.1f x the photo's RGBA bytes\n",
                        photo.getFileName().toRawUTF8(), roadName(road), run.ms, run.cpuSeconds, run.peakKb / 1024.0,
                        run.peakKb / rgbaKb);
            state.counters["peak_over_rgba"] = run.peakKb / rgbaKb;
            state.counters["peak_MB"] = run.peakKb / 1024.0;

            if (! photoFigures.gmic.ran)
                photoFigures.gmic = gmicKuwahara(photo, bench.folder.getChildFile("gmic-out" + photo.getFileExtension()));
            const auto& gmic = photoFigures.gmic;
            if (gmic.ran)
            {
                std::printf("  gmic kuwahara 5 %9.1f ms (cpu %.1f s, peak RSS %.1f MB)   -r / gmic = %.2f, in cpu %.2f\n",
                            gmic.ms, gmic.cpuSeconds, gmic.peakKb / 1024.0, run.ms / gmic.ms,
                            gmic.cpuSeconds > 0.0 ? run.cpuSeconds / gmic.cpuSeconds : 0.0);
                state.counters["over_gmic"] = run.ms / gmic.ms;
            }
            bench::reportGatherFloor(state, "-r (whole process)", width, height, run.ms / 1000.0);
            const auto cpu = photoFigures.roads.find(Road::cpu), gpu = photoFigures.roads.find(Road::gpu);
            if (cpu != photoFigures.roads.end() && gpu != photoFigures.roads.end())
                std::printf("  CPU road / GPU road = %.3f, in cpu %.3f\n", cpu->second.ms / gpu->second.ms,
                            gpu->second.cpuSeconds > 0.0 ? cpu->second.cpuSeconds / gpu->second.cpuSeconds : 0.0);
            std::fflush(stdout);
        }
    }

    void printUptime()
    {
        std::fflush(stdout);
        if (std::system("uptime") != 0)
            std::printf("(uptime unavailable)\n");
        std::fflush(stdout);
    }

    // The window's save road (Ctrl+S with the name given at once) on the
    // 12 MP photo with the start values, a first save and a second one right
    // after it into another file, beside one "-r" run of the real program on
    // the same photo (a random style, as "-r" has), in the same run, with
    // `uptime` before and after.
    void windowSaveBesideBatch(benchmark::State& state)
    {
        auto* bench = folderWithPhoto(state);
        if (bench == nullptr)
            return;
        juce::ScopedJuceInitialiser_GUI framework;
        printUptime();

        for (auto _ : state)
        {
            double firstMs = 0.0, secondMs = 0.0;
            {
                phototest::PhotoFrame frame;
                frame.setReplaying(true);
                const bool opened = frame.openImageFile(bench->input(), false);
                frame.setReplaying(false);
                if (! opened)
                {
                    state.SkipWithError("open failed");
                    break;
                }
                frame.fileToSave = bench->folder.getChildFile("window-first.jpg");
                auto started = juce::Time::getMillisecondCounterHiRes();
                frame.saveImage();
                firstMs = juce::Time::getMillisecondCounterHiRes() - started;
                frame.fileToSave = bench->folder.getChildFile("window-second.jpg");
                started = juce::Time::getMillisecondCounterHiRes();
                frame.saveImage();
                secondMs = juce::Time::getMillisecondCounterHiRes() - started;
                if (! frame.getPhotoWorkflow().didLastSaveWrite())
                {
                    state.SkipWithError("the window's save wrote nothing");
                    break;
                }
            }
            report("window save 1", firstMs);
            report("window save 2", secondMs);

            auto output = bench->folder.getChildFile("program-out.jpg");
            output.deleteFile();
            const auto run = runChild({ SX_PROGRAM_PATH, "-r",
                                        (bench->input().getFullPathName() + "," + output.getFullPathName()).toStdString() },
                                      {});
            if (! run.ran || run.exitCode != 0 || ! output.existsAsFile())
            {
                state.SkipWithError("the batch run failed");
                break;
            }
            std::printf("program -r  %9.1f ms (start to exit, cpu %.1f s)\n", run.ms, run.cpuSeconds);
            std::printf("window save 1 / -r = %.2f, window save 2 / -r = %.3f\n", firstMs / run.ms, secondMs / run.ms);
            state.counters["first_over_r"] = firstMs / run.ms;
            state.counters["second_over_r"] = secondMs / run.ms;
        }
        printUptime();
    }
#endif
}

BENCHMARK(batchRoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
#ifdef SX_PROGRAM_PATH
// Per photo the CPU road first, then the GPU road, so the second prints the
// ratio of the two.
BENCHMARK(programBatchRun)
    ->Args({ 0, 0 })->Args({ 1, 0 })->Args({ 0, 1 })->Args({ 1, 1 })->Args({ 0, 2 })->Args({ 1, 2 })
    ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(windowSaveBesideBatch)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
#endif

} // namespace batchRenderBench
