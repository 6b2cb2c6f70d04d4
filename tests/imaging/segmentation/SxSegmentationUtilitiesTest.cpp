/*
 * Checks the segmentation helpers on small inputs worked out by hand and, for the checksum,
 * against zlib's adler32 on the same bytes. The order of the results is part of what is tested,
 * for neighbours as well as for sorted pairs. Empty and null input have fixed answers of their
 * own.
 */
#include "imaging/segmentation/SxSegmentationUtilities.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

namespace segmentationUtilitiesTest
{
    TEST(SegmentationUtilities, SmallHelpers)
    {
        // The first element stays as it is, so the result is as long as the input: 1, 3 - 1, 6 -
        // 3.
        EXPECT_EQ(firstDifferences({ 1.0f, 3.0f, 6.0f }), (std::vector<float> { 1.0f, 2.0f, 3.0f }));
        EXPECT_TRUE(firstDifferences({}).empty());

        // Neighbours come row by row from the top left, without the position itself and without
        // those outside the frame.
        EXPECT_EQ(neighbourPositions8(packPosition(0, 0), 3, 3),
                  (std::vector<uint32_t> { packPosition(1, 0), packPosition(0, 1), packPosition(1, 1) }));
        EXPECT_EQ(neighbourPositions8(packPosition(1, 1), 3, 3).size(), 8u);
        EXPECT_EQ(neighbourPositions8(packPosition(1, 1), 3, 3)[1], packPosition(1, 0)) << "(0, -1) second";
        EXPECT_TRUE(neighbourPositions8(packPosition(0, 0), 1, 1).empty());

        struct CentroidCase
        {
            std::vector<uint8_t> mask;
            int width, height;
            uint32_t x, y;
        };
        for (const CentroidCase& c : { CentroidCase { { 0, 1, 0, 1 }, 4, 1, 2, 0 },
                                       CentroidCase { { 0, 0, 0, 9 }, 2, 2, 1, 1 },
                                       CentroidCase { { 0, 0, 0, 0 }, 2, 2, 0, 0 } })
        {
            // Starting at 99 shows that both outputs are written even for an empty mask, which
            // gives (0, 0). In the first case columns 1 and 3 average to 2.
            uint32_t x = 99, y = 99;
            maskCentroid(c.mask.data(), c.width, c.height, x, y);
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(y, c.y);
        }

        std::vector<SxKeyedPair> pairs { { 5, 50 }, { -2, 20 }, { 9, 90 }, { 0, 0 } };
        sortKeyedPairs(pairs, false);
        for (size_t k = 1; k < pairs.size(); ++k)
            EXPECT_LT(pairs[k - 1].key, pairs[k].key);
        EXPECT_EQ(pairs.front().value, 20u);
        sortKeyedPairs(pairs, true);
        EXPECT_EQ(pairs.front().key, 9);
        EXPECT_EQ(pairs.back().key, -2);
    }

    TEST(SegmentationUtilities, AdlerChecksumMatchesZlib)
    {
        const char* text = "Wikipedia";
        const auto* bytes = reinterpret_cast<const uint8_t*>(text);
        EXPECT_EQ(adler32Checksum(1, bytes, 9, false), 0x11E60398u);
        EXPECT_EQ(adler32Checksum(1, bytes, 9, false), (uint32_t) adler32(1, bytes, 9));

        // zlib sums at most 5552 bytes before it reduces modulo 65521, so 20000 bytes span several
        // blocks. Values of 249 to 255 keep the sums high.
        std::vector<uint8_t> long_(20000);
        for (size_t i = 0; i < long_.size(); ++i)
            long_[i] = (uint8_t) (255 - i % 7);
        for (uint32_t running : { 1u, 0x12345678u, 0u })
            EXPECT_EQ(adler32Checksum(running, long_.data(), long_.size(), false),
                      (uint32_t) adler32(running, long_.data(), (uInt) long_.size()))
                << running;

        // With no bytes the running value comes back unchanged, except that the last argument
        // turns 0 into all bits set. Null data gives 1, the starting value of Adler-32, whatever
        // the running value and length.
        EXPECT_EQ(adler32Checksum(0, bytes, 0, true), 0xFFFFFFFFu);
        EXPECT_EQ(adler32Checksum(0, bytes, 0, false), 0u);
        EXPECT_EQ(adler32Checksum(0x00050007u, bytes, 0, true), 0x00050007u);
        EXPECT_EQ(adler32Checksum(77, nullptr, 10, true), 1u);
        // 65521 zero bytes after 0 give 0, which nonZero turns to all bits set.
        const std::vector<uint8_t> zeros(100, 0);
        EXPECT_EQ(adler32Checksum(0, zeros.data(), zeros.size(), false), 0u);
        EXPECT_EQ(adler32Checksum(0, zeros.data(), zeros.size(), true), 0xFFFFFFFFu);
        // A running value beyond the modulus does not overflow a block.
        std::vector<uint8_t> ones(5552, 255);
        // Both halves of the running value start at 65535, above the modulus of 65521.
        EXPECT_EQ(adler32Checksum(0xFFFFFFFFu, ones.data(), ones.size(), false),
                  (uint32_t) adler32(0xFFFFFFFFu, ones.data(), (uInt) ones.size()));
    }
}
