/*
 * Checks how SxShading turns a light's azimuth and elevation into a shadow offset, written over a
 * two-float vector that is also an input. The tests change lights in the shading's list, call
 * lightShadowOffset with a length of 10 and a light index, and compare the result with worked
 * values.
 */
#include "imaging/strokes/SxShading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

TEST(SxShading, StartsWithOneSelectedDefaultLight)
{
    const SxShading shading;
    ASSERT_EQ(shading.lights.size(), 1);
    const SxLight& light = *shading.lights[0];
    EXPECT_TRUE(light.selected);
    // Azimuth counts in whole turns: -0.375 is -135 degrees, so the default shadow offset has
    // equal negative x and y.
    EXPECT_FLOAT_EQ(light.azimuth, -0.375f);
    EXPECT_FLOAT_EQ(light.elevation, 0.5f);
}

TEST(SxShading, ShadowOffsetFollowsTheLightsElevation)
{
    struct Case
    {
        float elevation, lowerModifier;
        float x, y;
    };
    // The first row fits an elevation raised to 0.35 + 0.5 * 0.65 = 0.675: tan(0.325 pi / 2) =
    // 0.56, times 10 and cos(135 degrees) gives about -3.96.
    const Case cases[] = {
        { 0.5f, 0.0f, -3.963f, -3.963f },       // the default light
        { 0.0f, 0.0f, -11.54f, -11.54f },       // t = tan(0.65 pi / 2) = 1.632
        { 1.0f, 0.0f, 0.0f, 0.0f },             // straight overhead
        { 0.0f, 0.2f, -11.54f, -11.54f },       // the lower bound is at least 0.35
    };
    for (const auto& c : cases)
    {
        SxShading shading;
        shading.lights[0]->elevation = c.elevation;
        shading.lights[0]->lightElevationLowerModifier = c.lowerModifier;
        float offset[2] = { 0.0f, 0.0f };
        shading.lightShadowOffset(offset, 10.0f, 0.0f);
        EXPECT_NEAR(offset[0], c.x, 0.01) << "elevation " << c.elevation << ", lower " << c.lowerModifier;
        EXPECT_NEAR(offset[1], c.y, 0.01) << "elevation " << c.elevation << ", lower " << c.lowerModifier;
    }

    // The incoming vector is subtracted.
    SxShading shading;
    float offset[2] = { 1.0f, -2.0f };
    shading.lightShadowOffset(offset, 10.0f, 0.0f);
    EXPECT_NEAR(offset[0], -3.963f - 1.0f, 0.01);
    EXPECT_NEAR(offset[1], -3.963f + 2.0f, 0.01);
}

TEST(SxShading, LightIndexIsTruncatedAndClampedToTheList)
{
    SxShading shading;
    auto* second = shading.lights.add(new SxLight());
    second->azimuth = 0.0f;     // toward +x
    second->elevation = 1.0f;
    second->lightElevationUpperModifier = 0.5f;

    // Each call starts from a zero vector, because whatever it holds would be subtracted from the
    // result.
    auto offsetFor = [&](float index)
    {
        float offset[2] = { 0.0f, 0.0f };
        shading.lightShadowOffset(offset, 10.0f, index);
        return std::make_pair(offset[0], offset[1]);
    };
    const auto first = offsetFor(0.0f), secondOffset = offsetFor(1.0f);
    // At elevation 1 the upper modifier 0.5 applies, so the tangent is tan(pi / 4) = 1 and the
    // offset is 10 along x.
    EXPECT_NEAR(secondOffset.first, 10.0f * std::tan((1.0f - 0.5f) * 3.141592f * 0.5f), 1e-4);
    EXPECT_NEAR(secondOffset.second, 0.0f, 1e-4);
    // With two lights, 1.7 and 9 both end at index 1 and -3 at 0. NaN must be caught before the
    // conversion to int, which C++ leaves undefined for it.
    EXPECT_EQ(offsetFor(1.7f), secondOffset);
    EXPECT_EQ(offsetFor(9.0f), secondOffset);
    EXPECT_EQ(offsetFor(-3.0f), first);
    EXPECT_EQ(offsetFor(std::numeric_limits<float>::quiet_NaN()), first);
    EXPECT_EQ(offsetFor(std::numeric_limits<float>::infinity()), secondOffset);

    // With no light to clamp to, the incoming vector is not even negated.
    shading.lights.clear();
    float offset[2] = { 2.5f, -1.5f };
    shading.lightShadowOffset(offset, 10.0f, 0.0f);
    EXPECT_FLOAT_EQ(offset[0], 2.5f) << "no lights: unchanged";
    EXPECT_FLOAT_EQ(offset[1], -1.5f);
}
