#pragma once

#include <juce_core/juce_core.h>

class SxImageRgbaBytes;
class SxImageAlphaByte;
class SxPropertySet;

// Storage forms of the rasters that are not members: the raw file's removal,
// the "IMAG" stream block and the readers of the property-set forms.
// Every reader returns a new raster with one reference that the caller owns,
// or null; sizes read from outside are checked against SxPixelLimit before
// anything is allocated, and incomplete pixel data is refused.

// Deletes a raw file (plain name) from the application folder. A missing file
// is no error; false when the name is refused or the file cannot be removed.
bool deleteRawFile(const juce::String& fileName);

// The raw and swap file layout (LE 16-bit width and height, then the pixels)
// read from a stream into a new raster, the same checks as loadRawFile; null
// when the sides are refused or a pixel byte is missing.
SxImageRgbaBytes* readRawLayoutFromStream(juce::InputStream& input);

// Writes "IMAG" (LE 0x47414D49), the LE 32-bit length n, then n bytes of a
// level-1 zlib stream holding flag 0, LE16 width, LE16 height and the pixels.
// False for an image without pixels or with a side above 32767.
bool writeImageBlockToStream(const SxImageRgbaBytes& image, juce::OutputStream& output);

// Reads a block written by writeImageBlockToStream, consuming exactly its
// 8 + n bytes; without the tag, reads a bare zlib payload from the current
// position. Null when the block is damaged or incomplete.
SxImageRgbaBytes* readImageBlockFromStream(juce::InputStream& input);

// Compressed form (raw false): null when prefix + "_data" is missing or does
// not decode to a complete image; a non-zero byte-order flag reverses the four
// bytes of every pixel. Raw form: always an image, 0 x 0 when the keys do not
// describe a complete one.
SxImageRgbaBytes* loadImageFromPropertySet(const SxPropertySet& set, const juce::String& prefix, bool raw = false);
SxImageAlphaByte* loadAlphaImageFromPropertySet(const SxPropertySet& set, const juce::String& prefix, bool raw = false);
