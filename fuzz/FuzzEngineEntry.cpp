// The libFuzzer entry of one program: SX_FUZZ_ENTRY_NAME names its target
// among the registered ones the program links.
#include "fuzz/FuzzEntryLookup.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const SxFuzzEntry entry = [] {
        const SxFuzzEntry found = findFuzzEntryNamed(SX_FUZZ_ENTRY_NAME);
        if (found == nullptr)
        {
            std::fprintf(stderr, "no fuzz target \"%s\" is linked in\n", SX_FUZZ_ENTRY_NAME);
            std::abort();
        }
        return found;
    }();
    return entry(data, size);
}
