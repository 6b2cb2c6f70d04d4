// The key/value block of the settings files and the containers, read by one
// parser: from memory, as the settings store reads a "PROP" file, and as the
// preset reader reads a "VER2" container.
#include "fuzz/FuzzTarget.h"

#include "app/PresetContainerFile.h"
#include "app/PresetFileV3.h"
#include "core/SxPropertyPairs.h"
#include "core/SxSettingsFile.h"

namespace
{
    // The four-byte little-endian tag, then the block.
    juce::MemoryBlock taggedBlock(int32_t tag, const uint8_t* data, size_t size)
    {
        juce::MemoryOutputStream bytes;
        bytes.writeInt(tag);
        bytes.write(data, size);
        return bytes.getMemoryBlock();
    }
}

SX_FUZZ_TARGET(property_pairs)
{
    SxFuzz::initialiseOnce();
    int pairs = 0;
    SxPropertyPairs::readComplete(reinterpret_cast<const char*>(data), size,
                                  [&](const juce::String&, const juce::String&) { ++pairs; });

    const auto settings = taggedBlock((int32_t) juce::ByteOrder::makeInt('P', 'R', 'O', 'P'), data, size);
    const auto file = SxFuzz::writeScratchFile("settings.prop", static_cast<const uint8_t*>(settings.getData()),
                                               settings.getSize());
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsBinary;
        SxSettingsFile store(file, options);
    }

    const auto container = taggedBlock(PresetFileV3::olderTag, data, size);
    SxPropertySet set;
    readContainerSettings(container.getData(), container.getSize(), set);
    return 0;
}
