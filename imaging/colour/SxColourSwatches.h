#pragma once

#include <cstdint>
#include <vector>

class SxImageRgbaBytes;

// Fills squares of trunc(width / 20) pixels (inclusive bounds, so
// neighbouring squares share their edge) with the packed colours, eleven to a
// column, then the next column to the right; squares outside the image are
// clipped away.
void drawColourSwatches(SxImageRgbaBytes& image, const std::vector<uint32_t>& colours);
