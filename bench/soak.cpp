// A long session in one process: a photo is opened from a JPEG file with the
// program's reader, 200 previews are rendered through the stack with the
// effect's settings changed before each, and 20 full-size renders are each
// saved as a JPEG with the program's writer. Every 20 previews and after
// every full-size render it prints the resident memory (current, not peak),
// the heap in use (the allocator's count of bytes handed out and not freed,
// all arenas and mapped blocks) and the GL objects alive in the shared context
// (textures, framebuffers, renderbuffers, buffers, programs, found by asking
// the context about every name up to a bound). They must stay flat: the growth
// after the first full-size render is printed at the end. Resident memory that
// grows while the heap in use stays flat is the allocator keeping freed pages
// (its "kept free" figure grows instead); a heap in use that grows is a leak.
// Large blocks get their own mappings, as in the program (see
// platform/LargeBlockAllocation.h).
//
// Every sample also counts the linked programs the program cache keeps; the
// keys holding several variants are listed after each part.
//
// Sizes: SX_SOAK_PREVIEWS, SX_SOAK_FULL_RENDERS and SX_SOAK_FULL_WIDTH /
// SX_SOAK_FULL_HEIGHT (defaults 200, 20, 4000 x 3000; the preview is
// 1024 wide); SX_SOAK_PREVIEW_SAMPLE_EVERY previews between samples
// (default 20). Run with LIBGL_ALWAYS_SOFTWARE=1; a run takes minutes.
#include "app/PhotoFileReader.h"
#include "app/PhotoFileWriter.h"
#include "bench/support/BenchFramework.h"
#include "bench/support/BenchRasters.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/ProgramCache.h"
#include "layers/LayerManager.h"
#include "layers/effect/TessarynEffect.h"
#include "platform/LargeBlockAllocation.h"

#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <string>

namespace soakBench
{

namespace
{
    using bench::Raster;

    int setting(const char* name, int fallback)
    {
        const char* text = std::getenv(name);
        return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : fallback;
    }

    double residentMegabytes()
    {
        std::ifstream statm("/proc/self/statm");
        long pages = 0, resident = 0;
        statm >> pages >> resident;
        return (double) resident * (double) sysconf(_SC_PAGESIZE) / (1024.0 * 1024.0);
    }

    double heapInUseMegabytes()
    {
        const auto info = mallinfo2();
        return (double) (info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
    }

    // Freed bytes the allocator holds in its arenas for reuse (resident once touched).
    double heapKeptFreeMegabytes()
    {
        return (double) mallinfo2().fordblks / (1024.0 * 1024.0);
    }

    // Every live name below the bound, by kind. Names are handed out from 1
    // upwards and reused after deletion, so a leak shows as a rising count.
    int liveGlObjects()
    {
        constexpr GLuint highestName = 20000;
        const juce::ScopedLock gpu(gpuRenderLock);
        if (! makeSharedGLContextCurrent())
            return -1;
        int live = 0;
        for (GLuint name = 1; name <= highestName; ++name)
            live += (glIsTexture(name) ? 1 : 0) + (glIsFramebuffer(name) ? 1 : 0) + (glIsRenderbuffer(name) ? 1 : 0)
                    + (glIsBuffer(name) ? 1 : 0) + (glIsProgram(name) ? 1 : 0);
        releaseSharedGLContext();
        return live;
    }

    int cachedPrograms()
    {
        const juce::ScopedLock gpu(gpuRenderLock);
        return ProgramCache::getInstance().getNumPrograms();
    }

    // The keys holding more than one program, with their counts: the filters
    // whose texts are written for their settings.
    void printCachedVariants()
    {
        const juce::ScopedLock gpu(gpuRenderLock);
        auto& cache = ProgramCache::getInstance();
        std::printf("  cached programs by key (keys with variants):");
        for (const auto& key : cache.getKeys())
            if (cache.getNumPrograms(key) > 1)
                std::printf(" %s %d;", key.toRawUTF8(), cache.getNumPrograms(key));
        std::printf("\n");
        std::fflush(stdout);
    }

    // A base layer showing an image it does not own.
    class PhotoLayer : public Layer
    {
    public:
        explicit PhotoLayer(SxImageRgbaBytes* imageToShow) : image(imageToShow) {}
        juce::String getClassKey() const override { return "SoakPhotoLayer"; }
        SxImageRgbaBytes* renderIfNeeded(LayerRenderContext&) override
        {
            dirty = false;
            return image;
        }
        SxImageRgbaBytes* image;
    };

    struct Sample
    {
        double residentMb = 0;
        double heapInUseMb = 0;
        double heapKeptFreeMb = 0;
        int glObjects = 0;
        int programs = 0;
    };

    Sample sample(const char* phase, int renders)
    {
        const Sample now { residentMegabytes(), heapInUseMegabytes(), heapKeptFreeMegabytes(), liveGlObjects(),
                           cachedPrograms() };
        std::printf("  %-10s after %3d renders: resident %7.1f MB, heap in use %7.1f MB, kept free %7.1f MB, "
                    "live GL objects %d, cached programs %d\n",
                    phase, renders, now.residentMb, now.heapInUseMb, now.heapKeptFreeMb, now.glObjects,
                    now.programs);
        std::fflush(stdout);
        return now;
    }

    void soak(benchmark::State& state)
    {
        // As the program does at start-up; SX_SOAK_HEAP_KEEPS_LARGE_BLOCKS=1
        // leaves the allocator's own bar, to show what the setting saves.
        if (setting("SX_SOAK_HEAP_KEEPS_LARGE_BLOCKS", 0) != 1)
            LargeBlockAllocation::returnLargeBlocksToTheSystem();
        bench::ensureFramework();
        const int previews = setting("SX_SOAK_PREVIEWS", 200);
        const int fullRenders = setting("SX_SOAK_FULL_RENDERS", 20);
        const int fullWidth = setting("SX_SOAK_FULL_WIDTH", 4000);
        const int fullHeight = setting("SX_SOAK_FULL_HEIGHT", 3000);
        const int previewSampleEvery = setting("SX_SOAK_PREVIEW_SAMPLE_EVERY", 20);

        const auto folder = juce::File::createTempFile("sx-soak");
        folder.createDirectory();
        const auto photoFile = folder.getChildFile("photo.jpg");
        const auto savedFile = folder.getChildFile("saved.jpg");

        for (auto _ : state)
        {
            {
                auto made = bench::makeRingsPhoto(fullWidth, fullHeight);
                juce::String reason;
                if (! writePhotoFile(*made, photoFile, {}, 72.0f, 72.0f, reason))
                {
                    state.SkipWithError(reason.toRawUTF8());
                    break;
                }
            }
            SxOpenedPhoto opened;
            if (! readPhotoFile(photoFile, opened))
            {
                state.SkipWithError(opened.failureReason.toRawUTF8());
                break;
            }
            SxImageRgbaBytes* photo = opened.image.get();
            const int previewWidth = 1024;
            const int previewHeight = photo->height * previewWidth / photo->width;
            Raster preview(new SxImageRgbaBytes(previewWidth, previewHeight));
            preview->drawScaled(*photo, SxRect(0.0f, 0.0f, (float) photo->width - 1, (float) photo->height - 1),
                                SxRect(0.0f, 0.0f, (float) previewWidth - 1, (float) previewHeight - 1), SxRgbaResample::box);

            LayerManager stack;
            auto* base = new PhotoLayer(preview.get());
            stack.appendLayer(base);
            auto* effect = new TessarynEffect();
            effect->setStartValues();
            stack.appendLayer(effect);

            int renders = 0;
            sample("start", renders);
            for (int i = 0; i < previews; ++i)
            {
                effect->randomizeSettings();
                effect->markDirty();
                LayerRenderContext context;
                context.scale = (float) previewWidth / 1024.0f;
                stack.setRenderContext(context);
                if (stack.renderStack(nullptr, false, false) == nullptr)
                {
                    state.SkipWithError("a preview render failed");
                    break;
                }
                if (++renders % previewSampleEvery == 0)
                    sample("preview", renders);
            }
            printCachedVariants();

            Sample afterFirstFull;
            Sample last;
            for (int i = 0; i < fullRenders; ++i)
            {
                effect->randomizeSettings();
                effect->markDirty();
                LayerRenderContext context;
                context.imageBelow = photo;
                context.scale = (float) photo->width / 1024.0f;
                context.finalRender = true;
                auto* result = effect->renderIfNeeded(context);
                juce::String reason;
                if (result == nullptr || ! writePhotoFile(*result, savedFile, opened.properties, 72.0f, 72.0f, reason))
                {
                    state.SkipWithError("a full-size render or its save failed");
                    break;
                }
                ++renders;
                last = sample("full size", renders);
                if (i == 0)
                    afterFirstFull = last;
            }

            const auto growth = [](double from, double to) { return from > 0 ? 100.0 * (to - from) / from : 0.0; };
            const double memoryGrowth = growth(afterFirstFull.residentMb, last.residentMb);
            const double heapGrowth = growth(afterFirstFull.heapInUseMb, last.heapInUseMb);
            printCachedVariants();
            std::printf("  growth after the first full-size render: resident %+.1f %%, heap in use %+.1f %%, "
                        "GL objects %+d, cached programs %+d\n",
                        memoryGrowth, heapGrowth, last.glObjects - afterFirstFull.glObjects,
                        last.programs - afterFirstFull.programs);
            state.counters["residentGrowth_pct"] = memoryGrowth;
            state.counters["heapInUseGrowth_pct"] = heapGrowth;
            state.counters["glObjectGrowth"] = last.glObjects - afterFirstFull.glObjects;
            state.counters["cachedProgramGrowth"] = last.programs - afterFirstFull.programs;
            state.counters["residentEnd_MB"] = last.residentMb;
            stack.clearLayers(true, true);
        }
        folder.deleteRecursively();
    }
}

BENCHMARK(soak)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace soakBench
