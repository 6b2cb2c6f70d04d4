/*
 * Checks the binary form of a property set, first as a bare stream and then as a file. The stream
 * is a count followed by NUL-terminated keys and values; a file puts a four-byte tag before it,
 * and one tag marks the rest as zlib data. Reading merges pairs into the set it is called on and
 * keeps what it got when the input ends early. Saving must either replace the whole target or
 * leave it as it was.
 */
#include "core/SxPropertySet.h"

#include "tests/support/ScopedFileSizeLimit.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    using Bytes = std::vector<uint8_t>;

    Bytes blockBytes(const juce::MemoryBlock& block)
    {
        const auto* p = static_cast<const uint8_t*>(block.getData());
        return Bytes(p, p + block.getSize());
    }

    Bytes streamBytes(const SxPropertySet& set)
    {
        juce::MemoryOutputStream output;
        EXPECT_TRUE(set.writeToStream(output));
        return blockBytes(output.getMemoryBlock());
    }

    // The set is taken by value, so a test can start from existing pairs without changing its own
    // copy. The stream refers to the bytes without copying them, so they have to outlive it.
    SxPropertySet readBytes(const Bytes& bytes, SxPropertySet set = {})
    {
        juce::MemoryInputStream input(bytes.data(), bytes.size(), false);
        set.readFromStream(input);
        return set;
    }

    Bytes fileContents(const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData(block);
        return blockBytes(block);
    }

    // Unpacks with the zlib reader directly, so the file format is checked without help from the
    // loading code under test.
    Bytes decompressed(const uint8_t* data, size_t size)
    {
        juce::MemoryInputStream input(data, size, false);
        juce::GZIPDecompressorInputStream zlib(input);
        juce::MemoryBlock out;
        zlib.readIntoMemoryBlock(out);
        return blockBytes(out);
    }

    Bytes joined(Bytes a, const Bytes& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    // The second pair has an empty value, which must stay distinct from a key that is absent.
    SxPropertySet sampleSet()
    {
        SxPropertySet set;
        set.setString("a", "1");
        set.setString("b", "");
        return set;
    }

    // The bytes of sampleSet: a count of 2 with its lowest byte first, then "a", "1", "b" and an
    // empty value, each ended by a NUL, 11 bytes in all.
    const Bytes sampleStream { 0x02, 0x00, 0x00, 0x00, 0x61, 0x00, 0x31, 0x00, 0x62, 0x00, 0x00 };
}

TEST(SxPropertySetStream, WritesCountThenNulTerminatedPairs)
{
    EXPECT_EQ(streamBytes(sampleSet()), sampleStream);
    // An empty set still writes its count, so the output is four zero bytes and not nothing.
    EXPECT_EQ(streamBytes(SxPropertySet()), Bytes({ 0, 0, 0, 0 }));
    EXPECT_EQ(blockBytes(sampleSet().toMemoryBlock()), sampleStream);
    EXPECT_EQ(blockBytes(SxPropertySet().toMemoryBlock()), Bytes({ 0, 0, 0, 0 }));
}

TEST(SxPropertySetStream, ReadsWhatItWrote)
{
    const auto set = readBytes(sampleStream);
    EXPECT_EQ(set.getValue("a"), "1");
    EXPECT_TRUE(set.containsKey("b"));
    // The default is for absent keys only; a stored empty value wins over it.
    EXPECT_EQ(set.getValue("b", "default"), "");
}

TEST(SxPropertySetStream, ReadingLeavesTheSourceJustAfterThePairs)
{
    auto bytes = joined(sampleStream, { 'N', 'E', 'X', 'T' });
    // With this much data after the pairs, a reader that fetches ahead has to move the source
    // back. Otherwise the position would not be 11, and whatever follows in the same stream would
    // be lost.
    bytes.resize(300000, 0xEE);   // more than the read buffer holds
    juce::MemoryInputStream input(bytes.data(), bytes.size(), false);

    SxPropertySet set;
    set.readFromStream(input);
    EXPECT_EQ(set.getValue("a"), "1");
    EXPECT_EQ(input.getPosition(), (juce::int64) sampleStream.size());
    EXPECT_EQ(input.readByte(), 'N');
}

TEST(SxPropertySetStream, Utf8KeysAndValuesRoundTrip)
{
    SxPropertySet set;
    const auto key = juce::String::fromUTF8("cl\xc3\xa9");
    const auto value = juce::String::fromUTF8("\xc3\xa9t\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac");
    set.setString(key, value);

    const auto bytes = streamBytes(set);
    // Skips the four count bytes; the accented letter takes two bytes, so the key and its NUL fill
    // the next five.
    EXPECT_EQ(Bytes(bytes.begin() + 4, bytes.begin() + 9), Bytes({ 'c', 'l', 0xc3, 0xa9, 0 }));
    EXPECT_EQ(readBytes(bytes).getValue(key), value);
}

TEST(SxPropertySetStream, ReadingSkipsEmptyKeysAndKeepsExistingPairs)
{
    // Three pairs: "" = "lost", "a" = "1", "x" = "new".
    const Bytes bytes { 3, 0, 0, 0, 0, 'l', 'o', 's', 't', 0, 'a', 0, '1', 0, 'x', 0, 'n', 'e', 'w', 0 };

    SxPropertySet existing;
    existing.setString("x", "old");
    existing.setString("keep", "k");

    // The value of the empty key still has to be read and dropped, or "lost" would be taken for
    // the next key. The key "x" keeps its first place with its new value, and "a" is added at the
    // end.
    auto set = readBytes(bytes, existing);
    EXPECT_EQ(set.getAllProperties().getAllKeys(), juce::StringArray({ "x", "keep", "a" }));
    EXPECT_EQ(set.getValue("x"), "new");
    EXPECT_EQ(set.getValue("keep"), "k");
    EXPECT_EQ(set.getValue("a"), "1");
}

TEST(SxPropertySetStream, ARepeatedKeyReplacesTheValueAtItsEarlierPosition)
{
    const Bytes bytes { 3, 0, 0, 0, 'a', 0, '1', 0, 'b', 0, '2', 0, 'a', 0, '3', 0 };
    auto set = readBytes(bytes);
    EXPECT_EQ(set.getAllProperties().getAllKeys(), juce::StringArray({ "a", "b" }));
    EXPECT_EQ(set.getValue("a"), "3");
}

// Unlike the reader for complete pairs, this one accepts a string that the end of the input cuts
// off, and a key without a value gets an empty one. A count of 2147483647 adds just the one pair
// that is there, and a negative count reads none.
TEST(SxPropertySetStream, ReadingStopsAtTheEndOfTheInput)
{
    struct Case { const char* name; Bytes bytes; juce::StringArray keys; juce::StringArray values; };
    const Case cases[] = {
        { "empty input", {}, {}, {} },
        { "short count", { 2, 0 }, {}, {} },
        { "missing NUL ends the value", { 1, 0, 0, 0, 'a', 0, 'v', 'a', 'l' }, { "a" }, { "val" } },
        { "missing value", { 1, 0, 0, 0, 'a', 0 }, { "a" }, { "" } },
        { "hostile count", { 0xff, 0xff, 0xff, 0x7f, 'a', 0, '1', 0 }, { "a" }, { "1" } },
        { "negative count", { 0xff, 0xff, 0xff, 0xff, 'a', 0, '1', 0 }, {}, {} },
    };

    for (const auto& c : cases)
    {
        auto set = readBytes(c.bytes);
        EXPECT_EQ(set.getAllProperties().getAllKeys(), c.keys) << c.name;
        EXPECT_EQ(set.getAllProperties().getAllValues(), c.values) << c.name;
    }
}

TEST(SxPropertySetStream, EveryTruncationOfAStreamGivesThePairsReadSoFar)
{
    SxPropertySet set;
    for (int i = 0; i < 5; ++i)
        set.setString("key" + juce::String(i), "value" + juce::String(i));
    const auto bytes = streamBytes(set);

    // Length 7 ends after the count and the letters "key", for example, and gives one pair with
    // the key "key" and an empty value. Such a shortened key differs from the ones before it, so
    // position k in the result still belongs to pair k.
    for (size_t length = 0; length <= bytes.size(); ++length)
    {
        auto read = readBytes(Bytes(bytes.begin(), bytes.begin() + (long) length));
        const auto& keys = read.getAllProperties().getAllKeys();
        for (int k = 0; k < keys.size(); ++k)
        {
            // The last string read may be cut short, never changed.
            EXPECT_TRUE(("key" + juce::String(k)).startsWith(keys[k])) << "length " << length;
            EXPECT_TRUE(("value" + juce::String(k)).startsWith(read.getValue(keys[k]))) << "length " << length;
        }
    }
}

// Binary files -------------------------------------------------------------------

class SxPropertySetFile : public ::testing::Test
{
protected:
    // Has to be declared before the folder, whose initial value is taken from it.
    TemporaryHome home;
    juce::File folder = home.getHome().getChildFile("sets");

    void SetUp() override { folder.createDirectory(); }
};

TEST_F(SxPropertySetFile, PlainFileIsThePropTagThenTheStream)
{
    const auto file = folder.getChildFile("plain.bin");
    ASSERT_TRUE(sampleSet().saveBinaryFile(file, false));
    // The whole file is compared, so extra bytes such as a length or a trailer would fail here.
    EXPECT_EQ(fileContents(file), joined({ 'P', 'R', 'O', 'P' }, sampleStream));
    EXPECT_EQ(SxPropertySet::loadBinaryFile(file).getValue("a"), "1");
}

TEST_F(SxPropertySetFile, CompressedFileIsTheCprpTagThenZlibOfTheStream)
{
    const auto file = folder.getChildFile("compressed.bin");
    ASSERT_TRUE(sampleSet().saveBinaryFile(file, true));

    const auto bytes = fileContents(file);
    ASSERT_GT(bytes.size(), 6u);
    // After the tag come 0x78 and 0xDA, the zlib header for the strongest compression level. The
    // size check above keeps this range inside the data.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 6), Bytes({ 'C', 'P', 'R', 'P', 0x78, 0xDA }));
    EXPECT_EQ(decompressed(bytes.data() + 4, bytes.size() - 4), sampleStream);

    const auto read = SxPropertySet::loadBinaryFile(file);
    EXPECT_EQ(read.getValue("a"), "1");
    EXPECT_TRUE(read.containsKey("b"));
}

// Only the compressed tag changes how a file is read. With unknown tags the four bytes are passed
// over and the rest is taken as the stream.
TEST_F(SxPropertySetFile, AnyOtherTagIsReadAsThePlainForm)
{
    const auto file = folder.getChildFile("other.bin");
    const auto bytes = joined({ 'J', 'U', 'N', 'K' }, sampleStream);
    file.replaceWithData(bytes.data(), bytes.size());
    EXPECT_EQ(SxPropertySet::loadBinaryFile(file).getValue("a"), "1");
}

TEST_F(SxPropertySetFile, MissingAndDamagedFilesGiveWhatCouldBeRead)
{
    EXPECT_EQ(SxPropertySet::loadBinaryFile(folder.getChildFile("missing.bin")).getAllProperties().size(), 0);

    // The header is valid but the data after it is not, so unpacking fails after the tag has been
    // accepted.
    const Bytes brokenZlib { 'C', 'P', 'R', 'P', 0x78, 0xDA, 0xff, 0xfe, 0x00, 0x13 };
    const auto broken = folder.getChildFile("broken.bin");
    broken.replaceWithData(brokenZlib.data(), brokenZlib.size());
    EXPECT_EQ(SxPropertySet::loadBinaryFile(broken).getAllProperties().size(), 0);

    const Bytes tooShort { 'P', 'R' };
    const auto shortFile = folder.getChildFile("short.bin");
    shortFile.replaceWithData(tooShort.data(), tooShort.size());
    EXPECT_EQ(SxPropertySet::loadBinaryFile(shortFile).getAllProperties().size(), 0);

    // A compressed file cut short keeps the complete pairs before the cut.
    SxPropertySet big;
    for (int i = 0; i < 2000; ++i)
        big.setString("key" + juce::String(i), juce::Uuid().toString());
    const auto whole = folder.getChildFile("whole.bin");
    ASSERT_TRUE(big.saveBinaryFile(whole, true));
    auto bytes = fileContents(whole);
    bytes.resize(bytes.size() / 2);
    const auto cut = folder.getChildFile("cut.bin");
    cut.replaceWithData(bytes.data(), bytes.size());

    auto read = SxPropertySet::loadBinaryFile(cut);
    EXPECT_GT(read.getAllProperties().size(), 0);
    EXPECT_LT(read.getAllProperties().size(), 2000);
    EXPECT_EQ(read.getValue("key0"), big.getValue("key0"));
}

TEST_F(SxPropertySetFile, SavingReplacesTheTargetAndLeavesNoTemporaryFile)
{
    const auto file = folder.getChildFile("settings.bin");
    // The old text is longer than the new data, so writing over it in place without shortening
    // would leave a tail that the comparison finds.
    file.replaceWithText("older content that is longer than the new one");
    ASSERT_TRUE(sampleSet().saveBinaryFile(file, false));

    EXPECT_EQ(fileContents(file), joined({ 'P', 'R', 'O', 'P' }, sampleStream));
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories + juce::File::ignoreHiddenFiles, "*"), 1);
}

TEST_F(SxPropertySetFile, AFailedSaveReportsFalseAndLeavesTheTargetAsItWas)
{
    const auto file = folder.getChildFile("settings.bin");
    file.replaceWithText("previous");

    SxPropertySet big;
    for (int i = 0; i < 200; ++i)
        big.setString("key" + juce::String(i), "a value long enough to pass the limit");

    // Starts as true so that only the result of the call can make the check pass.
    bool saved = true;
    {
        // The limit ends with this block, so the checks below run without it. The 200 pairs come
        // to several thousand bytes, so writing fails partway and not at the start.
        ScopedFileSizeLimit limit(64);
        saved = big.saveBinaryFile(file, false);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(file.loadFileAsString(), "previous");
    // Hidden files are counted too, so a temporary file left behind by the failed save would show.
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"), 1);

    // A target inside a folder that does not exist and a target that is itself a folder both
    // report failure; the folder must not be replaced by a file.
    EXPECT_FALSE(sampleSet().saveBinaryFile(folder.getChildFile("no-such-folder").getChildFile("x.bin"), false));
    EXPECT_FALSE(sampleSet().saveBinaryFile(folder, false));
    EXPECT_TRUE(folder.isDirectory());
}
