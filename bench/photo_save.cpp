// What a save costs: a 12 MP JPEG and a 6000 x 4000 PNG, each the whole save
// through the program's writer (encode, temporary file, fsync, rename), and
// the JPEG's written bytes alone, once with a plain in-place stream (the old
// way, no fsync) and once through AtomicFileWriter.
#include "app/PhotoFileWriter.h"
#include "bench/support/BenchRasters.h"
#include "core/SxImageFormatRegistry.h"
#include "core/SxImageBridges.h"
#include "platform/AtomicFileWriter.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

namespace photoSaveBench
{

namespace
{
    constexpr int width = 4000, height = 3000;

    const bench::Raster& photo()
    {
        static const bench::Raster image = bench::makeRingsPhoto(width, height);
        return image;
    }

    const bench::Raster& largePhoto()
    {
        static const bench::Raster image = bench::makeRingsPhoto(6000, 4000);
        return image;
    }

    const juce::MemoryBlock& encodedJpeg()
    {
        static const juce::MemoryBlock bytes = []
        {
            juce::MemoryOutputStream out;
            SxImageFormatRegistry::getInstance().write(toJuceImage(*photo()), out, "JPEG");
            return out.getMemoryBlock();
        }();
        return bytes;
    }

    juce::File target()
    {
        static const juce::File file = juce::File::createTempFile(".jpg");
        return file;
    }

    juce::File pngTarget()
    {
        static const juce::File file = juce::File::createTempFile(".png");
        return file;
    }

    // Saves the image once per iteration; answers the mean milliseconds of a save.
    double savePhoto(benchmark::State& state, const SxImageRgbaBytes& image, const juce::File& file)
    {
        static juce::ScopedJuceInitialiser_GUI framework;
        juce::String reason;
        double totalMs = 0.0;
        for (auto _ : state)
        {
            const auto started = juce::Time::getMillisecondCounterHiRes();
            if (! writePhotoFile(image, file, {}, 72.0f, 72.0f, reason))
                state.SkipWithError(reason.toRawUTF8());
            totalMs += juce::Time::getMillisecondCounterHiRes() - started;
        }
        state.counters["bytes"] = (double) file.getSize();
        file.deleteFile();
        return totalMs / (double) juce::jmax((juce::int64) 1, (juce::int64) state.iterations());
    }

    void BM_SavePhoto12MP(benchmark::State& state) { savePhoto(state, *photo(), target()); }

    // The save's stages on the 12 MP photo: the framework copy the encoders
    // read, and the JPEG encode of that copy into memory.
    void BM_FrameworkCopy12MP(benchmark::State& state)
    {
        for (auto _ : state)
        {
            auto picture = toJuceImage(*photo());
            benchmark::DoNotOptimize(picture);
        }
    }

    void BM_EncodeJpeg12MP(benchmark::State& state)
    {
        const auto picture = toJuceImage(*photo());
        for (auto _ : state)
        {
            juce::MemoryOutputStream out;
            SxImageFormatRegistry::getInstance().write(picture, out, "JPEG");
            benchmark::DoNotOptimize(out.getData());
        }
    }

    // Milliseconds of JUCE's stock PNG encoder (all row filters, deflate level
    // 6) on the image into memory: the reference the PNG save is compared with.
    double stockPngEncodeMs(const SxImageRgbaBytes& image)
    {
        const auto picture = toJuceImage(image);
        juce::MemoryOutputStream out;
        const auto started = juce::Time::getMillisecondCounterHiRes();
        juce::PNGImageFormat().writeImageToStream(picture, out);
        return juce::Time::getMillisecondCounterHiRes() - started;
    }

    void BM_SavePng6000x4000(benchmark::State& state)
    {
        const double saveMs = savePhoto(state, *largePhoto(), pngTarget());
        const double stockMs = stockPngEncodeMs(*largePhoto());
        state.counters["stock_encode_ms"] = stockMs;
        state.counters["save_over_stock"] = saveMs / stockMs;
    }

    void BM_WriteBytesInPlace(benchmark::State& state)
    {
        const auto& bytes = encodedJpeg();
        for (auto _ : state)
        {
            target().deleteFile();
            juce::FileOutputStream out(target(), 16384);
            out.write(bytes.getData(), bytes.getSize());
            out.flush();
        }
    }

    void BM_WriteBytesAtomically(benchmark::State& state)
    {
        const auto& bytes = encodedJpeg();
        for (auto _ : state)
            if (! AtomicFileWriter::writeData(target(), bytes.getData(), bytes.getSize()))
                state.SkipWithError("the write failed");
    }
}

BENCHMARK(BM_SavePhoto12MP)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_FrameworkCopy12MP)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_EncodeJpeg12MP)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_SavePng6000x4000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_WriteBytesInPlace)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_WriteBytesAtomically)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

} // namespace photoSaveBench
