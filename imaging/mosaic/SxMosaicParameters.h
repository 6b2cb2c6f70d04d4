#pragma once

#include <cstdint>
#include <mutex>

// The mosaic's settings and its process-wide draw counter.
//
// Every mosaic runs with a record of its own. The draw counter is shared by
// the process, so only one mosaic may run at a time: every mosaic holds
// mosaicLock() for its whole run, and its draws follow one another.

enum class MosaicTileType : int32_t
{
    squares = 0,
    hexagons = 1,
    octagons = 2,
    triangles = 3,
};

struct SxMosaicParameters
{
    float tileSize = 15.0f;      // edge length of a tile, in pixels
    float tileHeight = 4.0f;     // depth of the bevel band along tile edges
    float tileSpacing = 1.0f;    // gap between tiles
    float tileNeatness = 0.65f;  // 1 keeps the grid regular, lower lets vertices wander
    int32_t allowSplit = 1;      // tiles crossing a strong edge may be split
    float lightDirection = 135.0f; // degrees
    float colourVariation = 0.2f;  // share of tiles whose colour is varied at random
    uint8_t antialiasing = 1;    // 3 x 3 samples a pixel
    int32_t colourAveraging = 1; // tiles take their mean colour, else the image's pixels
    MosaicTileType tileType = MosaicTileType::hexagons;
    int32_t tileSurface = 0;     // 1: rough, bevel distances shortened at random
    int32_t groutMode = 0;       // not read by the mosaic
    uint8_t paintTilesBlack = 1; // tiles become opaque black instead of their colour
};

constexpr int32_t mosaicRoughSurface = 1;
constexpr float mosaicMinimumTileSize = 4.0f;

// Held by every mosaic for the whole of its run, so that a second caller waits.
std::mutex& mosaicLock();

// A counted draw: advances the process-wide counter (0 at start-up, never
// reset by the program) and answers seededRandomFloat(counter, 0), so a fresh
// process repeats the same sequence of draws.
float countedMosaicDraw();

// For tests only: restarts the counter at 0 so that two runs in one process
// can be compared.
void resetMosaicDrawCounterForTesting();

// How much a tile shrinks about its centre to leave the spacing between
// tiles: 1 - spacing / size, but 0.5 once the spacing is above half the size.
float mosaicShrinkScale(float tileSize, float tileSpacing) noexcept;
