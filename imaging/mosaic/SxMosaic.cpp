/*
 * Turns an image into a mosaic of square, hexagonal, octagonal or triangular tiles. The entry
 * points check their input, take the mosaic lock and share one run: find the image's edges, build
 * a grid, adjust it to those edges, then walk its cells. Each cell is assembled into polygons from
 * grid vertices, and each polygon is processed against a common render context. Whether a cell's
 * colour varies comes from a draw seeded by its number, so the same grid makes the same choices.
 */
#include "imaging/mosaic/SxMosaic.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "imaging/maths/SxSharedRandom.h"
#include "imaging/mosaic/detail/SxMosaicEdges.h"
#include "imaging/mosaic/detail/SxMosaicGrid.h"
#include "imaging/mosaic/detail/SxMosaicPolygon.h"

#include <cmath>
#include <initializer_list>

namespace
{
    constexpr float mosaicEdgeSigma = 1.0f;

    // Names one polygon corner relative to a cell: which neighbouring cell holds it, and which of
    // that cell's vertices it is. Neighbouring polygons name the same vertex, so they still meet
    // after the grid has been adjusted.
    struct MosaicCorner
    {
        int rowOffset;
        int columnOffset;
        int vertex;
    };

    // Corners are added in the order given, so each list has to walk round the outline; two
    // entries swapped would make the sides cross.
    MosaicPolygon mosaicPolygonOf(const MosaicGrid& grid, int row, int column,
                                  std::initializer_list<MosaicCorner> corners)
    {
        MosaicPolygon polygon;
        for (const MosaicCorner& corner : corners)
        {
            const MosaicVertex& v = grid.at(row + corner.rowOffset, column + corner.columnOffset, corner.vertex);
            polygon.add(v);
        }
        return polygon;
    }

    void processMosaicPolygon(MosaicRenderContext& context, MosaicPolygon polygon, bool allowSplit, bool vary)
    {
        polygon.process(context, allowSplit, vary);
    }

    // Processes the polygons that belong to one cell; their corners reach at most one row down and
    // one column right. All polygons of a cell share one vary choice. The switch has no default,
    // so a type outside the four would draw nothing, which is why isUsableMosaicRecord checks the
    // type first.
    void renderMosaicCell(MosaicRenderContext& context, const MosaicGrid& grid, int r, int c, bool split, bool vary)
    {
        switch (grid.type)
        {
            case MosaicTileType::squares:
                processMosaicPolygon(context, mosaicPolygonOf(grid, r, c, { { 0, 0, 0 }, { 0, 1, 0 }, { 1, 1, 0 }, { 1, 0, 0 } }),
                                     split, vary);
                return;
            // Two hexagons per cell. The second starts at vertex 2 and closes from vertex 1 of the
            // row below, which is a side of the first walked in the opposite direction, so the two
            // meet without a gap.
            case MosaicTileType::hexagons:
                processMosaicPolygon(context,
                                     mosaicPolygonOf(grid, r, c, { { 0, 0, 0 }, { 0, 0, 1 }, { 0, 0, 2 }, { 1, 0, 1 },
                                                                   { 1, 0, 0 }, { 0, 0, 3 } }),
                                     split, vary);
                processMosaicPolygon(context,
                                     mosaicPolygonOf(grid, r, c, { { 0, 0, 2 }, { 0, 1, 3 }, { 1, 1, 0 }, { 1, 1, 3 },
                                                                   { 1, 0, 2 }, { 1, 0, 1 } }),
                                     split, vary);
                return;
            // Octagons alone cannot fill a plane: each cell has two, joined along the side between
            // vertices 3 and 4, and two four-cornered pieces for the gaps between them. Those gap
            // pieces are never allowed to split, whatever the setting.
            case MosaicTileType::octagons:
                processMosaicPolygon(context,
                                     mosaicPolygonOf(grid, r, c, { { 0, 0, 0 }, { 0, 0, 1 }, { 0, 0, 2 }, { 0, 0, 3 },
                                                                   { 0, 0, 4 }, { 0, 0, 5 }, { 0, 0, 6 }, { 0, 0, 7 } }),
                                     split, vary);
                processMosaicPolygon(context,
                                     mosaicPolygonOf(grid, r, c, { { 0, 0, 3 }, { 0, 1, 6 }, { 0, 1, 5 }, { 1, 1, 0 },
                                                                   { 1, 1, 7 }, { 1, 0, 2 }, { 1, 0, 1 }, { 0, 0, 4 } }),
                                     split, vary);
                processMosaicPolygon(context,
                                     mosaicPolygonOf(grid, r, c, { { 0, 0, 2 }, { 0, 1, 7 }, { 0, 1, 6 }, { 0, 0, 3 } }),
                                     false, vary);
                processMosaicPolygon(context,
                                     mosaicPolygonOf(grid, r, c, { { 0, 0, 5 }, { 0, 0, 4 }, { 1, 0, 1 }, { 1, 0, 0 } }),
                                     false, vary);
                return;
            // All four triangles meet at the cell's vertex 1. The second and fourth also reach
            // vertex 1 of the next column and so cover the space between the two cells; the strip
            // at this cell's own left side is drawn by the cell before it.
            case MosaicTileType::triangles:
                processMosaicPolygon(context, mosaicPolygonOf(grid, r, c, { { 0, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } }),
                                     split, vary);
                processMosaicPolygon(context, mosaicPolygonOf(grid, r, c, { { 0, 0, 1 }, { 0, 1, 0 }, { 0, 1, 1 } }),
                                     split, vary);
                processMosaicPolygon(context, mosaicPolygonOf(grid, r, c, { { 0, 0, 1 }, { 1, 1, 0 }, { 1, 0, 0 } }),
                                     split, vary);
                processMosaicPolygon(context, mosaicPolygonOf(grid, r, c, { { 0, 0, 1 }, { 0, 1, 1 }, { 1, 1, 0 } }),
                                     split, vary);
                return;
        }
    }

    bool isFiniteAndNotNegative(float value) noexcept { return std::isfinite(value) && value >= 0.0f; }

    // Accepts only finite numbers, since NaN or infinity would carry on into the grid and tile
    // arithmetic. Size, spacing and height must also be 0 or more, while neatness, light direction
    // and colour variation may be negative.
    bool isUsableMosaicRecord(const SxMosaicParameters& p) noexcept
    {
        const bool knownType = p.tileType == MosaicTileType::squares || p.tileType == MosaicTileType::hexagons
                            || p.tileType == MosaicTileType::octagons || p.tileType == MosaicTileType::triangles;
        return knownType && isFiniteAndNotNegative(p.tileSize) && isFiniteAndNotNegative(p.tileSpacing)
            && isFiniteAndNotNegative(p.tileHeight) && std::isfinite(p.tileNeatness)
            && std::isfinite(p.lightDirection) && std::isfinite(p.colourVariation);
    }

    // The run after the settings are fixed; the caller holds mosaicLock().
    bool renderMosaicLocked(SxImageRgbaBytes& image, SxImageAlphaByte* tileMask, SxMosaicParameters parameters)
    {
        // parameters is a copy, so raising the size here leaves the caller's record as it was.
        if (parameters.tileSize < mosaicMinimumTileSize)
            parameters.tileSize = mosaicMinimumTileSize;

        MosaicEdgeMaps edges(image.width, image.height);
        // The edges are taken before any tile is rendered, so they describe the picture and not
        // the mosaic. An invalid map ends the run before the edge search is tried.
        if (! edges.magnitude.isValid() || ! findMosaicEdges(image, edges, mosaicEdgeSigma))
            return false;
        MosaicRenderContext context = makeMosaicRenderContext(parameters, edges, image, tileMask);
        MosaicGrid grid;
        if (! buildMosaicGrid(parameters.tileType, context.area, parameters.tileSize, grid))
            return false;
        // Comes after the steps that can return false and before the tiles are rendered, so the
        // clear cannot wipe a tile's mark.
        if (tileMask != nullptr)
            tileMask->clear();
        // Needs both the finished grid and the edge magnitudes, and must precede rendering,
        // because polygons read their corners straight from the grid.
        localiseMosaicGrid(edges.magnitude, context.area, parameters.tileSize, parameters.tileNeatness, grid);
        renderMosaicTiles(context, grid);
        return true;
    }
}

void renderMosaicTiles(MosaicRenderContext& context, const MosaicGrid& grid)
{
    if (grid.vertices.empty())
        return;
    // Matches the loops below, which start at -1: 2 rows and 3 columns give 3 x 4 = 12 cells. The
    // grid must therefore answer for rows -1 to grid.rows and columns -1 to grid.columns, as
    // corners reach one further.
    const float tiles = (float) (grid.rows + 1) * (float) (grid.columns + 1);
    // With 12 cells and a variation of 0.3 this is trunc(3.6) = 3, so each cell has about a 3 in
    // 12 chance. It is a chance per cell, not an exact count; 0 or a negative variation varies
    // none.
    const float variedBelow = std::trunc(tiles * context.parameters.colourVariation);
    const bool allowSplit = context.parameters.allowSplit != 0;
    int32_t tile = 0;
    for (int r = -1; r < grid.rows; ++r)
        for (int c = -1; c < grid.columns; ++c)
        {
            ++tile;
            // The draw depends only on the cell's number, counted from 1 along each row, so
            // changing the loop order changes which cells vary. It also reseeds the generator
            // behind sharedRandomFloat and so displaces that sequence.
            const bool vary = seededRandomFloat(tile, 0) * tiles < variedBelow;
            renderMosaicCell(context, grid, r, c, allowSplit, vary);
        }
}

SxMosaicParameters squareMosaicParameters(float tileSize, float tileSpacing, float tileNeatness,
                                          bool paintTilesBlack) noexcept
{
    SxMosaicParameters parameters;
    parameters.tileType = MosaicTileType::squares;
    // The same floor that renderMosaicLocked applies, so the record already shows the size that
    // will be used.
    parameters.tileSize = tileSize < mosaicMinimumTileSize ? mosaicMinimumTileSize : tileSize;
    parameters.tileNeatness = tileNeatness;
    parameters.paintTilesBlack = paintTilesBlack ? 1 : 0;
    parameters.antialiasing = 0;
    parameters.tileSpacing = tileSpacing;
    // Makes the threshold in renderMosaicTiles 0, so no cell is varied.
    parameters.colourVariation = 0.0f;
    return parameters;
}

bool renderMosaic(SxImageRgbaBytes& image, SxImageAlphaByte* tileMask, float tileSize, float tileSpacing,
                  float tileNeatness, bool paintTilesBlack)
{
    // Only the values that the caller supplies are checked; the remaining settings come from
    // squareMosaicParameters.
    if (! isFiniteAndNotNegative(tileSize) || ! isFiniteAndNotNegative(tileSpacing) || ! std::isfinite(tileNeatness)
        || ! image.isValid())
        return false;
    // Held for the whole run. A std::mutex is not recursive, so nothing called under it may enter
    // either public render function on the same thread.
    const std::lock_guard<std::mutex> hold(mosaicLock());
    return renderMosaicLocked(image, tileMask,
                              squareMosaicParameters(tileSize, tileSpacing, tileNeatness, paintTilesBlack));
}

bool renderMosaicWithParameters(SxImageRgbaBytes& image, SxImageAlphaByte* tileMask,
                                const SxMosaicParameters& parameters)
{
    if (! isUsableMosaicRecord(parameters) || ! image.isValid())
        return false;
    // Taken only after the checks, so a rejected record returns without waiting for a run in
    // progress.
    const std::lock_guard<std::mutex> hold(mosaicLock());
    return renderMosaicLocked(image, tileMask, parameters);
}
