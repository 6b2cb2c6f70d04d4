/*
 * Checks how readPointList() and writePointList() keep a point list as one value of a property
 * set. The helpers build stored values by hand, as a tagged block, an older block that starts with
 * its count, or an older child property set, and readFrom() turns such a set back into points to
 * compare with literals. The write test also opens the stored text itself, so matching mistakes in
 * writer and reader can't cancel out.
 */
#include "core/SxPointList.h"
#include "core/SxPropertySet.h"

#include <gtest/gtest.h>

#include <vector>

namespace pointListStorageTest
{
    // JUCE streams write an int or a float as four little-endian bytes, and the MemoryBlock text
    // form starts with the byte count and a dot. { 3 } with six floats therefore makes a block of
    // 4 + 24 = 28 bytes.
    juce::String blockText(std::initializer_list<int> ints, std::initializer_list<float> floats)
    {
        juce::MemoryOutputStream out;
        for (int v : ints)
            out.writeInt(v);
        for (float v : floats)
            out.writeFloat(v);
        return out.getMemoryBlock().toBase64Encoding();
    }

    SxPropertySet setWithValue(const juce::String& value)
    {
        SxPropertySet set;
        set.setString("mLine", value);
        return set;
    }

    SxPointList readFrom(const SxPropertySet& set)
    {
        // The list starts with a point that no test expects, so a read that fails or finds nothing
        // has to clear the old contents for the checks to hold.
        SxPointList list { SxPoint(99.0f, 99.0f) };
        readPointList(list, set, "mLine");
        return list;
    }

    void expectPlainPoints(const SxPointList& list, const std::vector<std::pair<float, float>>& expected)
    {
        // A size mismatch leaves this helper at once, so the loop can't index past expected; the
        // calling test goes on.
        ASSERT_EQ(list.size(), expected.size());
        for (size_t i = 0; i < list.size(); ++i)
        {
            EXPECT_EQ(list[i].x, expected[i].first) << i;
            EXPECT_EQ(list[i].y, expected[i].second) << i;
            EXPECT_EQ(list[i].weight, 1.0f) << i;
            EXPECT_EQ(list[i].extra1, 0.0f) << i;
            EXPECT_EQ(list[i].extra2, 0.0f) << i;
            EXPECT_EQ(list[i].extra3, 0.0f) << i;
        }
    }

    // count is separate from the number of stored items so that the two can disagree. Item i holds
    // (i + 0.5, 2i), so two items are (0.5, 0) and (1.5, 2).
    SxPropertySet olderChildSet(int count, int storedItems)
    {
        SxPropertySet child;
        child.setInt("Count", count);
        for (int i = 0; i < storedItems; ++i)
        {
            child.setFloat("Item=" + juce::String(i) + "ValueX", (float) i + 0.5f);
            child.setFloat("Item=" + juce::String(i) + "ValueY", (float) i * 2.0f);
        }
        SxPropertySet set;
        set.setPropertySetValue("mLine", child);
        return set;
    }

TEST(PointListStorage, WritesTheTaggedBlockAndReadsEverySixFieldsBack)
{
    SxPointList written;
    // These weights and the products made from them are exact in binary floating point, so the
    // fields can be compared for equality.
    for (float w : { 0.25f, 1.0f, 0.75f })
    {
        SxPoint p(w * 10.0f, -w * 3.0f, w);
        p.extra1 = w + 1.0f;
        p.extra2 = -w;
        p.extra3 = w * 7.0f;
        written.push_back(p);
    }
    SxPropertySet set;
    writePointList(written, set, "mLine");

    juce::MemoryBlock block;
    ASSERT_TRUE(block.fromBase64Encoding(set.getValue("mLine")));
    // Two int32 values, then six floats for each point: 8 + 24 * 3 = 80 bytes.
    ASSERT_EQ(block.getSize(), 8u + 24u * 3u);
    juce::MemoryInputStream in(block, false);
    EXPECT_EQ(in.readInt(), 258);
    EXPECT_EQ(in.readInt(), 3);
    EXPECT_EQ(in.readFloat(), 2.5f);
    EXPECT_EQ(in.readFloat(), -0.75f);
    EXPECT_EQ(in.readFloat(), 0.25f);

    SxPointList read = readFrom(set);
    ASSERT_EQ(read.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(read[i].x, written[i].x);
        EXPECT_EQ(read[i].y, written[i].y);
        EXPECT_EQ(read[i].weight, written[i].weight);
        EXPECT_EQ(read[i].extra1, written[i].extra1);
        EXPECT_EQ(read[i].extra2, written[i].extra2);
        EXPECT_EQ(read[i].extra3, written[i].extra3);
    }
}

TEST(PointListStorage, ReadsTheOlderBlockAndChildSetForms)
{
    // Older points are bare x, y pairs of 8 bytes, so weight and the extras come back as 1 and 0.
    expectPlainPoints(readFrom(setWithValue(blockText({ 3 }, { 1, 1, 2, 2, 3, 3 }))), { { 1, 1 }, { 2, 2 }, { 3, 3 } });
    // A first int32 of 2 is an older count, not a tag.
    expectPlainPoints(readFrom(setWithValue(blockText({ 2 }, { 4, 5, 6, 7 }))), { { 4, 5 }, { 6, 7 } });
    expectPlainPoints(readFrom(olderChildSet(2, 2)), { { 0.5f, 0 }, { 1.5f, 2 } });
}

TEST(PointListStorage, CountsOfNothingAndUnreadableValuesGiveNoPoints)
{
    // The cases with a count of zero or less still carry point data, so the empty result has to
    // come from the count. The truncated tag has the two low bytes of 258 but not the four that an
    // int32 needs.
    const struct
    {
        const char* name;
        SxPropertySet set;
    } cases[] = {
        { "missing key", SxPropertySet() },
        { "empty value", setWithValue("") },
        { "tagged count 0", setWithValue(blockText({ 258, 0 }, { 1, 2, 3, 4, 5, 6 })) },
        { "tagged count below 0", setWithValue(blockText({ 258, -5 }, { 1, 2, 3, 4, 5, 6 })) },
        { "older count below 0", setWithValue(blockText({ -1 }, { 1, 2 })) },
        { "child set count 0", olderChildSet(0, 2) },
        { "child set count below 0", olderChildSet(-3, 2) },
        { "not memory-block text", setWithValue("garbage, not a block") },
        { "count larger than its characters", setWithValue("1000.AAAA") },
        { "truncated tag", setWithValue(juce::MemoryBlock("\x02\x01", 2).toBase64Encoding()) },
        { "XML that is no property set", setWithValue("<a><b/></a>") },
    };
    for (const auto& c : cases)
        EXPECT_TRUE(readFrom(c.set).empty()) << c.name;
}

TEST(PointListStorage, CountsAreHeldToThePointsTheValueHolds)
{
    // Two whole points and a few stray bytes of a third.
    expectPlainPoints(readFrom(setWithValue(blockText({ 1000000000 }, { 1, 2, 3, 4, 5 }))), { { 1, 2 }, { 3, 4 } });

    // Thirteen floats are 52 bytes: two points of 24 bytes and 4 bytes left over, which make no
    // point.
    const SxPropertySet tagged = setWithValue(blockText({ 258, 1000000000 }, { 1, 2, 1, 0, 0, 0, 3, 4, 1, 0, 0, 0, 9 }));
    expectPlainPoints(readFrom(tagged), { { 1, 2 }, { 3, 4 } });

    // Here the limit comes from the items present: the list ends after item 1, whatever Count
    // says.
    expectPlainPoints(readFrom(olderChildSet(1000000000, 2)), { { 0.5f, 0 }, { 1.5f, 2 } });
}
}
