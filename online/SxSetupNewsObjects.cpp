/*
 * Downloads the news list on a worker thread, turns its lines into finished news objects and then
 * triggers the owner's async update. A line passes through readList in steps: it must yield an id,
 * be neither handled before nor cached, and then prove showable with a picture that could be
 * prepared.
 */
#include "online/SxSetupNewsObjects.h"

#include "online/SxNewsDocuments.h"
#include "online/SxNewsObject.h"

SxSetupNewsObjects::SxSetupNewsObjects(Job newsJob, juce::AsyncUpdater& owner)
    : juce::Thread("SxSetupNewsObjects"), job(std::move(newsJob)), handBack(&owner)
{
}

SxSetupNewsObjects::~SxSetupNewsObjects()
{
    cancel();
    stopThread(-1);
}

void SxSetupNewsObjects::cancel()
{
    signalThreadShouldExit();
    fetch.cancel();
}

void SxSetupNewsObjects::detachHandBack()
{
    // run triggers under the same lock, so once this returns no later hand-back can reach the
    // owner.
    const juce::ScopedLock hold(handBackLock);
    handBack = nullptr;
}

std::vector<std::unique_ptr<SxNewsObject>> SxSetupNewsObjects::takeNewItems()
{
    return std::move(newItems);
}

void SxSetupNewsObjects::run()
{
    auto listLimits = job.limits;
    listLimits.maxBytes = SxNewsLimits::maxListBytes;
    const auto answer = fetch.get(job.listAddress, listLimits);
    if (answer.succeeded() && ! threadShouldExit())
    {
        listFetched = true;
        readList(answer.body);
    }
    const juce::ScopedLock hold(handBackLock);
    if (handBack != nullptr)
        handBack->triggerAsyncUpdate();
}

bool SxSetupNewsObjects::hasNewItemWithNewsId(int newsId) const
{
    for (const auto& item : newItems)
        if (item->getNewsId() == newsId)
            return true;
    return false;
}

void SxSetupNewsObjects::readList(const juce::MemoryBlock& answer)
{
    for (const auto& line : readNewsListLines(answer))
    {
        if (threadShouldExit())
            return;
        const auto id = newsItemIdFromAddress(line);
        if (! id)
            continue;
        // Noted before the cache check, so the listed ids include cached items and those whose
        // download fails.
        listedIds.addIfNotAlreadyThere(*id);
        if (fetchedLineIds.contains(*id) || (job.isCached && job.isCached(juce::String(*id))))
            continue;
        // Marked before the download, so a repeated line is not fetched again even when the first
        // try failed.
        fetchedLineIds.add(*id);

        auto item = std::make_unique<SxNewsObject>(line);
        item->downloadNewsItem(fetch, job.limits);
        // The document's own news id is compared as well, since the check above knows only the id
        // from the address.
        if (! item->isShowable(job.productIdentifier) || hasNewItemWithNewsId(item->getNewsId()))
            continue;
        if (item->prepareNewsImage(&fetch, job.limits, job.productIdentifier))
            newItems.push_back(std::move(item));
    }
}
