#pragma once

#include "fuzz/FuzzEntryLookup.h"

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
// Every build compiles the target files the same way and registers each
// entry by name: the replay driver holds every target in one program, and
// each libFuzzer program links the same objects with an entry of its own
// (FuzzEngineEntry.cpp) that looks its target up by name.

struct SxFuzzRegistration
{
    SxFuzzRegistration(const char* name, SxFuzzEntry entry);
};

// The entry registered under name; null when there is none.
SxFuzzEntry findFuzzEntry(const juce::String& name);
juce::StringArray getFuzzTargetNames();

#define SX_FUZZ_TARGET(name)                                                      \
    static int fuzzEntry_##name(const uint8_t* data, size_t size);                \
    static const SxFuzzRegistration fuzzRegistration_##name(#name, fuzzEntry_##name); \
    static int fuzzEntry_##name(const uint8_t* data, size_t size)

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
