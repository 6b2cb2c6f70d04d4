#include "imaging/maths/SxSharedRandom.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

// The values the framework's generator gives for these seeds: a changed seed
// formula or sign rule shows here.
TEST(SharedRandomTest, APairAlwaysGivesItsOwnValue)
{
    struct Case { int32_t a, b; float expected; };
    const Case cases[] = { { 5, 9, 0.45775664f }, { 9, 5, 0.093305774f }, { -1, 3, 0.85861641f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.a) + ", " + juce::String(c.b));
        EXPECT_FLOAT_EQ(seededRandomFloat(c.a, c.b), c.expected);
        seedSharedRandom(77);
        for (int i = 0; i < 13; ++i)
            sharedRandomFloat();
        EXPECT_FLOAT_EQ(seededRandomFloat(c.a, c.b), c.expected) << "after other draws";
    }
}

TEST(SharedRandomTest, ASeedRestartsTheSequenceAndIsSignExtended)
{
    seedSharedRandom(12345);
    const float first[] = { sharedRandomFloat(), sharedRandomFloat(), sharedRandomFloat() };
    EXPECT_FLOAT_EQ(first[0], 0.10588157f);
    EXPECT_FLOAT_EQ(first[1], 0.79825974f);
    EXPECT_FLOAT_EQ(first[2], 0.016058957f);
    seedSharedRandom(12345);
    for (float expected : first)
        EXPECT_EQ(sharedRandomFloat(), expected);

    // Zero-extension of -3 would start with 0.89983195.
    seedSharedRandom(-3);
    EXPECT_FLOAT_EQ(sharedRandomFloat(), 0.99973124f);
    EXPECT_FLOAT_EQ(sharedRandomFloat(), 0.80808204f);
    EXPECT_FLOAT_EQ(sharedRandomFloat(), 0.55026418f);
}

// Draws from several threads at once stay in [0, 1) and leave a sequence
// that a later seed restarts exactly.
TEST(SharedRandomTest, DrawsFromManyThreadsStayInRange)
{
    std::vector<std::thread> threads;
    std::atomic<int> outOfRange { 0 };
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i)
            {
                const float value = (i + t) % 3 == 0 ? seededRandomFloat(i, t) : sharedRandomFloat();
                if (! (value >= 0.0f && value < 1.0f))
                    ++outOfRange;
                if (i % 500 == 0)
                    seedSharedRandom(i);
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(outOfRange.load(), 0);
    seedSharedRandom(12345);
    EXPECT_FLOAT_EQ(sharedRandomFloat(), 0.10588157f);
}

// Run only as a child of the test below: a fresh process, a paired value
// drawn first, then the shared sequence without a seed.
TEST(SharedRandomFreshProcess, DISABLED_PrintsItsFirstUnseededValue)
{
    seededRandomFloat(1, 1);
    std::printf("first unseeded value: %.9g\n", (double) sharedRandomFloat());
}

TEST(SharedRandomFreshProcess, APairedValueDoesNotSeedTheSequence)
{
    const auto self = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    const auto firstValueOfAChild = [&self]() -> juce::String {
        juce::ChildProcess child;
        const juce::StringArray arguments { self.getFullPathName(), "--gtest_also_run_disabled_tests",
                                            "--gtest_filter=SharedRandomFreshProcess.DISABLED_PrintsItsFirstUnseededValue" };
        if (! child.start(arguments))
            return {};
        const auto output = child.readAllProcessOutput();
        child.waitForProcessToFinish(60000);
        return output.fromFirstOccurrenceOf("first unseeded value: ", false, false).upToFirstOccurrenceOf("\n", false, false);
    };
    const auto first = firstValueOfAChild();
    const auto second = firstValueOfAChild();
    ASSERT_TRUE(first.isNotEmpty());
    ASSERT_TRUE(second.isNotEmpty());
    // Had the paired value counted as a seed, both would draw the same.
    EXPECT_NE(first, second);
}
