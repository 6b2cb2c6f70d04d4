/*
 * Opens, saves and clears the program's settings files. Both paths are built from the profile's
 * product name, and a name that is not a plain file name yields no file, so the matching settings
 * pointer stays null and its users have to check for that. openSettingsFiles must run before the
 * settings or version getters mean anything.
 */
#include "FrameSettings.h"

#include "GenericAppComponent.h"

#include "core/SxApplicationFolder.h"
#include "core/SxPropertySet.h"
#include "platform/KnownFolders.h"

namespace
{
    // Removes everything inside folder without following links: a link is
    // removed itself, never what it points at.
    bool emptyFolderWithoutFollowingLinks(const juce::File& folder)
    {
        // Two passes: links and files go first, then the real folders with their contents. A
        // failure is remembered but does not stop the rest from being removed.
        bool allRemoved = true;
        for (const auto& entry :
             juce::RangedDirectoryIterator(folder, false, "*", juce::File::findFiles | juce::File::findDirectories))
        {
            const auto& file = entry.getFile();
            if (file.isSymbolicLink() || ! file.isDirectory())
                allRemoved = file.deleteFile() && allRemoved;
        }
        for (const auto& entry : juce::RangedDirectoryIterator(folder, false, "*", juce::File::findDirectories))
        {
            const auto& file = entry.getFile();
            // Checked again because a link that could not be deleted in the first pass is still
            // listed here.
            if (! file.isSymbolicLink())
                allRemoved = file.deleteRecursively(false) && allRemoved;
        }
        return allRemoved;
    }
}

FrameSettings::FrameSettings(GenericAppComponent& owner) : frame(owner) {}

FrameSettings::~FrameSettings() = default;

void FrameSettings::openSettingsFiles()
{
    mainSettings = openSettingsFile(getMainSettingsFile(), true);
    if (mainSettings != nullptr)
    {
        useImageLocation = mainSettings->getBoolValue("useImageLocation", true);
        // Read before the value is overwritten below; afterwards the previous run's version would
        // be lost.
        storedVersion = SxPropertySet::readInt(*mainSettings, "lastVersionNumber", 0);
    }
    // 1.1.20 is stored as 65536 + 256 + 20 = 65812, so versions compare as plain numbers.
    currentVersion = programVersionNumber;
    if (mainSettings != nullptr)
        mainSettings->setValue("lastVersionNumber", currentVersion);

    defaultLayerSettings = openSettingsFile(getDefaultLayerSettingsFile(), false);
}

void FrameSettings::saveIfNeeded()
{
    if (mainSettings != nullptr)
        mainSettings->saveIfNeeded();
    if (defaultLayerSettings != nullptr)
        defaultLayerSettings->saveIfNeeded();
}

bool FrameSettings::clearApplicationData()
{
    const auto productName = frame.getProfile().productName;
    if (! isPlainFileName(productName))
        return false;

    const auto folder = KnownFolders::applicationData().getChildFile(productName);
    // A program folder that is itself a link is refused, since emptying it would delete files in
    // the place it points at.
    if (folder.isSymbolicLink() || ! folder.isDirectory())
        return false;
    return emptyFolderWithoutFollowingLinks(folder);
}

juce::File FrameSettings::getMainSettingsFile() const
{
    const auto name = frame.getProfile().productName;
    if (! isPlainFileName(name))
        return {};
    return KnownFolders::applicationData().getChildFile(name).getChildFile(name + ".plist");
}

juce::File FrameSettings::getDefaultLayerSettingsFile() const
{
    const auto name = frame.getProfile().productName;
    if (! isPlainFileName(name))
        return {};
    return KnownFolders::applicationData().getChildFile(name).getChildFile(name + "_DefaultLayerSettings.plist");
}

std::unique_ptr<SxSettingsFile> FrameSettings::openSettingsFile(const juce::File& file, bool asXml) const
{
    if (file == juce::File())
        return nullptr;

    // Explicit paths: the framework's own Linux default ignores
    // XDG_CONFIG_HOME. A missing, empty or corrupt file reads as empty.
    juce::PropertiesFile::Options options;
    options.applicationName = file.getFileNameWithoutExtension();
    options.filenameSuffix = "plist";
    options.folderName = frame.getProfile().productName;
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    // A change is written about three seconds after it was made, unless saveIfNeeded comes first.
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = asXml ? juce::PropertiesFile::storeAsXML : juce::PropertiesFile::storeAsBinary;
    return std::make_unique<SxSettingsFile>(file, options);
}
