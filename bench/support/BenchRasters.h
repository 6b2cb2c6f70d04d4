#pragma once

// Test images and owners that several benchmarks share. Header only: every
// benchmark .cpp is its own program.

#include "core/SxImageRgbaBytes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace bench
{
    // Rasters are reference counted: the owner gives its reference back.
    struct RasterReleaser
    {
        void operator()(SxImageRgbaBytes* raster) const { raster->release(); }
    };
    using Raster = std::unique_ptr<SxImageRgbaBytes, RasterReleaser>;

    // A photo-like test image: soft rings and stripes with noise.
    inline Raster makeRingsPhoto(int width, int height)
    {
        Raster image(new SxImageRgbaBytes(width, height));
        std::mt19937 random(3);
        for (int y = 0; y < height; ++y)
        {
            uint8_t* row = image->getRow(y);
            for (int x = 0; x < width; ++x)
            {
                const double r = std::hypot(x - width * 0.3, y - height * 0.6);
                const double level = 128.0 + 70.0 * std::sin(r / 6.0) + 30.0 * std::sin((x + 2 * y) / 9.0);
                const int noise = (int) (random() % 21) - 10;
                uint8_t* p = row + (size_t) x * 4;
                p[0] = 255;
                for (int c = 1; c <= 3; ++c)
                    p[c] = (uint8_t) std::min(255.0, std::max(0.0, level + noise + c * 5));
            }
        }
        return image;
    }

    // Fills a raster with an opaque pattern of colour ramps and crossings.
    inline void fillPatternPhoto(SxImageRgbaBytes& image)
    {
        for (int y = 0; y < image.height; ++y)
        {
            uint8_t* p = image.getRow(y);
            for (int x = 0; x < image.width; ++x, p += 4)
            {
                p[0] = 255;
                p[1] = (uint8_t) (x * 7 + y);
                p[2] = (uint8_t) (y * 3);
                p[3] = (uint8_t) (x ^ y);
            }
        }
    }

    // A new raster (one reference, the caller's) holding the pattern.
    inline SxImageRgbaBytes* makePatternPhoto(int width, int height)
    {
        auto* image = new SxImageRgbaBytes(width, height);
        fillPatternPhoto(*image);
        return image;
    }

    // The raster's colours as a binary PPM file, the picture the peer
    // programs read.
    inline void writePpm(const SxImageRgbaBytes& image, const std::string& path)
    {
        std::ofstream out(path, std::ios::binary);
        out << "P6\n" << image.width << " " << image.height << "\n255\n";
        std::string row((size_t) image.width * 3, '\0');
        for (int y = 0; y < image.height; ++y)
        {
            const uint8_t* p = image.getRow(y);
            for (int x = 0; x < image.width; ++x)
                for (int c = 0; c < 3; ++c)
                    row[(size_t) x * 3 + (size_t) c] = (char) p[x * 4 + 1 + c];
            out.write(row.data(), (std::streamsize) row.size());
        }
    }
}
