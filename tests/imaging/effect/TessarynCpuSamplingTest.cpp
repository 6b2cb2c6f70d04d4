/*
 * Compares the row functions for mixing bytes and summing taps with the same arithmetic done one
 * byte at a time, and demands equal results with no tolerance. Each test draws random rows, runs
 * the row functions on them, then rebuilds the expected value from single-value functions such as
 * sxMixBytes, sxTexelValue and sxStoredByte. Intermediate rows pass from one row function to the
 * next as raw pointers, so the vectors behind them must live until the last call. The seeds are
 * constants, so a failure comes back with the same data.
 */
#include "imaging/effect/detail/SxTessarynCpuSampling.h"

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
        std::vector<uint8_t> row((size_t) length + 4);
        for (auto& byte : row)
        {
            // Half the draws force 0 or 255 and the rest take any byte, so sums near the limits
            // turn up even in short rows.
            const auto draw = random() % 4;
            byte = draw == 0 ? 0 : draw == 1 ? 255 : (uint8_t) (random() % 256);
        }
        return row;
    }

    // Mixes along both rows first and then down between the two results. The order matters because
    // each mix yields an integer: the row functions under test also go along first, and the other
    // order could round differently. Index i + 4 is the same channel of the next four-byte pixel.
    int bilinearByte(const uint8_t* upper, const uint8_t* lower, int i, int wx, int wy)
    {
        return sxMixBytes(sxMixBytes(upper[i], upper[i + 4], wx), sxMixBytes(lower[i], lower[i + 4], wx), wy);
    }
}

// Two pairs of bilinear reads, each mixed along the row by its own weight
// and then down by another, averaged with the centre.
TEST(TessarynCpuSampling, BilinearMeanRowsGiveTheMixesOfEveryByte)
{
    std::mt19937 random(65);
    for (int length : rowLengths)
        for (int wx : weights)
            for (int wy : weights)
            {
                // The four reads get different weights, so a row function that used one read's
                // weight for another would show. All stay within 0..256: wx = 256 gives 256, 0,
                // 128 and 171.
                const int alongWeights[4] = { wx, 256 - wx, wx / 2, 256 - wx / 3 };
                // The remainder by 257 keeps the last weight within 0..256 as well: wy = 200 gives
                // 1400 % 257 = 115.
                const int downWeights[4] = { wy, wy / 2, 256 - wy, (wy * 7) % 257 };
                std::vector<uint8_t> uppers[4], lowers[4], upperMixes[4], lowerMixes[4];
                const uint8_t *upper[4], *lower[4];
                for (int r = 0; r < 4; ++r)
                {
                    uppers[r] = rowOfBytes(random, length);
                    lowers[r] = rowOfBytes(random, length);
                    upperMixes[r].resize((size_t) length);
                    lowerMixes[r].resize((size_t) length);
                    const int along = alongWeights[r];
                    // Both inputs are the same row, the second four bytes further on, so the call
                    // reads up to index length + 3, the last of the bytes rowOfBytes adds.
                    sxMixBytesRow(upperMixes[r].data(), uppers[r].data(), uppers[r].data() + 4, along, length);
                    sxMixBytesRow(lowerMixes[r].data(), lowers[r].data(), lowers[r].data() + 4, along, length);
                    upper[r] = upperMixes[r].data();
                    lower[r] = lowerMixes[r].data();
                }
                const auto centre = rowOfBytes(random, length);
                std::vector<uint8_t> out((size_t) length);
                // Two pairs are four reads, and with the centre five values, hence the divisor 5.
                sxStoreBilinearMeansRow(out.data(), centre.data(), upper, lower, downWeights, 2, 5.0f, length);
                for (int i = 0; i < length; ++i)
                {
                    float sum = sxTexelValue(centre[(size_t) i]);
                    for (int p = 0; p < 2; ++p)
                    {
                        const auto read = [&](int r) {
                            return sxTexelValue(bilinearByte(uppers[r].data(), lowers[r].data(), i, alongWeights[r],
                                                             downWeights[r]));
                        };
                        // The two reads of a pair are added to each other before they join the
                        // sum. Float addition depends on its order, so adding them singly could
                        // change the last bit and the stored byte.
                        sum += read(2 * p) + read(2 * p + 1);
                    }
                    ASSERT_EQ(out[(size_t) i], sxStoredByte(sum / 5.0f))
                        << "length " << length << ", byte " << i << ", weights " << wx << " " << wy;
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
                const int afterWeight = 256 - beforeWeight;
                std::vector<float> before((size_t) length), after((size_t) length);
                sxMixTexelRow(before.data(), before0.data(), before1.data(), beforeWeight, length);
                sxMixTexelRow(after.data(), after0.data(), after1.data(), afterWeight, length);
                // The sums start at 0.5 rather than 0 so that a row function which overwrote them
                // instead of adding would fail.
                std::vector<float> sums((size_t) length, 0.5f);
                sxAddHalfTexelPairRow(sums.data(), before.data(), after.data(), pairWeight, length);
                for (int i = 0; i < length; ++i)
                {
                    const float before = sxTexelValue(sxMixBytes(before0[(size_t) i], before1[(size_t) i], beforeWeight));
                    const float after = sxTexelValue(sxMixBytes(after0[(size_t) i], after1[(size_t) i], afterWeight));
                    // The pair's sum is rounded, then its product with the weight, while the
                    // addition to the running sum is not. Both roundings are applied here for
                    // weight 1 too, so the shortcut for that weight must give the same value.
                    const float expected = 0.5f + sxRoundToNormalHalf(sxRoundToNormalHalf(before + after) * pairWeight);
                    ASSERT_EQ(sums[(size_t) i], expected) << "length " << length << ", byte " << i << ", weight "
                                                          << beforeWeight;
                }
            }
}

// The whole sum of a blur pass's taps in one go against the steps one by
// one: the centre's product, each pair's term in turn, the division.
TEST(TessarynCpuSampling, TapSumRowsStoreTheTermsAddedInTurn)
{
    std::mt19937 random(19);
    const float pairWeights[] = { 1.0f, 0.875f, 1.0f / 64.0f, 0.4f };
    for (int length : rowLengths)
        for (int pairCount = 0; pairCount <= 4; ++pairCount)
            for (float centreWeight : { 0.5f, 0.2f, 1.0f })
            {
                const auto centre = rowOfBytes(random, length);
                // Holds the rows that before and after point into: even indices go to before and
                // odd ones to after, so two pairs use rows 0 and 2 before, 1 and 3 after. With no
                // pairs all three stay empty and only the centre counts.
                std::vector<std::vector<float>> texels(2 * (size_t) pairCount);
                std::vector<const float*> before, after;
                for (size_t r = 0; r < texels.size(); ++r)
                {
                    const auto first = rowOfBytes(random, length), second = rowOfBytes(random, length);
                    texels[r].resize((size_t) length);
                    sxMixTexelRow(texels[r].data(), first.data(), second.data(), (int) (random() % 257), length);
                    (r % 2 == 0 ? before : after).push_back(texels[r].data());
                }
                // No pair weight is above 1, so this divisor is at least the sum of all the tap
                // weights. It need not equal that sum, since both sides divide by the same number.
                const float total = centreWeight + 2.0f * (float) pairCount;
                std::vector<uint8_t> out((size_t) length);
                sxStoreHalfTapSumsRow(out.data(), centre.data(), centreWeight, before.data(), after.data(),
                                      pairWeights, pairCount, total, length);
                for (int i = 0; i < length; ++i)
                {
                    float sum = sxRoundToNormalHalf(sxTexelValue(centre[(size_t) i]) * centreWeight);
                    for (int p = 0; p < pairCount; ++p)
                        sum += sxRoundToNormalHalf(sxRoundToNormalHalf(before[(size_t) p][i] + after[(size_t) p][i])
                                                   * pairWeights[p]);
                    ASSERT_EQ(out[(size_t) i], sxStoredByte(sum / total))
                        << "length " << length << ", byte " << i << ", pairs " << pairCount;
                }
            }
}
