#pragma once

#include <cstdint>
#include <vector>

class SxImageRgbaBytes;
class SxImageAlphaByte;

// Halftone screens: a threshold matrix built from a spot function is tiled
// over a rotated screen, and each channel is compared with it at several
// sub-pixel samples under a tent weight, so that dots come out anti-aliased.

struct SxSpotFunction
{
    const char* name;                       // null in the entry that ends the table
    double (*function)(double x, double y); // x, y in -1..1
    // Kept for the table's layout; the halftone keeps its matrix to itself,
    // so this stays null.
    uint8_t* thresholdMatrix;
    double tuning[4];     // not read by the operations here
    int32_t directValues; // 1: thresholds are the values x 254; 0: ranks
};

constexpr int halftoneSpotFunctionCount = 5;
// "Round", "Line", "Diamond", "PS Square (Euclidean Dot)", "PS Diamond", then
// an entry with no name.
extern const SxSpotFunction halftoneSpotFunctions[halftoneSpotFunctionCount + 1];

// Limits the halftone clamps its arguments to.
namespace SxHalftoneLimits
{
    constexpr int maxSamples = 128;
    constexpr float maxCellSize = 1024.0f;
    constexpr int maxMatrixSide = 4096;
}

// The side x side threshold matrix (row-major) of a spot function; an index
// outside the table means "Round", a side below 1 means 1 (the spot value at
// the centre) and one above the limit is clamped.
std::vector<uint8_t> buildHalftoneThresholdMatrix(int spotIndex, int side);

// Screens the source into the destination over the area both share (alpha
// copied; the destination may be the source). Screen type 0: one screen at
// angle degrees for all channels; 3: one screen at 45 degrees; any other: red,
// green and blue at 15, 75 and 0 degrees. A cell size below 1 (or not finite)
// acts as 1; samples are clamped to 1..maxSamples.
void halftoneRgba(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float cellSize, int samples,
                  int screenType, int spotIndex, int angle);

// Each of R, G, B becomes 255 where the mask (read clamped to its edges) is
// below the source channel, else 0; alpha copied. Over the area source and
// destination share.
void thresholdByMask(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, const SxImageAlphaByte& mask);
