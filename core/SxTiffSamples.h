#pragma once

#include "SxImageRgbaBytes.h"

#include <tiffio.h>

// TIFF sample layouts read through libtiff's scanline interface (those
// beyond its RGBA reader, and plain 8-bit grey and RGB, which need less
// memory so), and the plain sentence for the ones the program does
// not read.

// How a TIFF's pixels are read.
enum class SxTiffSampleRoad
{
    rgbaReader,  // libtiff's RGBA reader
    ownSamples,  // readTiffSamples
    unsupported  // a valid file of a kind the program does not read
};

// Picks the road from the file's tags; for unsupported, sets reason to a
// sentence for the user ("TIFF images with 32-bit floating-point samples are
// not supported.").
SxTiffSampleRoad chooseTiffSampleRoad(TIFF* tiff, juce::String& reason);

// Reads a file of the own-samples road into image (its size) as opaque or
// straight-alpha A, R, G, B, turned as libtiff's RGBA reader turns it. False
// when the data can't be decoded.
bool readTiffSamples(SxImageRgbaBytes& image, TIFF* tiff);
