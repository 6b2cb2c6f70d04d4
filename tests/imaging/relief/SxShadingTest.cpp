/*
 * Checks the settings side of SxShading: its defaults, the shadow offset worked out from a light,
 * saving and loading through property sets, copying, and the terms prepareLights derives. Saved
 * settings and derived terms are kept apart: the first survive a save, a load or a copy, while the
 * ambient terms and brightness factor come from prepareLights. Loading replaces the whole light
 * list, and copying gives the copy light objects of its own with none selected. Shared helpers
 * build a shading far from its defaults and compare saved settings, so a setting that gets lost
 * shows up as a difference.
 */
#include "core/SxImageRgbaBytes.h"
#include "core/SxPropertySet.h"
#include "imaging/relief/SxMaterial.h"
#include "imaging/relief/SxShading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

TEST(SxShading, StartsWithOneSelectedDefaultLight)
{
    const SxShading shading;
    ASSERT_EQ(shading.lights.size(), 1);
    const SxLight& light = *shading.lights[0];
    EXPECT_TRUE(light.selected);
    // Azimuth is a fraction of a full turn, so -0.375 is -135 degrees; elevation is a fraction of
    // a right angle, so 0.5 is 45 degrees.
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
    // The numbers follow from mapping the elevation onto the range 0.35 to 1 and taking t = tan((1
    // - mapped) * pi / 2). Elevation 0.5 maps to 0.675, so t = tan(29.25 degrees) = 0.56. Distance
    // 10 times t, times cos(-135 degrees) = -0.707, gives about -3.96 on both axes.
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
        // The array is input as well as output. Starting from zero leaves the light's own term as
        // the result.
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
    // This is the upper end of the elevation range, so a light with elevation 1 maps to 0.5
    // instead of straight overhead. That gives t = tan(45 degrees) = 1 and an offset of 10 along
    // x, clearly different from the first light's.
    second->lightElevationUpperModifier = 0.5f;

    auto offsetFor = [&](float index)
    {
        float offset[2] = { 0.0f, 0.0f };
        shading.lightShadowOffset(offset, 10.0f, index);
        return std::make_pair(offset[0], offset[1]);
    };
    const auto first = offsetFor(0.0f), secondOffset = offsetFor(1.0f);
    EXPECT_NEAR(secondOffset.first, 10.0f * std::tan((1.0f - 0.5f) * 3.141592f * 0.5f), 1e-4);
    EXPECT_NEAR(secondOffset.second, 0.0f, 1e-4);
    EXPECT_EQ(offsetFor(1.7f), secondOffset);
    // The list holds two lights, so 9 and infinity end at index 1, while -3 and not-a-number end
    // at 0. Converting such floats to int before limiting them would be undefined in C++ where the
    // value does not fit.
    EXPECT_EQ(offsetFor(9.0f), secondOffset);
    EXPECT_EQ(offsetFor(-3.0f), first);
    EXPECT_EQ(offsetFor(std::numeric_limits<float>::quiet_NaN()), first);
    EXPECT_EQ(offsetFor(std::numeric_limits<float>::infinity()), secondOffset);

    // With an empty list there is no index to clamp to, so the call must return before it reads a
    // light.
    shading.lights.clear();
    float offset[2] = { 2.5f, -1.5f };
    shading.lightShadowOffset(offset, 10.0f, 0.0f);
    EXPECT_FLOAT_EQ(offset[0], 2.5f) << "no lights: unchanged";
    EXPECT_FLOAT_EQ(offset[1], -1.5f);
}

namespace
{
    // A shading with every saved setting away from its default and two
    // lights, the second selected.
    std::unique_ptr<SxShading> changedShading()
    {
        auto made = std::make_unique<SxShading>();
        SxShading& shading = *made;
        // The lowest byte is alpha, here 0x10 = 16, which the save test reads back as text.
        shading.ambientLight = 0x40302010u;
        shading.caustic = 0.5f;
        shading.highlightWidth = 0.75f;
        shading.edgeIlliminate = true;
        shading.illuminateAsTranslucent = true;
        // The selection moves from the first light to the second, so a load that merely kept the
        // default selection would be noticed.
        shading.lights[0]->selected = false;
        auto* second = shading.lights.add(new SxLight(SxLightFractions { 0.2f, 0.8f }, 0x11223344u));
        second->lightType = 1;
        second->selected = true;
        return made;
    }

    void expectSameSavedSettings(const SxShading& a, const SxShading& b)
    {
        EXPECT_EQ(a.ambientLight, b.ambientLight);
        EXPECT_FLOAT_EQ(a.caustic, b.caustic);
        EXPECT_FLOAT_EQ(a.highlightWidth, b.highlightWidth);
        EXPECT_EQ(a.edgeIlliminate, b.edgeIlliminate);
        EXPECT_EQ(a.illuminateAsTranslucent, b.illuminateAsTranslucent);
        // A size mismatch has to leave this helper at once, because the loop below would otherwise
        // index past the shorter list. The lights' selected flag is not compared: loading restores
        // it but copying clears it, so each test checks it separately.
        ASSERT_EQ(a.lights.size(), b.lights.size());
        for (int i = 0; i < a.lights.size(); ++i)
        {
            EXPECT_EQ(a.lights[i]->lightType, b.lights[i]->lightType) << "light " << i;
            EXPECT_FLOAT_EQ(a.lights[i]->azimuth, b.lights[i]->azimuth) << "light " << i;
            EXPECT_FLOAT_EQ(a.lights[i]->elevation, b.lights[i]->elevation) << "light " << i;
            EXPECT_EQ(a.lights[i]->lightColor, b.lights[i]->lightColor) << "light " << i;
        }
    }

    SxPropertySet parentHolding(const char* key, const SxPropertySet& child)
    {
        SxPropertySet parent;
        parent.setPropertySetValue(key, child);
        return parent;
    }
}

TEST(SxShading, SavesItsKeysInOrderAndLoadsBackThroughPlistText)
{
    const auto made = changedShading();
    const SxShading& shading = *made;
    SxPropertySet parent;
    shading.saveToPropertySet(parent, "shading");

    const juce::StringArray expected { "ambientLight.red", "ambientLight.green", "ambientLight.blue",
                                       "ambientLight.alpha", "caustic", "highlightWidth", "edgeIlliminate",
                                       "illuminateAsTranslucent", "lightCount", "light0", "light1" };
    // The shading is stored as a nested set under its key, not as loose keys in the parent. The
    // string arrays compare element by element, so the order of the keys is part of the check. The
    // colour is split into four components, and lightCount comes before the numbered lights.
    SxPropertySet stored = parent.getPropertySetValue("shading");
    EXPECT_EQ(stored.getAllProperties().getAllKeys(), expected);
    EXPECT_EQ(stored.getValue("ambientLight.alpha"), "16");
    EXPECT_EQ(stored.getValue("lightCount"), "2");
    // Flags are written as 1 or 0, not as words.
    EXPECT_EQ(stored.getValue("edgeIlliminate"), "1");

    // Through the text a saved file would hold.
    const juce::String text = parent.toPlistXml()->toString();
    // Parsing into a new set makes the text the sole link between the saved and the loaded
    // shading.
    SxPropertySet reread;
    reread.fromPlistXml(*SxPropertySet::parseXmlText(text));
    SxShading loaded;
    loaded.loadFromPropertySet(reread, "shading");
    expectSameSavedSettings(loaded, shading);
    EXPECT_TRUE(loaded.lights[1]->selected) << "the stored selection comes back";
}

TEST(SxShading, LoadingMakesTheStoredNumberOfLightsWithinBounds)
{
    SxPropertySet oneLight;
    // Counts two lights but stores just light0, so light1 has to be made up while loading.
    oneLight.setInt("lightCount", 2);
    SxLight(SxLightFractions { 0.1f, 0.9f }, 0xff0000ffu).saveToPropertySet(oneLight, "light0");

    struct Case
    {
        const char* name;
        SxPropertySet stored;
        int lights;
    };
    SxPropertySet huge, negative, notANumber;
    // The value fits in an int, so it is read correctly; the cap is what stops a damaged file from
    // asking for two billion lights.
    huge.setInt("lightCount", 2000000000);
    negative.setInt("lightCount", -5);
    notANumber.setString("lightCount", "many");
    const Case cases[] = {
        { "two counted, one stored", oneLight, 2 },
        { "a huge count is capped", huge, SxShading::maximumLoadedLights },
        { "a negative count is none", negative, 0 },
        { "a count that is not a number", notANumber, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SxShading shading;
        shading.loadFromPropertySet(parentHolding("shading", c.stored), "shading");
        // A new shading already holds one light, so a result of 0 shows that loading clears the
        // list before it fills it, and a result of 2 that the loaded lights are not appended.
        EXPECT_EQ(shading.lights.size(), c.lights);
    }

    SxShading shading;
    shading.loadFromPropertySet(parentHolding("shading", oneLight), "shading");
    EXPECT_FLOAT_EQ(shading.lights[0]->azimuth, 0.1f);
    const SxLight defaults;
    EXPECT_FLOAT_EQ(shading.lights[1]->azimuth, defaults.azimuth) << "the missing light is a default one";
    EXPECT_FLOAT_EQ(shading.lights[1]->lightStrength, defaults.lightStrength);
    // The light a new shading starts with is selected, but one made for a missing entry is not.
    EXPECT_FALSE(shading.lights[1]->selected);
    // The default ambient colour is not 0, so missing components overwrite the setting instead of
    // leaving it as it was.
    EXPECT_EQ(shading.ambientLight, 0u) << "missing components read 0";

    // No plist under the key: nothing changes.
    SxPropertySet garbage;
    // Cut-off text that cannot be parsed, followed by a set without the key. Both must return
    // before the light list is cleared, unlike a readable set with keys missing, which does reset
    // settings.
    garbage.setValue("shading", "<plist><dict><key>");
    const auto kept = changedShading();
    kept->loadFromPropertySet(garbage, "shading");
    kept->loadFromPropertySet(SxPropertySet(), "shading");
    expectSameSavedSettings(*kept, *changedShading());
}

TEST(SxShading, CopiesOwnTheirLightsAndSelectNone)
{
    const auto made = changedShading();
    SxShading& original = *made;
    // These fields are not among the saved keys, yet a copy still has to carry them. The ambient
    // intensity set last is a prepared term and must not be carried.
    original.reliefDepth = 2.5f;
    original.fillColour = 0x80808080u;
    original.useFillColour = true;
    original.normalDepth = 0.3f;
    original.ambientIntensity = 0.7f;

    auto expectCopy = [&](const SxShading& copy)
    {
        expectSameSavedSettings(copy, original);
        EXPECT_FLOAT_EQ(copy.reliefDepth, 2.5f);
        EXPECT_EQ(copy.fillColour, 0x80808080u);
        EXPECT_TRUE(copy.useFillColour);
        EXPECT_FLOAT_EQ(copy.normalDepth, 0.3f);
        for (int i = 0; i < copy.lights.size(); ++i)
        {
            EXPECT_NE(copy.lights[i], original.lights[i]) << "its own light objects";
            // The second light of the original is selected, so a plain member-by-member copy would
            // fail here.
            EXPECT_FALSE(copy.lights[i]->selected);
        }
    };

    const SxShading constructed(original);
    expectCopy(constructed);
    // A copy therefore needs its own prepareLights call before it can light an image.
    EXPECT_FLOAT_EQ(constructed.ambientIntensity, 0.0f) << "prepared terms start at 0";

    SxShading assigned;
    // Brings the target to three lights against the source's two, so an assignment that appended
    // or only overwrote entries would leave the wrong count.
    assigned.lights.add(new SxLight());
    assigned.lights.add(new SxLight());
    assigned = original;
    expectCopy(assigned);

    // Without a check for this case, clearing the target's lights first would also destroy the
    // ones about to be copied.
    assigned = assigned;
    EXPECT_EQ(assigned.lights.size(), 2) << "assigning itself keeps its lights";
}

TEST(SxShading, PreparesLightsAmbientAndImageSize)
{
    SxShading shading;
    // The pointer stays good while the light is in the list, so the terms that prepareLights
    // writes into the light can be read through it afterwards.
    auto* spot = shading.lights.add(new SxLight());
    spot->lightType = 1;
    spot->lightColor = 0x80ff40ffu;
    const SxImageRgbaBytes image(3072, 1536);
    shading.prepareLights(image, SxMaterial(), false);

    const SxLight& light = *shading.lights[0];
    // Azimuth -135 degrees and elevation 45 degrees give x = cos(45) * cos(-135) = -0.5, the same
    // for y with the sine, and z = sin(45) = 0.707. The result has length 1.
    EXPECT_NEAR(light.direction[0], -0.5f, 1e-5);
    EXPECT_NEAR(light.direction[1], -0.5f, 1e-5);
    EXPECT_NEAR(light.direction[2], 0.70711f, 1e-5);
    EXPECT_NEAR(light.preparedRed, 0.6667f, 1e-4);
    EXPECT_NEAR(light.preparedBlue, 0.6667f, 1e-4);
    EXPECT_NEAR(light.preparedIntensity, 0.166f, 1e-3);

    EXPECT_NEAR(spot->preparedIntensity, 0.35f, 1e-6);
    // In the packed 0x80ff40ff the byte 0x40 = 64 arrives as red and the top byte 0x80 = 128 as
    // blue; the lowest byte is alpha.
    EXPECT_NEAR(spot->preparedRed, 64.0f / 255.0f, 1e-6) << "a spot light's colour is not scaled";
    EXPECT_NEAR(spot->preparedGreen, 1.0f, 1e-6);
    EXPECT_NEAR(spot->preparedBlue, 128.0f / 255.0f, 1e-6);

    // The default ambient colour is white with alpha 0x7f = 127. The intensity is that alpha, and
    // each channel is the colour times the alpha, so red is 1 * 127 / 255.
    EXPECT_NEAR(shading.ambientIntensity, 127.0f / 255.0f, 1e-6);
    EXPECT_NEAR(shading.ambientRed, 127.0f / 255.0f, 1e-6);
    // The scale is measured against 1024 pixels: 3072 / 1024 = 3, and the 1024 wide image below
    // gives 1.
    EXPECT_FLOAT_EQ(shading.imageScale, 3.0f);
    EXPECT_NEAR(shading.normalDepth, 0.0667f, 1e-4);
    EXPECT_FLOAT_EQ(shading.imageWidth, 3072.0f);
    EXPECT_FLOAT_EQ(shading.imageHeight, 1536.0f);
    EXPECT_FLOAT_EQ(shading.brightnessNormalisation, 1.0f) << "not asked to normalise";

    // Sizes that give no depth keep the last one.
    shading.reliefDepth = 0.0f;
    shading.prepareLights(SxImageRgbaBytes(1024, 512), SxMaterial(), false);
    // The scale follows the new image although the depth does not, so the two are updated
    // independently.
    EXPECT_FLOAT_EQ(shading.imageScale, 1.0f);
    EXPECT_NEAR(shading.normalDepth, 0.0667f, 1e-4) << "a relief depth of 0";
    shading.reliefDepth = 1.0f;
    // The relief depth is valid again here, so it is the empty image alone that keeps the earlier
    // width and depth.
    shading.prepareLights(SxImageRgbaBytes(), SxMaterial(), false);
    EXPECT_FLOAT_EQ(shading.imageWidth, 1024.0f) << "an empty image";
    EXPECT_NEAR(shading.normalDepth, 0.0667f, 1e-4);
}

TEST(SxShading, NormalisationKeepsAFlatGreyOf64)
{
    struct Case
    {
        const char* name;
        uint32_t ambient;
        bool light;
        float normalisation;
    };
    // The factor is 64 divided by the level that a flat grey of 64 gets without it. The default
    // ambient adds 64 * 127 / 255 = 31.9 and the light about 30, which truncates to 62, so the
    // factor is 64 / 62 = 1.032. Black ambient leaves the light's 30 and a factor of 2.13. With no
    // light at all the level is 0, and the factor stays 1 to avoid dividing by it.
    const Case cases[] = {
        { "default ambient and light", 0xffffff7fu, true, 64.0f / 62.0f },
        { "opaque black ambient", 0x000000ffu, true, 64.0f / 30.0f },
        { "nothing lights the grey", 0x000000ffu, false, 1.0f },
    };
    const SxImageRgbaBytes image(100, 100);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SxShading shading;
        shading.ambientLight = c.ambient;
        if (! c.light)
            shading.lights.clear();
        shading.prepareLights(image, SxMaterial(), true);
        EXPECT_FLOAT_EQ(shading.brightnessNormalisation, c.normalisation);
    }
}

TEST(SxShading, ShadowOffsetReachesItsCapAndReverses)
{
    SxShading shading;
    // An upper end of 0 maps elevation 1 to 0, a light on the horizon. The tangent of 90 degrees
    // has no usable value, so t stops at 10 and each axis gets 10 * 10 * -0.707 = -70.71.
    shading.lights[0]->lightElevationUpperModifier = 0.0f;
    shading.lights[0]->elevation = 1.0f;
    float capped[2] = { 0.0f, 0.0f };
    shading.lightShadowOffset(capped, 10.0f, 0.0f);
    EXPECT_NEAR(capped[0], -70.71f, 0.01) << "t is capped at 10";
    EXPECT_NEAR(capped[1], -70.71f, 0.01);

    const SxShading defaults;
    float forward[2] = { 1.0f, -2.0f }, reversed[2] = { 1.0f, -2.0f };
    defaults.lightShadowOffset(forward, 10.0f, 0.0f);
    // The forward call returns term - input, here -3.96 - 1 = -4.96 for x, and the reversed one
    // input - term = 4.96. The index 5 is clamped to the one light there is, so both calls use the
    // same light.
    defaults.lightShadowOffsetReversed(reversed, 10.0f, 5.0f);
    EXPECT_NEAR(reversed[0], 1.0f + 3.960f, 0.01);
    EXPECT_NEAR(reversed[1], -2.0f + 3.960f, 0.01);
    EXPECT_NEAR(reversed[0], -forward[0], 1e-5) << "the negated terms";
    EXPECT_NEAR(reversed[1], -forward[1], 1e-5);

    SxShading empty;
    empty.lights.clear();
    float kept[2] = { 4.0f, 5.0f };
    empty.lightShadowOffsetReversed(kept, 10.0f, 0.0f);
    EXPECT_FLOAT_EQ(kept[0], 4.0f);
    EXPECT_FLOAT_EQ(kept[1], 5.0f);
}

// A stored set-up loads and saves again byte for byte: a set as saving writes
// it comes back unchanged, and an unusual one (numbers that are no floats,
// components past 255, a flag of 7, a light the count leaves out, an unknown
// key, keys missing) comes back in the form saving writes.
TEST(SxShading, AStoredSetSavesTheBytesItWasLoadedFrom)
{
    using Pairs = std::vector<std::pair<const char*, const char*>>;
    // Saving this light under a throwaway key yields the exact text a stored light has, which can
    // then be placed under any light key.
    SxLight light(SxLightFractions { 0.1f, 0.9f }, 0x11223344u);
    light.selected = true;
    SxPropertySet lightHolder;
    light.saveToPropertySet(lightHolder, "light");
    const juce::String lightText = lightHolder.getValue("light");
    // The pairs, then that many lights.
    const auto nestedText = [&](const Pairs& pairs, int lights) {
        // Builds the set in the order saving uses, settings first and lights last. The comparison
        // is made on text, so a different order would fail even with equal values.
        SxPropertySet set, parent;
        for (const auto& [key, value] : pairs)
            set.setValue(key, value);
        for (int i = 0; i < lights; ++i)
            set.setValue("light" + juce::String(i), lightText);
        parent.setPropertySetValue("shading", set);
        return parent;
    };
    // 0.3 has no exact float form, so it checks that the number is written back in its short form
    // and not with the digits of the nearest float.
    const Pairs asSaved = { { "ambientLight.red", "10" },   { "ambientLight.green", "20" },
                            { "ambientLight.blue", "30" },  { "ambientLight.alpha", "40" },
                            { "caustic", "0.3" },           { "highlightWidth", "0.125" },
                            { "edgeIlliminate", "1" },      { "illuminateAsTranslucent", "0" },
                            { "lightCount", "2" } };
    const Pairs unusual = { { "ambientLight.red", "300" }, { "ambientLight.alpha", "nan" }, { "caustic", "nan" },
                            { "highlightWidth", "1e40" }, { "edgeIlliminate", "7" },         { "lightCount", "1" },
                            { "unknownKey", "x" } };
    struct Case
    {
        const char* name;
        Pairs stored;
        int storedLights;
        Pairs saved;
        int savedLights;
    };
    // In the unusual set, red 300 keeps its low byte, 300 - 256 = 44, and an alpha that is not a
    // number becomes 0. The caustic is a float, so it stays nan, while 1e40 exceeds the float
    // range and becomes inf. A count of 1 drops the second stored light, the unknown key is not
    // written back, and missing keys appear as 0.
    const Case cases[] = {
        { "as saving writes it", asSaved, 2, asSaved, 2 },
        { "unusual", unusual, 2,
          { { "ambientLight.red", "44" },   { "ambientLight.green", "0" }, { "ambientLight.blue", "0" },
            { "ambientLight.alpha", "0" },  { "caustic", "nan" },          { "highlightWidth", "inf" },
            { "edgeIlliminate", "1" },      { "illuminateAsTranslucent", "0" }, { "lightCount", "1" } },
          1 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SxShading shading;
        shading.loadFromPropertySet(nestedText(c.stored, c.storedLights), "shading");
        SxPropertySet saved;
        shading.saveToPropertySet(saved, "shading");
        // Compares the whole nested text at once, so extra, missing or reordered keys fail as well
        // as changed values.
        EXPECT_EQ(saved.getValue("shading"), nestedText(c.saved, c.savedLights).getValue("shading"));
    }
}
