#pragma once

#include "online/SxEmailCrashesThread.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The publisher's programs share <application data>/KorvalinCommon: dumps
// lie in "CrashDumps" (and its sub-folders), and "Crashes.plist" keeps the
// names of the dumps already offered under "crashDumpNames".
namespace SxCrashReports
{
    juce::File getCommonFolder();
    juce::File getDumpFolder();
    juce::File getSettingsFile();

    // Every plain file under the dump folder, sorted by path; links, to
    // files or folders, are left out.
    juce::Array<juce::File> findCrashDumps();

    constexpr const char* namesKey = "crashDumpNames";
    constexpr const char* promptTitle = "Send Crash Report?";
    constexpr const char* promptText = "We detected that a Korvalin App crashed the last time it ran. "
                                       "Would you like to send the crash report?";
    constexpr const char* noticeTitle = "Exception";
    constexpr const char* noticeText = "The Application has encountered an error and will now close.";
}

// The check, on the message thread: finds the dumps not offered before and,
// when there are any, asks (modal OK/Cancel) whether to send a report; on OK
// the first of them is uploaded on the returned, started thread, which the
// caller keeps until it ends (destroying it cancels the upload). Every new
// name is stored and the settings saved at once, whatever the answer, so no
// dump is offered twice. Null when nothing is sent. The upload goes to the
// given server, by default the one of the frame's main settings.
std::unique_ptr<SxEmailCrashesThread> checkForCrashReports(const SxPublisherServer& server);
std::unique_ptr<SxEmailCrashesThread> checkForCrashReports();

// The notice a dump writer shows once its dump is written: "Exception" with
// the warning icon, modal. Answers the writer's success flag.
bool crashDumpNotice(bool succeeded);
