// Costs of the GPU foundation on the shared context: set-up, make-current,
// program builds and cache hits, one upload-draw-read-back round trip, and a
// tiled run over a large image with its CPU share (source copy, tile cuts and
// pastes) measured apart.
#include "bench/support/BenchRasters.h"
#include "core/SxImageRgbaBytes.h"
#include "gpu/GLProgram.h"
#include "gpu/GPUImageFilter.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/GPUImageRawDataInput.h"
#include "gpu/ProgramCache.h"
#include "gpu/ShaderTexts.h"
#include "gpu/ops/GpuOpScope.h"
#include "gpu/ops/SxFilterChain.h"
#include "gpu/ops/TiledFilterChain.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace gpuFoundationBench
{

namespace
{
    using bench::Raster;

    // The generator has a fixed seed and the C++ standard fixes its sequence, so every run uploads
    // the same pixels.
    Raster makeNoise(int width, int height)
    {
        Raster image(new SxImageRgbaBytes(width, height));
        std::mt19937 random(7);
        uint8_t* bytes = image->getPixels();
        for (size_t i = 0; i < (size_t) width * (size_t) height * 4; i += 4)
        {
            // One 32-bit value fills the four bytes of a pixel. memcpy writes it without any
            // demand on the alignment of the buffer.
            const uint32_t value = random();
            std::memcpy(bytes + i, &value, 4);
        }
        return image;
    }

    using Filter = OwnedGpuNode<GPUImageFilter>;

    // The cache flag is set before the init call, since that call is the one that obtains the
    // program. Callers take gpuRenderLock first.
    Filter makePassthrough()
    {
        Filter filter(new GPUImageFilter());
        filter->useProgramCache = true;
        filter->initWithFragmentText(passthroughFragmentShaderText);
        return filter;
    }

    // The pass-through filter run as if it read 10 pixels around each one, so
    // that its tiles overlap as a small blur's do.
    class OverlappingPassThrough : public SxFilterChain
    {
    public:
        // Borrows the filter without owning it, so the filter must outlive the chain. The same
        // object is both the entry and the exit, which makes this a chain of one node.
        explicit OverlappingPassThrough(GPUImageFilter* filter) noexcept : filter(filter) {}
        GPUImageInput* firstNode() const noexcept override { return filter; }
        GPUImageOutput* lastNode() const noexcept override { return filter; }
        // The tiling margin of 10 in BM_TiledCpuShare6000x4000 repeats this value. Change both
        // together, or the two benchmarks no longer cut the same tiles.
        float pixelReach() const override { return 10.0f; }

    private:
        GPUImageFilter* const filter;
    };

    // Has to be registered ahead of the other benchmarks here, because it measures set-up and any
    // earlier use of the context would leave nothing cold to time.
    void BM_ColdEglSetUp(benchmark::State& state)
    {
        juce::ScopedLock lock(gpuRenderLock);
        // A context that is already there would give a warm figure under a cold name, so the run
        // reports an error instead.
        if (GPUImageOpenGLESContext::sharedInstance()->context != nullptr)
        {
            state.SkipWithError("the context was set up before this benchmark");
            return;
        }
        for (auto _ : state)
            benchmark::DoNotOptimize(makeSharedGLContextCurrent());
        releaseSharedGLContextFully();
    }
    // One iteration only: a second call would find the context in place and pull the average down.
    BENCHMARK(BM_ColdEglSetUp)->Iterations(1)->Unit(benchmark::kMillisecond);

    void BM_MakeCurrentAndRelease(benchmark::State& state)
    {
        juce::ScopedLock lock(gpuRenderLock);
        for (auto _ : state)
        {
            makeSharedGLContextCurrent();
            // The plain release is part of the timed pair. The full one comes after the loop and
            // stays out of the figure.
            releaseSharedGLContext();
        }
        releaseSharedGLContextFully();
    }
    BENCHMARK(BM_MakeCurrentAndRelease)->Unit(benchmark::kMicrosecond);

    void BM_CompileAndLink(benchmark::State& state)
    {
        juce::ScopedLock lock(gpuRenderLock);
        makeSharedGLContextCurrent();
        // Counts up across the iterations: the first shader declares unusedVariant = 1.0, the
        // second 2.0. This relies on the pass-through text containing "void main()" exactly;
        // otherwise the replacement changes nothing and the texts are all alike.
        int variant = 0;
        for (auto _ : state)
        {
            // A new constant each time, so no shader cache can answer.
            const juce::String fragment = passthroughFragmentShaderText.replace(
                "void main()", "const float unusedVariant = " + juce::String(++variant) + ".0;\nvoid main()");
            // A new program object each time, so its construction and destruction are timed as
            // well. The attributes are added before link() because OpenGL applies attribute
            // bindings only at link time.
            GLProgram program(defaultVertexShaderText, fragment);
            program.addAttribute("position");
            program.addAttribute("inputTextureCoordinate");
            benchmark::DoNotOptimize(program.link());
        }
        releaseSharedGLContextFully();
    }
    BENCHMARK(BM_CompileAndLink)->Unit(benchmark::kMillisecond);

    void BM_ProgramCacheHit(benchmark::State& state)
    {
        juce::ScopedLock lock(gpuRenderLock);
        // Puts the program into the cache before the timing starts, and is held until the loop is
        // over.
        auto warm = makePassthrough();
        // Read after the warm-up filter is built, so its compile is not counted. The "compiles"
        // counter stays 0 as long as each filter in the loop finds the cached program.
        const int compiled = GLProgram::getCompiledProgramCount();
        for (auto _ : state)
        {
            GPUImageFilter filter;
            filter.useProgramCache = true;
            benchmark::DoNotOptimize(filter.initWithTexts(defaultVertexShaderText, passthroughFragmentShaderText));
            filter.cleanup();
        }
        state.counters["compiles"] = GLProgram::getCompiledProgramCount() - compiled;
        // The filter goes before the context does, as its GL objects belong to that context.
        warm.reset();
        releaseSharedGLContextFully();
    }
    BENCHMARK(BM_ProgramCacheHit)->Unit(benchmark::kMicrosecond);

    void BM_UploadPassThroughReadBack(benchmark::State& state)
    {
        juce::ScopedLock lock(gpuRenderLock);
        auto image = makeNoise(1500, 1125);
        // Built once outside the loop, so the round trip does not include a program build.
        auto filter = makePassthrough();
        for (auto _ : state)
        {
            GPUImageRawDataInput source;
            source.replaceData(image->getPixels(), SxPoint(1500, 1125));
            source.addTarget(filter.get());
            source.pushFrame();
            // The pixels are read back into the image they were uploaded from, so the output of
            // one iteration is the input of the next.
            benchmark::DoNotOptimize(filter->readPixelsInto(*image));
            source.cleanup();
        }
        // Counts 6,750,000 bytes per iteration, once, although they travel both up and back.
        state.SetBytesProcessed((int64_t) state.iterations() * 1500 * 1125 * 4);
        filter.reset();
        releaseSharedGLContextFully();
    }
    BENCHMARK(BM_UploadPassThroughReadBack)->Unit(benchmark::kMillisecond);

    void BM_TiledPassThrough6000x4000(benchmark::State& state)
    {
        juce::ScopedLock lock(gpuRenderLock);
        auto image = makeNoise(6000, 4000);
        auto filter = makePassthrough();
        for (auto _ : state)
            benchmark::DoNotOptimize(runTiledFilterChain(*image, OverlappingPassThrough(filter.get()), 2000));
        // The cast comes first so that the product is 64-bit: at 96,000,000 bytes per iteration,
        // an int would overflow from the 23rd on.
        state.SetBytesProcessed((int64_t) state.iterations() * 6000 * 4000 * 4);
        filter.reset();
        releaseSharedGLContextFully();
    }
    BENCHMARK(BM_TiledPassThrough6000x4000)->Unit(benchmark::kMillisecond)->Iterations(3);

    // The runner's CPU work for the same image and tiling: one source copy,
    // every tile cut out with its margin, every inner part pasted back.
    void BM_TiledCpuShare6000x4000(benchmark::State& state)
    {
        auto image = makeNoise(6000, 4000);
        const SxPoint size(6000, 4000);
        // The texture limit is a fixed number here, where a GPU run queries it, so this benchmark
        // needs neither a context nor the render lock. 2000 and 10 match the tile limit and reach
        // of the tiled run above.
        const int side = computeTileSide(16384, 2000, 10);
        const SxTileCounts counts = computeTileCounts(size, side);
        // Kept outside the loops so that its memory is reused from tile to tile.
        std::vector<uint8_t> tile;

        for (auto _ : state)
        {
            // Tiles are cut from this copy because the pastes go into image. Cutting from image
            // itself would let a tile's margin pick up neighbours that were already pasted.
            Raster copy(image->clone());
            for (int column = 0; column < counts.columns; ++column)
                for (int row = 0; row < counts.rows; ++row)
                {
                    SxRect insets;
                    const SxRect read = computeReadRect(size, side, column, row, 10, insets);
                    // The edges of the read rectangle are inclusive, hence the + 1: left 0 and
                    // right 1999 make 2000 pixels.
                    const int width = (int) read.right - (int) read.left + 1;
                    const int height = (int) read.bottom - (int) read.top + 1;
                    tile.resize((size_t) width * (size_t) height * 4);
                    // Copied row by row, since the rows of a tile are packed at width * 4 bytes
                    // while those of the image are longer.
                    for (int y = 0; y < height; ++y)
                        std::memcpy(tile.data() + (size_t) y * (size_t) width * 4,
                                    copy->getRow((int) read.top + y) + (size_t) read.left * 4, (size_t) width * 4);
                    pasteTileInnerPart(*image, tile.data(), width * 4, read, insets);
                }
            benchmark::ClobberMemory();
        }
        state.counters["tiles"] = counts.total();
    }
    BENCHMARK(BM_TiledCpuShare6000x4000)->Unit(benchmark::kMillisecond)->Iterations(3);
}

} // namespace gpuFoundationBench
