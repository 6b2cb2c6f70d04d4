// Relief lighting on a 12 MP image (4000 x 3000), each operation beside a peer
// timed in the same run:
// - the relief kernel with one, three and eight lights, plain and with a
//   tiled paper texture and a reflection image; the one-light plain render and
//   the height-mask emboss beside one ImageMagick "-shade" process on the same
//   height image (reading, shading and writing it);
// - the classic integer emboss (no peer does the same);
// - the alpha drop shadow (blur 10) beside OpenCV's cv::blur run twice on the
//   same mask, as its two box passes are;
// - the kernel and the emboss on one thread against all threads.
//
//   bench_relief_lighting
//
// "ratio" is ours over the peer (or one thread over all threads for
// "speedup"), so the figures compare like with like on a busy machine.

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/raster/FloatPlane.h"
#include "imaging/relief/SxDropShadows.h"
#include "imaging/relief/SxEmbossLighting.h"
#include "imaging/relief/SxMaterial.h"
#include "imaging/relief/SxShading.h"
#include "bench/support/PeerTiming.h"

#include <juce_core/juce_core.h>

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace reliefLightingBench
{

namespace
{
    // 12,000,000 pixels: 48 MB for a plane of floats or an RGBA image, 12 MB for a byte mask.
    constexpr int reliefWidth = 4000;
    constexpr int reliefHeight = 3000;

    // Rolling hills with finer ripples: slopes in every direction.
    float hillHeight(int x, int y)
    {
        // The terms add up to between 0 and 1. The hills repeat about every 609 pixels across and
        // 446 down (2 pi times 97 and 71), the ripples about every 82 across and 41 down.
        return 0.5f + 0.3f * std::sin((float) x / 97.0f) * std::cos((float) y / 71.0f)
             + 0.2f * std::sin((float) (x + 2 * y) / 13.0f);
    }

    // Built on the first call and kept for the life of the process. Callers share the one plane
    // through a const reference, so a benchmark must not alter it.
    const FloatPlane& reliefHeights()
    {
        static const std::unique_ptr<FloatPlane> plane = []
        {
            auto made = std::make_unique<FloatPlane>(reliefWidth, reliefHeight);
            // The 0 to 1 hills are stretched to heights of 0 to 10 for the relief kernel, while
            // the byte mask below stretches the same hills to 0 to 255.
            for (int y = 0; y < reliefHeight; ++y)
                for (int x = 0; x < reliefWidth; ++x)
                    made->data[(size_t) y * reliefWidth + (size_t) x] = hillHeight(x, y) * 10.0f;
            return made;
        }();
        return *plane;
    }

    // The same hills as an 8-bit height mask.
    const SxImageAlphaByte& reliefHeightMask()
    {
        static const std::unique_ptr<SxImageAlphaByte> mask = []
        {
            auto made = std::make_unique<SxImageAlphaByte>(reliefWidth, reliefHeight);
            // The clamp catches sums that float rounding pushes just outside 0 to 1, which would
            // otherwise wrap when narrowed to a byte. A height of 0.5 becomes 127.5 and rounds to
            // 128.
            for (int y = 0; y < reliefHeight; ++y)
                for (int x = 0; x < reliefWidth; ++x)
                    made->getRowPointer(y)[x] = (uint8_t) std::lround(std::clamp(hillHeight(x, y), 0.0f, 1.0f) * 255.0f);
            return made;
        }();
        return *mask;
    }

    const SxImageRgbaBytes& reliefPhoto()
    {
        static const std::unique_ptr<SxImageRgbaBytes> image = []
        {
            auto made = std::make_unique<SxImageRgbaBytes>(reliefWidth, reliefHeight);
            for (int y = 0; y < reliefHeight; ++y)
            {
                uint8_t* p = made->getRow(y);
                for (int x = 0; x < reliefWidth; ++x, p += 4)
                {
                    // Alpha is the first byte of a pixel; the cut-out below relies on this when it
                    // clears p[0].
                    p[0] = 255;
                    p[1] = (uint8_t) (x * 255 / reliefWidth);
                    p[2] = (uint8_t) (y * 255 / reliefHeight);
                    // The wave stays between 68 and 188, so the narrowing to a byte can't wrap.
                    p[3] = (uint8_t) (128 + 60 * std::sin((float) (x + y) / 40.0f));
                }
            }
            return made;
        }();
        return *image;
    }

    // A cut-out: the photo inside an ellipse, transparent outside it.
    const SxImageRgbaBytes& reliefCutOut()
    {
        static const std::unique_ptr<SxImageRgbaBytes> image = []
        {
            // Starts from a copy because the photo is shared with other benchmarks and must keep
            // its opaque alpha.
            auto made = std::make_unique<SxImageRgbaBytes>(reliefPhoto());
            for (int y = 0; y < reliefHeight; ++y)
            {
                uint8_t* p = made->getRow(y);
                for (int x = 0; x < reliefWidth; ++x, p += 4)
                {
                    // The ellipse has half-axes of 1600 and 1200 pixels, running from x = 400 to
                    // 3600 and y = 300 to 2700. It covers about 6 of the 12 million pixels, so
                    // roughly half the image stays opaque.
                    const float u = (x - reliefWidth * 0.5f) / (reliefWidth * 0.4f);
                    const float v = (y - reliefHeight * 0.5f) / (reliefHeight * 0.4f);
                    // Only alpha is cleared; the colour bytes outside the ellipse keep the photo's
                    // values.
                    if (u * u + v * v > 1.0f)
                        p[0] = 0;
                }
            }
            return made;
        }();
        return *image;
    }

    std::unique_ptr<SxShading> shadingWithLights(int count)
    {
        auto shading = std::make_unique<SxShading>();
        // The loop starts at 1 because a new SxShading counts as the first light. A count of 1
        // adds nothing, and a count of 8 adds seven lights whose first angle runs from 40 to 280
        // degrees in steps of 40.
        for (int i = 1; i < count; ++i)
            shading->lights.add(new SxLight(SxLightDegrees { 40.0f * (float) i, 60.0f }, 0xffc0e0ffu));
        return shading;
    }

    // ImageMagick's command (version 7's "magick", else version 6's convert),
    // empty when it is not installed.
    juce::String imageMagickCommand()
    {
        for (const char* candidate : { "magick", "convert-im6.q16", "/usr/bin/convert" })
        {
            // The shell returns the status of grep, the last command in the pipe, so a candidate
            // passes only if its output names ImageMagick. An unrelated program called convert is
            // passed over.
            const juce::String probe = juce::String(candidate) + " -version 2>/dev/null | grep -q ImageMagick";
            if (std::system(probe.toRawUTF8()) == 0)
                return candidate;
        }
        return {};
    }

    // The height mask as a binary PGM for the peer.
    juce::File writeHeightPgm(const juce::File& folder)
    {
        const SxImageAlphaByte& mask = reliefHeightMask();
        const juce::File file = folder.getChildFile("heights.pgm");
        juce::FileOutputStream out(file);
        // JUCE opens an existing file for appending, so the stream is rewound and truncated to
        // keep old bytes out of the new header and pixels.
        out.setPosition(0);
        out.truncate();
        // The two false flags ask for plain 8-bit text with no byte-order mark, and the null line
        // ending leaves the newlines as written. The header is "P5", "4000 3000" and "255", each
        // on its own line.
        out.writeText("P5\n" + juce::String(mask.width) + " " + juce::String(mask.height) + "\n255\n", false, false,
                      nullptr);
        // PGM expects rows with no padding between them; one write is enough because the mask
        // stores width * height bytes in a row.
        out.write(mask.pixels, (size_t) mask.width * (size_t) mask.height);
        return file;
    }

    // One "-shade 135x45" process on the height image, or 0 without ImageMagick.
    double imageMagickShadeMilliseconds()
    {
        // The search starts up to three shell commands, so its result is kept for the whole
        // process. An empty result is kept too, and later calls return 0 at once.
        static const juce::String command = imageMagickCommand();
        if (command.isEmpty())
            return 0.0;
        const juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("relief-bench");
        folder.createDirectory();
        // The input is written before the clock starts, so preparing it isn't charged to the peer.
        const juce::File input = writeHeightPgm(folder), output = folder.getChildFile("shaded.pgm");
        const juce::String line = command + " \"" + input.getFullPathName() + "\" -shade 135x45 \""
                                + output.getFullPathName() + "\" > /dev/null 2>&1";
        int status = 0;
        // The measured time includes starting the shell and the process as well as reading,
        // shading and writing the image.
        const double ms = bench::millisecondsOf([&] { status = std::system(line.toRawUTF8()); });
        folder.deleteRecursively();
        // A command that fails also gives 0, which reportPeer treats as having no peer figure.
        return status == 0 ? ms : 0.0;
    }

    void reportPeer(benchmark::State& state, double ours, double peer, const char* peerName)
    {
        // Both times arrive as sums over all iterations. With sums of 240 and 600 ms over 2
        // iterations, the counters show 120 and 300, and the ratio is 0.4; a ratio below 1 means
        // ours is faster.
        const double n = (double) state.iterations();
        state.counters["ours_ms"] = ours / n;
        state.counters[peerName] = peer / n;
        // A peer sum of 0 is the signal for no measurement, so the division is skipped and the
        // ratio is reported as 0 with a label.
        state.counters["ratio"] = peer > 0.0 ? ours / peer : 0.0;
        if (peer <= 0.0)
            state.SetLabel("ImageMagick is not installed: no side-by-side figure");
    }

    // Arguments: light count, surface (0 plain, 1 texture and reflection).
    void RenderRelief(benchmark::State& state)
    {
        const int lightCount = (int) state.range(0);
        const bool dressed = state.range(1) != 0;
        const SxImageRgbaBytes& photo = reliefPhoto();
        SxImageAlphaByte texture(256, 256);
        // Both multipliers are odd, so each row and each column holds all 256 values once. The
        // pattern also repeats exactly every 256 pixels, so tiles meet without a seam.
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                texture.getRowPointer(y)[x] = (uint8_t) ((x * 37 + y * 91) % 256);
        const std::unique_ptr<SxImageRgbaBytes> reflection = std::make_unique<SxImageRgbaBytes>(512, 384);
        reflection->fill(0x406080ffu);

        // The material is given pointers to the texture and the reflection image, so both are
        // declared before it and outlive it.
        SxMaterial material;
        material.setHeightMap(&reliefHeights(), false);
        if (dressed)
        {
            material.texture = &texture;
            material.tileTexture = true;
            material.reflectionImage = reflection.get();
            material.reflectionMix = 0.3f;
        }
        const auto shading = shadingWithLights(lightCount);
        // Lights are prepared once, after the material is complete and before the loop, so ours_ms
        // holds rendering alone.
        shading->prepareLights(photo, material, true);

        // The peer shades a bare height image with one light, so only the plain one-light case is
        // set against it.
        const bool withPeer = lightCount == 1 && ! dressed;
        double ours = 0.0, peer = 0.0;
        for (auto _ : state)
        {
            // Each render starts from an untouched copy, made outside the measured call. The
            // library's own time column includes this copy and the peer process, so ours_ms is the
            // figure to read.
            SxImageRgbaBytes image(photo);
            ours += bench::millisecondsOf(
                [&] { shading->render(&photo, image, nullptr, reliefHeights(), material, 1.0f, nullptr); });
            if (withPeer)
                peer += imageMagickShadeMilliseconds();
        }
        if (withPeer)
            reportPeer(state, ours, peer, "imagemagick_shade_ms");
        else
            state.counters["ours_ms"] = ours / (double) state.iterations();
    }
    // Six combinations run, each light count with the plain and the dressed surface.
    BENCHMARK(RenderRelief)
        ->ArgsProduct({ { 1, 3, 8 }, { 0, 1 } })
        ->Iterations(2)
        ->Unit(benchmark::kMillisecond);

    void EmbossWithLightAgainstShade(benchmark::State& state)
    {
        double ours = 0.0, peer = 0.0;
        for (auto _ : state)
        {
            SxImageRgbaBytes image(reliefPhoto());
            ours += bench::millisecondsOf(
                [&]
                {
                    embossWithLight(image, reliefHeightMask(), nullptr, 1.0f, -45.0f, 55.0f, 1.0f, 0.0f, 0.5f,
                                    nullptr);
                });
            // The peer runs in the same iteration as the emboss, so a change in machine load tends
            // to affect both sides of the ratio.
            peer += imageMagickShadeMilliseconds();
        }
        reportPeer(state, ours, peer, "imagemagick_shade_ms");
    }
    BENCHMARK(EmbossWithLightAgainstShade)->Iterations(2)->Unit(benchmark::kMillisecond);

    void EmbossClassic(benchmark::State& state)
    {
        double ours = 0.0;
        for (auto _ : state)
        {
            SxImageRgbaBytes image(reliefPhoto());
            ours += bench::millisecondsOf(
                [&] { embossClassic(image, reliefHeightMask(), 1.0f, -45.0f, 55.0f, 1.0f, 40.0f); });
        }
        state.counters["ours_ms"] = ours / (double) state.iterations();
    }
    BENCHMARK(EmbossClassic)->Iterations(2)->Unit(benchmark::kMillisecond);

    // Blur 10: two box passes of radius 5, an 11 x 11 window each.
    void DropShadowAgainstTwoBlurs(benchmark::State& state)
    {
        const SxImageRgbaBytes& cutOut = reliefCutOut();
        // OpenCV takes rows before columns, so height comes first. The loop copies the first byte
        // of each pixel, its alpha, into this single-channel mask before timing begins.
        cv::Mat alpha(cutOut.height, cutOut.width, CV_8UC1);
        for (int y = 0; y < cutOut.height; ++y)
            for (int x = 0; x < cutOut.width; ++x)
                alpha.at<uint8_t>(y, x) = cutOut.getRow(y)[(size_t) x * 4];
        double ours = 0.0, peer = 0.0;
        for (auto _ : state)
        {
            SxImageRgbaBytes image(cutOut);
            ours += bench::millisecondsOf([&] { dropShadowFromAlpha(image, 0x000000c0u, 10.0f, 12.0f, 12.0f); });
            // A new matrix in each iteration means the first blur allocates its output within the
            // measured time.
            cv::Mat blurred;
            peer += bench::millisecondsOf(
                [&]
                {
                    cv::blur(alpha, blurred, cv::Size(11, 11));
                    // The second pass reads and writes the same matrix, which cv::blur supports.
                    cv::blur(blurred, blurred, cv::Size(11, 11));
                });
        }
        const double n = (double) state.iterations();
        state.counters["ours_ms"] = ours / n;
        state.counters["opencv_two_blurs_ms"] = peer / n;
        // No check for zero is needed here: OpenCV is linked into the program, so the peer is
        // measured in each iteration.
        state.counters["ratio"] = ours / peer;
    }
    BENCHMARK(DropShadowAgainstTwoBlurs)->Iterations(3)->Unit(benchmark::kMillisecond);

    // Argument: 0 the one-light render, 1 the height-mask emboss.
    void OneThreadAgainstAll(benchmark::State& state)
    {
        const SxImageRgbaBytes& photo = reliefPhoto();
        SxMaterial material;
        material.setHeightMap(&reliefHeights(), false);
        const auto shading = shadingWithLights(1);
        shading->prepareLights(photo, material, true);
        // Both timings go through this one function, so they differ only in the thread count in
        // force when it is called.
        const auto run = [&](SxImageRgbaBytes& image)
        {
            if (state.range(0) == 0)
                shading->render(&photo, image, nullptr, reliefHeights(), material, 1.0f, nullptr);
            else
                embossWithLight(image, reliefHeightMask(), nullptr, 1.0f, -45.0f, 55.0f, 1.0f, 0.0f, 0.5f, nullptr);
        };
        // Must be read before the loop lowers the count, since this value is used to restore it.
        const int threads = cv::getNumThreads();
        double single = 0.0, all = 0.0;
        for (auto _ : state)
        {
            // Both copies are made before either measurement, so each run starts from the same
            // pixels and neither pays for copying.
            SxImageRgbaBytes alone(photo), banded(photo);
            // The setting applies to OpenCV as a whole, so it limits only work that is divided
            // through OpenCV's own threads.
            cv::setNumThreads(1);
            single += bench::millisecondsOf([&] { run(alone); });
            // Restored before the second run, which also leaves later benchmarks with the full
            // count.
            cv::setNumThreads(threads);
            all += bench::millisecondsOf([&] { run(banded); });
        }
        const double n = (double) state.iterations();
        state.counters["one_thread_ms"] = single / n;
        state.counters["all_threads_ms"] = all / n;
        // Sums can be divided directly because both cover the same iterations: 800 ms alone
        // against 200 ms together is a speedup of 4.
        state.counters["speedup"] = single / all;
        state.counters["threads"] = threads;
    }
    BENCHMARK(OneThreadAgainstAll)->DenseRange(0, 1)->Iterations(2)->Unit(benchmark::kMillisecond);
}

} // namespace reliefLightingBench
