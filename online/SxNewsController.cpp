/*
 * Downloads the news once, keeps it in a cache folder and shows it in a pop-over. startNews
 * launches the thread; its hand-back reaches handleAsyncUpdate, which waits for the thread to end,
 * takes the results and lets finishDownload rebuild newsList from the cache and the new items. The
 * frame hears of the result through the counts. The pop-over is filled in newsList order, so a
 * selected index leads straight back to its item.
 */
#include "online/SxNewsController.h"

#include "core/SxApplicationFolder.h"
#include "core/SxPropertySet.h"
#include "core/SxUntrustedText.h"
#include "online/SxNewsDocuments.h"
#include "online/SxNewsObject.h"
#include "online/SxNewsPopoverComboBox.h"
#include "online/SxSetupNewsObjects.h"

#include <algorithm>

namespace
{
    // The framework's plist form as the cache writes it: UTF-8, no document
    // type, lines wrapped at 60.
    bool writePlist(const SxPropertySet& set, const juce::File& file)
    {
        const auto xml = set.toPlistXml();
        return xml != nullptr && xml->writeTo(file, juce::XmlElement::TextFormat());
    }

    // Null stands for a missing, linked, oversized or unparsable file and for a root other than
    // "plist". Callers treat it as no data: the item is skipped, or nothing counts as viewed. The
    // size is checked before the file is loaded.
    std::unique_ptr<juce::XmlElement> readPlistFile(const juce::File& file)
    {
        if (! file.existsAsFile() || file.isSymbolicLink() || file.getSize() > (juce::int64) SxNewsLimits::maxCacheFileBytes)
            return nullptr;
        auto xml = SxPropertySet::parseXmlText(SxUntrustedText::loadFile(file));
        return xml != nullptr && xml->hasTagName("plist") ? std::move(xml) : nullptr;
    }

    juce::Array<juce::File> findInFolder(const juce::File& folder, const juce::String& wildcard)
    {
        juce::Array<juce::File> found;
        if (! folder.isDirectory() || folder.isSymbolicLink())
            return found;
        for (const auto& entry : juce::RangedDirectoryIterator(folder, true, wildcard, juce::File::findFiles,
                                                               juce::File::FollowSymlinks::no))
            if (! entry.getFile().isSymbolicLink())
                found.add(entry.getFile());
        // Directory order is not defined, so sorting gives the same load order on each start.
        // sortNewsList keeps that order for items with equal ids.
        found.sort();
        return found;
    }
}

SxNewsController::SxNewsController(const SxPublisherServer& publisher, const juce::String& product,
                                   const juce::File& folder)
    : server(publisher), productIdentifier(product), newsFolder(folder)
{
    setComponentID("SxNewsController");
    setInterceptsMouseClicks(false, false);
}

SxNewsController::~SxNewsController()
{
    cancelPendingUpdate();
    if (downloadThread != nullptr)
    {
        // The order matters: cancel first, then cut the hand-back, then wait. A thread that
        // outlasts the wait is released undeleted, since a running juce::Thread must not be
        // destroyed, and by then it no longer reports to this object.
        downloadThread->cancel();
        downloadThread->detachHandBack();
        // A fetch that ignored its cancel is left to end on its own: the quit
        // must not hang on the network.
        if (! downloadThread->stopThread(stopTimeoutMs))
            downloadThread.release();
    }
    popover.reset();
}

juce::String SxNewsController::getNewsListURL() const
{
    return server.addressFor(newsListPath).toString(false);
}

juce::File SxNewsController::cacheFileFor(const juce::String& fileName) const
{
    // The check covers the complete name, such as "123.newsObject". File() means that the cache is
    // off or the name was refused, and callers must test for it.
    if (newsFolder == juce::File() || ! isPlainFileName(fileName + cacheExtension))
        return {};
    return newsFolder.getChildFile(fileName + cacheExtension);
}

juce::File SxNewsController::viewedFile() const
{
    return newsFolder == juce::File() ? juce::File() : newsFolder.getChildFile(viewedFileName);
}

bool SxNewsController::isNewsCached(const juce::String& fileName) const
{
    const auto file = cacheFileFor(fileName);
    return file != juce::File() && file.existsAsFile();
}

void SxNewsController::startNews()
{
    if (started)
        return;
    const auto address = getNewsListURL();
    if (address.isEmpty())
        return;
    // Set only once there is an address, so a call made while the services are off does not use up
    // the single start. It stays set after the download ends.
    started = true;

    SxSetupNewsObjects::Job job;
    job.listAddress = address;
    job.limits.connectTimeoutMs = server.connectTimeoutMs;
    job.limits.transferTimeoutMs = server.transferTimeoutMs;
    job.productIdentifier = productIdentifier;
    const auto folder = newsFolder;
    // Captures a copy of the folder instead of this, because the thread holding the lambda can
    // outlive the controller.
    job.isCached = [folder](const juce::String& fileName) {
        return folder != juce::File() && folder.getChildFile(fileName + cacheExtension).existsAsFile();
    };
    downloadThread = std::make_unique<SxSetupNewsObjects>(std::move(job), *this);
    downloadThread->startThread();
}

juce::Array<juce::File> SxNewsController::listCachedNewsFiles() const
{
    return findInFolder(newsFolder, juce::String("*") + cacheExtension);
}

void SxNewsController::removeStaleNewsFiles(const juce::Array<int>& listedIds)
{
    // The pattern is wider than cacheExtension, so files with similar extensions are swept too.
    // "News.plist" does not match and keeps its flags.
    for (const auto& file : findInFolder(newsFolder, "*.news*"))
    {
        // The stem must be a listed id: with 12 listed, "12.newsObject" stays while
        // "13.newsObject" and "abc.newsObject" go. Nine digits at most, 999999999, fit an int. An
        // empty list leaves no match listed.
        const auto stem = file.getFileNameWithoutExtension();
        const bool listed = stem.isNotEmpty() && stem.length() <= 9 && stem.containsOnly("0123456789")
                            && listedIds.contains(SxUntrustedText::readInt(stem));
        if (! listed)
            file.deleteFile();
    }
}

void SxNewsController::loadCachedNews()
{
    for (const auto& file : listCachedNewsFiles())
    {
        const auto xml = readPlistFile(file);
        if (xml == nullptr)
            continue;
        SxPropertySet set;
        set.fromPlistXml(*xml);
        auto item = std::make_unique<SxNewsObject>(juce::String());
        item->loadFromPropertySet(set, productIdentifier);
        // The item is named by its address; a file under another name is no item of ours.
        if (item->getFileName() + cacheExtension != file.getFileName())
            continue;
        // An item whose picture cannot be prepared is neither shown nor counted, though its file
        // stays.
        if (item->prepareNewsImage(nullptr, {}, productIdentifier))
            newsList.push_back(std::move(item));
    }
}

void SxNewsController::saveNewsToCache(const SxNewsObject& item)
{
    const auto file = cacheFileFor(item.getFileName());
    // An existing file is never rewritten, so finishDownload can pass cached items through here as
    // well as new ones.
    if (file == juce::File() || file.exists())
        return;
    SxPropertySet set;
    item.saveToPropertySet(set);
    // Tries twice and stops once the file exists. A failed write removes its remains, which would
    // otherwise pass for a cached item.
    for (int attempt = 0; attempt < 2 && ! file.existsAsFile(); ++attempt)
    {
        if (! newsFolder.createDirectory())
            continue;
        if (! writePlist(set, file))
            file.deleteFile();
    }
}

void SxNewsController::sortNewsList()
{
    // Highest id first: 3, 12, 7 become 12, 7, 3.
    std::stable_sort(newsList.begin(), newsList.end(),
                     [](const auto& a, const auto& b) { return a->getNewsId() > b->getNewsId(); });
}

bool SxNewsController::isNewsViewed(const juce::String& fileName) const
{
    const auto xml = readPlistFile(viewedFile());
    if (xml == nullptr)
        return false;
    SxPropertySet set;
    set.fromPlistXml(*xml);
    // The key is the file name plus a suffix, "12Viewed" for item 12; a missing key means unread.
    return set.getBoolValue(fileName + "Viewed", false);
}

void SxNewsController::markNewsViewed()
{
    const auto file = viewedFile();
    if (file == juce::File())
        return;
    // Starts from the stored flags, so items outside the current list keep theirs when the file is
    // written again.
    SxPropertySet set;
    if (const auto xml = readPlistFile(file))
        set.fromPlistXml(*xml);
    for (const auto& item : newsList)
        set.setBool(item->getFileName() + "Viewed", true);
    if (newsFolder.createDirectory())
        writePlist(set, file);
}

void SxNewsController::handleAsyncUpdate()
{
    if (downloadThread == nullptr)
        return;
    // Waits without a time limit. Once the thread has ended, its results can be read without a
    // lock; both are taken before reset destroys it.
    downloadThread->stopThread(-1);
    const auto listedIds = downloadThread->getListedIds();
    auto newItems = downloadThread->takeNewItems();
    downloadThread.reset();
    finishDownload(listedIds, std::move(newItems));
}

void SxNewsController::finishDownload(const juce::Array<int>& listedIds,
                                      std::vector<std::unique_ptr<SxNewsObject>> newItems)
{
    // Clearing comes first because loadCachedNews appends, and the sweep comes before the load so
    // that withdrawn items are not read back in.
    newsList.clear();
    removeStaleNewsFiles(listedIds);
    loadCachedNews();
    for (auto& item : newItems)
        newsList.push_back(std::move(item));
    sortNewsList();

    int unread = 0;
    for (const auto& item : newsList)
    {
        saveNewsToCache(*item);
        if (! isNewsViewed(item->getFileName()))
            ++unread;
    }
    reportCounts(unread);
}

void SxNewsController::reportCounts(int unread)
{
    if (callback != nullptr)
        callback->newsCountChanged((int) newsList.size(), unread);
}

void SxNewsController::controlChanged(juce::Component* control)
{
    if (control == nullptr || control->getName() != "newsButton" || newsList.empty())
        return;
    sortNewsList();
    // Destroys the old pop-over before the new one is built; assignment alone would have both
    // alive for a moment.
    popover.reset();
    popover = std::make_unique<SxNewsPopoverComboBox>();
    popover->callback = this;
    for (const auto& item : newsList)
        popover->addImageItem({}, item->getImage());
    // Opening the pop-over marks the whole list as viewed, whether or not an item is then chosen.
    markNewsViewed();
    popover->showPopover(control);
}

void SxNewsController::itemSelected(SxPopoverComboBox*, int index)
{
    if (index < 0 || index >= (int) newsList.size())
        return;
    // A copy, so the address stays valid whatever the callback does to the list.
    const auto page = newsList[(size_t) index]->getPageAddress();
    if (callback != nullptr)
        callback->openNewsPage(page);
    reportCounts(0);
}

void SxNewsController::popoverDismissed(SxPopoverComboBox*)
{
    // The flags were set on opening, so the badge goes to 0 without reading the file again.
    reportCounts(0);
}
