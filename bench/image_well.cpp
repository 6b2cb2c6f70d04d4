// The image well loading a 6000 x 4000 JPEG (written by the benchmark with
// the program's own JPEG writer on libjpeg-turbo): decode, 300-pixel bilinear
// reduction and the 200 x 200 box-average thumbnail, for one listener and for
// two (the file is loaded once per listener). Target: about 0.3 s a listener.
#include "bench/support/BenchFramework.h"
#include "core/SxImageFileLoader.h"
#include "core/SxImageFormatRegistry.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxJpegImageFormat.h"
#include "ui/kit/SxCustomImageComponent.h"

#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace imageWellBench
{

namespace
{
struct CountingListener : SxCustomImageComponentCallback
{
    void customImageLoaded(SxImageRgbaBytes* image, juce::String) override
    {
        if (image != nullptr)
            ++loads;
    }
    int loads = 0;
};

juce::File photoFile()
{
    static const juce::File file = []
    {
        bench::ensureFramework();
        auto made = juce::File::createTempFile(".jpg");
        juce::Image image(juce::Image::RGB, 6000, 4000, false, juce::SoftwareImageType());
        {
            juce::Graphics g(image);
            g.setGradientFill(juce::ColourGradient(juce::Colours::orange, 0, 0, juce::Colours::darkblue, 6000, 4000,
                                                   false));
            g.fillAll();
            g.setColour(juce::Colours::white);
            for (int i = 0; i < 200; ++i)
                g.drawLine((float) (i * 30), 0.0f, (float) (6000 - i * 30), 4000.0f, 3.0f);
        }
        juce::FileOutputStream out(made);
        SxJpegImageFormat format;
        format.setQuality(0.9f);
        format.writeImageToStream(image, out);
        return made;
    }();
    return file;
}
}

static void BM_ImageWellLoad(benchmark::State& state)
{
    const auto file = photoFile();
    SxCustomImageComponent well("well", "Image");
    std::vector<CountingListener> listeners((size_t) state.range(0));
    for (auto& listener : listeners)
        well.listeners.add(&listener);
    for (auto _ : state)
        well.loadFromFile(file, true);
    state.counters["listeners"] = (double) listeners.size();
    int loads = 0;
    for (const auto& listener : listeners)
        loads += listener.loads;
    state.counters["loadsPerRound"] = (double) loads / (double) state.iterations();
    if (listeners.empty() || listeners[0].loads == 0)
        state.SkipWithError("the photo did not load");
}
BENCHMARK(BM_ImageWellLoad)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

// The decode alone, for comparison.
static void BM_ImageWellDecodeOnly(benchmark::State& state)
{
    const auto file = photoFile();
    for (auto _ : state)
        if (auto* image = loadImageFile(file))
            image->release();
}
BENCHMARK(BM_ImageWellDecodeOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

// The stages of that decode, to see where its time goes.

// libjpeg-turbo alone, from bytes already in memory into a buffer that is
// already paged in, four bytes a pixel in the raster's A, R, G, B order: the
// least any decode of this file can cost.
static void BM_StageLibjpegIntoWarmBuffer(benchmark::State& state)
{
    juce::MemoryBlock bytes;
    photoFile().loadFileAsData(bytes);
    std::vector<unsigned char> pixels((size_t) 6000 * 4000 * 4, 0);
    for (auto _ : state)
    {
        jpeg_decompress_struct info {};
        jpeg_error_mgr errors {};
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, static_cast<const unsigned char*>(bytes.getData()), (unsigned long) bytes.getSize());
        jpeg_read_header(&info, TRUE);
        info.out_color_space = JCS_EXT_ARGB;
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height)
        {
            JSAMPROW row = pixels.data() + (size_t) info.output_scanline * info.output_width * 4;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_StageLibjpegIntoWarmBuffer)->Unit(benchmark::kMillisecond)->Iterations(3);

// The format registry's decode of the file into a framework image, markers
// and resolution included (the image properties' road).
static void BM_StageRegistryToFrameworkImage(benchmark::State& state)
{
    const auto file = photoFile();
    for (auto _ : state)
    {
        auto image = SxImageFormatRegistry::getInstance().loadFrom(file);
        benchmark::DoNotOptimize(image.getWidth());
    }
}
BENCHMARK(BM_StageRegistryToFrameworkImage)->Unit(benchmark::kMillisecond)->Iterations(3);

// The registry's decode of the file straight into a raster, with the image
// properties (as an open that keeps the markers needs it).
static void BM_StageRegistryToRasterWithProperties(benchmark::State& state)
{
    const auto file = photoFile();
    for (auto _ : state)
    {
        juce::NamedValueSet properties;
        if (auto* raster = SxImageFormatRegistry::getInstance().loadRasterFrom(file, nullptr, &properties))
            raster->release();
        else
            state.SkipWithError("the photo did not load");
    }
}
BENCHMARK(BM_StageRegistryToRasterWithProperties)->Unit(benchmark::kMillisecond)->Iterations(3);

// A framework RGB image of the photo's size copied into a new raster.
static void BM_StageFrameworkImageToRaster(benchmark::State& state)
{
    bench::ensureFramework();
    juce::Image image(juce::Image::RGB, 6000, 4000, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        SxImageRgbaBytes raster(image);
        benchmark::DoNotOptimize(raster.getPixels());
    }
}
BENCHMARK(BM_StageFrameworkImageToRaster)->Unit(benchmark::kMillisecond)->Iterations(3);

// The first write of every byte of a new raster of the photo's size, as the
// framework-image road's copy does: the page faults of fresh memory alone.
static void BM_StageFirstTouchOfANewRaster(benchmark::State& state)
{
    for (auto _ : state)
    {
        SxImageRgbaBytes raster(6000, 4000);
        std::memset(raster.getPixels(), 255, (size_t) raster.getLineStride() * (size_t) raster.height);
        benchmark::DoNotOptimize(raster.getPixels());
    }
}
BENCHMARK(BM_StageFirstTouchOfANewRaster)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace imageWellBench
