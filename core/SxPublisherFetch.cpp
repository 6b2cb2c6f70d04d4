/*
 * Downloads a web resource into memory under time and size limits and reports how it ended as an
 * outcome value. get() checks the address and the cancel flag, registers its local stream through
 * attach(), lets read() connect and collect the body, then unregisters the stream. cancel() works
 * from another thread through the same lock and pointer, and its flag is not cleared again, so a
 * cancelled object refuses later fetches.
 */
#include "core/SxPublisherFetch.h"

#include "core/SxPublisherRequest.h"

#include <cstring>

namespace
{
    constexpr int fetchChunkBytes = 32 * 1024;

    SxFetchResult failed(SxFetchOutcome outcome, int statusCode = 0)
    {
        SxFetchResult result;
        result.outcome = outcome;
        result.statusCode = statusCode;
        return result;
    }
}

bool isWebAddress(const juce::String& address)
{
    const auto text = address.trim();
    for (auto scheme : { "http://", "https://" })
        if (text.startsWithIgnoreCase(scheme) && text.length() > (int) std::strlen(scheme))
            return ! text.containsAnyOf(" \t\r\n");
    return false;
}

// Sharing the lock with cancel() closes the gap between them: a cancel either finds the pointer
// set here or is noticed by the returned flag.
bool SxPublisherFetch::attach(juce::WebInputStream* stream)
{
    const juce::ScopedLock hold(lock);
    current = stream;
    return ! cancelled.load();
}

void SxPublisherFetch::cancel()
{
    const juce::ScopedLock hold(lock);
    cancelled = true;
    if (current != nullptr)
        current->cancel();
}

SxFetchResult SxPublisherFetch::get(const juce::String& address, const SxFetchLimits& limits)
{
    if (! isWebAddress(address))
        return failed(SxFetchOutcome::refusedAddress);
    if (cancelled.load())
        return failed(SxFetchOutcome::cancelled);

    // Timing starts before the connection, so connecting also uses up transferTimeoutMs.
    const auto startMs = juce::Time::getMillisecondCounter();
    juce::WebInputStream stream(juce::URL(address.trim()), false);
    stream.withExtraHeaders(addPublisherRequestHeaders({}, false))
        .withConnectionTimeout(limits.connectTimeoutMs)
        .withNumRedirectsToFollow(0);

    if (! attach(&stream))
    {
        attach(nullptr);
        return failed(SxFetchOutcome::cancelled);
    }
    auto result = read(stream, limits, startMs);
    // The pointer must be cleared before the local stream is destroyed, or a later cancel() would
    // reach a dead object.
    attach(nullptr);
    // A cancelled stream surfaces in read() as a connection error, so it is relabelled here; a
    // body that was already complete is kept.
    if (cancelled.load() && result.outcome != SxFetchOutcome::ok)
        result = failed(SxFetchOutcome::cancelled, result.statusCode);
    return result;
}

SxFetchResult SxPublisherFetch::read(juce::WebInputStream& stream, const SxFetchLimits& limits, juce::uint32 startMs)
{
    if (! stream.connect(nullptr))
        return failed(SxFetchOutcome::noConnection, stream.getStatusCode());

    const auto status = stream.getStatusCode();
    if (status == 0)
        return failed(SxFetchOutcome::noConnection);
    if (status < 200 || status > 299)
        return failed(SxFetchOutcome::badStatus, status);
    if (stream.getTotalLength() > (juce::int64) limits.maxBytes)
        return failed(SxFetchOutcome::tooLarge, status);

    SxFetchResult result;
    result.statusCode = status;
    juce::HeapBlock<char> chunk(fetchChunkBytes);
    for (;;)
    {
        // Unsigned subtraction stays right when the millisecond counter wraps. A negative limit
        // counts as 0.
        if (juce::Time::getMillisecondCounter() - startMs > (juce::uint32) juce::jmax(0, limits.transferTimeoutMs))
            return failed(SxFetchOutcome::timedOut, status);
        if (cancelled.load())
            return failed(SxFetchOutcome::cancelled, status);

        // Asking for one byte past the cap reveals an oversized body: with a cap of 65536 the
        // reads ask for 32768, 32768 and then 1.
        const auto wanted = (int) juce::jmin((size_t) fetchChunkBytes, limits.maxBytes + 1 - result.body.getSize());
        const auto got = stream.read(chunk.get(), wanted);
        if (got < 0 || stream.isError())
            return failed(SxFetchOutcome::noConnection, status);
        if (got == 0)
        {
            if (stream.isExhausted())
                break;
            continue;
        }
        result.body.append(chunk.get(), (size_t) got);
        if (result.body.getSize() > limits.maxBytes)
            return failed(SxFetchOutcome::tooLarge, status);
    }

    // A body cut short of its announced length is a failed transfer.
    const auto announced = stream.getTotalLength();
    if (announced >= 0 && (juce::int64) result.body.getSize() != announced)
        return failed(SxFetchOutcome::noConnection, status);

    result.outcome = SxFetchOutcome::ok;
    return result;
}
