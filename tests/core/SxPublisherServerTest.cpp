/*
 * Checks which base addresses are accepted for the publisher's server and how settings turn into a
 * usable configuration. A base is first reduced to scheme, host and port or refused as an empty
 * string; addresses are then built by joining a path to it.
 */
#include "core/SxPublisherServer.h"

#include <gtest/gtest.h>

TEST(PublisherServer, TakesHttpsAnywhereAndPlainHttpOnlyOnLoopback)
{
    // An empty second text means refused. Accepted bases come back in lower case without the final
    // slash. Plain HTTP needs localhost, [::1] or an address starting with 127, and
    // 127.0.0.1.example.com fails because it is a name that merely begins that way. Ports 0 and
    // 70000 lie outside 1 to 65535.
    const struct
    {
        const char* text;
        const char* accepted;
    } cases[] = {
        { "https://www.korvalin.com", "https://www.korvalin.com" },
        { "HTTPS://News.Example.ORG:8443/", "https://news.example.org:8443" },
        { "http://127.0.0.1:4711", "http://127.0.0.1:4711" },
        { "http://127.9.8.7", "http://127.9.8.7" },
        { "http://localhost:80", "http://localhost:80" },
        { "http://[::1]:9000", "http://[::1]:9000" },
        { "http://www.korvalin.com", "" },
        { "http://10.0.0.1:80", "" },
        { "http://127.0.0.1.example.com", "" },
        { "http://128.0.0.1", "" },
        { "ftp://127.0.0.1", "" },
        { "file:///etc", "" },
        { "https://host/path", "" },
        { "https://user@host", "" },
        { "https://host?x=1", "" },
        { "https://host:0", "" },
        { "https://host:70000", "" },
        { "https://host:", "" },
        { "https://", "" },
        { "https://[fe80::1]", "" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SxPublisherServer::acceptedBase(c.text), juce::String(c.accepted)) << c.text;
}

TEST(PublisherServer, ReadsTheSettingsAndSwitchesOffOnARefusedBase)
{
    const auto defaults = SxPublisherServer::fromSettings(nullptr);
    EXPECT_EQ(defaults.base, "https://www.korvalin.com");
    EXPECT_EQ(defaults.addressFor("/news_inapp/desktop.newslist").toString(false),
              "https://www.korvalin.com/news_inapp/desktop.newslist");
    EXPECT_EQ(defaults.connectTimeoutMs, SxPublisherServer::defaultConnectTimeoutMs);

    juce::PropertySet settings;
    settings.setValue(SxPublisherServer::baseKey, "http://127.0.0.1:5000");
    settings.setValue(SxPublisherServer::connectTimeoutKey, 500);
    settings.setValue(SxPublisherServer::transferTimeoutKey, -3);
    const auto local = SxPublisherServer::fromSettings(&settings);
    EXPECT_TRUE(local.isEnabled());
    // The path has no leading slash, and the join supplies it.
    EXPECT_EQ(local.addressFor("x.xml").toString(false), "http://127.0.0.1:5000/x.xml");
    EXPECT_EQ(local.connectTimeoutMs, 500);
    // The negative time-out is replaced by the default, while the valid 500 is kept.
    EXPECT_EQ(local.transferTimeoutMs, SxPublisherServer::defaultTransferTimeoutMs);

    settings.setValue(SxPublisherServer::baseKey, "http://www.korvalin.com");
    const auto refused = SxPublisherServer::fromSettings(&settings);
    // A refused base does not fall back to the default one: the server counts as disabled and
    // every address comes out empty.
    EXPECT_FALSE(refused.isEnabled());
    EXPECT_TRUE(refused.addressFor("/news_inapp/desktop.newslist").isEmpty());
}
