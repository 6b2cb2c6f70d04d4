/*
 * Drives the crash-report check end to end, with dumps in a temporary home, a loopback HTTP server
 * in the publisher's place and a timer that answers the prompt. A test writes dumps, creates the
 * answerer, then calls the check, which shows its alert and hands back an upload thread or null.
 * The test then pumps the message loop until that thread ends and looks at the requests received
 * and at the names saved in the settings file. Those names are the state that carries over from
 * one check to the next, and they decide whether a dump is offered again. Two tests at the top
 * need no fixture and cover the stored-name matching and the system text.
 */
#include "core/SxApplicationFolder.h"
#include "core/SxSystemInfo.h"
#include "core/SxUtilities.h"
#include "online/SxCrashDumpNames.h"
#include "online/SxCrashReports.h"

#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/MessageLoopWait.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestPeerMouse.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
    // Answers the next modal alert: records what it says and clicks the
    // button with the caption through the window's peer.
    class AlertAnswerer : private juce::Timer
    {
    public:
        // The timer runs from construction, so an answerer must exist before the call that opens
        // the alert. That call returns after the alert is answered, so the 20 ms ticks have to
        // arrive while it is still waiting.
        explicit AlertAnswerer(juce::String caption) : buttonCaption(std::move(caption)) { startTimer(20); }

        int alertsSeen = 0;
        juce::String title, description;
        juce::MessageBoxIconType icon = juce::MessageBoxIconType::NoIcon;
        juce::StringArray captions;

    private:
        // Looks at the frontmost modal component on each tick, copies what the alert shows, then
        // sends a real mouse click to the matching button. Going through the peer exercises the
        // same route as a user's click.
        void timerCallback() override
        {
            auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent(0);
            auto* alert = dynamic_cast<juce::AlertWindow*>(modal);
            // An alert not yet on screen is left for a later tick. One already answered is passed
            // over, because it can stay modal for a few ticks after the click and would otherwise
            // be counted and clicked twice.
            if (alert == nullptr || alert == answered || ! alert->isShowing())
                return;
            // Marked before the buttons are searched, so an alert without the wanted caption still
            // counts once and is then left alone.
            answered = alert;
            ++alertsSeen;
            title = alert->getName();
            description = alert->getDescription();
            icon = alert->getAlertType();
            juce::TextButton* chosen = nullptr;
            for (auto* child : alert->getChildren())
                if (auto* button = dynamic_cast<juce::TextButton*>(child))
                {
                    // Captions pile up in child order and are not cleared between alerts, so a
                    // comparison with an exact list needs an answerer that has met one alert.
                    captions.add(button->getButtonText());
                    if (button->getButtonText() == buttonCaption)
                        chosen = button;
                }
            if (chosen == nullptr)
                return;
            TestPeerMouse mouse(*alert);
            mouse.click(*chosen, chosen->getLocalBounds().getCentre().toFloat());
        }

        juce::String buttonCaption;
        // Turns null when the alert is deleted, so a later alert allocated at the same address is
        // not mistaken for the answered one.
        juce::Component::SafePointer<juce::Component> answered;
    };

    // A field that the part's head does not carry stays an empty string.
    struct Part
    {
        std::string name, fileName, contentType, body;
    };

    // The parts of a multipart/form-data body, in order.
    std::vector<Part> splitMultipart(const LoopbackHttpServer::Request& request)
    {
        std::vector<Part> parts;
        const auto types = request.headerValues("Content-Type");
        if (types.empty())
            return parts;
        const auto at = types[0].find("boundary=");
        if (at == std::string::npos)
            return parts;
        // The 9 is the length of "boundary=". The rest of the header is taken as it stands, so the
        // boundary has to be the last parameter and unquoted. In the body each boundary is
        // preceded by two more dashes.
        const auto delimiter = "--" + types[0].substr(at + 9);
        const auto& body = request.body;
        auto start = body.find(delimiter);
        while (start != std::string::npos)
        {
            // Two dashes straight after a delimiter mark the end of the whole body; otherwise a CR
            // LF follows and the next part begins.
            start += delimiter.size();
            if (body.compare(start, 2, "--") == 0)
                break;
            start += 2; // CR LF
            // The CR LF before a delimiter belongs to the delimiter, so searching for both
            // together keeps it out of the part's body. A part with no delimiter after it is
            // dropped.
            const auto next = body.find("\r\n" + delimiter, start);
            if (next == std::string::npos)
                break;
            const auto headEnd = body.find("\r\n\r\n", start);
            Part part;
            const auto head = body.substr(start, headEnd - start);
            // Takes the first match of the key, an equals sign and a quote. Since filename=" also
            // contains name=", looking up "name" relies on the name parameter standing before the
            // filename.
            auto field = [&head](const std::string& key)
            {
                const auto from = head.find(key + "=\"");
                if (from == std::string::npos)
                    return std::string();
                // Steps over the key and the two characters after it: for "name" the value starts
                // 4 + 2 = 6 characters past the match.
                const auto valueStart = from + key.size() + 2;
                return head.substr(valueStart, head.find('"', valueStart) - valueStart);
            };
            part.name = field("name");
            part.fileName = field("filename");
            const auto typeAt = head.find("Content-Type: ");
            // The 14 is the length of "Content-Type: ". If this is the last line of the head, no
            // CR LF is found and the count becomes huge, which substr cuts back to the end of the
            // head.
            if (typeAt != std::string::npos)
                part.contentType = head.substr(typeAt + 14, head.find("\r\n", typeAt) - typeAt - 14);
            part.body = body.substr(headEnd + 4, next - headEnd - 4);
            parts.push_back(part);
            // Skips the CR LF only, leaving start on the delimiter, where the top of the loop
            // expects it.
            start = next + 2;
        }
        return parts;
    }

    class CrashReportsTest : public ::testing::Test
    {
    protected:
        // A skip or a failed assertion here keeps the test body from running, so the tests can
        // rely on a display and a listening server.
        void SetUp() override
        {
            if (std::getenv("DISPLAY") == nullptr)
                GTEST_SKIP() << "the prompt needs an X server";
            setProductNameSource([] { return juce::String("Tessaryn Art"); });
            ASSERT_TRUE(server.start());
            publisher.base = server.getBaseAddress();
            // Short limits let a refused or stalled upload end by itself within seconds. The
            // stalled test still needs the transfer limit to be long enough to catch the thread at
            // work.
            publisher.connectTimeoutMs = 1000;
            publisher.transferTimeoutMs = 3000;
            server.route("/style/js/emailcrashvtwo.php", answer(200));
        }

        // The name source is global to the process, so it is cleared for the tests that follow.
        // This runs after a skipped SetUp as well.
        void TearDown() override { setProductNameSource(nullptr); }

        static LoopbackHttpServer::Answer answer(int status, bool stall = false)
        {
            LoopbackHttpServer::Answer a;
            a.status = status;
            a.body = "thanks";
            a.stall = stall;
            return a;
        }

        // The path may contain folders, as in "sub/b.dmp"; they are created first because writing
        // the file would fail without them.
        juce::File writeDump(const juce::String& relativePath, const juce::String& text)
        {
            auto file = SxCrashReports::getDumpFolder().getChildFile(relativePath);
            file.getParentDirectory().createDirectory();
            file.replaceWithText(text, false, false, "\n");
            return file;
        }

        // Reads the XML directly instead of asking the code under test. "<no file>" stands for a
        // file that is absent or does not parse, while an empty string means it parsed but holds
        // no names.
        juce::String storedNames()
        {
            auto xml = juce::parseXML(SxCrashReports::getSettingsFile());
            if (xml == nullptr)
                return "<no file>";
            for (auto* value : xml->getChildWithTagNameIterator("VALUE"))
                if (value->getStringAttribute("name") == SxCrashReports::namesKey)
                    return value->getStringAttribute("val");
            return {};
        }

        // Writes the same PROPERTIES and VALUE layout that storedNames reads and replaces the
        // whole file. A failed assertion here returns from this helper only, not from the calling
        // test.
        void storeNames(const juce::String& names)
        {
            juce::XmlElement root("PROPERTIES");
            auto* value = root.createNewChildElement("VALUE");
            value->setAttribute("name", SxCrashReports::namesKey);
            value->setAttribute("val", names);
            SxCrashReports::getSettingsFile().getParentDirectory().createDirectory();
            ASSERT_TRUE(root.writeTo(SxCrashReports::getSettingsFile()));
        }

        // Runs the check with the answerer pressing the caption.
        std::unique_ptr<SxEmailCrashesThread> check(AlertAnswerer& answerer)
        {
            // The answerer works through its timer, not through this call; the parameter makes
            // each caller have one alive before the prompt can open.
            juce::ignoreUnused(answerer);
            return checkForCrashReports(publisher);
        }

        // Pumps the message loop while waiting, so messages the upload posts can be delivered in
        // the meantime.
        static bool waitForEnd(SxEmailCrashesThread& upload)
        {
            return testloop::runUntil([&upload] { return ! upload.isThreadRunning(); });
        }

        TemporaryHome home;
        LoopbackHttpServer server;
        SxPublisherServer publisher;
    };
}

// Covers both layouts of the stored value. In "appcrash.dmp|" the name "crash.dmp" is a mere
// substring and stays unknown, but in "appcrash.dmpother.dmp" nothing separates the names, so the
// same substring counts as known.
TEST(CrashDumpNamesTest, OurEntriesEndInASeparatorAndOtherProgramsTextStillCounts)
{
    struct Case { const char* stored; const char* name; bool known; };
    for (const auto& c : { Case { "", "crash.dmp", false },
                           Case { "appcrash.dmp|", "crash.dmp", false },
                           Case { "appcrash.dmp|", "appcrash.dmp", true },
                           Case { "a.dmp|appcrash.dmp|", "crash.dmp", false },
                           Case { "a.dmp|crash.dmp|", "crash.dmp", true },
                           // The other programs' text, joined without separators.
                           Case { "appcrash.dmpother.dmp", "crash.dmp", true },
                           Case { "appcrash.dmpother.dmp", "other.dmp", true },
                           Case { "appcrash.dmpother.dmp", "third.dmp", false },
                           Case { "old.dmpnew.dmp|", "old.dmp", true },
                           Case { "xcrash.dmp|crash.dmp|", "crash.dmp", true } })
        EXPECT_EQ(SxCrashDumpNames::isKnown(c.stored, c.name), c.known) << c.stored << " / " << c.name;

    // Whatever was there, every added name is known afterwards and stays a
    // substring of the value, and the names known before stay known.
    for (const juce::String start : { juce::String(), juce::String("appcrash.dmp|"), juce::String("theirs.dmpmore.dmp") })
    {
        // The added names overlap on purpose: "rash.dmp" lies inside "crash.dmp", which lies
        // inside "appcrash.dmp". Each has to become known although a longer name containing it may
        // already be stored.
        auto names = start;
        for (const juce::String name : { "crash.dmp", "rash.dmp", "appcrash.dmp", "b.dmp" })
        {
            names = SxCrashDumpNames::withName(names, name);
            EXPECT_TRUE(SxCrashDumpNames::isKnown(names, name)) << names;
            EXPECT_TRUE(names.contains(name)) << names;
        }
        // New names go in front, so whatever was stored before survives unchanged at the end.
        EXPECT_TRUE(names.endsWith(start));
        if (start.isNotEmpty())
            for (const juce::String earlier : { "appcrash.dmp", "theirs.dmp", "more.dmp" })
                if (start.contains(earlier))
                {
                    EXPECT_TRUE(SxCrashDumpNames::isKnown(names, earlier)) << names;
                }
    }
}

TEST(CrashSystemTextTest, EightLinesFromTheSystemsOwnFigures)
{
    const auto text = SxEmailCrashesThread::makeSystemText();
    EXPECT_FALSE(text.endsWith("\n"));
    juce::StringArray lines;
    lines.addTokens(text, "\n", {});
    ASSERT_EQ(lines.size(), 8) << text;
    // Seven lines end in CR LF and the eighth has no line feed after it, which is why splitting at
    // the line feeds gives exactly eight pieces.
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(lines[i].endsWith("\r")) << i;
    for (auto& line : lines)
        line = line.trimCharactersAtEnd("\r");

    const juce::StringArray expected {
        "App Architecture : x64",
        "CPU Vendor : " + juce::SystemStats::getCpuVendor(),
        "CPU Speed : " + juce::String(juce::SystemStats::getCpuSpeedInMegahertz()) + " mhz",
        "CPU Num of Cores/Threads : " + juce::String(juce::SystemStats::getNumCpus()),
        "Memory Size : " + juce::String(getInstalledRamMb()) + " mbs",
        "OS Name : " + getSxOperatingSystemName(),
        "OS Architecture : x64",
        "OS Type : " + juce::String((int) juce::SystemStats::getOperatingSystemType()),
    };
    EXPECT_EQ(lines.joinIntoString("\n"), expected.joinIntoString("\n"));
    // The memory line above is compared with the same function that produced it, so this separate
    // check is what catches a figure of zero or one.
    EXPECT_GT(getInstalledRamMb(), 1);
}

// Two new dumps give one prompt and one upload, that of the first dump, yet both names are stored.
// The second check therefore finds nothing new and returns null without an alert.
TEST_F(CrashReportsTest, OkSendsTheFirstNewDumpOnceAndBothNamesAreStored)
{
    const auto first = writeDump("a.dmp", "dump one\r\n\x01 bytes");
    writeDump("sub/b.dmp", "dump two");

    AlertAnswerer ok("OK");
    auto upload = check(ok);
    EXPECT_EQ(ok.alertsSeen, 1);
    EXPECT_EQ(ok.title, "Send Crash Report?");
    // The description is the title and the message joined by ". ", hence the question mark
    // followed by a full stop.
    EXPECT_EQ(ok.description, juce::String("Send Crash Report?. ") + SxCrashReports::promptText);
    EXPECT_EQ(ok.captions, juce::StringArray({ "OK", "Cancel" }));
    EXPECT_EQ(ok.icon, juce::MessageBoxIconType::NoIcon);
    ASSERT_NE(upload, nullptr);
    ASSERT_TRUE(waitForEnd(*upload));
    EXPECT_TRUE(upload->wasDelivered());

    const auto requests = server.getRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/style/js/emailcrashvtwo.php");
    const auto parts = splitMultipart(requests[0]);
    ASSERT_EQ(parts.size(), 4u) << requests[0].body;
    EXPECT_EQ(parts[0].name, "message");
    EXPECT_EQ(parts[0].body, "Tessaryn Art");
    EXPECT_EQ(parts[1].name, "filename");
    EXPECT_EQ(parts[1].body, "a.dmp");
    EXPECT_EQ(parts[2].name, "sysinfo");
    EXPECT_EQ(parts[2].body, SxEmailCrashesThread::makeSystemText().toStdString());
    EXPECT_EQ(parts[3].name, "crashdump");
    EXPECT_EQ(parts[3].fileName, "a.dmp");
    EXPECT_EQ(parts[3].contentType, "text/plain");
    // Compared with what the file holds and not with the literal, because writeDump passes a line
    // ending that may replace the CR LF in the text.
    EXPECT_EQ(parts[3].body, first.loadFileAsString().toStdString());

    // "a.dmp" is added first and "b.dmp" is then put in front of it.
    EXPECT_EQ(storedNames(), "b.dmp|a.dmp|");
    AlertAnswerer again("OK");
    EXPECT_EQ(check(again), nullptr);
    EXPECT_EQ(again.alertsSeen, 0);
    EXPECT_EQ(server.getRequestCount(), 1u);
}

TEST_F(CrashReportsTest, CancelSendsNothingAndAMissingFolderStillSavesTheSettings)
{
    {
        AlertAnswerer none("OK");
        EXPECT_EQ(check(none), nullptr);
        EXPECT_EQ(none.alertsSeen, 0);
        EXPECT_TRUE(SxCrashReports::getSettingsFile().existsAsFile());
        // An empty result, unlike "<no file>", shows that the saved file parses even though there
        // was nothing to record.
        EXPECT_EQ(storedNames(), "");
    }

    // A damaged settings file counts as empty.
    ASSERT_TRUE(SxCrashReports::getSettingsFile().replaceWithText("<PROPERTIES><VALUE name="));
    writeDump("a.dmp", "one");
    writeDump("sub/b.dmp", "two");
    AlertAnswerer cancel("Cancel");
    EXPECT_EQ(check(cancel), nullptr);
    EXPECT_EQ(cancel.alertsSeen, 1);
    // Declining stores the names just as accepting does, so a cancelled dump is not offered again.
    EXPECT_EQ(storedNames(), "b.dmp|a.dmp|");
    // Lets anything still queued run first, so a request started from a posted message would have
    // its chance to show in the count.
    testloop::runPostedMessages();
    EXPECT_EQ(server.getRequestCount(), 0u);
}

TEST_F(CrashReportsTest, ANameInsideAStoredOneIsOfferedButOtherProgramsNamesAreKnown)
{
    storeNames("appcrash.dmp|");
    writeDump("appcrash.dmp", "old");
    writeDump("crash.dmp", "new");
    {
        AlertAnswerer cancel("Cancel");
        check(cancel);
        EXPECT_EQ(cancel.alertsSeen, 1);
        // Only "crash.dmp" was new, and it lands in front of the seeded entry.
        EXPECT_EQ(storedNames(), "crash.dmp|appcrash.dmp|");
    }

    // Written by another program: names joined without separators.
    storeNames("appcrash.dmpcrash.dmp");
    AlertAnswerer none("Cancel");
    check(none);
    EXPECT_EQ(none.alertsSeen, 0);
    // Only the end is compared: names may be added in front, but the other program's text has to
    // stay as it was.
    EXPECT_TRUE(storedNames().endsWith("appcrash.dmpcrash.dmp"));
}

TEST_F(CrashReportsTest, LinksAndOversizedDumpsAreNeverSentButAreStored)
{
    const auto outside = home.getHome().getChildFile("secret.txt");
    outside.replaceWithText("not a dump");
    SxCrashReports::getDumpFolder().createDirectory();
    ASSERT_TRUE(outside.createSymbolicLink(SxCrashReports::getDumpFolder().getChildFile("link.dmp"), true));
    const auto big = SxCrashReports::getDumpFolder().getChildFile("big.dmp");
    ASSERT_TRUE(big.create());
    // Extends the empty file to one byte over the limit, the smallest size that has to be refused,
    // without the test building that much data.
    std::filesystem::resize_file(big.getFullPathName().toStdString(), SxEmailCrashesThread::maxDumpBytes + 1);

    // The link is left out of the search itself, so its name never reaches the prompt or the
    // stored names; the oversized file is listed and gets refused later.
    EXPECT_EQ(SxCrashReports::findCrashDumps(), juce::Array<juce::File>({ big }));
    AlertAnswerer ok("OK");
    auto upload = check(ok);
    EXPECT_EQ(ok.alertsSeen, 1);
    // The upload object is still created for the oversized dump. The refusal shows in its result
    // and in the server having seen no request.
    ASSERT_NE(upload, nullptr);
    ASSERT_TRUE(waitForEnd(*upload));
    EXPECT_FALSE(upload->wasDelivered());
    EXPECT_EQ(server.getRequestCount(), 0u);
    EXPECT_EQ(storedNames(), "big.dmp|");
}

TEST_F(CrashReportsTest, AFailedOrStalledUploadReportsNothingAndKeepsTheLoopRunning)
{
    const auto dump = writeDump("a.dmp", "one");
    {
        // Refused: a port nobody listens on any more.
        LoopbackHttpServer gone;
        ASSERT_TRUE(gone.start());
        publisher.base = gone.getBaseAddress();
        // Starting and then stopping a server yields an address that was valid a moment ago and
        // now has no listener.
        gone.stop();
        AlertAnswerer ok("OK");
        auto upload = check(ok);
        ASSERT_NE(upload, nullptr);
        ASSERT_TRUE(waitForEnd(*upload));
        EXPECT_FALSE(upload->wasDelivered());
        EXPECT_TRUE(dump.existsAsFile());
        AlertAnswerer again("OK");
        // The name was stored although the upload failed, so there is no second attempt; the dump
        // itself stays on disk.
        EXPECT_EQ(check(again), nullptr);
        EXPECT_EQ(again.alertsSeen, 0);
    }

    // A fresh name is needed here, because "a.dmp" is already stored and would bring up no prompt.
    writeDump("b.dmp", "two");
    publisher.base = server.getBaseAddress();
    server.route("/style/js/emailcrashvtwo.php", answer(200, true));
    AlertAnswerer ok("OK");
    auto upload = check(ok);
    ASSERT_NE(upload, nullptr);
    // Waiting for the request to arrive makes sure the thread is in the middle of its transfer
    // when the loop is tested.
    ASSERT_TRUE(testloop::runUntil([this] { return server.getRequestCount() == 1; }));
    bool posted = false;
    juce::MessageManager::callAsync([&posted] { posted = true; });
    ASSERT_TRUE(testloop::runUntil([&posted] { return posted; }));
    // Still running after the posted message was handled, which shows that the loop did not have
    // to wait for the upload.
    EXPECT_TRUE(upload->isThreadRunning());
    // Destroying the thread cancels the stalled request.
    upload.reset();
    EXPECT_TRUE(dump.existsAsFile());
}

// The notice hands back the flag it was given, whatever the alert's answer. A new answerer per
// pass keeps the count at one.
TEST_F(CrashReportsTest, TheCrashNoticeWarnsAndAnswersTheWritersFlag)
{
    for (const bool flag : { true, false })
    {
        AlertAnswerer ok("OK");
        EXPECT_EQ(crashDumpNotice(flag), flag);
        EXPECT_EQ(ok.alertsSeen, 1);
        EXPECT_EQ(ok.title, "Exception");
        EXPECT_EQ(ok.description, "Exception. The Application has encountered an error and will now close.");
        EXPECT_EQ(ok.icon, juce::MessageBoxIconType::WarningIcon);
    }
}
