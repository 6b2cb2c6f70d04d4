/*
 * Checks the vertex grids that tiles are cut from, in two stages: building a regular grid over an
 * area, then moving its vertices toward strong edges. A grid has one extra ring of cells around
 * the area, so row and column indices run from -1 to rows and columns inclusive. The second stage
 * takes numbers from a counter that keeps running between calls, so a test that predicts positions
 * restarts it first.
 */
#include "imaging/mosaic/detail/SxMosaicGrid.h"

#include "core/SxImageAlphaByte.h"
#include "imaging/maths/SxSharedRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

TEST(MosaicGrid, EachTypeLaysThePartVerticesOverASmallArea)
{
    struct Vertex
    {
        // Row and column name a cell, and k picks one of the vertices that the cell owns.
        int row, column, k;
        float x, y;
    };
    struct Case
    {
        MosaicTileType type;
        int rows, columns, verticesPerCell;
        std::vector<Vertex> vertices;
    };
    // Tile size 10 over 30 x 30 pixels. Hexagon side a = 5.7735, octagon side
    // f = 4.1421 with e = 2.9289, triangle height g = 8.6603.
    const std::vector<Case> cases = {
        { MosaicTileType::squares, 3, 3, 1, { { 0, 0, 0, 5.0f, 5.0f }, { -1, -1, 0, -5.0f, -5.0f }, { 3, 3, 0, 35.0f, 35.0f }, { 1, 2, 0, 25.0f, 15.0f } } },
        { MosaicTileType::hexagons, 3, 2, 4,
          { { 0, 0, 0, 2.8868f, 0.0f }, { 0, 0, 1, 8.6603f, 0.0f }, { 0, 0, 2, 11.5470f, 5.0f }, { 0, 0, 3, 0.0f, 5.0f },
            { 1, 1, 2, 28.8675f, 15.0f }, { -1, -1, 0, -14.4338f, -10.0f } } },
        { MosaicTileType::octagons, 3, 3, 8,
          { { 0, 0, 0, 0.0f, 0.0f }, { 0, 0, 1, 4.1421f, 0.0f }, { 0, 0, 2, 7.0711f, 2.9289f }, { 0, 0, 3, 7.0711f, 7.0711f },
            { 0, 0, 4, 4.1421f, 10.0f }, { 0, 0, 5, 0.0f, 10.0f }, { 0, 0, 6, -2.9289f, 7.0711f }, { 0, 0, 7, -2.9289f, 2.9289f },
            { 1, 2, 4, 32.4264f, 24.1421f } } },
        { MosaicTileType::triangles, 2, 3, 2,
          { { 0, 0, 0, 0.0f, 0.0f }, { 0, 0, 1, 5.0f, 8.6603f }, { 1, 2, 0, 20.0f, 17.3205f }, { 1, 2, 1, 25.0f, 25.9808f },
            { 2, 3, 0, 30.0f, 34.6410f } } },
    };
    const SxBlurArea area = SxBlurArea::whole(30, 30);
    for (const Case& c : cases)
    {
        MosaicGrid grid;
        ASSERT_TRUE(buildMosaicGrid(c.type, area, 10.0f, grid));
        EXPECT_EQ(grid.type, c.type);
        EXPECT_EQ(grid.rows, c.rows) << (int) c.type;
        EXPECT_EQ(grid.columns, c.columns) << (int) c.type;
        EXPECT_EQ(grid.verticesPerCell, c.verticesPerCell) << (int) c.type;
        // The + 2 is the extra ring, one cell on each side, which lets tiles at the border start
        // outside the area.
        EXPECT_EQ(grid.vertices.size(), (size_t) ((c.rows + 2) * (c.columns + 2) * c.verticesPerCell)) << (int) c.type;
        for (const Vertex& v : c.vertices)
        {
            const MosaicVertex& got = grid.at(v.row, v.column, v.k);
            // The expected numbers are rounded to four decimals, hence the tolerance.
            EXPECT_NEAR(got.x, v.x, 1e-3) << "type " << (int) c.type << " cell " << v.row << "," << v.column << " k " << v.k;
            EXPECT_NEAR(got.y, v.y, 1e-3) << "type " << (int) c.type << " cell " << v.row << "," << v.column << " k " << v.k;
        }
    }
}

TEST(MosaicGrid, AreaOffsetMovesTheGrid)
{
    SxBlurArea area = SxBlurArea::whole(100, 100);
    area.left = 20;
    area.top = 40;
    // Right and bottom are inclusive: 20..49 is 30 pixels and gives 3 columns, 40..59 is 20 pixels
    // and gives 2 rows. The first vertex lies half a tile inside the corner, at 20 + 5 and 40 + 5.
    area.right = 49;
    area.bottom = 59;
    MosaicGrid grid;
    ASSERT_TRUE(buildSquareGrid(area, 10.0f, grid));
    EXPECT_EQ(grid.rows, 2);
    EXPECT_EQ(grid.columns, 3);
    EXPECT_FLOAT_EQ(grid.at(0, 0, 0).x, 25.0f);
    EXPECT_FLOAT_EQ(grid.at(0, 0, 0).y, 45.0f);
}

TEST(MosaicGrid, UnusableTileSizesAndAreasAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    MosaicGrid grid;
    // 1e-6 is a valid positive number, but over 20000 pixels it would ask for about 2 x 10^10
    // columns, so the size of the grid has to be limited as well as the sign of the tile size.
    for (float size : { 0.0f, -4.0f, nan, inf, 1e-6f })
    {
        // The grid is filled again on each pass, so an empty vertex list afterwards proves that
        // the refusal cleared it.
        ASSERT_TRUE(buildSquareGrid(SxBlurArea::whole(8, 8), 4.0f, grid));
        EXPECT_FALSE(buildHexagonGrid(SxBlurArea::whole(20000, 20000), size, grid)) << size;
        EXPECT_TRUE(grid.vertices.empty()) << size;
    }
    EXPECT_FALSE(buildOctagonGrid(SxBlurArea::whole(0, 10), 10.0f, grid));
    EXPECT_FALSE(buildMosaicGrid((MosaicTileType) 7, SxBlurArea::whole(10, 10), 10.0f, grid));
}

TEST(MosaicGrid, NeatnessOneKeepsTheGridRegular)
{
    SxImageAlphaByte magnitude(40, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            magnitude.getRowPointer(y)[x] = (uint8_t) ((x * 37 + y * 91) % 251);
    MosaicGrid grid;
    ASSERT_TRUE(buildSquareGrid(SxBlurArea::whole(40, 40), 10.0f, grid));
    const std::vector<MosaicVertex> regular = grid.vertices;
    localiseMosaicGrid(magnitude, SxBlurArea::whole(40, 40), 10.0f, 1.0f, grid);
    ASSERT_EQ(grid.vertices.size(), regular.size());
    for (size_t i = 0; i < regular.size(); ++i)
    {
        // The comparison is exact on purpose: a vertex must not move even by a rounding error.
        EXPECT_EQ(grid.vertices[i].x, regular[i].x) << i;
        EXPECT_EQ(grid.vertices[i].y, regular[i].y) << i;
    }
}

// Tile 10, neatness 0.5: w = 5, h = 2, so a window spans x - 2 .. x + 3. The
// draws come two a vertex in grid order, from a restarted counter.
TEST(MosaicGrid, VerticesSnapToTheStrongestEdgeInTheirWindowOrTakeTheDrawnDefault)
{
    SxImageAlphaByte magnitude(40, 40);
    // Pixel (17, 14) lies in the window 13..18 around 15, while the windows of the neighbours at 5
    // and 25 cover 3..8 and 23..28 and see neither bright pixel.
    magnitude.getRowPointer(14)[17] = 90; // inside the window of (15, 15) only
    magnitude.getRowPointer(16)[16] = 60; // weaker, in the same window
    MosaicGrid grid;
    ASSERT_TRUE(buildSquareGrid(SxBlurArea::whole(40, 40), 10.0f, grid));
    const std::vector<MosaicVertex> regular = grid.vertices;
    resetMosaicDrawCounterForTesting();
    localiseMosaicGrid(magnitude, SxBlurArea::whole(40, 40), 10.0f, 0.5f, grid);

    for (size_t i = 0; i < regular.size(); ++i)
    {
        const MosaicVertex& was = regular[i];
        const MosaicVertex& now = grid.vertices[i];
        if (was.x == 15.0f && was.y == 15.0f)
        {
            EXPECT_EQ(now.x, 17.0f);
            EXPECT_EQ(now.y, 14.0f);
            continue;
        }
        // Vertex 0 takes draws 1 and 2, vertex 1 takes 3 and 4, and the ring counts too. The
        // numbering runs on past the vertex that snapped, so that one must use up its two draws as
        // well, or the vertices after it would shift.
        const float rx = seededRandomFloat((int32_t) (2 * i + 1), 0);
        const float ry = seededRandomFloat((int32_t) (2 * i + 2), 0);
        // Truncation is toward zero, so a default moves the vertex by whole pixels.
        EXPECT_EQ(now.x, std::trunc(rx - 2.5f) + was.x) << i;
        EXPECT_EQ(now.y, std::trunc(ry - 2.5f) + was.y) << i;
    }
}

// The first draw after a restart has number 1, not 0. The snapping test above relies on this when
// it predicts positions.
TEST(MosaicGrid, CountedDrawsFollowTheCounterFromItsStart)
{
    resetMosaicDrawCounterForTesting();
    for (int32_t n = 1; n <= 3; ++n)
        EXPECT_EQ(countedMosaicDraw(), seededRandomFloat(n, 0)) << n;
}
