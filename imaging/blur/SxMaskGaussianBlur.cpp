#include "imaging/blur/SxMaskGaussianBlur.h"

#include "core/SxImageAlphaByte.h"
#include "imaging/blur/detail/SxSymmetricTapSum.h"
#include "imaging/raster/SxBlurArea.h"
#include "imaging/raster/SxParallelBands.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
    // Beyond this half-width every further weight is 0 for any amount that
    // makes a real kernel; longer kernels are cut here so that the weight
    // sums stay within a moment's work.
    constexpr int64_t longestGaussianHalfWidth = 1 << 22;

    // The kernel's weight prefix sums for the offsets a line of a given
    // length can reach, plus the weight beyond them on each side.
    class GaussianWeights
    {
    public:
        GaussianWeights(double b, int64_t halfWidth, int lineLength)
            : n(halfWidth), reach(std::min<int64_t>(halfWidth, lineLength))
        {
            const double falloff = std::log(255.0) / (b * b);
            auto weight = [falloff](int64_t k) -> int64_t
            { return k == 0 ? 255 : (int64_t) (255.0 * std::exp(-(double) k * (double) k * falloff)); };
            int64_t beyond = 0;
            for (int64_t k = reach + 1; k <= n; ++k)
            {
                const int64_t w = weight(k);
                if (w == 0)
                    break;
                beyond += w;
            }
            // prefix[j + reach + 1] = sum of w(k) for k = -n .. j, j = -reach - 1 .. reach.
            prefix.resize((size_t) (2 * reach + 2));
            prefix[0] = beyond;
            for (int64_t j = -reach; j <= reach; ++j)
                prefix[(size_t) (j + reach + 1)] = prefix[(size_t) (j + reach)] + weight(std::abs(j));
            total = prefix.back() + beyond;
        }

        // Sum of the weights of offsets first..last (clipped to -n..n).
        int64_t between(int64_t first, int64_t last) const noexcept
        {
            return upTo(last) - upTo(first - 1);
        }

        int64_t totalWeight() const noexcept { return total; }
        int64_t halfWidth() const noexcept { return n; }

    private:
        int64_t upTo(int64_t j) const noexcept
        {
            if (j < -reach - 1)
                return 0;
            if (j > reach)
                return total;
            return prefix[(size_t) (j + reach + 1)];
        }

        int64_t n;
        int64_t reach;
        int64_t total = 0;
        std::vector<int64_t> prefix;
    };

    // Blurs one line of values in place; runStart and runEnd are scratch of
    // the line's length.
    void blurGaussianLine(uint8_t* values, int length, const GaussianWeights& weights, std::vector<int>& runStart,
                          std::vector<int>& runEnd, std::vector<uint8_t>& result)
    {
        for (int i = 0; i < length; ++i)
            runStart[(size_t) i] = (i > 0 && values[i] == values[i - 1]) ? runStart[(size_t) i - 1] : i;
        for (int i = length - 1; i >= 0; --i)
            runEnd[(size_t) i] = (i < length - 1 && values[i] == values[i + 1]) ? runEnd[(size_t) i + 1] : i;

        const int64_t n = weights.halfWidth();
        const int64_t total = weights.totalWeight();
        const double reciprocal = 1.0 / (double) total;
        for (int i = 0; i < length; ++i)
        {
            const int last = (int) std::min<int64_t>(i + n, length - 1);
            int64_t sum = 0;
            for (int start = runStart[(size_t) std::max<int64_t>(i - n, 0)]; start <= last;)
            {
                const int end = runEnd[(size_t) start];
                const int64_t first = start == 0 ? -n : (int64_t) start - i;
                const int64_t lastOffset = end == length - 1 ? n : (int64_t) end - i;
                sum += (int64_t) values[start] * weights.between(std::max(first, -n), std::min(lastOffset, n));
                start = end + 1;
            }
            result[(size_t) i] = (uint8_t) dividedTruncated(sum, total, reciprocal);
        }
        std::copy(result.begin(), result.begin() + length, values);
    }

    // Columns are gathered a block at a time into line-major scratch, so
    // that the mask is read and written a row segment at a time.
    constexpr int gaussianColumnBlock = 64;

    void blurGaussianColumns(SxImageAlphaByte& mask, double b, int64_t n)
    {
        const int lineLength = mask.height;
        const GaussianWeights weights(b, n, lineLength);
        const int blocks = (mask.width + gaussianColumnBlock - 1) / gaussianColumnBlock;
        forEachBand(blocks, (double) lineLength * gaussianColumnBlock * 8.0, [&](int begin, int end)
        {
            std::vector<int> runStart((size_t) lineLength), runEnd((size_t) lineLength);
            std::vector<uint8_t> lines((size_t) lineLength * gaussianColumnBlock), result((size_t) lineLength);
            for (int block = begin; block < end; ++block)
            {
                const int first = block * gaussianColumnBlock;
                const int count = std::min(gaussianColumnBlock, mask.width - first);
                for (int y = 0; y < lineLength; ++y)
                {
                    const uint8_t* row = mask.getRowPointer(y) + first;
                    for (int c = 0; c < count; ++c)
                        lines[(size_t) c * lineLength + (size_t) y] = row[c];
                }
                for (int c = 0; c < count; ++c)
                    blurGaussianLine(lines.data() + (size_t) c * lineLength, lineLength, weights, runStart, runEnd,
                                     result);
                for (int y = 0; y < lineLength; ++y)
                {
                    uint8_t* row = mask.getRowPointer(y) + first;
                    for (int c = 0; c < count; ++c)
                        row[c] = lines[(size_t) c * lineLength + (size_t) y];
                }
            }
        });
    }

    void blurGaussianRows(SxImageAlphaByte& mask, double b, int64_t n)
    {
        const int lineLength = mask.width;
        const GaussianWeights weights(b, n, lineLength);
        forEachBand(mask.height, (double) lineLength * 8.0, [&](int begin, int end)
        {
            std::vector<int> runStart((size_t) lineLength), runEnd((size_t) lineLength);
            std::vector<uint8_t> result((size_t) lineLength);
            for (int y = begin; y < end; ++y)
                blurGaussianLine(mask.getRowPointer(y), lineLength, weights, runStart, runEnd, result);
        });
    }

    // The kernel's weights 0..n with the zero tail cut off: the taps that
    // add nothing need not be read.
    struct GaussianTaps
    {
        std::vector<int32_t> weights;
        int32_t total = 0;
        int halfWidth() const noexcept { return (int) weights.size() - 1; }
    };

    // The taps for a direct sum, or none when the sums would not fit its lanes.
    GaussianTaps directGaussianTaps(double b, int64_t n)
    {
        GaussianTaps taps;
        const double falloff = std::log(255.0) / (b * b);
        int64_t total = 255;
        taps.weights.push_back(255);
        for (int64_t k = 1; k <= n; ++k)
        {
            const int64_t w = (int64_t) (255.0 * std::exp(-(double) k * (double) k * falloff));
            if (w == 0)
                break;
            total += 2 * w;
            if (! symmetricTapSumFits(total))
                return {};
            taps.weights.push_back((int32_t) w);
        }
        taps.total = (int32_t) total;
        return taps;
    }

    // Columns blurred a strip at a time, in place: each strip keeps the
    // source rows its window still needs in a ring of 2n + 1 rows, so that no
    // copy of the whole mask is made (fresh pages cost more than the sums).
    constexpr int gaussianStripColumns = 256;

    void sumGaussianColumns(SxImageAlphaByte& mask, const GaussianTaps& taps)
    {
        const int n = taps.halfWidth();
        const int height = mask.height;
        const int ringRows = 2 * n + 1;
        const int strips = (mask.width + gaussianStripColumns - 1) / gaussianStripColumns;
        forEachBand(strips, (double) gaussianStripColumns * height * (double) (n + 1), [&](int begin, int end)
        {
            std::vector<uint8_t> ring((size_t) ringRows * gaussianStripColumns);
            std::vector<const uint8_t*> rows((size_t) ringRows);
            for (int strip = begin; strip < end; ++strip)
            {
                const int first = strip * gaussianStripColumns;
                const int count = std::min(gaussianStripColumns, mask.width - first);
                auto slot = [&](int y) { return ring.data() + (size_t) (y % ringRows) * gaussianStripColumns; };
                int loaded = 0;
                for (int y = 0; y < height; ++y)
                {
                    // Rows up to y + n are still the source's: row y is the
                    // first written.
                    for (; loaded <= std::min(y + n, height - 1); ++loaded)
                        std::memcpy(slot(loaded), mask.getRowPointer(loaded) + first, (size_t) count);
                    for (int k = -n; k <= n; ++k)
                        rows[(size_t) (k + n)] = slot(std::clamp(y + k, 0, height - 1));
                    symmetricTapSum(mask.getRowPointer(y) + first, rows.data(), taps.weights.data(), n, count, taps.total);
                }
            }
        });
    }

    // Each row is copied between its repeated ends, then summed along itself.
    void sumGaussianRows(SxImageAlphaByte& mask, const GaussianTaps& taps)
    {
        const int n = taps.halfWidth();
        const int width = mask.width;
        forEachBand(mask.height, (double) width * (double) (n + 1), [&](int begin, int end)
        {
            std::vector<uint8_t> padded((size_t) width + 2 * (size_t) n);
            std::vector<const uint8_t*> offsets((size_t) (2 * n + 1));
            for (int k = 0; k <= 2 * n; ++k)
                offsets[(size_t) k] = padded.data() + k;
            for (int y = begin; y < end; ++y)
            {
                uint8_t* row = mask.getRowPointer(y);
                std::memset(padded.data(), row[0], (size_t) n);
                std::memcpy(padded.data() + n, row, (size_t) width);
                std::memset(padded.data() + n + width, row[width - 1], (size_t) n);
                symmetricTapSum(row, offsets.data(), taps.weights.data(), n, width, taps.total);
            }
        });
    }
}

void gaussianBlur(SxImageAlphaByte& mask, double amount)
{
    if (! (amount > 0.0) || ! std::isfinite(amount) || ! mask.isValid())
        return;
    const double b = std::fabs(amount * (double) 1.35f) + 1.0;
    const int64_t n = (int64_t) std::min(std::ceil(b), (double) longestGaussianHalfWidth);
    // The same integer sums either way: directly for the kernels whose sums
    // fit 32-bit lanes, over runs of equal values for the wider ones.
    const GaussianTaps taps = directGaussianTaps(b, n);
    if (! taps.weights.empty())
    {
        sumGaussianColumns(mask, taps);
        sumGaussianRows(mask, taps);
        return;
    }
    blurGaussianColumns(mask, b, n);
    blurGaussianRows(mask, b, n);
}
