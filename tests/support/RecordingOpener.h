#pragma once

#include "tests/support/MessageLoopWait.h"
#include "tests/support/ScopedEnvironment.h"

#include <juce_core/juce_core.h>

// A stand-in "xdg-open" first on PATH: every start writes its arguments,
// one per line, to a record file of its own, named once it is complete
// (starts run side by side, and lines appended to one shared file by
// several of them could interleave).
class RecordingOpener
{
public:
    RecordingOpener(ScopedEnvironment& environment, const juce::File& folder)
        : bin(folder.getChildFile("bin")), records(folder.getChildFile("opener-records"))
    {
        bin.createDirectory();
        records.createDirectory();
        const auto script = bin.getChildFile("xdg-open");
        const auto part = "'" + records.getFullPathName() + "'/start-$$";
        script.replaceWithText("#!/bin/sh\n: > " + part + ".part\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> "
                               + part + ".part; done\nmv " + part + ".part " + part + ".done\n",
                               false, false, "\n"); // a "\r" after the interpreter would stop the script
        script.setExecutePermission(true);
        const auto oldPath = juce::SystemStats::getEnvironmentVariable("PATH", "/usr/bin:/bin");
        environment.set("PATH", (bin.getFullPathName() + ":" + oldPath).toStdString());
    }

    // The argument lists of the finished starts.
    juce::Array<juce::StringArray> starts() const
    {
        juce::Array<juce::StringArray> result;
        for (const auto& file : records.findChildFiles(juce::File::findFiles, false, "*.done"))
        {
            const auto text = file.loadFileAsString().trimEnd();
            result.add(text.isEmpty() ? juce::StringArray() : juce::StringArray::fromLines(text));
        }
        return result;
    }

    // Waits for the given number of finished starts.
    bool waitForStarts(int count, int timeoutMs = 20000) const
    {
        return testloop::runUntil([this, count] { return starts().size() >= count; }, timeoutMs);
    }

private:
    juce::File bin, records;
};
