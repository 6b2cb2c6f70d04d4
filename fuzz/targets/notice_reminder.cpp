// A reminder file of the reminder folder, its embedded picture included.
#include "fuzz/FuzzTarget.h"

#include "core/SxUntrustedText.h"
#include "online/SxAdvertisementCallback.h"
#include "online/SxKorvNotification.h"

namespace
{
    class ReminderFuzzProduct : public SxAdvertisementCallback
    {
    public:
        bool openNoticePage(const juce::String&) override { return false; }
        juce::String getProductIdentifier() const override { return "tessarynart"; }
    };
}

SX_FUZZ_TARGET(notice_reminder)
{
    SxFuzz::initialiseOnce();
    // Outlives the notice that is given its address, being declared first and so destroyed last.
    ReminderFuzzProduct product;
    SxKorvNotification notice({}, &product, nullptr);
    if (notice.readReminderText(SxUntrustedText::fromTextFileBytes(data, size)))
    {
        notice.passesFilter();
        // A reminder can be read without a picture, so the corner pixel is fetched only when one
        // is present; the fetch reaches into the image itself.
        if (notice.hasPicture())
            notice.getPicture().getPixelAt(0, 0);
    }
    return 0;
}
