/*
 * Tests the flow-line mask, first as a whole on striped and flat masks, then step by step through
 * runFlowLineSteps. That function takes the smoothing as a callback, so the tests can pass one
 * that fails or one that only records its settings. A refused setting or a failed smoothing must
 * leave the mask as it was.
 */
#include "FlowStripeFixture.h"
#include "LineMaskFixtures.h"

#include "imaging/mask/SxFlowLines.h"

#include "core/SxImageAlphaByte.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

// The tests sit in the fixtures' namespace, which keeps their helpers out of
// the other files of a unity batch.
namespace lineMaskFixtures
{
TEST(FlowLines, CpuLinesFollowTheStripesAndAFlatMaskGivesNone)
{
    auto flat = filledMask(96, 80, 150);
    EXPECT_TRUE(flowLineMaskOnCpu(*flat, 1.0f, 40.0f, 2.0f));
    EXPECT_EQ(countWhere(*flat, [](uint8_t v) { return v == 0; }), 96 * 80);

    auto stripes = flowStripeFixture::stripes(160);
    ASSERT_TRUE(flowLineMaskOnCpu(*stripes, 1.0f, 40.0f, 2.0f));
    bool allNear = false;
    // The count guards the next check, which would hold for an empty mask too. The bound is 480 of
    // 25600 pixels.
    EXPECT_GT(flowStripeFixture::litNearStripes(*stripes, 4.0, allNear), 160 * 3) << "the stripes are found";
    EXPECT_TRUE(allNear) << "lines only along the stripes";
}

TEST(FlowLines, StepsRefuseUnusableSettingsAndFailedSmoothingKeepsTheMask)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto original = flowStripeFixture::stripes(40);
    auto mask = copyOf(*original);
    EXPECT_FALSE(flowLineMaskOnCpu(*mask, nan, 4.0f, 2.0f));
    EXPECT_FALSE(flowLineMaskOnCpu(*mask, 1.0f, nan, 2.0f));
    EXPECT_FALSE(flowLineMaskOnCpu(*mask, 1.0f, 4.0f, nan));
    EXPECT_TRUE(sameMask(*mask, *original));

    int calls = 0;
    // Clears the mask each time it is called, then succeeds on the first call and fails on the
    // second. The mask can only come back unchanged if the steps restore it or work on a copy.
    auto failSecond = [&](SxImageAlphaByte& m, float, float, int) {
        m.clear();
        return ++calls < 2;
    };
    EXPECT_FALSE(runFlowLineSteps(*mask, 1.0f, 4.0f, failSecond));
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(sameMask(*mask, *original));
}

TEST(FlowLines, StepsPassTheSmoothingSettings)
{
    auto mask = filledMask(2048, 8, 100);
    struct Call
    {
        float length, scale;
        int passes;
    };
    std::vector<Call> calls;
    // The callback leaves the mask alone and only notes what it is given. Two calls are expected,
    // the first longer and with more passes than the second.
    EXPECT_TRUE(runFlowLineSteps(*mask, 1.5f, 4.0f, [&](SxImageAlphaByte&, float length, float scale, int passes) {
        calls.push_back({ length, scale, passes });
        return true;
    }));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_FLOAT_EQ(calls[0].length, 7.5f);
    EXPECT_FLOAT_EQ(calls[0].scale, 2.0f);
    EXPECT_EQ(calls[0].passes, 8);
    EXPECT_FLOAT_EQ(calls[1].length, 3.5f);
    EXPECT_FLOAT_EQ(calls[1].scale, 1.0f);
    EXPECT_EQ(calls[1].passes, 1);
}

TEST(FlowLines, DarkerThanSurroundingsMarksOnlyDarkDips)
{
    // A single pixel of 100 on ground of 200 is the only dip, so the level area around it must not
    // reach 255.
    auto mask = maskOf(21, 21, [](int x, int y) { return (uint8_t) (x == 10 && y == 10 ? 100 : 200); });
    markDarkerThanSurroundings(*mask, 2.0f);
    EXPECT_EQ(mask->getValue(10, 10), 255);
    EXPECT_EQ(countWhere(*mask, [](uint8_t v) { return v == 255; }), 1);
}
} // namespace lineMaskFixtures
