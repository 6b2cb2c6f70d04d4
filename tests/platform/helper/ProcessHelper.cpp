// A small program the platform tests start: it records which program started
// it and the arguments it received, then waits until it is ended (or its time
// is up, so it never outlives a broken test for long).
//
//   ProcessHelper <record file> <seconds to wait> [arguments...]
//
// The record is written whole to "<record file>.part" and then renamed, so a
// reader never sees half of it: the parent's program path, then every
// argument from the third on, each followed by a NUL byte.

#include "platform/ProcessServices.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;

    const std::string record = argv[1];
    const int seconds = std::atoi(argv[2]);

    {
        std::ofstream out(record + ".part", std::ios::binary);
        const auto parent = ProcessServices::getParentProcessExecutable().getFullPathName().toStdString();
        out << parent << '\0';
        for (int i = 3; i < argc; ++i)
            out << argv[i] << '\0';
        if (! out)
            return 3;
    }
    if (std::rename((record + ".part").c_str(), record.c_str()) != 0)
        return 4;

    for (int waited = 0; waited < seconds * 20; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return 0;
}
