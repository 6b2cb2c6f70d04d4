/*
 * Checks the embedded resource tables, the lookups and loaders over them, and the image caches.
 * The product table pairs a thumbnail with a preset for each name, and the tests walk it by index,
 * decode the pictures and parse the preset bytes. Lookup tests cover hits, misses and what the
 * output arguments hold after a miss. Ownership differs by route: load functions hand the caller a
 * new image, while the caches keep the images they accept and return plain pointers.
 */
#include "core/SxEmbeddedResources.h"
#include "core/SxImageCaches.h"
#include "core/SxImageFormatRegistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
    // The order matters: entry i must match rows 2i and 2i + 1 of productResourceTable. The number
    // keeps names such as "20 Dark Colorize" and "21 Dark Colorize" apart.
    const char* const presetNames[] = {
        "01 Tessaryn", "02 Tessaryn", "03 Tessaryn", "04 Tessaryn", "05 Colorize Medium", "06 Colorize Abstract",
        "07 Colorize Glow", "08 Colorize Sharp", "09 Colorize Soft", "10 Tessaryn", "11 Smooth Detail",
        "12 Bright Detail", "13 Long Lines", "14 Long Bright", "15 Dreamy", "16 Ethereal", "17 Ethereal Color",
        "18 Dark Lines", "19 Dark Detail", "20 Dark Colorize", "21 Dark Colorize", "22 Glow Soft", "23 Glow Detail",
        "24 Colorize Detail", "25 Light Detail", "26 Sharp Detail", "27 Very Detailed",
    };

    juce::Image decodeEmbedded(const void* data, int size)
    {
        return SxImageFormatRegistry::getInstance().loadFrom(data, (size_t) size);
    }

    // The property-set byte stream after "VER2": count, then key/value pairs.
    std::vector<std::pair<std::string, std::string>> readPairs(const unsigned char* data, int size)
    {
        std::vector<std::pair<std::string, std::string>> pairs;
        // The tag and the count take 8 bytes, so anything shorter has no count to read. The caller
        // checks the tag itself.
        if (size < 8)
            return pairs;
        const uint32_t count = (uint32_t) data[4] | ((uint32_t) data[5] << 8) | ((uint32_t) data[6] << 16)
                               | ((uint32_t) data[7] << 24);
        size_t at = 8;
        auto readText = [&](std::string& out)
        {
            // The search covers just the bytes left, so text without a terminating zero ends the
            // parse instead of running past the data. With at equal to size the length is 0 and
            // nothing is found.
            const auto* end = static_cast<const unsigned char*>(std::memchr(data + at, 0, (size_t) size - at));
            if (end == nullptr)
                return false;
            out.assign(reinterpret_cast<const char*>(data + at), (size_t) (end - (data + at)));
            // Step over the zero as well, so that at stands on the next text.
            at = (size_t) (end - data) + 1;
            return true;
        };
        for (uint32_t i = 0; i < count; ++i)
        {
            std::pair<std::string, std::string> entry;
            // A count larger than the data holds stops here, and a half-read pair is not added.
            if (! readText(entry.first) || ! readText(entry.second))
                break;
            pairs.push_back(entry);
        }
        // The pairs must use up the data exactly; bytes left after the last value fail the test.
        EXPECT_EQ(at, (size_t) size);
        return pairs;
    }
}

TEST(ResourceTables, ProductTableHoldsThePresetsInOrder)
{
    // 27 names with two rows each give 54, which also bounds the indexing below.
    ASSERT_EQ(productResourceTableSize, 54);
    for (int i = 0; i < 27; ++i)
    {
        const auto& thumbnail = productResourceTable[2 * i];
        const auto& preset = productResourceTable[2 * i + 1];
        EXPECT_EQ(std::string(thumbnail.name), std::string(presetNames[i]) + ".jpg");
        EXPECT_EQ(std::string(preset.name), std::string(presetNames[i]) + ".pre");

        const auto image = decodeEmbedded(thumbnail.data, thumbnail.numBytes);
        ASSERT_TRUE(image.isValid()) << thumbnail.name;
        EXPECT_EQ(image.getWidth(), 200);
        EXPECT_EQ(image.getHeight(), 200);

        // This has to stop the test on a short entry, since the tag comparison and readPairs()
        // rely on these bytes.
        ASSERT_GE(preset.numBytes, 8) << preset.name;
        EXPECT_EQ(0, std::memcmp(preset.data, "VER2", 4)) << preset.name;
        const auto pairs = readPairs(preset.data, preset.numBytes);
        // A fatal check, because pairs[0] and pairs[1] are read next.
        ASSERT_GE(pairs.size(), 14u) << preset.name;
        EXPECT_EQ(pairs[0], (std::pair<std::string, std::string> { "layerName", "" }));
        EXPECT_EQ(pairs[1], (std::pair<std::string, std::string> { "layerOpacity", "1" }));
    }

    // The two presets of one name differ in their settings.
    const auto& twenty = productResourceTable[2 * 19 + 1];
    const auto& twentyOne = productResourceTable[2 * 20 + 1];
    // Sizes are compared first: memcmp runs just when they are equal, so it can't read past the
    // shorter preset.
    EXPECT_FALSE(twenty.numBytes == twentyOne.numBytes && std::memcmp(twenty.data, twentyOne.data, (size_t) twenty.numBytes) == 0);
}

TEST(ResourceTables, ProductLookups)
{
    // The loader returns a raw pointer that the caller must free, hence the unique_ptr, also
    // around calls that are expected to return null.
    std::unique_ptr<SxImageRgbaBytes> thumbnail(loadProductResourceImage("05 Colorize Medium.jpg"));
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(thumbnail->width, 200);
    EXPECT_EQ(thumbnail->height, 200);
    EXPECT_EQ(thumbnail->getPixel(100, 100) & 0xff, 0xffu); // opaque

    // The name is in the table but its bytes are a preset, not a picture, so there is no image.
    // The next line shows that names are case-sensitive.
    EXPECT_EQ(std::unique_ptr<SxImageRgbaBytes>(loadProductResourceImage("05 Colorize Medium.pre")), nullptr);
    EXPECT_EQ(std::unique_ptr<SxImageRgbaBytes>(loadProductResourceImage("05 colorize medium.jpg")), nullptr);

    std::unique_ptr<SxImageAlphaByte> mask(loadProductResourceAlphaImage("27 Very Detailed.jpg"));
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->width, 200);

    const void* data = nullptr;
    int size = -1;
    EXPECT_TRUE(getProductResource("21 Dark Colorize.pre", data, size));
    EXPECT_GT(size, 0);
    // data and size still hold the result of the hit above, so the null and 0 below show that a
    // miss resets both.
    EXPECT_FALSE(getProductResource("28 Nothing.pre", data, size));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0);
}

TEST(ResourceTables, InterfaceArtLookups)
{
    const void* data = nullptr;
    int size = 0;
    ASSERT_TRUE(getEmbeddedResource("tool_save-preset", data, size));
    EXPECT_GT(size, 0);
    EXPECT_FALSE(getEmbeddedResource("Tool_Save-Preset", data, size));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0);

    // Names are unique and every entry decodes.
    for (int i = 0; i < interfaceImageTableSize; ++i)
    {
        const auto& entry = interfaceImageTable[i];
        // Comparing each entry with those before it covers each pair of names once. A duplicate
        // would make a lookup by name ambiguous.
        for (int j = 0; j < i; ++j)
            ASSERT_STRNE(entry.name, interfaceImageTable[j].name);
        EXPECT_TRUE(decodeEmbedded(entry.data, entry.numBytes).isValid()) << entry.name;
    }

    std::unique_ptr<SxImageRgbaBytes> arrow(loadEmbeddedImage("ui_arrow-up"));
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->width, 82);
    EXPECT_EQ(arrow->height, 60);
    EXPECT_EQ(std::unique_ptr<SxImageRgbaBytes>(loadEmbeddedImage("no such art")), nullptr);
    std::unique_ptr<SxImageAlphaByte> mask(loadEmbeddedAlphaImage("butn_close"));
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->width, 46);
}

TEST(ResourceTables, ResourceBlockNamesFromFileNames)
{
    // The name ends at the first dot, spaces become underscores and hyphens are dropped: "breaker
    // bar.png.bak" gives "breaker_bar".
    struct Case { const char* fileName; const char* resourceName; bool found; };
    const Case cases[] = {
        { "tool save-preset.png", "tool_savepreset", false }, // hyphens can't be reached
        { "tool_divider_1.png", "tool_divider_1", true },
        { "ImageListBorder.png", "ImageListBorder", true },
        { "breaker bar.png.bak", "breaker_bar", false },
        { "", "", false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ(embeddedResourceNameForFile(c.fileName), juce::String(c.resourceName));
        // The nine known bytes show whether the block was written: a miss must leave them as they
        // are, and a hit must replace them with something longer.
        juce::MemoryBlock block("unchanged", 9);
        EXPECT_EQ(getEmbeddedResourceBlock(c.fileName, block), c.found) << c.fileName;
        if (c.found)
            EXPECT_GT(block.getSize(), 9u) << c.fileName;
        else
            EXPECT_EQ(block, juce::MemoryBlock("unchanged", 9)) << c.fileName;
    }
}

TEST(ResourceTables, GeneratedIconByHash)
{
    // The expected value has its top bit set, so the cast makes both sides unsigned before they
    // are compared.
    EXPECT_EQ((uint32_t) generatedResourceHash("icon_png"), 0xD4093963u);

    int size = -1;
    const void* icon = findGeneratedResource("icon_png", size);
    ASSERT_NE(icon, nullptr);
    // The size check comes first so that the PNG signature can be read from the data.
    ASSERT_GT(size, 8);
    EXPECT_EQ(0, std::memcmp(icon, "\x89PNG", 4));
    const auto image = decodeEmbedded(icon, size);
    EXPECT_EQ(image.getWidth(), 256);
    EXPECT_EQ(image.getHeight(), 256);

    // The lookup takes the exact name: a dot for the underscore, other case or an empty name finds
    // nothing, and size goes from -1 to 0.
    for (const char* name : { "icon.png", "ICON_PNG", "" })
    {
        size = -1;
        EXPECT_EQ(findGeneratedResource(name, size), nullptr) << name;
        EXPECT_EQ(size, 0) << name;
    }
    size = -1;
    EXPECT_EQ(findGeneratedResource(nullptr, size), nullptr);
    EXPECT_EQ(size, 0);
}

TEST(ResourceTables, ImageCacheKeepsTheFirstImageAndSchedulesNoExpiry)
{
    SxColorImageCache cache;
    EXPECT_EQ(cache.findImage("missing"), nullptr);
    EXPECT_FALSE(cache.isExpiryPending());

    auto* first = new SxImageRgbaBytes(2, 2);
    auto* second = new SxImageRgbaBytes(3, 3);
    // From here the cache releases first. The refused second image is not taken over, so the test
    // has to delete it.
    EXPECT_TRUE(cache.addImage("art", first));
    EXPECT_FALSE(cache.addImage("art", second)); // stays ours
    EXPECT_EQ(cache.findImage("art"), first);
    EXPECT_EQ(cache.findImage("ART"), nullptr);
    EXPECT_FALSE(cache.isExpiryPending());
    delete second;

    // clear() releases the images it owns; one we still hold survives it.
    auto* kept = new SxImageRgbaBytes(1, 1);
    // Take our own reference before the cache gets the image; otherwise clear() could free it and
    // the count below would be read from freed memory.
    kept->retain();
    cache.addImage("kept", kept);
    cache.clear();
    EXPECT_EQ(cache.findImage("art"), nullptr);
    EXPECT_EQ(cache.getNumImages(), 0);
    // The one reference left is ours, and the release() after it gives that up.
    EXPECT_EQ(kept->getReferenceCount(), 1);
    kept->release();

    SxGrayImageCache greys;
    auto* mask = new SxImageAlphaByte(4, 4);
    EXPECT_TRUE(greys.addImage("mask", mask));
    EXPECT_EQ(greys.findImage("mask"), mask);
    // The destructor releases what is left.
}

TEST(ResourceTables, CachedEmbeddedImagesAreDecodedOnce)
{
    // The same pointer on the second call proves that the image was not decoded again. The cache
    // owns it, so it is not deleted here.
    auto* first = getCachedEmbeddedImage("butn_close");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(getCachedEmbeddedImage("butn_close"), first);
    EXPECT_EQ(getCachedEmbeddedImage("not art"), nullptr);

    // The alpha form is cached apart from the colour form, so one name can serve both.
    auto* mask = getCachedEmbeddedAlphaImage("butn_close");
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(getCachedEmbeddedAlphaImage("butn_close"), mask);
}
