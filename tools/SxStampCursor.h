#pragma once

#include "core/SxSmartPtr.h"

#include <cstdint>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// The brush tools' cursor picture from a brush stamp: the stamp as the first
// byte of each pixel, the other three white where the stamp is above rimValue
// and rimGrey elsewhere. Null when the raster cannot be made.
SxOwned<SxImageRgbaBytes> makeStampCursorRaster(const SxImageAlphaByte& stamp, uint8_t rimValue, uint8_t rimGrey);
