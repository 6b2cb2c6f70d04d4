// The selective mask render at the 1500 x 1000 working size and on a 12 MP
// photo (4000 x 3000), one keep stroke across a coloured blob and one remove
// stroke around the frame, beside cv::grabCut called bare on the same
// half-size colour matrix and labels, one iteration, in the same run:
// - "FirstRender": a new render state each time, so GrabCut initialises its
//   models from the labels (the peer: GC_INIT_WITH_MASK on fresh models);
// - "LaterRender": the same state after a first render, so GrabCut evaluates
//   with the kept models (the peer: GC_EVAL on models kept the same way).
//
//   bench_selective_mask
//
// "ratio" is the whole render (seeds, resizes, conversions, GrabCut, trace
// and overlay) over the bare GrabCut; "grabcut_share" is the peer's time as a
// share of ours.

#include "bench/support/BenchRasters.h"
#include "bench/support/PeerTiming.h"
#include "core/SxImageAlphaByte.h"
#include "imaging/segmentation/SxSelectiveMaskRender.h"
#include "imaging/segmentation/detail/SxMaskMatrices.h"
#include "imaging/strokes/SelectMaskData.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <map>
#include <memory>

namespace selectiveMaskBench
{

namespace
{
    // The rings photo with a warm blob to select in its left half.
    const SxImageRgbaBytes& blobPhoto(int width)
    {
        static std::map<int, bench::Raster> photos;
        bench::Raster& photo = photos[width];
        if (photo == nullptr)
        {
            const int height = width * 2 / 3;
            photo = bench::makeRingsPhoto(width, height);
            for (int y = 0; y < height; ++y)
            {
                uint8_t* p = photo->getRow(y);
                for (int x = 0; x < width; ++x, p += 4)
                {
                    const double dx = (x - width * 0.4) / (width * 0.22), dy = (y - height * 0.5) / (height * 0.3);
                    if (dx * dx + dy * dy < 1.0 + 0.1 * std::sin(std::atan2(dy, dx) * 6.0))
                    {
                        p[1] = (uint8_t) std::min(255, p[1] / 3 + 170);
                        p[2] = (uint8_t) (p[2] / 3 + 60);
                        p[3] = (uint8_t) (p[3] / 4 + 20);
                    }
                }
            }
        }
        return *photo;
    }

    SelectMaskData oneKeepOneRemove(int width, int height)
    {
        const float w = (float) width, h = (float) height;
        SxStroke keep({ { w * 0.28f, h * 0.5f }, { w * 0.4f, h * 0.45f }, { w * 0.52f, h * 0.5f } }, 0xffffffffu, 1.0f);
        keep.diameter = 30.0f;
        SxStroke remove({ { w * 0.05f, h * 0.05f }, { w * 0.95f, h * 0.05f }, { w * 0.95f, h * 0.95f },
                          { w * 0.05f, h * 0.95f } },
                        0xffffffffu, 1.0f);
        remove.diameter = 30.0f;
        remove.strokeStyle = SxStroke::erasingStyle;
        // Dabs along the stroke paths, as the brush line tool records them.
        for (SxStroke* stroke : { &keep, &remove })
        {
            SxPointList dense;
            for (size_t i = 1; i < stroke->points.size(); ++i)
            {
                const SxPoint a = stroke->points[i - 1], b = stroke->points[i];
                const int steps = (int) (std::hypot(b.x - a.x, b.y - a.y) / 8.0f) + 1;
                for (int s = 0; s < steps; ++s)
                    dense.emplace_back(a.x + (b.x - a.x) * s / steps, a.y + (b.y - a.y) * s / steps);
            }
            dense.push_back(stroke->points.back());
            stroke->points = dense;
        }
        SelectMaskData record;
        record.strokes = { keep, remove };
        return record;
    }

    // The half-size colour matrix and labels the render hands GrabCut.
    struct HalfSizeInput
    {
        cv::Mat colour;
        cv::Mat labels;
    };

    HalfSizeInput halfSizeInputOf(const SxImageRgbaBytes& photo, const SxImageAlphaByte& seeds)
    {
        const cv::Size half(photo.width / 2, photo.height / 2);
        HalfSizeInput input;
        SxImageRgbaBytes colour(half.width, half.height);
        cv::Mat colourPixels(half, CV_8UC4, colour.pixels);
        cv::resize(cv::Mat(photo.height, photo.width, CV_8UC4, photo.pixels), colourPixels, half, 0.0, 0.0,
                   cv::INTER_AREA);
        rgbaToMat(colour, input.colour);
        SxImageAlphaByte halfSeeds(half.width, half.height);
        cv::Mat seedPixels(half, CV_8UC1, halfSeeds.pixels);
        cv::resize(cv::Mat(seeds.height, seeds.width, CV_8UC1, seeds.pixels), seedPixels, half, 0.0, 0.0,
                   cv::INTER_AREA);
        seedMaskToLabels(halfSeeds, input.labels);
        return input;
    }

    struct Models
    {
        cv::Mat background = cv::Mat::zeros(1, 65, CV_64FC1);
        cv::Mat foreground = cv::Mat::zeros(1, 65, CV_64FC1);
    };

    void bareGrabCut(const HalfSizeInput& input, Models& models, int mode)
    {
        cv::Mat labels = input.labels.clone();
        cv::grabCut(input.colour, labels, cv::Rect(1, 1, input.colour.cols - 2, input.colour.rows - 2),
                    models.background, models.foreground, 1, mode);
        benchmark::DoNotOptimize(labels.data);
    }

    void report(benchmark::State& state, double ours, double peer, const SxSelectiveMaskRender& render)
    {
        bench::reportBeside(state, "render_ms", ours, "bare_grabcut_ms", peer);
        state.counters["grabcut_share"] = peer / ours;
        const SxImageAlphaByte* result = render.getResultMask();
        int64_t selected = 0;
        for (size_t i = 0; result != nullptr && i < (size_t) result->width * result->height; ++i)
            selected += result->pixels[i] >= 128;
        state.counters["selected_share"] = result == nullptr ? 0.0 : (double) selected / (result->width * result->height);
    }

    void FirstRender(benchmark::State& state)
    {
        const SxImageRgbaBytes& photo = blobPhoto((int) state.range(0));
        const SelectMaskData strokes = oneKeepOneRemove(photo.width, photo.height);
        auto render = std::make_unique<SxSelectiveMaskRender>();
        double ours = 0.0, peer = 0.0;
        HalfSizeInput input;
        for (auto _ : state)
        {
            render = std::make_unique<SxSelectiveMaskRender>();
            render->setSource(&photo);
            SelectMaskData record = strokes;
            render->requestSeedRebuild();
            ours += bench::secondsOf([&] { render->renderMask(record); });
            if (input.colour.empty())
                input = halfSizeInputOf(photo, *render->getSeedMask());
            Models fresh;
            peer += bench::secondsOf([&] { bareGrabCut(input, fresh, cv::GC_INIT_WITH_MASK); });
        }
        report(state, ours, peer, *render);
    }

    void LaterRender(benchmark::State& state)
    {
        const SxImageRgbaBytes& photo = blobPhoto((int) state.range(0));
        SelectMaskData record = oneKeepOneRemove(photo.width, photo.height);
        SxSelectiveMaskRender render;
        render.setSource(&photo);
        render.requestSeedRebuild();
        render.renderMask(record);
        const HalfSizeInput input = halfSizeInputOf(photo, *render.getSeedMask());
        Models kept;
        bareGrabCut(input, kept, cv::GC_INIT_WITH_MASK);

        double ours = 0.0, peer = 0.0;
        for (auto _ : state)
        {
            ours += bench::secondsOf([&] { render.renderMask(record); });
            peer += bench::secondsOf([&] { bareGrabCut(input, kept, cv::GC_EVAL); });
        }
        report(state, ours, peer, render);
    }

    BENCHMARK(FirstRender)->Arg(1500)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(3);
    BENCHMARK(LaterRender)->Arg(1500)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(3);
}

} // namespace selectiveMaskBench
