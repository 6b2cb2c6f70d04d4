/*
 * Converts settings to and from their byte stream through PresetResourceV2 and puts that stream
 * into a file.
 */
#include "HostSettingsStream.h"

#include "PhotoFileWriter.h"

#include "layers/effect/PresetResourceV2.h"

juce::MemoryBlock HostSettingsStream::write(const SxPropertySet& settings) { return PresetResourceV2::write(settings); }

bool HostSettingsStream::writeToFile(const SxPropertySet& settings, const juce::File& file, juce::String& failureReason)
{
    if (file.isDirectory())
    {
        failureReason = "\"" + file.getFullPathName() + "\" is a folder; the settings were not written.";
        return false;
    }
    // The whole stream is built in memory first, so the file is replaced in one go from finished
    // bytes.
    const auto bytes = write(settings);
    return replaceFileWithData(file, bytes.getData(), bytes.getSize(), failureReason);
}

bool HostSettingsStream::read(const juce::MemoryBlock& data, SxPropertySet& settings)
{
    return PresetResourceV2::read(data.getData(), data.getSize(), settings);
}
