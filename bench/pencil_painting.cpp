// Pencil and wet-brush painting, the pencil sketches and the stroke builders
// on a generated 12 MP photo-like image (4000 x 3000).
//
//   bench_pencil_painting
//
// The painters run 2000 strokes at brush diameters 10 and 200 (stroke
// painting stays in list order on the calling thread; the texture pass
// splits into row bands). The three pencil sketches are timed beside two
// peers on the same photo in the same run, ImageMagick's -sketch and gmic's
// pencilbw, each one process reading and writing PNM files with its bare
// read-and-write time taken off; ratio_fastest is ours over the faster peer.

#include "bench/support/BenchRasters.h"
#include "bench/support/PeerTiming.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/relief/SxPaperTextures.h"
#include "imaging/strokes/SxLinkedSegments.h"
#include "imaging/strokes/SxMixingBrush.h"
#include "imaging/strokes/SxPencilBrush.h"
#include "imaging/strokes/SxPencilPainting.h"
#include "imaging/strokes/SxPencilSketches.h"
#include "imaging/strokes/SxStrokeExtraction.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace pencilPaintingBench
{

namespace
{
    constexpr int pencilBenchWidth = 4000;
    constexpr int pencilBenchHeight = 3000;
    constexpr int pencilBenchStrokes = 2000;
    constexpr int pencilBenchPointsPerStroke = 8;

    const SxImageRgbaBytes& pencilBenchPhoto()
    {
        // Built on the first call and kept until the program ends, so the benchmarks share one
        // picture. It is const: the painters and sketches work in place, so they run on a copy and
        // refresh it with copyPixelsFrom.
        static const bench::Raster photo = bench::makeRingsPhoto(pencilBenchWidth, pencilBenchHeight);
        return *photo;
    }

    // Short wandering strokes in random colours over the whole photo.
    const SxStrokeList& pencilBenchStrokeList()
    {
        // The fixed seed makes the list the same for each run of a build, so diameters 10 and 200
        // paint the same strokes and their times can be compared.
        static const SxStrokeList strokes = []
        {
            std::mt19937 random(11);
            std::uniform_real_distribution<float> across(0.0f, (float) pencilBenchWidth);
            std::uniform_real_distribution<float> down(0.0f, (float) pencilBenchHeight);
            std::uniform_real_distribution<float> step(-12.0f, 12.0f);
            SxStrokeList list;
            for (int i = 0; i < pencilBenchStrokes; ++i)
            {
                SxPointList points { SxPoint(across(random), down(random)) };
                // Each point moves x by -6 to 18 and y by -12 to 12, so a stroke drifts right by
                // about 42 pixels over its seven steps. Nothing clamps the points, so a stroke
                // that starts near a border may leave the image.
                for (int k = 1; k < pencilBenchPointsPerStroke; ++k)
                    points.push_back(SxPoint(points.back().x + 6.0f + step(random), points.back().y + step(random)));
                // The shift drops the top eight random bits and the low byte stays 255: a draw of
                // 0x12345678 gives 0x345678ff.
                SxStroke stroke(std::move(points), 0xffu | (uint32_t) random() << 8, 0.8f);
                list.push_back(std::move(stroke));
            }
            return list;
        }();
        return strokes;
    }

    // The shared photo and strokes are made before any timing starts.
    void warmPencilBench()
    {
        (void) pencilBenchPhoto();
        (void) pencilBenchStrokeList();
    }

    void PencilStrokes(benchmark::State& state)
    {
        warmPencilBench();
        // The diameter comes from the registered Arg. The stamp is built here, ahead of the timed
        // lambda, so its cost is not part of the figure.
        SxPencilBrush brush((float) state.range(0), 0.5f, 1.0f);
        brush.buildStamp();
        SxImageAlphaByte paper(256, 256);
        // A repeatable grain with no random generator: the product wraps at 32 bits and its top
        // byte is kept, so i = 1 gives 158 and i = 2 gives 60.
        for (int i = 0; i < 256 * 256; ++i)
            paper.pixels[i] = (uint8_t) ((i * 2654435761u) >> 24);
        SxImageRgbaBytes image(pencilBenchPhoto());
        bench::timeAgainstPeer(state, [&]
        {
            // The strokes change the image, so each run must begin from the clean photo. This copy
            // of 12 million pixels lies inside the lambda and counts towards the time.
            image.copyPixelsFrom(pencilBenchPhoto());
            paintPencilStrokes(image, pencilBenchStrokeList(), brush, 0.7f, &paper, 1.0f, false);
        }, {}, (double) pencilBenchWidth * pencilBenchHeight);
    }
    // Registers two benchmarks, one per diameter. Iterations(1) fixes a single pass where the
    // library would otherwise choose its own count.
    BENCHMARK(PencilStrokes)->Arg(10)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);

    void MixingBrushStrokes(benchmark::State& state)
    {
        warmPencilBench();
        SxPencilBrush brush((float) state.range(0), 0.5f, 1.0f);
        SxImageRgbaBytes image(pencilBenchPhoto());
        bench::timeAgainstPeer(state, [&]
        {
            image.copyPixelsFrom(pencilBenchPhoto());
            paintMixingBrushStrokes(image, pencilBenchStrokeList(), brush, 0.8f, 3, false, 0.4f);
        }, {});
    }
    BENCHMARK(MixingBrushStrokes)->Arg(10)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);

    // Milliseconds of the filter in one peer process, less the same process
    // with no filter; below 0 when the program is missing or fails. The
    // command line is program, input, filter, output.
    double peerProcessMilliseconds(const std::string& program, const std::string& input,
                                   const std::string& beforeFilter, const std::string& filter,
                                   const std::string& output)
    {
        // The shell's own lookup answers nonzero for an unknown program. Testing first lets a
        // missing peer be reported by name rather than as a failed run.
        if (std::system(("command -v " + program + " > /dev/null 2>&1").c_str()) != 0)
        {
            std::printf("%s is not installed: no side-by-side figure for it\n", program.c_str());
            return -1.0;
        }
        // Builds one shell command. With gmic it reads: gmic -v -1 "in.ppm" pencilbw 0.3,60 -o
        // "out.ppm"; convert takes the output name with no -o. Empty commands leave just the read
        // and the write, which is the baseline.
        const auto run = [&](const std::string& commands)
        {
            return bench::commandMilliseconds(program + " " + beforeFilter + " \"" + input + "\" " + commands + " "
                                              + (program == "gmic" ? "-o " : "") + "\"" + output
                                              + "\" > /dev/null 2>&1");
        };
        const double bare = run("");
        const double filtered = run(filter);
        // Noise can make the filtered run the quicker one, say 418 ms against 420 ms bare. The
        // floor of 0.001 keeps that result positive, because the caller takes a total of 0 or less
        // as no figure.
        return bare < 0.0 || filtered < 0.0 ? -1.0 : std::max(filtered - bare, 0.001);
    }

    // The sketch must work in place on the image it is given. The loop also copies the photo and
    // runs the peer processes, so the benchmark's own reported time covers all of that; the
    // counters set at the end hold the separate figures.
    void timeSketchBesidePeers(benchmark::State& state, const std::function<void(SxImageRgbaBytes&)>& sketch)
    {
        const std::string input = "/tmp/bench-pencil-painting-in.ppm";
        const std::string output = "/tmp/bench-pencil-painting-out.ppm";
        // Written once before the loop, since both peers read this same file.
        bench::writePpm(pencilBenchPhoto(), input);
        SxImageRgbaBytes image(pencilBenchWidth, pencilBenchHeight);
        double ours = 0.0, magick = 0.0, gmic = 0.0;
        for (auto _ : state)
        {
            image.copyPixelsFrom(pencilBenchPhoto());
            ours += bench::secondsOf([&] { sketch(image); });
            // The peer's milliseconds become seconds to match ours. A missing peer adds -0.001, so
            // its total stays below 0 and its counters are left out further down.
            magick += peerProcessMilliseconds("convert", input, "", "-sketch 0x20+120", output) / 1000.0;
            gmic += peerProcessMilliseconds("gmic", input, "-v -1", "pencilbw 0.3,60", output) / 1000.0;
            benchmark::ClobberMemory();
        }
        std::remove(input.c_str());
        std::remove(output.c_str());
        const double n = (double) state.iterations();
        state.counters["ours_ms"] = ours * 1000.0 / n;
        double fastest = 0.0;
        if (magick > 0.0)
        {
            state.counters["magick_sketch_ms"] = magick * 1000.0 / n;
            // Both totals cover the same iterations, so they divide directly without n. Below 1
            // means ours is faster: 0.3 s against 1.2 s gives 0.25.
            state.counters["ratio_magick"] = ours / magick;
            fastest = magick;
        }
        if (gmic > 0.0)
        {
            state.counters["gmic_pencilbw_ms"] = gmic * 1000.0 / n;
            state.counters["ratio_gmic"] = ours / gmic;
            // Zero stands for no peer so far, so it must not enter the minimum, or it would win
            // and suppress ratio_fastest.
            fastest = fastest > 0.0 ? std::min(fastest, gmic) : gmic;
        }
        if (fastest > 0.0)
            state.counters["ratio_fastest"] = ours / fastest;
    }

    void PencilPatternSketch(benchmark::State& state)
    {
        timeSketchBesidePeers(state, [](SxImageRgbaBytes& image)
        {
            // Source and destination are the same image, so the sketch overwrites its input.
            pencilPatternSketch(image, image, 2000, 3, 40.0f, 0.5f, 4.0f, 30.0f, {});
        });
    }
    BENCHMARK(PencilPatternSketch)->Unit(benchmark::kMillisecond)->Iterations(1);

    void PencilSegmentSketch(benchmark::State& state)
    {
        timeSketchBesidePeers(state, [](SxImageRgbaBytes& image) { pencilSegmentSketch(image, image, 100, 3, 4.0f, {}); });
    }
    BENCHMARK(PencilSegmentSketch)->Unit(benchmark::kMillisecond)->Iterations(1);

    void PencilEdgeSketch(benchmark::State& state)
    {
        timeSketchBesidePeers(state, [](SxImageRgbaBytes& image)
        {
            pencilEdgeSketch(image, image, 100, 3, 6.0f, {}, 0x202020ffu, 0.5f);
        });
    }
    BENCHMARK(PencilEdgeSketch)->Unit(benchmark::kMillisecond)->Iterations(1);

    void StrokesFromMask(benchmark::State& state)
    {
        SxImageAlphaByte mask(pencilBenchPhoto());
        // Makes the mask two-valued before timing starts: 128 becomes 0 and 129 becomes 255.
        for (size_t i = 0; i < (size_t) mask.width * (size_t) mask.height; ++i)
            mask.pixels[i] = mask.pixels[i] > 128 ? 255 : 0;
        bench::timeAgainstPeer(state, [&]
        {
            // A fresh list for each run, so strokes do not pile up; its growth and release are
            // timed too.
            SxStrokeList strokes;
            strokesFromMask(pencilBenchPhoto(), mask, strokes, 2.0f, 0.3f, 20.0f);
            benchmark::DoNotOptimize(strokes.size());
        }, {});
    }
    BENCHMARK(StrokesFromMask)->Unit(benchmark::kMillisecond)->Iterations(1);

    void SketchSegmentStrokes(benchmark::State& state)
    {
        const SxPencilBrush brush(4.0f, 1.0f, 1.0f);
        bench::timeAgainstPeer(state, [&]
        {
            SxStrokeList strokes;
            sketchSegmentStrokes(pencilBenchPhoto(), strokes, 100, 3, 10.0f, brush);
            benchmark::DoNotOptimize(strokes.size());
        }, {});
    }
    BENCHMARK(SketchSegmentStrokes)->Unit(benchmark::kMillisecond)->Iterations(1);

    void WatercolourGrain(benchmark::State& state)
    {
        // Another size each time, so the kept grain is made again.
        int extra = 0;
        bench::timeAgainstPeer(state, [&]
        {
            // The first run is 4000 wide, the next 4001. The pixel count passed below stays at
            // 12,000,000 and leaves the added columns out.
            SxImageAlphaByte mask(pencilBenchWidth + extra++, pencilBenchHeight);
            watercolourGrainMask(mask, 5, 1.0f);
        }, {}, (double) pencilBenchWidth * pencilBenchHeight);
    }
    BENCHMARK(WatercolourGrain)->Unit(benchmark::kMillisecond)->Iterations(1);
}

} // namespace pencilPaintingBench
