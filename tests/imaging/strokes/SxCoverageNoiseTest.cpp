/*
 * Checks the rule that blends one colour pixel over another by coverage, the table that prepares
 * this rule for one colour, and the fractal noise fill of a mask. The rule is compared with fixed
 * results first, and the table is then held against the rule itself. Apart from the flat fill for
 * unusable sizes or scales, the noise tests fix no byte values and only compare noise bytes with
 * each other.
 */
#include "imaging/strokes/detail/SxCoverageCompositing.h"
#include "imaging/texture/SxNoiseMask.h"

#include "core/SxImageAlphaByte.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace coverageNoiseTest
{
    using Pixel = std::array<uint8_t, 4>;  // alpha, red, green, blue

    std::vector<uint8_t> noiseBytes(int width, int height, float size, float scale, int seed)
    {
        SxImageAlphaByte mask(width, height);
        fillFractalNoise(mask, size, scale, seed);
        // The bytes are copied out because the mask goes away on return.
        return { mask.pixels, mask.pixels + (size_t) width * height };
    }

    TEST(CoverageCompositing, CoverageScalesTheSourceAlphaOfTheOverRule)
    {
        const Pixel red { 255, 255, 0, 0 }, blue { 255, 0, 0, 255 };
        // Coverage scales the source alpha: half red over blue gives 255 * 128 / 255 = 128 of red
        // and leaves 127 of the blue. 256 has a low byte of 0, so it acts as no coverage.
        const struct
        {
            const char* name;
            Pixel destination, source;
            int coverage;
            Pixel expected;
        } cases[] = {
            { "full coverage replaces", { 10, 1, 2, 3 }, { 255, 40, 50, 60 }, 255, { 255, 40, 50, 60 } },
            { "no coverage leaves", { 10, 1, 2, 3 }, { 255, 40, 50, 60 }, 0, { 10, 1, 2, 3 } },
            { "only the low 8 bits count", { 10, 1, 2, 3 }, { 255, 40, 50, 60 }, 256, { 10, 1, 2, 3 } },
            { "half red over blue", blue, red, 128, { 255, 128, 0, 127 } },
            { "over transparent takes the source colour", { 0, 200, 100, 50 }, { 255, 40, 50, 60 }, 128,
              { 128, 40, 50, 60 } },
            { "transparent source leaves", { 10, 1, 2, 3 }, { 0, 40, 50, 60 }, 255, { 10, 1, 2, 3 } },
        };
        for (const auto& c : cases)
        {
            // The blend writes into its destination, so the case works on a copy.
            Pixel d = c.destination;
            compositePixelOverCoverage(d.data(), c.source.data(), c.coverage);
            EXPECT_EQ(d, c.expected) << c.name;
        }
    }

    TEST(NoiseMask, EqualArgumentsGiveEqualMasksAndAnotherSeedAnother)
    {
        // Equal bytes from repeated calls mean that the fill must not depend on state left over
        // from an earlier call.
        const std::vector<uint8_t> a = noiseBytes(64, 48, 30.0f, 1.0f, 11);
        EXPECT_EQ(a, noiseBytes(64, 48, 30.0f, 1.0f, 11));
        EXPECT_NE(a, noiseBytes(64, 48, 30.0f, 1.0f, 12));
        EXPECT_NE(a, noiseBytes(64, 48, 60.0f, 1.0f, 11));
        // Noise, not a flat fill.
        EXPECT_NE(*std::min_element(a.begin(), a.end()), *std::max_element(a.begin(), a.end()));
    }

    TEST(NoiseMask, RowsPastSixteenBitsAreFilledAndDifferFromTheFirstRows)
    {
        // A row number cut to 15 bits would make row 32768 repeat row 0, so the 7232 rows from
        // there on are compared with the first 7232.
        constexpr int width = 3, height = 40000, wrap = 32768;
        SxImageAlphaByte mask(width, height);
        // This filler differs from the 0 that the second mask starts with, so a skipped row would
        // make the two disagree.
        std::memset(mask.pixels, 0xee, (size_t) width * height);
        fillFractalNoise(mask, 2.0f, 1.0f, 5);
        const auto rows = [&mask](int first, int count)
        {
            return std::vector<uint8_t>(mask.getRowPointer(first), mask.getRowPointer(first) + (size_t) width * count);
        };
        EXPECT_NE(rows(wrap, height - wrap), rows(0, height - wrap));
        // Every row was written: a fresh fill of the same rows agrees.
        SxImageAlphaByte again(width, height);
        fillFractalNoise(again, 2.0f, 1.0f, 5);
        EXPECT_EQ(std::memcmp(mask.pixels, again.pixels, (size_t) width * height), 0);
    }

    TEST(NoiseMask, ASizeOrScaleNotAboveZeroFillsTheNeutralValue)
    {
        // NaN belongs with the unusable values, although a check written as scale <= 0 would let
        // it through.
        for (const auto& [size, scale] : { std::pair { 0.0f, 1.0f }, { 10.0f, 0.0f }, { -5.0f, 1.0f },
                                           { 10.0f, std::nanf("") } })
        {
            const std::vector<uint8_t> bytes = noiseBytes(5, 4, size, scale, 3);
            EXPECT_EQ(bytes, std::vector<uint8_t>(20, 127)) << size << " " << scale;
        }
        // A mask without pixels has to stay that way: the fill neither allocates nor writes.
        SxImageAlphaByte empty;
        fillFractalNoise(empty, 10.0f, 1.0f, 3);
        EXPECT_EQ(empty.pixels, nullptr);
    }
}

namespace coverageTableTest
{
    TEST(CoverageCompositing, ThePreparedColourTableGivesThePerPixelResults)
    {
        // The alphas are opaque, partial, the smallest above 0, and 0, where the colour must leave
        // the pixel as it was.
        const std::array<uint8_t, 4> colours[] = { { 255, 250, 120, 10 }, { 180, 3, 200, 77 }, { 1, 255, 255, 255 },
                                                   { 0, 9, 9, 9 } };
        uint8_t coverageFor[256];
        // A map other than m itself shows whether the table really looks the coverage up: 255
        // becomes 765 / 4 = 191.
        for (int m = 0; m < 256; ++m)
            coverageFor[m] = (uint8_t) (m * 3 / 4);
        for (const auto& colour : colours)
        {
            const SxColourCoverageTable table(colour.data(), coverageFor);
            for (int m = 0; m < 256; ++m)
                for (int alpha : { 0, 1, 64, 128, 200, 254, 255 })
                {
                    std::array<uint8_t, 4> viaTable { (uint8_t) alpha, 17, 130, 251 };
                    std::array<uint8_t, 4> direct = viaTable;
                    // The table takes the mask byte m and applies coverageFor itself, while the
                    // direct call needs the value already looked up.
                    table.apply(viaTable.data(), m);
                    compositePixelOverCoverage(direct.data(), colour.data(), coverageFor[m]);
                    // ASSERT stops at the first mismatch, as the loops make 4 * 256 * 7 = 7168
                    // comparisons.
                    ASSERT_EQ(viaTable, direct) << (int) colour[0] << " " << m << " " << alpha;
                }
        }
    }
}
