#pragma once

#include <cstdint>
#include <vector>

class SxImageRgbaBytes;

// Fills the image with opaque black and draws the packed colours as a grid of
// equal cells, row by row: rows = trunc(sqrt(n)), columns = trunc(n / rows),
// one more row when that leaves colours out (27 colours: 6 rows of 5). Cells
// are image width / columns by image height / rows pixels; cells without a
// colour stay black. No colour leaves the image black; a grid with more rows
// or columns than pixels draws only the cells that have pixels.
void drawColourSwatchGrid(SxImageRgbaBytes& image, std::vector<uint32_t> colours);
