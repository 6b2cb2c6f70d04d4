#pragma once

#include "core/SxGeometry.h"

// Tiling of work on rasters. A tile (column i, row j) of side s covers
// i x s .. min((i + 1) x s, width) - 1 and likewise down; its read rectangle
// grows it by a margin on every side, clamped to the image; the insets say
// where the tile lies inside its read rectangle. Rectangles are inclusive.

struct SxTileCounts
{
    int columns = 0;
    int rows = 0;

    int total() const noexcept { return columns * rows; }
};

// The largest tile any tiled operation uses.
constexpr int maxTileSide = 2000;

// When an image needs several tiles anyway, an operation that keeps to memory
// holds each tile's read rectangle (tile and margins) to about this side:
// every stage of its chain holds a texture of that size, so the side sets most
// of a full-size render's memory.
constexpr int tileMemoryReadSide = 1400;
// ... but a tile never shrinks below this for it, whatever its margins.
constexpr int tileMemorySmallestSide = 768;

// The tile side that keeps to memory: side itself when the image fits one
// tile of it (or side is below 1), else at most tileMemoryReadSide less both
// margins and at least tileMemorySmallestSide (never above side). Tiles join
// the same way at any side.
int limitTileSideForMemory(int imageWidth, int imageHeight, int side, int margin);

SxTileCounts computeTileCounts(const SxPoint& imageSize, int side);
SxRect computeTileRect(const SxPoint& imageSize, int side, int column, int row);
// The read rectangle of a tile; insets receives left, top, right and bottom.
SxRect computeReadRect(const SxPoint& imageSize, int side, int column, int row, int margin, SxRect& insets);

// The tile side for a GL texture limit, an operation's own limit and a margin:
// at most 2000 and 95 % of the GL limit, shrunk until the side and both margins
// fit the GL limit. Below 1 when nothing fits.
int computeTileSide(int glTextureLimit, int limit, int margin);
