#pragma once

#include "core/SxGeometry.h"

class SxImageRgbaBytes;
class GPUImageInput;
class GPUImageOutput;
struct SxPackedTile;

// One tile of a tiled run, in the destination's coordinates.
struct SxTileStep
{
    int column = 0;
    int row = 0;
    SxRect tileRect;      // the part the tile writes
    SxRect readRect;      // the tile grown by the margin, clamped to the image
    SxRect insets;        // where the tile lies inside its read rectangle
    bool severalTiles = false;
};

// Per-tile inputs of a chain besides the tile itself (guides, second images,
// masks). prepareTile runs before the tile's draw and finishTile after it,
// also when the draw failed.
class SxTileInputs
{
public:
    virtual ~SxTileInputs() = default;

    // May grow the tile's read rectangle (kept inside the image, never
    // smaller than the runner's), before the tile is cut.
    virtual void adjustReadRect(SxTileStep& /*step*/) {}
    // False stops the run (the images are then left as they were).
    virtual bool prepareTile(const SxTileStep& step) = 0;
    virtual void finishTile() {}
    // Draws the cut tile and pastes its inner part into target. The default
    // uploads it, draws the chain first..last once and reads last back.
    virtual bool drawTile(const SxPackedTile& tile, GPUImageInput* first, GPUImageOutput* last,
                          SxImageRgbaBytes& target, const SxTileStep& step);
};

// The side of a tile for an operation's own largest side and a margin: the
// side plus both margins stays within the GL texture limit. Below 1 when
// nothing fits.
int fitTileSideToLimit(int wantedSide, int glTextureLimit, int margin);

// What a failed run into a raster other than its source leaves there.
enum class SxTiledDestination
{
    // The raster as it was: the tiles are collected in a full-size scratch
    // raster first and copied over at the end.
    keptOnFailure,
    // Whatever tiles were drawn: each tile is written straight in, with no
    // scratch raster. For a caller that drops the raster when the run fails.
    droppedOnFailure
};

// Runs every tile of source through the linked chain first..last and writes
// each tile's inner part into destination. destination may be source itself
// (in place); otherwise both must have the same size. One upload and one
// read-back per tile; a one-tile run copies nothing on the CPU. With several
// tiles, an in-place run reads from one copy of the image, and a run into
// another raster follows writeRule.
//
// True on success, also for a size of 0. False for null nodes, sizes that
// differ, a side below 1, a failed prepareTile or any GPU failure; the
// destination is then byte-identical to what it was, except for a run into
// another raster that was told droppedOnFailure. Needs no context current:
// it holds the shared context itself for the run.
bool runTiledChain(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, GPUImageInput* first,
                   GPUImageOutput* last, int side, int margin, SxTileInputs* inputs,
                   SxTiledDestination writeRule = SxTiledDestination::keptOnFailure);
