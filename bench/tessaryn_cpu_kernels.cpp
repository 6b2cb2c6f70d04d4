// The product effect's CPU kernels beside their GPU operations on the
// software rasteriser, on a 1500 x 1125 photo, each pair timed in the same
// run: every benchmark reports cpu_ms, gpu_ms and cpu_over_gpu (below 1: the
// CPU kernel is faster). BM_ChainAgainstGmic runs the effect's whole chain
// (orientation field, Lab sharpening, twelve stroke passes, saturation and
// contrast, the final sharpening) on each road and one `gmic <photo>
// kuwahara 5` process on the same photo, and reports cpu_over_gmic and
// gpu_over_gmic. BM_StrokeLabConversions times the strokes' Lab encoding
// both ways on a 12-megapixel photo beside OpenCV's own 8-bit Lab
// conversions of the same pixels (cpu_ms, opencv_ms, cpu_over_opencv). The
// thread count is OpenCV's, bounded by TESSARYN_THREADS as on the CPU road.
#include "bench/support/BenchRasters.h"
#include "bench/support/PeerTiming.h"
#include "core/SxImageRgbaBytes.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/ops/BlendOps.h"
#include "gpu/ops/ColourOps.h"
#include "gpu/ops/StrokePassOps.h"
#include "gpu/ops/StructureTensorAngles.h"
#include "gpu/ops/UnsharpMaskOps.h"
#include "imaging/effect/SxTessarynCpuKernels.h"
#include "imaging/effect/detail/SxTessarynCpuColour.h"
#include "layers/effect/TessarynCpuOperations.h"

#include <juce_graphics/juce_graphics.h>

#include <benchmark/benchmark.h>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace tessarynCpuKernelsBench
{

namespace
{
    constexpr int photoWidth = 1500;
    constexpr int photoHeight = 1125;
    constexpr int passCount = 12;
    constexpr float scale = 1.0f;

    using bench::Raster;
    using Operation = std::function<bool(SxImageRgbaBytes& image)>;

    // Every benchmark starts from it, so it also gives the kernels the CPU
    // road's thread count.
    const SxImageRgbaBytes& photo()
    {
        static Raster image = [] {
            setTessarynCpuThreads(TessarynCpuOperations::threadCountFromEnvironment());
            return bench::makeRingsPhoto(photoWidth, photoHeight);
        }();
        return *image;
    }

    const SxImageRgbaBytes& field()
    {
        static Raster image = [] {
            Raster f(photo().clone());
            computeStructureTensorAnglesCpu(*f, 1.0f, 15.0f, false);
            return f;
        }();
        return *image;
    }

    const float* passAngles()
    {
        static float angles[passCount];
        for (int i = 0; i < passCount; ++i)
            angles[i] = (float) ((2 * i - 11) * 3.14159265358979323846 / 24.0);
        return angles;
    }

    const float lumaWeights[4] = { 0.0f, 0.2126f, 0.7152f, 0.0722f };

    // The rings photo at 12 megapixels, as four bytes a pixel (A, R, G, B).
    const cv::Mat& fullSizePhoto()
    {
        static const cv::Mat image = [] {
            Raster rings = bench::makeRingsPhoto(4000, 3000);
            cv::Mat pixels(rings->height, rings->width, CV_8UC4);
            for (int y = 0; y < rings->height; ++y)
                std::memcpy(pixels.ptr(y), rings->getRow(y), (size_t) rings->width * 4);
            return pixels;
        }();
        return image;
    }

    // Milliseconds of one run of the operation over a fresh copy of the photo.
    double timeOnce(const Operation& operation, bool holdRenderLock)
    {
        Raster image(photo().clone());
        bool ok = false;
        const double elapsedMs = bench::millisecondsOf([&] {
            if (holdRenderLock)
            {
                const juce::ScopedLock lock(gpuRenderLock);
                ok = operation(*image);
                releaseSharedGLContextFully();
            }
            else
                ok = operation(*image);
        });
        return ok ? elapsedMs : -1.0;
    }

    // One untimed warm-up of each road (the GPU's program cache), then both
    // roads once per iteration; the iteration's time is the CPU road's.
    void comparePair(benchmark::State& state, const Operation& cpu, const Operation& gpu)
    {
        timeOnce(cpu, false);
        timeOnce(gpu, true);
        double cpuTotal = 0.0, gpuTotal = 0.0;
        for (auto _ : state)
        {
            const double cpuMs = timeOnce(cpu, false);
            const double gpuMs = timeOnce(gpu, true);
            if (cpuMs < 0.0 || gpuMs < 0.0)
            {
                state.SkipWithError("an operation failed");
                return;
            }
            cpuTotal += cpuMs;
            gpuTotal += gpuMs;
            state.SetIterationTime(cpuMs / 1000.0);
        }
        bench::reportBeside(state, "cpu_ms", cpuTotal / 1000.0, "gpu_ms", gpuTotal / 1000.0, "cpu_over_gpu");
    }

    // The effect's pass settings with every control at 0.5.
    SxStrokePassSettings strokeSettings()
    {
        return { 5.5f, 13.125f * scale, 1.5f * scale, 1.638f, 7.5f * scale, 0.75f, scale };
    }

    bool strokePasses(SxImageRgbaBytes& image, bool onCpu, int count)
    {
        SxImageRgbaBytes result(image.width, image.height);
        const auto run = onCpu ? renderStrokePassesCpu : renderStrokePassesGpu;
        if (! run(result, image, field(), passAngles(), count, strokeSettings()))
            return false;
        image.copyPixelsFrom(result);
        return true;
    }

    // The effect's render from the photo to the styled result.
    bool wholeChain(SxImageRgbaBytes& image, bool onCpu)
    {
        Raster orientation(image.clone());
        const bool fieldDone = onCpu ? computeStructureTensorAnglesCpu(*orientation, 1.0f, 15.0f, false)
                                     : computeStructureTensorAngles(*orientation, 1.0f, 15.0f, false);
        const auto channelSharpen = onCpu ? applyUnsharpMaskChannelCpu : applyUnsharpMaskChannelGpu;
        if (! fieldDone || ! channelSharpen(image, 2.0f * scale, 1.0f, 0.0f, 0.0f))
            return false;
        SxImageRgbaBytes result(image.width, image.height);
        const auto passes = onCpu ? renderStrokePassesCpu : renderStrokePassesGpu;
        if (! passes(result, image, *orientation, passAngles(), passCount, strokeSettings()))
            return false;
        const auto adjust = onCpu ? applySaturateContrastGammaCpu : applySaturateContrastGammaGpu;
        const auto sharpen = onCpu ? applyUnsharpMaskCpu : applyUnsharpMaskGpu;
        if (! adjust(result, 1.2f, 0.1f, 0.0f, lumaWeights) || ! sharpen(result, 1.0f * scale, 0.5f))
            return false;
        image.copyPixelsFrom(result);
        return true;
    }

    // Milliseconds of one gmic kuwahara 5 process on the photo as PNG;
    // below 0 when gmic is missing or fails.
    double gmicKuwaharaMs()
    {
        static const juce::File input = [] {
            juce::File file = juce::File::createTempFile(".png");
            juce::Image image(juce::Image::ARGB, photoWidth, photoHeight, false);
            const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < photoHeight; ++y)
                for (int x = 0; x < photoWidth; ++x)
                {
                    const uint8_t* p = photo().getRow(y) + x * 4;
                    pixels.setPixelColour(x, y, juce::Colour(p[1], p[2], p[3], p[0]));
                }
            juce::FileOutputStream stream(file);
            juce::PNGImageFormat().writeImageToStream(image, stream);
            return file;
        }();
        if (std::system("command -v gmic > /dev/null 2>&1") != 0)
            return -1.0;
        const juce::File output = input.getSiblingFile("gmic-kuwahara-out.png");
        const juce::String command = "gmic -v -1 \"" + input.getFullPathName() + "\" kuwahara 5 -o \""
                                     + output.getFullPathName() + "\" > /dev/null 2>&1";
        int status = -1;
        const double elapsedMs = bench::millisecondsOf([&] { status = std::system(command.toRawUTF8()); });
        return status == 0 ? elapsedMs : -1.0;
    }
}

static void BM_StructureTensorAngles(benchmark::State& state)
{
    comparePair(
        state, [](SxImageRgbaBytes& i) { return computeStructureTensorAnglesCpu(i, 1.0f, 15.0f, false); },
        [](SxImageRgbaBytes& i) { return computeStructureTensorAngles(i, 1.0f, 15.0f, false); });
}
BENCHMARK(BM_StructureTensorAngles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_UnsharpMaskChannel(benchmark::State& state)
{
    comparePair(
        state, [](SxImageRgbaBytes& i) { return applyUnsharpMaskChannelCpu(i, 4.0f, 1.0f, 0.0f, 0.0f); },
        [](SxImageRgbaBytes& i) { return applyUnsharpMaskChannelGpu(i, 4.0f, 1.0f, 0.0f, 0.0f); });
}
BENCHMARK(BM_UnsharpMaskChannel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_UnsharpMask(benchmark::State& state)
{
    comparePair(
        state, [](SxImageRgbaBytes& i) { return applyUnsharpMaskCpu(i, 3.0f, 1.5f); },
        [](SxImageRgbaBytes& i) { return applyUnsharpMaskGpu(i, 3.0f, 1.5f); });
}
BENCHMARK(BM_UnsharpMask)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_OneStrokePass(benchmark::State& state)
{
    comparePair(
        state, [](SxImageRgbaBytes& i) { return strokePasses(i, true, 1); },
        [](SxImageRgbaBytes& i) { return strokePasses(i, false, 1); });
}
BENCHMARK(BM_OneStrokePass)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_TwelveStrokePasses(benchmark::State& state)
{
    comparePair(
        state, [](SxImageRgbaBytes& i) { return strokePasses(i, true, passCount); },
        [](SxImageRgbaBytes& i) { return strokePasses(i, false, passCount); });
}
BENCHMARK(BM_TwelveStrokePasses)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_BlendLighten(benchmark::State& state)
{
    static Raster top = bench::makeRingsPhoto(photoWidth, photoHeight);
    comparePair(
        state, [](SxImageRgbaBytes& i) { return blendLightenCpu(i, *top, 1.0f); },
        [](SxImageRgbaBytes& i) { return blendLightenGpu(i, *top, 1.0f); });
}
BENCHMARK(BM_BlendLighten)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_SaturateContrastGamma(benchmark::State& state)
{
    comparePair(
        state, [](SxImageRgbaBytes& i) { return applySaturateContrastGammaCpu(i, 1.3f, 0.2f, 0.1f, lumaWeights); },
        [](SxImageRgbaBytes& i) { return applySaturateContrastGammaGpu(i, 1.3f, 0.2f, 0.1f, lumaWeights); });
}
BENCHMARK(BM_SaturateContrastGamma)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_StrokeLabConversions(benchmark::State& state)
{
    setTessarynCpuThreads(TessarynCpuOperations::threadCountFromEnvironment());
    const cv::Mat& photo = fullSizePhoto();
    cv::Mat rgb(photo.size(), CV_8UC3), lab, back, peerLab, peerBack;
    const int redGreenBlue[] = { 1, 0, 2, 1, 3, 2 }; // the peer's input: the same colours, three bytes a pixel
    cv::mixChannels(&photo, 1, &rgb, 1, redGreenBlue, 3);
    double ours = 0.0, peer = 0.0;
    for (auto _ : state)
    {
        const double oursMs = bench::millisecondsOf([&] {
            convertRgbToStrokeLab(photo, lab);
            convertStrokeLabToRgb(lab, back);
        });
        peer += bench::millisecondsOf([&] {
            cv::cvtColor(rgb, peerLab, cv::COLOR_RGB2Lab);
            cv::cvtColor(peerLab, peerBack, cv::COLOR_Lab2RGB);
        });
        ours += oursMs;
        state.SetIterationTime(oursMs / 1000.0);
    }
    bench::reportBeside(state, "cpu_ms", ours / 1000.0, "opencv_ms", peer / 1000.0, "cpu_over_opencv");
}
BENCHMARK(BM_StrokeLabConversions)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_ChainAgainstGmic(benchmark::State& state)
{
    comparePair(
        state, [](SxImageRgbaBytes& i) { return wholeChain(i, true); },
        [](SxImageRgbaBytes& i) { return wholeChain(i, false); });
    const double gmicMs = gmicKuwaharaMs();
    if (gmicMs <= 0.0)
    {
        std::printf("gmic is missing or failed: no side-by-side figure\n");
        return;
    }
    state.counters["gmic_ms"] = gmicMs;
    state.counters["cpu_over_gmic"] = state.counters["cpu_ms"] / gmicMs;
    state.counters["gpu_over_gmic"] = state.counters["gpu_ms"] / gmicMs;
}
BENCHMARK(BM_ChainAgainstGmic)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace tessarynCpuKernelsBench
