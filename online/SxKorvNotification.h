#pragma once

#include "core/SxPropertySet.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SxAdvertisementCallback;
class SxAdvertisementClass;
class SxImageButton;
class SxPublisherFetch;
struct SxPublisherServer;

// One publisher notice: a picture with a link, from the notice document on
// the publisher's server or from a reminder file. Its notificationID names
// its seen flag and its reminder files, so only plain ids are accepted (see
// isAcceptableId); a notice with any other id is never shown.
class SxKorvNotification : public juce::Button::Listener
{
public:
    SxKorvNotification(const juce::String& noticeAddress, SxAdvertisementCallback* callback,
                       SxAdvertisementClass* owner);
    ~SxKorvNotification() override;

    // Bounds on what a notice reads from outside.
    static constexpr size_t maxDocumentBytes = 64 * 1024;
    static constexpr size_t maxPictureBytes = 8 * 1024 * 1024;
    static constexpr int64_t maxPicturePixels = 4096 * 4096;
    // A reminder file may carry its picture as text.
    static constexpr size_t maxReminderBytes = maxPictureBytes * 2;

    // 1 to 64 letters, digits, "-", "_" and "." with no "..".
    static bool isAcceptableId(const juce::String& id);

    // Fetches the notice address and reads the document; false, with the
    // fields as they were, when the fetch or the document fails. Worker
    // thread.
    bool downloadNotice(SxPublisherFetch& fetch, const SxPublisherServer& server);
    // Reads a notice document's "notificationID", "imageURL",
    // "navigateToURL" and "blacklist"; false, fields unchanged, for text
    // that holds no property set.
    bool readNoticeDocument(const juce::String& text);
    // Reads a reminder file's keys; the "blacklist" stays text only, so a
    // reminder is never black-listed.
    void loadFromPropertySet(const SxPropertySet& set);
    // A reminder file's text; false, fields unchanged, for text that holds
    // no property set or is larger than maxReminderBytes.
    bool readReminderText(const juce::String& text);

    // The checks before showing: an acceptable id, no black-list entry in
    // the product identifier, not seen. True when the notice may be shown.
    bool passesFilter() const;
    // When the filter passes and there is no picture yet, fetches "imageURL"
    // (http or https only) and decodes it. True when the notice then has a
    // picture and may be shown. Worker thread.
    bool prepareNotice(SxPublisherFetch& fetch, const SxPublisherServer& server);
    // The picture button, made on the message thread before the notice is
    // shown; null without a picture.
    SxImageButton* makeReadyButton();
    SxImageButton* getReadyButton() const noexcept { return readyButton.get(); }

    // Decodes picture bytes within the notice's bounds; a null image when
    // they are too big or do not decode.
    static juce::Image decodePicture(const void* data, size_t size);
    bool hasPicture() const noexcept { return image.isValid(); }
    void setPicture(const juce::Image& picture) { image = picture; }
    const juce::Image& getPicture() const noexcept { return image; }

    // The picture was clicked: opens "navigateToURL" and closes the notice.
    void buttonClicked(juce::Button* button) override;

    const juce::String& getNoticeAddress() const noexcept { return noticeAddress; }
    const juce::String& getNotificationID() const noexcept { return notificationID; }
    const juce::String& getImageURL() const noexcept { return imageURL; }
    const juce::String& getNavigateToURL() const noexcept { return navigateToURL; }
    const juce::String& getProductID() const noexcept { return productID; }
    const juce::String& getBlacklist() const noexcept { return blacklist; }
    const juce::StringArray& getBlacklistEntries() const noexcept { return blacklistEntries; }

    // The reminder file the notice was read from; File() for a download.
    juce::File sourceFile;

private:
    bool isBlacklisted() const;

    SxAdvertisementCallback* callback = nullptr;
    SxAdvertisementClass* owner = nullptr;
    juce::String noticeAddress;
    juce::String notificationID;
    juce::Image image;
    juce::String imageURL;
    juce::String navigateToURL;
    juce::String productID;
    juce::StringArray blacklistEntries;
    std::unique_ptr<SxImageButton> readyButton;
    juce::String blacklist;

    JUCE_DECLARE_NON_COPYABLE(SxKorvNotification)
};
