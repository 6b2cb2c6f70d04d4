/*
 * Converts a raster to premultiplied rows on demand, holding one band at a time. getRow converts
 * only when the wanted row lies outside the current band, so reading rows in order converts each
 * band once. The raster is held by reference and must outlive this object.
 */
#include "SxFrameworkRowBands.h"

#include "SxImageBridges.h"

#include <algorithm>

SxFrameworkRowBands::SxFrameworkRowBands(const SxImageRgbaBytes& source, int rowsPerBand)
    : raster(source),
      bandRows(std::max(1, std::min(rowsPerBand, std::max(1, source.height))))
{
    band.resize((size_t) std::max(0, raster.width) * 4 * (size_t) bandRows);
}

int SxFrameworkRowBands::getWidth() const noexcept
{
    return raster.width;
}

int SxFrameworkRowBands::getHeight() const noexcept
{
    return raster.height;
}

const uint8_t* SxFrameworkRowBands::getRow(int y)
{
    // Bands start at multiples of bandRows: with 16, row 37 loads rows 32 to 47. A first row of -1
    // means nothing is loaded yet.
    if (bandFirstRow < 0 || y < bandFirstRow || y >= bandFirstRow + bandRows)
        convertBandFrom(y - y % bandRows);
    return band.data() + (size_t) (y - bandFirstRow) * (size_t) raster.width * 4;
}

void SxFrameworkRowBands::convertBandFrom(int firstRow)
{
    // The last band may be short: 40 rows in bands of 16 leave 8 for the third.
    const int rows = std::min(bandRows, raster.height - firstRow);
    for (int i = 0; i < rows; ++i)
        premultiplyIntoFramework(band.data() + (size_t) i * (size_t) raster.width * 4, raster.getRow(firstRow + i),
                                 (size_t) raster.width);
    bandFirstRow = firstRow;
}
