#pragma once

#include "core/SxSettingsFile.h"
#include "ui/kit/ColorHistoryAddon.h"

#include <juce_core/juce_core.h>

#include <memory>

class GenericAppComponent;

// The frame's settings files and what it reads from them at start-up: the
// main settings "<product>.plist" (XML) and the default layer settings
// "<product>_DefaultLayerSettings.plist" (binary) in the program's folder
// under the user's application data, the version stored by the previous
// run, the "useImageLocation" choice and the recently used colours.
class FrameSettings
{
public:
    // The version written as "lastVersionNumber": 1.1.20 as
    // major << 16 | minor << 8 | patch.
    static constexpr int programVersionNumber = (1 << 16) | (1 << 8) | 20;

    explicit FrameSettings(GenericAppComponent& frame);
    ~FrameSettings();

    FrameSettings(const FrameSettings&) = delete;
    FrameSettings& operator=(const FrameSettings&) = delete;

    // initialise's settings step: opens both files, reads "useImageLocation"
    // and "lastVersionNumber" from the main one and writes this program's
    // version there in its place.
    void openSettingsFiles();
    // Writes both files where they changed: at prepareForShutdown, while the
    // frame still exists, and once more when it goes.
    void saveIfNeeded();

    // Empties the program's folder under the application data; refused
    // (false) when the product name does not name a plain sub-folder. Links
    // inside are removed, never followed.
    bool clearApplicationData();

    // The files the settings are kept in; File() when the product name is no
    // plain file name.
    juce::File getMainSettingsFile() const;
    juce::File getDefaultLayerSettingsFile() const;
    // The frame's own files; null while they cannot be opened.
    SxSettingsFile* getMainSettings() const noexcept { return mainSettings.get(); }
    SxSettingsFile* getDefaultLayerSettings() const noexcept { return defaultLayerSettings.get(); }

    // The "lastVersionNumber" of the previous run (0 for none) and this
    // program's version, both set by openSettingsFiles.
    int getStoredVersion() const noexcept { return storedVersion; }
    int getCurrentVersion() const noexcept { return currentVersion; }
    // The recently used colours, loaded at initialise; the colour controls keep a pointer to it.
    ColorHistoryAddon& getColorHistory() noexcept { return colourHistory; }
    // Mirrors the "useImageLocation" setting.
    bool usesImageLocation() const noexcept { return useImageLocation; }
    void setUsesImageLocation(bool shouldUse) noexcept { useImageLocation = shouldUse; }

private:
    std::unique_ptr<SxSettingsFile> openSettingsFile(const juce::File& file, bool asXml) const;

    GenericAppComponent& frame;
    int storedVersion = 0;
    int currentVersion = 0;
    bool useImageLocation = false;
    ColorHistoryAddon colourHistory;
    std::unique_ptr<SxSettingsFile> mainSettings;
    std::unique_ptr<SxSettingsFile> defaultLayerSettings;
};
