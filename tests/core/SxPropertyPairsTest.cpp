/*
 * Checks the reader for a block of memory that holds a 32-bit count followed by NUL-terminated
 * keys and values. The reader hands each complete pair to a callback in order and stops at the
 * count or at the first string that has no NUL, whichever comes first. Repeated keys are passed on
 * as they come, so replacing earlier values is left to the receiver.
 */
#include "core/SxPropertyPairs.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    // Writes the count with its lowest byte first; going through an unsigned type lets a negative
    // count be shifted byte by byte.
    std::string pairBlock(int32_t count, const std::string& pairs)
    {
        std::string block(4, '\0');
        for (int i = 0; i < 4; ++i)
            block[(size_t) i] = (char) (((uint32_t) count >> (8 * i)) & 0xffu);
        return block + pairs;
    }

    juce::String readAll(const std::string& block)
    {
        juce::StringArray pairs;
        SxPropertyPairs::readComplete(block.data(), block.size(),
                                      [&](const juce::String& key, const juce::String& value)
                                      { pairs.add(key + "=" + value); });
        return pairs.joinIntoString(";");
    }
}

TEST(SxPropertyPairs, ReadsCompletePairsAndStopsAtTheFirstCutOne)
{
    using namespace std::string_literals;
    struct Case
    {
        const char* what;
        std::string block;
        const char* expected;
    };
    // The literals are split after each NUL because "\01" would be read as a single octal escape.
    // The s suffix keeps the embedded NULs, which a plain C string would end at. In the empty key
    // case the count of 3 includes the pair that is passed over.
    const Case cases[] = {
        { "two pairs", pairBlock(2, "a\0" "1\0" "b\0" "2\0"s), "a=1;b=2" },
        { "count below the pairs", pairBlock(1, "a\0" "1\0" "b\0" "2\0"s), "a=1" },
        { "count above the pairs", pairBlock(5, "a\0" "1\0"s), "a=1" },
        { "value cut", pairBlock(2, "a\0" "1\0" "b\0" "2"s), "a=1" },
        { "key cut", pairBlock(2, "a\0" "1\0" "b"s), "a=1" },
        { "empty key passed over", pairBlock(3, "\0" "x\0" "a\0" "\0" "b\0" "2\0"s), "a=;b=2" },
        { "negative count", pairBlock(-1, "a\0" "1\0"s), "" },
        { "no count", "ab"s, "" },
        { "count alone", pairBlock(1, ""), "" },
        { "later key repeated", pairBlock(2, "a\0" "1\0" "a\0" "2\0"s), "a=1;a=2" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(readAll(c.block), juce::String(c.expected)) << c.what;
}

TEST(SxPropertyPairs, TextThatIsNotUtf8IsReadAsUntrustedTextAndNothingIsReadPastTheEnd)
{
    using namespace std::string_literals;
    // A lone continuation byte and a byte that never starts UTF-8.
    const std::string block = pairBlock(1, "k\x80\0" "v\xff\0"s);
    juce::String key, value;
    int pairs = 0;
    SxPropertyPairs::readComplete(block.data(), block.size(),
                                  [&](const juce::String& k, const juce::String& v)
                                  {
                                      key = k;
                                      value = v;
                                      ++pairs;
                                  });
    // Bytes that are not UTF-8 do not cause a pair to be dropped. Only the readable first letter
    // is checked, so the form given to the bad byte stays open.
    ASSERT_EQ(pairs, 1);
    EXPECT_TRUE(key.startsWith("k"));
    EXPECT_TRUE(value.startsWith("v"));

    // An empty block without a data pointer must not reach the callback, so the counter stays at
    // 1.
    SxPropertyPairs::readComplete(nullptr, 0, [&](const juce::String&, const juce::String&) { ++pairs; });
    EXPECT_EQ(pairs, 1);
}
