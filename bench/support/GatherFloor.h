#pragma once

// The machine's floor for a render of an image's size, measured in the same
// run as the render: one OpenCV bilinear remap pass (one gathered read a
// pixel, a slight rotation about the centre, clamped at the edge) and one
// copy over a four-byte raster of the size, each the best of three. The
// product's render does about twelve passes of gathered reads, so it is
// printed as a multiple of twelve remaps. Header only: every benchmark .cpp is
// its own program.

#include "bench/support/PeerTiming.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <functional>
#include <cmath>
#include <cstdio>

namespace bench
{
    struct GatherFloor
    {
        int width = 0;
        int height = 0;
        double remapSeconds = 0.0;
        double copySeconds = 0.0;
    };

    inline double bestOfThreeSeconds(const std::function<void()>& work)
    {
        double best = 1.0e30;
        for (int run = 0; run < 3; ++run)
            best = std::min(best, secondsOf(work));
        return best;
    }

    // Measured once per size.
    inline const GatherFloor& gatherFloorOf(int width, int height)
    {
        static GatherFloor floor;
        if (floor.width == width && floor.height == height)
            return floor;
        cv::Mat source(height, width, CV_8UC4), destination(height, width, CV_8UC4);
        cv::randu(source, cv::Scalar::all(0), cv::Scalar::all(256));
        cv::Mat map(height, width, CV_32FC2);
        const float turn = 0.035f, c = std::cos(turn), s = std::sin(turn);
        const float cx = 0.5f * (float) width, cy = 0.5f * (float) height;
        for (int y = 0; y < height; ++y)
        {
            auto* row = map.ptr<cv::Vec2f>(y);
            for (int x = 0; x < width; ++x)
            {
                const float dx = (float) x - cx, dy = (float) y - cy;
                row[x] = cv::Vec2f(cx + c * dx - s * dy, cy + s * dx + c * dy);
            }
        }
        floor.width = width;
        floor.height = height;
        floor.remapSeconds = bestOfThreeSeconds([&] {
            cv::remap(source, destination, map, cv::noArray(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
        });
        floor.copySeconds = bestOfThreeSeconds([&] { source.copyTo(destination); });
        return floor;
    }

    // Prints the floor of the size beside the render's seconds, and sets the
    // counter render_over_12_remaps.
    inline void reportGatherFloor(benchmark::State& state, const char* name, int width, int height,
                                  double renderSeconds)
    {
        const GatherFloor& floor = gatherFloorOf(width, height);
        const double ratio = renderSeconds / (12.0 * floor.remapSeconds);
        std::printf("  %s %d x %d floor: OpenCV remap (bilinear) %.1f ms, copy %.1f ms; render %.3f s = %.2f x 12 "
                    "remaps\n",
                    name, width, height, floor.remapSeconds * 1000.0, floor.copySeconds * 1000.0, renderSeconds, ratio);
        std::fflush(stdout);
        state.counters["remap_ms"] = floor.remapSeconds * 1000.0;
        state.counters["copy_ms"] = floor.copySeconds * 1000.0;
        state.counters["render_over_12_remaps"] = ratio;
    }
}
