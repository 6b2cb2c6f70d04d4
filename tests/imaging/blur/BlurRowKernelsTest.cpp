/*
 * Runs the blur's row kernels on each supported SIMD target and compares their bytes with plain
 * scalar arithmetic done here. The kernels for tap sums, column sums and window means are called
 * directly through the table for a target, on rows whose lengths leave partial vectors at the end.
 * The last test goes through gaussianBlur instead, with a target forced, and takes the baseline
 * target's output as its reference. Inputs come from fixed seeds, so a failing case repeats, and
 * comparisons are exact: no rounding tolerance is allowed between targets.
 */
#include "core/SxImageAlphaByte.h"
#include "imaging/blur/SxMaskGaussianBlur.h"
#include "imaging/blur/detail/SxBlurRowKernels.h"
#include "imaging/blur/detail/SxSymmetricTapSum.h"
#include "tests/imaging/detail/SimdTargets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace
{
    // Byte counts that are no multiple of any lane count, and one that is.
    const int rowCounts[] = { 1, 7, 33, 64, 1501 };

    // About one byte in eight is forced to 0 and one in eight to 255, so the extremes that
    // saturate or wrap a lane turn up in rows of a few dozen bytes; the rest are uniform.
    std::vector<uint8_t> randomBytes(std::mt19937& random, size_t count)
    {
        std::vector<uint8_t> bytes(count);
        for (size_t i = 0; i < count; ++i)
        {
            const unsigned pick = random() % 8;
            bytes[i] = pick == 0 ? 0 : pick == 1 ? 255 : (uint8_t) random();
        }
        return bytes;
    }

    // The tap sum one pixel at a time, as the rows were first written.
    std::vector<uint8_t> tapSumOnePixelAtATime(const std::vector<const uint8_t*>& taps, const std::vector<int32_t>& weights,
                                               int count, int32_t total)
    {
        // There are 2n + 1 rows with the centre at index n, so weight k applies to rows n - k and
        // n + k. With one weight n is 0 and the loop over k does not run.
        const int n = (int) weights.size() - 1;
        std::vector<uint8_t> out((size_t) count);
        for (int x = 0; x < count; ++x)
        {
            int32_t sum = weights[0] * taps[(size_t) n][x];
            for (int k = 1; k <= n; ++k)
                sum += weights[(size_t) k] * (taps[(size_t) (n - k)][x] + taps[(size_t) (n + k)][x]);
            // Integer division truncates, and the kernels must match that, not round. Bytes of at
            // most 255 keep the sum within 255 x total, so the quotient fits a byte.
            out[(size_t) x] = (uint8_t) (sum / total);
        }
        return out;
    }

    struct TapCase
    {
        const char* name;
        std::vector<int32_t> weights; // 0..n
    };

    // Outer weights count twice because each serves a row on both sides of the centre: { 5, 10, 8
    // } gives 5 + 2 x (10 + 8) = 41. The list must hold at least the centre weight.
    int32_t totalOf(const std::vector<int32_t>& weights)
    {
        int32_t total = weights[0];
        for (size_t k = 1; k < weights.size(); ++k)
            total += 2 * weights[k];
        return total;
    }

    // A lone centre, a Gaussian's taps, the largest total the lanes are
    // exact for (65793 x 255 is just below 2^24), and a total of 41, whose
    // float reciprocal gives one less than 41 / 41: the quotient's
    // corrections both ways.
    const TapCase tapCases[] = { { "centre only", { 255 } },
                                 { "amount 2", { 255, 187, 74, 15, 1 } },
                                 { "largest total", { 1793, 30000, 2000 } },
                                 { "total 41", { 5, 10, 8 } } };
}

TEST(BlurRowKernels, EveryTargetSumsTapsAsOnePixelAtATime)
{
    // Pins the limit from both sides: 65793 x 255 is 16777215, one below 2^24, while 65794 x 255
    // is already past it.
    ASSERT_TRUE(symmetricTapSumFits(totalOf(tapCases[2].weights)));
    ASSERT_FALSE(symmetricTapSumFits(totalOf(tapCases[2].weights) + 1));
    std::mt19937 random(11);
    for (SxSimdTarget target : supportedSimdTargets())
        for (const TapCase& tap : tapCases)
            for (int count : rowCounts)
            {
                for (bool flat : { false, true })
                {
                    // Flat taps make every sum a whole multiple of the total,
                    // where a float quotient falls just short of it.
                    const int n = (int) tap.weights.size() - 1;
                    std::vector<std::vector<uint8_t>> rows;
                    std::vector<const uint8_t*> taps;
                    std::vector<uint8_t> ramp((size_t) count);
                    for (int x = 0; x < count; ++x)
                        ramp[(size_t) x] = (uint8_t) (x * 7);
                    for (int k = 0; k <= 2 * n; ++k)
                        rows.push_back(flat ? ramp : randomBytes(random, (size_t) count));
                    // Row pointers are gathered after the last push_back, so growth of the outer
                    // vector cannot disturb them.
                    for (const auto& row : rows)
                        taps.push_back(row.data());
                    const int32_t total = totalOf(tap.weights);
                    // The filler makes a byte the kernel never wrote stand out, such as one in the
                    // tail after the last full vector.
                    std::vector<uint8_t> out((size_t) count, 0xAB);
                    sxBlurRowKernelsOf(target).symmetricTapSumRow(out.data(), taps.data(), tap.weights.data(), n, count,
                                                                  total);
                    EXPECT_EQ(out, tapSumOnePixelAtATime(taps, tap.weights, count, total))
                        << tap.name << (flat ? " flat" : "") << " on " << simdTargetName(target) << ", " << count
                        << " bytes";
                }
            }
}

TEST(BlurRowKernels, EveryTargetAddsAndTakesBytesFromColumnSums)
{
    std::mt19937 random(12);
    for (SxSimdTarget target : supportedSimdTargets())
        for (int count : rowCounts)
        {
            const SxBlurRowKernels& rows = sxBlurRowKernelsOf(target);
            const std::vector<uint8_t> bytes = randomBytes(random, (size_t) count);
            // Word sums at both ends of their range, where they wrap.
            std::vector<uint16_t> words((size_t) count), expectedWords((size_t) count);
            std::vector<int32_t> ints((size_t) count), expectedInts((size_t) count);
            for (size_t i = 0; i < (size_t) count; ++i)
            {
                // Adding 255 to 65535 must give 254, and taking 255 from 1 must give 65282. A
                // saturating instruction would stick at 65535 or 0 instead.
                words[i] = i % 3 == 0 ? (uint16_t) (65535 - i % 200) : i % 3 == 1 ? (uint16_t) (i % 200) : (uint16_t) random();
                ints[i] = (int32_t) (random() % 2000000) - 1000000;
            }
            expectedWords = words;
            expectedInts = ints;
            rows.addBytesToWordSums(words.data(), bytes.data(), (size_t) count);
            rows.addBytesToIntSums(ints.data(), bytes.data(), (size_t) count);
            for (size_t i = 0; i < (size_t) count; ++i)
            {
                // The operands are promoted to int, so the cast back is what brings in the wrap
                // modulo 65536.
                expectedWords[i] = (uint16_t) (expectedWords[i] + bytes[i]);
                expectedInts[i] += bytes[i];
            }
            EXPECT_EQ(words, expectedWords) << "adding on " << simdTargetName(target) << ", " << count;
            EXPECT_EQ(ints, expectedInts) << "adding on " << simdTargetName(target) << ", " << count;
            // Subtraction starts from the sums the addition left, as when a window slides, and
            // with different bytes, so it cannot pass merely by restoring the initial values.
            const std::vector<uint8_t> leaving = randomBytes(random, (size_t) count);
            rows.subtractBytesFromWordSums(words.data(), leaving.data(), (size_t) count);
            rows.subtractBytesFromIntSums(ints.data(), leaving.data(), (size_t) count);
            for (size_t i = 0; i < (size_t) count; ++i)
            {
                expectedWords[i] = (uint16_t) (expectedWords[i] - leaving[i]);
                expectedInts[i] -= leaving[i];
            }
            EXPECT_EQ(words, expectedWords) << "taking on " << simdTargetName(target) << ", " << count;
            EXPECT_EQ(ints, expectedInts) << "taking on " << simdTargetName(target) << ", " << count;
        }
}

TEST(BlurRowKernels, EveryTargetDividesWindowSumsAsOnePixelAtATime)
{
    // Windows of one sample, of 41 (whose float reciprocal falls short), of
    // a 21 x 21 box and of the most samples the lanes are exact for.
    const int32_t sampleCounts[] = { 1, 41, 441, 65793 };
    std::mt19937 random(13);
    for (SxSimdTarget target : supportedSimdTargets())
        for (int32_t samples : sampleCounts)
            for (int count : rowCounts)
            {
                std::vector<int32_t> sums((size_t) count);
                std::vector<uint8_t> expected((size_t) count);
                for (int i = 0; i < count; ++i)
                {
                    // Whole multiples of the count (the full and empty
                    // windows included) and anything between.
                    const int32_t most = samples * 255;
                    const unsigned pick = random() % 4;
                    // Half the sums sit exactly on a multiple of the count, where a quotient
                    // slightly too small would lose a whole unit: 41 samples summing to 41 must
                    // give 1, not 0. The others are drawn from 0 to most inclusive.
                    sums[(size_t) i] = pick == 0   ? (int32_t) (random() % 256) * samples
                                       : pick == 1 ? (i % 2 == 0 ? most : 0)
                                                   : (int32_t) (random() % (uint32_t) (most + 1));
                    expected[(size_t) i] = (uint8_t) (sums[(size_t) i] / samples);
                }
                std::vector<uint8_t> out((size_t) count, 0xAB);
                sxBlurRowKernelsOf(target).storeByteMeansRow(out.data(), sums.data(), count, samples);
                EXPECT_EQ(out, expected) << samples << " samples on " << simdTargetName(target) << ", " << count;
            }
}

TEST(BlurRowKernels, EveryTargetBlursMasksToTheBaselinesBytes)
{
    struct Size
    {
        int width, height;
    };
    const Size sizes[] = { { 1, 1 }, { 2, 1 }, { 1, 2 }, { 7, 3 }, { 33, 2 }, { 1501, 3 }, { 3, 1501 } };
    for (const Size& size : sizes)
        for (double amount : { 0.5, 2.0, 9.0 })
        {
            // Seeded by size alone, so the three amounts blur the same bytes for a given size.
            std::mt19937 random((unsigned) (size.width * 7 + size.height));
            SxImageAlphaByte source(size.width, size.height);
            const std::vector<uint8_t> bytes = randomBytes(random, (size_t) size.width * (size_t) size.height);
            std::memcpy(source.pixels, bytes.data(), bytes.size());
            std::vector<uint8_t> expected;
            // The baseline has to come first in this list: until it has run, expected is empty and
            // another target's result would be compared with nothing.
            for (SxSimdTarget target : supportedSimdTargets())
            {
                const ForcedSimdTarget forced(target);
                // Confirms that the forced target is what the blur will pick up. Without this, the
                // loop could compare one set of kernels with itself and still pass.
                ASSERT_EQ(&sxBlurRowKernels(), &sxBlurRowKernelsOf(target));
                SxImageAlphaByte mask(size.width, size.height);
                // gaussianBlur overwrites its mask, so each target starts from a fresh copy of the
                // source.
                mask.copyPixelsFrom(source);
                gaussianBlur(mask, amount);
                const std::vector<uint8_t> got(mask.pixels, mask.pixels + bytes.size());
                if (target == SxSimdTarget::baseline)
                    expected = got;
                else
                    EXPECT_EQ(got, expected) << "amount " << amount << " on " << simdTargetName(target) << ", "
                                             << size.width << " x " << size.height;
            }
        }
}
