#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// The program's command line as well-formed text. An argument is outside
// bytes (a file name in another encoding, a host's request): each byte that is
// not part of a well-formed UTF-8 sequence is replaced, so such a name opens
// no file but no string code reads past it. The framework reads the arguments
// it is handed as UTF-8 without checking, so it is handed these.
class ProgramArguments
{
public:
    ProgramArguments(int argc, const char* const* argv);
    ProgramArguments(const ProgramArguments&) = delete;
    ProgramArguments& operator=(const ProgramArguments&) = delete;

    // The arguments after the program's name.
    const juce::StringArray& arguments() const { return afterProgramName; }

    // As main's argc and argv, the program's name first and a null last.
    int count() const { return (int) texts.size(); }
    const char** values() { return pointers.data(); }

private:
    std::vector<std::string> texts;
    std::vector<const char*> pointers;
    juce::StringArray afterProgramName;
};
