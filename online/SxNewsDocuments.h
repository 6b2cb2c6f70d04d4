#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <optional>

// Readers and limits for what the publisher's news server sends and for the
// news cache. Everything here is outside input: the server is trusted no
// more than any other web site.
namespace SxNewsLimits
{
    constexpr size_t maxListBytes = 64 * 1024;
    constexpr int maxListLines = 100;
    constexpr size_t maxItemBytes = 64 * 1024;
    constexpr size_t maxPictureBytes = 8 * 1024 * 1024;
    constexpr size_t maxCacheFileBytes = 16 * 1024 * 1024;
    // A news picture fills a 375 x 127 row; anything far bigger is refused
    // from its header, before any pixel is allocated.
    constexpr int maxPictureSide = 4096;
    constexpr juce::int64 maxPicturePixels = 4 * 1024 * 1024;
}

// The item id of one line of the news list: the line must be an http or
// https address whose last path segment, without its extension, is 1 to 9
// digits. That number names the item's cache file.
std::optional<int> newsItemIdFromAddress(const juce::String& address);

// The list's lines (trimmed, empty ones dropped), at most maxListLines.
juce::StringArray readNewsListLines(const juce::MemoryBlock& answer);

// The fields of an item document (plist XML).
struct SxNewsItemFields
{
    int newsId = 0;
    juce::String imageAddress;
    juce::String pageAddress;
    juce::String blacklistString;
    juce::String whitelistString;
};

// Empty when the text is no XML element or no plist.
std::optional<SxNewsItemFields> readNewsItemDocument(const juce::MemoryBlock& document);

// Width and height from a PNG, JPEG or GIF header, without decoding; empty
// for any other data or a damaged header.
std::optional<juce::Point<int>> peekPictureSize(const void* data, size_t size);

// Decodes a picture within the news limits; a null image otherwise.
juce::Image decodeNewsPicture(const void* data, size_t size);
