/*
 * Checks the row functions of the CPU sampler byte for byte against the one-byte formulas they
 * stand for. Random rows go through the row functions into a vector of float sums, and the same
 * bytes go through sxMixBytes, sxTexelValue and sxRoundToNormalHalf one at a time. The results are
 * compared for exact equality, so the expected values must be added and rounded in the same order
 * as the row code does it. The generators have fixed seeds, so a failure repeats with the same
 * bytes.
 */
#include "imaging/effects/SxTessarynCpuSampling.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace
{
    // Row lengths through the sixteen-byte body, the four-byte one and the
    // single bytes at the end, alone and together.
    const int rowLengths[] = { 1, 3, 4, 8, 12, 13, 16, 20, 37, 44, 61 };

    // Weights at the ends of 0..256, where 16-bit lanes would overflow or
    // round apart first, and between.
    const int weights[] = { 0, 1, 2, 127, 128, 129, 200, 255, 256 };

    // Bytes at the extremes and between, with room for the next pixel's read
    // (the texel-pair rows read index + 4).
    std::vector<uint8_t> rowOfBytes(std::mt19937& random, int length)
    {
        // The last index, length - 1, reads its partner at length + 3, the last byte of the padded
        // row.
        std::vector<uint8_t> row((size_t) length + 4);
        for (auto& byte : row)
        {
            // About a quarter of the bytes are 0 and a quarter 255, so runs of extremes turn up
            // even in short rows.
            const auto draw = random() % 4;
            byte = draw == 0 ? 0 : draw == 1 ? 255 : (uint8_t) (random() % 256);
        }
        return row;
    }

    // Mixes each row with the byte four further on, the same channel of the next pixel, then mixes
    // the two results down the column.
    int bilinearByte(const uint8_t* upper, const uint8_t* lower, int i, int wx, int wy)
    {
        return sxMixBytes(sxMixBytes(upper[i], upper[i + 4], wx), sxMixBytes(lower[i], lower[i + 4], wx), wy);
    }
}

TEST(TessarynCpuSampling, TexelPairRowsGiveTheMixesOfEveryByte)
{
    std::mt19937 random(65);
    for (int length : rowLengths)
        for (int wx : weights)
            for (int wy : weights)
            {
                const auto firstUpper = rowOfBytes(random, length), firstLower = rowOfBytes(random, length);
                const auto secondUpper = rowOfBytes(random, length), secondLower = rowOfBytes(random, length);
                // The second pair gets weights of its own, so swapped pairs would show: wx 255 and
                // wy 255 give 1 and 127.
                const int secondWx = 256 - wx, secondWy = wy / 2;
                const auto alongRow = [length](const std::vector<uint8_t>& row, int weight) {
                    std::vector<uint8_t> mixed((size_t) length);
                    sxMixBytesRow(mixed.data(), row.data(), row.data() + 4, weight, length);
                    return mixed;
                };
                // Starting from 0.25 instead of 0 shows that the function adds to the sums and
                // does not overwrite them.
                std::vector<float> sums((size_t) length, 0.25f);
                // The temporary vectors live until the end of this statement, so their data
                // pointers hold for the whole call.
                sxAddMixedTexelPairRow(sums.data(), alongRow(firstUpper, wx).data(), alongRow(firstLower, wx).data(),
                                       wy, alongRow(secondUpper, secondWx).data(),
                                       alongRow(secondLower, secondWx).data(), secondWy, length);
                for (int i = 0; i < length; ++i)
                {
                    // The two texel values are summed first and 0.25 added last. Float addition
                    // depends on the grouping, and the comparison below allows no tolerance.
                    const float expected
                        = 0.25f
                          + (sxTexelValue(bilinearByte(firstUpper.data(), firstLower.data(), i, wx, wy))
                             + sxTexelValue(bilinearByte(secondUpper.data(), secondLower.data(), i, secondWx, secondWy)));
                    ASSERT_EQ(sums[(size_t) i], expected) << "length " << length << ", byte " << i << ", weights "
                                                          << wx << " " << wy;
                }
            }
}

TEST(TessarynCpuSampling, HalfPairRowsGiveTheRoundedTermsOfEveryByte)
{
    std::mt19937 random(33);
    // 1 skips the product and its rounding.
    const float pairWeights[] = { 1.0f / 64.0f, 0.5f, 0.875f, 1.0f, 2.0f };
    for (int length : rowLengths)
        for (int beforeWeight : weights)
            for (float pairWeight : pairWeights)
            {
                const auto before0 = rowOfBytes(random, length), before1 = rowOfBytes(random, length);
                const auto after0 = rowOfBytes(random, length), after1 = rowOfBytes(random, length);
                // The two weights differ except at 128, so a row mixed with the other one's weight
                // is noticed.
                const int afterWeight = 256 - beforeWeight;
                std::vector<float> before((size_t) length), after((size_t) length);
                sxMixTexelRow(before.data(), before0.data(), before1.data(), beforeWeight, length);
                sxMixTexelRow(after.data(), after0.data(), after1.data(), afterWeight, length);
                std::vector<float> sums((size_t) length, 0.5f);
                sxAddHalfTexelPairRow(sums.data(), before.data(), after.data(), pairWeight, length);
                for (int i = 0; i < length; ++i)
                {
                    // These two floats hide the vectors of the same names, which the row function
                    // has already read.
                    const float before = sxTexelValue(sxMixBytes(before0[(size_t) i], before1[(size_t) i], beforeWeight));
                    const float after = sxTexelValue(sxMixBytes(after0[(size_t) i], after1[(size_t) i], afterWeight));
                    // The pair's sum is rounded to a half before the weight and the product is
                    // rounded again. The running sum stays a full float. With weight 1 the second
                    // rounding changes nothing, which is why the row code can leave it out.
                    const float expected = 0.5f + sxRoundToNormalHalf(sxRoundToNormalHalf(before + after) * pairWeight);
                    ASSERT_EQ(sums[(size_t) i], expected) << "length " << length << ", byte " << i << ", weight "
                                                          << beforeWeight;
                }
            }
}
