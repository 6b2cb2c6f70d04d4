/*
 * Paints a list of packed colours as a grid of squares, in list order, and does nothing for an
 * invalid image.
 */
#include "imaging/colour/SxColourSwatches.h"

#include "core/SxGeometry.h"
#include "core/SxImageRgbaBytes.h"

namespace
{
    constexpr int swatchesPerColumn = 11;
    constexpr int swatchColumnsAcross = 20;
}

void drawColourSwatches(SxImageRgbaBytes& image, const std::vector<uint32_t>& colours)
{
    if (! image.isValid())
        return;
    // Integer division: a width below 20 gives a cell of 0.
    const float cell = (float) (image.width / swatchColumnsAcross);
    for (size_t k = 0; k < colours.size(); ++k)
    {
        // Colour 13 lands in column 1, row 2.
        const float column = (float) (k / swatchesPerColumn);
        const float row = (float) (k % swatchesPerColumn);
        image.fillRect(SxRect(cell * column, cell * row, cell * (column + 1.0f), cell * (row + 1.0f)), colours[k]);
    }
}
