// The plug-in's reader of the result record the program writes back: the
// record's bytes as a file, read into a host buffer whose row bytes match the
// block's and into one whose rows are narrower, as hosts hand them over.
//
// The plug-in shares no code with the program (it has no JUCE), so this
// target is replayed by fuzz_replay_plugin.
#include "HandOffResultRecord.h"
#include "PluginFuzzTarget.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
    const std::string& scratchPath()
    {
        static const std::string path = PluginFuzz::scratchFolder() + "/result.KorvImg.dat";
        return path;
    }

    bool writeScratch(const uint8_t* data, size_t size)
    {
        FILE* file = std::fopen(scratchPath().c_str(), "wb");
        if (file == nullptr)
            return false;
        const bool written = std::fwrite(data, 1, size, file) == size;
        return std::fclose(file) == 0 && written;
    }

    void readIntoArea(int64_t blockRowBytes, int64_t rows, int64_t rowBytes)
    {
        std::vector<unsigned char> buffer(static_cast<size_t>(rows * rowBytes));
        HandOffResultRecord record;
        record.readInto(scratchPath(), blockRowBytes, { buffer.data(), rows, rowBytes });
    }
}

SX_PLUGIN_FUZZ_TARGET(hand_off_result)
{
    if (! writeScratch(data, size))
        return 0;
    readIntoArea(16, 8, 16);
    readIntoArea(16, 8, 10);
    readIntoArea(7, 3, 12);
    return 0;
}
