// The TIFF loader, through a file as the program reads it, and the
// resolution tags read when a TIFF photo opens.
#include "fuzz/FuzzTarget.h"

#include "app/PhotoFileReader.h"
#include "core/SxImageFileLoader.h"

SX_FUZZ_TARGET(tiff_file)
{
    SxFuzz::initialiseOnce();
    const auto file = SxFuzz::writeScratchFile("input.tif", data, size);
    juce::String reason;
    if (auto* raster = loadTiffImageFile(file, &reason))
        raster->release();
    SxOpenedPhoto photo;
    readPhotoFile(file, photo);
    return 0;
}
