// The program's command line, any bytes: up to eight arguments split at NUL
// bytes, taken as the program takes them and read as its start reads them
// (a "-r" batch request, the plug-in's launch marker, the paths forwarded to a
// running first instance), and as the framework reads the arguments it is
// handed.
#include "fuzz/FuzzTarget.h"

#include "app/CommandLine.h"
#include "app/ProgramArguments.h"
#include "platform/HostProcess.h"
#include "platform/SingleInstanceChannel.h"

#include <juce_events/juce_events.h>

#include <limits>
#include <string>
#include <vector>

namespace juce
{
    extern const char* const* juce_argv;
    extern int juce_argc;
}

namespace
{
    constexpr size_t mostArguments = 8;

    std::vector<std::string> splitAtNul(const uint8_t* data, size_t size)
    {
        std::vector<std::string> parts { "tessaryn-art" };
        size_t start = 0;
        for (size_t i = 0; i <= size && parts.size() <= mostArguments; ++i)
            if (i == size || data[i] == 0)
            {
                parts.emplace_back(reinterpret_cast<const char*>(data + start), i - start);
                start = i + 1;
            }
        return parts;
    }
}

SX_FUZZ_TARGET(command_line)
{
    SxFuzz::initialiseOnce();
    const auto parts = splitAtNul(data, size);
    std::vector<const char*> argv;
    for (const auto& part : parts)
        argv.push_back(part.c_str());
    argv.push_back(nullptr);

    ProgramArguments program((int) parts.size(), argv.data());
    const auto& arguments = program.arguments();
    for (int i = 0; i < program.count(); ++i)
        if (! juce::CharPointer_UTF8::isValidString(program.values()[i], std::numeric_limits<int>::max()))
            __builtin_trap();

    const auto commandLine = joinCommandLineArguments(arguments);
    juce::String input, output;
    parseBatchCommandLine(commandLine, input, output);
    BatchRequest request;
    juce::String reason;
    checkBatchCommandLine(commandLine, request, reason);
    HostProcess::hasPluginLaunchMarker(arguments);

    const auto forwarded = SingleInstanceChannel::withAbsolutePaths(arguments, SxFuzz::getScratchFolder());
    juce::StringArray received;
    const auto message = SingleInstanceChannel::encodeMessage(forwarded);
    if (! SingleInstanceChannel::decodeMessage(message.getData(), message.getSize(), received) || received != forwarded)
        __builtin_trap();

    const auto* savedArgv = juce::juce_argv;
    const int savedArgc = juce::juce_argc;
    juce::juce_argv = program.values();
    juce::juce_argc = program.count();
    juce::ignoreUnused(juce::JUCEApplicationBase::getCommandLineParameters().length());
    juce::juce_argv = savedArgv;
    juce::juce_argc = savedArgc;
    return 0;
}
