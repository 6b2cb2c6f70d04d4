/*
 * Runs the news controller against a loopback server and a temporary cache folder, from the
 * download of the list to the clicks in the pop-over. A test sets up routes, starts the controller
 * and pumps the message loop until the download has been handed back. It then compares the
 * requests received, the cache files and the counts reported to a recording callback. The cache
 * folder outlives each controller within a test, so a second start shows what is reused, dropped
 * or remembered as viewed.
 */
#include "online/SxNewsController.h"

#include "core/SxPropertySet.h"
#include "online/SxNewsObject.h"
#include "online/SxNewsPopoverComboBox.h"
#include "tests/online/NewsTestSupport.h"
#include "tests/support/MessageLoopWait.h"
#include "tests/support/UniqueTemporaryFolder.h"
#include "ui/kit/SxCallOutBox.h"
#include "ui/kit/SxScroller.h"

#include <gtest/gtest.h>

namespace
{
    using newstest::Item;

    // The controller is declared last and so is destroyed before the callback it points to, the
    // folder and the server.
    class NewsController : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(server.start());
            ASSERT_TRUE(folder.getFolder().isDirectory());
        }

        // A pop-over's call-out box that was dismissed goes on a later turn of
        // the loop: that turn comes before the test ends.
        void TearDown() override
        {
            controller.reset();
            testloop::runPostedMessages();
        }

        // SetUp does not create this subfolder, so most tests begin as a first start would,
        // without a cache.
        juce::File newsFolder() const { return folder.getFolder().getChildFile("News"); }

        SxPublisherServer publisher() const
        {
            SxPublisherServer settings;
            settings.base = server.getBaseAddress();
            settings.connectTimeoutMs = 2000;
            return settings;
        }

        // Each entry gets its own line feed, so an empty string makes a blank line. With another
        // status the same body is sent as a failed answer.
        void serveList(const std::vector<std::string>& lines, int status = 200)
        {
            std::string body;
            for (const auto& line : lines)
                body += line + "\n";
            server.route(SxNewsController::newsListPath, newstest::text(body, status));
        }

        std::string at(const std::string& path) const { return (server.getBaseAddress() + juce::String(path)).toStdString(); }

        // An empty picture block leaves the picture's path without a route, so the document still
        // names an image that the server cannot deliver.
        void serveItem(const std::string& path, const Item& item, const juce::MemoryBlock& picture = newstest::pngOf(300, 150))
        {
            server.route(path, newstest::text(newstest::itemDocument(server.getBaseAddress(), item)));
            if (! item.imagePath.empty() && picture.getSize() > 0)
                server.route(item.imagePath, picture, "image/png");
        }

        // One start of the news: download, hand-back; the controller stays for the test.
        SxNewsController& runNews()
        {
            // The new controller is built before the old one is destroyed, and a reference from an
            // earlier call is dead afterwards. The cache folder is the same each time, which makes
            // a second call behave like a restart.
            controller = std::make_unique<SxNewsController>(publisher(), newstest::product, newsFolder());
            // Set before the start, so the counts reported at the hand-back are recorded.
            controller->callback = &frame;
            controller->startNews();
            // The loop has to run here because the finished download is handed back on the message
            // thread.
            EXPECT_TRUE(testloop::runUntil([this] { return ! controller->isDownloading(); }));
            return *controller;
        }

        // Paths are relative and searched recursively, so a stray file in a subfolder would show
        // up too. Sorting makes the result independent of the directory's order.
        juce::StringArray cacheFiles() const
        {
            juce::StringArray names;
            for (const auto& entry : juce::RangedDirectoryIterator(newsFolder(), true, "*", juce::File::findFiles))
                names.add(entry.getFile().getRelativePathFrom(newsFolder()));
            names.sort(false);
            return names;
        }

        // Returns the number of items and the number unread. The pair (-1, -1) means the callback
        // was never called, which differs from a report of (0, 0).
        std::pair<int, int> lastCounts() const
        {
            return frame.counts.empty() ? std::make_pair(-1, -1) : frame.counts.back();
        }

        LoopbackHttpServer server;
        UniqueTemporaryFolder folder { "sx-news-" };
        newstest::RecordingCallback frame;
        std::unique_ptr<SxNewsController> controller;
    };
}

// Three items are listed and one survives: 102 is turned away by its document and 103 has no
// picture to fetch. What is left out of the list leaves no file in the cache either.
TEST_F(NewsController, FirstStartCachesOnlyTheShowableItemAndCountsItUnread)
{
    serveList({ at("/items/101.xml"), at("/items/102.xml"), at("/items/103.xml") });
    serveItem("/items/101.xml", { 101, "/pictures/101.png" });
    serveItem("/items/102.xml", { 102, "/pictures/102.png", "https://page", "foo,,bar" });
    serveItem("/items/103.xml", { 103, "/pictures/103.png" }, {});

    auto& news = runNews();
    EXPECT_EQ(lastCounts(), std::make_pair(1, 1));
    ASSERT_EQ(news.getNewsList().size(), 1u);
    EXPECT_EQ(cacheFiles(), juce::StringArray("101.newsObject"));

    const auto text = newsFolder().getChildFile("101.newsObject").loadFileAsString();
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << text.substring(0, 80);
    EXPECT_FALSE(text.contains("<!DOCTYPE"));
    const auto xml = SxPropertySet::parseXmlText(text);
    ASSERT_NE(xml, nullptr);
    SxPropertySet cached;
    cached.fromPlistXml(*xml);
    // The order of the keys is compared too, not just their presence.
    EXPECT_EQ(cached.getAllProperties().getAllKeys(),
              juce::StringArray({ "newsID", "blacklistString", "whitelistString", "newsURL", "imageURL", "navigateToURL",
                                  "image" }));
    EXPECT_EQ(cached.getValue("newsURL"), juce::String(at("/items/101.xml")));
    // The picture was served as PNG but is cached as JPEG in the text form of juce::MemoryBlock,
    // so it has to be decoded with the same class.
    juce::MemoryBlock jpeg;
    ASSERT_TRUE(jpeg.fromBase64Encoding(cached.getValue("image")));
    // The stream reads the block without copying it. The format check moves this stream alone, so
    // loadFrom still decodes the bytes from their start.
    juce::MemoryInputStream jpegStream(jpeg, false);
    EXPECT_TRUE(juce::JPEGImageFormat().canUnderstand(jpegStream));
    EXPECT_EQ(juce::ImageFileFormat::loadFrom(jpeg.getData(), jpeg.getSize()).getBounds(), juce::Rectangle<int>(300, 150));

    const auto hostLine = "127.0.0.1:" + std::to_string(server.getPort());
    const auto requests = server.getRequests();
    EXPECT_EQ(requests.size(), 6u); // list, three documents, two pictures (102 is filtered before its picture)
    for (const auto& request : requests)
    {
        // Comparing the whole vector catches a missing port as well as a Host header sent twice.
        EXPECT_EQ(request.headerValues("Host"), std::vector<std::string> { hostLine }) << request.target;
        // A space before the colon would end up at the end of the header's name.
        for (const auto& header : request.headers)
            EXPECT_NE(header.first.back(), ' ') << request.head;
    }
}

TEST_F(NewsController, LaterStartsReadTheCacheAndDropWhatTheListNoLongerNames)
{
    // The first start fills the cache with two items; what follows shows which of them each later
    // list keeps.
    serveList({ at("/items/101.xml"), at("/items/105.xml") });
    serveItem("/items/101.xml", { 101, "/pictures/101.png" });
    serveItem("/items/105.xml", { 105, "/pictures/105.png" });
    runNews();
    ASSERT_EQ(cacheFiles(), juce::StringArray({ "101.newsObject", "105.newsObject" }));

    // Only 101 listed: the list is all that is fetched; 105's file goes.
    server.clearRequests();
    serveList({ at("/items/101.xml") });
    auto& news = runNews();
    // Neither the item's document nor its picture is asked for again, so the item and its 300 by
    // 150 image came from the cache file.
    EXPECT_EQ(server.getRequestedPaths(), std::vector<std::string> { SxNewsController::newsListPath });
    ASSERT_EQ(news.getNewsList().size(), 1u);
    EXPECT_EQ(news.getNewsList()[0]->getNewsId(), 101);
    EXPECT_EQ(news.getNewsList()[0]->getImage().getBounds(), juce::Rectangle<int>(300, 150));
    EXPECT_EQ(cacheFiles(), juce::StringArray("101.newsObject"));
    // Being read from the cache does not make an item viewed; it still counts as unread.
    EXPECT_EQ(lastCounts(), std::make_pair(1, 1));

    // A failed list empties the cache and hides the button, as does no server.
    serveList({ at("/items/101.xml") }, 503);
    // The body still names 101, so it is the 503 status alone that makes the list count as failed.
    runNews();
    EXPECT_TRUE(cacheFiles().isEmpty());
    EXPECT_EQ(lastCounts(), std::make_pair(0, 0));

    serveList({ at("/items/101.xml") });
    // Fills the cache again, so that the run without a server has a file to remove.
    runNews();
    ASSERT_EQ(cacheFiles().size(), 1);
    controller.reset();
    server.stop();
    runNews();
    EXPECT_TRUE(cacheFiles().isEmpty());
    EXPECT_EQ(lastCounts(), std::make_pair(0, 0));
}

// The addresses differ but both end in 101.xml, and an item is identified by that number. Which of
// the two is kept is not checked.
TEST_F(NewsController, TwoLinesForOneIdGiveOneItem)
{
    serveList({ at("/a/101.xml"), at("/b/101.xml") });
    serveItem("/a/101.xml", { 101, "/pictures/a.png" });
    serveItem("/b/101.xml", { 101, "/pictures/b.png" });
    auto& news = runNews();
    EXPECT_EQ(news.getNewsList().size(), 1u);
    EXPECT_EQ(lastCounts(), std::make_pair(1, 1));
}

TEST_F(NewsController, HostileListsItemsAndPicturesAreIgnored)
{
    const auto secret = folder.getFolder().getChildFile("secret.png");
    // A picture that would decode, so the item is dropped for its file address and not for broken
    // image data.
    ASSERT_TRUE(secret.replaceWithData(newstest::pngOf(20, 20).getData(), newstest::pngOf(20, 20).getSize()));

    // Makes a small PNG claim enormous dimensions. After the 8-byte signature and the chunk's
    // 4-byte length and 4-byte type, the width starts at byte 16 and the height at byte 20.
    const auto hugeSide = [] {
        auto png = newstest::pngOf(300, 150);
        auto* ihdr = static_cast<juce::uint8*>(png.getData()) + 16;
        for (int field = 0; field < 2; ++field)
        {
            // Both fields are big-endian: 00 01 86 a0 is 65536 + 34464 = 100000.
            ihdr[field * 4 + 0] = 0;
            ihdr[field * 4 + 1] = 0x01;
            ihdr[field * 4 + 2] = 0x86;
            ihdr[field * 4 + 3] = 0xa0; // 100000
        }
        return png;
    }();

    // The first five entries are never requested: two have other schemes, one has no number, one
    // has eleven digits, more than a 32-bit integer holds, and one is blank. Items 6 to 9 are
    // fetched and fail later.
    serveList({ "file:///etc/passwd", "ftp://127.0.0.1:" + std::to_string(server.getPort()) + "/5.xml",
                at("/items/abc.xml"), at("/items/12345678901.xml"), "", at("/items/6.xml"), at("/items/7.xml"),
                at("/items/8.xml"), at("/items/9.xml") });
    // With an empty imagePath serveItem adds no picture route; the document carries the file
    // address instead.
    Item local { 6, "" };
    local.imageAddress = "file://" + secret.getFullPathName().toStdString();
    serveItem("/items/6.xml", local);
    serveItem("/items/7.xml", { 7, "/pictures/huge.png" });
    LoopbackHttpServer::Answer fiftyMegabytes;
    fiftyMegabytes.generatedBytes = 50 * 1024 * 1024;
    server.route("/pictures/huge.png", fiftyMegabytes);
    serveItem("/items/8.xml", { 8, "/pictures/claims.png" }, hugeSide);
    serveItem("/items/9.xml", { 9, "/pictures/9.png" });
    LoopbackHttpServer::Answer notXml = newstest::text(std::string(200 * 1024, '<'));
    // Replaces the document just served for item 9 with 204800 opening brackets. Its picture route
    // remains, but the path never appears among the requests.
    server.route("/items/9.xml", notXml);

    auto& news = runNews();
    EXPECT_TRUE(news.getNewsList().empty());
    EXPECT_EQ(lastCounts(), std::make_pair(0, 0));
    EXPECT_TRUE(cacheFiles().isEmpty());
    // The order shows one item finished before the next begins: each picture follows its own
    // document. Item 6 has no picture request because its address is not one to fetch.
    const std::vector<std::string> expected { SxNewsController::newsListPath, "/items/6.xml", "/items/7.xml",
                                              "/pictures/huge.png", "/items/8.xml", "/pictures/claims.png",
                                              "/items/9.xml" };
    EXPECT_EQ(server.getRequestedPaths(), expected);

    // A ten-megabyte list is stopped at its cap.
    server.clearRequests();
    LoopbackHttpServer::Answer hugeList;
    // A valid line comes before the filler, so the missing request for item 9 shows that an
    // oversized list is dropped whole and not used up to the cap.
    hugeList.body = at("/items/9.xml") + "\n";
    hugeList.generatedBytes = 10 * 1024 * 1024;
    server.route(SxNewsController::newsListPath, hugeList);
    runNews();
    EXPECT_EQ(server.getRequestedPaths(), std::vector<std::string> { SxNewsController::newsListPath });
    EXPECT_EQ(lastCounts(), std::make_pair(0, 0));
}

// Prepares a cache folder by hand with a link to another folder, a truncated item and an
// unreadable viewed file, none of which may stop the start.
TEST_F(NewsController, CacheFilesThatDoNotParseOrLinkElsewhereAreSkipped)
{
    ASSERT_TRUE(newsFolder().createDirectory());
    const auto outside = folder.getFolder().getChildFile("outside");
    ASSERT_TRUE(outside.createDirectory());
    // Carries the name of a listed item, so a search that followed the link would either take it
    // as cached or delete it.
    ASSERT_TRUE(outside.getChildFile("101.newsObject").replaceWithText("keep me"));
    ASSERT_TRUE(outside.createSymbolicLink(newsFolder().getChildFile("linked"), true));
    ASSERT_TRUE(newsFolder().getChildFile("102.newsObject").replaceWithText("<plist><dict><key>"));
    ASSERT_TRUE(newsFolder().getChildFile(SxNewsController::viewedFileName).replaceWithText("garbage"));

    serveList({ at("/items/101.xml"), at("/items/102.xml") });
    auto& news = runNews();
    EXPECT_TRUE(news.getNewsList().empty());
    EXPECT_EQ(lastCounts(), std::make_pair(0, 0));
    // The sweep and the listing did not follow the link (101 is not cached, so
    // it is fetched again), and the broken 102 stays until the list drops it.
    EXPECT_EQ(outside.getChildFile("101.newsObject").loadFileAsString(), "keep me");
    EXPECT_TRUE(newsFolder().getChildFile("102.newsObject").existsAsFile());
    // 102 is not requested: a file with its name exists, which is enough to prevent the download
    // even though the file gives no item.
    EXPECT_EQ(server.getRequestedPaths(), (std::vector<std::string> { SxNewsController::newsListPath, "/items/101.xml" }));
}

TEST_F(NewsController, AStalledServerNeitherBlocksTheLoopNorTheControllersEnd)
{
    LoopbackHttpServer::Answer stalled;
    stalled.stall = true;
    server.route(SxNewsController::newsListPath, stalled);

    auto publisherSettings = publisher();
    // A minute is far longer than the test should take, so a quick end has to come from the
    // cancelled fetch and not from a time limit.
    publisherSettings.connectTimeoutMs = 60000;
    publisherSettings.transferTimeoutMs = 60000;
    // Held in a local pointer so that the test can destroy it in mid-download; TearDown sees an
    // empty fixture pointer.
    auto news = std::make_unique<SxNewsController>(publisherSettings, newstest::product, newsFolder());
    news->callback = &frame;
    news->startNews();
    ASSERT_TRUE(testloop::runUntil([this] { return server.getRequestCount() == 1; }));

    bool posted = false;
    juce::MessageManager::callAsync([&posted] { posted = true; });
    EXPECT_TRUE(testloop::runUntil([&posted] { return posted; }));
    EXPECT_TRUE(news->isDownloading());

    news.reset(); // cancels the fetch and stops the thread
    // Runs what was queued before the controller went away, so a late hand-back to the callback
    // would show in the counts.
    EXPECT_TRUE(testloop::runPostedMessages());
    EXPECT_TRUE(frame.counts.empty());
}

TEST_F(NewsController, ThePopoverListsTheNewestFirstAndMarksEverythingViewed)
{
    // The ids are listed in rising order, the reverse of what the pop-over has to show.
    std::vector<std::string> lines;
    for (int id = 1; id <= 4; ++id)
    {
        const auto path = "/items/" + std::to_string(id) + ".xml";
        lines.push_back(at(path));
        serveItem(path, { id, "/pictures/" + std::to_string(id) + ".png", "https://www.korvalin.com/news/" + std::to_string(id) });
    }
    serveList(lines);
    auto& news = runNews();
    ASSERT_EQ(lastCounts(), std::make_pair(4, 4));

    juce::Component window;
    window.setSize(1200, 800);
    juce::TextButton newsButton("newsButton");
    window.addAndMakeVisible(newsButton);
    newsButton.setBounds(900, 1, 50, 30);
    window.addChildComponent(news);
    window.addToDesktop(0);
    window.setVisible(true);

    news.controlChanged(&newsButton);
    auto* popover = news.getPopover();
    ASSERT_NE(popover, nullptr);
    EXPECT_EQ(popover->getName(), "newsPopoverBox");
    ASSERT_NE(popover->getNewsCallOutBox(), nullptr);
    EXPECT_TRUE(popover->getNewsCallOutBox()->isVisible());
    EXPECT_EQ(popover->getBackground()->getBounds().getWidth(), 375);
    EXPECT_EQ(popover->getBackground()->getHeight(), 450);
    // Four rows of 127 make 508, more than the 450 of the background, so the content has to
    // scroll.
    EXPECT_EQ(popover->getContent()->getBounds(), juce::Rectangle<int>(0, 0, 375, 508));
    EXPECT_EQ(popover->getNewsScroller()->getScrollBarThickness(), 10);
    EXPECT_TRUE(popover->getNewsScroller()->isVerticalScrollBarShown());
    for (int row = 0; row < 4; ++row)
    {
        auto* button = popover->getRowButton(row);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getName(), juce::String(row));
        EXPECT_EQ(button->getBounds(), juce::Rectangle<int>(0, row * 127, 375, 127));
        // Row 0 holds item 4 and row 3 holds item 1, so the button names, which count rows, are
        // not item ids.
        EXPECT_EQ(news.getNewsList()[(size_t) row]->getNewsId(), 4 - row);
    }

    // Read while the pop-over is still open: the viewed flags are written on opening, ahead of the
    // change in the count.
    const auto viewedXml = SxPropertySet::parseXmlText(newsFolder().getChildFile("News.plist").loadFileAsString());
    ASSERT_NE(viewedXml, nullptr);
    SxPropertySet viewed;
    viewed.fromPlistXml(*viewedXml);
    for (int id = 1; id <= 4; ++id)
        EXPECT_TRUE(viewed.getBoolValue(juce::String(id) + "Viewed", false)) << id;
    EXPECT_EQ(lastCounts(), std::make_pair(4, 4)); // the badge waits for the close

    // triggerClick posts the click instead of running it at once, so its effects have to be waited
    // for.
    popover->getRowButton(0)->triggerClick();
    ASSERT_TRUE(testloop::runUntil([this] { return frame.pages.size() == 1; }));
    EXPECT_EQ(frame.pages[0], "https://www.korvalin.com/news/4");
    // The first number stays at 4: viewing clears the unread count but keeps the items.
    EXPECT_EQ(lastCounts(), std::make_pair(4, 0));
    EXPECT_EQ(popover->getNewsCallOutBox(), nullptr);

    // Dismissed from outside: the badge drops, nothing opens.
    news.controlChanged(&newsButton);
    // Hiding the box stands in for a click outside it.
    news.getPopover()->getNewsCallOutBox()->setVisible(false);
    // The last pair is (4, 0) already from the click, so only a further entry in the list shows
    // that this close was reported too.
    ASSERT_TRUE(testloop::runUntil([this] { return frame.counts.size() >= 3; }));
    EXPECT_EQ(lastCounts(), std::make_pair(4, 0));
    EXPECT_EQ(frame.pages.size(), 1);
    // Taken out of the window before runNews replaces the controller.
    window.removeChildComponent(&news);

    // The next start counts every item read.
    server.clearRequests();
    // A new controller on the same folder knows nothing of the clicks, so the zero unread comes
    // from the saved flags.
    runNews();
    EXPECT_EQ(lastCounts(), std::make_pair(4, 0));
    EXPECT_EQ(server.getRequestedPaths(), std::vector<std::string> { SxNewsController::newsListPath });
}

TEST_F(NewsController, TwoItemsMakeAPopoverTwoRowsHigh)
{
    serveList({ at("/items/1.xml"), at("/items/2.xml") });
    serveItem("/items/1.xml", { 1, "/pictures/1.png" });
    serveItem("/items/2.xml", { 2, "/pictures/2.png" });
    auto& news = runNews();

    juce::Component window;
    window.setSize(1200, 800);
    juce::TextButton newsButton("newsButton");
    window.addAndMakeVisible(newsButton);
    newsButton.setBounds(900, 1, 50, 30);
    window.addToDesktop(0);
    window.setVisible(true);

    news.controlChanged(&newsButton);
    ASSERT_NE(news.getPopover(), nullptr);
    // Two rows of 127 give 254, so with less content the background shrinks to fit instead of
    // staying at 450.
    EXPECT_EQ(news.getPopover()->getBackground()->getHeight(), 254);

    juce::TextButton otherButton("otherButton");
    news.controlChanged(&otherButton); // ignored
    // The call-out opened by newsButton is still there, so another button neither closes nor
    // replaces it.
    EXPECT_NE(news.getPopover()->getNewsCallOutBox(), nullptr);
}
