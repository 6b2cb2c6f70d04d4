#pragma once

#include "core/SxPublisherFetch.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>
#include <vector>

class SxNewsObject;

// The news download thread: fetches the list, then each item the cache does
// not hold yet (document and picture), and triggers its owner's hand-back
// once at the end, also after a failed fetch. Its results are read only after
// the thread has ended.
class SxSetupNewsObjects : public juce::Thread
{
public:
    struct Job
    {
        juce::String listAddress;
        SxFetchLimits limits;
        juce::String productIdentifier;
        // Asked on this thread: true when the id's cache file exists.
        std::function<bool(const juce::String& fileName)> isCached;
    };

    SxSetupNewsObjects(Job job, juce::AsyncUpdater& handBack);
    ~SxSetupNewsObjects() override;

    void run() override;

    // Ends a running fetch at once; the thread then finishes its run.
    void cancel();
    // The owner is going: the run ends without its hand-back.
    void detachHandBack();

    // After the thread has ended.
    bool didFetchList() const noexcept { return listFetched; }
    const juce::Array<int>& getListedIds() const noexcept { return listedIds; }
    std::vector<std::unique_ptr<SxNewsObject>> takeNewItems();

private:
    void readList(const juce::MemoryBlock& answer);
    bool hasNewItemWithNewsId(int newsId) const;

    Job job;
    juce::CriticalSection handBackLock;
    juce::AsyncUpdater* handBack;
    SxPublisherFetch fetch;
    bool listFetched = false;
    juce::Array<int> listedIds;
    juce::Array<int> fetchedLineIds;
    std::vector<std::unique_ptr<SxNewsObject>> newItems;
};
