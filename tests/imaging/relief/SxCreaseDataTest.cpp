/*
 * Checks that a crease record survives saving and loading through a property set, and that
 * preparing it for a segment gives the right working values. Saving puts the record into its
 * parent as the text of a nested set, so the tests either load it into a second record or unpack
 * the text to read the raw strings. Preparation fills in length, normal, sign and noise settings,
 * which a copy must then carry along.
 */
#include "core/SxPropertySet.h"
#include "core/SxSegment.h"
#include "imaging/relief/SxCreaseData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>
#include <limits>

namespace
{
    // A text that does not parse gives an empty set, so a bad save shows up as failed comparisons
    // and not as a null dereference.
    SxPropertySet storedCrease(const SxPropertySet& parent, const char* key)
    {
        const auto xml = SxPropertySet::parseXmlText(parent.getValue(key));
        SxPropertySet set;
        if (xml != nullptr)
            set.fromPlistXml(*xml);
        return set;
    }

    // Compares the eight stored parameters only; length, normal, sign and noise need their own
    // checks.
    void expectSameParameters(const SxCreaseData& a, const SxCreaseData& b)
    {
        EXPECT_EQ(a.creaseType, b.creaseType);
        EXPECT_FLOAT_EQ(a.depth, b.depth);
        EXPECT_FLOAT_EQ(a.width, b.width);
        EXPECT_EQ(a.wayUp, b.wayUp);
        EXPECT_FLOAT_EQ(a.frequency, b.frequency);
        EXPECT_EQ(a.seed, b.seed);
        EXPECT_FLOAT_EQ(a.unevenness, b.unevenness);
        EXPECT_FLOAT_EQ(a.bumps, b.bumps);
    }
}

TEST(SxCreaseData, DefaultsAreAHalfDepthDownwardFold)
{
    const SxCreaseData crease;
    EXPECT_EQ(crease.creaseType, SxCreaseData::typeFold);
    EXPECT_FLOAT_EQ(crease.depth, 0.5f);
    EXPECT_FLOAT_EQ(crease.width, 0.25f);
    EXPECT_EQ(crease.wayUp, 0);
    EXPECT_FLOAT_EQ(crease.frequency, 50.0f);
    EXPECT_EQ(crease.seed, 5);
    EXPECT_FLOAT_EQ(crease.unevenness, 0.25f);
    EXPECT_FLOAT_EQ(crease.bumps, 0.65f);
    // The noise of a new record does not match its seed yet, as 34 * 5 would be 170; prepare ties
    // the two together.
    EXPECT_FLOAT_EQ(crease.noise.getSeed(), 200.0f);
}

TEST(SxCreaseData, SavesItsEightKeysAndLoadsBackEqual)
{
    SxPropertySet parent;
    const SxCreaseData original;
    original.saveToPropertySet(parent, "crease");

    SxPropertySet stored = storedCrease(parent, "crease");
    const juce::StringArray keys = stored.getAllProperties().getAllKeys();
    // The comparison depends on order as well as spelling, so reordering the stored keys breaks it
    // too.
    EXPECT_EQ(keys, juce::StringArray({ "mCreaseType", "mDepth", "mWidth", "mWayup", "mFrequency", "mSeed",
                                        "mUneven", "mBumps" }));
    EXPECT_EQ(stored.getValue("mCreaseType"), "1") << "an integer";
    EXPECT_EQ(stored.getValue("mSeed"), "5");
    EXPECT_EQ(stored.getValue("mDepth").getFloatValue(), 0.5f);

    SxCreaseData loaded;
    // Moved away from the defaults first, or a load that did nothing would still match the
    // original.
    loaded.creaseType = 9;
    loaded.depth = 3.0f;
    loaded.seed = 77;
    loaded.loadFromPropertySet(parent, "crease");
    expectSameParameters(loaded, original);

    SxCreaseData changed;
    changed.creaseType = SxCreaseData::typeTwoSidedRamp;
    // From depth to bumps each value differs from a new record's default, so a load that left one
    // untouched would fail the comparison.
    changed.depth = 0.125f;
    changed.width = 40.0f;
    changed.wayUp = 1;
    changed.frequency = 12.5f;
    changed.seed = -3;
    changed.unevenness = 0.0f;
    changed.bumps = 1.5f;
    changed.saveToPropertySet(parent, "changed");
    SxCreaseData reloaded;
    reloaded.loadFromPropertySet(parent, "changed");
    expectSameParameters(reloaded, changed);
}

TEST(SxCreaseData, MissingKeysReadZeroAndAnAbsentRecordChangesNothing)
{
    SxPropertySet parent;
    parent.setPropertySetValue("empty", SxPropertySet());
    SxCreaseData crease;
    // The record exists but holds no keys, so the load overwrites each parameter with 0 instead of
    // keeping the default: depth goes from 0.5 to 0.
    crease.loadFromPropertySet(parent, "empty");
    SxCreaseData zero;
    zero.creaseType = 0;
    zero.depth = zero.width = zero.frequency = zero.unevenness = zero.bumps = 0.0f;
    zero.wayUp = zero.seed = 0;
    expectSameParameters(crease, zero);

    SxPropertySet partial;
    partial.setString("mDepth", "not a number");
    partial.setString("mWidth", "inf");
    partial.setInt("mSeed", 8);
    parent.setPropertySetValue("partial", partial);
    crease.loadFromPropertySet(parent, "partial");
    EXPECT_EQ(crease.depth, 0.0f);
    EXPECT_EQ(crease.width, 0.0f) << "a stored infinity reads 0";
    EXPECT_EQ(crease.seed, 8);

    const SxCreaseData defaults;
    // Neither text yields a record: one is empty, the other breaks off inside a key. Unlike the
    // empty set above, they must leave the defaults in place, as must a key that was never set.
    for (const char* text : { "", "<plist><dict><key>mDepth" })
    {
        SxCreaseData kept;
        parent.setString("broken", text);
        kept.loadFromPropertySet(parent, "broken");
        kept.loadFromPropertySet(parent, "absent");
        expectSameParameters(kept, defaults);
    }
}

TEST(SxCreaseData, SavesNonFiniteValuesAsZero)
{
    SxCreaseData crease;
    crease.depth = std::numeric_limits<float>::quiet_NaN();
    crease.bumps = std::numeric_limits<float>::infinity();
    SxPropertySet parent;
    crease.saveToPropertySet(parent, "crease");
    // The raw text is examined because loading also turns a stored infinity into 0, so a round
    // trip could not show that saving had done it.
    const SxPropertySet stored = storedCrease(parent, "crease");
    EXPECT_EQ(stored.getValue("mDepth"), "0");
    EXPECT_EQ(stored.getValue("mBumps"), "0");
}

TEST(SxCreaseData, PrepareDerivesTheLineAndReseedsTheNoise)
{
    struct Case
    {
        SxPoint from, to;
        int wayUp;
        float length, normalX, normalY, sign;
    };
    // The normal is (-dy, dx) / length: from (10, 20) to (13, 24) the step is (3, 4), the length 5
    // and the normal (-4/5, 3/5). The sign is -1 for wayUp 0 and 1 for the nonzero values tried, 1
    // and 7.
    const Case cases[] = {
        { SxPoint(10, 20), SxPoint(13, 24), 0, 5.0f, -0.8f, 0.6f, -1.0f },
        { SxPoint(0, 0), SxPoint(0, -8), 1, 8.0f, 1.0f, 0.0f, 1.0f },
        { SxPoint(5, 5), SxPoint(1, 5), 7, 4.0f, 0.0f, -1.0f, 1.0f },
    };
    for (const Case& c : cases)
    {
        SxCreaseData crease;
        crease.wayUp = c.wayUp;
        crease.seed = 3;
        crease.frequency = 40.0f;
        crease.prepare(SxSegment(c.from, c.to), crease.seed);
        EXPECT_FLOAT_EQ(crease.length, c.length);
        EXPECT_FLOAT_EQ(crease.inverseLength, 1.0f / c.length);
        EXPECT_NEAR(crease.normalX, c.normalX, 1e-7);
        EXPECT_NEAR(crease.normalY, c.normalY, 1e-7);
        EXPECT_EQ(crease.sign, c.sign);
        // The noise seed comes to 34 * 3 = 102 and the frequency below to 40 / 25 * 0.5 = 0.8.
        EXPECT_FLOAT_EQ(crease.noise.getSeed(), 34.0f * 3.0f) << "the callers pass the record's own seed";
        EXPECT_FLOAT_EQ(crease.noise.getFrequency(), 40.0f / 25.0f * 0.5f);
        EXPECT_EQ(crease.noise.getOctaves(), 7);
        EXPECT_FLOAT_EQ(crease.noise.getPersistence(), 0.5f);
        EXPECT_FLOAT_EQ(crease.noise.getScale(), 10.0f);
    }
}

TEST(SxCreaseData, CopiesCarryTheNoiseAndWorkingValues)
{
    SxCreaseData crease;
    crease.seed = 11;
    crease.wayUp = 1;
    // Preparing first moves the noise away from its initial state, with a seed of 34 * 11 = 374 in
    // place of 200.
    crease.prepare(SxSegment(SxPoint(1, 2), SxPoint(30, 40)), crease.seed);
    const SxCreaseData copy(crease);
    expectSameParameters(copy, crease);
    EXPECT_EQ(copy.length, crease.length);
    EXPECT_EQ(copy.inverseLength, crease.inverseLength);
    EXPECT_EQ(copy.sign, crease.sign);
    EXPECT_EQ(copy.normalX, crease.normalX);
    EXPECT_EQ(copy.normalY, crease.normalY);
    EXPECT_EQ(copy.noise.getSeed(), crease.noise.getSeed());
    EXPECT_EQ(copy.noise.getOctaves(), crease.noise.getOctaves());
    // Equal settings alone would not prove equal noise, so the copy must also return exactly the
    // same values at sample points.
    for (float x : { 3.5f, 100.25f, 999.0f })
        EXPECT_EQ(copy.noise.evaluate(x, x * 0.5f), crease.noise.evaluate(x, x * 0.5f));
}

// Stored creases load and save again byte for byte: a set as saving writes it
// comes back unchanged, and an unusual one (numbers that are no floats, a
// fractional integer, an unknown key, keys missing) comes back in the form
// saving writes.
TEST(SxCreaseData, AStoredSetSavesTheBytesItWasLoadedFrom)
{
    using Pairs = std::vector<std::pair<const char*, const char*>>;
    const auto nestedText = [](const Pairs& pairs) {
        SxPropertySet set, parent;
        for (const auto& [key, value] : pairs)
            set.setValue(key, value);
        parent.setPropertySetValue("crease", set);
        return parent;
    };
    const Pairs asSaved = { { "mCreaseType", "3" }, { "mDepth", "0.75" },  { "mWidth", "12.5" },
                            { "mWayup", "1" },      { "mFrequency", "40" }, { "mSeed", "-7" },
                            { "mUneven", "0.1" },   { "mBumps", "0.9" } };
    // 9.8 is cut to 9, 1e40 is beyond the float range and becomes 0 like nan and -inf, and
    // 99999999999 is clamped to the largest 32-bit int. The unknown key is dropped, while the
    // missing mWayup and mUneven are written as 0.
    const Pairs unusual = { { "mCreaseType", "9.8" }, { "mDepth", "nan" },     { "mWidth", "1e40" },
                            { "mFrequency", "-inf" }, { "mSeed", "99999999999" }, { "mBumps", "-0.5" },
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
          { { "mCreaseType", "9" }, { "mDepth", "0" },     { "mWidth", "0" },   { "mWayup", "0" },
            { "mFrequency", "0" },  { "mSeed", "2147483647" }, { "mUneven", "0" }, { "mBumps", "-0.5" } } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SxCreaseData crease;
        crease.loadFromPropertySet(nestedText(c.stored), "crease");
        SxPropertySet saved;
        crease.saveToPropertySet(saved, "crease");
        EXPECT_EQ(saved.getValue("crease"), nestedText(c.saved).getValue("crease"));
    }
}
