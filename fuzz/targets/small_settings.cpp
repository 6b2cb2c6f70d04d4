// The small settings files the program keeps beside its main settings, any
// bytes as one of them: the colour history ("Color History.plist", its
// channels), the crash settings shared with the publisher's other programs
// (the names of the dumps already offered, searched and added to) and the
// publisher server's address and time-outs in a settings file.
#include "fuzz/FuzzTarget.h"

#include "core/SxApplicationFolder.h"
#include "core/SxPublisherServer.h"
#include "core/SxSettingsFile.h"
#include "online/SxCrashDumpNames.h"
#include "online/SxCrashReports.h"
#include "ui/kit/ColorHistoryAddon.h"

namespace
{
    std::unique_ptr<SxSettingsFile> openXmlSettings(const juce::File& file)
    {
        juce::PropertiesFile::Options options;
        options.millisecondsBeforeSaving = -1;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        return std::make_unique<SxSettingsFile>(file, options);
    }

    void readColourHistory(const uint8_t* data, size_t size)
    {
        const auto file = ColorHistoryAddon::getSettingsFile();
        if (file == juce::File())
            return;
        file.getParentDirectory().createDirectory();
        file.replaceWithData(data, size);
        ColorHistoryAddon history;
        history.loadColours();
        if (history.getColours().size() != ColorHistoryAddon::capacity)
            __builtin_trap();
    }

    void readCrashDumpNames(const juce::File& file)
    {
        const auto settings = openXmlSettings(file);
        const auto stored = settings->getValue(SxCrashReports::namesKey, {});
        for (const char* name : { "dump-1.dmp", "", "|", "Tessaryn Art 2026-01-01.dmp" })
        {
            const auto added = SxCrashDumpNames::withName(stored, name);
            if (juce::String(name).isNotEmpty() && ! SxCrashDumpNames::isKnown(added, name))
                __builtin_trap();
        }
        for (const auto& key : settings->getAllProperties().getAllKeys())
            juce::ignoreUnused(SxCrashDumpNames::isKnown(stored, key));
    }

    void readPublisherServer(const juce::File& file)
    {
        const auto settings = openXmlSettings(file);
        const auto server = SxPublisherServer::fromSettings(settings.get());
        juce::ignoreUnused(server.addressFor("news/list.txt").toString(true));
    }
}

SX_FUZZ_TARGET(small_settings)
{
    SxFuzz::initialiseOnce();
    static const bool named = [] {
        setProductNameSource([] { return juce::String("Tessaryn Art"); });
        return true;
    }();
    juce::ignoreUnused(named);
    readColourHistory(data, size);
    const auto file = SxFuzz::writeScratchFile("small-settings.plist", data, size);
    readCrashDumpNames(file);
    readPublisherServer(file);
    return 0;
}
