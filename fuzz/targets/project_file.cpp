// Whole projects as the frame reads them before touching the document: the
// container, the photo under "ORIG_IMAGE" (or the older layout's image
// block) and the stored resolution.
#include "fuzz/FuzzTarget.h"

#include "app/ProjectContents.h"

SX_FUZZ_TARGET(project_file)
{
    SxFuzz::initialiseOnce();
    juce::MemoryInputStream input(data, size, false);
    ProjectContents contents;
    if (contents.read(input))
    {
        // A read that succeeds always gives a photo with pixels.
        if (contents.photo == nullptr || ! contents.photo->isValid())
            __builtin_trap();
    }
    return 0;
}
