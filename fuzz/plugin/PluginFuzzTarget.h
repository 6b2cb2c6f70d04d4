#pragma once

// The plug-in's fuzz targets: the plug-in shares no code with the program (no
// JUCE), so its targets have a registry and a replay driver of their own. A
// target file states its entry once:
//
//   SX_PLUGIN_FUZZ_TARGET(recorded_action)
//   {
//       ... feed data/size to the reader ...
//       return 0;
//   }
//
// Built for libFuzzer (SX_FUZZ_ENGINE) the entry is LLVMFuzzerTestOneInput; in
// the plain build it is registered by name with fuzz_replay_plugin.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using PluginFuzzEntry = int (*)(const uint8_t* data, size_t size);

struct PluginFuzzRegistration
{
    PluginFuzzRegistration(const char* name, PluginFuzzEntry entry);
};

// The entry registered under name; null when there is none.
PluginFuzzEntry findPluginFuzzEntry(const std::string& name);
std::vector<std::string> getPluginFuzzTargetNames();

#if SX_FUZZ_ENGINE
    #define SX_PLUGIN_FUZZ_TARGET(name) extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
#else
    #define SX_PLUGIN_FUZZ_TARGET(name)                                                               \
        static int pluginFuzzEntry_##name(const uint8_t* data, size_t size);                          \
        static const PluginFuzzRegistration pluginFuzzRegistration_##name(#name, pluginFuzzEntry_##name); \
        static int pluginFuzzEntry_##name(const uint8_t* data, size_t size)
#endif

namespace PluginFuzz
{
    // A folder of the process's own under $TMPDIR (or /tmp), made on first use
    // and removed with everything in it at exit.
    const std::string& scratchFolder();

    // Ends the process as a crash does, naming what did not hold, when the
    // condition is false: the fuzzer keeps the input.
    void require(bool condition, const char* what);

    // The file's bytes; empty for a missing file.
    std::string fileBytes(const std::string& path);
}
