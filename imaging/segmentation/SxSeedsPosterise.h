#pragma once

#include "SEEDSRevised.h"
#include "core/SxSmartPtr.h"
#include "imaging/colour/SxPalette.h"

class SxImageRgbaBytes;

// Superpixel painting through SEEDSRevisedMeanPixels, over the Lab copy made
// by the caller's conversion; when that fails the image (or output) and the
// palette are left as they were.

// The source with every superpixel painted in its mean colour and, when
// colours > 1, every pixel then mapped to the nearest entry of a palette learnt
// from the source (at most min(colours, 254) colours plus white, sorted
// brightest first), with the entry's index + 1 in its alpha. That palette
// replaces the caller's; with colours of 1 or less, or when no palette can be
// learnt, the caller's palette stays and the source's alpha is kept. The
// result is resized (nearest) to width x height, each truncated; a side below
// 1 or not finite keeps the source's. output is null on failure.
void seedsPosterise(SxOwned<SxImageRgbaBytes>& output, const SxLabConversion& toLab, const SxImageRgbaBytes& source,
                    float width, float height, SxPackedPalette& palette, int superpixels, int colours);

// Every pixel becomes its nearest palette entry by squared R, G, B distance
// (the earlier of equally near entries), with the entry's index + 1 in alpha.
// An empty palette leaves the image.
void mapToNearestPaletteEntry(SxImageRgbaBytes& image, const SxPackedPalette& palette);

// Segments the image and paints every superpixel, in place, with a colour from
// the C library's rand.
void seedsRandomColors(SxImageRgbaBytes& image, const SxLabConversion& toLab, int superpixels, int iterations,
                       int bins, int neighbourhoodSize, float minimumConfidence, float spatialWeight);

// The same painting every superpixel with its mean colour.
void seedsMeanColors(SxImageRgbaBytes& image, const SxLabConversion& toLab, int superpixels, int iterations,
                     int bins, int neighbourhoodSize, float minimumConfidence, float spatialWeight);
