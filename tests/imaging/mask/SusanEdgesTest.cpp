/*
 * Checks the mask edge detector both as a whole, through detectSusanEdges, and stage by stage. The
 * stages hand buffers along in a fixed order: a brightness table feeds the response pass, which
 * fills a response and a marks buffer; thinning then edits the marks, and drawing turns them into
 * black pixels. Marks start out as susanNoEdge, and a value below susanEdgeLimit counts as an
 * edge.
 */
#include "LineMaskFixtures.h"

#include "imaging/mask/SxSusanEdges.h"

#include "core/SxImageAlphaByte.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

// The tests sit in the fixtures' namespace, which keeps their helpers out of
// the other files of a unity batch.
namespace lineMaskFixtures
{

TEST(SusanEdges, BrightnessTableFollowsBothForms)
{
    struct Case
    {
        int form, d, expected;
    };
    // The expected values fit 100 * exp(-(d / 20)^form) cut down to a whole number: d = 10 gives
    // 98.4 for form 6 and 77.9, so 77 and not 78, for form 2. Even powers make d and -d equal.
    for (const Case c : { Case { 6, 0, 100 }, { 2, 0, 100 }, { 6, 20, 36 }, { 2, 20, 36 }, { 6, 10, 98 },
                          { 2, 10, 77 }, { 6, -10, 98 }, { 2, -20, 36 }, { 6, 256, 0 } })
    {
        std::array<uint8_t, susanTableSize> table {};
        buildSusanBrightnessTable(table.data(), 20.0f, c.form);
        EXPECT_EQ(table[(size_t) (susanTableCentre + c.d)], c.expected) << "form " << c.form << " d " << c.d;
    }
    std::array<uint8_t, susanTableSize> table {};
    // With a threshold of 0 only equal brightness counts as similar; a plain division would give 0
    // / 0 at the centre.
    buildSusanBrightnessTable(table.data(), 0.0f, 6);
    EXPECT_EQ(table[susanTableCentre], 100);
    EXPECT_EQ(table[susanTableCentre + 1], 0);
}

TEST(SusanEdges, FlatMaskIsAllWhite)
{
    for (const uint8_t value : { (uint8_t) 0, (uint8_t) 128, (uint8_t) 255 })
    {
        auto mask = filledMask(20, 16, value);
        detectSusanEdges(*mask);
        EXPECT_EQ(countWhere(*mask, [](uint8_t v) { return v == 255; }), 20 * 16) << (int) value;
    }
}

TEST(SusanEdges, StepGivesOneLineOnTheLightSide)
{
    for (const int height : { 12, 30 })
    {
        auto mask = verticalStep(24, height, 11);
        detectSusanEdges(*mask);
        // Two rows at the top and bottom stay white: at height 12 the line covers rows 2 to 9.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 24; ++x)
            {
                const bool line = x == 11 && y >= 2 && y <= height - 3;
                ASSERT_EQ(mask->getValue(x, y), line ? 0 : 255) << x << "," << y << " height " << height;
            }
    }
}

TEST(SusanEdges, BothResponseFormsMarkAStepAndThinningKeepsALine)
{
    auto step = verticalStep(32, 32, 16);
    std::array<uint8_t, susanTableSize> table {};
    buildSusanBrightnessTable(table.data(), 20.0f, 6);
    for (const bool small : { true, false })
    {
        std::vector<int> response(32 * 32, 0);
        std::vector<uint8_t> marks(32 * 32, susanNoEdge);
        if (small)
            computeSusanEdgeResponseSmall(step->pixels, response.data(), marks.data(), table.data(), 2000, 32, 32);
        else
            computeSusanEdgeResponse(step->pixels, response.data(), marks.data(), table.data(), 2650, 32, 32);
        thinSusanEdges(response.data(), marks.data(), 32, 32);
        for (int y = 6; y < 26; ++y)
        {
            int marked = 0;
            // Counts over the whole row, so a second line elsewhere in it would fail too.
            for (int x = 0; x < 32; ++x)
                marked += marks[(size_t) (y * 32 + x)] < susanEdgeLimit ? 1 : 0;
            EXPECT_EQ(marked, 1) << (small ? "3 x 3" : "disc") << " row " << y;
        }
        EXPECT_EQ(response[0], 0) << "the margin is left alone";
    }
}

TEST(SusanEdges, ThinningRemovesIsolatedPointsAndDrawingWhitensAround)
{
    const int w = 14, h = 12;
    // The response is equal everywhere, so only the lack of marked neighbours sets the point
    // apart.
    std::vector<int> response((size_t) (w * h), 50);
    std::vector<uint8_t> marks((size_t) (w * h), susanNoEdge);
    marks[(size_t) (6 * w + 6)] = 1;
    thinSusanEdges(response.data(), marks.data(), w, h);
    EXPECT_EQ(marks[(size_t) (6 * w + 6)], susanNoEdge);

    std::vector<uint8_t> image((size_t) (w * h), 30), marked((size_t) (w * h), susanNoEdge);
    marked[(size_t) (5 * w + 5)] = 2;
    std::vector<uint8_t> plain = image;
    drawSusanEdges(image.data(), marked.data(), w, h, SxSusanDrawing::whitenAroundMarks);
    drawSusanEdges(plain.data(), marked.data(), w, h, SxSusanDrawing::marksOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const bool mark = x == 5 && y == 5;
            const bool around = std::abs(x - 5) <= 1 && std::abs(y - 5) <= 1;
            // The mark is tested first because it also lies in its own 3 x 3 block, x and y from 4
            // to 6.
            EXPECT_EQ(image[(size_t) (y * w + x)], mark ? 0 : around ? 255 : 30) << x << "," << y;
            EXPECT_EQ(plain[(size_t) (y * w + x)], mark ? 0 : 30) << x << "," << y;
        }
}

TEST(SusanEdges, MasksBelowTheMarginsAreLeftWhiteWithoutReadingOutside)
{
    for (const int side : { 1, 2, 3, 5, 8, 9 })
    {
        // x * 3 + y has the parity of x + y, so this is a checkerboard of 0 and 255.
        auto mask = maskOf(side, side, [](int x, int y) { return (uint8_t) ((x * 3 + y) % 2 ? 255 : 0); });
        detectSusanEdges(*mask);
        EXPECT_EQ(mask->width, side);
        // Side 5 is the first with a pixel, (2, 2), that has two pixels on every side.
        if (side < 5)
        {
            EXPECT_EQ(countWhere(*mask, [](uint8_t v) { return v == 255; }), side * side) << side;
        }
    }
}

TEST(SusanEdges, ThreadsGiveTheOneThreadResult)
{
    auto source = blobs(260, 200);
    auto alone = copyOf(*source), banded = copyOf(*source);
    onOneAndManyThreads([&] { detectSusanEdges(*alone); }, [&] { detectSusanEdges(*banded); });
    EXPECT_TRUE(sameMask(*alone, *banded));
    // Two blank masks would also compare equal, so the result must hold real edges.
    EXPECT_GT(countWhere(*alone, [](uint8_t v) { return v == 0; }), 100);
}
} // namespace lineMaskFixtures
