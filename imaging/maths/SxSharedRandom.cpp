/*
 * Draws random floats from one process-wide generator behind a mutex. Each public function holds
 * the lock across both seeding and drawing, so no other thread can reseed in between. The seeded
 * flag records whether the running sequence has a start.
 */
#include "imaging/maths/SxSharedRandom.h"

#include <juce_core/juce_core.h>

#include <mutex>

namespace
{
    struct SharedGenerator
    {
        std::mutex lock;
        juce::Random random { 0 };
        bool seeded = false;
    };

    SharedGenerator& sharedGenerator()
    {
        // Built on the first call; C++ makes that initialisation thread-safe.
        static SharedGenerator generator;
        return generator;
    }

    // Kept unsigned: the 32-bit result is the generator's whole seed, never negative.
    uint32_t seedOfPair(int32_t a, int32_t b) noexcept
    {
        // Unsigned arithmetic wraps modulo 2^32, where signed overflow would be undefined. The
        // different offsets for a and b make their order count.
        const uint32_t ua = (uint32_t) a, ub = (uint32_t) b;
        return ((ua + 0x1234u) * (ua + 0x49AEu)) ^ ((ub + 0xEAEAu) * (ub + 0xABCDu));
    }
}

float seededRandomFloat(int32_t a, int32_t b)
{
    auto& generator = sharedGenerator();
    const std::lock_guard<std::mutex> hold(generator.lock);
    // This moves the shared sequence but leaves seeded alone, so a first sharedRandomFloat
    // afterwards still picks a random start.
    generator.random.setSeed((juce::int64) seedOfPair(a, b));
    return generator.random.nextFloat();
}

void seedSharedRandom(int32_t seed)
{
    auto& generator = sharedGenerator();
    const std::lock_guard<std::mutex> hold(generator.lock);
    generator.random.setSeed((juce::int64) seed);
    generator.seeded = true;
}

float sharedRandomFloat()
{
    auto& generator = sharedGenerator();
    const std::lock_guard<std::mutex> hold(generator.lock);
    if (! generator.seeded)
    {
        generator.random.setSeedRandomly();
        generator.seeded = true;
    }
    return generator.random.nextFloat();
}
