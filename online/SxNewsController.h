#pragma once

#include "core/SxPublisherServer.h"
#include "ui/kit/SxComponentCallbacks.h"
#include "ui/kit/SxPopoverComboBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class SxNewsObject;
class SxNewsPopoverComboBox;
class SxSetupNewsObjects;

// What the news list asks of the frame.
class SxNewsControllerCallback
{
public:
    // total 0 hides the news button; unread is its badge.
    virtual void newsCountChanged(int total, int unread) = 0;
    // Opens a chosen item's page; false when nothing was opened.
    virtual bool openNewsPage(const juce::String& address) = 0;

protected:
    ~SxNewsControllerCallback() = default;
};

// The news list: a zero-sized child of the frame that downloads the
// publisher's news once per start, keeps the items for this product in the
// cache folder "News" (one "<id>.newsObject" per item, viewed flags in
// "News.plist"), reports the counts to the frame and shows the pictures in a
// pop-over when the frame's "newsButton" is clicked.
//
// The download runs on SxSetupNewsObjects and hands back through this
// object's async update; destroying the controller cancels the fetch, stops
// the thread and drops a pending hand-back.
class SxNewsController : public juce::Component,
                         public juce::AsyncUpdater,
                         public SxControlChangedCallback,
                         public SxPopoverComboBoxCallback
{
public:
    static constexpr const char* newsListPath = "/news_inapp/desktop.newslist";
    static constexpr const char* cacheExtension = ".newsObject";
    static constexpr const char* viewedFileName = "News.plist";
    // How long the destructor waits for a download that does not end when told.
    static constexpr int stopTimeoutMs = 5000;

    // newsFolder: where the cache lives; File() switches the cache off.
    SxNewsController(const SxPublisherServer& server, const juce::String& productIdentifier, const juce::File& newsFolder);
    ~SxNewsController() override;

    // The frame; may be null.
    SxNewsControllerCallback* callback = nullptr;

    virtual juce::Array<juce::File> listCachedNewsFiles() const;
    virtual void loadCachedNews();
    // Starts the download thread once; nothing when the services are off.
    virtual void startNews();
    virtual bool isNewsCached(const juce::String& fileName) const;
    virtual void saveNewsToCache(const SxNewsObject& item);
    // Empty when the publisher's services are off.
    virtual juce::String getNewsListURL() const;

    void removeStaleNewsFiles(const juce::Array<int>& listedIds);
    bool isNewsViewed(const juce::String& fileName) const;
    void markNewsViewed();

    void handleAsyncUpdate() override;
    // The hand-back's work once the thread has ended: stale sweep, cache
    // load, the new items, sort, cache writes, counts.
    void finishDownload(const juce::Array<int>& listedIds, std::vector<std::unique_ptr<SxNewsObject>> newItems);
    // "newsButton" opens the pop-over; other components are ignored.
    void controlChanged(juce::Component* control) override;
    void itemSelected(SxPopoverComboBox* box, int index) override;
    void popoverDismissed(SxPopoverComboBox* box) override;

    const std::vector<std::unique_ptr<SxNewsObject>>& getNewsList() const noexcept { return newsList; }
    SxNewsPopoverComboBox* getPopover() const noexcept { return popover.get(); }
    bool isDownloading() const noexcept { return downloadThread != nullptr; }
    const juce::File& getNewsFolder() const noexcept { return newsFolder; }

private:
    juce::File cacheFileFor(const juce::String& fileName) const;
    juce::File viewedFile() const;
    void sortNewsList();
    void reportCounts(int unread);

    SxPublisherServer server;
    juce::String productIdentifier;
    juce::File newsFolder;
    std::unique_ptr<SxSetupNewsObjects> downloadThread;
    std::vector<std::unique_ptr<SxNewsObject>> newsList;
    std::unique_ptr<SxNewsPopoverComboBox> popover;
    bool started = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxNewsController)
};
