/*
 * Chooses between the system generator and a private one that takes over once a seed has been
 * accepted.
 */
#include "core/SxStyleRandom.h"

#include "core/SxUntrustedText.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace sx_style_random_detail
{
    // Enough digits for any seed, few enough to stay inside an int64.
    constexpr int longestSeed = 18;

    // Never set back to false, so the switch lasts for the rest of the process.
    std::atomic<bool> seeded { false };

    juce::Random& seededGenerator()
    {
        static juce::Random generator;
        return generator;
    }
}

juce::Random& SxStyleRandom::generator()
{
    using namespace sx_style_random_detail;
    return seeded.load() ? seededGenerator() : juce::Random::getSystemRandom();
}

bool SxStyleRandom::seedFromText(const juce::String& text)
{
    using namespace sx_style_random_detail;
    const auto digits = text.trim();
    if (digits.isEmpty() || digits.length() > longestSeed || ! digits.containsOnly("0123456789"))
        return false;
    // The seed is set before the flag, so generator() does not hand out the private generator
    // unseeded. Seeding again restarts its sequence.
    seededGenerator().setSeed(digits.getLargeIntValue());
    seeded.store(true);
    return true;
}

bool SxStyleRandom::seedFromEnvironment()
{
    const char* value = std::getenv("TESSARYN_STYLE_SEED");
    return value != nullptr && seedFromText(SxUntrustedText::fromBytes(value, std::strlen(value)));
}
