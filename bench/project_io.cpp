// Project files with the real product frame and a noisy 4000 x 3000 photo:
// writing a project (stack save, "ORIG_IMAGE" compression and its text, the
// byte-stream write, the thumbnail render and JPEG, the rename; target under
// 6 s at zlib level 9) and reading one (stream read, inflate, the document's
// reset with its working image; target under 1.5 s). Each stage prints its
// time and the peak resident memory (VmHWM) after it, reset before each
// whole write and read (target under 0.5 GB); the file size is printed too.
// Needs an X server (xvfb-run); the thumbnail renders through EGL.
#include "app/PresetFileV3.h"
#include "app/PresetContainerFile.h"
#include "app/ProjectContents.h"
#include "bench/support/BenchFramework.h"
#include "bench/support/BenchRasters.h"
#include "bench/support/ResidentMemory.h"
#include "core/SxImageBridges.h"
#include "core/SxImageStorage.h"
#include "core/SxJpegImageFormat.h"
#include "tests/app/PhotoTestSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace projectIoBench
{

namespace
{
    constexpr int photoWidth = 4000, photoHeight = 3000;

    double now() { return juce::Time::getMillisecondCounterHiRes(); }

    void report(const char* stage, double ms)
    {
        std::printf("%-40s %9.1f ms   VmHWM %8.1f MB\n", stage, ms, bench::peakResidentMegabytes());
        std::fflush(stdout);
    }

    using BenchFrame = phototest::PhotoFrame;

    // The framework, a private home and runtime folder, and the product
    // frame replaying (no dialogs), for one benchmark.
    struct ProjectBench
    {
        ProjectBench() { frame.setReplaying(true); }

        juce::ScopedJuceInitialiser_GUI framework;
        bench::TemporaryHome home { "project-bench", "cfg", bench::RuntimeFolder::own };
        BenchFrame frame;
    };

    // Opens a small photo, then puts the noisy 12-megapixel one in its
    // place with its working image, as opening it would.
    bool prepareFrame(BenchFrame& frame, const juce::File& folder)
    {
        const auto small = folder.getChildFile("small.jpg");
        if (! phototest::writeJpeg(small, 64, 48, { 0, 0, 300, 92, false }) || ! frame.openImageFile(small, false))
            return false;
        frame.getPhotoWorkflow().sourceImage.reset(bench::makeRingsPhoto(photoWidth, photoHeight).release());
        frame.resetForNewImage(false);
        frame.getLayerStack()->firstEffectLayer()->randomizeSettings();
        return frame.getWorkingImage() != nullptr;
    }

    void writeStages(BenchFrame& frame, const juce::File& target)
    {
        auto started = now();
        SxPropertySet set;
        frame.getLayerStack()->saveToPropertySet(set, false);
        frame.getSettings().getColorHistory().writePalette(set);
        report("write: stack save", now() - started);

        started = now();
        frame.writeOriginalToProject(set);
        report("write: ORIG_IMAGE and text", now() - started);

        started = now();
        const auto temporary = target.getSiblingFile("stages.tmp");
        {
            juce::FileOutputStream output(temporary, PresetFileV3::writeBufferSize);
            output.setPosition(0);
            output.truncate();
            output.writeInt(PresetFileV3::tag);
            output.writeInt(0);
            output.writeInt(0);
            set.writeToStream(output);
            output.flush();
        }
        report("write: byte stream", now() - started);

        // As in the program, the preview is already rendered when a save starts.
        frame.getLayerStack()->renderStack(nullptr, false, false);
        started = now();
        SxOwned<SxImageRgbaBytes> picture(frame.getLayerStack()->renderStack(nullptr, false, true));
        SxOwned<SxImageRgbaBytes> thumbnail(makeContainerThumbnail(picture.get()));
        juce::MemoryOutputStream jpeg;
        SxJpegImageFormat format;
        format.setQuality(PresetFileV3::thumbnailQuality);
        format.writeImageToStream(toJuceImage(*thumbnail), jpeg);
        report("write: thumbnail render+JPEG", now() - started);

        started = now();
        temporary.moveFileTo(target.getSiblingFile("stages.kvh"));
        report("write: rename", now() - started);
    }

    void projectWrite(benchmark::State& state)
    {
        if (! bench::hasDisplay(state))
            return;
        ProjectBench bench;
        auto& frame = bench.frame;
        const auto& home = bench.home;
        if (! prepareFrame(frame, home.folder))
        {
            state.SkipWithError("the photo could not be prepared");
            return;
        }
        const auto target = home.folder.getChildFile("bench.kvh");
        // The preview the canvas shows when the user saves.
        auto started = now();
        frame.getLayerStack()->renderStack(nullptr, false, false);
        report("preview render (not timed in the write)", now() - started);
        for (auto _ : state)
        {
            bench::resetPeakResident();
            started = now();
            if (! frame.writeProjectFile(target))
            {
                state.SkipWithError(frame.getLastProjectFailure().toRawUTF8());
                break;
            }
            report("writeProjectFile", now() - started);
            std::printf("project file %.1f MB\n", target.getSize() / (1024.0 * 1024.0));
            bench::resetPeakResident();
            writeStages(frame, target);
        }
    }

    void projectRead(benchmark::State& state)
    {
        if (! bench::hasDisplay(state))
            return;
        ProjectBench bench;
        auto& frame = bench.frame;
        const auto& home = bench.home;
        const auto target = home.folder.getChildFile("bench.kvh");
        if (! prepareFrame(frame, home.folder) || ! frame.writeProjectFile(target))
        {
            state.SkipWithError("the project could not be written");
            return;
        }
        for (auto _ : state)
        {
            bench::resetPeakResident();
            auto started = now();
            juce::FileInputStream input(target);
            SxPropertySet set;
            SxImageRgbaBytes* none = nullptr;
            readProjectContainer(input, set, none);
            const double streamMs = now() - started;
            report("read: stream", streamMs);

            started = now();
            SxOwned<SxImageRgbaBytes> photo(loadImageFromPropertySet(set, ProjectContents::photoKey));
            const double inflateMs = now() - started;
            report("read: inflate", inflateMs);
            if (photo == nullptr)
            {
                state.SkipWithError("the photo did not inflate");
                break;
            }
            photo.reset();
            set.clear();

            bench::resetPeakResident();
            started = now();
            if (! frame.readProjectFile(target))
            {
                state.SkipWithError("the project did not read");
                break;
            }
            const double totalMs = now() - started;
            report("readProjectFile", totalMs);
            std::printf("%-40s %9.1f ms (the whole read less stream and inflate)\n", "read: reset and working image",
                        totalMs - streamMs - inflateMs);
        }
    }
}

BENCHMARK(projectWrite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(projectRead)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace projectIoBench
