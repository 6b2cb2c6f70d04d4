#include "core/SxStyleRandom.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{
    std::vector<int> draws(int count)
    {
        std::vector<int> values;
        for (int i = 0; i < count; ++i)
            values.push_back(SxStyleRandom::generator().nextInt(1000000));
        return values;
    }
}

// Text that is no whole number seeds nothing; a seed makes the draws that
// follow it the same every time it is given, and another seed other draws.
TEST(SxStyleRandom, ASeedFixesTheDrawsThatFollowIt)
{
    for (const char* text : { "", " ", "-3", "1.5", "12a", "0x10", "1234567890123456789" })
    {
        EXPECT_FALSE(SxStyleRandom::seedFromText(text)) << text;
        EXPECT_EQ(&SxStyleRandom::generator(), &juce::Random::getSystemRandom()) << text;
    }

    ASSERT_TRUE(SxStyleRandom::seedFromText(" 104 "));
    EXPECT_NE(&SxStyleRandom::generator(), &juce::Random::getSystemRandom());
    const auto first = draws(8);
    ASSERT_TRUE(SxStyleRandom::seedFromText("104"));
    EXPECT_EQ(draws(8), first);
    ASSERT_TRUE(SxStyleRandom::seedFromText("105"));
    EXPECT_NE(draws(8), first);
}

// The batch's seed comes from the environment, read as outside text: bytes
// that are no UTF-8 whole number seed nothing.
TEST(SxStyleRandom, TheEnvironmentSeedIsTakenOnlyAsAWholeNumber)
{
    ::unsetenv("TESSARYN_STYLE_SEED");
    EXPECT_FALSE(SxStyleRandom::seedFromEnvironment());
    for (const char* value : { "", "12\xc0\x80", "\xff\xfe", "7 7" })
    {
        ::setenv("TESSARYN_STYLE_SEED", value, 1);
        EXPECT_FALSE(SxStyleRandom::seedFromEnvironment()) << value;
    }

    ::setenv("TESSARYN_STYLE_SEED", "104", 1);
    ASSERT_TRUE(SxStyleRandom::seedFromEnvironment());
    const auto fromEnvironment = draws(8);
    ASSERT_TRUE(SxStyleRandom::seedFromText("104"));
    EXPECT_EQ(draws(8), fromEnvironment);
    ::unsetenv("TESSARYN_STYLE_SEED");
}
