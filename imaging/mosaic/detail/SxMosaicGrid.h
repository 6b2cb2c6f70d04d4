#pragma once

#include "imaging/mosaic/SxMosaicParameters.h"
#include "imaging/raster/SxBlurArea.h"

#include <vector>

class SxImageAlphaByte;

// The vertex grids of the mosaic. Cells run from row -1 to rows and from
// column -1 to columns, one ring beyond the area so that border tiles exist;
// rows and columns are the area's size divided by the pitch, rounded up.
// Every cell holds the same number of vertices: 1 for squares, 4 for
// hexagons, 8 for octagons, 2 for triangles.

struct MosaicVertex
{
    float x = 0.0f;
    float y = 0.0f;
};

struct MosaicGrid
{
    MosaicTileType type = MosaicTileType::squares;
    int rows = 0;
    int columns = 0;
    int verticesPerCell = 1;
    std::vector<MosaicVertex> vertices;

    int rowStride() const noexcept { return (columns + 2) * verticesPerCell; }
    // Vertex k of the cell in row -1..rows, column -1..columns.
    MosaicVertex& at(int row, int column, int k) noexcept { return vertices[indexOf(row, column, k)]; }
    const MosaicVertex& at(int row, int column, int k) const noexcept { return vertices[indexOf(row, column, k)]; }

private:
    size_t indexOf(int row, int column, int k) const noexcept
    {
        return (size_t) (row + 1) * (size_t) rowStride() + (size_t) ((column + 1) * verticesPerCell + k);
    }
};

// Grids larger than this many vertices are refused.
constexpr double mosaicMaximumGridVertices = 1 << 28;

// s = tile size. Squares: pitch s; P0 = (left + c s + s/2, top + r s + s/2).
// Hexagons: f = s/2, side a = 2f / sqrt 3, row pitch s, column pitch 3a;
// with X = left + 3a c + a/2, Y = top + r s: P0 = (X, Y), P1 = (X + a, Y),
// P2 = (X + 1.5a, Y + f), P3 = (X - a/2, Y + f).
// Octagons: side f = s / (1 + sqrt 2), e = sqrt 2 f / 2, pitch s + f; with
// X = left + (s + f) c, Y = top + (s + f) r the eight corners clockwise from
// (X, Y), (X + f, Y).
// Triangles: f = s/2, g = sqrt 3 f, row pitch 2g, column pitch s;
// P0 = (left + c s, top + 2g r), P1 = P0 + (f, g).
// A tile size that is not finite or not positive, an empty area or a grid
// beyond mosaicMaximumGridVertices is refused: false, the grid emptied.
bool buildSquareGrid(const SxBlurArea& area, float tileSize, MosaicGrid& grid);
bool buildHexagonGrid(const SxBlurArea& area, float tileSize, MosaicGrid& grid);
bool buildOctagonGrid(const SxBlurArea& area, float tileSize, MosaicGrid& grid);
bool buildTriangleGrid(const SxBlurArea& area, float tileSize, MosaicGrid& grid);
bool buildMosaicGrid(MosaicTileType type, const SxBlurArea& area, float tileSize, MosaicGrid& grid);

// Moves each vertex, in grid order, to the strongest magnitude of a window
// around it. With w = (1 - neatness) x trunc(tile size) and h = trunc(w / 2),
// two counted draws rx, ry give the default position (trunc(rx - w/2) + x,
// trunc(ry - w/2) + y); the window runs from (x - h, y - h) to
// (x - h + trunc w, y - h + trunc w), clamped to the area and the map. Its
// first pixel sets the running maximum and each later pixel strictly above it
// takes the vertex there. Neatness 1 keeps the grid regular.
void localiseMosaicGrid(const SxImageAlphaByte& magnitude, const SxBlurArea& area, float tileSize,
                        float neatness, MosaicGrid& grid);
