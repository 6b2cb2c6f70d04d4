/*
 * Checks that thinning reduces shapes to narrow lines without breaking them apart. Pixels of 200
 * and more are foreground, and the two helpers apply that same limit when they count pixels and
 * test whether these form one piece. The tests compare masks before and after thinning, which
 * works in place, so a copy or a count is taken first.
 */
#include "LineMaskFixtures.h"

#include "imaging/mask/SxSkeleton.h"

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
        // Searches outwards from the first foreground pixel, through all eight neighbours. A pixel
        // is marked when it is queued, not when it is taken out, so none is counted twice.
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
                        seen[(size_t) (ny * mask.width + nx)] = true;
                        open.push({ nx, ny });
                    }
                }
        }
        // An empty mask also passes, with zero reached and zero counted, so this check alone does
        // not show that anything survived.
        return reached == foregroundCount(mask);
    }
}

TEST(Skeleton, FilledSquareBecomesItsMiddleSegment)
{
    auto square = maskOf(11, 11, [](int x, int y) { return (uint8_t) (x >= 3 && x <= 7 && y >= 3 && y <= 7 ? 255 : 0); });
    thinToSkeleton(*square);
    // The 5 by 5 square shrinks to three pixels of its middle row, columns 4 to 6; the ends of
    // that row go as well.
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
        // Straight lines must keep each pixel, ends included. In the L, the neighbours of the
        // corner, (4, 9) and (5, 10), touch diagonally, so the corner can go without a break.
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
        // Both values count as foreground, so the varying levels must not change the shape. The
        // background reaches at most 59 + 39 = 98 and is not zero, which would reveal a stray
        // write.
        if (bar || post)
            return (uint8_t) (x % 3 == 0 ? 200 : 255);
        return (uint8_t) ((x + y) % 200);
    });
    auto before = copyOf(*stroke);
    thinToSkeleton(*stroke);
    EXPECT_TRUE(foregroundConnected(*stroke));
    // The stroke starts with 400 pixels in the bar and 126 more in the post below it.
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

TEST(Skeleton, TinyMasksAreSafe)
{
    // Only the 3 by 3 mask has a pixel with all its neighbours inside. A filled mask must not
    // vanish altogether, whatever its size.
    for (const int side : { 1, 2, 3 })
    {
        auto mask = filledMask(side, side, 255);
        thinToSkeleton(*mask);
        EXPECT_GE(foregroundCount(*mask), 1) << side;
    }
}
} // namespace lineMaskFixtures
