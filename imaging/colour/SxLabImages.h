#pragma once

#include <cstdint>

class SxImageAlphaByte;
class SxImageRgbaBytes;
class SxImageRgbaFloat;

// Whole images to and from CIE Lab (rgbToLab / labToRgb of SxColourSpaces.h).
// A float Lab image holds per pixel alpha (0..255), L (0..100), a, b; a
// byte-encoded one keeps alpha and stores L x 2.55, a + 128 and b + 128,
// clamped and truncated. Every operation works over the area its rasters
// share; a smaller raster is neither read nor written outside itself.

void toLabFloat(SxImageRgbaFloat& lab, const SxImageRgbaBytes& image);
void toLabBytes(SxImageRgbaBytes& lab, const SxImageRgbaBytes& image);
// L, a, b of a packed colour (alpha in the low byte, then R, G, B) into the
// record's second, third and fourth floats; the first is not written.
void packedColourToLab(uint32_t colour, float* record);
// Each channel trunc(v x 255) clamped to 0..255, alpha trunc of the float
// alpha (clamped as well).
void labFloatToRgba(SxImageRgbaBytes& image, const SxImageRgbaFloat& lab);
void labBytesToRgba(SxImageRgbaBytes& image, const SxImageRgbaBytes& lab);
// Mask byte = trunc(L / 100 x 255), L held within 0..100.
void lightnessToMask(SxImageAlphaByte& mask, const SxImageRgbaFloat& lab);
// L = byte / 255 x 100; alpha, a and b untouched.
void setLightnessFromMask(SxImageRgbaFloat& lab, const SxImageAlphaByte& mask);
