#include "app/ProgramArguments.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// Each argument is taken as well-formed text: UTF-8 as given, every byte that
// is not part of a well-formed sequence replaced by U+FFFD.
TEST(ProgramArguments, ArgumentsAreWellFormedTextAndTheFrameworkGetsTheSame)
{
    struct Case { const char* given; juce::String expected; const char* what; };
    const Case cases[] = {
        { "/home/someone/photo one.jpg", "/home/someone/photo one.jpg", "plain" },
        { "/tmp/\xc3\xbc" "ber.jpg", juce::String::fromUTF8("/tmp/\xc3\xbc" "ber.jpg"), "UTF-8 kept" },
        { "/tmp/caf\xe9.jpg", juce::String::fromUTF8("/tmp/caf\xef\xbf\xbd.jpg"), "Latin-1 byte replaced" },
        { "photo\xf0", juce::String::fromUTF8("photo\xef\xbf\xbd"), "lead byte at the end replaced" },
        // Taken unchecked, this one overflows the framework's string buffer.
        { "/tmp/caf\xc0 au lait.jpg", juce::String::fromUTF8("/tmp/caf\xef\xbf\xbd au lait.jpg"),
          "lead byte without its sequence replaced" },
        { "", "", "empty" },
    };
    std::vector<const char*> argv { "tessaryn-art" };
    for (const auto& c : cases)
        argv.push_back(c.given);
    argv.push_back(nullptr);

    ProgramArguments program((int) argv.size() - 1, argv.data());
    ASSERT_EQ(program.arguments().size(), (int) std::size(cases));
    ASSERT_EQ(program.count(), (int) argv.size() - 1);
    EXPECT_STREQ(program.values()[0], "tessaryn-art");
    EXPECT_EQ(program.values()[program.count()], nullptr);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        EXPECT_EQ(program.arguments()[(int) i], cases[i].expected) << cases[i].what;
        EXPECT_STREQ(program.values()[i + 1], cases[i].expected.toRawUTF8()) << cases[i].what;
    }
}
