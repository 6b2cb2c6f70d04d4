#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

// A bounded GET of a publisher resource: http and https addresses only (the
// framework would read "file:" addresses from the disk), no redirects, the
// request's header lines from addPublisherRequestHeaders, a time-out for the
// connection and the answer's head and one for the whole answer, and a cap on
// the body. Any status other than 2xx is a failed fetch.
struct SxFetchLimits
{
    size_t maxBytes = 64 * 1024;
    int connectTimeoutMs = 10000;
    int transferTimeoutMs = 30000;
};

enum class SxFetchOutcome
{
    ok,
    refusedAddress, // not http or https
    noConnection,
    badStatus,
    tooLarge,
    timedOut,
    cancelled
};

struct SxFetchResult
{
    SxFetchOutcome outcome = SxFetchOutcome::noConnection;
    int statusCode = 0;
    juce::MemoryBlock body;

    bool succeeded() const { return outcome == SxFetchOutcome::ok; }
};

bool isWebAddress(const juce::String& address);

// One object serves a thread's fetches one after another; cancel() from any
// other thread ends the running fetch and every later one at once.
class SxPublisherFetch
{
public:
    SxPublisherFetch() = default;
    SxPublisherFetch(const SxPublisherFetch&) = delete;
    SxPublisherFetch& operator=(const SxPublisherFetch&) = delete;

    SxFetchResult get(const juce::String& address, const SxFetchLimits& limits);

    void cancel();
    bool isCancelled() const { return cancelled.load(); }

private:
    SxFetchResult read(juce::WebInputStream& stream, const SxFetchLimits& limits, juce::uint32 startMs);
    bool attach(juce::WebInputStream* stream);

    juce::CriticalSection lock;
    juce::WebInputStream* current = nullptr;
    std::atomic<bool> cancelled { false };
};
