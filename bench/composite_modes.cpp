// Costs of the layer composite modes on a preview-sized image (whole image and
// a brush-sized region), of the median filter and box blur on the same image,
// and of the split-half render against one band on one thread.

#include "layers/Layer.h"
#include "imaging/blend/SxBlendModes.h"
#include "layers/SplitHalfRender.h"

#include "core/SxImageRgbaBytes.h"
#include "imaging/blur/SxBoxBlur.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace compositeModesBench
{

namespace
{
    constexpr int imageWidth = 1500, imageHeight = 1000;

    // An opaque photo-like image, or with alpha 160..223 for layer outputs.
    std::unique_ptr<SxImageRgbaBytes> photoLike(uint32_t seed, bool opaque = true)
    {
        // The same seed gives the same image on each run, as the generator's unsigned arithmetic
        // wraps modulo 2^32. For seed 2 without opaque, the first pixel is 220, 3, 202, 0.
        auto image = std::make_unique<SxImageRgbaBytes>(imageWidth, imageHeight);
        uint32_t state = seed;
        for (int y = 0; y < imageHeight; ++y)
        {
            uint8_t* p = image->getRow(y);
            for (int x = 0; x < imageWidth; ++x, p += 4)
            {
                state = state * 1664525u + 1013904223u;
                // The mask keeps six bits, 0 to 63, which bounds the alpha at 160 + 63 = 223.
                p[0] = opaque ? 255 : (uint8_t) (160 + ((state >> 24) & 63));
                // A ramp along x with noise of 0 to 15 from the top four bits; x = 250 with noise
                // 10 wraps to 4.
                p[1] = (uint8_t) ((x + (state >> 28)) & 255);
                // Here the noise spans the whole byte, so the ramp along y is hidden under it.
                p[2] = (uint8_t) ((y + (state >> 20)) & 255);
                p[3] = (uint8_t) ((x ^ y) & 255);
            }
        }
        return image;
    }

    void compositeMode(benchmark::State& state, bool brushRegion)
    {
        // The image below is opaque and the top one partly transparent, so the blend has to weigh
        // both. Neither is refilled between passes.
        auto below = photoLike(1);
        auto top = photoLike(2, false);
        SxImageRgbaBytes destination(imageWidth, imageHeight);
        Layer layer;
        layer.compositeMode = (int) state.range(0);
        LayerRenderContext context;
        context.imageBelow = below.get();
        // The edges count as inside: 600 to 839 is 240 columns and 400 to 639 is 240 rows. Without
        // the brush region the context keeps its default.
        if (brushRegion)
            context.region = { 600.0f, 400.0f, 839.0f, 639.0f };

        for (auto _ : state)
        {
            layer.composite(context, top.get(), &destination);
            benchmark::DoNotOptimize(destination.getPixels());
        }
        state.SetLabel(brushRegion ? "240 x 240 region" : "whole image");
    }

    void BM_CompositeWhole(benchmark::State& state) { compositeMode(state, false); }
    void BM_CompositeRegion(benchmark::State& state) { compositeMode(state, true); }

    void BM_MedianFilterRadius5(benchmark::State& state)
    {
        auto source = photoLike(3);
        SxImageRgbaBytes destination(imageWidth, imageHeight);
        for (auto _ : state)
        {
            // Source and destination are separate images, so each pass filters the same unfiltered
            // pixels.
            medianFilterRgbaClipped(destination, *source, 5.0f);
            benchmark::DoNotOptimize(destination.getPixels());
        }
    }

    void BM_BoxBlurRadius10(benchmark::State& state)
    {
        auto source = photoLike(4);
        SxImageRgbaBytes destination(imageWidth, imageHeight);
        for (auto _ : state)
        {
            boxBlur(destination, *source, 10.0f);
            benchmark::DoNotOptimize(destination.getPixels());
        }
    }

    // Band operations that cost real CPU time: a median of the band.
    class MedianBandLayer : public SplitHalfLayer
    {
    public:
        void renderTopBand(LayerRenderContext&, SxImageRgbaBytes* work, SxImageRgbaBytes*) override { band(work); }
        void renderBottomBand(LayerRenderContext&, SxImageRgbaBytes* work, SxImageRgbaBytes*) override { band(work); }
        // One more than the radius of 3 that band() filters with. Raise the two together, or the
        // median near the seam would reach past the overlap.
        float bandOverlap() override { return 4.0f; }
        SxImageRgbaBytes* bandTarget() override { return outputImage.get(); }
        // The bands are filtered in place, so the target has to be filled from the image below
        // before each render; otherwise a pass would filter the previous pass's result.
        void prepareBands(LayerRenderContext& context) override { copyImageBelowIntoBandTarget(context); }

        // Reads and writes the same image, and does nothing for a null band. It is static so that
        // the one-thread benchmark can run the same filter without a layer.
        static void band(SxImageRgbaBytes* work)
        {
            if (work != nullptr)
                medianFilterRgbaClipped(*work, *work, 3.0f);
        }
    };

    void BM_SplitHalfRender(benchmark::State& state)
    {
        // Seed 5 is used in the one-band benchmark as well, so both filter identical pixels.
        auto below = photoLike(5);
        MedianBandLayer layer;
        LayerRenderContext context;
        context.imageBelow = below.get();
        for (auto _ : state)
            benchmark::DoNotOptimize(renderInTwoHalves(&layer, context));
        state.SetLabel("two bands on two workers");
    }

    void BM_OneBandOnOneThread(benchmark::State& state)
    {
        auto below = photoLike(5);
        SxImageRgbaBytes target(imageWidth, imageHeight);
        for (auto _ : state)
        {
            // The copy stays inside the timed loop because the split render also copies the image
            // below on each pass. It also undoes the in-place filtering of the pass before.
            target.copyPixelsFrom(*below);
            MedianBandLayer::band(&target);
            benchmark::DoNotOptimize(target.getPixels());
        }
        state.SetLabel("the same work in one band");
    }
}

// The argument, 0 to 11, becomes the layer's compositeMode, giving one result per mode.
BENCHMARK(BM_CompositeWhole)->DenseRange(0, 11)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompositeRegion)->DenseRange(0, 11)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MedianFilterRadius5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxBlurRadius10)->Unit(benchmark::kMillisecond);
// Timed by the wall clock, since the main thread's CPU time would leave out work done on the
// workers. The one-band benchmark does the same so that the two can be compared.
BENCHMARK(BM_SplitHalfRender)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OneBandOnOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace compositeModesBench
