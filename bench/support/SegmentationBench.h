#pragma once

// The pictures and helpers the superpixel and segmentation benchmarks share.
// Header only: every benchmark .cpp is its own program.

#include "bench/support/BenchRasters.h"

#include <opencv2/core.hpp>

#include <chrono>
#include <map>

namespace bench
{
    struct PictureSize
    {
        int width, height;
    };
    // The working image and a 12 MP photo.
    inline constexpr PictureSize segmentationSizes[] = { { 1500, 1500 }, { 4000, 3000 } };

    inline const SxImageRgbaBytes& segmentationPhoto(int index)
    {
        static std::map<int, Raster> photos;
        auto& photo = photos[index];
        if (photo == nullptr)
            photo = makeRingsPhoto(segmentationSizes[index].width, segmentationSizes[index].height);
        return *photo;
    }

    template <typename Work>
    double millisecondsOf(Work&& work)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

    // The raster's colours as OpenCV's 8-bit B, G, R.
    inline cv::Mat toBgr(const SxImageRgbaBytes& image)
    {
        cv::Mat bgr(image.height, image.width, CV_8UC3);
        for (int y = 0; y < image.height; ++y)
        {
            const uint8_t* p = image.getRow(y);
            uint8_t* out = bgr.ptr<uint8_t>(y);
            for (int x = 0; x < image.width; ++x, p += 4, out += 3)
            {
                out[0] = p[3];
                out[1] = p[2];
                out[2] = p[1];
            }
        }
        return bgr;
    }
}
