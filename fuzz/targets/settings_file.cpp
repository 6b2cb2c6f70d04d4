// The settings files the frame and the panels keep ("PROPERTIES" XML, "PROP"
// or "CPRP"), and every value of one through the number readers the program
// reads its settings with.
#include "fuzz/FuzzTarget.h"

#include "core/SxPropertySet.h"
#include "core/SxSettingsFile.h"

SX_FUZZ_TARGET(settings_file)
{
    SxFuzz::initialiseOnce();
    const auto file = SxFuzz::writeScratchFile("input.plist", data, size);
    juce::PropertiesFile::Options options;
    options.millisecondsBeforeSaving = -1;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    SxSettingsFile settings(file, options);

    const auto keys = settings.getAllProperties().getAllKeys();
    for (const auto& key : keys)
    {
        SxPropertySet::readNumber(settings, key, 0.0);
        SxPropertySet::readInt(settings, key, 0);
    }
    return 0;
}
