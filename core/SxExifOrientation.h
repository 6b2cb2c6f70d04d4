#pragma once

#include "SxImageRgbaBytes.h"

#include <juce_graphics/juce_graphics.h>

// EXIF orientation of photos: reading the IFD0 Orientation tag, turning the
// stored pixels into the picture a viewer shows, and setting the tag to 1
// ("upright") in a kept APP1 payload once the pixels have been turned, so
// that a saved photo is not turned a second time by the next viewer; and
// unlinking the kept payload's thumbnail, which shows the photo unstyled.

// The orientation values EXIF and TIFF share: where the stored first row and
// first column are in the picture a viewer shows.
enum class SxStoredOrientation : int
{
    topLeft = 1,     // as stored
    topRight = 2,    // mirrored left to right
    bottomRight = 3, // turned 180 degrees
    bottomLeft = 4,  // mirrored top to bottom
    leftTop = 5,     // mirrored about the diagonal from the top-left corner
    rightTop = 6,    // turned 90 degrees clockwise
    rightBottom = 7, // mirrored about the diagonal from the top-right corner
    leftBottom = 8,  // turned 90 degrees anticlockwise
};

// The IFD0 Orientation (1..8) of a JPEG file; 0 when the file has no EXIF
// block, no such tag, or can't be read. Never fails on files that are not JPEG.
int readExifOrientation(const juce::File& file);

// The same for an APP1 payload ("Exif\0\0" followed by the TIFF structure).
int readExifOrientationFromPayload(const void* data, size_t size);

// True when an APP1 payload is EXIF whose IFD0 entries all lie inside it.
// A block that fails this is ignored by the readers, as if the file had none.
bool isIntactExifPayload(const void* data, size_t size);

// Sets the IFD0 Orientation of an APP1 payload to 1 in place; every other byte
// stays. False when the payload is not EXIF, is malformed, or has no
// Orientation entry of the standard form (it is then left untouched).
bool resetExifOrientation(juce::MemoryBlock& app1Payload);

// Unlinks IFD1 (the thumbnail of the unedited photo) from an APP1 payload in
// place by clearing IFD0's next-IFD offset; every other byte stays. False
// when the payload is not EXIF, is malformed or has no IFD1.
bool dropExifThumbnail(juce::MemoryBlock& app1Payload);

// Applies resetExifOrientation to the kept APP1 EXIF marker among a decoded
// image's properties ("Marker" + i = 225, "MarkerData" + i). True when one was
// changed to say 1.
bool resetExifOrientationInProperties(juce::NamedValueSet& properties);

// Once the pixels are upright: every kept APP1 EXIF marker says orientation 1,
// and one whose orientation can't be set in place is dropped, so that no
// viewer turns a saved copy again.
void markExifUprightInProperties(juce::NamedValueSet& properties);

// Applies dropExifThumbnail to the kept APP1 EXIF marker among a decoded
// image's properties. True when one lost its thumbnail.
bool dropExifThumbnailInProperties(juce::NamedValueSet& properties);

// True for 2 to 8, the orientations whose picture differs from the stored
// pixels.
bool isAppliedOrientation(int orientation) noexcept;

// True for 5 to 8, whose picture is as wide as the stored pixels are high.
bool swapsWidthAndHeight(int orientation) noexcept;

// Replaces the stored pixels by the picture a viewer shows for the
// orientation value; values outside 2 to 8 leave them. False when memory runs
// out: the image is then left as stored.
bool turnUpright(SxOwned<SxImageRgbaBytes>& image, int orientation);
