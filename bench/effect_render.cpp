// Costs of the product effect's render on each road: the benchmarks' road
// argument is 0 for the CPU road and 1 for the GPU road (on llvmpipe here).
// Each road's warm preview and 12 MP render is kept, and the second road to
// run prints CPU road / GPU road beside the ratio to gmic of each.
//
// Preview: a generated 1500 x 1125 photo-like image through the stack (a base
// layer and the effect) with finalRender clear, as the preview worker renders
// it; cold (the first render of the process, with its program builds), warm
// with other settings (it must build no program) and warm again. The other
// settings come from a seeded generator, so runs before and after a change
// render the same work; the start values are rendered warm once more at the
// end as the steadiest figure to compare.
// Full size: a 6000 x 4000 image with finalRender set, as before a save.
// Twelve megapixels: a 4000 x 3000 image with finalRender set, the size of a
// "-r" run on a phone photo, with the GL texture limit as its argument (0: the
// driver's own) so that smaller tiles can be compared in one run; its peak is
// the process's resident high-water mark reset just before the render, so it
// counts what the render adds.
//
// One pass by stage: the stages of one stroke pass of the preview (start
// values, 1500 x 1125 in one tile), each drawn alone from the uploaded photo
// with the GPU finished before the clock stops: upload, smoothing along the
// field, motion blur, the colour unsharp mask, the conversion to Lab, the
// lightness unsharp mask, the conversion back, the lighten merge of two
// passes and the read-back; best of three each, printed as a table with each
// stage's share of their sum, beside one whole pass through the operation.
//
// Each reports the wall time of every step (orientation field, Lab
// pre-sharpening, the 12 passes with their lightens, colour, edge sharpen,
// brush copy), the GPU calls, the programs built and the peak resident memory
// of the process (getrusage), the last also as a multiple of the image's RGBA
// bytes. Run with LIBGL_ALWAYS_SOFTWARE=1 (llvmpipe); the core count is printed.
// The 12 passes are timed on the road the product takes (all passes of a tile
// on the GPU, one read-back). Beside each render the same image goes through
// `gmic ... kuwahara 5` (Debian's gmic, installed by scripts/install-deps for
// benchmarks only) as a whole process, and the ratio is printed. Both also
// print their CPU seconds (all threads, user and system) and the ratio in CPU,
// which is the steadier figure while other programs load the machine. Beside
// each render, one OpenCV remap pass and one copy over the same size print the
// machine's gather floor and the render as a multiple of twelve remaps.
#include "bench/support/BenchRasters.h"
#include "bench/support/GatherFloor.h"
#include "bench/support/ResidentMemory.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPixelLimit.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/GLProgram.h"
#include "gpu/GPUImageRawDataInput.h"
#include "gpu/filters/GPUImageAnisotropicSmooth.h"
#include "gpu/filters/GPUImageColorConversion.h"
#include "gpu/filters/GPUImageLightenMerge.h"
#include "gpu/filters/GPUImageMotionBlur.h"
#include "gpu/filters/GPUImageUnsharpMaskChannelFilter.h"
#include "gpu/filters/GPUImageUnsharpMaskFilter.h"
#include "gpu/ops/GpuOpScope.h"
#include "gpu/ops/StrokePassOps.h"
#include "gpu/ops/StructureTensorAngles.h"
#include "gpu/ops/TiledFilterChain.h"
#include "layers/LayerManager.h"
#include "layers/effect/TessarynCpuOperations.h"
#include "layers/effect/TessarynEffect.h"
#include "layers/effect/TessarynForwardingOperations.h"
#include "layers/effect/TessarynGpuOperations.h"
#include "layers/effect/TessarynProcessingValues.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace effectRenderBench
{

namespace
{
    using bench::Raster;

    // The framework's message manager, for the layers' components.
    juce::ScopedJuceInitialiser_GUI& framework()
    {
        static juce::ScopedJuceInitialiser_GUI instance;
        return instance;
    }

    // Gradients, edges at many angles and seeded noise.
    Raster makePhoto(int width, int height)
    {
        Raster image(new SxImageRgbaBytes(width, height));
        uint32_t state = 12345u;
        const float scale = (float) width / 1500.0f;
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                state = state * 1664525u + 1013904223u;
                const float n = (float) ((int) (state >> 24) - 128) / 8.0f;
                const float fx = (float) x / scale, fy = (float) y / scale;
                float r = 80 + 100 * fy / 1125.0f, g = 130 + 60 * std::sin(fx * 0.01f), b = 200 - 80 * fy / 1125.0f;
                const float dx = fx - 900, dy = fy - 600;
                if (dx * dx + dy * dy < 250.0f * 250.0f)
                {
                    r = 220; g = 90; b = 60;
                }
                if (std::fmod(fx * 0.7f + fy * 0.7f, 120.0f) < 14.0f)
                {
                    r = 240; g = 230; b = 120;
                }
                auto byte = [](float v) { return (uint32_t) std::min(255.0f, std::max(0.0f, v)); };
                image->setPixel(0xffu | byte(r + n) << 8 | byte(g + n) << 16 | byte(b + n) << 24, x, y);
            }
        }
        return image;
    }

    // The operations of the benchmark's road (its argument at index), by name.
    TessarynRenderOperations& roadOperations(const benchmark::State& state, int index)
    {
        if (state.range(index) == 0)
            return TessarynCpuOperations::instance();
        return TessarynMergedPassGpuOperations::instance();
    }

    const char* roadName(const benchmark::State& state, int index)
    {
        return state.range(index) == 0 ? "CPU road" : "GPU road";
    }

    // Seconds of a figure by road, and CPU road / GPU road once both ran.
    void compareRoads(const benchmark::State& state, int index, const char* figure, double seconds)
    {
        static std::map<std::string, std::map<long, double>> byFigure;
        auto& roads = byFigure[figure];
        roads[(long) state.range(index)] = seconds;
        if (roads.count(0) != 0 && roads.count(1) != 0)
            std::printf("  %s: CPU road %.3f s, GPU road %.3f s: CPU road / GPU road = %.3f\n", figure, roads[0],
                        roads[1], roads[0] / roads[1]);
    }

    // The operations of a road, timed by step.
    class TimedOperations : public TessarynForwardingOperations
    {
    public:
        using TessarynForwardingOperations::TessarynForwardingOperations;

        enum Step { tensor, labSharpen, passes, colour, sharpen, brushCopy, stepCount };
        double seconds[stepCount] = {};
        int calls = 0;
        int colourCalls = 0;

        void reset()
        {
            for (auto& s : seconds)
                s = 0;
            calls = 0;
            colourCalls = 0;
        }

        template <typename Function>
        bool timed(Step step, Function&& run)
        {
            ++calls;
            const auto start = std::chrono::steady_clock::now();
            const bool ok = run();
            seconds[step] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            return ok;
        }

        bool computeStructureTensorAngles(SxImageRgbaBytes& image, float preBlurRadius, float tensorBlur,
                                          bool fullSize) override
        {
            return timed(tensor, [&] { return TessarynForwardingOperations::computeStructureTensorAngles(image, preBlurRadius, tensorBlur, fullSize); });
        }
        // The road's own forms: the CPU road reads the source without a copy
        // and draws the passes in place.
        bool computeOrientationField(SxImageRgbaBytes& field, const SxImageRgbaBytes& source, float preBlurRadius,
                                     float tensorBlur, bool fullSize) override
        {
            return timed(tensor, [&] { return inner.computeOrientationField(field, source, preBlurRadius, tensorBlur, fullSize); });
        }
        bool renderStrokePassesInPlace(SxImageRgbaBytes& image, const SxImageRgbaBytes& field, const float* angles,
                                       int angleCount, const SxStrokePassSettings& settings) override
        {
            return timed(passes, [&] { return inner.renderStrokePassesInPlace(image, field, angles, angleCount, settings); });
        }
        bool applyUnsharpMaskChannel(SxImageRgbaBytes& image, float radius, float a, float b, float c) override
        {
            return timed(labSharpen, [&] { return TessarynForwardingOperations::applyUnsharpMaskChannel(image, radius, a, b, c); });
        }
        bool renderStrokePass(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                              const SxImageRgbaBytes& field, float angle, const SxStrokePassSettings& settings) override
        {
            return timed(passes, [&] {
                return TessarynForwardingOperations::renderStrokePass(destination, source, field, angle, settings);
            });
        }
        bool renderStrokePasses(SxImageRgbaBytes& result, const SxImageRgbaBytes& source,
                                const SxImageRgbaBytes& field, const float* angles, int angleCount,
                                const SxStrokePassSettings& settings) override
        {
            return timed(passes, [&] {
                return inner.renderStrokePasses(result, source, field, angles, angleCount, settings);
            });
        }
        bool blendLighten(SxImageRgbaBytes& base, const SxImageRgbaBytes& top, float strength) override
        {
            return timed(passes, [&] { return TessarynForwardingOperations::blendLighten(base, top, strength); });
        }
        bool applySaturateContrastGamma(SxImageRgbaBytes& image, float saturation, float contrast, float gamma,
                                        const float* weights) override
        {
            const Step step = colourCalls++ == 0 ? colour : brushCopy;
            return timed(step, [&] { return TessarynForwardingOperations::applySaturateContrastGamma(image, saturation, contrast, gamma, weights); });
        }
        bool applyUnsharpMask(SxImageRgbaBytes& image, float radius, float amount) override
        {
            return timed(sharpen, [&] { return TessarynForwardingOperations::applyUnsharpMask(image, radius, amount); });
        }
    };

    // A base layer showing an image it does not own.
    class ImageLayer : public Layer
    {
    public:
        explicit ImageLayer(SxImageRgbaBytes* imageToShow) : image(imageToShow) {}
        juce::String getClassKey() const override { return "BenchImageLayer"; }
        SxImageRgbaBytes* renderIfNeeded(LayerRenderContext&) override
        {
            dirty = false;
            return image;
        }
        SxImageRgbaBytes* image;
    };

    // User and system seconds of this process's threads (who = RUSAGE_SELF) or
    // of its waited-for children (RUSAGE_CHILDREN): the work done, which other
    // programs' load on the machine changes far less than wall time.
    double cpuSeconds(int who)
    {
        rusage usage {};
        getrusage(who, &usage);
        auto seconds = [](const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec / 1.0e6; };
        return seconds(usage.ru_utime) + seconds(usage.ru_stime);
    }

    double peakResidentMegabytes()
    {
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        return (double) usage.ru_maxrss / 1024.0;
    }

    // Seconds of one `gmic <image> kuwahara 5 -o <out>` process on the image
    // (as PPM, which gmic reads and writes itself); below 0 when gmic is missing.
    // cpu gets the process's user and system seconds. Measured once per image
    // width.
    double gmicKuwaharaSeconds(const SxImageRgbaBytes& image, double& cpu)
    {
        static double cached = -2.0;
        static double cachedCpu = 0.0;
        static int cachedWidth = 0;
        if (cached > -2.0 && cachedWidth == image.width)
        {
            cpu = cachedCpu;
            return cached;
        }
        cachedWidth = image.width;
        cached = -1.0;
        if (std::system("command -v gmic > /dev/null 2>&1") != 0)
        {
            std::printf("  gmic is not installed (scripts/install-deps installs it): no side-by-side figure\n");
            return cached;
        }

        const std::string stem = "/tmp/effect-render-bench-" + std::to_string((long) ::getpid());
        bench::writePpm(image, stem + ".ppm");
        const std::string command = "gmic -v -1 " + stem + ".ppm kuwahara 5 -o " + stem + "-out.ppm > /dev/null 2>&1";
        const double childCpuBefore = cpuSeconds(RUSAGE_CHILDREN);
        const auto start = std::chrono::steady_clock::now();
        const int status = std::system(command.c_str());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cachedCpu = cpu = cpuSeconds(RUSAGE_CHILDREN) - childCpuBefore;
        std::remove((stem + ".ppm").c_str());
        std::remove((stem + "-out.ppm").c_str());
        cached = status == 0 ? seconds : -1.0;
        return cached;
    }

    void report(benchmark::State& state, const char* name, TimedOperations& timing, int programsBefore,
                const SxImageRgbaBytes& image, double renderSeconds, double renderCpuSeconds)
    {
        state.counters["tensor_s"] = timing.seconds[TimedOperations::tensor];
        state.counters["labSharpen_s"] = timing.seconds[TimedOperations::labSharpen];
        state.counters["passes_s"] = timing.seconds[TimedOperations::passes];
        state.counters["colour_s"] = timing.seconds[TimedOperations::colour];
        state.counters["sharpen_s"] = timing.seconds[TimedOperations::sharpen];
        state.counters["brushCopy_s"] = timing.seconds[TimedOperations::brushCopy];
        state.counters["gpuCalls"] = timing.calls;
        state.counters["programsBuilt"] = GLProgram::getCompiledProgramCount() - programsBefore;
        state.counters["peakRss_MB"] = peakResidentMegabytes();
        state.counters["peakRss_x_image"] = peakResidentMegabytes() * 1024.0 * 1024.0
                                            / ((double) image.width * image.height * 4.0);
        state.counters["cores"] = (double) std::thread::hardware_concurrency();

        std::printf("  %s %d x %d: tensor %.3f s, Lab sharpen %.3f s, 12 passes %.3f s, colour %.3f s, sharpen %.3f s, "
                    "brush copy %.3f s; %d GPU calls, %d programs built, peak RSS %.0f MB\n",
                    name, image.width, image.height, timing.seconds[TimedOperations::tensor],
                    timing.seconds[TimedOperations::labSharpen], timing.seconds[TimedOperations::passes],
                    timing.seconds[TimedOperations::colour], timing.seconds[TimedOperations::sharpen],
                    timing.seconds[TimedOperations::brushCopy], timing.calls,
                    GLProgram::getCompiledProgramCount() - programsBefore, peakResidentMegabytes());
        const double rgbaMegabytes = (double) image.width * image.height * 4.0 / (1024.0 * 1024.0);
        double gmicCpu = 0.0;
        const double gmic = gmicKuwaharaSeconds(image, gmicCpu);
        std::printf("  %s: render %.3f s (cpu %.1f s), peak RSS %.1f x the image's RGBA bytes", name, renderSeconds,
                    renderCpuSeconds, peakResidentMegabytes() / rgbaMegabytes);
        state.counters["render_cpu_s"] = renderCpuSeconds;
        if (gmic > 0.0)
        {
            std::printf("; gmic kuwahara 5 (whole process) %.3f s (cpu %.1f s); render / gmic = %.2f, in cpu %.2f", gmic,
                        gmicCpu, renderSeconds / gmic, gmicCpu > 0.0 ? renderCpuSeconds / gmicCpu : 0.0);
            state.counters["gmic_s"] = gmic;
            state.counters["render_over_gmic"] = renderSeconds / gmic;
        }
        std::printf("\n");
        bench::reportGatherFloor(state, name, image.width, image.height, renderSeconds);
    }

    // Preview renders through the stack; the settings change on every
    // iteration after the first, which must build no program.
    void previewRender(benchmark::State& state)
    {
        framework();
        auto photo = makePhoto(1500, 1125);
        TimedOperations timing(roadOperations(state, 0));
        std::printf("%s\n", roadName(state, 0));

        LayerManager stack;
        stack.appendLayer(new ImageLayer(photo.get()));
        auto* effect = new TessarynEffect();
        effect->setStartValues();
        effect->renderOperations = &timing;
        stack.appendLayer(effect);

        juce::Random settings(33);
        int iteration = 0;
        for (auto _ : state)
        {
            timing.reset();
            const int programsBefore = GLProgram::getCompiledProgramCount();
            if (iteration == state.max_iterations - 1)
                effect->setStartValues();
            else if (iteration > 0)
                effect->randomizeSettings(settings);
            effect->markDirty();

            LayerRenderContext context;
            context.scale = 1500.0f / 1024.0f;
            stack.setRenderContext(context);
            const double cpuBefore = cpuSeconds(RUSAGE_SELF);
            const auto start = std::chrono::steady_clock::now();
            auto* result = stack.renderStack(nullptr, false, false);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const double cpu = cpuSeconds(RUSAGE_SELF) - cpuBefore;
            if (result == nullptr)
            {
                state.SkipWithError("the render failed");
                break;
            }
            benchmark::DoNotOptimize(result->pixels);
            const bool last = iteration == state.max_iterations - 1;
            report(state, iteration == 0 ? "preview, cold" : last ? "preview, start values warm" : "preview, other settings",
                   timing, programsBefore, *photo, seconds, cpu);
            if (last)
                compareRoads(state, 0, "warm preview 1500 x 1125", seconds);
            ++iteration;
        }
        stack.clearLayers(true, true);
    }

    struct FinalRender
    {
        SxImageRgbaBytes* result = nullptr;
        double seconds = 0.0, cpu = 0.0;
    };

    // One render of the effect over the photo with finalRender set, as before a save.
    FinalRender renderFinal(TessarynEffect& effect, TimedOperations& timing, const Raster& photo)
    {
        timing.reset();
        effect.markDirty();
        LayerRenderContext context;
        context.imageBelow = photo.get();
        context.scale = (float) photo->width / 1024.0f;
        context.finalRender = true;
        FinalRender render;
        const double cpuBefore = cpuSeconds(RUSAGE_SELF);
        const auto start = std::chrono::steady_clock::now();
        render.result = effect.renderIfNeeded(context);
        render.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        render.cpu = cpuSeconds(RUSAGE_SELF) - cpuBefore;
        return render;
    }

    // Renders photos of the given size with finalRender set, one per iteration.
    // peakMeasured (given): the render's own peak, from the high-water mark
    // reset just before it, is printed and counted.
    void finalRenders(benchmark::State& state, int width, int height, const char* label, bool peakMeasured)
    {
        framework();
        auto photo = makePhoto(width, height);
        TimedOperations timing(roadOperations(state, 1));
        std::printf("%s\n", roadName(state, 1));
        TessarynEffect effect;
        effect.setStartValues();
        effect.renderOperations = &timing;

        for (auto _ : state)
        {
            const int programsBefore = GLProgram::getCompiledProgramCount();
            double residentBefore = 0.0;
            if (peakMeasured)
            {
                // What an earlier render freed goes back first, as after a real full-size render.
                malloc_trim(0);
                residentBefore = bench::peakResidentMegabytes();
                bench::resetPeakResident();
            }
            const FinalRender render = renderFinal(effect, timing, photo);
            if (render.result == nullptr)
            {
                state.SkipWithError("the render failed");
                break;
            }
            benchmark::DoNotOptimize(render.result->pixels);
            if (peakMeasured)
            {
                const double peak = bench::peakResidentMegabytes();
                const double rgba = (double) width * height * 4.0 / (1024.0 * 1024.0);
                std::printf("  %s, texture limit %d: resident before %.0f MB, peak during the render %.0f MB "
                            "(%.1f x the image's RGBA bytes)\n",
                            label, (int) state.range(0), residentBefore, peak, peak / rgba);
                state.counters["renderPeak_MB"] = peak;
                state.counters["renderPeak_x_image"] = peak / rgba;
            }
            report(state, label, timing, programsBefore, *photo, render.seconds, render.cpu);
            if (state.range(0) == 0)
                compareRoads(state, 1, label, render.seconds);
        }
    }

    void fullSizeRender(benchmark::State& state)
    {
        finalRenders(state, 6000, 4000, "full size", false);
    }

    void twelveMegapixelRender(benchmark::State& state)
    {
        GPUImageOpenGLESContext::setMaxTextureSizeOverride((int) state.range(0));
        finalRenders(state, 4000, 3000, "12 MP", true);
        GPUImageOpenGLESContext::setMaxTextureSizeOverride(0);
    }
}

namespace
{
    double secondsOf(const std::function<bool()>& run, bool& ok)
    {
        const auto start = std::chrono::steady_clock::now();
        ok = run() && ok;
        glFinish();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    // The best of three timings of a stage; false when a run failed.
    double bestOfThree(const std::function<bool()>& run, bool& ok)
    {
        double best = 1.0e9;
        for (int i = 0; i < 3; ++i)
            best = std::min(best, secondsOf(run, ok));
        return best;
    }

    struct StageTime
    {
        const char* name;
        double seconds;
    };

    // The filter fed alone by the uploaded photo, drawn once per run.
    double timeFilterStage(GPUImageRawDataInput& input, GPUImageInput* filter, bool& ok)
    {
        input.removeAllTargets();
        input.addTarget(filter);
        return bestOfThree([&] { return input.pushFrame(); }, ok);
    }

    std::vector<StageTime> timePassStages(const SxImageRgbaBytes& photo, const SxImageRgbaBytes& field,
                                          const TessarynProcessingValues& values, float scale, bool& ok)
    {
        const SxPoint size((float) photo.width, (float) photo.height);
        std::vector<StageTime> stages;
        GPUImageRawDataInput input;
        stages.push_back({ "upload", bestOfThree([&] { return input.replaceData(photo.getPixels(), size); }, ok) });

        OwnedGpuNode<GPUImageAnisotropicSmooth> smooth(new GPUImageAnisotropicSmooth());
        smooth->useProgramCache = true;
        ok = smooth->initWithOrientation(const_cast<SxImageRgbaBytes*>(&field), values.strokePass.smoothLength, scale)
             && ok;
        smooth->guideImage = const_cast<SxImageRgbaBytes*>(&field);
        stages.push_back({ "smoothing", timeFilterStage(input, smooth.get(), ok) });
        smooth->guideImage = nullptr;

        OwnedGpuNode<GPUImageMotionBlur> motion(new GPUImageMotionBlur());
        motion->useProgramCache = true;
        ok = motion->initWithLength(values.strokePass.motionLength, GpuMotionBlurWeights::even) && motion->setAngle(values.passAngles[0]) && ok;
        motion->setIterations(1);
        stages.push_back({ "motion blur", timeFilterStage(input, motion.get(), ok) });

        OwnedGpuNode<GPUImageUnsharpMaskFilter> sharpen(new GPUImageUnsharpMaskFilter());
        sharpen->name = "unSharpMaskFilter1";
        ok = sharpen->setParameters(values.strokePass.sharpenRadius, values.strokePass.sharpenAmount) && ok;
        stages.push_back({ "colour unsharp mask", timeFilterStage(input, sharpen.get(), ok) });

        OwnedGpuNode<GPUImageRGBToLabColorConversion> toLab(new GPUImageRGBToLabColorConversion());
        ok = toLab->initialize() && ok;
        stages.push_back({ "RGB to Lab", timeFilterStage(input, toLab.get(), ok) });

        OwnedGpuNode<GPUImageUnsharpMaskChannelFilter> lightness(new GPUImageUnsharpMaskChannelFilter());
        lightness->name = "unSharpMaskFilter2";
        ok = lightness->setParameters(values.strokePass.lightnessRadius, values.strokePass.lightnessAmount, 0.0f, 0.0f)
             && ok;
        stages.push_back({ "lightness unsharp mask", timeFilterStage(input, lightness.get(), ok) });

        OwnedGpuNode<GPUImageLabToRGBColorConversion> toRgb(new GPUImageLabToRGBColorConversion());
        ok = toRgb->initialize() && ok;
        stages.push_back({ "Lab to RGB", timeFilterStage(input, toRgb.get(), ok) });

        // The merge of the last stage's output with the upload, into a target of the tile's size.
        OwnedGpuNode<GPUImageLightenMerge> lighten(new GPUImageLightenMerge());
        lighten->useProgramCache = true;
        ok = lighten->initialize() && ok;
        lighten->setStrength(1.0f);
        GLuint framebuffer = 0, texture = 0;
        ok = createTextureFramebuffer(photo.width, photo.height, framebuffer, texture) && ok;
        stages.push_back({ "lighten merge", bestOfThree([&] {
                               return lighten->mergeInto(framebuffer, size, input.outputTexture, toRgb->outputTexture);
                           }, ok) });

        stages.push_back({ "read-back", bestOfThree([&] {
                               int stride = 0;
                               const bool read = toRgb->readPixels(stride) != nullptr;
                               toRgb->freeReadPixels();
                               return read;
                           }, ok) });
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
        input.cleanup();
        return stages;
    }

    void printStageTable(const std::vector<StageTime>& stages, double wholePass)
    {
        double sum = 0.0;
        for (const auto& stage : stages)
            sum += stage.seconds;
        std::printf("  one pass by stage (1500 x 1125, one tile, best of 3):\n");
        for (const auto& stage : stages)
            std::printf("    %-24s %8.1f ms %5.1f %%\n", stage.name, stage.seconds * 1000.0,
                        sum > 0.0 ? 100.0 * stage.seconds / sum : 0.0);
        std::printf("    %-24s %8.1f ms\n", "sum of the stages", sum * 1000.0);
        std::printf("    %-24s %8.1f ms (the operation, upload to read-back)\n", "one whole pass", wholePass * 1000.0);
        std::fflush(stdout);
    }

    void onePassByStage(benchmark::State& state)
    {
        framework();
        auto photo = makePhoto(1500, 1125);
        TessarynEffect effect;
        effect.setStartValues();
        const float scale = 1500.0f / 1024.0f;
        const auto values = tessarynProcessingValues(effect, scale);

        const juce::ScopedLock lock(gpuRenderLock);
        Raster field(photo->clone());
        if (! computeStructureTensorAngles(*field, values.fieldPreBlurRadius, values.fieldTensorBlur, false))
        {
            state.SkipWithError("the orientation field failed");
            return;
        }
        Raster pass(new SxImageRgbaBytes(photo->width, photo->height));
        for (auto _ : state)
        {
            bool ok = true;
            const double wholePass = bestOfThree([&] {
                return renderStrokePassGpu(*pass, *photo, *field, values.passAngles[0], values.strokePass);
            }, ok);
            std::vector<StageTime> stages;
            {
                SharedContextHold context;
                ok = context.acquired && ok;
                if (ok)
                    stages = timePassStages(*photo, *field, values, scale, ok);
            }
            releaseSharedGLContextFully();
            if (! ok)
            {
                state.SkipWithError("a stage failed");
                break;
            }
            printStageTable(stages, wholePass);
            for (const auto& stage : stages)
                state.counters[stage.name] = stage.seconds;
        }
    }
}

BENCHMARK(onePassByStage)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
// Arguments: the road; for the final renders the GL texture limit (0: the
// driver's own) first.
BENCHMARK(previewRender)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();
BENCHMARK(fullSizeRender)->Args({ 0, 0 })->Args({ 0, 1 })->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(twelveMegapixelRender)
    ->Args({ 0, 0 })->Args({ 0, 1 })->Args({ 1400, 1 })
    ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace effectRenderBench
