/*
 * Checks a seeded lattice noise through its evaluation forms: range, continuity, wrapping, warping
 * and bad input, plus the four permutation tables. Tests build a generator with noiseWithOctaves
 * and compare its output with a value rebuilt from hashLatticePoint, or with another evaluation of
 * the noise. Two tests run the whole evaluations table, so a form added there is range-checked and
 * fed bad coordinates as well. Exact comparisons are used where the expected value repeats the
 * same float steps, and tolerances where rounding may differ.
 */
#include "imaging/texture/SxFractalNoise.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <set>

namespace
{
    // Everything but the seed and the octave count keeps the class defaults, so tests that depend
    // on the scale or the amplitudes depend on those defaults.
    FractalNoise noiseWithOctaves(int octaves, int seed = 17)
    {
        FractalNoise noise(seed);
        noise.setOctaves(octaves);
        return noise;
    }

    // Gives 0.5 at 0.5 but 0.0625 * 2.5 = 0.15625 at 0.25, so the quarter point tells this easing
    // from a straight line.
    float smoothStepOf(float t) { return t * t * (3.0f - 2.0f * t); }

    using Evaluation = std::function<float(const FractalNoise&, float, float)>;

    // negativeCoordinates only picks where the range sweep starts, -40 or 0; the bad-coordinate
    // test passes negative values to every form.
    struct NamedEvaluation
    {
        const char* name;
        Evaluation evaluation;
        bool negativeCoordinates;
    };

    const NamedEvaluation evaluations[] = {
        { "evaluate", [](const FractalNoise& n, float x, float y) { return n.evaluate(x, y); }, true },
        { "evaluateWrapY", [](const FractalNoise& n, float x, float y) { return n.evaluateWrapY(x, y); }, false },
        { "evaluateTurbulence", [](const FractalNoise& n, float x, float y) { return n.evaluateTurbulence(x, y); }, true },
        { "evaluateWarped 1", [](const FractalNoise& n, float x, float y) { return n.evaluateWarped(x, y, FractalNoiseWarp::shiftBoth); }, true },
        { "evaluateWarped 2", [](const FractalNoise& n, float x, float y) { return n.evaluateWarped(x, y, FractalNoiseWarp::stretchY); }, true },
        { "evaluate1D", [](const FractalNoise& n, float x, float) { return n.evaluate1D(std::abs(x)); }, false },
    };
}

TEST(LatticeTablesTest, FourPermutationsWithTheirFixedStarts)
{
    const std::array<std::array<int, 16>, 4> starts { {
        { 211, 49, 87, 153, 162, 229, 50, 233, 76, 21, 178, 205, 224, 11, 1, 133 },
        { 142, 36, 229, 236, 51, 185, 89, 116, 4, 125, 176, 183, 225, 231, 13, 129 },
        { 14, 189, 160, 196, 252, 105, 25, 192, 210, 248, 142, 81, 40, 251, 140, 161 },
        { 88, 18, 93, 91, 242, 140, 3, 66, 119, 172, 228, 247, 139, 252, 202, 157 },
    } };
    for (int number = 1; number <= 4; ++number)
    {
        SCOPED_TRACE(number);
        const uint8_t* table = latticePermutationTable(number);
        ASSERT_NE(table, nullptr);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(table[i], starts[(size_t) number - 1][(size_t) i]) << i;
        // A byte has 256 values, so 256 distinct entries prove that each occurs once; the 16 fixed
        // starts alone would not show a repeat further on.
        EXPECT_EQ(std::set<uint8_t>(table, table + 256).size(), 256u);
    }
    EXPECT_EQ(latticePermutationTable(0), nullptr);
    EXPECT_EQ(latticePermutationTable(5), nullptr);
}

TEST(FractalNoiseEvaluationTest, NoOctavesGiveZeroButTheOneDimensionalFormStillWorks)
{
    auto noise = noiseWithOctaves(0);
    EXPECT_EQ(noise.evaluate(3.5f, 7.25f), 0.0f);
    EXPECT_EQ(noise.evaluateWrapY(3.5f, 7.25f), 0.0f);
    EXPECT_EQ(noise.evaluateTurbulence(3.5f, 7.25f), 0.0f);
    EXPECT_EQ(noise.evaluateWarped(3.5f, 7.25f, FractalNoiseWarp::shiftBoth), 0.0f);
    // evaluate1D needs no octaves. At a whole coordinate there is nothing to interpolate, so the
    // result is exactly the hash times about 1 / 65535.
    EXPECT_EQ(noise.evaluate1D(3.0f), (float) hashLatticePoint(17, 3) * 1.52590219e-05f);
}

TEST(FractalNoiseEvaluationTest, EveryFormStaysWithinZeroAndOne)
{
    for (int octaves : { 1, 4, 8 })
        for (const auto& form : evaluations)
        {
            SCOPED_TRACE(juce::String(form.name) + ", octaves " + juce::String(octaves));
            const auto noise = noiseWithOctaves(octaves);
            const float start = form.negativeCoordinates ? -40.0f : 0.0f;
            // The extremes start reversed so that the first sample sets both. The spread check at
            // the end catches a form that passes the range test by returning a constant.
            float lowest = 1.0f, highest = 0.0f;
            for (float y = start; y < 40.0f; y += 0.77f)
                for (float x = start; x < 40.0f; x += 0.61f)
                {
                    const float value = form.evaluation(noise, x, y);
                    ASSERT_GE(value, 0.0f) << x << ", " << y;
                    ASSERT_LE(value, 1.0f) << x << ", " << y;
                    lowest = std::min(lowest, value);
                    highest = std::max(highest, value);
                }
            EXPECT_GT(highest - lowest, 0.1f) << "the noise hardly varies";
        }
}

TEST(FractalNoiseEvaluationTest, ContinuousAcrossTheAxes)
{
    const auto noise = noiseWithOctaves(4);
    // Each pair lies 0.0002 apart across an axis. Cell indices cut towards zero instead of rounded
    // down would show here as a jump.
    for (float along : { -7.3f, 0.4f, 12.9f })
    {
        EXPECT_NEAR(noise.evaluate(-1e-4f, along), noise.evaluate(1e-4f, along), 0.01f) << along;
        EXPECT_NEAR(noise.evaluate(along, -1e-4f), noise.evaluate(along, 1e-4f), 0.01f) << along;
    }
}

TEST(FractalNoiseEvaluationTest, AtTheOriginEachOctaveAddsItsCornerValue)
{
    const auto noise = noiseWithOctaves(4);
    const int seedKey = 17;
    const int rowKey = (int) ((float) hashLatticePoint(seedKey, 0) + 17.0f);
    const int corner = hashLatticePoint((uint32_t) rowKey, 0);
    // At the origin both fractions are 0, so one corner decides each octave. The running sum is
    // cut to an int after every octave: a corner of 101 at amplitude 0.5 adds 50, not 50.5. A
    // plain float sum could miss the exact match below.
    int accumulator = 0;
    for (int i = 0; i < 4; ++i)
        accumulator = (int) ((float) corner * noise.getAmplitude(i) + (float) accumulator);
    EXPECT_EQ(noise.evaluate(0.0f, 0.0f), (float) accumulator * 1.52590219e-05f);
}

TEST(FractalNoiseEvaluationTest, TheWrappedFormRepeatsEveryScaleInY)
{
    // With the default scale the period is 10, and y runs close to 30, so the comparison covers
    // three periods and reaches into the fourth.
    const auto noise = noiseWithOctaves(4);
    for (float y = 0.0f; y < 30.0f; y += 1.37f)
        for (float x : { 0.0f, 3.3f, 27.5f })
            EXPECT_NEAR(noise.evaluateWrapY(x, y), noise.evaluateWrapY(x, y + 10.0f), 1e-5f) << x << ", " << y;
}

TEST(FractalNoiseEvaluationTest, WarpedFormsAreEvaluateAtAMovedPoint)
{
    auto noise = noiseWithOctaves(4);
    noise.setFrequency(2.0f);
    for (const auto& point : { std::pair<float, float> { 1.5f, 2.5f }, { -8.0f, 3.25f }, { 20.0f, -6.5f } })
    {
        const float x = point.first, y = point.second;
        // The displacement is twice the noise at the point itself. At (1.5, 2.5) with noise 0.5, d
        // is 1: the shift forms sample (2.5, 3.5) and stretchY samples (1.5, 16).
        const float d = noise.evaluate(x, y) * 2.0f;
        EXPECT_EQ(noise.evaluateWarped(x, y, FractalNoiseWarp::shiftBoth), noise.evaluate(x + d, y + d));
        EXPECT_EQ(noise.evaluateWarped(x, y, FractalNoiseWarp::shiftBothAgain), noise.evaluate(x + d, y + d));
        EXPECT_EQ(noise.evaluateWarped(x, y, FractalNoiseWarp::stretchY), noise.evaluate(x, 6.0f * y + d));
        // Values that select no warp give 0 rather than the unwarped noise.
        for (int other : { 0, 3, 4, 6, -1 })
            EXPECT_EQ(noise.evaluateWarped(x, y, (FractalNoiseWarp) other), 0.0f) << other;
    }
}

TEST(FractalNoiseEvaluationTest, TheOneDimensionalFormInterpolatesTheHashAndWraps)
{
    const auto noise = noiseWithOctaves(4, 23);
    for (int x : { 0, 1, 517, 65534 })
    {
        const float at = (float) hashLatticePoint(23, (uint32_t) x) * 1.52590219e-05f;
        const float next = (float) hashLatticePoint(23, (uint32_t) x + 1) * 1.52590219e-05f;
        EXPECT_EQ(noise.evaluate1D((float) x), at) << x;
        EXPECT_NEAR(noise.evaluate1D((float) x + 0.5f), (at + next) / 2.0f, 1e-6f) << x;
        EXPECT_NEAR(noise.evaluate1D((float) x + 0.25f), at + (next - at) * smoothStepOf(0.25f), 1e-6f) << x;
    }
    // Outside 0 .. 65536 the form repeats instead of leaving [0, 1].
    for (float x : { -0.75f, -65536.5f, 65536.25f, 200000.5f })
    {
        const float value = noise.evaluate1D(x);
        EXPECT_GE(value, 0.0f) << x;
        EXPECT_LE(value, 1.0f) << x;
    }
    // -0.75 + 65536 is 65535.25 and 65536.25 - 65536 is 0.25. These numbers are all exact in
    // float, so the tolerance is left for the interpolation.
    EXPECT_NEAR(noise.evaluate1D(-0.75f), noise.evaluate1D(65535.25f), 1e-5f);
    EXPECT_NEAR(noise.evaluate1D(65536.25f), noise.evaluate1D(0.25f), 1e-6f);
}

TEST(FractalNoiseEvaluationTest, TheSeedMovesTheValuesNotTheTables)
{
    auto noise = noiseWithOctaves(4, 5);
    const float before = noise.evaluate(3.7f, 8.1f);
    const float frequencyBefore = noise.getLatticeFrequency(2);
    noise.setSeed(6);
    EXPECT_NE(noise.evaluate(3.7f, 8.1f), before);
    EXPECT_EQ(noise.getLatticeFrequency(2), frequencyBefore);

    // A generator built with seed 6 must match the reseeded one, which shows that setSeed leaves
    // nothing of seed 5 in the values.
    const auto twin = noiseWithOctaves(4, 6);
    for (float x = -5.0f; x < 5.0f; x += 0.9f)
        EXPECT_EQ(twin.evaluate(x, 2.0f * x), noise.evaluate(x, 2.0f * x)) << x;
}

// Settings that would make the cell counts undefined are ignored, and
// coordinates the lattice cannot hold give 0.
TEST(FractalNoiseEvaluationTest, BadSettingsAndCoordinatesChangeNothingAndGiveNoGarbage)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const auto reference = noiseWithOctaves(4);
    auto noise = noiseWithOctaves(4);
    for (float bad : { 0.0f, -3.0f, inf, nan })
    {
        noise.setScale(bad);
        noise.setFrequency(bad);
    }
    noise.setPersistence(nan);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(noise.getCellCount(i), reference.getCellCount(i));
        EXPECT_EQ(noise.getAmplitude(i), reference.getAmplitude(i));
    }
    EXPECT_EQ(noise.evaluate(2.5f, 4.5f), reference.evaluate(2.5f, 4.5f));

    for (const auto& form : evaluations)
        for (float bad : { nan, inf, -inf, 3e9f, -3e9f })
        {
            // 3e9 is beyond the int range of about 2.1e9. NaN fails both comparisons, so the check
            // also rejects a NaN result.
            const float value = form.evaluation(noise, bad, bad);
            EXPECT_TRUE(value >= 0.0f && value <= 1.0f) << form.name << " at " << bad;
        }
}
