/*
 * Checks that a table of rows can carry a struct into a property set as text and back. The same
 * table serves both directions: saving writes the members in row order, and loading parses them,
 * using a row's missing value where its key is absent. The last test reads sets nested in sets,
 * where a failed read must leave the destination as it was.
 */
#include "core/SxPropertySet.h"
#include "core/SxStoredRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace
{
    struct Sample
    {
        float plain = 0.0f;
        float finite = 0.0f;
        int32_t count = 0;
        bool on = false;
        uint32_t colour = 0;
    };

    // The missing values 2.5 and 7 differ from the zeros Sample starts with, so a load that
    // skipped an absent key would show.
    constexpr SxStoredField<Sample> sampleFields[] = {
        storedNumber("plain", &Sample::plain, 2.5f),
        storedFiniteNumber("finite", &Sample::finite),
        storedInteger("count", &Sample::count, 7),
        storedFlag("on", &Sample::on),
        storedColour("colour", &Sample::colour),
    };
}

TEST(SxStoredRecord, SavesTheRowsInOrderAsText)
{
    Sample sample;
    sample.plain = std::numeric_limits<float>::infinity();
    sample.finite = std::numeric_limits<float>::quiet_NaN();
    sample.count = -3;
    sample.on = true;
    sample.colour = 0x11223344u;
    SxPropertySet set;
    saveStoredFields(set, sample, sampleFields);

    const juce::StringArray keys { "plain", "finite", "count", "on", "colour.red", "colour.green", "colour.blue",
                                   "colour.alpha" };
    // Infinity passes through the plain row, while NaN in the finite row is saved as 0. The colour
    // has alpha in its lowest byte: 0x11223344 gives red 0x33 = 51, green 34, blue 17 and alpha
    // 0x44 = 68.
    const juce::StringArray values { "inf", "0", "-3", "1", "51", "34", "17", "68" };
    EXPECT_EQ(set.getAllProperties().getAllKeys(), keys);
    EXPECT_EQ(set.getAllProperties().getAllValues(), values);
}

TEST(SxStoredRecord, LoadingReadsEveryRowWithItsMissingValue)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> stored;
        float plain, finite;
        int32_t count;
        bool on;
        uint32_t colour;
    };
    // In the unusual text, 1e40 is beyond float range and loads as 0, and 2.9 is cut to 2. Colour
    // parts keep their low eight bits, so 256 gives 0 and -1 gives 255.
    const Case cases[] = {
        { "nothing stored", {}, 2.5f, 0.0f, 7, false, 0u },
        { "every row", { { "plain", "1.5" }, { "finite", "-4" }, { "count", "12" }, { "on", "1" },
                         { "colour.red", "1" }, { "colour.green", "2" }, { "colour.blue", "3" },
                         { "colour.alpha", "4" } },
          1.5f, -4.0f, 12, true, 0x03020104u },
        { "unusual text", { { "finite", "1e40" }, { "count", "2.9" }, { "on", "-2" }, { "colour.red", "256" },
                            { "colour.blue", "-1" } },
          2.5f, 0.0f, 2, true, 0xff000000u },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SxPropertySet set;
        for (const auto& [key, value] : c.stored)
            set.setValue(key, value);
        Sample sample;
        // Start away from the expected results, so a row that loads as 0 has to be written.
        sample.finite = 9.0f;
        sample.colour = 0xffffffffu;
        loadStoredFields(sample, set, sampleFields);
        EXPECT_EQ(sample.plain, c.plain);
        EXPECT_EQ(sample.finite, c.finite);
        EXPECT_EQ(sample.count, c.count);
        EXPECT_EQ(sample.on, c.on);
        EXPECT_EQ(sample.colour, c.colour);
    }

    // NaN compares unequal to itself, so this case cannot join the table and its EXPECT_EQ checks.
    SxPropertySet notANumber;
    notANumber.setValue("plain", "nan");
    Sample sample;
    loadStoredFields(sample, notANumber, sampleFields);
    EXPECT_TRUE(std::isnan(sample.plain)) << "a plain number is read as stored";
}

TEST(SxStoredRecord, ANestedSetIsReadOnlyFromAPlist)
{
    SxPropertySet child;
    child.setInt("count", 4);
    SxPropertySet parent;
    parent.setPropertySetValue("child", child);
    parent.setValue("garbage", "not a plist <");

    SxPropertySet nested;
    ASSERT_TRUE(readNestedPropertySet(nested, parent, "child"));
    EXPECT_EQ(nested.readInt("count", 0), 4);

    SxPropertySet untouched;
    untouched.setInt("kept", 1);
    EXPECT_FALSE(readNestedPropertySet(untouched, parent, "garbage"));
    EXPECT_FALSE(readNestedPropertySet(untouched, parent, "absent"));
    EXPECT_EQ(untouched.getAllProperties().size(), 1);
    EXPECT_EQ(untouched.readInt("kept", 0), 1);
}
