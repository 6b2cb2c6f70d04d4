#pragma once

#include "core/SxPublisherFetch.h"
#include "core/SxPublisherServer.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <deque>

// Sends newsletter sign-ups off the message thread, one after another, and
// reports each outcome back on the message thread: a sign-up the server did
// not take (no connection, a status other than 2xx, a time-out) shows an
// alert; a delivered one shows nothing. The frame owns it, so it outlives
// the dialog; destroying it cancels a running request and waits a bounded
// time for the thread.
class SxNewsletterSignupWorker : private juce::Thread, private juce::AsyncUpdater
{
public:
    SxNewsletterSignupWorker();
    ~SxNewsletterSignupWorker() override;

    // Queues one sign-up (message thread).
    void submit(const juce::String& email, const juce::String& productName, const SxPublisherServer& server);

    // Cancels a running request, drops the queued ones and waits at most
    // stopWaitMs for the thread; true when it ended in that time. Nothing is
    // sent afterwards.
    bool shutDown();

    // Outcomes reported so far (message thread).
    int getNumDelivered() const noexcept { return delivered; }
    int getNumFailed() const noexcept { return failed; }

    static constexpr int stopWaitMs = 5000;
    // The sign-up's "message": this prefix and the product name.
    static constexpr const char* messagePrefix = "InApp Email Signup:";
    static constexpr const char* failureAlertName = "newsletterSignupFailed";
    static constexpr const char* failureTitle = "Newsletter Signup";
    static constexpr const char* failureMessage =
        "Your address was not sent: the server could not be reached or did not accept it. "
        "Please try again later.";

private:
    struct Job
    {
        juce::String email, productName;
        SxPublisherServer server;
    };

    void run() override;
    void handleAsyncUpdate() override;

    juce::CriticalSection lock;
    std::deque<Job> jobs;
    std::deque<bool> outcomes;
    juce::WaitableEvent jobWaiting;
    SxPublisherFetch fetch;
    bool stopped = false;
    int delivered = 0, failed = 0;
};
