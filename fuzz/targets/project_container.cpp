// Project containers: "VER3"/"VER2", or the older layout of XML text and the
// first photo as an "IMAG" block.
#include "fuzz/FuzzTarget.h"

#include "app/PresetContainerFile.h"
#include "core/SxImageRgbaBytes.h"

SX_FUZZ_TARGET(project_container)
{
    SxFuzz::initialiseOnce();
    juce::MemoryInputStream input(data, size, false);
    SxPropertySet set;
    SxImageRgbaBytes* photo = nullptr;
    readProjectContainer(input, set, photo);
    if (photo != nullptr)
        photo->release();
    return 0;
}
