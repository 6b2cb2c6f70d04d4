/*
 * Takes the twelve header bytes in one read and checks the tag before storing anything, so a short
 * or foreign file leaves both fields unchanged.
 */
#include "PresetFileV3.h"

bool PresetFileV3::readHeader(juce::InputStream& input)
{
    char bytes[headerSize];
    if (input.read(bytes, headerSize) != headerSize)
        return false;
    if (juce::ByteOrder::littleEndianInt(bytes) != (juce::uint32) tag)
        return false;
    thumbnailOffset = (int32_t) juce::ByteOrder::littleEndianInt(bytes + 4);
    thumbnailLength = (int32_t) juce::ByteOrder::littleEndianInt(bytes + 8);
    return true;
}
