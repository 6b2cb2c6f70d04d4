/*
 * Checks a property list document that holds its entries as a flat run of key and value elements
 * under one dict. Writers append to that run, and readers find an entry either by its key or by
 * its position among the pairs. The tests go through files and through text, and pin down what a
 * reader returns when an entry is absent. A failed load acts differently by source: a missing file
 * leaves the entries alone, while unusable text leaves an empty dict.
 */
#include "core/SxPlistDocument.h"

#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
    // Flattens the children into "tag=text" strings in document order, so one comparison covers
    // element types, contents and order.
    juce::StringArray elementTags(const juce::XmlElement& parent)
    {
        juce::StringArray tags;
        for (auto* child : parent.getChildIterator())
            tags.add(child->getTagName() + "=" + child->getAllSubText());
        return tags;
    }
}

// Gives each test its own temporary home, so files written by one test are not seen by another.
class SxPlistDocumentFile : public ::testing::Test
{
protected:
    TemporaryHome home;
    juce::File file(const char* name) const { return home.getHome().getChildFile(name); }
};

TEST_F(SxPlistDocumentFile, NewDocumentSavesTheDoctypeAndAnEmptyDict)
{
    SxPlistDocument document;
    EXPECT_TRUE(document.isValid());
    ASSERT_TRUE(document.saveToFile(file("new.plist")));

    const auto text = file("new.plist").loadFileAsString();
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE(text.contains("<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                              "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"));
    // The dict is written even when it has no entries, so a new document still saves a root that
    // can be loaded again.
    EXPECT_TRUE(text.contains("<dict/>"));
}

TEST_F(SxPlistDocumentFile, SavedEntriesReadBackFromTheFile)
{
    SxPlistDocument document;
    // The text holds characters that XML must escape; they have to come back unchanged after the
    // trip through the file.
    document.addString("name", "a <b> & \"c\"");
    document.addInteger("n", -7);
    document.addFloat("f", 0.25f);
    document.addBool("on", true);
    ASSERT_TRUE(document.saveToFile(file("entries.plist")));

    SxPlistDocument read;
    ASSERT_TRUE(read.loadFromFile(file("entries.plist")));
    EXPECT_EQ(read.getString("name"), "a <b> & \"c\"");
    EXPECT_EQ(read.getInteger("n"), -7);
    EXPECT_FLOAT_EQ(read.getFloat("f"), 0.25f);
    EXPECT_TRUE(read.getBool("on"));
    // A load also records the path of the file it read.
    EXPECT_EQ(read.getPath(), file("entries.plist").getFullPathName());
}

TEST_F(SxPlistDocumentFile, PlistRootTakesItsDictChild)
{
    file("wrapped.plist").replaceWithText(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "  <key>k</key>\n  <string>v</string>\n</dict>\n</plist>\n");

    SxPlistDocument document;
    ASSERT_TRUE(document.loadFromFile(file("wrapped.plist")));
    // The outer plist element is dropped on load, so the root is the dict whether the text wraps
    // it or not.
    EXPECT_EQ(document.getRoot().getTagName(), "dict");
    EXPECT_EQ(document.getString("k"), "v");
    // Index 0 means the first pair, and the result is its value; counting elements would give the
    // key "k" instead.
    EXPECT_EQ(document.getStringAt(0), "v");
}

TEST_F(SxPlistDocumentFile, MissingFileReturnsFalseAndKeepsThePathAndEntries)
{
    SxPlistDocument document;
    document.addInteger("kept", 1);
    // The path is set even though the load fails, so a caller cannot take a path as proof that the
    // file was read.
    EXPECT_FALSE(document.loadFromFile(file("missing.plist")));
    EXPECT_EQ(document.getPath(), file("missing.plist").getFullPathName());
    EXPECT_EQ(document.getInteger("kept"), 1);
}

TEST(SxPlistDocument, WritersAppendKeyAndTypedValueElements)
{
    SxPlistDocument document;
    document.addInteger("n", 7);
    document.addString("s", "text");
    // Floats are written with six significant digits, so 1234567 becomes 1.23457e+06 and does not
    // read back exactly.
    document.addFloat("f", 1234567.0f);
    document.addBool("b", false);
    // Adding a key a second time appends another pair and does not replace the first. Lookups
    // return the first match, so the value read below is still 7.
    document.addInteger("n", 8);

    EXPECT_EQ(elementTags(document.getRoot()),
              juce::StringArray({ "key=n", "integer=7", "key=s", "string=text", "key=f", "float=1.23457e+06",
                                  "key=b", "bool=0", "key=n", "integer=8" }));
    EXPECT_EQ(document.getInteger("n"), 7);
}

TEST(SxPlistDocument, MissingKeysReadAsEmptyValues)
{
    SxPlistDocument document;
    // This entry is replaced by the load below, whose dict ends in a key with no value after it.
    document.addString("a", "1");
    ASSERT_TRUE(document.loadFromText("<dict><key>a</key><string>1</string><key>last</key></dict>"));

    // Such a trailing key reads just like an absent one: empty text, zero or false.
    for (const auto* key : { "absent", "last" })
    {
        EXPECT_EQ(document.getString(key), "") << key;
        EXPECT_EQ(document.getInteger(key), 0) << key;
        EXPECT_EQ(document.getFloat(key), 0.0f) << key;
        EXPECT_FALSE(document.getBool(key)) << key;
    }
}

// Only "1" and "true" in any mix of case count as true. Other text, including "yes" and "2", reads
// as false, and the lookups by key and by index agree on this.
TEST(SxPlistDocument, BooleanTexts)
{
    struct Case { const char* text; bool expected; };
    const Case cases[] = {
        { "1", true }, { "true", true }, { "TRUE", true }, { "True", true },
        { "0", false }, { "false", false }, { "FALSE", false }, { "yes", false }, { "", false }, { "2", false },
    };

    for (const auto& c : cases)
    {
        SxPlistDocument document;
        ASSERT_TRUE(document.loadFromText(juce::String("<dict><key>b</key><bool>") + c.text + "</bool></dict>"));
        EXPECT_EQ(document.getBool("b"), c.expected) << c.text;
        EXPECT_EQ(document.getBoolAt(0), c.expected) << c.text;
    }
}

// Applies when a key occurs more than once. The text "false" in either case sends the search on to
// the next pair with that key, while "0" or unknown text ends it with false. For "FALSE" then "1"
// the result is true, but for "0" then "true" it is false.
TEST(SxPlistDocument, BoolSearchGoesOnAfterFalseButStopsAtOtherValues)
{
    struct Case { const char* name; const char* values[3]; bool expected; };
    const Case cases[] = {
        { "false then true", { "false", "true", nullptr }, true },
        { "false then 1", { "FALSE", "1", nullptr }, true },
        { "false only", { "false", "false", nullptr }, false },
        { "0 stops the search", { "0", "true", nullptr }, false },
        { "other text stops the search", { "yes", "true", nullptr }, false },
        { "true first", { "true", "false", nullptr }, true },
    };

    for (const auto& c : cases)
    {
        SxPlistDocument document;
        // Unused slots in the table are null and are skipped, so a case may have fewer than three
        // values.
        for (const auto* value : c.values)
            if (value != nullptr)
                document.addString("b", value);
        EXPECT_EQ(document.getBool("b"), c.expected) << c.name;
    }
}

TEST(SxPlistDocument, EveryEntryCanBeReadByIndex)
{
    SxPlistDocument document;
    document.addString("a", "first");
    document.addInteger("b", 2);
    document.addFloat("c", 0.5f);

    EXPECT_EQ(document.getStringAt(0), "first");
    EXPECT_EQ(document.getIntegerAt(1), 2);
    EXPECT_FLOAT_EQ(document.getFloatAt(2), 0.5f);
    // Each value is kept as text, so a float entry can also be read as a string.
    EXPECT_EQ(document.getStringAt(2), "0.5");

    // One past the end, a negative index and a far one all give the empty value of the type asked
    // for.
    for (const int index : { 3, -1, 1000 })
    {
        EXPECT_EQ(document.getStringAt(index), "") << index;
        EXPECT_EQ(document.getIntegerAt(index), 0) << index;
        EXPECT_EQ(document.getFloatAt(index), 0.0f) << index;
        EXPECT_FALSE(document.getBoolAt(index)) << index;
    }
}

// The elements run key "first", value "target", key "target", value "right". A search that
// compared values as well as keys would stop at the second element and return the one after it,
// "target", instead of "right".
TEST(SxPlistDocument, AValueEqualToALaterKeyDoesNotStandInForIt)
{
    SxPlistDocument document;
    document.addString("first", "target");
    document.addString("target", "right");
    document.addString("flag", "false");
    document.addString("false", "1");

    EXPECT_EQ(document.getString("target"), "right");
    EXPECT_FALSE(document.getBool("flag"));
    EXPECT_TRUE(document.getBool("false"));
}

// Covers empty text, text that is not XML, a plist without a dict, an unclosed element and a
// foreign root. The load returns false for each of them and drops the earlier entries, yet the
// document stays valid and can be filled again.
TEST(SxPlistDocument, TextWithoutADictionaryGivesAnEmptyDict)
{
    for (const auto* text : { "", "not xml", "<plist><array/></plist>", "<dict><key>a</key>", "<root/>" })
    {
        SxPlistDocument document;
        document.addString("old", "1");
        EXPECT_FALSE(document.loadFromText(text)) << text;
        EXPECT_TRUE(document.isValid()) << text;
        EXPECT_EQ(document.getRoot().getTagName(), "dict") << text;
        EXPECT_EQ(document.getRoot().getNumChildElements(), 0) << text;
    }

    SxPlistDocument named;
    // The name of the root element is matched without regard to case.
    EXPECT_TRUE(named.loadFromText("<DICT><key>a</key><string>1</string></DICT>"));
    EXPECT_EQ(named.getString("a"), "1");
}
