/*
 * Keeps keyed byte values in SQLite tables, with images reduced to PNG bytes on the way. The image
 * writers end in imageCachePutBlob and the image readers start from imageCacheGetBlob; these two
 * are where the mask is applied, so what one writes the other reads back unchanged. Each operation
 * holds its connection in a local Database, and runStatement finalizes its statement before that
 * connection goes out of scope.
 */
#include "extras/wizards/SxImageCacheDatabase.h"

#include "core/SxApplicationFolder.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageBridges.h"
#include "core/SxImageFormatRegistry.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxUntrustedText.h"

#include <sqlite3.h>

#include <cstring>
#include <functional>
#include <memory>

namespace
{
// SQLite refuses to close a connection with open statements, so each statement has to be finalized
// before its Database is destroyed.
struct DatabaseCloser
{
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;

// Opens the database and makes sure the table exists; null when it cannot be
// opened. Creating a table that exists fails, which is what we expect then.
Database openWithTable(const juce::String& table, const juce::String& database)
{
    const auto path = imageCacheDatabasePath(database);
    if (path == juce::File())
        return {};
    sqlite3* raw = nullptr;
    if (sqlite3_open(path.getFullPathName().toRawUTF8(), &raw) != SQLITE_OK)
    {
        // sqlite3_open usually hands out a handle even when it fails, and that handle has to be
        // closed; closing null does nothing.
        sqlite3_close(raw);
        return {};
    }
    Database db(raw);
    const auto create = "CREATE TABLE " + table + "(key TEXT PRIMARY KEY, value BLOB)";
    sqlite3_exec(db.get(), create.toRawUTF8(), nullptr, nullptr, nullptr);
    return db;
}

// Prepares, lets bind and step run, finalizes; again only when the schema
// changed under the statement.
void runStatement(sqlite3* db, const juce::String& sql, const std::function<void(sqlite3_stmt*)>& bindAndStep)
{
    for (;;)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.toRawUTF8(), -1, &statement, nullptr) != SQLITE_OK || statement == nullptr)
        {
            sqlite3_finalize(statement);
            return;
        }
        bindAndStep(statement);
        // sqlite3_finalize returns the error of the last step, which is how a changed schema is
        // noticed here. The statement is then prepared afresh and the callback runs again, so it
        // has to bind all its parameters on every run.
        if (sqlite3_finalize(statement) != SQLITE_SCHEMA)
            return;
    }
}

void bindKey(sqlite3_stmt* statement, const juce::String& key)
{
    // Parameters count from 1, so the key has to be the first ? of each statement.
    // SQLITE_TRANSIENT makes SQLite copy the text at once.
    sqlite3_bind_text(statement, 1, key.toRawUTF8(), -1, SQLITE_TRANSIENT);
}

// XOR with the same byte is its own inverse, so one function masks and unmasks: 0x89 becomes 0xE2,
// and 0xE2 becomes 0x89 again. Values already stored become unreadable if the mask changes.
void applyMask(juce::MemoryBlock& block)
{
    auto* bytes = static_cast<juce::uint8*>(block.getData());
    for (size_t i = 0; i < block.getSize(); ++i)
        bytes[i] ^= imageCacheValueMask;
}

void putImage(const juce::Image& image, const juce::String& key, const juce::String& table,
              const juce::String& database)
{
    if (!image.isValid())
        return;
    // The first buffer size is an estimate of one byte for four pixels, 16384 for 256 x 256, and
    // at least 1; the stream grows when the PNG needs more.
    juce::MemoryOutputStream png((size_t) juce::jmax(1, image.getWidth() * image.getHeight() / 4));
    if (juce::PNGImageFormat().writeImageToStream(image, png))
        imageCachePutBlob(png.getData(), png.getDataSize(), key, table, database);
}
} // namespace

juce::File imageCacheDatabasePath(const juce::String& database)
{
    const auto folder = getApplicationFolder();
    return folder == juce::File() ? juce::File() : folder.getChildFile(database);
}

juce::StringArray imageCacheListKeys(const juce::String& table, const juce::String& database)
{
    juce::StringArray keys;
    auto db = openWithTable(table, database);
    if (db == nullptr)
        return keys;
    const auto select = "select * from " + table;
    auto appendKey = [](void* context, int columns, char** values, char**) -> int
    {
        if (columns < 1)
            return 1;
        // The key is the first column because the table is created that way. A NULL key comes as a
        // null pointer and is passed on with length 0, without calling strlen.
        static_cast<juce::StringArray*>(context)->add(SxUntrustedText::fromBytes(values[0], values[0] != nullptr ? std::strlen(values[0]) : 0));
        return 0;
    };
    sqlite3_exec(db.get(), select.toRawUTF8(), appendKey, &keys, nullptr);
    return keys;
}

int imageCacheKeyCount(const juce::String& table, const juce::String& database)
{
    return imageCacheListKeys(table, database).size();
}

juce::MemoryBlock imageCacheGetBlob(const juce::String& key, const juce::String& table, const juce::String& database)
{
    juce::MemoryBlock result;
    auto db = openWithTable(table, database);
    if (db == nullptr)
        return result;
    runStatement(db.get(), "SELECT value FROM " + table + " WHERE key = ?",
                 [&](sqlite3_stmt* statement)
                 {
                     bindKey(statement, key);
                     if (sqlite3_step(statement) != SQLITE_ROW)
                         return;
                     const auto size = sqlite3_column_bytes(statement, 0);
                     // SQLite's pointer does not outlive the statement, so the bytes are copied
                     // here. A NULL or zero-length value leaves the result empty.
                     if (const void* bytes = sqlite3_column_blob(statement, 0); bytes != nullptr && size > 0)
                         result.replaceAll(bytes, (size_t) size);
                 });
    // Unmasked once after the statement is done, as a second pass would mask the bytes again.
    applyMask(result);
    return result;
}

juce::Image imageCacheGetImage(const juce::String& key, const juce::String& table, const juce::String& database)
{
    const auto bytes = imageCacheGetBlob(key, table, database);
    if (bytes.isEmpty())
        return {};
    return SxImageFormatRegistry::getInstance().loadFrom(bytes.getData(), bytes.getSize());
}

SxImageRgbaBytes* imageCacheGetRgbaImage(const juce::String& key, const juce::String& table,
                                         const juce::String& database)
{
    const auto image = imageCacheGetImage(key, table, database);
    return image.isValid() ? new SxImageRgbaBytes(image) : nullptr;
}

SxImageAlphaByte* imageCacheGetAlphaImage(const juce::String& key, const juce::String& table,
                                          const juce::String& database)
{
    const auto image = imageCacheGetImage(key, table, database);
    if (!image.isValid())
        return nullptr;
    const SxImageRgbaBytes colour(image);
    auto* mask = new SxImageAlphaByte(image.getWidth(), image.getHeight());
    // Mask pixels were stored as equal red, green and blue, so the average gives them back: a 90
    // is read as (90 + 90 + 90) / 3 = 90.
    mask->setFromGrey(colour);
    return mask;
}

void imageCachePutBlob(const void* bytes, size_t numBytes, const juce::String& key, const juce::String& table,
                       const juce::String& database)
{
    auto db = openWithTable(table, database);
    if (db == nullptr)
        return;
    // The mask works on a copy, so the caller's bytes stay as they are. The copy outlives
    // runStatement, which is why SQLITE_STATIC is enough below.
    juce::MemoryBlock scrambled(bytes, numBytes);
    applyMask(scrambled);
    runStatement(db.get(), "INSERT INTO " + table + "(key, value) VALUES(?, ?)",
                 [&](sqlite3_stmt* statement)
                 {
                     bindKey(statement, key);
                     sqlite3_bind_blob(statement, 2, scrambled.getData(), (int) scrambled.getSize(), SQLITE_STATIC);
                     sqlite3_step(statement);
                 });
}

void imageCachePutRgbaImage(const SxImageRgbaBytes& image, const juce::String& key, const juce::String& table,
                            const juce::String& database)
{
    putImage(toJuceImage(image), key, table, database);
}

void imageCachePutAlphaImage(const SxImageAlphaByte& mask, const juce::String& key, const juce::String& table,
                             const juce::String& database)
{
    juce::Image grey;
    mask.toJuceImage(grey);
    putImage(grey, key, table, database);
}

void imageCacheDeleteKey(const juce::String& key, const juce::String& table, const juce::String& database)
{
    // A key that is not there matches no row, and the table stays as it is.
    auto db = openWithTable(table, database);
    if (db == nullptr)
        return;
    runStatement(db.get(), "DELETE FROM " + table + " WHERE key = ?",
                 [&](sqlite3_stmt* statement)
                 {
                     bindKey(statement, key);
                     sqlite3_step(statement);
                 });
}
