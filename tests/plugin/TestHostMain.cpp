// plugin_test_host <library> [width height mode planes]
// Loads the filter library, runs one filter over a counting document and
// prints every selector's result and the host's handle counts.

#include "TestHost.h"

#include <cstdio>
#include <cstdlib>

namespace
{
    int16_t argumentOr(int argc, char** argv, int index, int16_t fallback)
    {
        // Text that is no number becomes 0, since atoi reports no error, and the cast keeps 16
        // bits, so 65537 arrives as 1.
        return index < argc ? int16_t(std::atoi(argv[index])) : fallback;
    }
}

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s <library> [width height mode planes]\n", argv[0]);
        return 2;
    }
    PluginLibrary library(argv[1]);
    if (! library.isLoaded())
    {
        std::fprintf(stderr, "cannot load %s: %s\n", argv[1], library.error().c_str());
        return 1;
    }

    const int16_t width = argumentOr(argc, argv, 2, 64);
    const int16_t height = argumentOr(argc, argv, 3, 48);
    const int16_t mode = argumentOr(argc, argv, 4, hostImageModeRgb);
    const int16_t planes = argumentOr(argc, argv, 5, 3);
    // The host keeps the entry point from the library, so the library is declared first and is
    // unloaded after the host is destroyed.
    TestHost host(library.main, TestDocument::counting(width, height, mode, planes));

    std::printf("about -> %d\n", host.callAbout());
    // The whole run is over before the first line is printed, because runFilter returns the
    // finished list of pairs.
    for (const auto& [selector, result] : host.runFilter())
        std::printf("selector %d -> %d\n", selector, result);
    const HandleCounters& handles = host.handles();
    std::printf("handles: new %d, dispose %d, lock %d, unlock %d, live %d\n", handles.newCalls,
                handles.disposeCalls, handles.lockCalls, handles.unlockCalls, handles.liveHandles);
    std::printf("advanceState calls: %d\n", host.callbackCounts().advanceState);
    // A selector's failure shows only in the printed results; the exit code is still 0.
    return 0;
}
