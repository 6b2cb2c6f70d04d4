/*
 * Walks a brush stamp row by row and expands each byte into one four-byte pixel of a new raster.
 */
#include "tools/SxStampCursor.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"

SxOwned<SxImageRgbaBytes> makeStampCursorRaster(const SxImageAlphaByte& stamp, uint8_t rimValue, uint8_t rimGrey)
{
    SxOwned<SxImageRgbaBytes> raster(new SxImageRgbaBytes(stamp.width, stamp.height));
    if (! raster->isValid())
        return {};
    for (int y = 0; y < stamp.height; ++y)
    {
        const uint8_t* in = stamp.getRowPointer(y);
        uint8_t* out = raster->getRow(y);
        for (int x = 0; x < stamp.width; ++x, out += 4)
        {
            out[0] = in[x];
            // The comparison is strict: with rimValue 100, a stamp byte of 100 gives rimGrey and
            // 101 gives 255.
            out[1] = out[2] = out[3] = in[x] > rimValue ? 255 : rimGrey;
        }
    }
    return raster;
}
