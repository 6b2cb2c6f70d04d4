/*
 * Walks a counted block of NUL-terminated strings with one cursor, handing a pair to the receiver
 * only after the terminators of both its strings have been found.
 */
#include "SxPropertyPairs.h"

#include "SxUntrustedText.h"

#include <cstring>

void SxPropertyPairs::readComplete(const char* data, size_t size, const PairReceiver& receive)
{
    if (data == nullptr || size < 4)
        return;
    const auto count = (int32_t) juce::ByteOrder::littleEndianInt(data);
    size_t position = 4;
    const auto nextString = [&](juce::String& text)
    {
        if (position >= size)
            return false;
        const auto* start = data + position;
        const auto* end = static_cast<const char*>(std::memchr(start, 0, size - position));
        if (end == nullptr)
            return false;
        text = SxUntrustedText::fromBytes(start, (size_t) (end - start));
        position += (size_t) (end - start) + 1;
        return true;
    };
    // A negative count gives no turns, and one larger than the block holds ends at the first
    // missing string.
    for (int32_t i = 0; i < count; ++i)
    {
        juce::String key, value;
        if (! nextString(key) || ! nextString(value))
            break;
        if (key.isNotEmpty())
            receive(key, value);
    }
}
