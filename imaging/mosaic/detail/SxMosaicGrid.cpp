/*
 * Lays out the corner points of a regular tile pattern and then pulls each point toward a nearby
 * strong edge. Each shape supplies its pitches and a function that places one cell's vertices; a
 * common routine checks the size, allocates and fills the grid, ring included. Localising comes
 * second and rewrites the vertices in place. It takes two draws a vertex from the process-wide
 * counter, so the result depends on the vertex order and on the draws made before.
 */
#include "imaging/mosaic/detail/SxMosaicGrid.h"

#include "core/SxImageAlphaByte.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
    // Bounds cell counts and window coordinates before they become int, leaving room for the small
    // additions that follow.
    constexpr int mosaicCoordinateLimit = 1 << 30;

    // What tells one shape from another. place receives the first of verticesPerCell consecutive
    // vertices and must write them all.
    struct MosaicGridShape
    {
        MosaicTileType type;
        int verticesPerCell;
        float rowPitch;
        float columnPitch;
        // Writes the cell's vertices from its column and row.
        std::function<void(MosaicVertex* cell, float column, float row)> place;
    };

    // The limit is applied in double, before the cast, so that a tiny pitch cannot overflow int. A
    // span of 100 with pitch 15 gives 7 cells.
    int mosaicCellCount(int span, float pitch) noexcept
    {
        return (int) std::min((double) mosaicCoordinateLimit, std::ceil((double) span / (double) pitch));
    }

    bool buildMosaicGridOfShape(const SxBlurArea& area, float tileSize, const MosaicGridShape& shape,
                                MosaicGrid& grid)
    {
        // Emptied before any check, so a refused build leaves no old vertices behind; type and
        // verticesPerCell are still those of the requested shape.
        grid.vertices.clear();
        grid.rows = grid.columns = 0;
        grid.type = shape.type;
        grid.verticesPerCell = shape.verticesPerCell;
        if (! std::isfinite(tileSize) || tileSize <= 0.0f || area.isEmpty())
            return false;
        // The area's right and bottom are inclusive, hence the + 1.
        const int rows = mosaicCellCount(area.bottom - area.top + 1, shape.rowPitch);
        const int columns = mosaicCellCount(area.right - area.left + 1, shape.columnPitch);
        // Multiplied in double, since the product of two large counts would overflow int.
        if ((double) (rows + 2) * (double) (columns + 2) * shape.verticesPerCell > mosaicMaximumGridVertices)
            return false;

        // Rows and columns must be set before the resize and the loops, because rowStride() and
        // at() compute from columns.
        grid.rows = rows;
        grid.columns = columns;
        grid.vertices.resize((size_t) (rows + 2) * (size_t) grid.rowStride());
        for (int r = -1; r <= rows; ++r)
            for (int c = -1; c <= columns; ++c)
                shape.place(&grid.at(r, c, 0), (float) c, (float) r);
        return true;
    }
}

bool buildSquareGrid(const SxBlurArea& area, float tileSize, MosaicGrid& grid)
{
    const float s = tileSize, left = (float) area.left, top = (float) area.top;
    return buildMosaicGridOfShape(area, s,
                                  { MosaicTileType::squares, 1, s, s,
                                    [=](MosaicVertex* p, float c, float r) {
                                        p[0] = { left + c * s + s / 2.0f, top + r * s + s / 2.0f };
                                    } },
                                  grid);
}

// The tile size is the distance between opposite flat sides: size 15 gives a side a of about 8.66.
// A cell spans two hexagons of the honeycomb yet stores four points, the other corners belonging
// to neighbouring cells.
bool buildHexagonGrid(const SxBlurArea& area, float tileSize, MosaicGrid& grid)
{
    const float s = tileSize, left = (float) area.left, top = (float) area.top;
    const float f = s / 2.0f, a = 2.0f * f / std::sqrt(3.0f);
    return buildMosaicGridOfShape(area, s,
                                  { MosaicTileType::hexagons, 4, s, 3.0f * a,
                                    [=](MosaicVertex* p, float c, float r) {
                                        const float x = left + 3.0f * a * c + a / 2.0f, y = top + r * s;
                                        p[0] = { x, y };
                                        p[1] = { x + a, y };
                                        p[2] = { x + 1.5f * a, y + f };
                                        p[3] = { x - a / 2.0f, y + f };
                                    } },
                                  grid);
}

// The tile size is the octagon's full width, f + 2e: size 10 gives f of about 4.14 and e of about
// 2.93. The pitch adds one more f, so octagons next to each other in a row stand one side length
// apart.
bool buildOctagonGrid(const SxBlurArea& area, float tileSize, MosaicGrid& grid)
{
    const float s = tileSize, left = (float) area.left, top = (float) area.top;
    const float f = s / (1.0f + std::sqrt(2.0f)), e = std::sqrt(2.0f) * f / 2.0f, pitch = s + f;
    return buildMosaicGridOfShape(area, s,
                                  { MosaicTileType::octagons, 8, pitch, pitch,
                                    [=](MosaicVertex* p, float c, float r) {
                                        const float x = left + pitch * c, y = top + pitch * r;
                                        p[0] = { x, y };
                                        p[1] = { x + f, y };
                                        p[2] = { x + f + e, y + e };
                                        p[3] = { x + f + e, y + e + f };
                                        p[4] = { x + f, y + 2.0f * e + f };
                                        p[5] = { x, y + 2.0f * e + f };
                                        p[6] = { x - e, y + e + f };
                                        p[7] = { x - e, y + e };
                                    } },
                                  grid);
}

// Each cell row holds two staggered lines of points, the second half a tile to the right and one
// triangle height lower. Size 10 gives f = 5, g of about 8.66 and a row pitch of about 17.32.
bool buildTriangleGrid(const SxBlurArea& area, float tileSize, MosaicGrid& grid)
{
    const float s = tileSize, left = (float) area.left, top = (float) area.top;
    const float f = s / 2.0f, g = std::sqrt(3.0f) * f;
    return buildMosaicGridOfShape(area, s,
                                  { MosaicTileType::triangles, 2, 2.0f * g, s,
                                    [=](MosaicVertex* p, float c, float r) {
                                        p[0] = { left + c * s, top + 2.0f * g * r };
                                        p[1] = { p[0].x + f, p[0].y + g };
                                    } },
                                  grid);
}

bool buildMosaicGrid(MosaicTileType type, const SxBlurArea& area, float tileSize, MosaicGrid& grid)
{
    switch (type)
    {
        case MosaicTileType::squares: return buildSquareGrid(area, tileSize, grid);
        case MosaicTileType::hexagons: return buildHexagonGrid(area, tileSize, grid);
        case MosaicTileType::octagons: return buildOctagonGrid(area, tileSize, grid);
        case MosaicTileType::triangles: return buildTriangleGrid(area, tileSize, grid);
    }
    // Reached only by a value outside the four types, which a cast from an integer can produce.
    grid.vertices.clear();
    grid.rows = grid.columns = 0;
    return false;
}

namespace
{
    // Needs low <= high. A window wholly outside the bounds collapses onto their nearest edge, so
    // it still holds at least one pixel.
    int mosaicWindowBound(float value, int low, int high) noexcept
    {
        return std::clamp(truncatedWithin((double) value, mosaicCoordinateLimit), low, high);
    }

    // The vertex arrives at its default position and stays there unless a later pixel beats the
    // first one, so a flat window leaves it alone. Among equal maxima the earliest in row order
    // wins.
    void moveToStrongestMagnitude(const SxImageAlphaByte& magnitude, const SxBlurArea& window, MosaicVertex& vertex)
    {
        bool first = true;
        uint8_t strongest = 0;
        for (int y = window.top; y <= window.bottom; ++y)
        {
            const uint8_t* row = magnitude.getRowPointer(y);
            for (int x = window.left; x <= window.right; ++x)
            {
                if (first)
                {
                    strongest = row[x];
                    first = false;
                }
                else if (row[x] > strongest)
                {
                    strongest = row[x];
                    vertex = { (float) x, (float) y };
                }
            }
        }
    }
}

void localiseMosaicGrid(const SxImageAlphaByte& magnitude, const SxBlurArea& area, float tileSize,
                        float neatness, MosaicGrid& grid)
{
    // Returns before any draw, so refused settings do not advance the counter.
    if (! std::isfinite(tileSize) || ! std::isfinite(neatness))
        return;
    SxBlurArea bounds = area;
    bounds.right = std::min(bounds.right, magnitude.width - 1);
    bounds.bottom = std::min(bounds.bottom, magnitude.height - 1);
    const bool canLook = magnitude.isValid() && ! bounds.isEmpty();

    // Size 15 with neatness 0.65 gives w = 5.25, h = 2 and span = 5, so the window runs from x - 2
    // to x + 3. A draw of 0.5 gives a default shift of trunc(0.5 - 2.625) = -2.
    const float w = (1.0f - neatness) * std::trunc(tileSize);
    const float h = std::trunc(w / 2.0f);
    const float span = std::trunc(w);
    for (MosaicVertex& vertex : grid.vertices)
    {
        // Drawn even when there is no map to search, so each vertex uses exactly two draws.
        // Separate declarators fix the order, x before y.
        const float rx = countedMosaicDraw(), ry = countedMosaicDraw();
        const MosaicVertex original = vertex;
        vertex = { std::trunc(rx - w / 2.0f) + original.x, std::trunc(ry - w / 2.0f) + original.y };
        if (! canLook)
            continue;
        SxBlurArea window;
        // Centred on the grid position, not on the shifted default, so the draws do not change
        // which pixels are searched.
        window.left = mosaicWindowBound(original.x - h, bounds.left, bounds.right);
        window.top = mosaicWindowBound(original.y - h, bounds.top, bounds.bottom);
        window.right = mosaicWindowBound(original.x - h + span, bounds.left, bounds.right);
        window.bottom = mosaicWindowBound(original.y - h + span, bounds.top, bounds.bottom);
        moveToStrongestMagnitude(magnitude, window, vertex);
    }
}
