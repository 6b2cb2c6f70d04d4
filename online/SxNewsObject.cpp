/*
 * Builds a news item from its fetched document or from a cached property set, decides whether a
 * product may see it, and obtains its picture. For a fetched item, downloadNewsItem has to run
 * before prepareNewsImage, because the filter lists and the picture address come from the
 * document. An item from the cache already has its fields and perhaps its picture, so only a null
 * image is fetched. Saving writes the same keys that loading reads, with the picture as JPEG data
 * in text form.
 */
#include "online/SxNewsObject.h"

#include "core/SxPropertySet.h"
#include "core/SxPublisherFetch.h"
#include "core/SxUntrustedText.h"

namespace
{
    constexpr float cacheJpegQuality = 0.8f;
}

SxNewsObject::SxNewsObject(const juce::String& address) : itemAddress(address.trim()) {}

void SxNewsObject::setFields(const SxNewsItemFields& fields)
{
    newsId = fields.newsId;
    imageAddress = fields.imageAddress;
    pageAddress = fields.pageAddress;
    blacklistString = fields.blacklistString;
    whitelistString = fields.whitelistString;
}

void SxNewsObject::downloadNewsItem(SxPublisherFetch& fetch, const SxFetchLimits& limits)
{
    if (itemAddress.isEmpty())
        return;
    // Only the byte cap changes in this copy; the caller's other limits still apply.
    auto itemLimits = limits;
    itemLimits.maxBytes = SxNewsLimits::maxItemBytes;
    const auto answer = fetch.get(itemAddress, itemLimits);
    if (! answer.succeeded())
        return;
    if (const auto fields = readNewsItemDocument(answer.body))
        setFields(*fields);
}

// The early return matters: without it an empty blacklist would give one empty entry, which
// matches every product and so would hide the item.
juce::StringArray SxNewsObject::splitEntries(const juce::String& list)
{
    juce::StringArray entries;
    if (list.isEmpty())
        return entries;
    // Every "," splits, so two in a row or one at the end give an empty entry.
    int start = 0;
    for (;;)
    {
        const auto comma = list.indexOfChar(start, ',');
        // Traced for "A, b,": the commas at 1 and 4 give "a" and "b", then the search from 5 finds
        // none and adds a last empty entry.
        entries.add(list.substring(start, comma < 0 ? list.length() : comma).trim().toLowerCase());
        if (comma < 0)
            break;
        start = comma + 1;
    }
    return entries;
}

bool SxNewsObject::anyEntryMatches(const juce::StringArray& entries, const juce::String& product)
{
    for (const auto& entry : entries)
        if (product.contains(entry))
            return true;
    return false;
}

// The blacklist is tested first and wins: with "lite" blacklisted and "studio" whitelisted, the
// product "Studio Lite" is refused.
bool SxNewsObject::isShowable(const juce::String& productIdentifier) const
{
    const auto product = productIdentifier.trim().toLowerCase();
    if (anyEntryMatches(splitEntries(blacklistString), product))
        return false;
    const auto allowed = splitEntries(whitelistString);
    if (! allowed.isEmpty() && ! anyEntryMatches(allowed, product))
        return false;
    return itemAddress.isNotEmpty() && imageAddress.isNotEmpty();
}

bool SxNewsObject::prepareNewsImage(SxPublisherFetch* fetch, const SxFetchLimits& limits,
                                    const juce::String& productIdentifier)
{
    // Cleared first, so an item refused this time does not stay ready from an earlier call.
    ready = false;
    if (! isShowable(productIdentifier))
        return false;
    // With a null fetch the item can become ready only through a picture it already holds.
    if (image.isNull() && fetch != nullptr)
    {
        auto pictureLimits = limits;
        pictureLimits.maxBytes = SxNewsLimits::maxPictureBytes;
        const auto answer = fetch->get(imageAddress, pictureLimits);
        if (answer.succeeded())
            image = decodeNewsPicture(answer.body.getData(), answer.body.getSize());
    }
    ready = image.isValid();
    return ready;
}

juce::String SxNewsObject::getFileName() const
{
    const auto id = newsItemIdFromAddress(itemAddress);
    return id ? juce::String(*id) : juce::String();
}

void SxNewsObject::loadFromPropertySet(const SxPropertySet& set, const juce::String& productIdentifier)
{
    newsId = set.readInt("newsID", 0);
    blacklistString = set.getValue("blacklistString", {});
    whitelistString = set.getValue("whitelistString", {});
    itemAddress = set.getValue("newsURL", {}).trim();
    imageAddress = set.getValue("imageURL", {});
    pageAddress = set.getValue("navigateToURL", {});
    // The filter runs before the decoding, so no picture is decoded for an item that would not be
    // listed.
    if (isShowable(productIdentifier) && set.containsKey("image") && newsId > 0)
    {
        juce::MemoryBlock picture;
        if (SxUntrustedText::readMemoryBlock(set.getValue("image"), picture, (int64_t) SxNewsLimits::maxPictureBytes))
            image = decodeNewsPicture(picture.getData(), picture.getSize());
    }
}

void SxNewsObject::saveToPropertySet(SxPropertySet& set) const
{
    set.setInt("newsID", newsId);
    set.setString("blacklistString", blacklistString);
    set.setString("whitelistString", whitelistString);
    set.setString("newsURL", itemAddress);
    set.setString("imageURL", imageAddress);
    set.setString("navigateToURL", pageAddress);
    if (image.getWidth() > 0 && image.getHeight() > 0)
    {
        // A starting size of a quarter byte per pixel, 11906 bytes for 375 x 127; the stream grows
        // when the JPEG needs more.
        juce::MemoryOutputStream jpeg((size_t) image.getWidth() * (size_t) image.getHeight() / 4);
        juce::JPEGImageFormat format;
        format.setQuality(cacheJpegQuality);
        if (format.writeImageToStream(image, jpeg))
            set.setString("image", jpeg.getMemoryBlock().toBase64Encoding());
    }
}
