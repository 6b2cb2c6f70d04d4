// Superpixels and palettes on the 1500 x 1500 working image and a 12 MP
// photo, each beside a peer in the same run:
// - SEEDSRevisedMeanPixels (construction with the GPU Lab copy, initialize,
//   iterate(2)) at 400 and 2000 superpixels against OpenCV's SEEDS with the
//   same superpixel count, levels, bins and iterations, with the pyramid's
//   bytes and the process's peak resident memory;
// - quantizeToPalette at 16 colours, without and with dithering, against one
//   ImageMagick "convert ... -colors 16" process on the same picture;
// - seedsPosterise end to end at 1000 superpixels and 8 colours.
//
//   LIBGL_ALWAYS_SOFTWARE=1 bench_seeds_quantise
//
// "ratio" is ours over the peer.

#include "bench/support/ResidentMemory.h"
#include "bench/support/SegmentationBench.h"
#include "core/SxImageRgbaBytes.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/segmentation/SxSeedsLab.h"
#include "imaging/segmentation/SEEDSRevisedMeanPixels.h"
#include "imaging/segmentation/SxPaletteQuantisation.h"
#include "imaging/segmentation/SxSeedsPosterise.h"

#include <juce_core/juce_core.h>

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/ximgproc/seeds.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>

namespace seedsQuantiseBench
{

namespace
{
    // Both sides are timed by hand inside one pass, so the time the framework prints for the case
    // covers our run and the peer's together. The counters hold the separate figures.
    void SeedsAgainstOpenCv(benchmark::State& state)
    {
        const SxImageRgbaBytes& photo = bench::segmentationPhoto((int) state.range(0));
        const int wanted = (int) state.range(1);
        const cv::Mat bgr = bench::toBgr(photo);
        // The two times are sums over all passes, while the pyramid size and the two counts keep
        // the value from the last pass.
        double ours = 0.0, peer = 0.0, pyramidMb = 0.0;
        int superpixels = 0, levels = 0;
        for (auto _ : state)
        {
            // Ours has to run before the peer: it fills superpixels and levels, which the peer's
            // constructor then takes. The count comes from the finished object because it may
            // differ from the wanted one, and both sides should work on the same number.
            ours += bench::millisecondsOf([&] {
                SEEDSRevisedMeanPixels seeds(photo, convertRgbToLabForSeeds, wanted, 5, 1, 0.1f, 0.25f);
                seeds.initialize();
                seeds.iterate(2);
                superpixels = seeds.getNumberOfSuperpixels();
                levels = seeds.getNumberOfLevels();
                pyramidMb = (double) seeds.pyramidBytes() / (1024.0 * 1024.0);
                benchmark::DoNotOptimize(seeds.getLabels());
            });
            peer += bench::millisecondsOf([&] {
                // The last two arguments are OpenCV's prior, 2, and its histogram bins, 5. The
                // size and the three channels must match the matrix later given to iterate, so
                // they are read from bgr, which was converted before the timers started.
                auto seeds = cv::ximgproc::createSuperpixelSEEDS(bgr.cols, bgr.rows, 3, superpixels, levels, 2, 5);
                seeds->iterate(bgr, 2);
                cv::Mat labels;
                seeds->getLabels(labels);
                benchmark::DoNotOptimize(labels.data);
            });
        }
        const double n = (double) state.iterations();
        state.counters["ours_ms"] = ours / n;
        state.counters["opencv_ms"] = peer / n;
        // The sums can be divided directly, since both cover the same passes and the count would
        // cancel out.
        state.counters["ratio"] = ours / peer;
        state.counters["superpixels"] = superpixels;
        state.counters["pyramid_MB"] = pyramidMb;
        // A peak never falls during the life of the process, so this figure also includes the
        // OpenCV run above and any case that ran earlier.
        state.counters["peak_MB"] = bench::peakResidentMegabytes();
        // The SEEDS object lived inside the timed lambda, so it is already destroyed when the
        // shared context is released.
        releaseSharedGLContextFully();
    }
    // The product gives four cases: photo index 0 or 1, each with 400 and 2000 superpixels. Each
    // case runs a single pass.
    BENCHMARK(SeedsAgainstOpenCv)
        ->ArgsProduct({ { 0, 1 }, { 400, 2000 } })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);

    // The real ImageMagick: the Debian binary, not a stand-in earlier on the path.
    juce::String imageMagickConvert()
    {
        // The candidates are tried in order and the first existing file wins. The paths are
        // absolute, so the search path plays no part.
        for (const char* candidate : { "/usr/bin/convert-im6.q16", "/usr/bin/convert" })
            if (juce::File(candidate).existsAsFile())
                return candidate;
        // An empty string means neither file exists; the caller tests for this and then measures
        // only our side.
        return {};
    }

    void QuantiseAgainstImageMagick(benchmark::State& state)
    {
        const SxImageRgbaBytes& photo = bench::segmentationPhoto((int) state.range(0));
        const bool dither = state.range(1) != 0;
        const juce::File folder = juce::File::createTempFile("quantise-bench");
        // createTempFile only picks an unused name, so the folder has to be made before the
        // picture is written into it.
        folder.createDirectory();
        const juce::File input = folder.getChildFile("in.ppm"), output = folder.getChildFile("out.ppm");
        bench::writePpm(photo, input.getFullPathName().toStdString());
        const juce::String convert = imageMagickConvert();
        bool havePeer = convert.isNotEmpty();
        if (! havePeer)
            std::printf("ImageMagick is missing (scripts/install-deps installs it): no side-by-side figure\n");
        double ours = 0.0, peer = 0.0;
        for (auto _ : state)
        {
            // The copy is made before the timer starts, so its cost is not counted and each pass
            // begins with the unchanged photo.
            SxImageRgbaBytes image(photo);
            ours += bench::millisecondsOf([&] { benchmark::DoNotOptimize(quantizeToPalette(image, 16, dither)); });
            if (havePeer)
            {
                // Without dithering this reads: convert "in.ppm" +dither -colors 16 "out.ppm",
                // with full paths. In ImageMagick the plus form switches dithering off. The quotes
                // keep paths with spaces whole, and the redirection silences the tool.
                const auto command = convert + " \"" + input.getFullPathName() + "\" "
                                     + (dither ? "-dither FloydSteinberg" : "+dither") + " -colors 16 \""
                                     + output.getFullPathName() + "\" > /dev/null 2>&1";
                int status = 0;
                // This time covers the shell, process start, reading and writing the PPM files and
                // the quantisation, while ours covers the quantizeToPalette call alone.
                peer += bench::millisecondsOf([&] { status = std::system(command.toRawUTF8()); });
                // A non-zero status or an absent output file drops the peer, so later passes skip
                // it and the ratio is reported as 0.
                havePeer = status == 0 && output.existsAsFile();
            }
        }
        folder.deleteRecursively();
        const double n = (double) state.iterations();
        state.counters["ours_ms"] = ours / n;
        state.counters["imagemagick_ms"] = peer / n;
        // Zero marks a case without a valid comparison; it also avoids dividing by a peer time of
        // 0 when the tool is absent.
        state.counters["ratio"] = havePeer ? ours / peer : 0.0;
    }
    BENCHMARK(QuantiseAgainstImageMagick)
        ->ArgsProduct({ { 0, 1 }, { 0, 1 } })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);

    // There is no peer and no inner timer here, so the framework's own time per pass is the
    // result.
    void PosteriseEndToEnd(benchmark::State& state)
    {
        const SxImageRgbaBytes& photo = bench::segmentationPhoto((int) state.range(0));
        for (auto _ : state)
        {
            SxPackedPalette palette;
            SxOwned<SxImageRgbaBytes> output;
            seedsPosterise(output, convertRgbToLabForSeeds, photo, (float) photo.width, (float) photo.height, palette, 1000, 8);
            benchmark::DoNotOptimize(output.get());
        }
        state.counters["peak_MB"] = bench::peakResidentMegabytes();
        releaseSharedGLContextFully();
    }
    BENCHMARK(PosteriseEndToEnd)->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kMillisecond);
}

} // namespace seedsQuantiseBench
