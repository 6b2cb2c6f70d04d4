/*
 * Checks how a property set is written to and read from a plist element, in which one dict holds
 * alternating key and value elements. A set can also be stored inside another as the text of a
 * whole document, so text and images are sent through that path as well. Images are folded into
 * extra keys on writing, a count and then data and path per index, and turned back into image
 * objects on reading. The reading tests use hand-made XML to fix what happens with odd structure,
 * damaged image data and wrong counts.
 */
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPropertySet.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
    juce::StringArray dictKeys(const juce::XmlElement& plist)
    {
        juce::StringArray keys;
        if (auto* dict = plist.getChildByName("dict"))
            for (auto* e : dict->getChildWithTagNameIterator("key"))
                keys.add(e->getAllSubText());
        return keys;
    }

    // Steps over the children in pairs, so it relies on key and value strictly alternating; a last
    // key without a partner is not looked at. The marker it returns for a missing key differs from
    // an empty value, which is legal.
    juce::String dictValue(const juce::XmlElement& plist, const juce::String& key)
    {
        auto* dict = plist.getChildByName("dict");
        for (int i = 0; dict != nullptr && i + 1 < dict->getNumChildElements(); i += 2)
            if (dict->getChildElement(i)->getAllSubText() == key)
                return dict->getChildElement(i + 1)->getAllSubText();
        return "<absent>";
    }

    SxPropertySet readXmlText(const juce::String& text)
    {
        SxPropertySet set;
        const auto xml = juce::parseXML(text);
        // A parse failure is recorded without ending the test, since the fatal form cannot be used
        // in a function that returns a value. The caller then gets an empty set.
        EXPECT_NE(xml, nullptr) << text;
        if (xml != nullptr)
            set.fromPlistXml(*xml);
        return set;
    }

    // The caller owns the reference that comes with the new image and must release it. The four
    // bytes per pixel follow a pattern that depends on the seed and wraps at 256: seed 10 gives
    // 10, 17, 24 and so on, so images with different seeds cannot pass for one another.
    SxImageRgbaBytes* newImage(int width, int height, uint8_t seed)
    {
        auto* image = new SxImageRgbaBytes(width, height);
        for (int i = 0; i < width * height * 4; ++i)
            image->pixels[i] = (uint8_t) (seed + i * 7);
        return image;
    }

    // Same ownership as newImage, but with one byte per pixel and steps of 3.
    SxImageAlphaByte* newMask(int width, int height, uint8_t seed)
    {
        auto* mask = new SxImageAlphaByte(width, height);
        for (int i = 0; i < width * height; ++i)
            mask->pixels[i] = (uint8_t) (seed + i * 3);
        return mask;
    }

    bool sameMask(const SxImageAlphaByte& a, const SxImageAlphaByte& b)
    {
        // The sizes are compared first, so memcmp runs only when both buffers have the same
        // length.
        return a.width == b.width && a.height == b.height
            && std::memcmp(a.pixels, b.pixels, (size_t) a.width * a.height) == 0;
    }
}

TEST(SxPropertySetXml, EmptySetIsAPlistWithOneEmptyDict)
{
    // The name passed in does not change the tag: both calls give a root called plist.
    for (const auto* rootName : { "plist", "ColorPalette" })
    {
        const auto xml = SxPropertySet().toPlistXml(rootName);
        EXPECT_EQ(xml->getTagName(), "plist");
        EXPECT_EQ(xml->getNumChildElements(), 1);
        ASSERT_NE(xml->getChildByName("dict"), nullptr);
        EXPECT_EQ(xml->getChildByName("dict")->getNumChildElements(), 0);
    }
}

TEST(SxPropertySetXml, EveryValueIsWrittenAsAStringInKeyOrder)
{
    SxPropertySet set;
    set.setInt("count", 3);
    set.setFloat("ratio", 0.5f);
    set.setString("name", "n");

    const auto xml = set.toPlistXml();
    const auto* dict = xml->getChildByName("dict");
    // Three pairs make six children. This check is fatal because the loop below uses each child
    // without testing for null.
    ASSERT_EQ(dict->getNumChildElements(), 6);
    const char* expected[][2] = { { "key", "count" }, { "string", "3" }, { "key", "ratio" },
                                  { "string", "0.5" }, { "key", "name" }, { "string", "n" } };
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(dict->getChildElement(i)->getTagName(), expected[i][0]);
        EXPECT_EQ(dict->getChildElement(i)->getAllSubText(), expected[i][1]);
    }
}

TEST(SxPropertySetXml, NestedSetIsStoredAsOneLineDocument)
{
    SxPropertySet child;
    child.setString("k", "v");
    SxPropertySet parent;
    parent.setPropertySetValue("nested", child);

    // The exact text is pinned: a single space separates the declaration from the root and there
    // are no line breaks.
    EXPECT_EQ(parent.getValue("nested"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <plist><dict><key>k</key><string>v</string></dict></plist>");
    EXPECT_EQ(parent.getPropertySetValue("nested").getValue("k"), "v");
}

TEST(SxPropertySetXml, NestedSetIsEmptyWhenAbsentOrUnparseable)
{
    SxPropertySet set;
    set.setString("text", "not xml at all");
    set.setString("cut", "<plist><dict><key>a</key>");
    set.setString("empty", "");

    // 200000 open tags that are never closed: a parser that recursed for each level without a
    // limit could run out of stack here.
    std::string deep;
    for (int i = 0; i < 200000; ++i)
        deep += "<a>";
    set.setString("deep", juce::String(deep));

    // A value that cannot be read as a set gives an empty one, exactly like a key that is absent.
    for (const auto* key : { "absent", "text", "cut", "empty", "deep" })
        EXPECT_EQ(set.getPropertySetValue(key).getAllProperties().size(), 0) << key;
}

TEST(SxPropertySetXml, SpecialTextRoundTripsThroughANestedValue)
{
    // These texts hold what an XML writer or reader might change: markup characters, an entity
    // that is already escaped, the CDATA end mark, outer spaces, a line break, non-ASCII letters
    // and a complete document like the one a nested set is stored as.
    const juce::String texts[] = {
        "<tag> & \"quotes\" and 'apostrophes'",
        "&amp; stays literal",
        "]]> and <![CDATA[ x ]]>",
        " padded ",
        "line one\nline two",
        juce::String::fromUTF8("\xc3\xa9t\xc3\xa9"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <plist><dict/></plist>",
    };

    for (const auto& text : texts)
    {
        SxPropertySet child;
        child.setString("value", text);
        // The same text also goes into a key, so escaping has to work for key elements as well as
        // for values.
        child.setString(text.isEmpty() ? "k" : "key " + text, "as key");

        SxPropertySet parent;
        parent.setPropertySetValue("nested", child);
        const auto back = parent.getPropertySetValue("nested");
        EXPECT_EQ(back.getValue("value"), text) << text;
        EXPECT_EQ(back.getValue("key " + text), "as key") << text;
    }
}

TEST(SxPropertySetXml, ReadsAnyValueElementAsText)
{
    auto set = readXmlText("<plist><dict><key>a</key><integer>5</integer><key>b</key><true/></dict></plist>");
    EXPECT_EQ(set.getValue("a"), "5");
    // The element has no text, so the key exists with an empty value, and the getter returns that
    // instead of its default.
    EXPECT_TRUE(set.containsKey("b"));
    EXPECT_EQ(set.getValue("b", "default"), "");
}

TEST(SxPropertySetXml, ReadingEdgeCases)
{
    struct Case { const char* name; const char* xml; juce::StringArray keys; juce::StringArray values; };
    // Keys and values are listed in stored order. A last key without a partner gets an empty
    // value, and the names of the root and its first child do not matter. A repeated key takes the
    // later value but keeps its first position, so a, b, a with 1, 2, 3 reads as a = 3, b = 2.
    // Line breaks and indentation do not count as elements, or they would upset the pairing.
    const Case cases[] = {
        { "last key without partner", "<plist><dict><key>a</key><string>1</string><key>lonely</key></dict></plist>",
          { "a", "lonely" }, { "1", "" } },
        { "first child of any name", "<root><other><key>a</key><real>1.5</real></other></root>", { "a" }, { "1.5" } },
        { "text of descendants", "<plist><dict><key>a</key><string>x<b>y</b>z</string></dict></plist>", { "a" }, { "xyz" } },
        { "repeated key keeps its place",
          "<plist><dict><key>a</key><string>1</string><key>b</key><string>2</string><key>a</key><string>3</string></dict></plist>",
          { "a", "b" }, { "3", "2" } },
        { "no child", "<plist/>", {}, {} },
        { "empty dict", "<plist><dict/></plist>", {}, {} },
        { "indented file", "<plist>\n  <dict>\n    <key>a</key>\n    <string>1</string>\n  </dict>\n</plist>", { "a" }, { "1" } },
    };

    for (const auto& c : cases)
    {
        auto set = readXmlText(c.xml);
        EXPECT_EQ(set.getAllProperties().getAllKeys(), c.keys) << c.name;
        EXPECT_EQ(set.getAllProperties().getAllValues(), c.values) << c.name;
    }
}

TEST(SxPropertySetXml, ReadingReplacesThePairsButKeepsTheImages)
{
    auto* image = newImage(1, 1, 1);
    SxPropertySet set;
    set.setString("old", "1");
    set.addImage(image, "kept");

    const auto xml = juce::parseXML("<plist><dict><key>new</key><string>2</string></dict></plist>");
    // The old pairs are dropped, not merged, while the image list is left alone because this XML
    // has no image keys.
    set.fromPlistXml(*xml);

    EXPECT_EQ(set.getAllProperties().getAllKeys(), juce::StringArray({ "new" }));
    EXPECT_EQ(set.getImageByPath("kept"), image);
    // Gives back only the test's reference; the set holds its own until it goes out of scope.
    image->release();
}

// Images folded into keys ------------------------------------------------------

TEST(SxPropertySetXml, ImagesAreWrittenAfterTheExistingKeysAndTheSetIsUnchanged)
{
    auto* x = newImage(3, 2, 10);
    auto* y = newImage(1, 4, 20);
    auto* m = newMask(2, 2, 30);

    SxPropertySet set;
    set.setString("first", "1");
    set.addImage(x, "x");
    set.addImage(y, "y");
    set.addAlphaImage(m, "m");

    const auto xml = set.toPlistXml();
    // The set's own keys come first, then the block for the images, then the block for the alpha
    // images. Within a block the count leads, followed by data and path for each index.
    EXPECT_EQ(dictKeys(*xml), juce::StringArray({ "first", "propertyImageCount", "propertyImage0_data", "propertyPath0",
                                                  "propertyImage1_data", "propertyPath1", "propertyAlphaImageCount",
                                                  "propertyAlphaImage0_data", "propertyAlphaPath0" }));
    EXPECT_EQ(dictValue(*xml, "propertyImageCount"), "2");
    EXPECT_EQ(dictValue(*xml, "propertyPath0"), "x");
    EXPECT_EQ(dictValue(*xml, "propertyPath1"), "y");
    EXPECT_EQ(dictValue(*xml, "propertyAlphaImageCount"), "1");
    EXPECT_EQ(dictValue(*xml, "propertyAlphaPath0"), "m");

    // The image keys exist only in the XML. The set gains no pairs, and the count of 2 is still
    // the test plus the set.
    EXPECT_EQ(set.getAllProperties().getAllKeys(), juce::StringArray({ "first" }));
    EXPECT_EQ(set.getNumImages(), 2);
    EXPECT_EQ(x->getReferenceCount(), 2);

    SxPropertySet read;
    read.fromPlistXml(*xml);
    // Reading turns the data and path keys into images and removes them from the pairs, but the
    // two counts stay behind as ordinary values.
    EXPECT_EQ(read.getAllProperties().getAllKeys(),
              juce::StringArray({ "first", "propertyImageCount", "propertyAlphaImageCount" }));
    ASSERT_EQ(read.getNumImages(), 2);
    EXPECT_EQ(read.getImagePath(0), "x");
    EXPECT_EQ(read.getImagePath(1), "y");
    EXPECT_TRUE(read.getImageByPath("x")->isEqualTo(*x));
    EXPECT_TRUE(read.getImageByPath("y")->isEqualTo(*y));
    // The decoded image is a new object owned by the set alone, hence a count of 1.
    EXPECT_EQ(read.getImageByPath("x")->getReferenceCount(), 1);
    ASSERT_EQ(read.getNumAlphaImages(), 1);
    EXPECT_TRUE(sameMask(*read.getAlphaImageByPath("m"), *m));

    x->release();
    y->release();
    m->release();
}

TEST(SxPropertySetXml, ImagesRoundTripThroughANestedValue)
{
    auto* x = newImage(5, 3, 99);
    SxPropertySet child;
    child.addImage(x, "photo");
    SxPropertySet parent;
    parent.setPropertySetValue("layer", child);

    const auto back = parent.getPropertySetValue("layer");
    // The image has passed through two layers here: encoded as a value in the child's document,
    // and that document stored as text in the parent.
    ASSERT_NE(back.getImageByPath("photo"), nullptr);
    EXPECT_TRUE(back.getImageByPath("photo")->isEqualTo(*x));
    x->release();
}

namespace
{
    // XML of a set whose image keys were written by hand: count, then for each
    // entry its data (or the given text) and its path.
    struct ImageEntry { juce::String path; juce::String dataOverride; };

    std::unique_ptr<juce::XmlElement> xmlWithImageKeys(const juce::String& count, const std::vector<ImageEntry>& entries,
                                                       bool alpha)
    {
        const juce::String countKey = alpha ? "propertyAlphaImageCount" : "propertyImageCount";
        const juce::String prefix = alpha ? "propertyAlphaImage" : "propertyImage";
        const juce::String pathPrefix = alpha ? "propertyAlphaPath" : "propertyPath";

        // The keys go into a plain set without images, so toPlistXml writes them as they are and
        // adds no image keys of its own.
        SxPropertySet keys;
        keys.setString(countKey, count);
        for (size_t i = 0; i < entries.size(); ++i)
        {
            const auto index = juce::String((int) i);
            if (alpha)
            {
                SxImageAlphaByte mask(2, 1);
                // Each entry starts with valid data from a real 2 by 1 image; a non-empty override
                // then replaces just that text, so the entry differs from a good one in a single
                // key.
                mask.saveToPropertySet(keys, prefix + index);
            }
            else
            {
                SxImageRgbaBytes image(2, 1);
                image.saveToPropertySet(keys, prefix + index);
            }
            if (entries[i].dataOverride.isNotEmpty())
                keys.setString(prefix + index + "_data", entries[i].dataOverride);
            keys.setString(pathPrefix + index, entries[i].path);
        }
        return keys.toPlistXml();
    }
}

TEST(SxPropertySetXml, ImageListsSkipDuplicatePathsUndecodableDataAndHostileCounts)
{
    struct Case
    {
        const char* name;
        juce::String count;
        std::vector<ImageEntry> entries;
        juce::StringArray expectedPaths;
    };
    // The first image with a path wins, and an entry that cannot be decoded is left out without
    // ending the list, so "good" at index 1 is still read. The count is only an upper bound:
    // 2147483647 with one entry gives one image, 1 with two entries gives the first, and a
    // negative count gives none.
    const Case cases[] = {
        { "two images with one path", "2", { { "x", {} }, { "x", {} } }, { "x" } },
        { "undecodable data", "2", { { "bad", "12.garbage" }, { "good", {} } }, { "good" } },
        { "not memory-block text", "1", { { "bad", "plain words" } }, {} },
        { "hostile count", "2147483647", { { "only", {} } }, { "only" } },
        { "negative count", "-3", { { "ignored", {} } }, {} },
        { "count below the entries", "1", { { "first", {} }, { "second", {} } }, { "first" } },
    };

    for (const bool alpha : { false, true })
    {
        for (const auto& c : cases)
        {
            SxPropertySet set;
            set.fromPlistXml(*xmlWithImageKeys(c.count, c.entries, alpha));

            juce::StringArray paths;
            const int n = alpha ? set.getNumAlphaImages() : set.getNumImages();
            for (int i = 0; i < n; ++i)
            {
                paths.add(alpha ? set.getAlphaImagePath(i) : set.getImagePath(i));
                // A skipped entry must not leave a null slot in the list. The casts give both
                // branches one pointer type.
                EXPECT_NE(alpha ? (void*) set.getAlphaImage(i) : (void*) set.getImage(i), nullptr);
            }
            EXPECT_EQ(paths, c.expectedPaths) << c.name << (alpha ? " (alpha)" : "");
        }
    }
}
