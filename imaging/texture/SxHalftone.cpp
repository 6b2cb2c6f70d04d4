/*
 * Turns images into halftone dots or into hard black and white channels. For a halftone,
 * makeHalftoneSetup builds the threshold matrix, tent weights and screen rotations once, and the
 * rows then share them read-only across threads. halftoneRow maps a pixel to a matrix cell per
 * screen, and halftoneCoverage weighs how many thresholds around that cell the channel exceeds.
 * thresholdByMask is separate: it compares channels with a mask, using one test per channel and no
 * smoothing.
 */
#include "imaging/texture/SxHalftone.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
    // Runs from 1 at the centre to -1 in the corners. High values become high thresholds, so the
    // corners light up first and the centre stays dark longest.
    double roundSpot(double x, double y)
    {
        return 1.0 - (x * x + y * y);
    }

    double lineSpot(double, double y)
    {
        // Lowest along the middle row, so a light line starts there and widens as the channel gets
        // brighter.
        return std::abs(y);
    }

    double diamondSpot(double x, double y)
    {
        const double s = std::abs(x) + std::abs(y);
        // Both branches give 0.5 at s = 1, and the result runs from 0 at the centre to 1 at the
        // corners (s = 2). That range lets its table entry use values directly as thresholds.
        return (s <= 1.0 ? 2.0 * s * s : 2.0 * s * s - 4.0 * (s - 1.0) * (s - 1.0)) * 0.25;
    }

    double euclideanDotSpot(double x, double y)
    {
        const double ax = std::abs(x), ay = std::abs(y);
        // Beyond the diamond the value follows the distance to the nearest corner. It jumps at the
        // border, from 0.5 at (0.5, 0.5) to about -0.5 just outside, but this entry's thresholds
        // come from ranks, so only the order of the values counts.
        if (ax + ay > 1.0)
            return (ax - 1.0) * (ax - 1.0) + (ay - 1.0) * (ay - 1.0) - 1.0;
        return 1.0 - (ax * ax + ay * ay);
    }

    double squaredDiamondSpot(double x, double y)
    {
        const double ax = std::abs(x), ay = std::abs(y);
        if (ax + ay <= 0.75)
            return 1.0 - (ax * ax + ay * ay);
        // The middle zone treats the axes differently: (0.8, 0.2) gives 0.048 and (0.2, 0.8) gives
        // 0.192, so the dots join along one direction before the other.
        if (ax + ay <= 1.23)
            return 1.0 - (ay * 0.76 + ax);
        return (ax - 1.0) * (ax - 1.0) + (ay - 1.0) * (ay - 1.0) - 1.0;
    }

    constexpr int roundSpotIndex = 0;

    // One screen: its rotation and the matrix coordinate of every pixel.
    struct HalftoneScreen
    {
        float cosine = 1.0f, sine = 0.0f;

        int wrapped(float position, int side) const noexcept
        {
            // Rounds to the nearest cell. The remainder of a negative number is negative in C++,
            // hence the correction: -0.6 rounds to -1 and wraps to cell 7 of 8.
            const long long p = (long long) std::floor(position + 0.5f);
            const long long m = p % side;
            return (int) (m < 0 ? m + side : m);
        }
        int column(int x, int y, int samples, int side) const noexcept
        {
            // Positions are counted in samples, not pixels. At 0 degrees with 4 samples, pixel 3
            // lands on 12, which is column 2 of a matrix 10 wide.
            return wrapped(cosine * (float) x * (float) samples + sine * (float) y * (float) samples, side);
        }
        int row(int x, int y, int samples, int side) const noexcept
        {
            return wrapped(cosine * (float) y * (float) samples - sine * (float) x * (float) samples, side);
        }
    };

    HalftoneScreen screenAt(float degrees) noexcept
    {
        const float radians = degrees * 3.14159265358979323846f / 180.0f;
        return { std::cos(radians), std::sin(radians) };
    }

    // Everything one halftone call shares between its rows.
    struct HalftoneSetup
    {
        std::vector<uint8_t> matrix;
        int side = 1, samples = 1, reach = 0;
        // The sum of all tent weights without their factor 255, so that full coverage divides to
        // exactly 255.
        long long normaliser = 1;
        std::vector<long long> weights; // (2 reach + 1)^2, row-major by (dy, dx)
        HalftoneScreen screens[3];
        bool oneScreen = false;
    };

    int halftoneWrap(int i, int side) noexcept
    {
        // Uses a remainder rather than a single addition because the window can be wider than a
        // small matrix.
        const int m = i % side;
        return m < 0 ? m + side : m;
    }

    // Sum of the tent weights of the offsets whose threshold the value
    // exceeds, over the window around matrix cell (u, w).
    long long halftoneCoverage(const HalftoneSetup& s, int u, int w, int value) noexcept
    {
        // Large enough for any setup, since makeHalftoneSetup holds samples to maxSamples and
        // reach to half of that.
        int columns[2 * SxHalftoneLimits::maxSamples + 1];
        for (int dx = -s.reach; dx <= s.reach; ++dx)
            columns[dx + s.reach] = halftoneWrap(u + dx, s.side);

        long long sum = 0;
        const long long* weight = s.weights.data();
        // The weight pointer simply advances, so these loops must visit the offsets in the order
        // in which makeHalftoneSetup stored the weights.
        for (int dy = -s.reach; dy <= s.reach; ++dy)
        {
            const uint8_t* row = s.matrix.data() + (size_t) halftoneWrap(w + dy, s.side) * (size_t) s.side;
            // The test is strict and thresholds stop at 254, so a channel of 0 lights nothing and
            // one of 255 lights everything: black and white stay pure.
            for (int k = 0; k <= 2 * s.reach; ++k, ++weight)
                if (value > row[columns[k]])
                    sum += *weight;
        }
        return sum;
    }

    void halftoneRow(const HalftoneSetup& s, const uint8_t* in, uint8_t* out, int y, int width) noexcept
    {
        for (int x = 0; x < width; ++x)
        {
            const uint8_t* p = in + x * 4;
            uint8_t* q = out + x * 4;
            q[0] = p[0];
            int u = 0, w = 0;
            for (int c = 0; c < 3; ++c)
            {
                // With one screen, u and w from the first channel are kept for the other two,
                // whose screens are not set up.
                if (c == 0 || ! s.oneScreen)
                {
                    const HalftoneScreen& screen = s.screens[c];
                    u = screen.column(x, y, s.samples, s.side);
                    w = screen.row(x, y, s.samples, s.side);
                }
                // With 3 samples the normaliser is 16; if just the centre offset, of weight 4 *
                // 255, is lit, the channel becomes 63.
                q[c + 1] = (uint8_t) (halftoneCoverage(s, u, w, p[c + 1]) / s.normaliser);
            }
        }
    }

    HalftoneSetup makeHalftoneSetup(float cellSize, int samples, int screenType, int spotIndex, int angle)
    {
        HalftoneSetup s;
        s.samples = std::clamp(samples, 1, SxHalftoneLimits::maxSamples);
        const float cell = std::isfinite(cellSize) ? std::min(std::max(1.0f, std::abs(cellSize)), SxHalftoneLimits::maxCellSize)
                                                   : 1.0f;
        // The matrix holds one cell at sample resolution: a cell size of 7.5 with 4 samples gives
        // a side of 30.
        s.side = std::clamp((int) std::round(cell * (float) s.samples), 1, SxHalftoneLimits::maxMatrixSide);
        s.matrix = buildHalftoneThresholdMatrix(spotIndex, s.side);
        // One sample gives a reach of 0, a single test per pixel and so hard dot edges. An even
        // count such as 4 gives a window 5 samples wide.
        s.reach = s.samples / 2;
        const long long e1 = s.reach + 1;
        s.normaliser = e1 * e1 * e1 * e1;
        for (int dy = -s.reach; dy <= s.reach; ++dy)
            for (int dx = -s.reach; dx <= s.reach; ++dx)
                s.weights.push_back((long long) (s.reach - std::abs(dy) + 1) * (s.reach - std::abs(dx) + 1) * 255);

        s.oneScreen = screenType == 0 || screenType == 3;
        if (screenType == 0)
            s.screens[0] = screenAt((float) angle);
        else if (screenType == 3)
            s.screens[0] = screenAt(45.0f);
        else
        {
            s.screens[0] = screenAt(15.0f);
            s.screens[1] = screenAt(75.0f);
            s.screens[2] = screenAt(0.0f);
        }
        return s;
    }
}

// Positions in the table are the spot indices callers pass, and Round must stay at roundSpotIndex
// as the fallback. The last entry has no function, so it must not be looked up as a spot.
const SxSpotFunction halftoneSpotFunctions[halftoneSpotFunctionCount + 1] = {
    { "Round", roundSpot, nullptr, { 0.22, 0.5, 0.9, 0.0 }, 0 },
    { "Line", lineSpot, nullptr, { 0.15, 0.5, 0.8, 0.0 }, 0 },
    { "Diamond", diamondSpot, nullptr, { 0.15, 0.5, 0.8, 0.0 }, 1 },
    { "PS Square (Euclidean Dot)", euclideanDotSpot, nullptr, { 0.15, 0.5, 0.9, 0.0 }, 0 },
    { "PS Diamond", squaredDiamondSpot, nullptr, { 0.15, 0.5, 0.9, 0.0 }, 0 },
    { nullptr, nullptr, nullptr, { 0.0, 0.0, 0.0, 0.0 }, 0 },
};

std::vector<uint8_t> buildHalftoneThresholdMatrix(int spotIndex, int side)
{
    const SxSpotFunction& spot =
        halftoneSpotFunctions[spotIndex >= 0 && spotIndex < halftoneSpotFunctionCount ? spotIndex : roundSpotIndex];
    const int h = std::clamp(side, 1, SxHalftoneLimits::maxMatrixSide);
    const size_t cells = (size_t) h * (size_t) h;

    std::vector<double> values(cells);
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < h; ++j)
        {
            // A one-cell matrix has only the centre.
            const double x = h == 1 ? 0.0 : ((double) j / (h - 1) - 0.5) * 2.0;
            // Cells span both edges: a side of 5 gives -1, -0.5, 0, 0.5 and 1.
            const double y = h == 1 ? 0.0 : ((double) i / (h - 1) - 0.5) * 2.0;
            values[(size_t) i * h + j] = std::clamp(spot.function(x, y), -1.0, 1.0);
        }

    std::vector<uint8_t> matrix(cells);
    if (spot.directValues != 0)
    {
        for (size_t k = 0; k < cells; ++k)
            matrix[k] = (uint8_t) std::clamp((int) (values[k] * 254.0), 0, 254);
        return matrix;
    }

    std::vector<uint32_t> order(cells);
    std::iota(order.begin(), order.end(), 0u);
    // The spot shapes are symmetric and give many equal values. A stable sort keeps those in row
    // order, so the matrix comes out the same each time.
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return values[a] < values[b]; });
    // Ranks spread the thresholds evenly whatever the spot's shape: four cells get 0, 63, 127 and
    // 191. The last stays below 255 for any size.
    for (size_t rank = 0; rank < cells; ++rank)
        matrix[order[rank]] = (uint8_t) ((unsigned long long) rank * 255ull / cells);
    return matrix;
}

void halftoneRgba(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float cellSize, int samples,
                  int screenType, int spotIndex, int angle)
{
    if (! source.isValid() || ! destination.isValid())
        return;
    const HalftoneSetup setup = makeHalftoneSetup(cellSize, samples, screenType, spotIndex, angle);
    const int width = std::min(source.width, destination.width);
    const int height = std::min(source.height, destination.height);

    // An output row depends on the source row of the same number alone, so the rows can run in any
    // order even when both images are the same.
    cv::parallel_for_(cv::Range(0, height), [&](const cv::Range& rows) {
        std::vector<uint8_t> row((size_t) width * 4);
        for (int y = rows.start; y < rows.end; ++y)
        {
            halftoneRow(setup, source.getRow(y), row.data(), y, width);
            std::copy(row.begin(), row.end(), destination.getRow(y));
        }
    });
}

void thresholdByMask(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, const SxImageAlphaByte& mask)
{
    if (! source.isValid() || ! destination.isValid())
        return;
    const int width = std::min(source.width, destination.width);
    const int height = std::min(source.height, destination.height);
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* in = source.getRow(y);
        uint8_t* out = destination.getRow(y);
        for (int x = 0; x < width; ++x)
        {
            uint8_t d = 0;
            mask.sample(&d, (float) x, (float) y, SxMaskSample::clampedNearest);
            out[x * 4] = in[x * 4];
            // Equal values give 0, so a channel of 0 stays dark under any mask.
            for (int c = 1; c <= 3; ++c)
                out[x * 4 + c] = d < in[x * 4 + c] ? 255 : 0;
        }
    }
}
