#pragma once

#include "core/SxImageRgbaBytes.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>

// A photo read from disk at full size, upright, with what the file said about
// itself. Nothing of the open document is touched while it is read.
struct SxOpenedPhoto
{
    SxOwned<SxImageRgbaBytes> image;
    // The decoder's named values ("resX", "resY", "originalImageHadAlpha",
    // the JPEG markers); empty for TIFF files.
    juce::NamedValueSet properties;
    float resolutionX = 72.0f;
    float resolutionY = 72.0f;
    // The EXIF orientation found (0 without one); 2 to 8 have been applied
    // to the pixels (and to the resolution), and the kept EXIF marker then
    // says 1.
    int exifOrientation = 0;
    juce::String failureReason;
};

// Reads the photo: a name ending in "TIF"/"TIFF" through libtiff (resolution
// from tags 282/283 when present), anything else through the image format
// registry, decided by content. JPEG names also get EXIF orientation and
// resolution. The Orientation tag of either turns the pixels and the
// resolution upright. False, with a reason, for a missing file, a folder, a file
// that does not decode, or a size beyond the pixel limit.
bool readPhotoFile(const juce::File& file, SxOpenedPhoto& photo);

// The EXIF XResolution and YResolution of a JPEG file (a missing one takes
// the other's value). False when the file has neither.
bool readExifResolution(const juce::File& file, float& resolutionX, float& resolutionY);
