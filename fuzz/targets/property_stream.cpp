// The property-set byte stream: a 32-bit count, then NUL-terminated keys and
// values, read from a stream (as the layer undo history and containers do).
#include "fuzz/FuzzTarget.h"

#include "core/SxPropertySet.h"

SX_FUZZ_TARGET(property_stream)
{
    SxFuzz::initialiseOnce();
    juce::MemoryInputStream input(data, size, false);
    SxPropertySet set;
    set.readFromStream(input);
    set.toMemoryBlock();
    return 0;
}
