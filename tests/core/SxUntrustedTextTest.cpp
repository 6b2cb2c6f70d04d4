/*
 * Runs tables of awkward text through the SxUntrustedText helpers and compares each answer with a
 * worked-out result: the XML guard's verdict, decimal numbers with enormous exponents, whole
 * numbers beyond their range and encoded blocks that state a false byte count. Where the same
 * reading is reached through a plist, a small document is also loaded into SxPlistDocument, so
 * that its getters are held to the same answers. The tests keep no state between them, so they can
 * run in any order.
 */
#include "core/SxPlistDocument.h"
#include "core/SxUntrustedText.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    constexpr int nesting = 64;
    const char* const doctype = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";
}

// The framework's parser steps over the character that ends an unterminated
// hexadecimal reference, the end of its text included.
TEST(SxUntrustedText, TheXmlGuardRefusesWhatTheParserWouldReadPastTheEndOf)
{
    // The safe field is the verdict expected of the guard, not a claim that the text is well
    // formed: "<plist>&#65" is cut off, yet it is expected to pass.
    struct Case { const char* name; juce::String text; bool safe; };
    // The digit count marks the edge. After eight digits the character stepped over is the end of
    // the text itself, so the case is refused; with nine, the ninth digit is stepped over and the
    // parser stops exactly at the end.
    const Case cases[] = {
        { "hex reference open at the end", "<plist><string>&#x41", false },
        { "hex reference with no digits at the end", "<plist>&#X", false },
        { "eight digits at the end", "<plist>&#x0000004a", false },
        { "in an attribute at the end", "<plist><string a=\"&#x4", false },
        { "entity declared", "<!DOCTYPE a [<!ENTITY e \"<b>&#x41\">]><a>&e;</a>", false },
        { "entity declared in lower case", "<!DOCTYPE a [<!entity e \"x\">]><a/>", false },
        // An unknown entity stands for its name: here "<b>&#x", parsed as elements.
        { "unknown entity named from an element", "<a>&<b>&#x;</a>", false },
        { "unknown entity named from text", "<a>&b<c>&#x;</a>", true },
        { "nine digits at the end (the ninth is stepped over)", "<plist>&#x00000004a", true },
        { "closed hex reference", "<plist><string>&#x41;</string></plist>", true },
        { "decimal reference open at the end", "<plist>&#65", true },
        { "hex reference followed by text", "<plist>&#x41 and more</plist>", true },
        { "the program's own doctype", juce::String(doctype) + "<plist><dict/></plist>", true },
    };

    for (const auto& c : cases)
        EXPECT_EQ(SxUntrustedText::isSafeForXmlParser(c.text, nesting), c.safe) << c.name;
}

TEST(SxUntrustedText, PlistsWithCharacterReferencesStillRead)
{
    SxPlistDocument document;
    // The value mixes the three kinds of reference: hexadecimal 41 is 65, or A, decimal 66 is B,
    // and the named one gives the ampersand.
    ASSERT_TRUE(document.loadFromText(juce::String(doctype)
                                      + "<plist><dict><key>a</key><string>&#x41;&#66;&amp;</string></dict></plist>"));
    EXPECT_EQ(document.getString("a"), "AB&");

    // Cut off inside a hexadecimal reference, which the guard refuses, so loading has to report
    // failure.
    EXPECT_FALSE(document.loadFromText("<plist><dict><key>a</key><string>&#x41"));
}

TEST(SxUntrustedText, NumbersReadAsTheFrameworkReadsThemWithoutExponentOverflow)
{
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case { const char* text; double value; };
    // 25E-1 is 25 / 10 = 2.5. An exponent without digits is ignored ("4e" gives 4), and a space
    // ends the number, so the exponent in "3 e99999999999" does not count. The longest exponents
    // do not fit a 64-bit integer; they must still end at infinity or zero according to their
    // sign.
    const Case cases[] = {
        { "1.5", 1.5 },
        { " -2e3 and more", -2000.0 },
        { "25E-1", 2.5 },
        { "7e+0002", 700.0 },
        { "not a number", 0.0 },
        { "4e", 4.0 },
        { "1e0003000000000000000000001", infinity },
        { "-1e+99999999999", -infinity },
        { "1e-0003000000000000000000001", 0.0 },
        { "3 e99999999999", 3.0 },
    };

    // The comparison is exact, which works because the finite values in the table are ones a
    // double holds without rounding.
    for (const auto& c : cases)
        EXPECT_EQ(SxUntrustedText::readNumber(c.text), c.value) << c.text;

    // The same oversized exponent read through the document: the infinite double has to stay
    // infinite when narrowed to a float.
    SxPlistDocument document;
    ASSERT_TRUE(document.loadFromText("<plist><dict><key>a</key><real>1e0003000000000000000000001</real></dict></plist>"));
    EXPECT_EQ(document.getFloat("a"), std::numeric_limits<float>::infinity());
}

// In range as the framework reads them; past the range at its end, where the
// framework wraps round (or negates the lowest value, which is undefined).
TEST(SxUntrustedText, WholeNumbersReadAsTheFrameworkReadsThemAndStopAtTheirRange)
{
    constexpr auto lowest = std::numeric_limits<int64_t>::min();
    constexpr auto highest = std::numeric_limits<int64_t>::max();
    constexpr auto intLowest = std::numeric_limits<int>::min();
    constexpr auto intHighest = std::numeric_limits<int>::max();
    struct Case { const char* text; int64_t value; int intValue; };
    // 4294967297 is 2^32 + 1, so keeping only its low 32 bits would give 1, and
    // 18446744073709551617 is 2^64 + 1, which would do the same in 64 bits. The table asks for the
    // end of the range instead. A leading minus is read, but a leading plus gives 0.
    const Case cases[] = {
        { "42", 42, 42 },
        { "  -17 and more", -17, -17 },
        { "007", 7, 7 },
        { "3.9", 3, 3 },
        { "", 0, 0 },
        { "+5", 0, 0 },
        { "not a number", 0, 0 },
        { "2147483647", 2147483647, intHighest },
        { "2147483648", 2147483648LL, intHighest },
        { "-2147483648", -2147483648LL, intLowest },
        { "4294967297", 4294967297LL, intHighest },
        { "-4294967297", -4294967297LL, intLowest },
        { "9223372036854775807", highest, intHighest },
        { "9223372036854775808", highest, intHighest },
        { "18446744073709551617", highest, intHighest },
        { "-9223372036854775808", lowest, intLowest },
        { "-9223372036854775809", lowest, intLowest },
        { "99999999999999999999999999999999", highest, intHighest },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ(SxUntrustedText::readInteger(c.text), c.value) << c.text;
        EXPECT_EQ(SxUntrustedText::readInt(c.text), c.intValue) << c.text;
    }

    // Lookup by key and lookup by index must both stop at the range; a wrapped value would read as
    // 1.
    SxPlistDocument document;
    ASSERT_TRUE(document.loadFromText("<plist><dict><key>a</key><integer>4294967297</integer></dict></plist>"));
    EXPECT_EQ(document.getInteger("a"), intHighest);
    EXPECT_EQ(document.getIntegerAt(0), intHighest);
}

// The framework's decoder allocates the stated count before it looks at the
// characters: a negative count wraps round to nearly 2^64 bytes, a large one
// asks for gigabytes. Only counts the characters can hold are decoded.
TEST(SxUntrustedText, MemoryBlockTextIsDecodedOnlyForCountsItsCharactersCanHold)
{
    // The encoded form is the byte count, a dot, then characters of six bits each. Eleven bytes
    // are 88 bits and take 15 characters; twelve would need 16, which is why the count of 12 below
    // is refused.
    const juce::MemoryBlock eleven("hello world", 11);
    const auto written = eleven.toBase64Encoding();
    const auto characters = written.fromFirstOccurrenceOf(".", false, false);
    struct Case { const char* name; juce::String text; int64_t maxBytes; bool decoded; };
    // The count must be plain digits. A sign, a leading space or a run of thirteen digits is
    // refused even though the value would be the correct 11.
    const Case cases[] = {
        { "as written", written, SxUntrustedText::largestMemoryBlock, true },
        { "empty block", juce::MemoryBlock().toBase64Encoding(), SxUntrustedText::largestMemoryBlock, true },
        { "at the caller's bound", written, 11, true },
        { "past the caller's bound", written, 10, false },
        { "negative count", "-1." + characters, SxUntrustedText::largestMemoryBlock, false },
        { "count wrapping round", "-1200000000." + characters, SxUntrustedText::largestMemoryBlock, false },
        { "count of gigabytes", "2000000000." + characters, SxUntrustedText::largestMemoryBlock, false },
        { "count beyond the characters", "12." + characters, SxUntrustedText::largestMemoryBlock, false },
        { "count with a sign", "+11." + characters, SxUntrustedText::largestMemoryBlock, false },
        { "count with spaces", " 11." + characters, SxUntrustedText::largestMemoryBlock, false },
        { "thirteen digits", "0000000000011." + characters, SxUntrustedText::largestMemoryBlock, false },
        { "no count", "." + characters, SxUntrustedText::largestMemoryBlock, false },
        { "no dot", characters, SxUntrustedText::largestMemoryBlock, false },
    };

    for (const auto& c : cases)
    {
        // The block starts with known bytes so that a refusal can be shown to leave it untouched.
        juce::MemoryBlock block("kept", 4);
        EXPECT_EQ(SxUntrustedText::readMemoryBlock(c.text, block, c.maxBytes), c.decoded) << c.name;
        // Refused text keeps the old bytes. Of the accepted ones, whatever is not the eleven-byte
        // text is the empty block.
        const auto expected = ! c.decoded ? juce::MemoryBlock("kept", 4) : c.text == written ? eleven : juce::MemoryBlock();
        // Compared as text: the framework's == hands memcmp the null data of
        // two empty blocks, which the undefined-behaviour sanitizer stops.
        EXPECT_EQ(block.toBase64Encoding(), expected.toBase64Encoding()) << c.name;
    }
}
