// Compositing speed on a 1500 x 1125 raster, as bytes per second of
// destination pixels, beside a plain memcpy of the same bytes. Over and
// masked over run on sources and masks that take every value from 0 to 255,
// so nearly every pixel goes through the full rule.

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace coreCompositingBench
{

namespace
{
    constexpr int width = 1500;
    constexpr int height = 1125;
    constexpr int64_t imageBytes = (int64_t) width * height * 4;

    // Every alpha value from 0 to 255 across the image, so the blend runs its
    // general path for nearly every pixel.
    void fillSource(SxImageRgbaBytes& image)
    {
        for (int y = 0; y < image.height; ++y)
        {
            uint8_t* p = image.getRow(y);
            for (int x = 0; x < image.width; ++x, p += 4)
            {
                p[0] = (uint8_t) (x + y);
                p[1] = (uint8_t) (x * 3);
                p[2] = (uint8_t) (y * 5);
                p[3] = (uint8_t) (x ^ y);
            }
        }
    }

    void fillDestination(SxImageRgbaBytes& image)
    {
        for (int y = 0; y < image.height; ++y)
        {
            uint8_t* p = image.getRow(y);
            for (int x = 0; x < image.width; ++x, p += 4)
            {
                p[0] = (uint8_t) (255 - ((x * 7 + y) & 127));
                p[1] = (uint8_t) y;
                p[2] = (uint8_t) x;
                p[3] = (uint8_t) (x + 2 * y);
            }
        }
    }

    void fillMask(SxImageAlphaByte& mask)
    {
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x)
                mask.pixels[(size_t) y * mask.width + x] = (uint8_t) ((x * 2 + y) & 255);
    }

    void BM_Memcpy(benchmark::State& state)
    {
        std::vector<uint8_t> from((size_t) imageBytes, 7), to((size_t) imageBytes);
        for (auto _ : state)
        {
            std::memcpy(to.data(), from.data(), (size_t) imageBytes);
            benchmark::DoNotOptimize(to.data());
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed(state.iterations() * imageBytes);
    }

    void BM_CompositeOver(benchmark::State& state)
    {
        SxImageRgbaBytes source(width, height), dest(width, height);
        fillSource(source);
        fillDestination(dest);
        for (auto _ : state)
        {
            dest.compositeOver(source);
            benchmark::DoNotOptimize(dest.getPixels());
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed(state.iterations() * imageBytes);
    }

    void timeCompositeOverMasked(benchmark::State& state, SxImageRgbaBytes& dest, const SxImageRgbaBytes& source,
                                 const SxImageAlphaByte& mask)
    {
        for (auto _ : state)
        {
            dest.compositeOverMasked(source, mask);
            benchmark::DoNotOptimize(dest.getPixels());
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed(state.iterations() * imageBytes);
    }

    void BM_CompositeOverMasked(benchmark::State& state)
    {
        SxImageRgbaBytes source(width, height), dest(width, height);
        SxImageAlphaByte mask(width, height);
        fillSource(source);
        fillDestination(dest);
        fillMask(mask);
        timeCompositeOverMasked(state, dest, source, mask);
    }

    // The usual case of a brush stroke: an opaque source through a mask onto
    // an opaque image, the mask mostly empty or full with soft edges between.
    void BM_CompositeOverMaskedOpaque(benchmark::State& state)
    {
        SxImageRgbaBytes source(width, height), dest(width, height);
        SxImageAlphaByte mask(width, height);
        fillSource(source);
        fillDestination(dest);
        for (int i = 0; i < width * height; ++i)
        {
            source.pixels[(size_t) i * 4] = 255;
            dest.pixels[(size_t) i * 4] = 255;
            const int band = (i % width) % 200;
            mask.pixels[i] = (uint8_t) (band < 80 ? 0 : band < 120 ? (band - 80) * 6 : 255);
        }
        timeCompositeOverMasked(state, dest, source, mask);
    }

    // A rectangle shifted by one pixel, so the copy runs row by row rather
    // than as the single block copy of equal-size whole images.
    void BM_CopyRect(benchmark::State& state)
    {
        SxImageRgbaBytes source(width, height), dest(width, height);
        fillSource(source);
        const SxRect rect(1, 1, width - 1, height - 1);
        const SxPoint point(0, 0);
        const int64_t copiedBytes = (int64_t) (width - 1) * (height - 1) * 4;
        for (auto _ : state)
        {
            dest.copyRectFrom(source, rect, point);
            benchmark::DoNotOptimize(dest.getPixels());
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed(state.iterations() * copiedBytes);
    }
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompositeOver)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompositeOverMasked)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompositeOverMaskedOpaque)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyRect)->Unit(benchmark::kMillisecond);

} // namespace coreCompositingBench
