// "IMAG" stream blocks (or bare zlib payloads) and the image keys of a
// property set: the compressed "_data" form and the raw "_width"/"_height"
// form, read from a byte stream of pairs.
#include "fuzz/FuzzTarget.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxImageStorage.h"
#include "core/SxPropertySet.h"

SX_FUZZ_TARGET(image_block)
{
    SxFuzz::initialiseOnce();
    {
        juce::MemoryInputStream input(data, size, false);
        if (auto* image = readImageBlockFromStream(input))
            image->release();
    }
    juce::MemoryInputStream input(data, size, false);
    SxPropertySet set;
    set.readFromStream(input);
    for (bool raw : { false, true })
    {
        if (auto* image = loadImageFromPropertySet(set, "image", raw))
            image->release();
        if (auto* mask = loadAlphaImageFromPropertySet(set, "mask", raw))
            mask->release();
    }
    return 0;
}
