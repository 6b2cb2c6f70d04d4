#include "imaging/mask/SxAntialiasedGrow.h"

#include "core/SxImageAlphaByte.h"
#include "imaging/mask/SxBevelCallback.h"
#include "imaging/raster/SxParallelBands.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <new>
#include <cmath>
#include <vector>

namespace antialiasedGrowDetail
{
    constexpr int noCrossing = INT_MIN / 4;

    // The normalised squared distances of whole-pixel offsets, A(k) =
    // (k / r)^2 capped at 1, for the offsets the image can hold, and the
    // reciprocals of the value differences across a crossing.
    struct Ramp
    {
        Ramp(int radiusIn, int levelIn, int longestLine) : radius(radiusIn), level(levelIn)
        {
            const int reach = std::min(radius, longestLine) + 1;
            steps.resize((size_t) reach + 1);
            for (int k = 0; k <= reach; ++k)
            {
                const double t = (double) k / (double) radius;
                steps[(size_t) k] = std::min(1.0, t * t);
            }
            for (int d = 0; d < 511; ++d)
                reciprocals[(size_t) d] = d == 255 ? 1.0 / 0.0001 : 1.0 / (double) (d - 255);
        }

        double step(int k) const noexcept { return k < (int) steps.size() ? steps[(size_t) k] : 1.0; }

        // The squared distance to a crossing k steps away, between the last
        // inside value m (k - 1 steps) and the outside value n.
        float crossing(int k, int m, int n) const noexcept
        {
            if (k > radius)
                return 1.0f;
            const double d = ((m - level) * steps[(size_t) k] + (level - n) * steps[(size_t) k - 1])
                             * reciprocals[(size_t) (m - n + 255)];
            return (float) std::min(1.0, d);
        }

        int radius;
        int level;
        std::vector<double> steps;
        std::array<double, 511> reciprocals {};
    };

    // Squared distances along the rows of a band of columns first..last - 1
    // (columns) or along each row (rows): the nearest crossing on either
    // side, carried by the position of the last pixel at or below the level
    // instead of searched backwards. 0 where the pixel is itself at or below
    // the level, 1 where no crossing lies within reach.
    struct LineWalk
    {
        const uint8_t* values;
        size_t along;  // step between neighbours on the line
        size_t across; // step between neighbouring lines
        int length;
    };

    // out holds the lines from firstLine on, outAcross apart, their pixels
    // outAlong apart.
    void lineDistances(const LineWalk& walk, int firstLine, int endLine, const Ramp& ramp, float* out,
                       size_t outAlong, size_t outAcross)
    {
        const int lines = endLine - firstLine;
        std::vector<int> outside((size_t) lines, noCrossing);
        auto at = [&](int line, int i) { return (int) walk.values[(size_t) line * walk.across + (size_t) i * walk.along]; };
        auto cell = [&](int line, int i) -> float& {
            return out[(size_t) (line - firstLine) * outAcross + (size_t) i * outAlong];
        };
        for (int i = 0; i < walk.length; ++i)
            for (int line = firstLine; line < endLine; ++line)
            {
                int& last = outside[(size_t) (line - firstLine)];
                if (at(line, i) <= ramp.level)
                {
                    last = i;
                    cell(line, i) = 0.0f;
                }
                else
                    cell(line, i) = last == noCrossing ? 1.0f : ramp.crossing(i - last, at(line, last + 1), at(line, last));
            }
        std::fill(outside.begin(), outside.end(), noCrossing);
        for (int i = walk.length - 1; i >= 0; --i)
            for (int line = firstLine; line < endLine; ++line)
            {
                int& next = outside[(size_t) (line - firstLine)];
                if (at(line, i) <= ramp.level)
                    next = i;
                else if (next != noCrossing)
                    cell(line, i) = std::min(cell(line, i), ramp.crossing(next - i, at(line, next - 1), at(line, next)));
            }
    }

    uint8_t rampByte(double value) noexcept
    {
        return (uint8_t) std::clamp((int) std::trunc(value * 255.0 + 0.5), 0, 255);
    }
}

void growAlphaAntialiased(SxImageAlphaByte& destination, const SxImageAlphaByte& source, int radius, uint8_t grow,
                          const SxBevelCallback* bevel, int level)
{
    using namespace antialiasedGrowDetail;
    if (! source.isValid() || ! destination.isValid())
        return;
    if (radius <= 0)
    {
        destination.copyPixelsFrom(source);
        return;
    }
    const int width = source.width, height = source.height;
    const size_t count = (size_t) width * (size_t) height;
    const bool growing = grow != 0;
    std::unique_ptr<uint8_t[]> inverted;
    const uint8_t* value = source.pixels;
    if (growing)
    {
        inverted.reset(new (std::nothrow) uint8_t[count]);
        if (inverted == nullptr)
            return;
        for (size_t i = 0; i < count; ++i)
            inverted[i] = (uint8_t) (255 - source.pixels[i]);
        value = inverted.get();
    }
    const Ramp ramp(radius, level, std::max(width, height));

    // Vertical distances, columns carried down the rows in bands of columns,
    // kept as the bytes of the first pass; horizontal ones row by row. Every
    // cell is written, so neither plane is cleared first.
    std::unique_ptr<uint8_t[]> vertical(new (std::nothrow) uint8_t[count]);
    std::unique_ptr<float[]> horizontal(new (std::nothrow) float[count]);
    if (vertical == nullptr || horizontal == nullptr)
        return;
    const LineWalk down { value, (size_t) width, 1, height };
    const LineWalk across { value, 1, (size_t) width, width };
    const int columnBand = 64;
    forEachBand((width + columnBand - 1) / columnBand, (double) height * columnBand * 6.0, [&](int b0, int b1) {
        std::vector<float> band((size_t) columnBand * (size_t) height);
        for (int b = b0; b < b1; ++b)
        {
            const int first = b * columnBand, end = std::min(width, first + columnBand);
            lineDistances(down, first, end, ramp, band.data(), (size_t) columnBand, 1);
            for (int y = 0; y < height; ++y)
                for (int x = first; x < end; ++x)
                    vertical[(size_t) y * (size_t) width + (size_t) x] =
                        rampByte(std::sqrt((double) band[(size_t) y * columnBand + (size_t) (x - first)]));
        }
    });
    forEachBand(height, (double) width * 6.0, [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
            lineDistances(across, y, y + 1, ramp, horizontal.get() + (size_t) y * (size_t) width, 1, 0);
    });

    // A separate destination of the source's size takes the result directly.
    std::unique_ptr<SxImageAlphaByte> privateResult;
    const bool direct = &destination != &source && destination.width == width && destination.height == height;
    if (! direct)
    {
        privateResult = std::make_unique<SxImageAlphaByte>(width, height);
        if (! privateResult->isValid())
            return;
    }
    SxImageAlphaByte& result = direct ? destination : *privateResult;
    // Per row, the horizontal distance of each row within reach plus the
    // offset to it, whole rows at a time; rows stop once their offset alone
    // reaches the largest distance still open.
    const int reach = std::min(radius, height - 1);
    forEachBand(height, (double) width * (double) (2 * reach + 2), [&](int begin, int end) {
        std::vector<float> nearest((size_t) width);
        for (int y = begin; y < end; ++y)
        {
            std::fill(nearest.begin(), nearest.end(), 1.0f);
            double open = 1.0;
            for (int k = 0; k <= reach; ++k)
            {
                const float offset = (float) ramp.step(k);
                if (offset >= open)
                    break;
                const int rows[2] = { y - k, k == 0 ? -1 : y + k };
                for (const int row : rows)
                {
                    if (row < 0 || row >= height)
                        continue;
                    const float* h = horizontal.get() + (size_t) row * (size_t) width;
                    for (int x = 0; x < width; ++x)
                        nearest[(size_t) x] = std::min(nearest[(size_t) x], h[x] + offset);
                }
                cv::minMaxIdx(cv::Mat(1, width, CV_32F, nearest.data()), nullptr, &open);
            }

            const size_t rowStart = (size_t) y * (size_t) width;
            uint8_t* out = result.getRowPointer(y);
            for (int x = 0; x < width; ++x)
            {
                const size_t i = rowStart + (size_t) x;
                if (value[i] == 0)
                {
                    out[x] = source.pixels[i];
                    continue;
                }
                const double verticalValue = vertical[i] / 255.0;
                double v = std::min(verticalValue, std::sqrt((double) nearest[(size_t) x]));
                if (bevel != nullptr)
                    v = bevelProfileClamped(*bevel, (float) v, (float) x, (float) y);
                const uint8_t stored = rampByte(v);
                out[x] = growing ? (uint8_t) (255 - stored) : stored;
            }
        }
    });
    if (! direct)
        destination.copyPixelsFrom(result);
}
