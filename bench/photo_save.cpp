// What the atomic save costs on a 12 MP JPEG: the whole save through the
// program's writer (encode, temporary file, fsync, rename), and the written
// bytes alone, once with a plain in-place stream (the old way, no fsync) and
// once through AtomicFileWriter.
#include "app/PhotoFileWriter.h"
#include "bench/support/BenchRasters.h"
#include "core/SxImageFormatRegistry.h"
#include "core/SxImageBridges.h"
#include "platform/AtomicFileWriter.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

namespace
{
    constexpr int width = 4000, height = 3000;

    const bench::Raster& photo()
    {
        static const bench::Raster image = bench::makeRingsPhoto(width, height);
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

    void BM_SavePhoto12MP(benchmark::State& state)
    {
        static juce::ScopedJuceInitialiser_GUI framework;
        juce::String reason;
        for (auto _ : state)
            if (! writePhotoFile(*photo(), target(), {}, 72.0f, 72.0f, reason))
                state.SkipWithError(reason.toRawUTF8());
        state.counters["bytes"] = (double) target().getSize();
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
BENCHMARK(BM_WriteBytesInPlace)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_WriteBytesAtomically)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
