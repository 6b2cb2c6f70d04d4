/*
 * Decodes the plug-in's embedded resource tables and compares them field by field with the
 * expected values. A forward-only reader consumes a table in its stored order, so the sequence of
 * reads in a test is itself the layout being checked, and one wrong width shifts everything after
 * it. The property list is first split into keys and raw data, which helpers working at fixed
 * offsets then decode. Reading must end exactly at the table's last byte.
 */
#include "PluginResources.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
    // Reads a resource back the way a host does: little-endian integers and
    // byte-reversed four-character codes.
    class ResourceReader
    {
    public:
        // Keeps only a pointer to the table's bytes, which must stay valid as long as the reader
        // is used.
        explicit ResourceReader(ResourceTable table) : bytes(table.bytes), size(table.size) {}

        bool atEnd() const { return offset >= size; }
        size_t position() const { return offset; }

        int32_t int16()
        {
            need(2);
            // The cast to int16_t restores the sign: the bytes FF FF give -1, not 65535.
            const int32_t value = int16_t(bytes[offset] | bytes[offset + 1] << 8);
            offset += 2;
            return value;
        }

        int64_t int32()
        {
            need(4);
            // Each byte is widened to unsigned before the shift, because a byte of 0x80 or more
            // moved up by 24 would not fit a signed int.
            const uint32_t value = uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8
                                 | uint32_t(bytes[offset + 2]) << 16 | uint32_t(bytes[offset + 3]) << 24;
            offset += 4;
            return int32_t(value);
        }

        std::string code()
        {
            need(4);
            // The stored bytes "MIB8" come back as "8BIM".
            const std::string text { char(bytes[offset + 3]), char(bytes[offset + 2]), char(bytes[offset + 1]),
                                     char(bytes[offset]) };
            offset += 4;
            return text;
        }

        std::vector<uint8_t> take(size_t count)
        {
            need(count);
            std::vector<uint8_t> taken(bytes + offset, bytes + offset + count);
            offset += count;
            return taken;
        }

        std::string evenPascalString()
        {
            const size_t length = take(1)[0];
            const auto text = take(length);
            // The padding depends on the offset in the table, not on the string's length alone.
            // "Korvalin" starting at offset 10 takes 1 + 8 bytes up to 19, and one more byte
            // brings the offset to 20. An empty string at an even offset takes two bytes.
            if (offset % 2 != 0)
                take(1);
            return std::string(text.begin(), text.end());
        }

    private:
        // Called before each access, so a short table ends the test with an exception instead of a
        // read past its end. A read that ends exactly at the size is allowed.
        void need(size_t count) const
        {
            if (offset + count > size)
                throw std::out_of_range("resource ends early");
        }

        const uint8_t* bytes;
        size_t size;
        size_t offset = 0;
    };

    struct Property
    {
        std::string vendor;
        std::vector<uint8_t> data;
    };

    // Returns the properties in stored order and keeps repeated keys; version and count go back
    // through the references. The expectations in here do not stop the reading, they only mark the
    // calling test as failed.
    std::vector<std::pair<std::string, Property>> readPropertyList(int64_t& version, int32_t& count)
    {
        ResourceReader reader(PluginResources::propertyList());
        EXPECT_EQ(reader.int16(), 1);
        version = reader.int32();
        count = int32_t(reader.int32());
        std::vector<std::pair<std::string, Property>> properties;
        for (int32_t i = 0; i < count; ++i)
        {
            Property property;
            property.vendor = reader.code();
            const std::string key = reader.code();
            EXPECT_EQ(reader.int32(), 0) << key;
            const auto length = reader.int32();
            // The length includes padding up to a multiple of four, so the data can be longer than
            // the text in it. "Korvalin" with its length byte is 9 bytes and would be stored as
            // 12.
            EXPECT_EQ(length % 4, 0) << key;
            property.data = reader.take(size_t(length));
            properties.emplace_back(key, property);
        }
        EXPECT_TRUE(reader.atEnd());
        return properties;
    }

    // The first byte gives the number of characters, so padding after the text is left out. The
    // data must not be empty.
    std::string pascalText(const std::vector<uint8_t>& data) { return std::string(data.begin() + 1, data.begin() + 1 + data[0]); }
    std::string cText(const std::vector<uint8_t>& data, size_t from = 0)
    {
        // Stops at the first NUL, so there must be one at or after the starting offset.
        return std::string(reinterpret_cast<const char*>(data.data() + from));
    }

    // Does no range check: four bytes must be present from the given offset on.
    int64_t int32At(const std::vector<uint8_t>& data, size_t at)
    {
        return int32_t(uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16
                       | uint32_t(data[at + 3]) << 24);
    }

    std::string codeAt(const std::vector<uint8_t>& data, size_t at)
    {
        return { char(data[at + 3]), char(data[at + 2]), char(data[at + 1]), char(data[at]) };
    }

    bool isGuid(const std::string& text)
    {
        if (text.size() != 36)
            return false;
        for (size_t i = 0; i < text.size(); ++i)
        {
            // Groups of 8, 4, 4, 4 and 12 digits put the dashes at 8, 13, 18 and 23, and 32 digits
            // with 4 dashes make the 36 characters.
            const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
            // isxdigit is undefined for negative values, which a plain char can hold, hence the
            // cast.
            if (dash ? text[i] != '-' : ! std::isxdigit(static_cast<unsigned char>(text[i])))
                return false;
        }
        return true;
    }
}

TEST(PluginResources, PropertyListHeaderAndVendor)
{
    // Starting values that differ from the expected ones, so that a result left unset would show.
    int64_t version = -1;
    int32_t count = -1;
    const auto properties = readPropertyList(version, count);
    EXPECT_EQ(version, 0);
    EXPECT_EQ(count, 11);
    ASSERT_EQ(properties.size(), 11u);
    for (const auto& [key, property] : properties)
        EXPECT_EQ(property.vendor, "8BIM") << key;
    // The header takes 2 + 4 + 4 bytes, so the first vendor code starts at offset 10. Looking at
    // the raw bytes checks the reversed order without relying on the reader, which undoes it.
    const uint8_t* raw = PluginResources::propertyList().bytes;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw + 10), 4), "MIB8");
}

TEST(PluginResources, PropertyListValues)
{
    int64_t version = 0;
    int32_t count = 0;
    std::map<std::string, std::vector<uint8_t>> byKey;
    for (const auto& [key, property] : readPropertyList(version, count))
        byKey[key] = property.data;
    // A repeated key would overwrite the earlier one in the map, so eleven entries here also mean
    // eleven different keys.
    ASSERT_EQ(byKey.size(), 11u);

    EXPECT_EQ(codeAt(byKey["kind"], 0), "8BFM");
    EXPECT_EQ(pascalText(byKey["name"]), "Tessaryn Art...");
    EXPECT_EQ(pascalText(byKey["catg"]), "Korvalin");
    // The upper 16 bits hold 4 and the lower 16 hold 0.
    EXPECT_EQ(int32At(byKey["vers"], 0), int64_t(4) << 16);
    EXPECT_EQ(cText(byKey["8664"]), "PluginMain");
    EXPECT_EQ(byKey["mode"], (std::vector<uint8_t> { 0x50, 0, 0, 0 }));
    EXPECT_EQ(cText(byKey["enbl"]), "in (PSHOP_ImageMode, RGBMode, GrayScaleMode, RGB48Mode, Gray16Mode)");
    EXPECT_EQ(int32At(byKey["ms32"], 0), 2000000);
    EXPECT_EQ(int32At(byKey["ms32"], 4), 2000000);
    // The value comes back sign-extended to 64 bits; the cast to uint32_t brings back the stored
    // 32 bits before the top one is tested.
    EXPECT_NE(uint32_t(int32At(byKey["flly"], 0)) & 0x80000000u, 0u);

    // Seven groups of four bytes, which differ only in their third byte.
    const std::vector<uint8_t> expectedCases = { 1, 1, 0x06, 0, 1, 1, 0x0E, 0, 1, 1, 0x0E, 0, 1, 1, 0x06, 0,
                                                 1, 1, 0x0E, 0, 1, 1, 0x06, 0, 1, 1, 0x0E, 0 };
    EXPECT_EQ(byKey["fici"], expectedCases);

    const auto& terminology = byKey["hstm"];
    EXPECT_EQ(int32At(terminology, 0), 0);
    EXPECT_EQ(codeAt(terminology, 4), "Korv");
    EXPECT_EQ(codeAt(terminology, 8), "Korv");
    EXPECT_EQ(int16_t(terminology[12] | terminology[13] << 8), 16000);
    // The fields before the text take 4 + 4 + 4 + 2 bytes, so it starts at offset 14 and runs to
    // its NUL.
    const std::string guid = cText(terminology, 14);
    EXPECT_TRUE(isGuid(guid)) << guid;
    EXPECT_EQ(guid, PluginResources::terminologyGuid);
}

TEST(PluginResources, TerminologyHoldsTheOneSuiteAndEvent)
{
    ResourceReader reader(PluginResources::terminology());
    EXPECT_EQ(reader.int16(), 1);
    EXPECT_EQ(reader.take(2), (std::vector<uint8_t> { 1, 0 }));
    EXPECT_EQ(reader.int16(), 0); // language
    EXPECT_EQ(reader.int16(), 0); // script
    // The counts are asserted rather than expected: with another number of entries, the reads that
    // follow would land on the wrong fields.
    ASSERT_EQ(reader.int16(), 1);
    EXPECT_EQ(reader.evenPascalString(), "Korvalin");
    EXPECT_EQ(reader.evenPascalString(), "Tessaryn");
    EXPECT_EQ(reader.code(), "Korv");
    EXPECT_EQ(reader.int16(), 1); // level
    EXPECT_EQ(reader.int16(), 1); // version
    ASSERT_EQ(reader.int16(), 1);
    EXPECT_EQ(reader.evenPascalString(), "Tessaryn Art");
    EXPECT_EQ(reader.evenPascalString(), "Tessaryn");
    EXPECT_EQ(reader.code(), "Korv");
    EXPECT_EQ(reader.code(), "Korv");
    EXPECT_EQ(reader.code(), "null");
    EXPECT_EQ(reader.evenPascalString(), "");
    EXPECT_EQ(reader.int16(), 0);
    EXPECT_EQ(reader.code(), "#ImR");
    EXPECT_EQ(reader.evenPascalString(), "");
    EXPECT_EQ(reader.take(2), (std::vector<uint8_t> { 0xB0, 0x00 }));
    // Four counts of zero, each with nothing behind it, must close the table; the words only tell
    // which one failed.
    for (const char* none : { "parameters", "classes", "comparison operators", "enumerations" })
        EXPECT_EQ(reader.int16(), 0) << none;
    EXPECT_TRUE(reader.atEnd());
}

TEST(PluginResources, VersionTextsAndDialogTable)
{
    const ResourceTable version = PluginResources::versionInfo();
    std::vector<std::string> texts;
    // The texts lie back to back, each with its NUL. "ProductName" has 11 characters, so the next
    // text starts at offset 12. The step uses the text just added, and the table has to end with a
    // NUL for the last one to stop.
    for (size_t at = 0; at < version.size; at += texts.back().size() + 1)
        texts.emplace_back(reinterpret_cast<const char*>(version.bytes + at));
    EXPECT_EQ(texts, (std::vector<std::string> { "ProductName", "Tessaryn Plugin", "OriginalFilename",
                                                 "Tessaryn Plugin.8bf" }));

    const auto& items = PluginDialogTemplate::items;
    // Must hold before the items are indexed up to 2 below.
    ASSERT_EQ(std::size(items), 3u);
    EXPECT_STREQ(items[0].text, "Tessaryn Plugin");
    EXPECT_EQ(items[1].id, 2);
    EXPECT_STREQ(items[1].text, "&Cancel");
    EXPECT_EQ(items[2].id, 50);
}
