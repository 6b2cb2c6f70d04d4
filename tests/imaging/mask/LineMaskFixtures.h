/*
 * Builds small masks from formulas and compares, counts and copies them, so the tests need no
 * image files. The mask makers go through maskOf, which asks a function for the value of each
 * pixel. The same size gives the same mask each time, so results can be compared between runs.
 */
#pragma once

#include "core/SxImageAlphaByte.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>

// Masks built in code for the morphology and line-drawing tests.
namespace lineMaskFixtures
{
    inline std::unique_ptr<SxImageAlphaByte> maskOf(int width, int height, const std::function<uint8_t(int, int)>& value)
    {
        auto mask = std::make_unique<SxImageAlphaByte>(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                mask->getRowPointer(y)[x] = value(x, y);
        return mask;
    }

    inline std::unique_ptr<SxImageAlphaByte> filledMask(int width, int height, uint8_t value)
    {
        return maskOf(width, height, [value](int, int) { return value; });
    }

    // 0 left of column `step`, 255 from it on.
    inline std::unique_ptr<SxImageAlphaByte> verticalStep(int width, int height, int step)
    {
        return maskOf(width, height, [step](int x, int) { return (uint8_t) (x >= step ? 255 : 0); });
    }

    // A few overlapping discs and a bar, with soft and hard values.
    inline std::unique_ptr<SxImageAlphaByte> blobs(int width, int height)
    {
        return maskOf(width, height, [=](int x, int y) {
            auto inDisc = [&](double cx, double cy, double r) {
                // The radius is scaled by the square root of width times height, so the discs stay
                // round on oblong masks. At 300 by 200, 0.12 gives about 29 pixels.
                const double dx = x - cx * width, dy = y - cy * height;
                return dx * dx + dy * dy <= r * r * width * height;
            };
            // The first match wins: the full discs come before the disc of 170, and that before
            // the bar.
            if (inDisc(0.3, 0.35, 0.12) || inDisc(0.65, 0.6, 0.18))
                return (uint8_t) 255;
            if (inDisc(0.8, 0.2, 0.07))
                return (uint8_t) 170;
            if (y > height * 4 / 5 && x > width / 6 && x < width / 2)
                return (uint8_t) 255;
            // Scattered single pixels of 140, the first at (0, 0), give filters isolated specks
            // just above the half level of 128.
            return (uint8_t) ((x * 7 + y * 3) % 97 == 0 ? 140 : 0);
        });
    }

    inline std::unique_ptr<SxImageAlphaByte> copyOf(const SxImageAlphaByte& mask)
    {
        return std::make_unique<SxImageAlphaByte>(mask);
    }

    inline bool sameMask(const SxImageAlphaByte& a, const SxImageAlphaByte& b)
    {
        // The sizes are compared first, since the loop reads both masks by the size of a.
        if (a.width != b.width || a.height != b.height)
            return false;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                if (a.getValue(x, y) != b.getValue(x, y))
                    return false;
        return true;
    }

    inline int countWhere(const SxImageAlphaByte& mask, const std::function<bool(uint8_t)>& test)
    {
        int count = 0;
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x)
                count += test(mask.getValue(x, y)) ? 1 : 0;
        return count;
    }

    // Runs body once on one thread and once on several; restores the count.
    inline void onOneAndManyThreads(const std::function<void()>& one, const std::function<void()>& many)
    {
        const int threads = cv::getNumThreads();
        cv::setNumThreads(1);
        one();
        // Asks for at least four threads, so the work may be split even where the count was one
        // before.
        cv::setNumThreads(std::max(4, threads));
        many();
        cv::setNumThreads(threads);
    }
}
