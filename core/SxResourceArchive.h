#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>

class SxImageRgbaBytes;
class SxImageAlphaByte;

// The resource archive beside the program: "<product name>.bin" in the folder
// of the running executable, holding named items in named groups. The index
// is process-wide and loaded on first use; while it stays empty (no archive)
// every operation tries to load it again. Offsets and sizes are checked
// against the file: an item that does not lie wholly inside it is not found.

// The archive file for the current frame's product name; File() without a frame.
juce::File getResourceArchiveFile();

// (Re)builds the index from the archive file.
void loadResourceArchiveIndex();
// The same from another archive file (tests and the fuzz target).
void loadResourceArchiveIndexFrom(const juce::File& archive);

// On success data receives a new array (release with delete[]) holding the
// complete item and size its byte count; otherwise both stay as they were.
// The item name matches the stored name or its short form (the text after the
// last backslash, without the extension).
void readResourceArchiveItem(const juce::String& group, const juce::String& item,
                             char*& data, int& size);

// Item count of the first group with that name; 0 when there is none.
int getResourceArchiveGroupCount(const juce::String& group);

// Item names of every group with that name, in order; short names unless
// fullNames is set.
std::unique_ptr<juce::StringArray> listResourceArchiveGroup(const juce::String& group, bool fullNames);

// Appends the item's bytes; nothing when it is missing.
void appendResourceArchiveItem(const juce::String& group, const juce::String& item, juce::MemoryBlock& block);

// The item decoded by the registered image formats; the null image when it is
// missing or undecodable.
juce::Image loadResourceArchiveImage(const juce::String& group, const juce::String& item);
// New rasters owned by the caller; null when missing.
SxImageRgbaBytes* loadResourceArchiveRgbaImage(const juce::String& group, const juce::String& item);
SxImageAlphaByte* loadResourceArchiveAlphaImage(const juce::String& group, const juce::String& item);
// The same through process-wide caches under group + item; the result belongs
// to the cache.
SxImageRgbaBytes* loadCachedArchiveImage(const juce::String& group, const juce::String& item);
SxImageAlphaByte* loadCachedArchiveAlphaImage(const juce::String& group, const juce::String& item);

// The token after the first token equal to key in the option text of the group
// group + "_optionData"; empty when there is none.
juce::String getArchiveOptionValue(const juce::String& group, const juce::String& key);

// The short form of an item name used for matching and listing.
juce::String shortResourceArchiveItemName(const juce::String& name);
