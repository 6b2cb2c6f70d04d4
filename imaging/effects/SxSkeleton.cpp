/*
 * Thins the bright shapes of a mask down to lines by deleting border pixels until no more can go.
 * thinToSkeleton cycles through the four directions; each subiteration copies the foreground into
 * a snapshot, encodes the 3 by 3 neighbourhood of each foreground pixel as a 9-bit number and
 * looks up whether the pixel may be removed. Decisions read the snapshot while deletions go to the
 * mask, so the result does not depend on how rows are split among threads.
 */
#include "imaging/effects/SxSkeleton.h"

#include "core/SxImageAlphaByte.h"
#include "imaging/effects/SxParallelBands.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace skeletonDetail
{
    // Pixels below this level count as background but keep their value; deleted pixels become 0
    // and surviving ones stay as they were.
    constexpr uint8_t foregroundLevel = 200;

    // Neighbourhood codes: bits 8, 7, 6 the row above (left, centre, right),
    // 5, 4, 3 the pixel's row, 2, 1, 0 the row below.
    constexpr int northBit = 0200;
    // The leading zero makes these octal: 02 is bit 1, 040 is 32 or bit 5, and 010 is 8 or bit 3.
    // They must match the shifts used to build the code in subiteration.
    constexpr int southBit = 02;
    constexpr int westBit = 040;
    constexpr int eastBit = 010;

    // Marks the codes whose centre pixel may be deleted. Code 16, a lone pixel, and codes with a
    // single neighbour such as 18 are absent, so dots and line ends survive.
    std::array<uint8_t, 512> removableTable()
    {
        static const int removable[] = {
            19,  22,  23,  25,  26,  27,  30,  31,  50,  51,  52,  54,  55,  58,  59,  62,  63,  88,  89,  90,  91,
            94,  95,  122, 123, 126, 127, 152, 153, 154, 155, 158, 159, 176, 178, 179, 180, 182, 183, 184, 185, 186,
            187, 188, 189, 190, 191, 208, 216, 217, 218, 219, 222, 223, 240, 242, 243, 244, 246, 247, 248, 249, 250,
            251, 252, 253, 254, 255, 304, 306, 307, 308, 310, 311, 314, 315, 318, 319, 378, 379, 382, 383, 400, 408,
            409, 410, 411, 414, 415, 432, 434, 435, 436, 438, 439, 440, 441, 442, 443, 444, 445, 446, 447, 464, 472,
            473, 474, 475, 478, 479, 496, 498, 499, 500, 502, 503, 504, 505, 506, 507, 508, 509, 510, 511
        };
        std::array<uint8_t, 512> table {};
        for (const int code : removable)
            table[(size_t) code] = 1;
        return table;
    }

    // The foreground as 0 and 1 with a border of 0 around it (outside pixels
    // are background), taken before each subiteration: every decision of a
    // subiteration reads the neighbourhood as it was before any of its
    // deletions, so rows can be decided on separate threads.
    struct Snapshot
    {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> bits;
        std::vector<uint8_t> rowHasForeground;

        // Skips the border row above and the border pixel on the left: with width 4, row 0 starts
        // at index 7. Rows -1 to height and columns -1 to width can therefore be read without
        // bounds checks.
        const uint8_t* row(int y) const noexcept { return bits.data() + (size_t) (y + 1) * (size_t) (width + 2) + 1; }
    };

    void takeSnapshot(const SxImageAlphaByte& mask, Snapshot& snapshot)
    {
        snapshot.width = mask.width;
        snapshot.height = mask.height;
        // assign also clears what the previous subiteration left, border included.
        snapshot.bits.assign((size_t) (mask.width + 2) * (size_t) (mask.height + 2), 0);
        snapshot.rowHasForeground.assign((size_t) mask.height, 0);
        forEachBand(mask.height, (double) mask.width, [&](int begin, int end) {
            for (int y = begin; y < end; ++y)
            {
                const uint8_t* in = mask.getRowPointer(y);
                // The const accessor is reused for writing into the snapshot's own vector; bands
                // write separate rows.
                uint8_t* out = const_cast<uint8_t*>(snapshot.row(y));
                uint8_t any = 0;
                for (int x = 0; x < mask.width; ++x)
                {
                    out[x] = in[x] >= foregroundLevel ? 1 : 0;
                    any |= out[x];
                }
                snapshot.rowHasForeground[(size_t) y] = any;
            }
        });
    }

    // One subiteration for the border given by its direction bit; the number
    // of pixels removed.
    long long subiteration(SxImageAlphaByte& mask, int direction, const std::array<uint8_t, 512>& table,
                           Snapshot& snapshot)
    {
        // Has to come before any deletion, as the mask is changed while the rows are being
        // decided.
        takeSnapshot(mask, snapshot);
        std::atomic<long long> removed { 0 };
        forEachBand(mask.height, (double) mask.width * 4.0, [&](int begin, int end) {
            long long bandRemoved = 0;
            for (int y = begin; y < end; ++y)
            {
                // A row without foreground has nothing to delete, though it still counts as a
                // neighbour of other rows.
                if (snapshot.rowHasForeground[(size_t) y] == 0)
                    continue;
                const uint8_t* above = snapshot.row(y - 1);
                const uint8_t* here = snapshot.row(y);
                const uint8_t* below = snapshot.row(y + 1);
                uint8_t* out = mask.getRowPointer(y);
                for (int x = 0; x < mask.width; ++x)
                {
                    if (here[x] == 0)
                        continue;
                    // A pixel with neighbours directly below and below right gives 16 + 2 + 1 =
                    // 19.
                    const int code = (above[x - 1] << 8) | (above[x] << 7) | (above[x + 1] << 6) | (here[x - 1] << 5)
                                     | (here[x] << 4) | (here[x + 1] << 3) | (below[x - 1] << 2) | (below[x] << 1)
                                     | below[x + 1];
                    // The neighbour on the side being peeled must be background. Code 19 with the
                    // north bit passes both tests and is removed; 511, fully surrounded, is in the
                    // table but fails the first test for each direction.
                    if ((code & direction) == 0 && table[(size_t) code] != 0)
                    {
                        out[x] = 0;
                        ++bandRemoved;
                    }
                }
            }
            // Adding once per band keeps threads from contending for the counter at each pixel.
            removed += bandRemoved;
        });
        return removed;
    }
}

void thinToSkeleton(SxImageAlphaByte& mask)
{
    using namespace skeletonDetail;
    if (! mask.isValid())
        return;
    static const std::array<uint8_t, 512> table = removableTable();
    Snapshot snapshot;
    const int directions[4] = { northBit, southBit, westBit, eastBit };
    for (;;)
    {
        long long removed = 0;
        // One direction at a time, each on a fresh snapshot: if opposite sides were peeled
        // together, a line two pixels thick could vanish. The loop ends because each further round
        // has removed at least one pixel.
        for (const int direction : directions)
            removed += subiteration(mask, direction, table, snapshot);
        if (removed == 0)
            break;
    }
}
