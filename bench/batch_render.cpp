// The batch road with the real product frame: a 4000 x 3000 JPEG with EXIF
// is opened in-process (decode, EXIF, raw copy, fit, soften), rendered at
// full size and written as JPEG, PNG and TIFF; each phase prints its time and
// the peak resident memory (VmHWM) after it. A second benchmark times one
// "-r" run of the real program over the same photo and prints the child's
// peak resident memory, also as a multiple of the photo's RGBA bytes, and its
// CPU seconds, beside one `gmic <photo> kuwahara 5 -o <out>` process on the
// same file and the ratios in wall and CPU time (gmic from Debian, installed
// by scripts/install-deps for benchmarks only). Needs an X server (xvfb-run).
#include "app/PhotoFileWriter.h"
#include "tests/app/PhotoTestSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>
#include <sys/stat.h>

namespace
{
    long peakResidentKb()
    {
        juce::StringArray lines;
        lines.addLines(juce::File("/proc/self/status").loadFileAsString());
        for (const auto& line : lines)
            if (line.startsWith("VmHWM:"))
                return line.fromFirstOccurrenceOf(":", false, false).trim().getLargeIntValue();
        return 0;
    }

    void report(const char* phase, double ms, long peakKb)
    {
        std::printf("%-12s %9.1f ms   VmHWM %8.1f MB\n", phase, ms, peakKb / 1024.0);
        std::fflush(stdout);
    }

    void report(const char* phase, double ms) { report(phase, ms, peakResidentKb()); }

    constexpr double photoRgbaKb = 4000.0 * 3000.0 * 4.0 / 1024.0;

    // User and system seconds of the children waited for so far.
    double childCpuSeconds()
    {
        rusage children {};
        ::getrusage(RUSAGE_CHILDREN, &children);
        const auto seconds = [](const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec / 1.0e6; };
        return seconds(children.ru_utime) + seconds(children.ru_stime);
    }

    // Milliseconds of one gmic kuwahara 5 process from the JPEG to a JPEG;
    // below 0 when gmic is missing or fails.
    double gmicKuwaharaMs(const juce::File& input, const juce::File& output)
    {
        if (std::system("command -v gmic > /dev/null 2>&1") != 0)
        {
            std::printf("gmic is not installed (scripts/install-deps installs it): no side-by-side figure\n");
            return -1.0;
        }
        const auto command = "gmic -v -1 \"" + input.getFullPathName() + "\" kuwahara 5 -o \"" + output.getFullPathName()
                             + "\" > /dev/null 2>&1";
        const auto started = juce::Time::getMillisecondCounterHiRes();
        const int status = std::system(command.toRawUTF8());
        const double elapsed = juce::Time::getMillisecondCounterHiRes() - started;
        return status == 0 ? elapsed : -1.0;
    }

    // A private home and runtime folder with the 12-megapixel photo, made
    // once for both benchmarks.
    struct BenchFolder
    {
        BenchFolder()
        {
            folder = juce::File::createTempFile("batch-bench");
            folder.createDirectory();
            auto runtime = folder.getChildFile("runtime");
            runtime.createDirectory();
            ::chmod(runtime.getFullPathName().toRawUTF8(), 0700);
            ::setenv("HOME", folder.getFullPathName().toRawUTF8(), 1);
            ::setenv("XDG_CONFIG_HOME", folder.getChildFile("cfg").getFullPathName().toRawUTF8(), 1);
            ::setenv("XDG_RUNTIME_DIR", runtime.getFullPathName().toRawUTF8(), 1);
            phototest::JpegOptions options;
            options.orientation = 1;
            options.quality = 90;
            made = phototest::writeJpeg(input(), 4000, 3000, options);
        }

        ~BenchFolder() { folder.deleteRecursively(); }

        juce::File input() const { return folder.getChildFile("in.jpg"); }

        juce::File folder;
        bool made = false;
    };

    BenchFolder& benchFolder()
    {
        static BenchFolder instance;
        return instance;
    }

    void batchRoad(benchmark::State& state)
    {
        if (std::getenv("DISPLAY") == nullptr)
        {
            state.SkipWithError("needs an X server");
            return;
        }
        // Scoped to this benchmark, so the framework shuts down before the
        // program's statics go (a static one here crashed at exit).
        juce::ScopedJuceInitialiser_GUI framework;
        auto& bench = benchFolder();
        if (! bench.made)
        {
            state.SkipWithError("the photo could not be written");
            return;
        }
        report("start", 0.0);

        for (auto _ : state)
        {
            phototest::PhotoFrame frame;
            frame.setBatch(bench.input().getFullPathName(), bench.folder.getChildFile("out.jpg").getFullPathName());
            frame.setReplaying(true);
            auto started = juce::Time::getMillisecondCounterHiRes();
            if (! frame.openImageFile(bench.input(), false))
            {
                state.SkipWithError("open failed");
                break;
            }
            report("open", juce::Time::getMillisecondCounterHiRes() - started);

            frame.randomStyle();
            started = juce::Time::getMillisecondCounterHiRes();
            auto* result = frame.renderFullResolution();
            report("render", juce::Time::getMillisecondCounterHiRes() - started);
            if (result == nullptr)
            {
                state.SkipWithError("render failed");
                break;
            }

            juce::String reason;
            for (const char* name : { "out.tif", "out.png", "out.jpg" })
            {
                auto target = bench.folder.getChildFile(name);
                started = juce::Time::getMillisecondCounterHiRes();
                if (photoFileKindForName(target) == SxPhotoFileKind::jpeg)
                    result->flattenOntoColour(0xffffffffu);
                frame.getPhotoWorkflow().writeImageForTarget(*result, target, reason);
                report((juce::String("save ") + target.getFileExtension()).toRawUTF8(),
                       juce::Time::getMillisecondCounterHiRes() - started);
            }
            result->release();
            report("freed", 0.0);
        }
    }

#ifdef SX_PROGRAM_PATH
    // One "-r" run of the real program, start to exit.
    void programBatchRun(benchmark::State& state)
    {
        if (std::getenv("DISPLAY") == nullptr)
        {
            state.SkipWithError("needs an X server");
            return;
        }
        auto& bench = benchFolder();
        if (! bench.made)
        {
            state.SkipWithError("the photo could not be written");
            return;
        }

        for (auto _ : state)
        {
            auto output = bench.folder.getChildFile("program-out.jpg");
            output.deleteFile();
            const double cpuBefore = childCpuSeconds();
            const auto started = juce::Time::getMillisecondCounterHiRes();
            juce::ChildProcess process;
            if (! process.start(juce::StringArray { SX_PROGRAM_PATH, "-r",
                                                    bench.input().getFullPathName() + "," + output.getFullPathName() }))
            {
                state.SkipWithError("the program did not start");
                break;
            }
            const bool ended = process.waitForProcessToFinish(600000);
            const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;
            if (! ended)
            {
                process.kill();
                state.SkipWithError("the program did not end within 10 minutes");
                break;
            }
            const double programCpu = childCpuSeconds() - cpuBefore;
            rusage children {};
            ::getrusage(RUSAGE_CHILDREN, &children);
            report("program -r", elapsed, children.ru_maxrss);
            std::printf("program -r peak RSS %.1f x the photo's RGBA bytes, cpu %.1f s\n",
                        children.ru_maxrss / photoRgbaKb, programCpu);
            const double gmicCpuBefore = childCpuSeconds();
            const double gmic = gmicKuwaharaMs(bench.input(), bench.folder.getChildFile("gmic-out.jpg"));
            const double gmicCpu = childCpuSeconds() - gmicCpuBefore;
            if (gmic > 0.0)
                std::printf("gmic kuwahara 5 %9.1f ms (cpu %.1f s)   program -r / gmic = %.2f, in cpu %.2f\n", gmic,
                            gmicCpu, elapsed / gmic, gmicCpu > 0.0 ? programCpu / gmicCpu : 0.0);
            std::fflush(stdout);
            if (process.getExitCode() != 0 || ! output.existsAsFile())
            {
                std::printf("%s\n", process.readAllProcessOutput().toRawUTF8());
                state.SkipWithError("the batch run failed");
                break;
            }
        }
    }
#endif
}

BENCHMARK(batchRoad)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
#ifdef SX_PROGRAM_PATH
BENCHMARK(programBatchRun)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
#endif
