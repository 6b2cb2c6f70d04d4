#pragma once

#include "imaging/colour/SxPalette.h"

#include <functional>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// Palettes learnt from an image and remaps onto them, through libimagequant.
//
// A palette is learnt from a copy of its source: a full copy up to 499 pixels
// a side, beyond that a 250 x 250 reduction of the whole source (aspect ratio
// not kept). The quantiser runs with no quality limit, minimum opacity 1 and
// gamma 0.45455 for the rows given and the palette reported. Remapping writes
// R, G and B of each pixel's palette colour and keeps its alpha. Returned
// palettes hold packed colours with alpha 255, in the quantiser's order.
//
// Colour counts are clamped to 2..256. Any failure of the quantiser (or an
// empty or invalid image) leaves every raster unchanged and returns an empty
// palette.

// Learns at most maxColours colours from the image, remaps the image to them
// (Floyd-Steinberg when dither is set) and returns the palette. indexImage,
// when given, receives each pixel's palette index; one smaller than the image
// is refused (left untouched) while the image is still quantised.
SxPackedPalette quantizeToPalette(SxImageRgbaBytes& image, int maxColours, bool dither,
                                  SxImageAlphaByte* indexImage = nullptr);

// The same without an index image, the palette learnt from paletteSource.
SxPackedPalette quantizeToPaletteOf(SxImageRgbaBytes& image, int maxColours, bool dither,
                                    const SxImageRgbaBytes& paletteSource);

// Posterises a mask: its grey values quantised as an opaque grey image, each
// byte becoming floor((R + G + B) / 3) of the result. False, the mask as it
// was, for a mask without pixels, no memory for the grey copy or no palette
// learnt; the reason is the thread's operation error
// (core/SxOperationError.h).
bool quantizeMaskToPalette(SxImageAlphaByte& mask, int count, bool dither);

// The palette learnt from the image (nearest-neighbour reduction) at the given
// quantiser speed; the image is not changed. With sortByBrightness the entries
// are ordered by R + G + B ascending, equal sums keeping their order.
SxPackedPalette extractPalette(const SxImageRgbaBytes& image, int maxColours, bool sortByBrightness, int speed);

// Remaps the image in place onto exactly the given colours (their R, G, B
// are written; the first 256 entries are used). An empty palette leaves the
// image.
void remapToPalette(SxImageRgbaBytes& image, const SxPackedPalette& palette, bool dither);

// Told the size of every palette source copy as it is made (for tests); an
// empty function tells nothing.
void setPaletteSourceCopyObserver(std::function<void(int width, int height)> observer);
