#pragma once

#include "HandOffRecords.h"

class SxImageRgbaBytes;
class SxImageAlphaByte;

// The host's rows in its mode and plane layout, turned into the program's
// raster and mask (0 selected, 255 protected) and back.
namespace HostImageConversion
{
    // The fields must have passed HandOffInputRecord's checks. Returns a new
    // raster (one reference, the caller's) or null when memory runs out; a
    // fifth plane goes into mask, which has the image's size.
    SxImageRgbaBytes* readHostRows(const HostFilterFields& fields, const uint8_t* rows, SxImageAlphaByte& mask);

    // The host's selection placed at its rectangle's offset from the image,
    // only where both overlap and the block holds rows; the rest is protected.
    void placeHostSelection(const HostFilterFields& fields, const std::vector<uint8_t>& maskRows,
                            SxImageAlphaByte& mask);

    // The result in the host's layout, zero-filled padding; false when the
    // result's size is not the host rectangle's.
    bool writeHostRows(const HostFilterFields& fields, const SxImageRgbaBytes& result, const SxImageAlphaByte& mask,
                       std::vector<uint8_t>& rows);

    // Converts in place between the host's ICC profile and sRGB; false (the
    // image unchanged) when the profile cannot be used for an RGB raster.
    bool convertWithProfile(SxImageRgbaBytes& image, const std::vector<uint8_t>& profile, bool toSrgb);
}
