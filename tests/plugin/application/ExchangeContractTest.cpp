// The exchange files between the two sides, each written by one side's code
// and read by the other's: what the real library writes at start is what the
// program's reader takes in, and what the program's writer hands back is what
// the library's continue puts into the document and finish records. The fake
// at the program's path keeps a copy of the input and waits, so each side's
// own code meets the other's and nothing stands in for either.

#include <gtest/gtest.h>

#include "FakeApplicationInstall.h"
#include "PluginTestSupport.h"
#include "TestHost.h"

#include "ProgramExchange.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <optional>
#include <thread>

namespace
{
    // Both tests keep the settings text under this one key: the first offers replayed settings
    // there, the second expects the recorded settings there.
    constexpr DescriptorKey settingsDescriptorKey = 0x61655341; // 'aeSA'

    // Members are built in declaration order and destroyed in reverse, so the temporary home is
    // there before the fake install and the library and outlives both.
    class ExchangeContractTest : public ::testing::Test
    {
    protected:
        // A failed install is a fatal failure here, so the test body does not run without the fake
        // in place.
        void SetUp() override { ASSERT_TRUE(programs.install()); }

        TemporaryHome home;
        FakeApplicationInstall programs;
        PluginLibrary library { TESSARYN_PLUGIN_LIBRARY };
    };

    // Builds a tightly packed mask whose neighbouring bytes differ, so a shifted row or a wrong
    // stride shows up in a compare. The rectangle { 1, 2, 5, 7 } with first byte 3 gives 20 bytes:
    // 3, 14, 25 and so on up to 3 + 19 * 11 = 212. Larger masks wrap modulo 256.
    TestSelection selectionOf(HostRect16 rect, uint8_t firstByte)
    {
        TestSelection selection;
        selection.filterRect = rect;
        const int width = rect.right - rect.left, height = rect.bottom - rect.top;
        selection.maskRowBytes = width;
        selection.mask.resize(size_t(width) * height);
        for (size_t i = 0; i < selection.mask.size(); ++i)
            selection.mask[i] = uint8_t(firstByte + i * 11);
        return selection;
    }
}

// Each case runs a start against the fake and compares the input file, field by field and row by
// row, with the document it came from. The cases differ in depth, plane count, selection, profile
// and replayed action, so the optional parts of the record are met both present and absent.
TEST_F(ExchangeContractTest, WhatTheLibraryWritesIsWhatTheProgramReads)
{
    struct Case
    {
        const char* what;
        TestDocument document;
        std::optional<TestSelection> selection;
        std::vector<uint8_t> profile;
        std::optional<std::string> replayed;
    };
    const Case cases[] = {
        { "RGB with a selection and a replayed action", TestDocument::counting(8, 6, hostImageModeRgb, 3),
          selectionOf({ 1, 2, 5, 7 }, 3), {}, std::string("settings to replay") },
        { "16-bit RGB with alpha", TestDocument::counting(5, 4, hostImageModeRgb16, 4), std::nullopt, {},
          std::nullopt },
        { "grey with a profile", TestDocument::counting(7, 3, hostImageModeGrey, 1), std::nullopt,
          { 'a', 'c', 's', 'p', 0, 1, 2 }, std::nullopt },
    };
    // In this mode the fake overwrites .KorvImg.dat with its result before start returns. The
    // input therefore survives only in the copy fake-input.dat, which is the file read below.
    const FakeMode mode("result");
    for (const Case& c : cases)
    {
        TestHost host { library.main, c.document };
        host.document().selection = c.selection;
        host.document().profile = c.profile;
        host.setDescriptor({ { settingsDescriptorKey, c.replayed.value_or("") } });
        host.descriptorParameters().playInfo = c.replayed ? 0 : playInfoShowDialog;
        host.prepareRecord();
        ASSERT_EQ(host.call(pluginSelectorStart, 0), pluginResultSuccess) << c.what;

        const ProgramInputRecord record = readWithTheProgramsReader(home.file("fake-input.dat"));
        ASSERT_TRUE(record.read) << c.what;
        const ProgramInputRecord& fields = record;
        EXPECT_TRUE(record.fieldsInRange) << c.what;
        EXPECT_EQ(record.hostWord, "Tessaryn") << c.what;
        // The length counts the terminating zero: "settings to replay" has 18 characters and is
        // announced as 19. Without an action the length is 0, with no terminator counted.
        EXPECT_EQ(record.actionLength, c.replayed ? int32_t(c.replayed->size() + 1) : 0) << c.what;
        EXPECT_EQ(fields.width, c.document.width) << c.what;
        EXPECT_EQ(fields.height, c.document.height) << c.what;
        EXPECT_EQ(fields.imageMode, c.document.imageMode) << c.what;
        EXPECT_EQ(fields.planes, c.document.planes) << c.what;
        // An unknown layout leaves bytesPerPixel at 0, which would make the row size check below
        // meaningless, so the case stops here.
        ASSERT_TRUE(record.layoutKnown) << c.what;
        const size_t tightRow = size_t(c.document.tightRowBytes());
        ASSERT_EQ(size_t(fields.width * fields.bytesPerPixel), tightRow) << c.what;
        // The exact size is asserted before the compare because std::equal does no bounds checking
        // on its second range. Rows are stepped by rowBytes but compared over the pixel bytes
        // only, 8 * 3 = 24 in the first case, so padding content is left out.
        ASSERT_EQ(record.imageRows.size(), size_t(fields.rowBytes) * size_t(fields.height)) << c.what;
        for (int y = 0; y < fields.height; ++y)
            ASSERT_TRUE(std::equal(c.document.pixels.begin() + long(y * tightRow),
                                   c.document.pixels.begin() + long((y + 1) * tightRow),
                                   record.imageRows.begin() + long(y) * fields.rowBytes))
                << c.what << ", row " << y;
        EXPECT_EQ(record.profile, c.profile) << c.what;
        EXPECT_EQ(fields.hasMask, c.selection ? 1 : 0) << c.what;
        if (c.selection)
        {
            const HostRect16& rect = c.selection->filterRect;
            EXPECT_EQ(fields.maskLeft, rect.left) << c.what;
            EXPECT_EQ(fields.maskTop, rect.top) << c.what;
            EXPECT_EQ(fields.maskRight, rect.right) << c.what;
            EXPECT_EQ(fields.maskBottom, rect.bottom) << c.what;
            const int maskWidth = rect.right - rect.left;
            // The file may use a wider mask stride than the selection's tight rows. A narrower one
            // would make each compare run on into the next row.
            ASSERT_GE(fields.maskRowBytes, maskWidth) << c.what;
            for (int y = 0; y < rect.bottom - rect.top; ++y)
                ASSERT_TRUE(std::equal(c.selection->mask.begin() + long(y) * maskWidth,
                                       c.selection->mask.begin() + long(y + 1) * maskWidth,
                                       record.maskRows.begin() + long(y) * fields.maskRowBytes))
                    << c.what << ", mask row " << y;
        }
        host.call(pluginSelectorContinue, 0);
        host.call(pluginSelectorFinish, 0);
    }
}

// The test plays the program itself while start is blocked on the fake: it reads the input, writes
// an answer and then ends the process. Continue must bring the answer's rows into the document,
// and finish must leave the settings in the descriptor.
TEST_F(ExchangeContractTest, WhatTheProgramWritesBackIsWhatTheLibraryTakesAndRecords)
{
    TestHost host { library.main, TestDocument::counting(6, 4, hostImageModeRgb, 3) };
    host.document().rowPadding = 5;
    // In wait mode the fake leaves the exchange files alone, so the input can be read in place and
    // answered by the test.
    const FakeMode mode("wait");
    host.prepareRecord();
    int16_t started = 0;
    // Start does not return while the fake is running, so it needs its own thread. The result is
    // read only after the join, which makes the plain variable free of a data race.
    std::thread runner([&] { started = host.call(pluginSelectorStart, 0); });
    ASSERT_TRUE(waitUntil([&] { return ! readFakeStarts(home.path()).empty(); }));
    const pid_t waiting = readFakeStarts(home.path()).front().pid;

    // The program's reader takes the input and its writer answers with the
    // rows reversed, in the host's own row layout.
    const ProgramInputRecord input = readWithTheProgramsReader(home.file(".KorvImg.dat"));
    ASSERT_TRUE(input.read);
    const std::string settingsText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist><dict/></plist>";
    std::vector<uint8_t> rows = input.imageRows;
    // The whole block is reversed, padding included: the first byte of row 0 is now the last byte
    // of row 3. An answer that never reached the document would not match.
    std::reverse(rows.begin(), rows.end());
    const bool written = writeWithTheProgramsWriter(home.file(".KorvImg.dat"), home.file(".KorvData.dat"),
                                                    "Tessaryn Art", settingsText, rows);
    // The fake is ended only after both files are written, since its exit is what lets start go on
    // to look for a result. The write is asserted after the join because leaving the test with a
    // joinable std::thread would terminate the process.
    kill(waiting, SIGTERM);
    runner.join();
    ASSERT_TRUE(written);
    ASSERT_EQ(started, pluginResultSuccess);

    ASSERT_EQ(host.call(pluginSelectorContinue, 0), pluginResultSuccess);
    host.call(pluginSelectorFinish, 0);
    // The document is compared over 6 * 3 = 18 bytes a row, while the answer is stepped by
    // input.rowBytes, the host's stride.
    const size_t tightRow = size_t(input.width) * 3;
    for (int y = 0; y < input.height; ++y)
        EXPECT_TRUE(std::equal(host.document().pixels.begin() + long(y * tightRow),
                               host.document().pixels.begin() + long((y + 1) * tightRow),
                               rows.begin() + long(y) * input.rowBytes))
            << "row " << y;
    const auto recorded = host.currentDescriptor();
    ASSERT_TRUE(recorded.has_value());
    EXPECT_EQ(*recorded, (DescriptorEntries { { settingsDescriptorKey, settingsText } }));
    // The ended child must also have been reaped by now.
    EXPECT_TRUE(zombieChildren().empty());
}
