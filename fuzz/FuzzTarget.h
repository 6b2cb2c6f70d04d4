#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

// One fuzz target per reader. A target file states its entry once:
//
//   SX_FUZZ_TARGET(property_stream)
//   {
//       ... feed data/size to the reader ...
//       return 0;
//   }
//
// Built for libFuzzer (SX_FUZZ_ENGINE) the entry is LLVMFuzzerTestOneInput;
// in the plain build it is registered by name with the replay driver, which
// holds every target in one program.

using SxFuzzEntry = int (*)(const uint8_t* data, size_t size);

struct SxFuzzRegistration
{
    SxFuzzRegistration(const char* name, SxFuzzEntry entry);
};

// The entry registered under name; null when there is none.
SxFuzzEntry findFuzzEntry(const juce::String& name);
juce::StringArray getFuzzTargetNames();

#if SX_FUZZ_ENGINE
    #define SX_FUZZ_TARGET(name) extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
#else
    #define SX_FUZZ_TARGET(name)                                                      \
        static int fuzzEntry_##name(const uint8_t* data, size_t size);                \
        static const SxFuzzRegistration fuzzRegistration_##name(#name, fuzzEntry_##name); \
        static int fuzzEntry_##name(const uint8_t* data, size_t size)
#endif

namespace SxFuzz
{
    // Sets up what every target needs once per process: a private HOME and
    // XDG folders (the readers must never touch the user's own), the message
    // manager, and a pixel limit low enough that one input cannot ask for
    // more than a few hundred megabytes.
    void initialiseOnce();

    // A file in the process's own scratch folder holding exactly the bytes.
    // The name's ending is chosen by the caller (readers decide by it).
    juce::File writeScratchFile(const juce::String& fileName, const uint8_t* data, size_t size);

    juce::File getScratchFolder();

    constexpr int64_t fuzzPixelLimit = 16LL * 1000 * 1000;
}
