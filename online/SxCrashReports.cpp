/*
 * Looks for crash dumps in the folder shared by the publisher's programs and offers to upload one.
 * findCrashDumps lists the files in path order, and checkForCrashReports drops those whose names
 * are already stored, asks the user, and starts an SxEmailCrashesThread for the first one left.
 * The stored names are the state shared between runs and programs, so they are updated on both
 * answers.
 */
#include "online/SxCrashReports.h"

#include "core/SxApplicationFolder.h"
#include "core/SxSettingsFile.h"
#include "online/SxCrashDumpNames.h"
#include "platform/KnownFolders.h"
#include "ui/kit/SxFrame.h"

namespace
{
    constexpr int saveDelayMs = 3000;

    std::unique_ptr<SxSettingsFile> openCrashSettings()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "Crashes";
        options.filenameSuffix = "plist";
        options.folderName = "KorvalinCommon";
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        options.millisecondsBeforeSaving = saveDelayMs;
        return std::make_unique<SxSettingsFile>(SxCrashReports::getSettingsFile(), options);
    }

    bool isInsideFolder(const juce::File& file, const juce::File& folder)
    {
        // Every step from the folder down is a real folder, not a link.
        for (auto parent = file.getParentDirectory(); parent != folder; parent = parent.getParentDirectory())
            if (parent.isSymbolicLink() || parent == parent.getParentDirectory())
                return false;
        return true;
    }
}

juce::File SxCrashReports::getCommonFolder() { return KnownFolders::applicationData().getChildFile("KorvalinCommon"); }
juce::File SxCrashReports::getDumpFolder() { return getCommonFolder().getChildFile("CrashDumps"); }
juce::File SxCrashReports::getSettingsFile() { return getCommonFolder().getChildFile("Crashes.plist"); }

juce::Array<juce::File> SxCrashReports::findCrashDumps()
{
    const auto folder = getDumpFolder();
    juce::Array<juce::File> dumps;
    if (folder.isSymbolicLink() || ! folder.isDirectory())
        return dumps;
    for (const auto& file : folder.findChildFiles(juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
        if (! file.isSymbolicLink() && isInsideFolder(file, folder))
            dumps.add(file);
    struct ByPath
    {
        static int compareElements(const juce::File& a, const juce::File& b)
        {
            return a.getFullPathName().compare(b.getFullPathName());
        }
    } byPath;
    // The order decides which dump is sent, since checkForCrashReports uploads the first new one.
    dumps.sort(byPath);
    return dumps;
}

std::unique_ptr<SxEmailCrashesThread> checkForCrashReports()
{
    auto* frame = getRegisteredFrame();
    return checkForCrashReports(SxPublisherServer::fromSettings(frame != nullptr ? frame->getMainSettings() : nullptr));
}

std::unique_ptr<SxEmailCrashesThread> checkForCrashReports(const SxPublisherServer& server)
{
    auto settings = openCrashSettings();
    auto knownNames = settings->getValue(SxCrashReports::namesKey, {});

    juce::Array<juce::File> newDumps;
    for (const auto& dump : SxCrashReports::findCrashDumps())
    {
        const auto name = dump.getFileName();
        // knownNames grows inside the loop, so a file name found in two sub-folders is taken once:
        // after the first "a.dmp" the value starts with "a.dmp|", and the second is known.
        if (SxCrashDumpNames::isKnown(knownNames, name))
            continue;
        newDumps.add(dump);
        knownNames = SxCrashDumpNames::withName(knownNames, name);
    }

    std::unique_ptr<SxEmailCrashesThread> upload;
    // Without callbacks the box blocks until it is answered, and returns true for OK.
    if (! newDumps.isEmpty()
        && juce::NativeMessageBox::showOkCancelBox(juce::MessageBoxIconType::NoIcon, SxCrashReports::promptTitle,
                                                   SxCrashReports::promptText, nullptr, nullptr))
    {
        upload = std::make_unique<SxEmailCrashesThread>(newDumps.getFirst(), getRegisteredProductName(), server);
        upload->startThread();
    }

    settings->setValue(SxCrashReports::namesKey, knownNames);
    // Writes at once instead of leaving it to the delayed save of 3000 ms.
    settings->save();
    return upload;
}

bool crashDumpNotice(bool succeeded)
{
    juce::NativeMessageBox::showMessageBox(juce::MessageBoxIconType::WarningIcon, SxCrashReports::noticeTitle,
                                           SxCrashReports::noticeText, nullptr);
    return succeeded;
}
