/*
 * Paints a list of colours as a near-square grid of equal cells over a black background. The
 * background goes down first, so whatever the cells don't cover, including a short last row, stays
 * black.
 */
#include "SxSwatchGrid.h"

#include "core/SxImageRgbaBytes.h"
#include "core/SxPixelOps.h"

#include <cmath>

namespace
{
    constexpr uint32_t swatchGridOpaqueBlack = 0xffu;

    // Cells lie inside the image by construction: cell size x count <= size.
    void fillSwatchCell(SxImageRgbaBytes& image, int left, int top, int width, int height, uint32_t colour) noexcept
    {
        for (int y = top; y < top + height; ++y)
        {
            uint8_t* row = image.getRow(y);
            for (int x = left; x < left + width; ++x)
                storePixelWord(row + (size_t) x * 4, colour);
        }
    }
}

void drawColourSwatchGrid(SxImageRgbaBytes& image, std::vector<uint32_t> colours)
{
    if (! image.isValid())
        return;
    fillSwatchCell(image, 0, 0, image.width, image.height, swatchGridOpaqueBlack);
    // More colours than pixels leave cells of no pixels: nothing to draw.
    if (colours.empty() || colours.size() > (size_t) image.width * (size_t) image.height)
        return;
    const int n = (int) colours.size();

    // n is at least 1 here, so rows is too and the division is defined. One extra row always
    // suffices, since the remainder is smaller than rows and so fits within columns.
    int rows = (int) std::sqrt((double) n);
    const int columns = n / rows;
    if (rows * columns < n)
        rows += 1;
    // Division drops the remainder: 103 pixels over 5 columns gives cells of 20 and a black strip
    // of 3.
    const int cellWidth = image.width / columns;
    const int cellHeight = image.height / rows;
    if (cellWidth == 0 || cellHeight == 0)
        return;
    for (int k = 0; k < n; ++k)
    {
        const int row = k / columns;
        const int column = k % columns;
        fillSwatchCell(image, column * cellWidth, row * cellHeight, cellWidth, cellHeight, colours[(size_t) k]);
    }
}
