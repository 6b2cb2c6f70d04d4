#pragma once

#include <juce_graphics/juce_graphics.h>

// EXIF orientation of photos: reading the IFD0 Orientation tag, and setting it
// to 1 ("upright") in a kept APP1 payload once the pixels have been turned, so
// that a saved photo is not turned a second time by the next viewer; and
// unlinking the kept payload's thumbnail, which shows the photo unstyled.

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

// Applies dropExifThumbnail to the kept APP1 EXIF marker among a decoded
// image's properties. True when one lost its thumbnail.
bool dropExifThumbnailInProperties(juce::NamedValueSet& properties);

// True for the orientations whose pixels the loaders turn (6, 3 and 8).
bool isTurnedExifOrientation(int orientation) noexcept;
