/*
 * Runs the product frame in a real window against a loopback server and checks when a notice is
 * fetched, shown, marked seen and opened in the browser. The fixture gives each test its own
 * temporary home, so seen flags and reminder files start out absent. A check is started by opening
 * a photo or by calling startNoticesCheck, and the tests then pump the message loop until the
 * notices holder is idle or shows its call-out. Results are read from the server's request list,
 * the files under the home and the recorded browser starts. Waiting for the holder before counting
 * requests matters, because the fetches run off the message thread.
 */
#include "CommandsTestSupport.h"

#include "app/CommandLine.h"
#include "core/SxPropertySet.h"
#include "core/SxPublisherServer.h"
#include "online/SxAdvertisementClass.h"
#include "online/SxKorvNotification.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TestPeerMouse.h"
#include "ui/kit/SxCallOutBox.h"
#include "ui/kit/SxComponent.h"

using namespace commands_test;

namespace
{
    // The tests count requests by this exact path, so it has to match the path the product asks
    // the publisher for.
    const std::string noticePath = "/notify/WinOS.korvNotification";

    // Returns the whole PNG in a string so it can serve as a response body or as file contents.
    // The explicit length matters: PNG data contains zero bytes, and a string built from the
    // pointer alone would stop at the first one.
    std::string encodePng(int width, int height)
    {
        juce::Image image(juce::Image::RGB, width, height, true);
        // The temporary Graphics is destroyed at the end of this statement, so the fill is
        // finished before the image is encoded.
        juce::Graphics(image).fillAll(juce::Colours::orange);
        juce::MemoryOutputStream bytes;
        juce::PNGImageFormat().writeImageToStream(image, bytes);
        return std::string((const char*) bytes.getData(), bytes.getDataSize());
    }

    // Builds the document with the same property set class the product uses, so these tests check
    // what is done with the values and not the plist syntax itself.
    std::string plist(std::initializer_list<std::pair<const char*, juce::String>> pairs)
    {
        SxPropertySet set;
        for (const auto& [key, value] : pairs)
            set.setString(key, value);
        return set.toPlistXml()->toString().toStdString();
    }

    // Body and type are taken by value and moved on, so a large encoded picture is not copied
    // again here.
    LoopbackHttpServer::Answer answer(int status, std::string body, std::string type = "application/xml")
    {
        LoopbackHttpServer::Answer a;
        a.status = status;
        a.body = std::move(body);
        a.contentType = std::move(type);
        return a;
    }

    // The product frame, with photos opening into a small preview box: the
    // renders each open starts stay quick.
    class QuickRenderFrame : public TessarynAppComponent
    {
    public:
        QuickRenderFrame() { profile.previewSize = { 0, 0, 240, 240 }; }
    };

    // Overriding createMainComponent is what puts the quick frame into the main window; the rest
    // of the application is the product's own.
    class QuickRenderApplication : public Tessaryn
    {
    public:
        GenericAppComponent* createMainComponent() override { return new QuickRenderFrame(); }
    };

    // The product frame in its main window, a loopback publisher, photos to
    // open and the stand-in browser.
    class NoticesTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // A skip here returns from SetUp and leaves out the test body, but TearDown still
            // runs. It then meets null window and application pointers, which reset accepts.
            if (std::getenv("DISPLAY") == nullptr)
                GTEST_SKIP() << "needs an X server";
            home = juce::File::createTempFile("notices-home");
            ASSERT_TRUE(home.createDirectory());
            // Both variables are set before the application and its window exist, so that
            // settings, seen flags and reminders land under the temporary home and not in the real
            // user's folders.
            environment.set("HOME", home.getFullPathName().toStdString());
            environment.set("XDG_CONFIG_HOME", home.getChildFile("cfg").getFullPathName().toStdString());
            ASSERT_TRUE(server.start());
            // The default is a missing notice: a check then ends without a call-out. Tests that
            // want one replace this route through serveNotice.
            server.route(noticePath, answer(404, "missing"));
            opener = std::make_unique<RecordingOpener>(environment, home);
            application = std::make_unique<QuickRenderApplication>();
            window = std::make_unique<KorvMainWindow>(*application);
            // A plain pointer into the window, which has to be alive whenever a test uses it.
            frame = window->getFrame();
            ASSERT_NE(frame, nullptr);
            frame->postInitialise();
            runLoop(50);
            auto* settings = frame->getMainSettings();
            ASSERT_NE(settings, nullptr);
            // The address is known only once the server runs, so it is stored here, before a test
            // can start a check.
            settings->setValue(SxPublisherServer::baseKey, server.getBaseAddress());
            // The bounds only end a fetch that never answers: a loaded
            // machine can take seconds to serve one of these.
            settings->setValue(SxPublisherServer::connectTimeoutKey, 60000);
            settings->setValue(SxPublisherServer::transferTimeoutKey, 60000);
            photo = home.getChildFile("photo.png");
            // The stream is closed when SetUp returns, so the photo is complete on disk before the
            // test body opens it.
            juce::FileOutputStream out(photo);
            juce::Image image(juce::Image::RGB, 40, 30, true);
            juce::PNGImageFormat().writeImageToStream(image, out);
        }

        void TearDown() override
        {
            // The window was built on a reference to the application, so it goes first. Both end
            // before the server stops and the home is deleted, so nothing of the frame is left to
            // use either.
            window.reset();
            application.reset();
            runLoop(20);
            server.stop();
            home.deleteRecursively();
        }

        // Dereferences without a check; the first test asserts that the holder exists.
        SxAdvertisementClass& holder() { return *frame->getNews().getNoticesHolder(); }

        // This is the setting that the open path compares with its limit. Calls to
        // startNoticesCheck work without it, as the reminder tests show.
        void setSaveCount(int count) { frame->getMainSettings()->setValue("currentSaveCount_v2", count); }

        // Opens the photo as a first start's command line does and waits for
        // the notice check it may start to end.
        void openPhoto()
        {
            // The quotes keep the path together as one argument even if it contains spaces.
            handleCommandLine(*frame, "\"" + photo.getFullPathName() + "\"");
            waitForCheck();
        }

        // Ends when the holder is idle or as soon as a call-out is up. It also returns at once
        // when no check was started, so a true result alone does not prove that a check ran;
        // callers look at the request count or the call-out as well.
        bool waitForCheck()
        {
            return runUntil([this] { return ! holder().isBusy() || holder().getCallOutBox() != nullptr; });
        }

        size_t requestsFor(const std::string& path) const
        {
            size_t count = 0;
            for (const auto& request : server.getRequests())
                count += request.path == path ? 1 : 0;
            return count;
        }

        // Replaces the default 404 with a notice document and puts a picture at /n1.png. The
        // picture is served whether or not the notice points to it, so a test can assert that it
        // was not asked for.
        void serveNotice(std::initializer_list<std::pair<const char*, juce::String>> pairs, int width = 400,
                         int height = 800)
        {
            server.route(noticePath, answer(200, plist(pairs)));
            server.route("/n1.png", answer(200, encodePng(width, height), "image/png"));
        }

        juce::String pictureAddress() const { return server.getBaseAddress() + "/n1.png"; }

        // A missing or unreadable seen file gives an empty set, so a lookup with a default of
        // false then reads as not seen.
        SxPropertySet seenFlags()
        {
            SxPropertySet flags;
            if (auto xml = SxPropertySet::parseXmlText(SxAdvertisementClass::getSeenFile().loadFileAsString()))
                flags.fromPlistXml(*xml);
            return flags;
        }

        // Spelled out from the home and not asked of the product, so a change of the folder's
        // place makes the reminder tests fail.
        juce::File reminderFolder() const
        {
            return home.getChildFile("cfg/Application Support/Tessaryn Art/RemindNotifications");
        }

        // Writes a reminder as a pair of files named after its id: the notification and, on
        // request, a 100 x 50 picture. The assertions return from this helper only, so after a
        // failure the calling test goes on and fails at its own checks.
        void writeReminder(const juce::String& id, bool withPicture, const juce::String& blacklist = {},
                           const juce::String& imageURL = {})
        {
            ASSERT_TRUE(reminderFolder().createDirectory());
            SxPropertySet set;
            set.setString("notificationID", id);
            set.setString("blacklist", blacklist);
            set.setString("imageURL", imageURL);
            set.setString("navigateToURL", "https://example.org/" + id);
            set.setString("productID", "tessarynart");
            ASSERT_TRUE(set.toPlistXml()->writeTo(reminderFolder().getChildFile(id + ".korvNotification")));
            if (withPicture)
            {
                const auto png = encodePng(100, 50);
                ASSERT_TRUE(reminderFolder().getChildFile(id + ".korvPicture").replaceWithData(png.data(), png.size()));
            }
        }

        // True while either file of the pair is left, so a false result means that both are gone.
        bool reminderFilesExist(const juce::String& id) const
        {
            return reminderFolder().getChildFile(id + ".korvNotification").exists()
                   || reminderFolder().getChildFile(id + ".korvPicture").exists();
        }

        // Gives null unless the call-out holds exactly one child and that child is a button, so a
        // test using it also checks that nothing else was added.
        juce::Button* shownPicture()
        {
            auto* content = holder().getContent();
            if (content == nullptr || content->getNumChildComponents() != 1)
                return nullptr;
            return dynamic_cast<juce::Button*>(content->getChildComponent(0));
        }

        // Sends the click through the window and not to the button's handler, so the modal state
        // and the hit test take part. If no picture shows, only this helper returns, and the
        // test's wait for the closed box then fails.
        void clickPicture()
        {
            auto* picture = shownPicture();
            ASSERT_NE(picture, nullptr);
            TestPeerMouse mouse(*window);
            mouse.click(*picture, picture->getLocalBounds().getCentre().toFloat());
        }

        // A click on the canvas, far from the call-out.
        void clickOutside()
        {
            auto* canvas = frame->getCanvasComponent();
            ASSERT_NE(canvas, nullptr);
            TestPeerMouse mouse(*window);
            // Halfway across and 20 pixels above the lower edge of the canvas.
            mouse.click(*canvas, { canvas->getWidth() * 0.5f, canvas->getHeight() - 20.0f });
        }

        bool waitForClosed()
        {
            return runUntil([this] { return holder().getCallOutBox() == nullptr; });
        }

        AppTestEnvironment environment;
        juce::File home, photo;
        LoopbackHttpServer server;
        std::unique_ptr<RecordingOpener> opener;
        std::unique_ptr<Tessaryn> application;
        std::unique_ptr<KorvMainWindow> window;
        GenericAppComponent* frame = nullptr;
    };
}

TEST_F(NoticesTest, OnlyASaveCountAboveFiveStartsAChecksAtEachOpen)
{
    // The holder is a child of the frame with empty bounds, so it takes no space; the call-out is
    // added to the frame itself.
    ASSERT_NE(frame->getNews().getNoticesHolder(), nullptr);
    EXPECT_EQ(frame->getNews().getNoticesHolder()->getParentComponent(), frame);
    EXPECT_EQ(frame->getNews().getNoticesHolder()->getBounds(), juce::Rectangle<int>());

    // Three opens below the limit: with no save count stored, with exactly 5, and through a second
    // instance's command line. None may send a request.
    openPhoto();
    setSaveCount(5);
    openPhoto();
    handleOtherInstanceCommandLine(*frame, "\"" + photo.getFullPathName() + "\"");
    waitForCheck();
    // Lets calls that were already posted run, so a check queued by the last open would be counted
    // too.
    runPosted();
    EXPECT_EQ(requestsFor(noticePath), 0u);

    setSaveCount(6);
    // The count is a running total: the first open has to bring it to 1, the second to 2, and the
    // second instance's open below to 3. A check is therefore due at each open, not once per
    // start.
    for (size_t opens = 1; opens <= 2; ++opens)
    {
        openPhoto();
        ASSERT_TRUE(runUntil([&] { return requestsFor(noticePath) == opens && ! holder().isBusy(); }));
    }
    handleOtherInstanceCommandLine(*frame, "\"" + photo.getFullPathName() + "\"");
    ASSERT_TRUE(runUntil([&] { return requestsFor(noticePath) == 3 && ! holder().isBusy(); }));
    EXPECT_EQ(holder().getCallOutBox(), nullptr);
    // A 404 answer must not create the seen file, or a failed fetch could leave a mark.
    EXPECT_FALSE(SxAdvertisementClass::getSeenFile().exists());
}

TEST_F(NoticesTest, TheNoticeShowsFittedAtTheProductsButtonAndAClickOpensItsPage)
{
    serveNotice({ { "notificationID", "n1" }, { "imageURL", pictureAddress() },
                  { "navigateToURL", "https://example.org/offer?a=1" } });
    setSaveCount(6);
    openPhoto();
    ASSERT_TRUE(runUntil([this] { return holder().getCallOutBox() != nullptr; }));

    auto* box = holder().getCallOutBox();
    auto* products = FrameCommands::findChildByName(*frame, "productsButton");
    ASSERT_NE(products, nullptr);
    EXPECT_EQ(box->getParentComponent(), frame);
    // The button's bounds are relative to its own parent, so they are converted to the frame's
    // coordinates, which the call-out's target area uses.
    EXPECT_EQ(box->getTargetArea(), frame->getLocalArea(products->getParentComponent(), products->getBounds()));
    // With false the box may be anywhere in the modal stack. A render's busy overlay can be in
    // front of it.
    EXPECT_TRUE(box->isCurrentlyModal(false));
    auto* content = holder().getContent();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->getParentComponent(), box);
    // The 400 x 800 picture is fitted by its longer side: 800 becomes 512 and 400 becomes 256, and
    // each side is then one larger, which gives 257 x 513.
    EXPECT_EQ(content->getWidth(), 257);
    EXPECT_EQ(content->getHeight(), 513);
    auto* picture = shownPicture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getName(), "mainImageButton");
    EXPECT_EQ(picture->getBounds(), content->getLocalBounds());
    // Nothing may reach the browser before the click.
    EXPECT_TRUE(opener->starts().isEmpty());

    clickPicture();
    ASSERT_TRUE(waitForClosed());
    ASSERT_TRUE(opener->waitForStarts(1));
    // One start with one argument: the query part of the address has to arrive unchanged.
    EXPECT_EQ(opener->starts()[0], juce::StringArray({ "https://example.org/offer?a=1" }));
    // The busy overlay of a render may still be modal; the call-out is not.
    auto* modals = juce::ModalComponentManager::getInstance();
    for (int i = 0; i < modals->getNumModalComponents(); ++i)
        EXPECT_EQ(dynamic_cast<SxCallOutBox*>(modals->getModalComponent(i)), nullptr);

    const auto seenText = SxAdvertisementClass::getSeenFile().loadFileAsString();
    EXPECT_TRUE(seenText.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << seenText;
    EXPECT_FALSE(seenText.contains("DOCTYPE"));
    EXPECT_EQ(SxAdvertisementClass::getSeenFile(),
              home.getChildFile("cfg/Application Support/Tessaryn Art/Notifications/notification.plist"));
    EXPECT_TRUE(seenFlags().getBoolValue("n1", false));

    // Seen: the next open fetches the document, not the picture, and shows nothing.
    const auto pictures = requestsFor("/n1.png");
    openPhoto();
    ASSERT_TRUE(runUntil([this] { return requestsFor(noticePath) == 2 && ! holder().isBusy(); }));
    EXPECT_EQ(holder().getCallOutBox(), nullptr);
    EXPECT_EQ(requestsFor("/n1.png"), pictures);
}

TEST_F(NoticesTest, AClickOutsideMarksTheNoticeSeenAndOpensNothing)
{
    serveNotice({ { "notificationID", "n1" }, { "imageURL", pictureAddress() },
                  { "navigateToURL", "https://example.org/offer" } }, 1024, 512);
    setSaveCount(6);
    openPhoto();
    ASSERT_TRUE(runUntil([this] { return holder().getCallOutBox() != nullptr; }));
    // The same fit for a wide picture: 1024 becomes 512 and 512 becomes 256, plus one on each
    // side.
    EXPECT_EQ(holder().getContent()->getWidth(), 513);
    EXPECT_EQ(holder().getContent()->getHeight(), 257);

    clickOutside();
    ASSERT_TRUE(waitForClosed());
    EXPECT_TRUE(seenFlags().getBoolValue("n1", false));
    // The browser start may come after the call-out has closed, so the loop runs a little longer
    // before the list is expected to be empty.
    runLoop(200);
    EXPECT_TRUE(opener->starts().isEmpty());
}

TEST_F(NoticesTest, BlacklistedUnnamedOrSeenNoticesAreNotShownAndOddPagesAreNotOpened)
{
    setSaveCount(6);
    struct Case { const char* id; const char* blacklist; bool seenBefore; };
    // The first case shows that blacklist entries are trimmed and compared without regard to case:
    // " TESSARYNART " matches the product id tessarynart. The seen case has to stay last, because
    // the two before it expect that no seen file exists.
    for (const auto& c : { Case { "n1", " other , TESSARYNART ", false }, Case { "", "", false },
                           Case { "n1", "", true } })
    {
        if (c.seenBefore)
        {
            SxPropertySet flags;
            flags.setBool("n1", true);
            ASSERT_TRUE(SxAdvertisementClass::getSeenFile().getParentDirectory().createDirectory());
            ASSERT_TRUE(flags.toPlistXml()->writeTo(SxAdvertisementClass::getSeenFile()));
        }
        // Clears the earlier case's requests, so the expected counts of 1 and 0 hold for each case
        // alone.
        server.clearRequests();
        serveNotice({ { "notificationID", c.id }, { "imageURL", pictureAddress() },
                      { "navigateToURL", "https://example.org/x" }, { "blacklist", c.blacklist } });
        frame->startNoticesCheck();
        ASSERT_TRUE(runUntil([this] { return requestsFor(noticePath) == 1 && ! holder().isBusy(); })) << c.id;
        EXPECT_EQ(holder().getCallOutBox(), nullptr) << c.id << c.blacklist;
        // The notice is turned down from its document alone, before any picture is fetched.
        EXPECT_EQ(requestsFor("/n1.png"), 0u) << c.id << c.blacklist;
        if (! c.seenBefore)
        {
            EXPECT_FALSE(SxAdvertisementClass::getSeenFile().exists()) << c.id << c.blacklist;
        }
    }

    SxAdvertisementClass::getSeenFile().deleteFile();
    int next = 2;
    for (const char* page : { "file:///etc", "javascript:x" })
    {
        // A click marks its notice as seen, so each page needs a new id, n2 and then n3; with a
        // repeated id the second call-out would not appear.
        const juce::String id = "n" + juce::String(next++);
        serveNotice({ { "notificationID", id }, { "imageURL", pictureAddress() }, { "navigateToURL", page } });
        frame->startNoticesCheck();
        ASSERT_TRUE(runUntil([this] { return holder().getCallOutBox() != nullptr; })) << page;
        clickPicture();
        ASSERT_TRUE(waitForClosed()) << page;
        // The click still closes the box and marks the notice as seen, although its page is not
        // opened.
        EXPECT_TRUE(seenFlags().getBoolValue(id, false)) << page;
    }
    runLoop(200);
    EXPECT_TRUE(opener->starts().isEmpty());
}

TEST_F(NoticesTest, RemindersComeFirstOnePerCheckAndTheirFilesGo)
{
    // The blacklist names this product and the reminder is expected to show all the same: the list
    // is applied to fetched notices, not to reminders.
    writeReminder("r1", true, "tessarynart");
    writeReminder("r2", true);
    // Reminders still listed are not appended again by a later load.
    holder().loadReminders();
    holder().loadReminders();
    EXPECT_EQ(holder().getNumReminders(), 2);
    juce::StringArray shown;
    for (int check = 0; check < 2; ++check)
    {
        frame->startNoticesCheck();
        ASSERT_TRUE(runUntil([this] { return holder().getCallOutBox() != nullptr; })) << check;
        // While a reminder is left, a check takes it and asks the server for nothing, neither for
        // the notice document nor for a picture.
        EXPECT_EQ(server.getRequestCount(), 0u);
        const auto id = holder().getCurrentNotice()->getNotificationID();
        shown.add(id);
        // The files are gone as soon as the reminder shows, not only when it is closed, so it
        // can't come back at a later start.
        EXPECT_FALSE(reminderFilesExist(id)) << id;
        // The 100 x 50 picture is enlarged to the same 512 x 256 fit plus one, so small pictures
        // are scaled up as well.
        EXPECT_EQ(holder().getContent()->getWidth(), 513);
        EXPECT_EQ(holder().getContent()->getHeight(), 257);
        // A second check while it is shown does nothing.
        frame->startNoticesCheck();
        EXPECT_EQ(server.getRequestCount(), 0u);
        clickOutside();
        ASSERT_TRUE(waitForClosed());
    }
    // The order in which the folder lists its files is not fixed, so only the set of shown ids is
    // compared.
    shown.sort(false);
    EXPECT_EQ(shown, juce::StringArray({ "r1", "r2" }));
    EXPECT_EQ(holder().getNumReminders(), 0);

    // With the reminders used up, the next check goes to the server. No save count was set in this
    // test, so the limit belongs to the open path and not to startNoticesCheck.
    frame->startNoticesCheck();
    ASSERT_TRUE(runUntil([this] { return requestsFor(noticePath) == 1 && ! holder().isBusy(); }));
}

TEST_F(NoticesTest, AReminderWithoutPictureFetchesItOffTheMessageThreadAndASeenOneOnlyGoes)
{
    // Seen already: not shown, its files deleted all the same.
    SxPropertySet flags;
    flags.setBool("r9", true);
    ASSERT_TRUE(SxAdvertisementClass::getSeenFile().getParentDirectory().createDirectory());
    ASSERT_TRUE(flags.toPlistXml()->writeTo(SxAdvertisementClass::getSeenFile()));
    writeReminder("r9", true);
    frame->startNoticesCheck();
    ASSERT_TRUE(runUntil([this] { return ! holder().isBusy(); }));
    EXPECT_EQ(holder().getCallOutBox(), nullptr);
    EXPECT_FALSE(reminderFilesExist("r9"));
    EXPECT_EQ(server.getRequestCount(), 0u);

    // The picture's fetch stalls: the check returns at once and the loop runs.
    // Only the frame's end cancels it.
    frame->getMainSettings()->setValue(SxPublisherServer::connectTimeoutKey, 600000);
    frame->getMainSettings()->setValue(SxPublisherServer::transferTimeoutKey, 600000);
    LoopbackHttpServer::Answer stalled;
    stalled.stall = true;
    server.route("/slow.png", stalled);
    writeReminder("r3", false, {}, server.getBaseAddress() + "/slow.png");
    frame->startNoticesCheck();
    EXPECT_TRUE(holder().isBusy());
    ASSERT_TRUE(runUntil([this] { return requestsFor("/slow.png") == 1; }));
    bool posted = false;
    // If the fetch blocked the message thread, this call would not run and the wait below would
    // fail.
    juce::MessageManager::callAsync([&posted] { posted = true; });
    ASSERT_TRUE(runUntil([&posted] { return posted; }));
    EXPECT_EQ(holder().getCallOutBox(), nullptr);
    EXPECT_TRUE(holder().isBusy());

    // Another check while the picture is on its way changes nothing.
    writeReminder("r6", true);
    frame->startNoticesCheck();
    runPosted();
    // The new reminder's files are still there, so it was not taken up and is left for a later
    // check.
    EXPECT_TRUE(reminderFilesExist("r6"));
    EXPECT_EQ(holder().getCurrentNotice()->getNotificationID(), "r3");
    EXPECT_EQ(server.getRequestCount(), 1u);
}

TEST_F(NoticesTest, AReminderWithoutPictureShowsTheOneFromItsImageAddress)
{
    server.route("/n1.png", answer(200, encodePng(400, 800), "image/png"));
    writeReminder("r4", false, {}, pictureAddress());
    // An undecodable picture file falls back to the address too.
    writeReminder("r5", false, {}, pictureAddress());
    ASSERT_TRUE(reminderFolder().getChildFile("r5.korvPicture").replaceWithText("not a picture"));
    // One reminder per check in either order. Both have to end with the 400 x 800 picture from the
    // server, hence 257 x 513 each time.
    for (int check = 0; check < 2; ++check)
    {
        frame->startNoticesCheck();
        ASSERT_TRUE(runUntil([this] { return holder().getCallOutBox() != nullptr; })) << check;
        EXPECT_EQ(holder().getContent()->getWidth(), 257);
        EXPECT_EQ(holder().getContent()->getHeight(), 513);
        clickOutside();
        ASSERT_TRUE(waitForClosed());
    }
    // Each reminder fetched the picture for itself, although both name the same address.
    EXPECT_EQ(requestsFor("/n1.png"), 2u);
    EXPECT_EQ(requestsFor(noticePath), 0u);
    EXPECT_FALSE(reminderFilesExist("r4"));
    EXPECT_FALSE(reminderFilesExist("r5"));
}

TEST_F(NoticesTest, RemindersWithUnsafeIdsTouchNoFile)
{
    // Joined to the reminder folder, the id ../keep plus .korvPicture leads to exactly this file
    // one level up. It would be read or deleted if the id were used as a path.
    const auto outside = home.getChildFile("cfg/Application Support/Tessaryn Art/keep.korvPicture");
    ASSERT_TRUE(outside.getParentDirectory().createDirectory());
    ASSERT_TRUE(outside.replaceWithText("keep"));
    ASSERT_TRUE(reminderFolder().createDirectory());
    SxPropertySet set;
    set.setString("notificationID", "../keep");
    set.setString("imageURL", pictureAddress());
    const auto file = reminderFolder().getChildFile("odd.korvNotification");
    ASSERT_TRUE(set.toPlistXml()->writeTo(file));
    // Cut off in the middle of a tag: a file that can't be parsed must not keep the check from
    // ending.
    ASSERT_TRUE(reminderFolder().getChildFile("broken.korvNotification").replaceWithText("<plist><dict><key>"));

    frame->startNoticesCheck();
    ASSERT_TRUE(runUntil([this] { return ! holder().isBusy(); }));
    EXPECT_EQ(holder().getCallOutBox(), nullptr);
    EXPECT_TRUE(outside.existsAsFile());
    // The turned down reminder is left on disk; only reminders that were taken up have their files
    // deleted.
    EXPECT_TRUE(file.existsAsFile());
    EXPECT_EQ(requestsFor("/n1.png"), 0u);
    EXPECT_FALSE(SxAdvertisementClass::getSeenFile().exists());
}
