// Photos through the format registry (PNG, JPEG, GIF, "JRA"), decided by
// content as the program decides, with the pixel limit in force.
#include "fuzz/FuzzTarget.h"

#include "core/SxImageFormatRegistry.h"
#include "core/SxImageRgbaBytes.h"

SX_FUZZ_TARGET(image_registry)
{
    SxFuzz::initialiseOnce();
    juce::String reason;
    juce::NamedValueSet properties;
    if (auto* raster = SxImageFormatRegistry::getInstance().loadRasterFrom(data, size, &reason, &properties))
        raster->release();
    SxImageFormatRegistry::getInstance().loadFrom(data, size, &reason);
    return 0;
}
