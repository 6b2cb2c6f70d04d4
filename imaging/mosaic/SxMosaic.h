#pragma once

#include "imaging/mosaic/SxMosaicParameters.h"

class SxImageAlphaByte;
class SxImageRgbaBytes;
struct MosaicGrid;
struct MosaicRenderContext;

// The tile mosaic: a grid of squares, hexagons, octagons or triangles laid
// over the image, its vertices drawn toward the image's strong edges, each
// tile painted with the mean colour of the pixels it covers (or the image
// itself), shrunk by the spacing so that gaps remain, and split along a
// strong edge that crosses it. The optional mask receives the tile shapes.
//
// Mosaics take mosaicLock() for their whole run: the draw counter is shared
// by the process, so a second caller waits. A fresh process repeats the same
// mosaic.

// Paints every tile of the grid in row and column order, tiles numbered from
// 1: tile n is varied in colour when seededRandomFloat(n, 0) x T is below
// trunc(T x colour variation), T the number of tiles. Octagon cells add two
// small squares that never split.
void renderMosaicTiles(MosaicRenderContext& context, const MosaicGrid& grid);

// The record renderMosaic runs with: squares, the tile size (4 when below 4),
// spacing, neatness and paint-black from the arguments, no antialiasing and
// no colour variation; every other field keeps its start value.
SxMosaicParameters squareMosaicParameters(float tileSize, float tileSpacing, float tileNeatness,
                                          bool paintTilesBlack) noexcept;

// The entry, in place: clears the mask, runs with squareMosaicParameters,
// finds the edges with sigma 1, lays and localises the grid and paints the
// tiles. Sizes and spacings that are not finite or are negative, a neatness
// that is not finite and an empty image are refused: false, nothing changed.
bool renderMosaic(SxImageRgbaBytes& image, SxImageAlphaByte* tileMask, float tileSize, float tileSpacing,
                  float tileNeatness, bool paintTilesBlack);

// The same run with every setting taken from the record (any tile type).
// Refused as renderMosaic refuses, and also for settings that are not finite
// or a tile type outside the four.
bool renderMosaicWithParameters(SxImageRgbaBytes& image, SxImageAlphaByte* tileMask,
                                const SxMosaicParameters& parameters);
