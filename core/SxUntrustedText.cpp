#include "SxUntrustedText.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <strings.h>

namespace
{
    bool isContinuation(uint8_t byte) noexcept { return (byte & 0xc0) == 0x80; }

    // The length of the well-formed sequence at p (1..4), or 0.
    size_t sequenceLength(const uint8_t* p, size_t available) noexcept
    {
        const uint8_t lead = p[0];
        if (lead < 0x80)
            return 1;
        size_t length = 0;
        uint8_t low = 0x80, high = 0xbf;
        if (lead >= 0xc2 && lead <= 0xdf)
            length = 2;
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            length = 3;
            if (lead == 0xe0)
                low = 0xa0;
            else if (lead == 0xed)
                high = 0x9f;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            length = 4;
            if (lead == 0xf0)
                low = 0x90;
            else if (lead == 0xf4)
                high = 0x8f;
        }
        else
            return 0;

        if (available < length || p[1] < low || p[1] > high)
            return 0;
        for (size_t i = 2; i < length; ++i)
            if (! isContinuation(p[i]))
                return 0;
        return length;
    }

    size_t lengthUpToNul(const char* data, size_t size) noexcept
    {
        const auto* nul = static_cast<const char*>(std::memchr(data, 0, size));
        return nul != nullptr ? (size_t) (nul - data) : size;
    }

    // The framework's parser reads a hexadecimal character reference up to
    // its first character that is not a hex digit (or its ninth digit) and
    // then steps over that character even when it is the end of the text, so
    // a text ending in "&#x" and at most eight hex digits is read past its
    // end.
    bool endsInOpenHexReference(const char* text, size_t length) noexcept
    {
        size_t digits = 0;
        while (digits < length && digits <= 8 && std::isxdigit((unsigned char) text[length - 1 - digits]))
            ++digits;
        if (digits > 8 || length < digits + 3)
            return false;
        const char* reference = text + length - digits - 3;
        return reference[0] == '&' && reference[1] == '#' && (reference[2] == 'x' || reference[2] == 'X');
    }

    // A declared entity's text that begins with "<" is parsed as elements out
    // of a string of its own, whose end the same reference can step over.
    // The program declares none (its plist doctype has no internal subset).
    bool declaresEntity(const char* text) noexcept
    {
        for (const char* p = std::strstr(text, "<!"); p != nullptr; p = std::strstr(p + 2, "<!"))
            if (strncasecmp(p + 2, "ENTITY", 6) == 0)
                return true;
        return false;
    }

    // An entity the parser does not know stands for its own name, everything
    // from the "&" to the next ";". A name that begins with "<" is parsed as
    // elements out of a string of its own, like a declared entity's text. No
    // XML the program writes has "&<": its "&" always starts a reference.
    bool namesEntityOfElements(const char* text) noexcept { return std::strstr(text, "&<") != nullptr; }
}

namespace SxUntrustedText
{
    bool isWellFormed(const char* data, size_t size) noexcept
    {
        const auto* bytes = reinterpret_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size;)
        {
            const auto length = sequenceLength(bytes + i, size - i);
            if (length == 0)
                return false;
            i += length;
        }
        return true;
    }

    juce::String fromBytes(const void* data, size_t size)
    {
        if (data == nullptr || size == 0)
            return {};
        auto* text = static_cast<const char*>(data);
        size = lengthUpToNul(text, size);
        if (isWellFormed(text, size))
            return juce::String::fromUTF8(text, (int) size);

        static const char replacement[] = "\xef\xbf\xbd";
        std::string repairedBytes;
        repairedBytes.reserve(size + 16);
        const auto* bytes = reinterpret_cast<const uint8_t*>(text);
        for (size_t i = 0; i < size;)
        {
            const auto length = sequenceLength(bytes + i, size - i);
            if (length == 0)
            {
                repairedBytes.append(replacement, 3);
                ++i;
                continue;
            }
            repairedBytes.append(text + i, length);
            i += length;
        }
        return juce::String::fromUTF8(repairedBytes.data(), (int) repairedBytes.size());
    }

    juce::String fromTextFileBytes(const void* data, size_t size)
    {
        if (data == nullptr || size == 0)
            return {};
        const auto* start = static_cast<const uint8_t*>(data);
        // UTF-16 with its byte-order mark, as the framework reads text files;
        // copied first, since the framework reads it as aligned 16-bit units.
        if (size >= 2 && ((start[0] == 0xff && start[1] == 0xfe) || (start[0] == 0xfe && start[1] == 0xff)))
        {
            const juce::MemoryBlock aligned(data, size);
            return repaired(juce::String::createStringFromData(aligned.getData(), (int) juce::jmin(size, (size_t) INT_MAX)));
        }
        if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark(data))
            return fromBytes(start + 3, size - 3);
        return fromBytes(data, size);
    }

    juce::String repaired(const juce::String& text)
    {
        const auto* raw = text.toRawUTF8();
        const auto size = std::strlen(raw);
        return isWellFormed(raw, size) ? text : fromBytes(raw, size);
    }

    juce::String readString(juce::InputStream& input)
    {
        juce::MemoryOutputStream bytes;
        while (! input.isExhausted())
        {
            const char c = input.readByte();
            if (c == 0)
                break;
            bytes.writeByte(c);
        }
        return fromBytes(bytes.getData(), bytes.getDataSize());
    }

    juce::String readRemaining(juce::InputStream& input)
    {
        juce::MemoryBlock block;
        input.readIntoMemoryBlock(block);
        return fromTextFileBytes(block.getData(), block.getSize());
    }

    juce::String loadFile(const juce::File& file)
    {
        juce::MemoryBlock block;
        if (! file.loadFileAsData(block))
            return {};
        return fromTextFileBytes(block.getData(), block.getSize());
    }

    double readNumber(const juce::String& text)
    {
        constexpr size_t longestExponent = 6;
        const std::string bytes = text.toStdString();
        const size_t size = bytes.size();
        std::string bounded;
        bool changed = false;
        for (size_t i = 0; i < size;)
        {
            bounded += bytes[i];
            if (bytes[i++] != 'e' && bytes[i - 1] != 'E')
                continue;
            const size_t start = i;
            size_t digits = start;
            if (digits < size && (bytes[digits] == '+' || bytes[digits] == '-'))
                ++digits;
            while (digits < size && bytes[digits] == '0')
                ++digits;
            size_t end = digits;
            while (end < size && std::isdigit((unsigned char) bytes[end]))
                ++end;
            if (end - digits > longestExponent)
            {
                bounded.append(bytes, start, digits - start);
                bounded += "999999";
                changed = true;
            }
            else
                bounded.append(bytes, start, end - start);
            i = end;
        }
        return (changed ? juce::String(bounded) : text).getDoubleValue();
    }

    int64_t readInteger(const juce::String& text)
    {
        constexpr uint64_t highest = (uint64_t) std::numeric_limits<int64_t>::max();
        auto p = text.getCharPointer().findEndOfWhitespace();
        const bool negative = *p == '-';
        if (negative)
            ++p;

        const uint64_t bound = negative ? highest + 1 : highest;
        uint64_t value = 0;
        for (auto c = *p; c >= '0' && c <= '9'; c = *++p)
        {
            const auto digit = (uint64_t) (c - '0');
            if (value > (bound - digit) / 10)
            {
                value = bound;
                break;
            }
            value = value * 10 + digit;
        }

        if (! negative)
            return (int64_t) value;
        return value == highest + 1 ? std::numeric_limits<int64_t>::min() : -(int64_t) value;
    }

    int readInt(const juce::String& text)
    {
        return (int) juce::jlimit<int64_t>(std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                                           readInteger(text));
    }

    bool readMemoryBlock(const juce::String& text, juce::MemoryBlock& block, int64_t maxBytes)
    {
        const int dot = text.indexOfChar('.');
        if (dot <= 0 || dot > 12)
            return false;

        const auto digits = text.substring(0, dot);
        if (! digits.containsOnly("0123456789"))
            return false;

        const int64_t byteCount = digits.getLargeIntValue();
        const int64_t charCount = (int64_t) text.getNumBytesAsUTF8() - dot - 1;
        if (byteCount > std::min(maxBytes, largestMemoryBlock) || byteCount * 8 > charCount * 6
            || charCount > largestMemoryBlock * 8 / 6 + 4)
            return false;

        juce::MemoryBlock decoded;
        if (! decoded.fromBase64Encoding(text) || (int64_t) decoded.getSize() != byteCount)
            return false;
        block = std::move(decoded);
        return true;
    }

    // Counts the open elements at the deepest point of the text and stops
    // once the limit is passed. Comments, CDATA and declarations do not nest.
    // Only one processing instruction is let through, the XML declaration at
    // the very start: on one inside an element that is followed by text, the
    // framework's parser rolls back to it forever. (The program writes none
    // anywhere else.)
    bool isSafeForXmlParser(const juce::String& text, int maxNesting)
    {
        const char* p = text.toRawUTF8();
        int depth = 0;

        if (endsInOpenHexReference(p, std::strlen(p)) || declaresEntity(p) || namesEntityOfElements(p))
            return false;

        const char* declaration = p;
        while (*declaration == ' ' || *declaration == '\t' || *declaration == '\r' || *declaration == '\n')
            ++declaration;
        const char* searchFrom = std::strncmp(declaration, "<?", 2) == 0 ? declaration + 2 : p;
        if (std::strstr(searchFrom, "<?") != nullptr)
            return false;

        const auto skipPast = [&p](const char* terminator)
        {
            const char* end = std::strstr(p, terminator);
            p = end != nullptr ? end + std::strlen(terminator) : p + std::strlen(p);
        };

        while (*p != 0)
        {
            if (std::strncmp(p, "<!--", 4) == 0)
                skipPast("-->");
            else if (std::strncmp(p, "<![CDATA[", 9) == 0)
                skipPast("]]>");
            else if (p[0] == '<' && (p[1] == '!' || p[1] == '?'))
                skipPast(">");
            else if (p[0] == '<' && p[1] == '/')
            {
                depth = std::max(0, depth - 1);
                ++p;
            }
            else if (p[0] == '<')
            {
                if (++depth > maxNesting)
                    return false;
                ++p;
            }
            else if (p[0] == '/' && p[1] == '>')
            {
                depth = std::max(0, depth - 1);
                p += 2;
            }
            else
                ++p;
        }
        return true;
    }
}
