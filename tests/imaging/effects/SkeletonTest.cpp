/*
 * Checks the thinning of a mask, where values of 200 and above are foreground, to lines about one
 * pixel wide. Small shapes are compared with known results, and larger ones are tested for
 * connectedness, untouched background and stability under a second pass. A second, single-threaded
 * implementation in this code scans the mask with a rolling neighbourhood code, and its output is
 * what thinToSkeleton must match on one thread and on many. The thinning works in place, so tests
 * that need the earlier state copy it first.
 */
#include "LineMaskFixtures.h"

#include "imaging/effects/SxSkeleton.h"

#include "core/SxImageAlphaByte.h"

#include <gtest/gtest.h>

#include <functional>
#include <queue>
#include <vector>

// The tests sit in the fixtures' namespace, which keeps their helpers out of
// the other files of a unity batch.
namespace lineMaskFixtures
{

namespace
{
    int foregroundCount(const SxImageAlphaByte& mask)
    {
        return countWhere(mask, [](uint8_t v) { return v >= 200; });
    }

    // Whether the foreground is one 8-connected piece.
    bool foregroundConnected(const SxImageAlphaByte& mask)
    {
        // A flood fill from the first foreground pixel in reading order; the foreground is one
        // piece if the fill reaches as many pixels as there are. A mask with no foreground counts
        // as connected, as 0 equals 0.
        std::vector<bool> seen((size_t) mask.width * (size_t) mask.height);
        std::queue<std::pair<int, int>> open;
        for (int y = 0; y < mask.height && open.empty(); ++y)
            for (int x = 0; x < mask.width && open.empty(); ++x)
                if (mask.getValue(x, y) >= 200)
                {
                    open.push({ x, y });
                    seen[(size_t) (y * mask.width + x)] = true;
                }
        int reached = 0;
        while (! open.empty())
        {
            const auto [x, y] = open.front();
            open.pop();
            ++reached;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                {
                    const int nx = x + dx, ny = y + dy;
                    if (mask.isInside(nx, ny) && mask.getValue(nx, ny) >= 200 && ! seen[(size_t) (ny * mask.width + nx)])
                    {
                        // Marked when queued rather than when taken out, so that a pixel with
                        // several reached neighbours is queued and counted once.
                        seen[(size_t) (ny * mask.width + nx)] = true;
                        open.push({ nx, ny });
                    }
                }
        }
        return reached == foregroundCount(mask);
    }

    // The thinning as a single scan per subiteration that carries each
    // column's neighbourhood code from row to row (one byte a column), the
    // way a streaming implementation reads the mask: the decisions must be
    // those of the banded form.
    void thinByCarriedCodes(SxImageAlphaByte& mask)
    {
        static const int removable[] = {
            19,  22,  23,  25,  26,  27,  30,  31,  50,  51,  52,  54,  55,  58,  59,  62,  63,  88,  89,  90,  91,
            94,  95,  122, 123, 126, 127, 152, 153, 154, 155, 158, 159, 176, 178, 179, 180, 182, 183, 184, 185, 186,
            187, 188, 189, 190, 191, 208, 216, 217, 218, 219, 222, 223, 240, 242, 243, 244, 246, 247, 248, 249, 250,
            251, 252, 253, 254, 255, 304, 306, 307, 308, 310, 311, 314, 315, 318, 319, 378, 379, 382, 383, 400, 408,
            409, 410, 411, 414, 415, 432, 434, 435, 436, 438, 439, 440, 441, 442, 443, 444, 445, 446, 447, 464, 472,
            473, 474, 475, 478, 479, 496, 498, 499, 500, 502, 503, 504, 505, 506, 507, 508, 509, 510, 511
        };
        // Indexed by a nine-bit code of a pixel and its neighbours. Bits 0 to 2 are the row below,
        // 3 to 5 the pixel's own row and 6 to 8 the row above, each from right to left, so bit 4
        // is the pixel itself.
        std::vector<uint8_t> table(512, 0);
        for (const int code : removable)
            table[(size_t) code] = 1;
        const int w = mask.width, h = mask.height;
        auto f = [&](int x, int y) { return mask.getRowPointer(y)[x] >= 200 ? 1 : 0; };
        std::vector<uint8_t> columns((size_t) w);
        // Rounds of four directions repeat until one round removes nothing.
        for (bool again = true; again;)
        {
            again = false;
            // The bits of the neighbours above, below, left and right, in that order. The order
            // shapes the result, so it must be the same as in thinToSkeleton.
            for (const int direction : { 0200, 02, 040, 010 })
            {
                auto decide = [&](int p, int x, int y) {
                    // A pixel goes only if its neighbour on the current side is background and the
                    // table allows it. With just the right and lower neighbours set the code is 16
                    // + 8 + 2 = 26, which is in the table: the pass for above removes the pixel,
                    // while the pass for below would not.
                    if ((p & direction) == 0 && table[(size_t) (p & 0777)] != 0)
                    {
                        mask.getRowPointer(y)[x] = 0;
                        again = true;
                    }
                };
                // The last column's entry is not written in the scan and must stay 0, since it
                // stands for the background beyond the right edge.
                std::fill(columns.begin(), columns.end(), (uint8_t) 0);
                int p = f(0, 0);
                for (int x = 0; x < w - 1; ++x)
                {
                    p = ((p << 1) & 06) | f(x + 1, 0);
                    columns[(size_t) x] = (uint8_t) p;
                }
                for (int y = 0; y < h - 1; ++y)
                {
                    // Starts one column left of the image, with column 0 as the right-hand
                    // neighbours. Surplus bits from the shift are masked off in the next step.
                    p = f(0, y + 1) | (columns[0] << 2);
                    for (int x = 0; x < w - 1; ++x)
                    {
                        // Moves the window one pixel right: the mask 0333 drops the old left
                        // column, the two upper pixels of the new right column come from the code
                        // stored a row earlier, and only the lowest is read from the mask. That
                        // pixel has not been decided yet in this pass, so every decision rests on
                        // the mask as it was when the pass began, although pixels are cleared on
                        // the way.
                        p = (((p & 0333) | ((columns[(size_t) x] & 011) << 2)) << 1) | f(x + 1, y + 1);
                        columns[(size_t) x] = (uint8_t) p;
                        decide(p, x, y);
                    }
                    p = (p & 0333) << 1;
                    decide(p, w - 1, y);
                }
                // The last row has nothing below it, so its lower three bits stay 0 and the mask
                // is not read.
                p = columns[0] << 2;
                for (int x = 0; x < w; ++x)
                {
                    p = ((p & 0333) | ((columns[(size_t) x] & 011) << 2)) << 1;
                    decide(p, x, h - 1);
                }
            }
        }
    }
}

TEST(Skeleton, FilledSquareBecomesItsMiddleSegment)
{
    // The first round takes one layer off each side, from 5 x 5 to 3 x 3. In the second, the
    // passes for above and below come first and leave only y = 5, and the ends of that three-pixel
    // line are kept.
    auto square = maskOf(11, 11, [](int x, int y) { return (uint8_t) (x >= 3 && x <= 7 && y >= 3 && y <= 7 ? 255 : 0); });
    thinToSkeleton(*square);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 11; ++x)
            ASSERT_EQ(square->getValue(x, y), y == 5 && x >= 4 && x <= 6 ? 255 : 0) << x << "," << y;
}

TEST(Skeleton, ThinLinesStayWholeAndConnected)
{
    struct Case
    {
        const char* name;
        std::function<bool(int, int)> on;
    };
    const Case cases[] = {
        { "horizontal line", [](int x, int y) { return y == 6 && x >= 2 && x <= 17; } },
        { "L", [](int x, int y) { return (x == 4 && y >= 2 && y <= 10) || (y == 10 && x >= 4 && x <= 15); } },
        { "line on the border", [](int x, int y) { return y == 0 && x >= 3 && x <= 12; } },
    };
    for (const Case& c : cases)
    {
        auto mask = maskOf(20, 13, [&](int x, int y) { return (uint8_t) (c.on(x, y) ? 255 : 0); });
        const int before = foregroundCount(*mask);
        thinToSkeleton(*mask);
        EXPECT_TRUE(foregroundConnected(*mask)) << c.name;
        // The corner of the L has only its upper and right neighbours set, code 128 + 16 + 8 =
        // 152, which may be removed: the two arms still touch diagonally. The straight lines must
        // keep every pixel.
        if (std::string(c.name) != "L")
            EXPECT_EQ(foregroundCount(*mask), before) << c.name;
        else
            EXPECT_GE(foregroundCount(*mask), before - 1) << "at most the corner goes";
    }
}

TEST(Skeleton, ThickStrokesThinToConnectedLinesAndBackgroundKeepsItsValues)
{
    auto stroke = maskOf(60, 40, [](int x, int y) {
        const bool bar = y >= 10 && y <= 17 && x >= 5 && x <= 54;
        const bool post = x >= 30 && x <= 36 && y >= 10 && y <= 35;
        // Foreground includes 200 itself and the background runs up to 199, so both sides of the
        // threshold are tested.
        if (bar || post)
            return (uint8_t) (x % 3 == 0 ? 200 : 255);
        return (uint8_t) ((x + y) % 200);
    });
    auto before = copyOf(*stroke);
    thinToSkeleton(*stroke);
    EXPECT_TRUE(foregroundConnected(*stroke));
    // The shape starts with 400 + 182 - 56 = 526 foreground pixels.
    EXPECT_LT(foregroundCount(*stroke), 150);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
        {
            const uint8_t was = before->getValue(x, y), now = stroke->getValue(x, y);
            if (was < 200)
                ASSERT_EQ(now, was) << "background at " << x << "," << y;
            else
                ASSERT_TRUE(now == was || now == 0) << x << "," << y;
        }
    // Thinning again removes nothing more.
    auto thinned = copyOf(*stroke);
    thinToSkeleton(*stroke);
    EXPECT_TRUE(sameMask(*stroke, *thinned));
}

TEST(Skeleton, BandedRowsDecideAsTheCarriedColumnScanAndAsOneThread)
{
    uint32_t state = 3;
    auto noisy = maskOf(97, 61, [&](int x, int y) {
        state = state * 1664525u + 1013904223u;
        const bool blob = (x / 9 + y / 7) % 3 != 0;
        // Tiles of 9 x 7 pixels, with about one pixel in sixteen knocked out to make holes and
        // ragged edges. The remainder keeps the noise in the background below 200.
        return (uint8_t) (blob && (state >> 28) != 0 ? 255 : (state >> 24) % 200);
    });
    auto strokes = blobs(180, 140);
    for (SxImageAlphaByte* source : { noisy.get(), strokes.get() })
    {
        auto streamed = copyOf(*source), alone = copyOf(*source), banded = copyOf(*source);
        thinByCarriedCodes(*streamed);
        onOneAndManyThreads([&] { thinToSkeleton(*alone); }, [&] { thinToSkeleton(*banded); });
        EXPECT_TRUE(sameMask(*alone, *streamed));
        EXPECT_TRUE(sameMask(*banded, *streamed));
    }
}

TEST(Skeleton, TinyMasksAreSafe)
{
    // Masks no larger than the 3 x 3 neighbourhood, where every pixel but the middle one of the
    // largest lies on the border. Something must remain of each.
    for (const int side : { 1, 2, 3 })
    {
        auto mask = filledMask(side, side, 255);
        thinToSkeleton(*mask);
        EXPECT_GE(foregroundCount(*mask), 1) << side;
    }
}
} // namespace lineMaskFixtures
