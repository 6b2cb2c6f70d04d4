/*
 * Checks a light's defaults, its angle arithmetic and its round trip through a property set. A
 * light is saved as a nested set, kept as plist text under one key of a parent set, and loading
 * reads that text back and works out the direction again from the two angles. The tests pin the
 * saved keys and their order, what missing or odd values turn into, and which fields stay out of
 * storage. Angles are kept as fractions: azimuth of a full turn, elevation of a quarter turn.
 */
#include "core/SxPropertySet.h"
#include "imaging/relief/SxLight.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace
{
    // Unpacks the light nested under key so that its keys can be looked at one by one. Text that
    // cannot be parsed gives an empty set, which makes the caller's expectations fail instead of
    // reading through a null pointer.
    SxPropertySet storedLight(const SxPropertySet& parent, const char* key)
    {
        const auto xml = SxPropertySet::parseXmlText(parent.getValue(key));
        SxPropertySet set;
        if (xml != nullptr)
            set.fromPlistXml(*xml);
        return set;
    }

    // Compares the stored fields and the direction derived from them. The prepared fields are left
    // out because saving and loading pass them by.
    void expectSameLight(const SxLight& a, const SxLight& b)
    {
        EXPECT_EQ(a.lightType, b.lightType);
        EXPECT_FLOAT_EQ(a.azimuth, b.azimuth);
        EXPECT_FLOAT_EQ(a.elevation, b.elevation);
        EXPECT_EQ(a.lightColor, b.lightColor);
        EXPECT_FLOAT_EQ(a.lightStrength, b.lightStrength);
        EXPECT_EQ(a.shadowColor, b.shadowColor);
        EXPECT_FLOAT_EQ(a.shadowStrength, b.shadowStrength);
        EXPECT_FLOAT_EQ(a.shadowHeight, b.shadowHeight);
        EXPECT_FLOAT_EQ(a.shadowRadius, b.shadowRadius);
        EXPECT_FLOAT_EQ(a.featherDistance, b.featherDistance);
        EXPECT_EQ(a.selected, b.selected);
        EXPECT_FLOAT_EQ(a.lightElevationLowerModifier, b.lightElevationLowerModifier);
        EXPECT_FLOAT_EQ(a.lightElevationUpperModifier, b.lightElevationUpperModifier);
        // Direction is recomputed on loading, so it is held to a tolerance and not to an exact
        // match.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(a.direction[(size_t) i], b.direction[(size_t) i], 1e-6);
    }
}

TEST(SxLight, DefaultsComeFromTheUpperLeftAt45Degrees)
{
    const SxLight light;
    EXPECT_EQ(light.lightType, 0);
    // -0.375 of a full turn is -135 degrees and 0.5 of a quarter turn is 45 degrees. With y
    // growing downward, that points up and to the left.
    EXPECT_FLOAT_EQ(light.azimuth, -0.375f);
    EXPECT_FLOAT_EQ(light.elevation, 0.5f);
    // The lowest byte is alpha, 127, and the three bytes above it are a full white.
    EXPECT_EQ(light.lightColor & 0xffu, 127u);
    EXPECT_EQ(light.lightColor >> 8, 0xffffffu);
    EXPECT_EQ(light.shadowColor, 0x000000ffu) << "opaque black";
    EXPECT_FLOAT_EQ(light.shadowStrength, 0.6f);
    EXPECT_FLOAT_EQ(light.shadowHeight, 10.0f);
    EXPECT_FLOAT_EQ(light.shadowRadius, 10.0f);
    EXPECT_FALSE(light.selected);
    // x and y are cos 45 x cos 135 = -0.5, and z is sin 45 = 0.7071.
    EXPECT_NEAR(light.direction[0], -0.5f, 1e-6);
    EXPECT_NEAR(light.direction[1], -0.5f, 1e-6);
    EXPECT_NEAR(light.direction[2], 0.70710678f, 1e-6);
}

TEST(SxLight, SavesItsKeysInOrderAndLoadsBackEqual)
{
    SxPropertySet parent;
    const SxLight light;
    light.saveToPropertySet(parent, "light0");

    // The order matters as well as the names: the set is saved as text, so moving a key would
    // change the stored bytes.
    const juce::StringArray expected { "lightType", "lightDirection.azimuth", "lightDirection.elevation",
                                       "lightColor.red", "lightColor.green", "lightColor.blue", "lightColor.alpha",
                                       "lightStrength", "shadowColor.red", "shadowColor.green", "shadowColor.blue",
                                       "shadowColor.alpha", "shadowStrength", "shadowHeight", "shadowRadius",
                                       "featherDistance", "selected", "lightElevationLowerModifier",
                                       "lightElevationUpperModifier" };
    SxPropertySet stored = storedLight(parent, "light0");
    EXPECT_EQ(stored.getAllProperties().getAllKeys(), expected);
    EXPECT_EQ(stored.getValue("lightColor.alpha"), "127");
    EXPECT_EQ(stored.getValue("selected"), "0");

    // The colours have four different bytes each, so swapped components would not come back equal.
    // From the highest byte down they are blue, green, red, alpha: 0x11223344 has red 0x33.
    SxLight changed;
    changed.lightType = 1;
    changed.azimuth = 0.1f;
    changed.elevation = 0.9f;
    changed.lightColor = 0x11223344u;
    changed.shadowColor = 0xa0b0c0d0u;
    changed.selected = true;
    changed.lightElevationUpperModifier = 0.8f;
    changed.featherDistance = 0.5f;
    // Setting the angles directly leaves the old direction in place, while loading works it out
    // anew. Without this line the comparison below would fail on direction.
    changed.direction = changed.getDirection();
    SxPropertySet other;
    changed.saveToPropertySet(other, "light");

    SxLight loaded;
    loaded.loadFromPropertySet(other, "light");
    expectSameLight(loaded, changed);

    SxLight defaultsBack;
    // Set against the stored 0, so the test fails if loading does not overwrite the flag.
    defaultsBack.selected = true;
    defaultsBack.loadFromPropertySet(parent, "light0");
    expectSameLight(defaultsBack, light);
}

TEST(SxLight, LoadingReadsMissingKeysAsTheirDefaultsAndWrapsColourComponents)
{
    // Both values differ from the defaults, so a load that reset the light instead of leaving it
    // would be noticed.
    SxLight untouched;
    untouched.selected = true;
    untouched.shadowHeight = 3.0f;
    SxPropertySet empty;
    untouched.loadFromPropertySet(empty, "light0");
    EXPECT_TRUE(untouched.selected) << "no value under the key: nothing changes";
    EXPECT_FLOAT_EQ(untouched.shadowHeight, 3.0f);

    SxPropertySet partial;
    // The set holds four keys. The others must take the loader's own fallbacks, which can differ
    // from a new light's values: azimuth becomes 0 and not -0.375.
    partial.setFloat("lightDirection.elevation", 0.25f);
    partial.setFloat("lightColor.red", 256.0f);
    partial.setFloat("lightColor.green", 255.9f);
    partial.setFloat("lightColor.alpha", 10.0f);
    SxPropertySet parent;
    parent.setPropertySetValue("light0", partial);

    SxLight loaded;
    loaded.loadFromPropertySet(parent, "light0");
    EXPECT_FLOAT_EQ(loaded.lightElevationUpperModifier, 1.0f);
    EXPECT_FLOAT_EQ(loaded.lightStrength, 0.0f) << "missing strength reads as 0";
    EXPECT_FLOAT_EQ(loaded.azimuth, 0.0f);
    // Red sits in bits 8 to 15 and green in bits 16 to 23. Fractions are cut off before the low
    // byte is taken, so 255.9 gives 255 while 256 gives 0.
    EXPECT_EQ((loaded.lightColor >> 8) & 0xffu, 0u) << "256 keeps its low 8 bits";
    EXPECT_EQ((loaded.lightColor >> 16) & 0xffu, 255u);
    EXPECT_EQ(loaded.lightColor & 0xffu, 10u);
    const auto direction = loaded.getDirection();
    EXPECT_NEAR(loaded.direction[2], direction[2], 1e-6) << "direction refreshed from the loaded angles";
    EXPECT_NEAR(direction[2], std::sin(0.25 * juce::MathConstants<double>::halfPi), 1e-6);

    SxPropertySet garbage;
    // Here the key has a value, but one that does not parse; the light must stay as it was, just
    // as with a missing key.
    garbage.setValue("light0", "not a plist <");
    SxLight kept;
    kept.shadowRadius = 4.0f;
    kept.loadFromPropertySet(garbage, "light0");
    EXPECT_FLOAT_EQ(kept.shadowRadius, 4.0f);
}

TEST(SxLight, AngleConstructorsTakeDegreesOrFractions)
{
    struct Case
    {
        const char* name;
        SxLight light;
        float azimuth, elevation;
        std::array<float, 3> direction;
    };
    const uint32_t tint = 0x80402010u;
    // Azimuth is turned back by 90 degrees and divided by 360: -45 gives -135 / 360 = -0.375.
    // Elevation is divided by 360 too but then read as a share of 90 degrees, so 55 becomes
    // 0.1528, or 13.75 degrees, whose sine is the z of 0.23769.
    const Case cases[] = {
        // 90 degrees of elevation is a quarter of the range: 22.5 degrees up.
        { "degrees 0, 90", SxLight(SxLightDegrees { 0.0f, 90.0f }, 0xffffffffu), -0.25f, 0.25f,
          { 0.0f, -0.92388f, 0.38268f } },
        { "degrees -45, 55", SxLight(SxLightDegrees { -45.0f, 55.0f }, tint), -0.375f, 55.0f / 360.0f,
          { -0.68684f, -0.68684f, 0.23769f } },
        { "fractions", SxLight(SxLightFractions { 0.1f, 0.3f }, tint), 0.1f, 0.3f,
          { 0.72084f, 0.52372f, 0.45399f } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(c.light.azimuth, c.azimuth);
        EXPECT_FLOAT_EQ(c.light.elevation, c.elevation);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(c.light.direction[i], c.direction[i], 1e-4);
        // Everything else is the default light's.
        const SxLight defaults;
        EXPECT_EQ(c.light.lightType, defaults.lightType);
        EXPECT_FLOAT_EQ(c.light.lightStrength, defaults.lightStrength);
        EXPECT_EQ(c.light.shadowColor, defaults.shadowColor);
        EXPECT_FLOAT_EQ(c.light.featherDistance, defaults.featherDistance);
        EXPECT_FALSE(c.light.selected);
    }
    // The colour is taken over whole, including its alpha byte.
    EXPECT_EQ(cases[1].light.lightColor, tint);
    EXPECT_EQ(cases[0].light.lightColor, 0xffffffffu);
}

TEST(SxLight, PreparedFieldsAreNeitherSavedNorLoaded)
{
    // Direction is set to a vector that does not match the angles, so the test can tell a stored
    // vector from a recomputed one.
    SxLight prepared;
    prepared.preparedIntensity = 0.9f;
    prepared.preparedRed = 0.4f;
    prepared.direction = { 1.0f, 0.0f, 0.0f };
    SxPropertySet parent;
    prepared.saveToPropertySet(parent, "light");
    SxPropertySet stored = storedLight(parent, "light");
    // The angle keys start with "lightDirection", so they pass this check; a stored vector under a
    // key starting with "direction" would not.
    for (const auto& key : stored.getAllProperties().getAllKeys())
        EXPECT_FALSE(key.startsWithIgnoreCase("prepared") || key.startsWith("direction")) << key;

    SxLight loaded;
    // Loading must leave 0.25 alone: neither the 0.9 of the saved light nor a reset may replace
    // it.
    loaded.preparedIntensity = 0.25f;
    loaded.loadFromPropertySet(parent, "light");
    EXPECT_FLOAT_EQ(loaded.preparedIntensity, 0.25f);
    EXPECT_NEAR(loaded.direction[0], -0.5f, 1e-6) << "recomputed from the angles, not the stored vector";
}

// Stored lights load and save again byte for byte: a set as saving writes it
// comes back unchanged, and an unusual one (numbers that are no floats,
// components past 255, a flag of 7, an unknown key, keys missing) comes back
// in the form saving writes.
TEST(SxLight, AStoredSetSavesTheBytesItWasLoadedFrom)
{
    using Pairs = std::vector<std::pair<const char*, const char*>>;
    // Builds the parent set by hand from text pairs, without going through a light. The pairs are
    // a vector and not a map because their order ends up in the text that is compared.
    const auto nestedText = [](const Pairs& pairs) {
        SxPropertySet set, parent;
        for (const auto& [key, value] : pairs)
            set.setValue(key, value);
        parent.setPropertySetValue("light", set);
        return parent;
    };
    // The components spell the colours 0x11223344 and 0xa0b0c0d0, with red in the second lowest
    // byte: 51 is 0x33 and 192 is 0xc0.
    const Pairs asSaved = { { "lightType", "1" },
                            { "lightDirection.azimuth", "0.1" },
                            { "lightDirection.elevation", "0.9" },
                            { "lightColor.red", "51" },
                            { "lightColor.green", "34" },
                            { "lightColor.blue", "17" },
                            { "lightColor.alpha", "68" },
                            { "lightStrength", "0.5" },
                            { "shadowColor.red", "192" },
                            { "shadowColor.green", "176" },
                            { "shadowColor.blue", "160" },
                            { "shadowColor.alpha", "208" },
                            { "shadowStrength", "0.6" },
                            { "shadowHeight", "10" },
                            { "shadowRadius", "10" },
                            { "featherDistance", "0.5" },
                            { "selected", "1" },
                            { "lightElevationLowerModifier", "0" },
                            { "lightElevationUpperModifier", "0.8" } };
    // Each value tests one conversion: 2.7 is cut to 2, -1 keeps its low byte 255, 1e40 is past
    // the float range and becomes inf, and a flag of 7 becomes 1. The unknown key is dropped, and
    // missing keys are written with their fallbacks, 0 except for the upper modifier's 1.
    const Pairs unusual = { { "lightType", "2.7" },
                            { "lightDirection.azimuth", "nan" },
                            { "lightColor.red", "256" },
                            { "lightColor.green", "255.9" },
                            { "lightColor.blue", "-1" },
                            { "shadowStrength", "1e40" },
                            { "shadowRadius", "-inf" },
                            { "selected", "7" },
                            { "unknownKey", "x" } };
    struct Case
    {
        const char* name;
        Pairs stored;
        Pairs saved;
    };
    const Case cases[] = {
        { "as saving writes it", asSaved, asSaved },
        { "unusual", unusual,
          { { "lightType", "2" },
            { "lightDirection.azimuth", "nan" },
            { "lightDirection.elevation", "0" },
            { "lightColor.red", "0" },
            { "lightColor.green", "255" },
            { "lightColor.blue", "255" },
            { "lightColor.alpha", "0" },
            { "lightStrength", "0" },
            { "shadowColor.red", "0" },
            { "shadowColor.green", "0" },
            { "shadowColor.blue", "0" },
            { "shadowColor.alpha", "0" },
            { "shadowStrength", "inf" },
            { "shadowHeight", "0" },
            { "shadowRadius", "-inf" },
            { "featherDistance", "0" },
            { "selected", "1" },
            { "lightElevationLowerModifier", "0" },
            { "lightElevationUpperModifier", "1" } } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SxLight light;
        light.loadFromPropertySet(nestedText(c.stored), "light");
        SxPropertySet saved;
        light.saveToPropertySet(saved, "light");
        // Comparing text instead of numbers also covers the azimuth case, since nan is not equal
        // to itself.
        EXPECT_EQ(saved.getValue("light"), nestedText(c.saved).getValue("light"));
    }
}
