#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class SxImageRgbaBytes;

// A raster read as the rows of its framework image (B, G, R, A premultiplied,
// the bytes toJuceImage gives), converted a band of rows at a time into one
// small buffer: a writer walks a full-size photo without a full-size copy.
// A row pointer stays valid until a row of another band is asked for.
class SxFrameworkRowBands
{
public:
    static constexpr int defaultBandRows = 16;

    explicit SxFrameworkRowBands(const SxImageRgbaBytes& raster, int bandRows = defaultBandRows);

    int getWidth() const noexcept;
    int getHeight() const noexcept;

    // Row y (0 <= y < height) of width pixels, 4 bytes each.
    const uint8_t* getRow(int y);

private:
    void convertBandFrom(int firstRow);

    const SxImageRgbaBytes& raster;
    int bandRows;
    int bandFirstRow = -1;
    std::vector<uint8_t> band;
};
