/*
 * Writes small resource archives, reads them back through the archive functions and compares
 * names, bytes, option values and decoded images. The fixture gives the frame a product name of
 * its own, which decides the archive's path, and each test builds its bytes with SxArchiveWriter.
 * The loaded index is state shared by the whole process, so it has to be reloaded whenever the
 * file or the frame changes. The last two tests leave the fixture aside and read the real archive
 * beside the test program.
 */
#include "app/GenericAppComponent.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxResourceArchive.h"
#include "core/SxResourceArchiveMask.h"
#include "resources/archive/SxArchiveWriter.h"
#include "tests/support/TestFrame.h"


#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

namespace
{
// A frame under a product name of the test's own, so that the archive it
// reads ("<name>.bin" beside the test program) is one the test writes.
class ArchiveTestFrame : public GenericAppComponent
{
public:
    // The process id keeps test programs that run at the same time from overwriting each other's
    // archive.
    ArchiveTestFrame() { profile.productName = "SxArchiveTest-" + juce::String((int) getpid()); }
};

// Copies exactly the characters of the string, zero bytes included, and adds no terminator.
std::vector<uint8_t> textBytes(const std::string& text)
{
    return { text.begin(), text.end() };
}

// The two marked pixels give the values expected from the alpha mask later on. They agree with the
// channel mean rounded down: (10 + 10 + 11) / 3 gives 10 and (200 + 100 + 0) / 3 gives 100, where
// a weighted luminance would give about 118 for the second.
std::vector<uint8_t> smallPng()
{
    juce::Image image(juce::Image::RGB, 3, 2, true);
    image.setPixelAt(0, 0, juce::Colour::fromRGB(10, 10, 11));
    image.setPixelAt(2, 1, juce::Colour::fromRGB(200, 100, 0));
    juce::MemoryOutputStream output;
    juce::PNGImageFormat().writeImageToStream(image, output);
    auto* data = static_cast<const uint8_t*>(output.getData());
    return { data, data + output.getDataSize() };
}

SxArchiveGroupSource itemGroup(const std::string& name, std::vector<SxArchiveItemSource> items)
{
    SxArchiveGroupSource group;
    group.name = name;
    group.items = std::move(items);
    return group;
}

// The text goes into the archive as the group's content, in place of a list of items. The option
// tests store key and value text this way, and archiveWithItem uses it to plant a handwritten item
// list.
SxArchiveGroupSource optionGroup(const std::string& name, const std::string& text)
{
    SxArchiveGroupSource group;
    group.name = name;
    group.isOptionGroup = true;
    group.optionText = text;
    return group;
}

// Passing found lets a caller tell a missing item from an empty one, as both return an empty
// string. A missing item must leave data null and size 0.
juce::String readItem(const juce::String& group, const juce::String& item, bool* found = nullptr)
{
    char* data = nullptr;
    int size = 0;
    readResourceArchiveItem(group, item, data, size);
    if (found != nullptr)
        *found = data != nullptr;
    if (data == nullptr)
    {
        EXPECT_EQ(size, 0);
        return {};
    }
    // The size bounds the text, so the data needs no terminator. The buffer belongs to the caller
    // and came from new[], hence delete[].
    juce::String text = juce::String::fromUTF8(data, size);
    delete[] data;
    return text;
}

class ResourceArchiveTest : public ::testing::Test
{
protected:
    // The frame already exists here, so the path carries its product name. Reloading after the
    // delete clears whatever index an earlier test left behind.
    void SetUp() override { archiveFile = getResourceArchiveFile(); archiveFile.deleteFile(); loadResourceArchiveIndex(); }
    // Reloading without the file keeps this test's groups from staying visible to the next one.
    void TearDown() override { archiveFile.deleteFile(); loadResourceArchiveIndex(); }

    void writeArchive(const std::vector<uint8_t>& bytes)
    {
        // An ASSERT in a helper leaves only the helper. If the write fails, the index is not
        // reloaded and the calling test carries on, already marked as failed.
        ASSERT_TRUE(SxArchiveWriter::writeFile(archiveFile.getFullPathName().toStdString(), bytes));
        loadResourceArchiveIndex();
    }

    void writeGroups(const std::vector<SxArchiveGroupSource>& groups, int version = sxResourceArchiveVersion)
    {
        writeArchive(SxArchiveWriter::build(groups, version));
    }

    ArchiveTestFrame frame;
    juce::File archiveFile;
};
} // namespace

TEST_F(ResourceArchiveTest, MissingArchiveFindsNothingAndLoadsAgainOnTheNextCall)
{
    ASSERT_FALSE(archiveFile.exists());
    EXPECT_TRUE(listResourceArchiveGroup("tex", true)->isEmpty());
    EXPECT_EQ(getResourceArchiveGroupCount("tex"), 0);
    // Starts as true so that the check below proves the lookup cleared it.
    bool found = true;
    readItem("tex", "a", &found);
    EXPECT_FALSE(found);
    EXPECT_EQ(getArchiveOptionValue("tex", "size"), "");
    EXPECT_FALSE(loadResourceArchiveImage("tex", "a").isValid());
    EXPECT_EQ(loadResourceArchiveRgbaImage("tex", "a"), nullptr);

    // Written now, without reloading by hand: the next lookup finds it.
    ASSERT_TRUE(SxArchiveWriter::writeFile(archiveFile.getFullPathName().toStdString(),
                                           SxArchiveWriter::build({ itemGroup("tex", { { "a", textBytes("A") } }) })));
    EXPECT_EQ(getResourceArchiveGroupCount("tex"), 1);
    EXPECT_EQ(readItem("tex", "a"), "A");
}

TEST_F(ResourceArchiveTest, ItemsMatchByStoredAndShortName)
{
    // A short name is the stored name without its folder and extension. In "dir.v2\\plain" the dot
    // belongs to the folder, so cutting at the last dot before removing the folder would lose
    // "plain".
    writeGroups({ itemGroup("tex", { { "Canvas 1.jpg", textBytes("one") }, { "tex\\Canvas 2.jpg", textBytes("two") },
                                     { "dir.v2\\plain", textBytes("three") } }) });

    struct Case { const char* wanted; const char* expected; };
    // Matching is by whole name and exact case: "canvas 1" and the bare prefix "Canvas" find
    // nothing, which readItem reports as empty text.
    for (const auto& c : { Case { "Canvas 1.jpg", "one" }, Case { "Canvas 1", "one" }, Case { "tex\\Canvas 2.jpg", "two" },
                           Case { "Canvas 2", "two" }, Case { "plain", "three" }, Case { "canvas 1", "" }, Case { "Canvas", "" } })
        EXPECT_EQ(readItem("tex", c.wanted), c.expected) << c.wanted;

    EXPECT_EQ(*listResourceArchiveGroup("tex", false), juce::StringArray({ "Canvas 1", "Canvas 2", "plain" }));
    EXPECT_EQ(*listResourceArchiveGroup("tex", true), juce::StringArray({ "Canvas 1.jpg", "tex\\Canvas 2.jpg", "dir.v2\\plain" }));
    EXPECT_EQ(readItem("Tex", "Canvas 1"), "") << "group names are case-sensitive";
}

TEST_F(ResourceArchiveTest, VersionDecidesWhetherTheMaskIsUndone)
{
    // The length is given because the first byte is zero; without it the string would end up
    // empty.
    const std::string payload("\x00\x01\x5A\xFFtext", 8);
    std::vector<uint8_t> masked;
    // The payload with the mask already applied. Stored under version 0 it must come back
    // unchanged; a reader that undid the mask there would return the payload instead.
    for (char c : payload)
        masked.push_back((uint8_t) ((uint8_t) c ^ sxResourceArchiveMask));

    writeGroups({ itemGroup("g", { { "item", textBytes(payload) } }) }, 1);
    juce::MemoryBlock block;
    appendResourceArchiveItem("g", "item", block);
    EXPECT_EQ(block, juce::MemoryBlock(payload.data(), payload.size()));

    // Version 0 hands the stored bytes out as they are.
    auto stored = SxArchiveWriter::build({ itemGroup("g", { { "item", masked } }) }, 0);
    writeArchive(stored);
    // Reading appends to the block, so bytes from the earlier read must be cleared first.
    block.reset();
    appendResourceArchiveItem("g", "item", block);
    EXPECT_EQ(block, juce::MemoryBlock(masked.data(), masked.size()));

    block.reset();
    appendResourceArchiveItem("g", "missing", block);
    EXPECT_EQ(block.getSize(), 0u);
}

TEST_F(ResourceArchiveTest, GroupsOfOneNameAreAllListedButOnlyTheFirstCounted)
{
    writeGroups({ itemGroup("tex", { { "a", textBytes("1") }, { "b", textBytes("2") } }), itemGroup("other", { { "x", textBytes("x") } }),
                  itemGroup("tex", { { "c", textBytes("3") } }) });

    EXPECT_EQ(*listResourceArchiveGroup("tex", true), juce::StringArray({ "a", "b", "c" }));
    // The two "tex" groups hold three items between them, but the count stops at the first group's
    // two. Listing and reading go on to the second group, which is why "c" is found.
    EXPECT_EQ(getResourceArchiveGroupCount("tex"), 2);
    EXPECT_EQ(readItem("tex", "c"), "3");
    EXPECT_EQ(getResourceArchiveGroupCount("binaryFileVersion"), 0);
}

TEST_F(ResourceArchiveTest, OptionValuesFollowTheirKeyToken)
{
    // Groups are stored with the suffix "_optionData" and asked for without it. A value is the
    // token after its key, and a quoted phrase is one token that keeps its quotes. The double
    // space in "gap" makes that next token empty, and "b" is found only by going on to the second
    // "split" group.
    writeGroups({ optionGroup("paper_optionData", "size 12 name \"two words\" last"),
                  optionGroup("gap_optionData", "size  12"), optionGroup("split_optionData", "a 1"),
                  optionGroup("split_optionData", "b 2") });

    struct Case { const char* group; const char* key; const char* expected; };
    for (const auto& c : { Case { "paper", "size", "12" }, Case { "paper", "name", "\"two words\"" }, Case { "paper", "last", "" },
                           Case { "paper", "absent", "" }, Case { "gap", "size", "" }, Case { "split", "b", "2" },
                           Case { "nogroup", "size", "" } })
        EXPECT_EQ(getArchiveOptionValue(c.group, c.key), c.expected) << c.group << " " << c.key;
}

TEST_F(ResourceArchiveTest, ImageItemsDecodeIntoRastersAndMasks)
{
    writeGroups({ itemGroup("img", { { "dot.png", smallPng() }, { "junk.png", textBytes("not an image") } }) });

    const auto image = loadResourceArchiveImage("img", "dot");
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.getWidth(), 3);
    // The bytes of "junk" are present in the archive, so this failure comes from decoding and not
    // from the lookup.
    EXPECT_FALSE(loadResourceArchiveImage("img", "junk").isValid());
    EXPECT_EQ(loadResourceArchiveRgbaImage("img", "junk"), nullptr);

    auto* raster = loadResourceArchiveRgbaImage("img", "dot.png");
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(raster->width, 3);
    EXPECT_EQ(raster->height, 2);
    // Each uncached load hands over an object that the caller must release.
    raster->release();

    auto* mask = loadResourceArchiveAlphaImage("img", "dot");
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->width, 3);
    EXPECT_EQ(mask->getValue(0, 0), 10);
    EXPECT_EQ(mask->getValue(2, 1), 100);
    mask->release();

    auto* cached = loadCachedArchiveImage("img", "dot");
    ASSERT_NE(cached, nullptr);
    // The same pointer comes back, so the cache keeps the object and the test does not release it.
    EXPECT_EQ(loadCachedArchiveImage("img", "dot"), cached);
    auto* cachedMask = loadCachedArchiveAlphaImage("img", "dot");
    ASSERT_NE(cachedMask, nullptr);
    EXPECT_EQ(loadCachedArchiveAlphaImage("img", "dot"), cachedMask);
    EXPECT_EQ(loadCachedArchiveImage("img", "junk"), nullptr);
}

namespace
{
// Writes four bytes, lowest first, over existing ones, so at + 4 must not pass the end. The
// unsigned cast gives negative values a defined pattern: -8 becomes F8 FF FF FF.
void putInt(std::vector<uint8_t>& bytes, size_t at, int32_t value)
{
    for (int b = 0; b < 4; ++b)
        bytes[at + (size_t) b] = (uint8_t) ((uint32_t) value >> (8 * b));
}

// The reverse of putInt. It builds the value unsigned, so shifting the top byte up by 24 cannot
// overflow a signed integer.
int32_t getInt(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t value = 0;
    for (int b = 0; b < 4; ++b)
        value |= (uint32_t) bytes[at + (size_t) b] << (8 * b);
    return (int32_t) value;
}

// Plants a handwritten item list with one item "a" in group "g", so that location and size can
// hold values that do not match the data.
std::vector<uint8_t> archiveWithItem(int location, int size)
{
    std::string xml = "<plist><dict><key>Count</key><string>1</string><key>Name0</key><string>a</string>"
                      "<key>Location0</key><string>" + std::to_string(location) + "</string><key>Size0</key><string>"
                      + std::to_string(size) + "</string></dict></plist>";
    return SxArchiveWriter::build({ optionGroup("g", xml) });
}
} // namespace

TEST_F(ResourceArchiveTest, MalformedArchivesGiveEmptyResults)
{
    const auto good = SxArchiveWriter::build({ itemGroup("g", { { "a", textBytes("abcd") } }) });
    // The first four bytes of an archive give the position of its index. The index begins with its
    // length, followed by the number of pairs, which is what the patches below overwrite.
    const auto indexOffset = (size_t) getInt(good, 0);

    struct Case { const char* what; std::function<std::vector<uint8_t>()> make; };
    // Each case changes a fresh copy of the good archive, so the damage does not add up from one
    // case to the next.
    const std::vector<Case> cases {
        { "empty file", [] { return std::vector<uint8_t>(); } },
        { "negative index offset", [&] { auto b = good; putInt(b, 0, -8); return b; } },
        { "index offset past the end", [&] { auto b = good; putInt(b, 0, (int32_t) b.size() + 10); return b; } },
        { "index length past the end", [&] { auto b = good; putInt(b, indexOffset, 1 << 30); return b; } },
        { "negative index length", [&] { auto b = good; putInt(b, indexOffset, -1); return b; } },
        { "truncated index", [&] { auto b = good; b.resize(b.size() - 20); return b; } },
        { "huge pair count", [&] { auto b = good; putInt(b, indexOffset + 4, 0x7fffffff); return b; } },
        { "negative item location", [] { return archiveWithItem(-4, 4); } },
        { "item past the end", [] { return archiveWithItem(2, 100000); } },
        { "negative item size", [] { return archiveWithItem(4, -1); } },
        { "huge item size", [] { return archiveWithItem(4, 0x7fffffff); } },
    };

    for (const auto& c : cases)
    {
        writeArchive(c.make());
        bool found = true;
        readItem("g", "a", &found);
        EXPECT_FALSE(found) << c.what;
        juce::MemoryBlock block;
        appendResourceArchiveItem("g", "a", block);
        EXPECT_EQ(block.getSize(), 0u) << c.what;
    }

    // A count larger than the keys present is cut to them.
    writeArchive(SxArchiveWriter::build({ optionGroup("g", "<plist><dict><key>Count</key><string>2000000000</string>"
                                                           "<key>Name0</key><string>a</string></dict></plist>") }));
    // The list has two keys, Count and Name0, which is where the limit of 2 comes from despite the
    // claimed two billion.
    EXPECT_LE(getResourceArchiveGroupCount("g"), 2);
    EXPECT_LE(listResourceArchiveGroup("g", true)->size(), 2);
}

TEST(ResourceArchiveBuiltTest, ArchiveBesideTheProgramHoldsEveryManifestItem)
{
    TestFrame frame;
    const auto file = getResourceArchiveFile();
    ASSERT_EQ(file.getFileName(), "Tessaryn Art.bin");
    ASSERT_TRUE(file.existsAsFile()) << file.getFullPathName();
    // The index may still belong to another product name from an earlier test, so it is loaded
    // again for this frame.
    loadResourceArchiveIndex();

    std::ifstream manifest(SX_ARCHIVE_MANIFEST);
    ASSERT_TRUE(manifest.good());
    std::string line;
    int items = 0;
    while (std::getline(manifest, line))
    {
        juce::StringArray fields;
        fields.addTokens(juce::String(line), "|", "");
        fields.trim();
        // An item line has four fields: the word item, the group, the stored name and the file's
        // relative path. Other lines are skipped.
        if (fields.size() != 4 || fields[0] != "item")
            continue;

        juce::MemoryBlock expected;
        const juce::File source = juce::File(SX_ARCHIVE_ITEMS).getChildFile(fields[3]);
        const juce::File drawn = juce::File(SX_ARCHIVE_GENERATED_ITEMS).getChildFile(fields[3]);
        // A file in the items folder is preferred, and the generated one is used only when that is
        // absent.
        ASSERT_TRUE((source.existsAsFile() ? source : drawn).loadFileAsData(expected)) << line;
        juce::MemoryBlock read;
        appendResourceArchiveItem(fields[1], fields[2], read);
        EXPECT_EQ(read, expected) << line;
        EXPECT_TRUE(listResourceArchiveGroup(fields[1], true)->contains(fields[2]));
        ++items;
    }
    // Without this, a manifest with no item lines would pass with nothing compared.
    EXPECT_GT(items, 0);
    EXPECT_EQ(getArchiveOptionValue("Archive", "product"), "\"Tessaryn Art\"");
}

TEST(ResourceArchiveBuiltTest, DrawnCanvasTextureDecodesAsAWovenGreyPattern)
{
    TestFrame frame;
    loadResourceArchiveIndex();
    // The mask belongs to the caller, and the unique_ptr lets it go even when an ASSERT leaves the
    // test early.
    const std::unique_ptr<SxImageAlphaByte> canvas(loadResourceArchiveAlphaImage("Oil_Effect_General", "Canvas"));
    ASSERT_NE(canvas, nullptr);
    ASSERT_EQ(canvas->width, 256);
    ASSERT_EQ(canvas->height, 256);
    // Each starts at the opposite end of the range, so the first pixel replaces both or matches a
    // limit.
    int darkest = 255, lightest = 0;
    for (int y = 0; y < canvas->height; ++y)
        for (int x = 0; x < canvas->width; ++x)
        {
            darkest = std::min(darkest, (int) canvas->getValue(x, y));
            lightest = std::max(lightest, (int) canvas->getValue(x, y));
        }
    EXPECT_LT(darkest, 64) << "threads dive under between crossings";
    EXPECT_GT(lightest, 192) << "crossings on top are lit";
}
