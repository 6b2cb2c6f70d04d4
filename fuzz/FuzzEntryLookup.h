#pragma once

#include <cstddef>
#include <cstdint>

using SxFuzzEntry = int (*)(const uint8_t* data, size_t size);

// The entry registered under name (SX_FUZZ_TARGET), null when there is none;
// free of the framework's headers, for the libFuzzer programs' own entry.
SxFuzzEntry findFuzzEntryNamed(const char* name);
