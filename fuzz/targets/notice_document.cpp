// The publisher's notice document as the notice thread reads it, then its
// black-list filter.
#include "fuzz/FuzzTarget.h"

#include "core/SxUntrustedText.h"
#include "online/SxAdvertisementCallback.h"
#include "online/SxKorvNotification.h"

namespace
{
    class FuzzProduct : public SxAdvertisementCallback
    {
    public:
        bool openNoticePage(const juce::String&) override { return false; }
        juce::String getProductIdentifier() const override { return "tessarynart"; }
    };
}

SX_FUZZ_TARGET(notice_document)
{
    SxFuzz::initialiseOnce();
    // An oversized input ends here, before a notice is built; one of exactly maxDocumentBytes
    // still goes on.
    if (size > SxKorvNotification::maxDocumentBytes)
        return 0;
    // Declared before the notice, which is given its address: locals are destroyed in reverse
    // order, so the product outlives it.
    FuzzProduct product;
    SxKorvNotification notice({}, &product, nullptr);
    if (notice.readNoticeDocument(SxUntrustedText::fromTextFileBytes(data, size)))
    {
        // The filter and the id check run only on a document that was read.
        notice.passesFilter();
        SxKorvNotification::isAcceptableId(notice.getNotificationID());
    }
    return 0;
}
