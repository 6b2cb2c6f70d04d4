// The property set's binary file: "PROP" and the byte stream, or "CPRP" and
// the byte stream deflated.
#include "fuzz/FuzzTarget.h"

#include "core/SxPropertySet.h"

SX_FUZZ_TARGET(property_file)
{
    SxFuzz::initialiseOnce();
    const auto file = SxFuzz::writeScratchFile("input.bin", data, size);
    SxPropertySet::loadBinaryFile(file);
    return 0;
}
