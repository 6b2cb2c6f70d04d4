/*
 * Runs one notice's download on a worker thread: the document first when asked for, then the
 * picture, and last an async update to the holder, sent even after a failed or cancelled fetch.
 */
#include "online/SxSetupKorvNotifications.h"

#include "online/SxAdvertisementClass.h"
#include "online/SxKorvNotification.h"

SxSetupKorvNotifications::SxSetupKorvNotifications(SxKorvNotification& noticeToFetch, SxAdvertisementClass& owner,
                                                   bool shouldFetchDocument, const SxPublisherServer& publisher)
    : juce::Thread({}), notice(noticeToFetch), holder(owner), fetchDocument(shouldFetchDocument), server(publisher)
{
}

SxSetupKorvNotifications::~SxSetupKorvNotifications()
{
    // Set before the cancel, so that run sees the flag and does not go on to the picture.
    signalThreadShouldExit();
    fetch.cancel();
    stopThread(-1);
}

void SxSetupKorvNotifications::run()
{
    if (! fetchDocument || notice.downloadNotice(fetch, server))
        if (! threadShouldExit())
            notice.prepareNotice(fetch, server);
    holder.triggerAsyncUpdate();
}
