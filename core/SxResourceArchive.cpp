/*
 * Serves named items from a single archive file through an index held in one process-wide object.
 * The file begins with the offset of a length-prefixed index block, whose key and value pairs
 * become groups: either lists of item names, offsets and sizes, or plain option text. Lookups fill
 * the index on demand, and each item read opens the file again to fetch its bytes. The image
 * functions build on that read: they decode the bytes, convert them to a colour raster or mask,
 * and can keep the result in a cache.
 */
#include "core/SxResourceArchive.h"

#include "core/SxApplicationFolder.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageCaches.h"
#include "core/SxImageFormatRegistry.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPropertySet.h"
#include "core/SxResourceArchiveMask.h"
#include "core/SxUntrustedText.h"

#include <memory>
#include <new>
#include <vector>

namespace
{
// The three lists run in parallel: entry i of itemNames, sizes and locations describes one item,
// and count is their common length. A group of option text has count 0 and empty lists.
struct ArchiveGroup
{
    int count = 0;
    juce::String name;
    juce::StringArray itemNames;
    std::vector<int> sizes;
    std::vector<int> locations;
    juce::String optionText;
};

struct ArchiveIndex
{
    // An empty list doubles as the mark for "not loaded", so a failed load must leave it empty.
    std::vector<ArchiveGroup> groups;
    int version = 0;
    juce::File file;
    // The length seen when the index was built; the offsets were checked against it, so
    // readItemBytes refuses a file whose length has changed.
    juce::int64 fileSize = 0;
};

ArchiveIndex& theIndex()
{
    static ArchiveIndex index;
    return index;
}

void loadIndexWhenEmpty()
{
    if (theIndex().groups.empty())
        loadResourceArchiveIndex();
}

// The index pairs in file order, duplicates kept: the byte-stream form is read
// here directly because two groups may share a name.
bool readIndexPairs(const juce::MemoryBlock& block, std::vector<std::pair<juce::String, juce::String>>& pairs)
{
    juce::MemoryInputStream input(block, false);
    if (block.getSize() < 4)
        return false;

    // The test below multiplies in 64 bits, so a count near 2^31 cannot wrap around and pass. It
    // runs before the loop, which keeps an absurd count from driving it.
    const int count = input.readInt();
    // Each pair needs at least its two terminators.
    if (count < 0 || (juce::int64) count * 2 > input.getNumBytesRemaining())
        return false;

    for (int i = 0; i < count; ++i)
    {
        // Pairs longer than the minimum can use up the block early. The pairs read so far stay in
        // the vector, and the caller drops them all on false.
        if (input.isExhausted())
            return false;
        const auto key = SxUntrustedText::readString(input);
        const auto value = SxUntrustedText::readString(input);
        pairs.emplace_back(key, value);
    }
    return true;
}

// Subtracts instead of adding location and size, so that huge values cannot overflow. In a file of
// 100 bytes, location 90 passes with size 10 and fails with 11; an empty range at 100 passes.
bool liesInsideFile(juce::int64 location, juce::int64 size, juce::int64 fileSize)
{
    return location >= 0 && size >= 0 && location <= fileSize && size <= fileSize - location;
}

// A value that parses as XML is taken as an item list; any other value becomes option text, which
// getArchiveOptionValue splits later.
ArchiveGroup makeGroup(const juce::String& name, const juce::String& value, juce::int64 fileSize)
{
    ArchiveGroup group;
    group.name = name;

    auto xml = SxPropertySet::parseXmlText(value);
    if (xml == nullptr)
    {
        group.optionText = value;
        return group;
    }

    SxPropertySet items;
    items.fromPlistXml(*xml);
    // A declared 1000 with 6 properties present is cut to 6, and a negative number becomes 0.
    const int declared = items.readInt("Count", 0);
    // Never more entries than the keys present could describe.
    const int count = juce::jlimit(0, items.getAllProperties().size(), declared);

    for (int i = 0; i < count; ++i)
    {
        const juce::String index(i);
        // Missing keys fall back to a default instead of skipping the entry, which keeps the three
        // lists aligned.
        const auto location = SxUntrustedText::readInteger(items.getValue("Location" + index, "0"));
        const auto size = SxUntrustedText::readInteger(items.getValue("Size" + index, "0"));
        const bool valid = liesInsideFile(location, size, fileSize);

        group.itemNames.add(items.getValue("Name" + index, {}));
        // Items outside the file stay listed but can never be read.
        group.locations.push_back(valid ? (int) location : -1);
        group.sizes.push_back(valid ? (int) size : -1);
    }
    group.count = count;
    return group;
}

// A stored "img\knob.png" matches that full name and "knob", but not "knob.png".
bool itemMatches(const juce::String& storedName, const juce::String& wanted)
{
    return storedName == wanted || shortResourceArchiveItemName(storedName) == wanted;
}

// Returns false for a refused range, a changed file, failed memory or a short read. The array may
// already be set by then, so only a true result makes its content usable.
bool readItemBytes(const ArchiveIndex& index, int location, int size, std::unique_ptr<char[]>& bytes)
{
    if (location < 0 || size < 0)
        return false;

    juce::FileInputStream input(index.file);
    if (! input.openedOk() || input.getTotalLength() != index.fileSize || ! input.setPosition(location))
        return false;

    // The size comes from the archive, so a failed allocation counts as "not found" instead of
    // throwing. An empty item still gets a one-byte array, since callers take a null pointer as
    // missing.
    bytes.reset(new (std::nothrow) char[(size_t) juce::jmax(1, size)]);
    if (bytes == nullptr)
        return false;
    if (input.read(bytes.get(), size) != size)
        return false;

    // XOR with the same byte undoes itself. Only item bytes are masked; the index block is parsed
    // as stored.
    if (index.version > 0)
        for (int i = 0; i < size; ++i)
            bytes[i] = (char) ((uint8_t) bytes[i] ^ sxResourceArchiveMask);
    return true;
}

// A failed load is not cached, so the next call tries the loader again. If the cache refuses the
// new image, it is released here and the caller gets whatever the cache holds under the key,
// possibly null.
template <typename ImageType>
ImageType* loadCached(SxNamedImageCache<ImageType>& cache, const juce::String& key, ImageType* (*loader)(const juce::String&, const juce::String&),
                      const juce::String& group, const juce::String& item)
{
    if (auto* found = cache.findImage(key))
        return found;

    auto* image = loader(group, item);
    if (image != nullptr && ! cache.addImage(key, image))
    {
        image->release();
        return cache.findImage(key);
    }
    return image;
}
} // namespace

juce::File getResourceArchiveFile()
{
    const auto productName = getRegisteredProductName();
    if (productName.isEmpty())
        return {};
    const auto folder = juce::File::getSpecialLocation(juce::File::currentExecutableFile).getParentDirectory();
    return folder.getChildFile(productName + ".bin");
}

void loadResourceArchiveIndex() { loadResourceArchiveIndexFrom(getResourceArchiveFile()); }

// Clears the old index before any check, so every early return leaves no groups from a previous
// archive behind.
void loadResourceArchiveIndexFrom(const juce::File& archive)
{
    auto& index = theIndex();
    index.groups.clear();
    index.version = 0;
    index.file = archive;
    index.fileSize = 0;

    if (index.file == juce::File())
        return;

    juce::FileInputStream input(index.file);
    if (! input.openedOk())
        return;

    index.fileSize = input.getTotalLength();
    // With offset 1000 and length 200, the length field fills bytes 1000 to 1003 and the block
    // 1004 to 1203, so the file needs at least 1204 bytes.
    const auto indexOffset = (juce::int64) input.readInt();
    if (! liesInsideFile(indexOffset, 4, index.fileSize) || ! input.setPosition(indexOffset))
        return;

    const auto indexLength = (juce::int64) input.readInt();
    if (! liesInsideFile(indexOffset + 4, indexLength, index.fileSize))
        return;

    juce::MemoryBlock block;
    if (input.readIntoMemoryBlock(block, (ssize_t) indexLength) != (size_t) indexLength)
        return;

    std::vector<std::pair<juce::String, juce::String>> pairs;
    if (! readIndexPairs(block, pairs))
        return;

    // With duplicate version keys the last one wins. The pass below does not skip this key, so it
    // also turns up as a group.
    for (const auto& pair : pairs)
        if (pair.first == "binaryFileVersion")
            index.version = SxUntrustedText::readInt(pair.second);

    for (const auto& pair : pairs)
        index.groups.push_back(makeGroup(pair.first, pair.second, index.fileSize));
}

// Without a backslash the search gives -1 and the whole name is kept. Only the last extension
// goes: "a\b.c.png" becomes "b.c".
juce::String shortResourceArchiveItemName(const juce::String& name)
{
    const int slash = name.lastIndexOfChar('\\');
    auto shortName = name.substring(slash + 1);
    const int dot = shortName.lastIndexOfChar('.');
    return dot >= 0 ? shortName.substring(0, dot) : shortName;
}

void readResourceArchiveItem(const juce::String& group, const juce::String& item, char*& data, int& size)
{
    loadIndexWhenEmpty();
    const auto& index = theIndex();

    for (const auto& entry : index.groups)
    {
        if (entry.name != group)
            continue;

        for (int i = 0; i < entry.count; ++i)
        {
            if (! itemMatches(entry.itemNames[i], item))
                continue;

            std::unique_ptr<char[]> bytes;
            // An entry that cannot be read does not end the search; a later match, even in another
            // group of the same name, can still supply the item.
            if (! readItemBytes(index, entry.locations[(size_t) i], entry.sizes[(size_t) i], bytes))
                continue;

            data = bytes.release();
            size = entry.sizes[(size_t) i];
            return;
        }
    }
}

// Counts listed entries, including those whose bytes can never be read.
int getResourceArchiveGroupCount(const juce::String& group)
{
    loadIndexWhenEmpty();
    for (const auto& entry : theIndex().groups)
        if (entry.name == group)
            return entry.count;
    return 0;
}

std::unique_ptr<juce::StringArray> listResourceArchiveGroup(const juce::String& group, bool fullNames)
{
    loadIndexWhenEmpty();
    auto names = std::make_unique<juce::StringArray>();
    for (const auto& entry : theIndex().groups)
        if (entry.name == group)
            for (const auto& name : entry.itemNames)
                names->add(fullNames ? name : shortResourceArchiveItemName(name));
    return names;
}

void appendResourceArchiveItem(const juce::String& group, const juce::String& item, juce::MemoryBlock& block)
{
    char* data = nullptr;
    int size = 0;
    readResourceArchiveItem(group, item, data, size);
    // The pointer, not the size, tells a missing item from an empty one.
    if (data == nullptr)
        return;
    block.append(data, (size_t) size);
    delete[] data;
}

juce::Image loadResourceArchiveImage(const juce::String& group, const juce::String& item)
{
    char* data = nullptr;
    int size = 0;
    readResourceArchiveItem(group, item, data, size);
    if (data == nullptr)
        return {};
    auto image = SxImageFormatRegistry::getInstance().loadFrom(data, (size_t) size);
    delete[] data;
    return image;
}

SxImageRgbaBytes* loadResourceArchiveRgbaImage(const juce::String& group, const juce::String& item)
{
    const auto image = loadResourceArchiveImage(group, item);
    if (! image.isValid())
        return nullptr;
    auto* raster = new SxImageRgbaBytes(image);
    // A raster without pixels is reported as missing, so callers need only test for null.
    if (raster->getPixels() == nullptr)
    {
        raster->release();
        return nullptr;
    }
    return raster;
}

// The colour raster is just an intermediate and is released once the mask has been filled from it.
SxImageAlphaByte* loadResourceArchiveAlphaImage(const juce::String& group, const juce::String& item)
{
    auto* raster = loadResourceArchiveRgbaImage(group, item);
    if (raster == nullptr)
        return nullptr;
    auto* mask = new SxImageAlphaByte();
    mask->setFromGrey(*raster);
    raster->release();
    return mask;
}

SxImageRgbaBytes* loadCachedArchiveImage(const juce::String& group, const juce::String& item)
{
    // Separate from the mask cache below, so one group and item can be held in both forms under
    // the same key.
    static SxColorImageCache cache;
    return loadCached<SxImageRgbaBytes>(cache, group + item, &loadResourceArchiveRgbaImage, group, item);
}

SxImageAlphaByte* loadCachedArchiveAlphaImage(const juce::String& group, const juce::String& item)
{
    static SxGrayImageCache cache;
    return loadCached<SxImageAlphaByte>(cache, group + item, &loadResourceArchiveAlphaImage, group, item);
}

juce::String getArchiveOptionValue(const juce::String& group, const juce::String& key)
{
    loadIndexWhenEmpty();
    const auto optionGroup = group + "_optionData";

    for (const auto& entry : theIndex().groups)
    {
        if (entry.name != optionGroup)
            continue;

        juce::StringArray tokens;
        // Quoted text stays one token and keeps its quotes: in width 40 title "My Box", the key
        // title yields "My Box" with the quotes.
        tokens.addTokens(entry.optionText, " \n\r\t", "\"");
        const int at = tokens.indexOf(key);
        // A key that is the last token ends the search with an empty string; a group without the
        // key lets the search go on to the next group of that name.
        if (at >= 0)
            return at + 1 < tokens.size() ? tokens[at + 1] : juce::String();
    }
    return {};
}
