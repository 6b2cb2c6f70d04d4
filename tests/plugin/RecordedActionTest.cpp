// Finish and the recorded settings under 'aeSA', and replaying them.

#include "FakeApplicationInstall.h"
#include "PluginDispatch.h"
#include "PluginGlobals.h"
#include "PluginTestSupport.h"
#include "TestHost.h"
#include "WatchDialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

namespace
{
    constexpr DescriptorKey settingsKey = 0x61655341; // 'aeSA'
    constexpr DescriptorKey otherKey = 0x61626364;    // 'abcd'
    constexpr int16_t untouchedResult = 77;
    constexpr size_t actionFieldOffset = 4 + 9;       // after the product word

    // Cuts length bytes out of the record from offset 13, so a length of 4 takes bytes 13 to 16.
    // The record must hold at least 13 + length bytes, as nothing is checked here.
    Bytes actionField(const Bytes& record, size_t length)
    {
        return Bytes(record.begin() + long(actionFieldOffset), record.begin() + long(actionFieldOffset + length));
    }

    // Runs the loaded library against a fake application installed for each test. The home folder
    // comes first so that HOME already points to it when the other members are built.
    class RecordedActionTest : public ::testing::Test
    {
    protected:
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // the installed application.
        void SetUp() override { ASSERT_TRUE(programs.install()); }

        Bytes inputRecord() { return readFileBytes(home.file(".KorvImg.dat")).value_or(Bytes {}); }

        TemporaryHome home;
        FakeApplicationInstall programs;
        PluginLibrary library { TESSARYN_PLUGIN_LIBRARY };
        TestHost host { library.main, TestDocument::counting(8, 6, hostImageModeRgb, 3) };
    };

    // Covers the fixture's whole document, 8 wide and 6 high, with one mask byte per pixel: 6 rows
    // of 8 bytes, 48 in all. The rectangle is given as top, left, bottom, right.
    TestSelection everythingSelected()
    {
        TestSelection selection;
        selection.filterRect = { 0, 0, 6, 8 };
        selection.maskRowBytes = 8;
        selection.mask.assign(6 * 8, 255);
        return selection;
    }
}

// Sends the selectors one by one instead of through runFilter, so that the descriptor and the mask
// flag can be checked between start, continue and finish.
TEST_F(RecordedActionTest, FinishRemovesTheExchangeFilesAndRecordsTheReturnedSettings)
{
    const Bytes placed = { 'o', 'l', 'd' };
    // Put there before the run to show that a start with the dialog does not overwrite this file
    // and that finish, which removes the other three, leaves it alone.
    ASSERT_TRUE(writeFileBytes(home.file(".KorvActionData.dat"), placed));
    host.document().selection = everythingSelected();
    host.setDescriptor({ { settingsKey, "earlier settings" } });
    host.descriptorParameters().playInfo = playInfoShowDialog;
    host.descriptorParameters().recordInfo = 1;
    const FakeMode mode("result", "<plist>applied</plist>");

    // Must follow the change of selection, because this call copies the filter rectangle and the
    // mask flag into the record.
    host.prepareRecord();
    ASSERT_EQ(host.call(pluginSelectorParameters, 0), 0);
    ASSERT_EQ(host.call(pluginSelectorPrepare, 0), 0);
    ASSERT_EQ(host.call(pluginSelectorStart, 0), pluginResultSuccess);
    // Reading the descriptor at start released the host's previous one.
    EXPECT_EQ(host.descriptorDisposals(), 1);
    // The host's closeReader frees the handle but does not clear this field, so the plugin has to.
    // A stale pointer here would be freed a second time by the next setDescriptor.
    EXPECT_EQ(host.descriptorParameters().descriptor, nullptr);
    ASSERT_EQ(host.call(pluginSelectorContinue, 0), pluginResultSuccess);
    // The host set this flag from the selection. It has to last through continue and is cleared by
    // finish.
    EXPECT_EQ(host.record().haveMask, 1);
    host.call(pluginSelectorFinish, 0);

    for (const char* gone : { ".KorvImg.dat", ".KorvFlag.dat", ".KorvData.dat" })
        EXPECT_FALSE(fileExists(home.file(gone))) << gone;
    EXPECT_EQ(readFileBytes(home.file(".KorvActionData.dat")), placed);
    EXPECT_EQ(host.record().haveMask, 0);
    const auto recorded = host.currentDescriptor();
    ASSERT_TRUE(recorded.has_value());
    // The new descriptor holds just the returned text; nothing of the earlier settings is carried
    // over.
    EXPECT_EQ(*recorded, (DescriptorEntries { { settingsKey, "<plist>applied</plist>" } }));
    EXPECT_EQ(host.descriptorParameters().recordInfo, 0);
    EXPECT_EQ(host.liveDescriptors(), 1);
    // A text handle left undisposed after the read or the write would raise this count.
    EXPECT_EQ(host.handles().liveHandles, 2); // the state block and the new descriptor
}

// Each case starts from the default options and changes one of them, so that single gap has to be
// enough to stop both reading and recording. The host's descriptor must come through untouched,
// even where only the write side is incomplete.
TEST_F(RecordedActionTest, AnIncompleteHostReadsAndRecordsNothing)
{
    struct Case { const char* what; void (*apply)(DescriptorSuiteOptions&); };
    const Case cases[] = {
        { "no suites", [](DescriptorSuiteOptions& o) { o.offered = false; } },
        { "parameters version 1", [](DescriptorSuiteOptions& o) { o.parametersVersion = 1; } },
        { "read suite version 1", [](DescriptorSuiteOptions& o) { o.readVersion = 1; } },
        { "write suite version 1", [](DescriptorSuiteOptions& o) { o.writeVersion = 1; } },
        { "17 read procedures", [](DescriptorSuiteOptions& o) { o.readCount = 17; } },
        { "15 write procedures", [](DescriptorSuiteOptions& o) { o.writeCount = 15; } },
        { "a further read procedure missing", [](DescriptorSuiteOptions& o) { o.missingReadFurther = 13; } },
        { "a further write procedure missing", [](DescriptorSuiteOptions& o) { o.missingWriteFurther = 0; } },
        { "no get-text", [](DescriptorSuiteOptions& o) { o.missingGetText = true; } },
        { "no put-text", [](DescriptorSuiteOptions& o) { o.missingPutText = true; } },
    };
    const FakeMode mode("result", "<plist>applied</plist>");
    for (const Case& c : cases)
    {
        host.descriptorOptions = DescriptorSuiteOptions {};
        c.apply(host.descriptorOptions);
        host.setDescriptor({ { settingsKey, "xyz" } });
        // With playInfo 0 a complete host would have its settings passed on, so the empty field
        // below comes from the gap in the suites.
        host.descriptorParameters().playInfo = 0;
        host.descriptorParameters().recordInfo = 1;
        // Taken after setDescriptor, which disposes of the descriptor left by the previous case
        // and so raises the count itself.
        const int disposalsBefore = host.descriptorDisposals();

        host.prepareRecord();
        ASSERT_EQ(host.call(pluginSelectorStart, 0), pluginResultSuccess) << c.what;
        const Bytes input = readFileBytes(home.file("fake-input.dat")).value_or(Bytes {});
        // A count of 0 with no bytes after it means no text. An empty string written with its NUL
        // would have a count of 1.
        EXPECT_EQ(actionField(input, 4), (Bytes { 0, 0, 0, 0 })) << c.what;
        EXPECT_FALSE(fileExists(home.file(".KorvActionData.dat"))) << c.what;
        host.call(pluginSelectorContinue, 0);
        host.call(pluginSelectorFinish, 0);

        EXPECT_EQ(host.currentDescriptor(), (DescriptorEntries { { settingsKey, "xyz" } })) << c.what;
        EXPECT_EQ(host.descriptorDisposals(), disposalsBefore) << c.what;
        // Still 1: finish changes this field only when it has recorded something, as the first
        // test shows with 0.
        EXPECT_EQ(host.descriptorParameters().recordInfo, 1) << c.what;
    }
}

// The descriptor lacks the settings key and the application returns an empty text, so there is
// nothing to read and nothing to record.
TEST_F(RecordedActionTest, AnEmptySettingsTextRecordsNothing)
{
    host.setDescriptor({ { otherKey, "q" } });
    host.descriptorParameters().recordInfo = 1;
    const FakeMode mode("result", "");
    const auto calls = host.runFilter();
    // Parameters, prepare, start, one continue and finish; index 3 below is therefore the continue
    // call.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[3].second, pluginResultSuccess);
    EXPECT_EQ(host.descriptorParameters().descriptor, nullptr); // read and released at start
    EXPECT_EQ(host.descriptorParameters().recordInfo, 1);
    // The old descriptor was released at start and no new one was made, so the host ends without a
    // descriptor.
    EXPECT_EQ(host.liveDescriptors(), 0);
}

// Checks both places where the replayed text appears: the action field of the input record and the
// separate action file. Both stay without text when the dialog is to be shown or when the key is
// not found.
TEST_F(RecordedActionTest, ReplayPassesTheSettingsOnlyWithoutTheDialog)
{
    struct Case
    {
        const char* what;
        int16_t playInfo;
        DescriptorEntries entries;
        // Expected bytes from the start of the action field: the count with the NUL, then the text
        // and the NUL. For "xyz" that is 4, while the action file holds just the 3 letters.
        Bytes field;
        const char* actionFile; // none: no file
    };
    // The first case puts another key ahead of the settings, so the plugin has to read past an
    // entry it does not want.
    const Case cases[] = {
        { "replay with 'aeSA'", 0, { { otherKey, "q" }, { settingsKey, "xyz" } },
          { 4, 0, 0, 0, 'x', 'y', 'z', 0 }, "xyz" },
        { "the dialog shown", playInfoShowDialog, { { settingsKey, "xyz" } }, { 0, 0, 0, 0 }, nullptr },
        { "no 'aeSA'", 0, { { otherKey, "q" } }, { 0, 0, 0, 0 }, nullptr },
    };
    const FakeMode mode("exit");
    // The action file outlives finish, so each round deletes it first; otherwise the first case's
    // file would make the later checks for no file fail.
    for (const Case& c : cases)
    {
        ::unlink(home.file(".KorvActionData.dat").c_str());
        host.setDescriptor(c.entries);
        host.descriptorParameters().playInfo = c.playInfo;
        host.prepareRecord();
        ASSERT_EQ(host.call(pluginSelectorStart, 0), pluginResultSuccess) << c.what;
        EXPECT_EQ(actionField(inputRecord(), c.field.size()), c.field) << c.what;
        const auto actionData = readFileBytes(home.file(".KorvActionData.dat"));
        if (c.actionFile == nullptr)
            EXPECT_FALSE(actionData.has_value()) << c.what;
        else
            EXPECT_EQ(actionData, Bytes(c.actionFile, c.actionFile + std::strlen(c.actionFile))) << c.what;
        // Ends the round, so that the action text kept in the state block is released before the
        // next start.
        host.call(pluginSelectorFinish, 0);
    }
}

// Starts twice with no finish between, so the second start meets the text kept by the first and
// has to replace it.
TEST_F(RecordedActionTest, AStartWithoutFinishReplacesTheEarlierActionText)
{
    const FakeMode mode("exit");
    // The second text is the shorter one, so a length or tail left over from the first would show.
    for (const char* text : { "a longer first text", "second" })
    {
        host.setDescriptor({ { settingsKey, text } });
        host.prepareRecord();
        ASSERT_EQ(host.call(pluginSelectorStart, 0), pluginResultSuccess) << text;
        const auto* globals = static_cast<PluginGlobals*>(host.handleMemory(host.dataSlot()));
        EXPECT_STREQ(globals->actionText, text);
        // The length kept in the state block leaves out the NUL: 6 for "second", while the count
        // in the record is 7.
        EXPECT_EQ(globals->actionTextLength, int32_t(std::strlen(text)));
    }
    const Bytes record = inputRecord();
    // 4 count bytes and 7 text bytes, the NUL included.
    EXPECT_EQ(actionField(record, 4 + 7), (RecordBytes().string("second").bytes()));

    host.call(pluginSelectorFinish, 0);
    const auto* globals = static_cast<PluginGlobals*>(host.handleMemory(host.dataSlot()));
    EXPECT_EQ(globals->actionText, nullptr);
    EXPECT_EQ(globals->actionTextLength, 0);
}

// Uses the entry point linked into the test, not the loaded library, because the test has to see
// the same WatchDialog state that finish works on.
TEST(FinishWithARunningApplication, EndsItAsCancelDoes)
{
    TemporaryHome home;
    FakeApplicationInstall programs;
    ASSERT_TRUE(programs.install());
    const FakeMode mode("wait");

    // The in-process library: its dialog procedure starts a child that
    // finish then finds still running.
    TestHost host(&runPluginEntry, TestDocument::counting(4, 2, hostImageModeRgb, 3));
    host.prepareRecord();
    int16_t result = untouchedResult;
    // The dialog procedure is called directly, with no start call before it, so the result pointer
    // and the paths are filled in by hand. The result variable has to outlive the dialog's use of
    // it.
    PluginCall& call = currentPluginCall();
    call.result = &result;
    call.paths = HandOffPaths::fromEnvironment();
    WatchDialog::procedure(0, pluginMessageInitDialog, 0, 0);
    ASSERT_TRUE(WatchDialog::state().watching);
    // Saved now, because after finish the application object no longer has a child to ask.
    const pid_t child = WatchDialog::state().application.processId();
    // Waits for the child's start record, so that finish meets a process that is already up and
    // not one still being launched.
    ASSERT_TRUE(waitUntil([&] { return readFakeStarts(home.path()).size() == 1; }));

    host.call(pluginSelectorFinish, 0);
    EXPECT_FALSE(processExists(child));
    EXPECT_FALSE(WatchDialog::state().application.hasChild());
    // Exactly one line: the child received a single SIGTERM.
    EXPECT_EQ(readFileBytes(home.file("fake-signals.txt")), (Bytes { 's', 'i', 'g', 't', 'e', 'r', 'm', '\n' }));
    // A child that was ended but not waited for would still be listed here as a zombie.
    EXPECT_TRUE(zombieChildren().empty());
}
