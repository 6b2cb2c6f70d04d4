// EXIF orientation and resolution: from an APP1 payload, from a JPEG file,
// and the in-place reset of the orientation tag.
#include "fuzz/FuzzTarget.h"

#include "app/PhotoFileReader.h"
#include "core/SxExifOrientation.h"

SX_FUZZ_TARGET(exif)
{
    SxFuzz::initialiseOnce();
    readExifOrientationFromPayload(data, size);
    juce::MemoryBlock payload(data, size);
    resetExifOrientation(payload);

    const auto file = SxFuzz::writeScratchFile("input.jpg", data, size);
    readExifOrientation(file);
    float resolutionX = 0.0f, resolutionY = 0.0f;
    readExifResolution(file, resolutionX, resolutionY);
    return 0;
}
