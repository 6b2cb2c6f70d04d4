// The raw copy of the opened photo (and the swap files of the same layout):
// 16-bit sides, then the pixels.
#include "fuzz/FuzzTarget.h"

#include "core/SxImageRgbaBytes.h"
#include "core/SxImageStorage.h"

SX_FUZZ_TARGET(raw_copy)
{
    SxFuzz::initialiseOnce();
    juce::MemoryInputStream input(data, size, false);
    if (auto* image = readRawLayoutFromStream(input))
        image->release();
    return 0;
}
