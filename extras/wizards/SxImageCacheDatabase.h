#pragma once

#include <juce_graphics/juce_graphics.h>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// A small persistent store of images and byte blobs by key, in SQLite files
// of the program's folder. Every call opens the database, makes sure the
// table exists, runs one statement and closes it again; nothing is kept in
// between. No call reports an error: a database that cannot be opened or a
// failing statement leaves lists empty, blobs empty, images null and nothing
// written. Keys and values always travel as bound parameters. Table names are
// the caller's own and go into the statement text as they are.

// <program folder>/<database>; File() while no product name is set.
juce::File imageCacheDatabasePath(const juce::String& database);

juce::StringArray imageCacheListKeys(const juce::String& table, const juce::String& database);
int imageCacheKeyCount(const juce::String& table, const juce::String& database);

// The plain bytes stored under the key; empty when there is none.
juce::MemoryBlock imageCacheGetBlob(const juce::String& key, const juce::String& table, const juce::String& database);
// The image decoded from those bytes; the null image when they are empty or
// not an image.
juce::Image imageCacheGetImage(const juce::String& key, const juce::String& table, const juce::String& database);
// New rasters owned by the caller; null when there is no image. The mask holds
// (R + G + B) / 3 of each pixel.
SxImageRgbaBytes* imageCacheGetRgbaImage(const juce::String& key, const juce::String& table,
                                         const juce::String& database);
SxImageAlphaByte* imageCacheGetAlphaImage(const juce::String& key, const juce::String& table,
                                          const juce::String& database);

// A plain insert: an existing key keeps its first value (delete it first to
// replace it).
void imageCachePutBlob(const void* bytes, size_t numBytes, const juce::String& key, const juce::String& table,
                       const juce::String& database);
// Stored as PNG; the mask as an opaque grey image.
void imageCachePutRgbaImage(const SxImageRgbaBytes& image, const juce::String& key, const juce::String& table,
                            const juce::String& database);
void imageCachePutAlphaImage(const SxImageAlphaByte& mask, const juce::String& key, const juce::String& table,
                             const juce::String& database);

void imageCacheDeleteKey(const juce::String& key, const juce::String& table, const juce::String& database);

// The one-byte mask every stored value is XORed with.
constexpr juce::uint8 imageCacheValueMask = 0x6B;
