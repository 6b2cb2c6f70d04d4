// Start's host checks and continue, through the real library in the test
// host, with fakes at the application's path.

#include "FakeApplicationInstall.h"
#include "PluginGlobals.h"
#include "PluginTestSupport.h"
#include "TestHost.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    // Handed to each call as the result beforehand, so getting 77 back means the phase set no
    // result of its own, which differs from reporting success.
    constexpr int16_t unchangedResult = 77;
    // The first 4 is the length word and the 9 is the product text with its closing zero, so the
    // high plane is the int32 at byte 17.
    constexpr size_t hiPlaneOffset = 4 + 9 + 4; // product word, then the action count 0

    bool isZeroRect(const HostRect16& rect) { return rect.top == 0 && rect.left == 0 && rect.bottom == 0 && rect.right == 0; }
    bool sameRect(const HostRect16& a, const HostRect16& b)
    {
        return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
    }

    // Puts four bytes together with the lowest first. The shifts are done unsigned so that a high
    // top byte does not shift into a sign bit, and at() throws if the record is too short.
    int32_t recordInt32At(const Bytes& bytes, size_t offset)
    {
        return int32_t(uint32_t(bytes.at(offset)) | uint32_t(bytes.at(offset + 1)) << 8
                       | uint32_t(bytes.at(offset + 2)) << 16 | uint32_t(bytes.at(offset + 3)) << 24);
    }

    // The rectangle is top, left, bottom, right, so { 1, 2, 5, 7 } covers 4 rows of 5 columns.
    // That gives the mask its 5 row bytes and 4 * 5 entries.
    TestDocument documentWithSelection()
    {
        TestDocument document = TestDocument::counting(8, 6, hostImageModeRgb, 3);
        TestSelection selection;
        selection.filterRect = { 1, 2, 5, 7 };
        selection.maskRowBytes = 5;
        selection.mask.assign(4 * 5, 255);
        document.selection = selection;
        return document;
    }

    class FilterPhasesTest : public ::testing::Test
    {
    protected:
        void SetUp() override { ASSERT_TRUE(programs.install()); }

        bool rectanglesCleared()
        {
            const FilterRecord& r = host.record();
            return isZeroRect(r.inRect) && isZeroRect(r.outRect) && isZeroRect(r.maskRect);
        }

        // Reads the plug-in's own state through the handle in the host's data slot, so it is meant
        // for use after a start has run.
        PluginGlobals* globals() { return static_cast<PluginGlobals*>(host.handleMemory(host.dataSlot())); }

        // Members are built in this order and destroyed in reverse, so the home and programs
        // folders exist before the library is loaded and outlast both it and the host.
        TemporaryHome home;
        FakeApplicationInstall programs;
        PluginLibrary library { TESSARYN_PLUGIN_LIBRARY };
        TestHost host { library.main, TestDocument::counting(8, 6, hostImageModeRgb, 3) };
    };
}

TEST_F(FilterPhasesTest, AnyMissingCallbackStopsStartBeforeAnythingHappens)
{
    const FakeMode mode("exit");
    for (int missing = 0; missing < 4; ++missing)
    {
        // Offers everything again on each pass, so that exactly one callback is missing at a time.
        host.offered = OfferedCallbacks {};
        bool* callbacks[] = { &host.offered.abort, &host.offered.progress, &host.offered.advanceState,
                              &host.offered.displayPixels };
        *callbacks[missing] = false;
        host.prepareRecord();
        // Non-empty rectangles are put in first; otherwise the check for cleared ones could pass
        // without the plug-in doing anything.
        host.record().inRect = host.record().outRect = host.record().maskRect = { 1, 1, 2, 2 };
        EXPECT_EQ(host.call(pluginSelectorStart, unchangedResult), pluginResultUserCancelled) << missing;
        EXPECT_TRUE(rectanglesCleared()) << missing;
        EXPECT_EQ(host.callbackCounts().total(), 0) << missing;
        EXPECT_TRUE(home.entries().empty()) << missing; // no exchange file, no lock, no child's record
    }
}

TEST_F(FilterPhasesTest, StartAdvancesOnceAsPassedThenRequestsTheWholeImage)
{
    host.document() = documentWithSelection();
    const FakeMode mode("exit");
    host.prepareRecord();
    ASSERT_EQ(host.call(pluginSelectorStart, unchangedResult), pluginResultSuccess);

    const auto& log = host.advanceStateLog();
    // The first entry is the advance with empty rectangles, the second the request for the whole
    // image.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(isZeroRect(log[0].inRect) && isZeroRect(log[0].outRect) && isZeroRect(log[0].maskRect));

    const FilterRecord& request = log[1];
    // The document is 8 wide and 6 high, which as top, left, bottom, right gives { 0, 0, 6, 8 }.
    const HostRect16 whole { 0, 0, 6, 8 };
    EXPECT_TRUE(sameRect(request.inRect, whole));
    EXPECT_TRUE(sameRect(request.outRect, whole));
    EXPECT_TRUE(sameRect(request.maskRect, HostRect16 { 1, 2, 5, 7 }));
    EXPECT_EQ(request.inData, nullptr);
    EXPECT_EQ(request.outData, nullptr);
    EXPECT_EQ(request.inLoPlane, 0);
    EXPECT_EQ(request.outLoPlane, 0);
    // Plane numbers are inclusive, so the three planes are 0 to 2.
    EXPECT_EQ(request.inHiPlane, 2);
    EXPECT_EQ(request.outHiPlane, 2);
    EXPECT_EQ(request.inputRate, 0x00010000);
    EXPECT_EQ(request.maskRate, 0x00010000);
    EXPECT_EQ(request.inputPadding, -1);
    EXPECT_EQ(request.outputPadding, -1);
    EXPECT_EQ(request.maskPadding, -1);
}

TEST_F(FilterPhasesTest, ARefusedFourPlaneRequestIsAskedAgainWithThreePlanes)
{
    host.document() = TestDocument::counting(8, 6, hostImageModeRgb, 4);
    host.requests.refuseAbovePlanes = 3;
    const FakeMode mode("exit");
    host.prepareRecord();
    ASSERT_EQ(host.call(pluginSelectorStart, unchangedResult), pluginResultSuccess);

    const auto& log = host.advanceStateLog();
    // Three calls: the opening advance, the request for planes 0 to 3 that the host refuses, and
    // the repeat for planes 0 to 2.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1].inHiPlane, 3);
    EXPECT_EQ(log[2].inHiPlane, 2);
    // The lower count has to reach the host's record and the file alike, or the application would
    // expect a plane that was not delivered.
    EXPECT_EQ(host.record().planes, 3);
    const auto record = readFileBytes(home.file(".KorvImg.dat"));
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(recordInt32At(*record, hiPlaneOffset), 2);
}

TEST_F(FilterPhasesTest, ARequestRefusedTwiceReturnsTheHostsCodeAndWritesNothing)
{
    host.requests.refuseEveryRequest = true;
    host.requests.refusalCode = -30;
    const FakeMode mode("exit");
    host.prepareRecord();
    EXPECT_EQ(host.call(pluginSelectorStart, unchangedResult), -30);
    // The opening advance plus two refused requests. The image has three planes from the start, so
    // the second try is made even when there is no fourth plane to drop.
    EXPECT_EQ(host.advanceStateLog().size(), 3u);
    EXPECT_TRUE(home.entries().empty());
}

TEST_F(FilterPhasesTest, WhileAnotherRunHoldsTheHandOffStartWritesNothing)
{
    const std::string lockPath = home.file(".KorvHandOff.lock");
    // An flock lock belongs to the open file, not to the process, so this separate open stands in
    // the plug-in's way just as another process would.
    const int other = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);

    const FakeMode mode("result");
    host.prepareRecord();
    EXPECT_EQ(host.call(pluginSelectorStart, unchangedResult), pluginResultUserCancelled);
    EXPECT_TRUE(rectanglesCleared());
    // Only the lock file made above is there: no exchange files, and no fake-record.txt that a
    // started fake would have left.
    EXPECT_EQ(home.entries(), std::vector<std::string> { ".KorvHandOff.lock" });

    // Once the other run lets go, a run goes through and then lets go itself,
    // taking the lock file with it.
    close(other);
    // Closing the descriptor released the lock. In the list of five calls, index 2 is start and
    // index 3 is continue.
    const auto calls = host.runFilter();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[2].second, pluginResultSuccess);
    EXPECT_FALSE(fileExists(lockPath));
}

// A run deletes the lock file it holds and nothing else: a symbolic link at
// the path is neither followed nor taken for the lock, and stays; a holder
// that has deleted its file on its way out no longer stands in the way.
TEST_F(FilterPhasesTest, ARunDeletesOnlyTheLockFileItHolds)
{
    const std::string lockPath = home.file(".KorvHandOff.lock");
    // The link's target does not exist, so an open that followed the link with O_CREAT would try
    // to make a file there.
    ASSERT_EQ(symlink("/nonexistent-lock-target", lockPath.c_str()), 0);
    const FakeMode mode("result");
    host.prepareRecord();
    EXPECT_EQ(host.call(pluginSelectorStart, unchangedResult), pluginResultUserCancelled);
    EXPECT_EQ(home.entries(), std::vector<std::string> { ".KorvHandOff.lock" });
    ASSERT_EQ(unlink(lockPath.c_str()), 0);

    // Stands for a holder that is leaving: it still has its lock, but on a file with no name. A
    // new file made at the path is a different one, so the two locks do not meet. The descriptor
    // stays open until the run is over to keep that lock held throughout.
    const int leaving = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(leaving, 0);
    ASSERT_EQ(flock(leaving, LOCK_EX | LOCK_NB), 0);
    ASSERT_EQ(unlink(lockPath.c_str()), 0);
    const auto calls = host.runFilter();
    close(leaving);
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[2].second, pluginResultSuccess);
    EXPECT_FALSE(fileExists(lockPath));
}

TEST_F(FilterPhasesTest, EveryEndOfARunLeavesNoLockFile)
{
    struct Case { const char* mode; int16_t continueResult; };
    const Case cases[] = {
        { "result", pluginResultSuccess },
        { "noData", pluginResultUserCancelled },
        { "truncated", pluginResultUserCancelled },
        { "missingImage", pluginResultUserCancelled },
    };
    for (const Case& c : cases)
    {
        // The mode lasts for one pass, so each run starts the fake with its own case.
        const FakeMode mode(c.mode);
        const auto calls = host.runFilter();
        ASSERT_EQ(calls.size(), 5u) << c.mode;
        EXPECT_EQ(calls[3].second, c.continueResult) << c.mode;
        EXPECT_FALSE(fileExists(home.file(".KorvHandOff.lock"))) << c.mode;
    }

    // A start that fails after taking the lock (its record cannot be
    // written: a folder stands where it goes) lets go of it as well.
    ASSERT_EQ(mkdir(home.file(".KorvImg.dat").c_str(), 0700), 0);
    const FakeMode mode("result");
    host.prepareRecord();
    EXPECT_EQ(host.call(pluginSelectorStart, unchangedResult), pluginResultUserCancelled);
    EXPECT_FALSE(fileExists(home.file(".KorvHandOff.lock")));
    // The failed start must not leave an ended child unreaped either.
    EXPECT_TRUE(zombieChildren().empty());
}

// The host is ended with SIGTERM while the application runs: it still ends
// by that signal, and its lock file goes with it.
TEST_F(FilterPhasesTest, AHostEndedBySigtermWhileWaitingLeavesNoLockFile)
{
    const FakeMode mode("wait");
    // The host runs in a process of its own because the signal has to end it without ending the
    // tests.
    const pid_t hostProcess = fork();
    ASSERT_GE(hostProcess, 0);
    if (hostProcess == 0)
    {
        execl(TESSARYN_PLUGIN_TEST_HOST, TESSARYN_PLUGIN_TEST_HOST, TESSARYN_PLUGIN_LIBRARY, nullptr);
        // Reached only if execl fails. _exit skips the exit handlers and buffered output that the
        // child copied from the test process.
        _exit(127);
    }
    const std::string lockPath = home.file(".KorvHandOff.lock");
    // The lock file alone would be too early a sign. A start is listed once the fake has written
    // its "end" line, so by then the application is known to have run.
    const bool waiting = waitUntil([&] { return fileExists(lockPath) && ! readFakeStarts(home.path()).empty(); });
    // An EXPECT, so that after a timeout the host is still signalled and reaped; the ASSERT comes
    // once that is done.
    EXPECT_TRUE(waiting);
    kill(hostProcess, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(hostProcess, &status, 0), hostProcess);
    // The waiting fake does not end with its host and is no child of this process, so it is ended
    // by the pid it recorded.
    for (const FakeStart& start : readFakeStarts(home.path()))
        kill(start.pid, SIGKILL);
    ASSERT_TRUE(waiting);
    // The status must show the signal itself; a handler that cleaned up and then called exit()
    // would fail here.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_FALSE(fileExists(lockPath));
}

TEST_F(FilterPhasesTest, ContinueCopiesTheResultIntoTheDocumentOnce)
{
    const Bytes original = host.document().pixels;
    const FakeMode mode("result");
    host.prepareRecord();
    ASSERT_EQ(host.call(pluginSelectorStart, unchangedResult), pluginResultSuccess);
    // Counted after start, so that the single advance made by continue can be told from those of
    // start.
    const size_t advancesBefore = host.advanceStateLog().size();
    ASSERT_EQ(host.call(pluginSelectorContinue, unchangedResult), pluginResultSuccess);

    const auto& log = host.advanceStateLog();
    ASSERT_EQ(log.size(), advancesBefore + 1);
    EXPECT_TRUE(sameRect(log.back().outRect, HostRect16 { 0, 0, 6, 8 }));
    EXPECT_EQ(log.back().inData, nullptr);
    EXPECT_EQ(log.back().outData, nullptr);
    EXPECT_TRUE(rectanglesCleared());
    EXPECT_EQ(globals()->resultRead, 1);

    // In this mode the fake returns each byte inverted, so 0 becomes 255 and 10 becomes 245.
    // Comparing the whole buffer also catches rows or planes put in the wrong place.
    Bytes inverted = original;
    for (uint8_t& byte : inverted)
        byte = uint8_t(255 - byte);
    EXPECT_EQ(host.document().pixels, inverted);

    // A second continue changes and calls nothing.
    const FilterRecord before = host.record();
    EXPECT_EQ(host.call(pluginSelectorContinue, unchangedResult), unchangedResult);
    EXPECT_EQ(host.advanceStateLog().size(), advancesBefore + 1);
    EXPECT_EQ(host.document().pixels, inverted);
    // Compares the whole record bytewise, so a change to a field that no other check names would
    // show as well.
    EXPECT_EQ(std::memcmp(&before, &host.record(), sizeof before), 0);
}

TEST_F(FilterPhasesTest, NoResultOrABrokenOneLeavesTheDocumentAsItWas)
{
    struct Case { const char* mode; const char* what; };
    const Case cases[] = {
        { "noData", "the application ended without a data file" },
        { "missingImage", "a data file but no image file" },
        { "truncated", "a data file and a truncated result record" },
    };
    for (const Case& c : cases)
    {
        // Taken anew on each pass, just before the run it is compared with.
        const Bytes original = host.document().pixels;
        const FakeMode mode(c.mode);
        const auto calls = host.runFilter();
        ASSERT_EQ(calls.size(), 5u) << c.what;
        EXPECT_EQ(calls[2].second, pluginResultSuccess) << c.what;
        EXPECT_EQ(calls[3].second, pluginResultUserCancelled) << c.what;
        EXPECT_TRUE(rectanglesCleared()) << c.what;
        EXPECT_EQ(host.document().pixels, original) << c.what;
        // Checked for this mode alone: the other two leave a data file, and the test makes no
        // claim about the flag there.
        if (std::string(c.mode) == "noData")
        {
            EXPECT_EQ(globals()->resultRead, 0) << c.what;
        }
    }
    EXPECT_TRUE(zombieChildren().empty());
}

TEST_F(FilterPhasesTest, PhasesOutOfOrderReportNoResultAndTouchNothing)
{
    const Bytes original = host.document().pixels;
    host.prepareRecord();
    // No start came before this, so there is no result to fetch; continue reports a cancel and
    // clears the rectangles.
    EXPECT_EQ(host.call(pluginSelectorContinue, unchangedResult), pluginResultUserCancelled);
    EXPECT_TRUE(rectanglesCleared());
    // Finish sets no result of its own, and a second one straight after the first behaves the
    // same.
    EXPECT_EQ(host.call(pluginSelectorFinish, unchangedResult), unchangedResult);
    EXPECT_EQ(host.call(pluginSelectorFinish, unchangedResult), unchangedResult);

    // A data file left from elsewhere without a start: the host gave no
    // output buffer, so nothing is read into it.
    ASSERT_TRUE(writeFileBytes(home.file(".KorvData.dat"), RecordBytes().int32(32).bytes()));
    host.prepareRecord();
    EXPECT_EQ(host.call(pluginSelectorContinue, unchangedResult), pluginResultUserCancelled);
    EXPECT_EQ(host.document().pixels, original);
    // Without a single advance the host was never asked for a buffer, even though a data file was
    // present.
    EXPECT_EQ(host.callbackCounts().advanceState, 0);
    EXPECT_TRUE(zombieChildren().empty());
}
