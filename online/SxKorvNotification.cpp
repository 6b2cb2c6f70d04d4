/*
 * Turns a notice document or a reminder file into a clickable picture. Reading fills the text
 * fields, prepareNotice applies the filter and fetches a picture if the notice has none, and
 * makeReadyButton wraps that picture in a button. The steps depend on each other in that order,
 * since the filter needs the id and black-list, and the button needs the picture. A click goes
 * first to the frame's callback and then to the owner.
 */
#include "online/SxKorvNotification.h"

#include "core/SxImageFormatRegistry.h"
#include "core/SxPixelLimit.h"
#include "core/SxPublisherFetch.h"
#include "core/SxPublisherServer.h"
#include "core/SxUntrustedText.h"
#include "online/SxAdvertisementCallback.h"
#include "online/SxAdvertisementClass.h"
#include "ui/kit/SxImageButton.h"

namespace
{
    constexpr int maxIdLength = 64;

    juce::String trimmedLower(const juce::String& text) { return text.trim().toLowerCase(); }

    // The timeouts are the server's, but the byte limit is the caller's: 64 KiB for a document, 8
    // MiB for a picture.
    SxFetchLimits limitsFor(const SxPublisherServer& server, size_t maxBytes)
    {
        SxFetchLimits limits;
        limits.maxBytes = maxBytes;
        limits.connectTimeoutMs = server.connectTimeoutMs;
        limits.transferTimeoutMs = server.transferTimeoutMs;
        return limits;
    }
}

SxKorvNotification::SxKorvNotification(const juce::String& address, SxAdvertisementCallback* frameCallback,
                                       SxAdvertisementClass* holder)
    : callback(frameCallback), owner(holder), noticeAddress(address)
{
}

SxKorvNotification::~SxKorvNotification()
{
    if (readyButton != nullptr)
        readyButton->removeListener(this);
}

bool SxKorvNotification::isAcceptableId(const juce::String& id)
{
    // The empty test is needed because containsOnly accepts an empty string. "a.b-1" passes,
    // "a..b" does not.
    if (id.isEmpty() || id.length() > maxIdLength || id.contains(".."))
        return false;
    return id.containsOnly("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_.");
}

bool SxKorvNotification::downloadNotice(SxPublisherFetch& fetch, const SxPublisherServer& server)
{
    if (noticeAddress.isEmpty())
        return false;
    const auto answer = fetch.get(noticeAddress, limitsFor(server, maxDocumentBytes));
    if (! answer.succeeded())
        return false;
    return readNoticeDocument(SxUntrustedText::fromTextFileBytes(answer.body.getData(), answer.body.getSize()));
}

bool SxKorvNotification::readNoticeDocument(const juce::String& text)
{
    const auto xml = SxPropertySet::parseXmlText(text);
    if (xml == nullptr)
        return false;
    SxPropertySet set;
    set.fromPlistXml(*xml);

    // A missing key becomes an empty string and the function still returns true, so a document
    // without an id is turned away later, by passesFilter.
    notificationID = set.getValue("notificationID", {});
    imageURL = set.getValue("imageURL", {});
    navigateToURL = set.getValue("navigateToURL", {});
    blacklist = set.getValue("blacklist", {});
    blacklistEntries.clear();
    if (blacklist.isNotEmpty())
    {
        // Every "," splits, so empty entries (which match every product)
        // are entries too.
        blacklistEntries.addTokens(blacklist, ",", {});
        for (auto& entry : blacklistEntries)
            entry = entry.trim();
    }
    return true;
}

void SxKorvNotification::loadFromPropertySet(const SxPropertySet& set)
{
    notificationID = set.getValue("notificationID", {});
    const auto imageText = set.getValue("image", {});
    // The text's size is checked before it is decoded, and the decoded bytes have their own limit
    // below. A picture that fails either step leaves image as it was, and the remaining keys are
    // still read.
    if (imageText.isNotEmpty() && notificationID.isNotEmpty()
        && (size_t) imageText.getNumBytesAsUTF8() <= maxReminderBytes)
    {
        juce::MemoryBlock bytes;
        if (SxUntrustedText::readMemoryBlock(imageText, bytes, (int64_t) maxPictureBytes))
            image = decodePicture(bytes.getData(), bytes.getSize());
    }
    blacklist = set.getValue("blacklist", {});
    noticeAddress = set.getValue("notificationURL", {});
    imageURL = set.getValue("imageURL", {});
    navigateToURL = set.getValue("navigateToURL", {});
    productID = set.getValue("productID", {});
}

bool SxKorvNotification::readReminderText(const juce::String& text)
{
    // Counts UTF-8 bytes, not characters, and does so before the parser sees the text.
    if ((size_t) text.getNumBytesAsUTF8() > maxReminderBytes)
        return false;
    const auto xml = SxPropertySet::parseXmlText(text);
    if (xml == nullptr)
        return false;
    SxPropertySet set;
    set.fromPlistXml(*xml);
    loadFromPropertySet(set);
    return true;
}

juce::Image SxKorvNotification::decodePicture(const void* data, size_t size)
{
    if (data == nullptr || size == 0 || size > maxPictureBytes)
        return {};
    // Named so that it lives until the function returns and covers the decode below; an unnamed
    // temporary would end at its own semicolon.
    const SxPixelLimit::ScopedThreadLimit limit(maxPicturePixels);
    return SxImageFormatRegistry::getInstance().loadFrom(data, size);
}

bool SxKorvNotification::isBlacklisted() const
{
    // An entry matches anywhere in the identifier and in either case: "Pro" matches "synthpro2".
    // Without a callback the product is empty, so a non-empty entry cannot match.
    const auto product = trimmedLower(callback != nullptr ? callback->getProductIdentifier() : juce::String());
    for (const auto& entry : blacklistEntries)
        if (product.contains(trimmedLower(entry)))
            return true;
    return false;
}

bool SxKorvNotification::passesFilter() const
{
    // The id is checked before the owner is asked, because the seen flag is named by it.
    if (! isAcceptableId(notificationID) || isBlacklisted())
        return false;
    return owner == nullptr || ! owner->isNoticeSeen(*this);
}

bool SxKorvNotification::prepareNotice(SxPublisherFetch& fetch, const SxPublisherServer& server)
{
    // Filtering first saves the picture fetch for a notice that will not be shown.
    if (! passesFilter())
        return false;
    if (! image.isValid() && isWebAddress(imageURL))
    {
        const auto answer = fetch.get(imageURL, limitsFor(server, maxPictureBytes));
        if (answer.succeeded())
            image = decodePicture(answer.body.getData(), answer.body.getSize());
    }
    return image.isValid();
}

SxImageButton* SxKorvNotification::makeReadyButton()
{
    if (! image.isValid())
        return nullptr;
    // Made once and then reused, so a later setPicture does not change a button that already
    // exists.
    if (readyButton == nullptr)
    {
        readyButton = std::make_unique<SxImageButton>("mainImageButton");
        readyButton->setImages(false, true, true, image, 1.0f, {}, image, 1.0f, {}, image, 1.0f, {});
        readyButton->addListener(this);
    }
    return readyButton.get();
}

void SxKorvNotification::buttonClicked(juce::Button*)
{
    if (callback != nullptr)
        callback->openNoticePage(navigateToURL);
    // Comes last, with no member used after it, because the owner's handling closes this notice.
    if (owner != nullptr)
        owner->buttonClicked(nullptr);
}
