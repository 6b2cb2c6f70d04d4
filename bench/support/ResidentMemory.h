#pragma once

// The process's resident high-water mark (VmHWM), for the benchmarks that
// print the peak memory of what they time. Header only: every benchmark .cpp
// is its own program.

#include <cstdlib>
#include <fstream>
#include <string>

namespace bench
{
    inline long peakResidentKilobytes()
    {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("VmHWM:", 0) == 0)
                return std::atol(line.c_str() + 6);
        return 0;
    }

    inline double peakResidentMegabytes() { return (double) peakResidentKilobytes() / 1024.0; }

    // Starts the high-water mark again from what is resident now. Written in
    // place: the file cannot be replaced through a temporary one beside it.
    inline void resetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }
}
