#pragma once

#include "core/SxPublisherFetch.h"
#include "core/SxPublisherServer.h"

#include <juce_core/juce_core.h>

class SxAdvertisementClass;
class SxKorvNotification;

// The notice thread: fetches the current notice's document (when asked) and
// its picture, then hands back to the holder through its async update. It
// touches only the notice it was given, which the holder keeps until the
// thread has ended.
class SxSetupKorvNotifications : public juce::Thread
{
public:
    SxSetupKorvNotifications(SxKorvNotification& notice, SxAdvertisementClass& holder, bool fetchDocument,
                             const SxPublisherServer& server);
    // Cancels a running fetch and waits for the end.
    ~SxSetupKorvNotifications() override;

    void run() override;

private:
    SxKorvNotification& notice;
    SxAdvertisementClass& holder;
    const bool fetchDocument;
    const SxPublisherServer server;
    SxPublisherFetch fetch;
};
