#include "core/SxRandom.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

namespace
{
    // The 48-bit linear congruential generator the framework's Random uses,
    // written out here from its definition rather than taken from the framework.
    constexpr uint64_t multiplier = 0x5DEECE66DULL;
    constexpr uint64_t increment = 11;
    constexpr uint64_t mask48 = (1ULL << 48) - 1;

    uint64_t nextState(uint64_t state) { return (state * multiplier + increment) & mask48; }

    // The top 32 bits of the state.
    uint32_t outputOf(uint64_t state) { return (uint32_t) (state >> 16); }

    float floatOf(uint64_t state)
    {
        const float f = (float) outputOf(state) / 4294967296.0f;
        return f == 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : f;
    }

    // The framework refuses a fixed seed for its shared instance, so the test
    // reads the state instead: three raw outputs pin down the 16 low bits that
    // the first output does not show.
    std::vector<uint64_t> statesMatching(uint32_t first, uint32_t second, uint32_t third)
    {
        std::vector<uint64_t> matches;
        for (uint64_t low = 0; low < 65536; ++low)
        {
            const uint64_t s1 = ((uint64_t) first << 16) | low;
            const uint64_t s2 = nextState(s1);
            if (outputOf(s2) != second)
                continue;
            const uint64_t s3 = nextState(s2);
            if (outputOf(s3) == third)
                matches.push_back(s3);
        }
        return matches;
    }
}

TEST(SxRandom, DrawsFromTheSharedSystemGeneratorByThe48BitFormula)
{
    auto& system = juce::Random::getSystemRandom();
    const auto a = (uint32_t) system.nextInt();
    const auto b = (uint32_t) system.nextInt();
    const auto c = (uint32_t) system.nextInt();

    const auto states = statesMatching(a, b, c);
    ASSERT_EQ(states.size(), 1u);

    uint64_t state = states.front();
    for (int i = 0; i < 16; ++i)
    {
        state = nextState(state);
        EXPECT_EQ(systemRandomFloat(), floatOf(state)) << "draw " << i;
    }

    // Other callers of the shared generator continue the same sequence.
    state = nextState(state);
    EXPECT_EQ((uint32_t) system.nextInt(), outputOf(state));
}

TEST(SxRandom, ValuesLieInTheHalfOpenUnitRange)
{
    std::set<float> seen;
    for (int i = 0; i < 1000; ++i)
    {
        const float v = systemRandomFloat();
        EXPECT_GE(v, 0.0f);
        EXPECT_LT(v, 1.0f);
        seen.insert(v);
    }
    EXPECT_GT(seen.size(), 900u);
}

namespace
{
    const char* firstValueVariable = "SX_RANDOM_FIRST_VALUE_CHILD";
}

// Runs only inside the child processes started below.
TEST(SxRandomChild, PrintsItsFirstValue)
{
    if (std::getenv(firstValueVariable) == nullptr)
        GTEST_SKIP() << "runs in a child process";
    const float first = systemRandomFloat();
    uint32_t bits;
    std::memcpy(&bits, &first, sizeof bits);
    std::printf("first value bits: %08x\n", bits);
}

TEST(SxRandom, TwoRunsOfAProgramStartFromDifferentValues)
{
    const auto self = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    auto firstValueOfAChild = [&self]
    {
        ::setenv(firstValueVariable, "1", 1);
        juce::ChildProcess child;
        const bool started = child.start(juce::StringArray { self.getFullPathName(),
                                                             "--gtest_filter=SxRandomChild.PrintsItsFirstValue" });
        ::unsetenv(firstValueVariable);
        if (! started)
            return juce::String();
        return child.readAllProcessOutput().fromFirstOccurrenceOf("first value bits: ", false, false).substring(0, 8);
    };

    const auto a = firstValueOfAChild();
    const auto b = firstValueOfAChild();
    ASSERT_EQ(a.length(), 8) << a;
    ASSERT_EQ(b.length(), 8) << b;
    EXPECT_NE(a, b);
}
