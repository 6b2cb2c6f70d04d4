/*
 * Peels border pixels off the foreground wherever a 512-entry table lists their 3 x 3
 * neighbourhood. Passes of four one-sided subiterations repeat until a whole pass removes nothing.
 * A subiteration slides a 9-bit code along each row and keeps one code per column from the row
 * above, so it can clear pixels in place and still judge the others on the picture as it was.
 */
#include "imaging/mask/SxSkeleton.h"

#include "core/SxImageAlphaByte.h"

#include <array>
#include <cstdint>
#include <vector>

namespace skeletonDetail
{
    constexpr uint8_t foregroundLevel = 200;

    // Neighbourhood codes: bits 8, 7, 6 the row above (left, centre, right),
    // 5, 4, 3 the pixel's row, 2, 1, 0 the row below.
    constexpr int northBit = 0200;
    constexpr int southBit = 02;
    constexpr int westBit = 040;
    constexpr int eastBit = 010;

    // The listed codes all have the centre bit (16) set, so background is never touched. A lone
    // pixel has code 16, which is not listed, and stays.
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

    // One subiteration for the border given by its direction bit; the number
    // of pixels removed.
    long long subiteration(SxImageAlphaByte& mask, int direction, const std::array<uint8_t, 512>& table,
                           std::vector<uint8_t>& columns)
    {
        const int width = mask.width, height = mask.height;
        auto f = [&](int x, int y) { return mask.getRowPointer(y)[x] >= foregroundLevel ? 1 : 0; };
        long long removed = 0;
        auto decide = [&](int p, int x, int y) {
            // The direction test keeps a two-row bar from vanishing. Its inner pixels have codes
            // 077 (upper row) and 0770 (lower row), both listed, but the north subiteration takes
            // only the upper ones; the lower ones then read 070, which is not listed.
            if ((p & direction) == 0 && table[(size_t) (p & 0777)] != 0)
            {
                mask.getRowPointer(y)[x] = 0;
                ++removed;
            }
        };

        std::fill(columns.begin(), columns.end(), (uint8_t) 0);
        int p = f(0, 0);
        for (int x = 0; x < width - 1; ++x)
        {
            p = ((p << 1) & 06) | f(x + 1, 0);
            columns[(size_t) x] = (uint8_t) p;
        }
        for (int y = 0; y < height - 1; ++y)
        {
            p = f(0, y + 1) | (columns[0] << 2);
            for (int x = 0; x < width - 1; ++x)
            {
                // 0333 drops the left column before the shift, and 011 takes the right-hand pixels
                // of the upper two rows from the stored code. Row y + 1 is read here before any of
                // its pixels can be cleared.
                p = (((p & 0333) | ((columns[(size_t) x] & 011) << 2)) << 1) | f(x + 1, y + 1);
                columns[(size_t) x] = (uint8_t) p;
                decide(p, x, y);
            }
            p = (p & 0333) << 1;
            decide(p, width - 1, y);
        }
        p = columns[0] << 2;
        for (int x = 0; x < width; ++x)
        {
            p = ((p & 0333) | ((columns[(size_t) x] & 011) << 2)) << 1;
            decide(p, x, height - 1);
        }
        return removed;
    }
}

void thinToSkeleton(SxImageAlphaByte& mask)
{
    using namespace skeletonDetail;
    if (! mask.isValid())
        return;
    static const std::array<uint8_t, 512> table = removableTable();
    std::vector<uint8_t> columns((size_t) mask.width);
    const int directions[4] = { northBit, southBit, westBit, eastBit };
    for (;;)
    {
        long long removed = 0;
        for (const int direction : directions)
            removed += subiteration(mask, direction, table, columns);
        // One idle direction is not enough to stop, as another may still expose new borders. Each
        // removal lowers the foreground count, so the loop ends.
        if (removed == 0)
            break;
    }
}
