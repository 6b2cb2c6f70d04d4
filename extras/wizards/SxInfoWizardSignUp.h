#pragma once

#include "core/SxPublisherFetch.h"
#include "core/SxPublisherServer.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

// One newsletter sign-up of an info wizard, sent on a thread of its own
// within the server's time-outs. The outcome (true for a 2xx answer) reaches
// the callback on the message thread, unless this object is destroyed first:
// destroying it cancels the request and waits a bounded time for the thread,
// and may be done from inside the callback.
class SxInfoWizardSignUp : private juce::Thread, private juce::AsyncUpdater
{
public:
    using Finished = std::function<void(bool delivered)>;

    // Starts at once (message thread).
    SxInfoWizardSignUp(const juce::String& email, const juce::String& message, const SxPublisherServer& server,
                       Finished onFinished);
    ~SxInfoWizardSignUp() override;

    static constexpr int stopWaitMs = 5000;

private:
    void run() override;
    void handleAsyncUpdate() override;

    const juce::String email, message;
    const SxPublisherServer server;
    Finished onFinished;
    SxPublisherFetch fetch;
    std::atomic<bool> delivered { false };

    JUCE_DECLARE_NON_COPYABLE(SxInfoWizardSignUp)
};
