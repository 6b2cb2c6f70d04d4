#pragma once

#include "core/SxPublisherFetch.h"
#include "online/SxNewsDocuments.h"

#include <juce_graphics/juce_graphics.h>

class SxPropertySet;

// One news item: the list line that names it, the fields of its document
// and its picture. Made on the download thread (fetched) or on the message
// thread (from the cache); owned by the news controller.
class SxNewsObject
{
public:
    // itemAddress: the list line; empty for an item read from the cache.
    explicit SxNewsObject(const juce::String& itemAddress);

    // Fetches and reads the item document; any failure leaves the fields.
    void downloadNewsItem(SxPublisherFetch& fetch, const SxFetchLimits& limits);
    // Filter, then the picture (fetched when there is none yet). True when the
    // item is ready to be listed.
    bool prepareNewsImage(SxPublisherFetch* fetch, const SxFetchLimits& limits, const juce::String& productIdentifier);
    bool isReady() const { return ready; }

    // Shown for the product unless a black-list entry matches, the white list
    // has entries and none matches, or the item lacks its address or picture
    // address. An entry matches when the trimmed, lower-cased product
    // identifier contains it (so an empty entry matches every product).
    bool isShowable(const juce::String& productIdentifier) const;

    // The cache keys, in the cache file's order.
    void loadFromPropertySet(const SxPropertySet& set, const juce::String& productIdentifier);
    void saveToPropertySet(SxPropertySet& set) const;

    // The cache file's name without ".newsObject": the list line's id.
    juce::String getFileName() const;

    const juce::String& getItemAddress() const { return itemAddress; }
    int getNewsId() const { return newsId; }
    const juce::String& getImageAddress() const { return imageAddress; }
    const juce::String& getPageAddress() const { return pageAddress; }
    const juce::Image& getImage() const { return image; }

    void setFields(const SxNewsItemFields& fields);

private:
    static juce::StringArray splitEntries(const juce::String& list);
    static bool anyEntryMatches(const juce::StringArray& entries, const juce::String& product);

    juce::String itemAddress;
    int newsId = 0;
    juce::String imageAddress;
    juce::String pageAddress;
    juce::String blacklistString;
    juce::String whitelistString;
    juce::Image image;
    bool ready = false;
};
