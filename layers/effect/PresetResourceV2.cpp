/*
 * Marks a property-set stream with a leading tag when writing and refuses bytes without it when
 * reading.
 */
#include "PresetResourceV2.h"

#include <cstring>

namespace
{
    const char tag[4] = { 'V', 'E', 'R', '2' };
}

bool PresetResourceV2::hasTag(const void* data, size_t size) noexcept
{
    return data != nullptr && size >= sizeof(tag) && std::memcmp(data, tag, sizeof(tag)) == 0;
}

juce::MemoryBlock PresetResourceV2::write(const SxPropertySet& settings)
{
    juce::MemoryOutputStream stream;
    stream.write(tag, sizeof(tag));
    settings.writeToStream(stream);
    return stream.getMemoryBlock();
}

bool PresetResourceV2::read(const void* data, size_t size, SxPropertySet& settings)
{
    // Cleared before the tag check, so a refused block cannot leave the caller with pairs from an
    // earlier read.
    settings.clear();
    if (! hasTag(data, size))
        return false;

    // The subtraction cannot wrap, since hasTag has proved size is at least 4; false makes the
    // stream read the caller's bytes without copying them.
    juce::MemoryInputStream stream(static_cast<const char*>(data) + sizeof(tag), size - sizeof(tag), false);
    settings.readFromStream(stream);
    return true;
}
