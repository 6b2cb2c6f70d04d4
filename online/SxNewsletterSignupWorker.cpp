/*
 * Passes sign-ups between two threads: submit queues a job and wakes the worker, run sends the
 * jobs one by one, and an async update takes the outcomes to the message thread. One lock guards
 * the jobs, the outcomes and the stopped flag. It is not held during a request, so submit need not
 * wait for the server.
 */
#include "online/SxNewsletterSignupWorker.h"

#include "online/SxEmailSignupDialog.h"
#include "ui/kit/SxAlertComponent.h"
#include "ui/kit/SxFrame.h"

SxNewsletterSignupWorker::SxNewsletterSignupWorker() : juce::Thread("newsletter sign-up") {}

SxNewsletterSignupWorker::~SxNewsletterSignupWorker() { shutDown(); }

bool SxNewsletterSignupWorker::shutDown()
{
    cancelPendingUpdate();
    {
        const juce::ScopedLock hold(lock);
        jobs.clear();
        stopped = true;
    }
    // The exit flag is raised before the wake-up, so a waiting thread leaves its loop instead of
    // waiting again.
    signalThreadShouldExit();
    fetch.cancel();
    jobWaiting.signal();
    return stopThread(stopWaitMs);
}

void SxNewsletterSignupWorker::submit(const juce::String& email, const juce::String& productName,
                                      const SxPublisherServer& server)
{
    {
        const juce::ScopedLock hold(lock);
        if (stopped)
            return;
        jobs.push_back({ email, productName, server });
    }
    if (! isThreadRunning())
        startThread();
    jobWaiting.signal();
}

void SxNewsletterSignupWorker::run()
{
    while (! threadShouldExit())
    {
        Job job;
        bool haveJob = false;
        {
            const juce::ScopedLock hold(lock);
            if (! jobs.empty())
            {
                job = jobs.front();
                jobs.pop_front();
                haveJob = true;
            }
        }
        if (! haveJob)
        {
            // The event stays set until a wait takes it, so a signal that arrives between the
            // queue check and this line is not lost.
            jobWaiting.wait(-1);
            continue;
        }
        const bool sent = submitNewsletterSignup(job.email, messagePrefix + job.productName, job.server, fetch);
        if (threadShouldExit())
            return;
        {
            const juce::ScopedLock hold(lock);
            outcomes.push_back(sent);
        }
        triggerAsyncUpdate();
    }
}

void SxNewsletterSignupWorker::handleAsyncUpdate()
{
    std::deque<bool> reported;
    {
        const juce::ScopedLock hold(lock);
        // Several triggers can merge into one update, so all stored outcomes are taken at once.
        reported.swap(outcomes);
    }
    for (const bool sent : reported)
    {
        if (sent)
        {
            ++delivered;
            continue;
        }
        ++failed;
        // The alert adds itself to the frame and goes when answered.
        if (getRegisteredFrame() != nullptr)
            new SxAlertComponent(failureAlertName, failureTitle, failureMessage, nullptr);
    }
}
