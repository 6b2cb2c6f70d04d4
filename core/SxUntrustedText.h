#pragma once

#include <juce_core/juce_core.h>

#include <climits>
#include <cstdint>

// Text from bytes the program did not write. The framework's string code
// assumes well-formed UTF-8 and reads or writes past the end of text that is
// not (a lead byte without its continuation bytes at the end of a value), so
// every reader of outside data makes its strings here: UTF-8 as stored, with
// each byte that is not part of a well-formed sequence replaced by U+FFFD.
// Well-formed text is taken unchanged.
namespace SxUntrustedText
{
    // Stops at the first NUL, as the framework's fromUTF8 does.
    juce::String fromBytes(const void* data, size_t size);

    // The whole of a text file as the framework's loaders read one: a UTF-8
    // byte-order mark is dropped, UTF-16 with its mark is converted.
    juce::String fromTextFileBytes(const void* data, size_t size);

    // The same for a string that may already hold malformed UTF-8.
    juce::String repaired(const juce::String& text);

    // A NUL-terminated string from the stream, as InputStream::readString
    // reads it.
    juce::String readString(juce::InputStream& input);

    // The whole rest of the stream (or a file) as text.
    juce::String readRemaining(juce::InputStream& input);
    juce::String loadFile(const juce::File& file);

    bool isWellFormed(const char* data, size_t size) noexcept;

    // The number at the start of the text, as String::getDoubleValue reads
    // it. The framework adds up an exponent's digits in an int without a
    // bound, which is undefined past its range; an exponent longer than any
    // double needs is read as 999999 instead, which gives the same infinity
    // or zero the unbounded sum would.
    double readNumber(const juce::String& text);

    // The whole number at the start of the text, as String::getLargeIntValue
    // and getIntValue read it (white space, an optional minus, the digits up
    // to the first other character), except that a value past the type's
    // range stops at its end: the framework wraps it round (a huge count or
    // offset can come back small or negative) and negates the lowest value,
    // which is undefined.
    int64_t readInteger(const juce::String& text);
    int readInt(const juce::String& text);

    // The framework's memory-block text decoder counts bits in an int, so no
    // block it decodes may hold more bytes than this.
    constexpr int64_t largestMemoryBlock = (INT_MAX - 64) / 8;

    // Decodes the framework's memory-block text ("<byte count>.<characters>",
    // as MemoryBlock::toBase64Encoding writes it) into block. The framework's
    // own decoder allocates whatever count the text states, negative counts
    // wrapped round to nearly 2^64; here the count must be plain digits, at
    // most maxBytes (and largestMemoryBlock), and no more than the characters
    // that follow can hold. False, with block untouched, otherwise.
    bool readMemoryBlock(const juce::String& text, juce::MemoryBlock& block,
                         int64_t maxBytes = largestMemoryBlock);

    // False for text the framework's XML parser must not see: nesting deeper
    // than maxNesting (its recursion would exhaust the stack), a processing
    // instruction inside an element (it would never return), a character
    // reference left open at the end, an entity declaration or an entity
    // named from "<" on (it would read past the end of the text).
    bool isSafeForXmlParser(const juce::String& text, int maxNesting);
}
