#include "core/SxPublisherServer.h"
#include "online/SxAdvertisementClass.h"
#include "online/SxEmailCrashesThread.h"
#include "online/SxEmailSignupDialog.h"

#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

// Every address of the notices, the sign-up and the crash upload is the
// publisher's base with the service's path, https unless a loopback test
// server is set, and nothing at all while the services are off.
TEST(PublisherAddressesTest, TheServicesUseTheBaseSchemeHttpsByDefault)
{
    TemporaryHome home;
    const auto dump = home.getHome().getChildFile("a.dmp");
    ASSERT_TRUE(dump.replaceWithText("dump"));

    const SxPublisherServer byDefault;
    EXPECT_EQ(SxAdvertisementClass().getNoticeURL(), "https://www.korvalin.com/notify/WinOS.korvNotification");
    EXPECT_EQ(makeNewsletterSignupRequest("a@b.org", "Tessaryn Art", byDefault).toString(false),
              "https://www.korvalin.com/style/js/newsletterparams.php");
    EXPECT_EQ(SxEmailCrashesThread(dump, "Tessaryn Art", byDefault).makeUploadRequest().toString(false),
              "https://www.korvalin.com/style/js/emailcrashvtwo.php");

    juce::PropertySet settings;
    settings.setValue(SxPublisherServer::baseKey, "http://www.korvalin.com");
    const auto plainHttp = SxPublisherServer::fromSettings(&settings);
    EXPECT_FALSE(plainHttp.isEnabled());
    EXPECT_TRUE(makeNewsletterSignupRequest("a@b.org", "Tessaryn Art", plainHttp).isEmpty());
    EXPECT_TRUE(SxEmailCrashesThread(dump, "Tessaryn Art", plainHttp).makeUploadRequest().isEmpty());
}
