/*
 * Runs a blocking newsletter request on a worker thread started by the constructor, then passes
 * its result to the callback through an async update.
 */
#include "extras/wizards/SxInfoWizardSignUp.h"

#include "core/SxNewsletterSignup.h"

SxInfoWizardSignUp::SxInfoWizardSignUp(const juce::String& emailToSend, const juce::String& messageToSend,
                                       const SxPublisherServer& serverToUse, Finished finished)
    : juce::Thread("info wizard sign-up"),
      email(emailToSend),
      message(messageToSend),
      server(serverToUse),
      onFinished(std::move(finished))
{
    startThread();
}

SxInfoWizardSignUp::~SxInfoWizardSignUp()
{
    signalThreadShouldExit();
    fetch.cancel();
    stopThread(stopWaitMs);
    // The update is cancelled last, since the thread could still post one until it has stopped.
    cancelPendingUpdate();
}

void SxInfoWizardSignUp::run()
{
    delivered = submitNewsletterSignup(email, message, server, fetch);
    if (! threadShouldExit())
        triggerAsyncUpdate();
}

void SxInfoWizardSignUp::handleAsyncUpdate()
{
    // The callback may destroy this object: nothing of it is touched after.
    auto finished = std::move(onFinished);
    if (finished)
        finished(delivered.load());
}
