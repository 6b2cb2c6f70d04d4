#pragma once

#include <cstdint>

class SxImageRgbaBytes;
class SxImageAlphaByte;

// Scatter filters: row by row, left to right, each pixel's current value is
// copied to a random position up to distance away (when that lies inside),
// drawn from the shared generator after seeding it with the seed. The raster
// changes while it is walked, so a value copied ahead can travel again. The
// same seed gives the same scatter while nothing else draws in between. A
// distance that is negative or not finite changes nothing and draws nothing.

// Whole pixels; the angle spans half a turn.
void scatterPixelsRgba(SxImageRgbaBytes& image, float distance, int32_t seed) noexcept;
// Mask bytes; the angle spans a whole turn.
void scatterPixels(SxImageAlphaByte& mask, float distance, int32_t seed) noexcept;
