/*
 * Checks the mask Gaussian byte for byte against a slower reference kept in this test. The
 * reference builds a table of weight sums for one line length, blurs each column with it, then
 * does the same for the rows with a second table. Generated masks go through both forms, and a
 * single differing byte fails the test. Since each pass truncates to bytes, the order of the
 * passes and the integer weights are part of the expected result.
 */
#include "core/SxImageAlphaByte.h"
#include "imaging/blur/SxMaskGaussianBlur.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace
{
    // The blur as it was written before the direct sums: each line summed
    // over runs of equal values through the kernel's weight prefix sums,
    // columns first, then rows, every pass truncated to bytes.
    class RunWeights
    {
    public:
        // Offsets beyond the line length can only meet repeated end values, so the table stops at
        // reach and their weights are lumped into one tail sum per side. The weights are truncated
        // to integers: an amount of 2 gives b = 3.7 and n = 4, with weights 255, 170, 50, 6, 0
        // from the centre outward and a total of 707.
        RunWeights(double b, int64_t halfWidth, int lineLength) : n(halfWidth), reach(std::min<int64_t>(halfWidth, lineLength))
        {
            const double falloff = std::log(255.0) / (b * b);
            auto weight = [falloff](int64_t k) -> int64_t
            { return k == 0 ? 255 : (int64_t) (255.0 * std::exp(-(double) k * (double) k * falloff)); };
            int64_t beyond = 0;
            for (int64_t k = reach + 1; k <= n; ++k)
            {
                const int64_t w = weight(k);
                // Weights only fall with distance, so the first zero ends the tail.
                if (w == 0)
                    break;
                beyond += w;
            }
            prefix.resize((size_t) (2 * reach + 2));
            // Entry 0 holds the left tail, so entry j + reach + 1 is the sum of all weights up to
            // offset j.
            prefix[0] = beyond;
            for (int64_t j = -reach; j <= reach; ++j)
                prefix[(size_t) (j + reach + 1)] = prefix[(size_t) (j + reach)] + weight(std::abs(j));
            total = prefix.back() + beyond;
        }

        // Both offsets are inclusive. A tail is only counted whole, which is enough because
        // offsets inside the line never pass reach.
        int64_t between(int64_t first, int64_t last) const { return upTo(last) - upTo(first - 1); }

        int64_t n;
        int64_t reach;
        int64_t total = 0;

    private:
        int64_t upTo(int64_t j) const
        {
            if (j < -reach - 1)
                return 0;
            if (j > reach)
                return total;
            return prefix[(size_t) (j + reach + 1)];
        }

        std::vector<int64_t> prefix;
    };

    void runBlurLine(std::vector<uint8_t>& values, const RunWeights& weights)
    {
        const int length = (int) values.size();
        std::vector<int> runStart((size_t) length), runEnd((size_t) length);
        // Each position learns where its run of equal values begins and ends, so 5 5 9 gives
        // starts 0 0 2 and ends 1 1 2.
        for (int i = 0; i < length; ++i)
            runStart[(size_t) i] = (i > 0 && values[(size_t) i] == values[(size_t) i - 1]) ? runStart[(size_t) i - 1] : i;
        for (int i = length - 1; i >= 0; --i)
            runEnd[(size_t) i] = (i < length - 1 && values[(size_t) i] == values[(size_t) i + 1]) ? runEnd[(size_t) i + 1] : i;
        const int64_t n = weights.n;
        std::vector<uint8_t> result((size_t) length);
        for (int i = 0; i < length; ++i)
        {
            const int last = (int) std::min<int64_t>(i + n, length - 1);
            int64_t sum = 0;
            for (int start = runStart[(size_t) std::max<int64_t>(i - n, 0)]; start <= last;)
            {
                const int end = runEnd[(size_t) start];
                // A run that touches an end of the line is stretched to the full half width, which
                // repeats the end value outward. Other runs are trimmed to the window in the sum
                // below.
                const int64_t first = start == 0 ? -n : (int64_t) start - i;
                const int64_t lastOffset = end == length - 1 ? n : (int64_t) end - i;
                sum += (int64_t) values[(size_t) start] * weights.between(std::max(first, -n), std::min(lastOffset, n));
                start = end + 1;
            }
            // Written to a separate buffer, because later positions still read the unblurred
            // values.
            result[(size_t) i] = (uint8_t) (sum / weights.total);
        }
        values = result;
    }

    void runLengthGaussian(SxImageAlphaByte& mask, double amount)
    {
        // The added 1 keeps b away from zero for an amount of 0, and the sign of the amount has no
        // effect. 1.35f is slightly above 1.35, so a double constant would change the weights.
        const double b = std::fabs(amount * (double) 1.35f) + 1.0;
        // Capped as a double before the cast, so a huge amount cannot overflow the integer.
        const int64_t n = (int64_t) std::min(std::ceil(b), (double) (1 << 22));
        const RunWeights columnWeights(b, n, mask.height);
        std::vector<uint8_t> line;
        for (int x = 0; x < mask.width; ++x)
        {
            line.resize((size_t) mask.height);
            for (int y = 0; y < mask.height; ++y)
                line[(size_t) y] = mask.getRowPointer(y)[x];
            runBlurLine(line, columnWeights);
            for (int y = 0; y < mask.height; ++y)
                mask.getRowPointer(y)[x] = line[(size_t) y];
        }
        // A new table is needed because reach depends on the line length, which is now the width.
        const RunWeights rowWeights(b, n, mask.width);
        for (int y = 0; y < mask.height; ++y)
        {
            line.assign(mask.getRowPointer(y), mask.getRowPointer(y) + mask.width);
            runBlurLine(line, rowWeights);
            std::copy(line.begin(), line.end(), mask.getRowPointer(y));
        }
    }

    enum class GaussianFixture
    {
        noise,
        runsAndSteps,
        extremes
    };

    SxImageAlphaByte gaussianFixture(int width, int height, GaussianFixture kind, unsigned seed)
    {
        SxImageAlphaByte mask(width, height);
        std::mt19937 random(seed);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                uint8_t& v = mask.getRowPointer(y)[x];
                switch (kind)
                {
                    case GaussianFixture::noise: v = (uint8_t) (random() & 255); break;
                    // Blocks 7 wide and 5 high hold 0, 120 or 240, and about a quarter of the
                    // pixels get 15 more, so the largest value is 255 and still fits a byte.
                    case GaussianFixture::runsAndSteps: v = (uint8_t) (((x / 7 + y / 5) % 3) * 120 + (random() % 4 == 0 ? 15 : 0)); break;
                    case GaussianFixture::extremes: v = (x + y) % 2 == 0 ? 255 : 0; break;
                }
            }
        return mask;
    }

    struct GaussianCase
    {
        int width, height;
        GaussianFixture kind;
    };
}

// Every kernel whose sums fit the lanes takes the direct sums; each must give
// the old form's bytes on odd sizes, single pixels and lines, and at the
// edges, where the repeated end values carry most of the weight.
TEST(MaskGaussianDirectSum, SameBytesAsTheRunForm)
{
    const GaussianCase cases[] = {
        { 1, 1, GaussianFixture::noise },        { 1, 37, GaussianFixture::noise },
        { 53, 1, GaussianFixture::extremes },    { 17, 13, GaussianFixture::noise },
        { 33, 5, GaussianFixture::runsAndSteps }, { 15, 16, GaussianFixture::extremes },
        { 101, 47, GaussianFixture::noise },     { 64, 9, GaussianFixture::runsAndSteps },
    };
    // The half width runs from 2 at 0.3 to 542 at 400, far beyond the longest side of 101, so the
    // widest kernels lie mostly on repeated end values.
    const double amounts[] = { 0.3, 1.0, 2.0, 3.0, 5.5, 7.3, 20.0, 41.0, 120.0, 400.0 };
    unsigned seed = 1;
    for (const GaussianCase& c : cases)
        for (double amount : amounts)
        {
            const SxImageAlphaByte source = gaussianFixture(c.width, c.height, c.kind, seed++);
            SxImageAlphaByte ours(source), reference(source);
            gaussianBlur(ours, amount);
            runLengthGaussian(reference, amount);
            // Compares the pixels as one block, which relies on rows stored without padding.
            ASSERT_EQ(std::memcmp(ours.pixels, reference.pixels, (size_t) c.width * (size_t) c.height), 0)
                << c.width << " x " << c.height << " amount " << amount;
        }
}

// The bands of the pool give the bytes of one thread, on a mask wide and
// tall enough to be split.
TEST(MaskGaussianDirectSum, PoolBandsMatchTheRunForm)
{
    const SxImageAlphaByte source = gaussianFixture(611, 403, GaussianFixture::noise, 99);
    for (double amount : { 2.0, 20.0 })
    {
        SxImageAlphaByte pooled(source), reference(source);
        gaussianBlur(pooled, amount);
        runLengthGaussian(reference, amount);
        EXPECT_EQ(std::memcmp(pooled.pixels, reference.pixels, (size_t) 611 * 403), 0) << amount;
    }
}
