// The news list in the product frame: the controller made by the interface,
// the publisher's server from the main settings, the news button and the
// browser start through the frame's guard.

#include "CommandsTestSupport.h"
#include "FrameLayoutTestSupport.h"

#include "app/FrameNews.h"
#include "core/SxApplicationFolder.h"
#include "core/SxPublisherServer.h"
#include "online/SxNewsObject.h"
#include "online/SxNewsPopoverComboBox.h"
#include "tests/online/NewsTestSupport.h"
#include "tests/support/TemporaryHome.h"
#include "ui/kit/SxMainMenuButton.h"

#include <gtest/gtest.h>

namespace
{
    class NewsFrame : public frametest::LayoutFrame
    {
    public:
        // Gives the tests the controller held by the frame's own news member; it is null until the
        // interface has made one.
        SxNewsController* controller() const { return news.getController(); }
    };

    class NewsFrameTest : public ::testing::Test
    {
    protected:
        void SetUp() override { ASSERT_TRUE(server.start()); }

        // The frame goes first, while the server, the environment and the temporary home it was
        // using are still there.
        void TearDown() override { frame.reset(); }

        std::string at(const std::string& path) const { return (server.getBaseAddress() + juce::String(path)).toStdString(); }

        // Publishes a news list with one absolute address per line, and for each item its document
        // and a 300 by 150 picture. Item 101, for example, is listed as the server's address
        // followed by /items/101.xml.
        void serveItems(const std::vector<newstest::Item>& items)
        {
            std::string list;
            for (const auto& item : items)
            {
                const auto path = "/items/" + std::to_string(item.id) + ".xml";
                list += at(path) + "\n";
                server.route(path, newstest::text(newstest::itemDocument(server.getBaseAddress(), item)));
                server.route(item.imagePath, newstest::pngOf(300, 150), "image/png");
            }
            server.route(SxNewsController::newsListPath, newstest::text(list));
        }

        // A start of the program's frame with the server in its settings;
        // true once the news hand-back has run.
        bool startFrame(const juce::String& base)
        {
            // The previous frame is destroyed before the next one is made, as between two runs of
            // the program. Assigning the new frame directly would let both exist for a moment.
            frame.reset();
            frame = std::make_unique<NewsFrame>();
            // The address must be stored before the interface is built, because building it
            // creates the controller and starts the download.
            frame->getMainSettings()->setValue(SxPublisherServer::baseKey, base);
            frame->buildInterface();
            return frame->controller() != nullptr
                   && testloop::runUntil([this] { return ! frame->controller()->isDownloading(); });
        }

        SxNotifyButton* newsButton() const { return frame->getNews().getNewsButton(); }

        TemporaryHome home;
        AppTestEnvironment environment;
        LoopbackHttpServer server;
        // Declared last, so it is destroyed before the server, environment and home even without
        // the reset in TearDown.
        std::unique_ptr<NewsFrame> frame;
    };
}

TEST_F(NewsFrameTest, TheInterfaceStartsTheNewsAndBadgesTheButton)
{
    // Two items are served but the badge shows 1: the one with the additional "foo,,bar" value is
    // not counted.
    serveItems({ { 101, "/pictures/101.png" }, { 102, "/pictures/102.png", "https://page", "foo,,bar" } });
    ASSERT_TRUE(startFrame(server.getBaseAddress()));

    auto* controller = frame->controller();
    // The controller is a child of the frame but has empty bounds, so it takes up no room in the
    // layout.
    EXPECT_EQ(controller->getParentComponent(), frame.get());
    EXPECT_EQ(controller->getBounds(), juce::Rectangle<int>());
    EXPECT_EQ(controller->getNewsFolder(), getApplicationFolder().getChildFile("News"));
    EXPECT_TRUE(controller->getNewsFolder().getChildFile("101.newsObject").existsAsFile());
    EXPECT_EQ(controller->getNewsListURL(), server.getBaseAddress() + "/news_inapp/desktop.newslist");
    ASSERT_NE(newsButton(), nullptr);
    EXPECT_TRUE(newsButton()->isVisible());
    EXPECT_EQ(newsButton()->getCount(), 1);
    EXPECT_EQ(newsButton()->getCountLabel()->getText(), "1");
}

TEST_F(NewsFrameTest, ARefusedServerSettingFetchesNothingAndTheDefaultIsHttps)
{
    serveItems({ { 101, "/pictures/101.png" } });
    // Plain http to a host that is not this machine is refused.
    frame = std::make_unique<NewsFrame>();
    frame->getMainSettings()->setValue(SxPublisherServer::baseKey, "http://www.korvalin.com");
    frame->buildInterface();
    ASSERT_NE(frame->controller(), nullptr);
    // There is no wait here: a refused address means that no download is under way when the
    // interface has been built.
    EXPECT_FALSE(frame->controller()->isDownloading());
    EXPECT_TRUE(frame->controller()->getNewsListURL().isEmpty());
    EXPECT_FALSE(newsButton()->isVisible());
    EXPECT_EQ(server.getRequestCount(), 0u);

    frame = std::make_unique<NewsFrame>();
    // Without the key the controller falls back to its built-in address. Removing it ensures that
    // the address set in the first half is not what gets read.
    frame->getMainSettings()->removeValue(SxPublisherServer::baseKey);
    frame->buildInterface();
    EXPECT_EQ(frame->controller()->getNewsListURL(), "https://www.korvalin.com/news_inapp/desktop.newslist");
}

TEST_F(NewsFrameTest, ChoosingAPictureOpensItsPageAndTheNextStartShowsNoBadge)
{
    commands_test::RecordingOpener opener(environment, home.getHome());
    // The first item has a web page and the second a javascript address, so a choice that may open
    // the browser can be told from one that may not.
    serveItems({ { 1, "/pictures/1.png", "https://www.korvalin.com/news/1" },
                 { 2, "/pictures/2.png", "javascript:x" } });
    ASSERT_TRUE(startFrame(server.getBaseAddress()));
    ASSERT_EQ(newsButton()->getCount(), 2);

    // The newest first: row 0 is item 2, whose page is no web address.
    newsButton()->triggerClick();
    ASSERT_TRUE(testloop::runUntil([this] { return frame->controller()->getPopover() != nullptr; }));
    auto* popover = frame->controller()->getPopover();
    // Opening the list leaves the count at 2; it is choosing a picture that brings it to 0.
    EXPECT_EQ(newsButton()->getCount(), 2);
    popover->getRowButton(0)->triggerClick();
    ASSERT_TRUE(testloop::runUntil([this] { return newsButton()->getCount() == 0; }));

    newsButton()->triggerClick();
    ASSERT_TRUE(testloop::runPostedMessages());
    // Row 1 is item 1, the older one, whose page is a web address.
    frame->controller()->getPopover()->getRowButton(1)->triggerClick();
    ASSERT_TRUE(opener.waitForStarts(1));
    // Two pictures were chosen but only one start is recorded, so the choice of item 2 opened
    // nothing.
    EXPECT_EQ(opener.starts().size(), 1);
    EXPECT_EQ(opener.starts()[0], juce::StringArray("https://www.korvalin.com/news/1"));

    // Forgets the first start's requests, so that the paths compared below belong to the second
    // start alone.
    server.clearRequests();
    ASSERT_TRUE(startFrame(server.getBaseAddress()));
    EXPECT_TRUE(newsButton()->isVisible());
    // The button stays visible because there is still news to show, while the count of 0 has
    // outlived the frame that set it. Only the list is requested again, not the items or their
    // pictures.
    EXPECT_EQ(newsButton()->getCount(), 0);
    EXPECT_EQ(server.getRequestedPaths(), std::vector<std::string> { SxNewsController::newsListPath });
}

TEST_F(NewsFrameTest, QuittingDuringAStalledDownloadEndsTheFrame)
{
    LoopbackHttpServer::Answer stalled;
    // The list request is accepted but its answer stalls, which keeps the download open. The frame
    // is built by hand here because startFrame would wait for that download to finish.
    stalled.stall = true;
    server.route(SxNewsController::newsListPath, stalled);
    frame = std::make_unique<NewsFrame>();
    frame->getMainSettings()->setValue(SxPublisherServer::baseKey, server.getBaseAddress());
    frame->getMainSettings()->setValue(SxPublisherServer::connectTimeoutKey, 60000);
    frame->buildInterface();
    // Waiting for the request to reach the server makes sure that the frame is destroyed in the
    // middle of the download, not before it began.
    ASSERT_TRUE(testloop::runUntil([this] { return server.getRequestCount() == 1; }));
    EXPECT_TRUE(frame->controller()->isDownloading());
    frame.reset();
    // Runs whatever messages are still queued once the frame is gone, so that a late hand-back to
    // it would show up within this test.
    EXPECT_TRUE(testloop::runPostedMessages());
}
