// EXIF orientation and resolution: from an APP1 payload, from a JPEG file,
// the in-place reset of the orientation tag, and the marking of a decoded
// image's kept markers as upright.
#include "fuzz/FuzzTarget.h"

#include "app/PhotoFileReader.h"
#include "core/SxExifOrientation.h"
#include "core/SxImageFileFormat.h"

SX_FUZZ_TARGET(exif)
{
    SxFuzz::initialiseOnce();
    readExifOrientationFromPayload(data, size);
    juce::MemoryBlock payload(data, size);
    resetExifOrientation(payload);

    juce::NamedValueSet properties;
    properties.set(SxImageProperty::markerCount, 1);
    properties.set(SxImageProperty::markerCodePrefix + juce::String(0), 0xe1);
    properties.set(SxImageProperty::markerDataPrefix + juce::String(0), juce::MemoryBlock(data, size).toBase64Encoding());
    markExifUprightInProperties(properties);

    const auto file = SxFuzz::writeScratchFile("input.jpg", data, size);
    readExifOrientation(file);
    float resolutionX = 0.0f, resolutionY = 0.0f;
    readExifResolution(file, resolutionX, resolutionY);
    return 0;
}
