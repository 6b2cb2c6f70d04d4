#include "imaging/blur/SxMotionBlur.h"

#include "core/SxImageRgbaBytes.h"
#include "imaging/raster/SxBlurArea.h"
#include "imaging/raster/SxParallelBands.h"
#include "imaging/raster/SxRasterView.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    struct MotionStep
    {
        int dx = 0;
        int dy = 0;
    };

    // Offsets of the first count samples of the Bresenham line toward
    // (endX, endY), the pixel itself first.
    std::vector<MotionStep> bresenhamOffsets(int64_t endX, int64_t endY, int count)
    {
        const int stepX = endX > 0 ? 1 : (endX < 0 ? -1 : 0);
        const int stepY = endY > 0 ? 1 : (endY < 0 ? -1 : 0);
        const bool xMajor = std::llabs(endX) >= std::llabs(endY);
        const int64_t major = xMajor ? std::llabs(endX) : std::llabs(endY);
        const int64_t minor = xMajor ? std::llabs(endY) : std::llabs(endX);
        std::vector<MotionStep> offsets((size_t) count);
        int64_t error = 2 * minor - major;
        MotionStep at;
        for (int i = 0; i < count; ++i)
        {
            offsets[(size_t) i] = at;
            if (error >= 0)
            {
                (xMajor ? at.dy : at.dx) += xMajor ? stepY : stepX;
                error -= 2 * major;
            }
            (xMajor ? at.dx : at.dy) += xMajor ? stepX : stepY;
            error += 2 * minor;
        }
        return offsets;
    }

    struct MotionSums
    {
        int64_t count = 0, alpha = 0, red = 0, green = 0, blue = 0;
    };

    void addMotionSamples(const SxRasterView<const uint8_t>& source, int width, int height, int x, int y,
                          const std::vector<MotionStep>& offsets, int direction, MotionSums& sums)
    {
        for (const MotionStep& step : offsets)
        {
            const int sx = x + direction * step.dx, sy = y + direction * step.dy;
            if (sx < 0 || sy < 0 || sx >= width || sy >= height)
                return;
            const uint8_t* p = source.row(sy) + (size_t) sx * 4;
            ++sums.count;
            sums.alpha += p[0];
            sums.red += (int64_t) p[1] * p[0];
            sums.green += (int64_t) p[2] * p[0];
            sums.blue += (int64_t) p[3] * p[0];
        }
    }

    void runMotionBlur(const SxRasterView<const uint8_t>& source, const SxRasterView<uint8_t>& destination,
                       const std::vector<MotionStep>& offsets, bool bothDirections)
    {
        const int width = std::min(source.width, destination.width);
        const int height = std::min(source.height, destination.height);
        forEachBand(height, (double) width * (double) offsets.size() * (bothDirections ? 2 : 1), [&](int begin, int end)
        {
            for (int y = begin; y < end; ++y)
                for (int x = 0; x < width; ++x)
                {
                    MotionSums sums;
                    addMotionSamples(source, width, height, x, y, offsets, 1, sums);
                    if (bothDirections)
                        addMotionSamples(source, width, height, x, y, offsets, -1, sums);
                    uint8_t* out = destination.row(y) + (size_t) x * 4;
                    const int64_t alpha = sums.alpha / sums.count;
                    out[0] = (uint8_t) alpha;
                    if (alpha == 0)
                        continue;
                    out[1] = (uint8_t) (sums.red / sums.alpha);
                    out[2] = (uint8_t) (sums.green / sums.alpha);
                    out[3] = (uint8_t) (sums.blue / sums.alpha);
                }
        });
    }
}

void motionBlurRgba(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float length, float angle,
                    uint8_t bothDirections)
{
    const SxRasterView<const uint8_t> from = viewOf(source);
    const SxRasterView<uint8_t> to = viewOf(destination);
    if (! from.isValid() || ! to.isValid() || ! isUsableSetting(length) || ! isUsableSetting(angle))
        return;
    constexpr int longestLine = 1 << 30;
    const int n = truncatedWithin(length, longestLine);
    if (n <= 0)
        return;
    const int64_t endX = (int64_t) (std::cos((double) angle) * (double) n);
    const int64_t endY = (int64_t) (std::sin((double) angle) * (double) n);
    // A line leaves the image after at most its longer side's length of steps.
    const int samples = std::min(n, std::max(from.width, from.height) + 1);
    const std::vector<MotionStep> offsets = bresenhamOffsets(endX, endY, samples);

    if (from.data != to.data)
        return runMotionBlur(from, to, offsets, bothDirections != 0);
    std::vector<uint8_t> privateCopy;
    const SxRasterView<const uint8_t> copy = copyOfRaster(from, privateCopy);
    if (copy.isValid())
        runMotionBlur(copy, to, offsets, bothDirections != 0);
}
