#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <limits>
#include <vector>

// The framework refuses a fixed seed for its shared generator, so a test
// that needs to know what systemRandomFloat will answer reads the state
// instead: three raw outputs pin down the 16 low bits of the 48-bit linear
// congruential state that the first output does not show. The generator's
// formula is written out here from its definition.
namespace predictedrandom
{
    constexpr uint64_t multiplier = 0x5DEECE66DULL;
    constexpr uint64_t increment = 11;
    constexpr uint64_t mask48 = (1ULL << 48) - 1;

    inline uint64_t nextState(uint64_t state) { return (state * multiplier + increment) & mask48; }
    inline uint32_t outputOf(uint64_t state) { return (uint32_t) (state >> 16); }
    inline float floatOf(uint64_t state)
    {
        const float f = (float) outputOf(state) / 4294967296.0f;
        return f == 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : f;
    }

    // The next n floats of the shared generator (three draws are used up to
    // learn them); empty when its state could not be pinned down.
    inline std::vector<float> nextSystemFloats(int n)
    {
        auto& system = juce::Random::getSystemRandom();
        const auto a = (uint32_t) system.nextInt();
        const auto b = (uint32_t) system.nextInt();
        const auto c = (uint32_t) system.nextInt();
        std::vector<uint64_t> matches;
        for (uint64_t low = 0; low < 65536; ++low)
        {
            const uint64_t s1 = ((uint64_t) a << 16) | low;
            const uint64_t s2 = nextState(s1);
            if (outputOf(s2) != b)
                continue;
            const uint64_t s3 = nextState(s2);
            if (outputOf(s3) == c)
                matches.push_back(s3);
        }
        std::vector<float> floats;
        if (matches.size() != 1)
            return floats;
        uint64_t state = matches.front();
        for (int i = 0; i < n; ++i)
        {
            state = nextState(state);
            floats.push_back(floatOf(state));
        }
        return floats;
    }

    // Draws from the shared generator until its next float satisfies the
    // condition, which it then answers; -1 when none of the next 1000 does.
    template <typename Condition>
    float advanceSystemRandomUntil(Condition condition)
    {
        const auto next = nextSystemFloats(1000);
        for (size_t i = 0; i < next.size(); ++i)
        {
            if (condition(next[i]))
                return next[i];
            juce::Random::getSystemRandom().nextFloat();
        }
        return -1.0f;
    }
}
