// The image cache database in the program's folder: bytes that are an SQLite
// file are the database itself, whose keys are listed and whose values are
// read as images and masks; any other bytes are one stored value, read back
// as an image and a mask.
#include "fuzz/FuzzTarget.h"

#include "core/SxApplicationFolder.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "extras/wizards/SxImageCacheDatabase.h"

#include <cstring>
#include <memory>

namespace
{
    const juce::String database { "fuzzCache.db" };
    const juce::String table { "pictures" };
    constexpr int keysRead = 16;

    void readValue(const juce::String& key)
    {
        imageCacheGetImage(key, table, database);
        std::unique_ptr<SxImageAlphaByte>(imageCacheGetAlphaImage(key, table, database));
    }
}

SX_FUZZ_TARGET(image_cache_database)
{
    SxFuzz::initialiseOnce();
    static const bool named = [] {
        setProductNameSource([] { return juce::String("Tessaryn Art"); });
        return true;
    }();
    juce::ignoreUnused(named);

    const auto file = imageCacheDatabasePath(database);
    file.deleteFile();
    static const char sqliteHeader[] = "SQLite format 3";
    if (size >= sizeof(sqliteHeader) && std::memcmp(data, sqliteHeader, sizeof(sqliteHeader)) == 0)
    {
        file.replaceWithData(data, size);
        const auto keys = imageCacheListKeys(table, database);
        for (int i = 0; i < juce::jmin(keys.size(), keysRead); ++i)
            readValue(keys[i]);
        imageCacheKeyCount(table, database);
        return 0;
    }
    imageCachePutBlob(data, size, "fuzzed", table, database);
    readValue("fuzzed");
    return 0;
}
