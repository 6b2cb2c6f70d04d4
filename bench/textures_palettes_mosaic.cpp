// Colour reduction and region fills on the 1500 x 1500 working image and a
// 12 MP photo, each beside a peer in the same run:
// - nearest-palette replacement on the calling thread against the two-worker
//   form, with 16 and 256 colours, and the 256-colour replacement against one
//   ImageMagick "convert ... +dither -remap palette" process;
// - posterise against OpenCV's table look-up;
// - the soft colour selection over a large region against cv::floodFill with
//   the same tolerance, and the polygon fill of a 1000-point polygon against
//   cv::fillPoly;
// - displacement by a tiled grey texture, and the canvas texture effect with
//   the archive's drawn "Canvas" (no peer does the same).
//
//   bench_textures_palettes_mosaic
//
// "ratio" is ours over the peer (or two workers over one), so the figures
// compare like with like on a busy machine.

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxResourceArchive.h"
#include "imaging/mask/SxMaskRegions.h"
#include "imaging/colour/SxPalette.h"
#include "imaging/texture/SxPixelScatter.h"
#include "imaging/tone/SxPosterize.h"
#include "bench/support/PeerTiming.h"

#include <juce_core/juce_core.h>

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>

namespace texturesPalettesMosaicBench
{

namespace
{
    struct BenchSize
    {
        int width, height;
    };
    // The first benchmark argument is an index into this table: 0 is the 2.25 MP working image, 1
    // the 12 MP photo. The registrations below list 0 and 1 by hand, so a new entry is measured
    // only once their ranges include it.
    constexpr BenchSize benchSizes[] = { { 1500, 1500 }, { 4000, 3000 } };

    // Smooth colour gradients with a little noise, like a photo's sky and walls.
    const SxImageRgbaBytes& benchPhoto(int sizeIndex)
    {
        // Each size is built on first use and kept for the life of the program, so later
        // benchmarks share one picture and must copy it before changing it. The returned reference
        // stays valid when another size is added, as the map holds pointers to the images.
        static std::map<int, std::unique_ptr<SxImageRgbaBytes>> photos;
        auto& photo = photos[sizeIndex];
        if (photo == nullptr)
        {
            const BenchSize size = benchSizes[sizeIndex];
            photo = std::make_unique<SxImageRgbaBytes>(size.width, size.height);
            // A fixed seed gives the same pixels in every run, and the unsigned arithmetic below
            // wraps by definition. Ratios from different runs therefore describe the same picture.
            uint32_t state = 7;
            for (int y = 0; y < size.height; ++y)
            {
                uint8_t* pixel = photo->getRow(y);
                for (int x = 0; x < size.width; ++x, pixel += 4)
                {
                    state = state * 1664525u + 1013904223u;
                    // The top three bits give noise from 0 to 7. The low bits of such a generator
                    // repeat after short periods and would show as a pattern.
                    const int noise = (int) (state >> 29);
                    pixel[0] = 255;
                    // Bytes run alpha, red, green, blue. At x = 1499 of 1500 the ramp gives 254,
                    // and noise of 7 would make 261, which wraps to 5 without the clamp.
                    pixel[1] = (uint8_t) std::min(255, x * 255 / size.width + noise);
                    pixel[2] = (uint8_t) std::min(255, y * 255 / size.height + noise);
                    pixel[3] = (uint8_t) std::min(255, (x + y) * 128 / (size.width + size.height) + 60 + noise);
                }
            }
        }
        return *photo;
    }

    SxPackedPalette benchPalette(int colours)
    {
        SxPackedPalette palette;
        uint32_t state = 31;
        for (int i = 0; i < colours; ++i)
        {
            // The low byte is forced to 255 because it holds the alpha: unpacked from the low end,
            // a colour has the same alpha, red, green, blue order as a pixel.
            state = state * 1664525u + 1013904223u;
            palette.push_back(state | 0xffu);
        }
        return palette;
    }

    void ReplaceNearestColour(benchmark::State& state)
    {
        const SxImageRgbaBytes& photo = benchPhoto((int) state.range(0));
        const SxPackedPalette palette = benchPalette((int) state.range(1));
        double single = 0.0, split = 0.0;
        for (auto _ : state)
        {
            // Both forms write into the image they are given, so each gets its own copy of photo
            // and palette. The copies are made before the timers start.
            SxImageRgbaBytes one(photo), two(photo);
            SxPackedPalette paletteOne = palette, paletteTwo = palette;
            single += bench::millisecondsOf([&] { replaceWithNearestPaletteColour(one, paletteOne, true); });
            split += bench::millisecondsOf([&] { replaceColoursInImage(two, paletteTwo, true); });
            // Splitting the work must not change a single byte, otherwise the ratio would compare
            // two different results. The check runs outside both timed calls.
            if (std::memcmp(one.getPixels(), two.getPixels(), (size_t) one.width * one.height * 4) != 0)
                state.SkipWithError("the two forms differ");
        }
        const double n = (double) state.iterations();
        state.counters["one_thread_ms"] = single / n;
        state.counters["two_workers_ms"] = split / n;
        // Both sums cover the same iterations, so the count cancels out. A value under 1 means the
        // two workers were faster, for example 30 ms over 50 ms gives 0.6.
        state.counters["ratio"] = split / single;
    }
    // The product of two sizes and two palette lengths gives four runs, each timed over a single
    // pass.
    BENCHMARK(ReplaceNearestColour)->ArgsProduct({ { 0, 1 }, { 16, 256 } })->Iterations(1)->Unit(benchmark::kMillisecond);

    // Writes a binary PPM with one byte per sample. The format has no alpha, so each pixel's first
    // byte is skipped and the next three go out as red, green, blue. The caller must pass pixels
    // equal to width times height, or the header will not match the data.
    void writeBenchPpm(const juce::File& file, const uint8_t* argb, size_t pixels, int width, int height)
    {
        std::ofstream out(file.getFullPathName().toStdString(), std::ios::binary);
        out << "P6\n" << width << " " << height << "\n255\n";
        for (size_t i = 0; i < pixels; ++i)
            out.write(reinterpret_cast<const char*>(argb + i * 4 + 1), 3);
    }

    // 256-colour replacement (two workers) against one ImageMagick process
    // reading, remapping and writing the same picture.
    void RemapAgainstImageMagick(benchmark::State& state)
    {
        const SxImageRgbaBytes& photo = benchPhoto((int) state.range(0));
        const SxPackedPalette palette = benchPalette(256);
        // createTempFile only picks an unused name, so the directory has to be created before any
        // file is written into it.
        const juce::File folder = juce::File::createTempFile("remap-bench");
        folder.createDirectory();
        const juce::File input = folder.getChildFile("in.ppm"), paletteFile = folder.getChildFile("palette.ppm"),
                         output = folder.getChildFile("out.ppm");
        writeBenchPpm(input, photo.getPixels(), (size_t) photo.width * photo.height, photo.width, photo.height);
        // Colours are unpacked from the low byte up, which puts alpha first, where writeBenchPpm
        // skips it. For example 0x332211ff becomes ff 11 22 33 and is written as 11 22 33.
        std::vector<uint8_t> paletteBytes;
        for (uint32_t colour : palette)
            for (int b = 0; b < 4; ++b)
                paletteBytes.push_back((uint8_t) (colour >> (8 * b)));
        // The 16 x 16 picture holds exactly the 256 colours asked for above. Another palette
        // length needs other dimensions here.
        writeBenchPpm(paletteFile, paletteBytes.data(), palette.size(), 16, 16);
        // The shell's own look-up returns 0 when the program is on the path. Without it our side
        // is still timed and only the peer is left out.
        bool haveConvert = std::system("command -v convert > /dev/null 2>&1") == 0;
        if (!haveConvert)
            std::printf("ImageMagick's convert is missing: no side-by-side figure\n");

        double ours = 0.0, peer = 0.0;
        for (auto _ : state)
        {
            SxImageRgbaBytes image(photo);
            SxPackedPalette working = palette;
            // Only the replacement in memory is timed here, while the peer's figure also holds
            // process start, file reading and file writing. The ratio is to be read with that in
            // mind.
            ours += bench::millisecondsOf([&] { replaceColoursInImage(image, working, false); });
            if (haveConvert)
            {
                // The paths are quoted so that a temporary folder with spaces still works.
                // "+dither" turns dithering off, so the peer too picks a palette colour for each
                // pixel without spreading the error to its neighbours.
                const auto command = "convert \"" + input.getFullPathName() + "\" +dither -remap \""
                                     + paletteFile.getFullPathName() + "\" \"" + output.getFullPathName() + "\"";
                int status = 0;
                peer += bench::millisecondsOf([&] { status = std::system((command + " > /dev/null 2>&1").toRawUTF8()); });
                // A failing convert (or a stand-in without -remap) gives no figure.
                if (status != 0 || !output.existsAsFile())
                {
                    // Clearing the flag stops further attempts and also makes the final ratio 0.
                    std::printf("convert failed on -remap (scripts/install-deps installs ImageMagick): no side-by-side figure\n");
                    haveConvert = false;
                }
            }
        }
        folder.deleteRecursively();
        const double n = (double) state.iterations();
        state.counters["ours_ms"] = ours / n;
        state.counters["imagemagick_ms"] = peer / n;
        // A ratio of 0 stands for "no peer figure"; it also avoids dividing by a peer time that
        // stayed at zero.
        state.counters["ratio"] = haveConvert ? ours / peer : 0.0;
    }
    BENCHMARK(RemapAgainstImageMagick)->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kMillisecond);

    void PosterizeAgainstLookUp(benchmark::State& state)
    {
        const SxImageRgbaBytes& photo = benchPhoto((int) state.range(0));
        constexpr int levels = 5;
        // The same table for R, G, B, alpha kept, as posterize does.
        cv::Mat table(1, 256, CV_8UC4);
        {
            // The table is read off posterize itself: a 256-pixel ramp carries value v in the red
            // byte of pixel v, and what comes back there is the entry for v. The peer thus uses
            // our own rounding, and a change to posterize carries over to the table.
            SxImageRgbaBytes ramp(256, 1);
            for (int v = 0; v < 256; ++v)
            {
                const uint8_t bytes[4] = { 0, (uint8_t) v, 0, 0 };
                ramp.setPixelBytes(bytes, v, 0);
            }
            posterize(ramp, levels);
            for (int v = 0; v < 256; ++v)
            {
                uint8_t bytes[4];
                ramp.getPixelBytes(bytes, v, 0);
                // The first channel maps each value to itself, which keeps alpha, and the other
                // three share the posterised value.
                table.at<cv::Vec4b>(0, v) = cv::Vec4b((uint8_t) v, bytes[1], bytes[1], bytes[1]);
            }
        }
        double ours = 0.0, peer = 0.0;
        for (auto _ : state)
        {
            SxImageRgbaBytes image(photo);
            ours += bench::millisecondsOf([&] { posterize(image, levels); });
            SxImageRgbaBytes theirs(photo);
            // The matrix is a view of the pixels of "theirs", not a copy. The look-up writes in
            // place, so its result can be compared through "theirs" afterwards. The view has no
            // row padding, so the image rows must be contiguous.
            cv::Mat mat(photo.height, photo.width, CV_8UC4, theirs.getPixels());
            peer += bench::millisecondsOf([&] { cv::LUT(mat, table, mat); });
            // Equal bytes show that both sides did the same work. A mismatch marks the benchmark
            // as failed instead of leaving a misleading ratio.
            if (std::memcmp(image.getPixels(), theirs.getPixels(), (size_t) image.width * image.height * 4) != 0)
                state.SkipWithError("posterize and the table look-up differ");
        }
        state.counters["ours_ms"] = ours / (double) state.iterations();
        state.counters["cv_lut_ms"] = peer / (double) state.iterations();
        state.counters["ratio"] = ours / peer;
    }
    BENCHMARK(PosterizeAgainstLookUp)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

    // One colour (with the photo's noise) over the whole picture but a few
    // dark walls, so the fill covers most of it in many runs.
    void FloodFillAgainstOpenCv(benchmark::State& state)
    {
        const BenchSize size = benchSizes[state.range(0)];
        SxImageRgbaBytes image(size.width, size.height);
        uint32_t seed = 5;
        for (int y = 0; y < size.height; ++y)
        {
            uint8_t* pixel = image.getRow(y);
            for (int x = 0; x < size.width; ++x, pixel += 4)
            {
                seed = seed * 1664525u + 1013904223u;
                // Walls are one pixel wide, every 200 columns, and open for 21 rows out of every
                // 400. The wall at x = 100 covers y = 21 to 399 and leaves y = 0 to 20 free.
                // Without these gaps the fill from (1, 1) would never get past the first wall.
                const bool wall = x % 200 == 100 && y % 400 > 20;
                // Background values run from 120 to 123, so they differ from the seed by at most
                // 3, well inside the tolerance of 10. A wall at 0 is at least 120 away and stays
                // out.
                const uint8_t v = wall ? 0 : (uint8_t) (120 + (seed >> 30));
                pixel[0] = 255;
                pixel[1] = pixel[2] = pixel[3] = v;
            }
        }
        constexpr float tolerance = 10.0f;
        // cv::floodFill takes one or three channels, so the picture is copied to blue, green, red
        // without alpha. Nothing is lost for the comparison, since alpha is 255 everywhere.
        cv::Mat bgr(size.height, size.width, CV_8UC3);
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
            {
                const uint8_t* p = image.getRow(y) + (size_t) x * 4;
                bgr.at<cv::Vec3b>(y, x) = cv::Vec3b(p[3], p[2], p[1]);
            }
        double ours = 0.0, peer = 0.0;
        for (auto _ : state)
        {
            SxImageAlphaByte selection(size.width, size.height);
            ours += bench::millisecondsOf(
                [&] { floodFillSelection(selection, image, SxPoint(1, 1), tolerance, tolerance, tolerance, tolerance); });
            // OpenCV requires a mask one pixel larger on every side, and treats non-zero mask
            // pixels as barriers. A mask left from the pass before would block the fill at once,
            // so each pass starts with a new one.
            cv::Mat mask = cv::Mat::zeros(size.height + 2, size.width + 2, CV_8UC1);
            peer += bench::millisecondsOf([&] {
                // The fixed range compares each pixel with the seed and not with its neighbour, so
                // small steps cannot add up. Mask-only mode leaves the picture unchanged for the
                // next pass, and 255 << 8 is the value written into the mask. The 4 sets the
                // connectivity to the four direct neighbours.
                cv::floodFill(bgr, mask, cv::Point(1, 1), cv::Scalar(), nullptr,
                              cv::Scalar(tolerance, tolerance, tolerance), cv::Scalar(tolerance, tolerance, tolerance),
                              4 | cv::FLOODFILL_FIXED_RANGE | cv::FLOODFILL_MASK_ONLY | (255 << 8));
            });
        }
        state.counters["ours_ms"] = ours / (double) state.iterations();
        state.counters["cv_floodfill_ms"] = peer / (double) state.iterations();
        state.counters["ratio"] = ours / peer;
    }
    BENCHMARK(FloodFillAgainstOpenCv)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

    // A 1000-point star across the whole picture.
    void PolygonFillAgainstOpenCv(benchmark::State& state)
    {
        const BenchSize size = benchSizes[state.range(0)];
        SxPointList star;
        std::vector<cv::Point> cvStar;
        for (int i = 0; i < 1000; ++i)
        {
            const double angle = i * 2.0 * M_PI / 1000.0;
            // Outer and inner points alternate at 0.48 and 0.3 of the shorter side. On the 1500
            // image that is 720 and 450 around the centre at 750, so the star spans 30 to 1470 and
            // is not clipped.
            const double radius = (i % 2 == 0 ? 0.48 : 0.3) * std::min(size.width, size.height);
            // Coordinates are cut to whole pixels before either list is filled, because cv::Point
            // holds integers. Both fills therefore get identical corners.
            const int x = (int) (size.width / 2 + radius * std::cos(angle));
            const int y = (int) (size.height / 2 + radius * std::sin(angle));
            star.emplace_back((float) x, (float) y);
            cvStar.emplace_back(x, y);
        }
        double ours = 0.0, peer = 0.0;
        for (auto _ : state)
        {
            SxImageAlphaByte mask(size.width, size.height);
            SxPointList points = star;
            ours += bench::millisecondsOf([&] { fillPolygon(mask, points, 1.0f); });
            cv::Mat theirs = cv::Mat::zeros(size.height, size.width, CV_8UC1);
            // cv::fillPoly expects an array of outlines with an array of their lengths. One
            // pointer and one count describe the single outline here.
            const cv::Point* polygon = cvStar.data();
            const int count = (int) cvStar.size();
            peer += bench::millisecondsOf([&] { cv::fillPoly(theirs, &polygon, &count, 1, cv::Scalar(255)); });
        }
        state.counters["ours_ms"] = ours / (double) state.iterations();
        state.counters["cv_fillpoly_ms"] = peer / (double) state.iterations();
        state.counters["ratio"] = ours / peer;
    }
    BENCHMARK(PolygonFillAgainstOpenCv)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

    // The canvas strength of 10: texture scale 3.5, distance 7.5, over a noise texture.
    void DisplaceByTexture(benchmark::State& state)
    {
        const SxImageRgbaBytes& photo = benchPhoto((int) state.range(0));
        SxImageAlphaByte texture(64, 64);
        uint32_t seed = 3;
        for (int i = 0; i < 64 * 64; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            // All 4096 values go through the pointer to row 0, which relies on the rows following
            // one another without padding. The top eight bits cover the full grey range.
            texture.getRowPointer(0)[i] = (uint8_t) (seed >> 24);
        }
        // The destination is allocated once and reused, so the loop times the displacement without
        // an allocation of the image. The photo is a separate, read-only source.
        SxImageRgbaBytes destination(photo.width, photo.height);
        for (auto _ : state)
            displaceByTexture(destination, photo, texture, 3.5f, 7.5f);
    }
    BENCHMARK(DisplaceByTexture)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

    // Strength 10, as above, with the "Canvas" of the archive beside the program.
    void ApplyCanvasTexture(benchmark::State& state)
    {
        // The archive index is loaded before the loop and so stays out of the measured time. The
        // file is looked for next to the executable, not in the working directory.
        loadResourceArchiveIndexFrom(
            juce::File::getSpecialLocation(juce::File::currentExecutableFile).getSiblingFile("Tessaryn Art.bin"));
        const SxImageRgbaBytes& photo = benchPhoto((int) state.range(0));
        SxImageRgbaBytes destination(photo.width, photo.height);
        for (auto _ : state)
            if (!applyCanvasTexture(destination, photo, 10.0f))
                state.SkipWithError("the archive has no \"Canvas\" in \"Oil_Effect_General\"");
    }
    BENCHMARK(ApplyCanvasTexture)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
}

} // namespace texturesPalettesMosaicBench
