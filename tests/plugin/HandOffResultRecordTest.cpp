#include "ExchangeFile.h"
#include "HandOffPaths.h"
#include "HandOffResultRecord.h"
#include "PluginTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace
{
    const std::string settingsText = std::string(39, 's'); // with its NUL, a 40-byte text

    Bytes rowsOf(size_t count, uint8_t first)
    {
        Bytes rows(count);
        for (size_t i = 0; i < count; ++i)
            rows[i] = uint8_t(first + i);
        return rows;
    }

    Bytes resultRecord(const Bytes& rows)
    {
        return RecordBytes().string("app").string(settingsText).block(rows).bytes();
    }

    class HandOffResultRecordTest : public ::testing::Test
    {
    protected:
        TemporaryHome home;
        HandOffPaths paths = HandOffPaths::fromEnvironment();
        HandOffResultRecord result;
    };
}

TEST_F(HandOffResultRecordTest, TheNameIsDroppedAndTheSettingsTextKeptWithItsCount)
{
    ASSERT_TRUE(writeFileBytes(paths.image, resultRecord(rowsOf(8, 1))));
    Bytes host(8, 0xEE);
    ASSERT_EQ(result.readInto(paths.image, 4, { host.data(), 2, 4 }), HandOffReadStatus::read);
    EXPECT_EQ(result.settingsCount(), 40);
    EXPECT_EQ(std::string(result.settingsText().data()), settingsText);
    EXPECT_EQ(result.settingsText().back(), '\0');
    EXPECT_EQ(host, rowsOf(8, 1));
}

TEST_F(HandOffResultRecordTest, RowsFillOnlyWhatTheBlockAndTheOutputAreaBothHold)
{
    struct Case
    {
        const char* what;
        size_t blockBytes;
        int64_t blockRowBytes, rows, outRowBytes;
        Bytes expected; // the host's buffer afterwards; 0xEE is the host's own byte
    };
    const uint8_t h = 0xEE;
    const Case cases[] = {
        { "shorter block", 5, 4, 2, 4, { 1, 2, 3, 4, 5, h, h, h } },
        { "longer block", 12, 4, 2, 4, { 1, 2, 3, 4, 5, 6, 7, 8 } },
        { "larger output row bytes", 8, 4, 2, 6, { 1, 2, 3, 4, h, h, 5, 6, 7, 8, h, h } },
        { "larger output row bytes, short block", 6, 4, 2, 6, { 1, 2, 3, 4, h, h, 5, 6, h, h, h, h } },
        { "smaller output row bytes", 8, 4, 2, 3, { 1, 2, 3, 5, 6, 7 } },
        { "larger output, block of more rows", 12, 4, 2, 6, { 1, 2, 3, 4, h, h, 5, 6, 7, 8, h, h } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeFileBytes(paths.image, resultRecord(rowsOf(c.blockBytes, 1))));
        Bytes host(size_t(c.rows * c.outRowBytes), h);
        EXPECT_EQ(result.readInto(paths.image, c.blockRowBytes, { host.data(), c.rows, c.outRowBytes }),
                  HandOffReadStatus::read);
        EXPECT_EQ(host, c.expected);
    }
}

TEST_F(HandOffResultRecordTest, ABrokenOrMissingRecordLeavesTheHostBufferUntouched)
{
    const Bytes full = resultRecord(rowsOf(8, 1));
    struct Case
    {
        const char* what;
        Bytes file;
        HandOffReadStatus expected;
    };
    const Case cases[] = {
        { "ends inside the rows block", Bytes(full.begin(), full.end() - 1), HandOffReadStatus::malformed },
        { "ends inside the settings text", Bytes(full.begin(), full.begin() + 30), HandOffReadStatus::malformed },
        { "ends inside a count", Bytes(full.begin(), full.begin() + 2), HandOffReadStatus::malformed },
        { "negative settings size", RecordBytes().string("app").int32(-40).block(rowsOf(8, 1)).bytes(),
          HandOffReadStatus::malformed },
        { "settings size beyond the file", RecordBytes().string("app").int32(1 << 30).block(rowsOf(8, 1)).bytes(),
          HandOffReadStatus::malformed },
        { "negative rows size", RecordBytes().string("app").string(settingsText).int32(-8).raw(rowsOf(8, 1)).bytes(),
          HandOffReadStatus::malformed },
        { "name count beyond the file", RecordBytes().int32(1000).raw(std::string_view("app")).bytes(),
          HandOffReadStatus::malformed },
        { "empty file", Bytes {}, HandOffReadStatus::malformed },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeFileBytes(paths.image, c.file));
        Bytes host(8, 0xEE);
        EXPECT_EQ(result.readInto(paths.image, 4, { host.data(), 2, 4 }), c.expected);
        EXPECT_EQ(host, Bytes(8, 0xEE));
        EXPECT_EQ(result.settingsCount(), 0);
    }

    ExchangeFile::remove(paths.image);
    Bytes host(8, 0xEE);
    EXPECT_EQ(result.readInto(paths.image, 4, { host.data(), 2, 4 }), HandOffReadStatus::missingFile);
    EXPECT_EQ(host, Bytes(8, 0xEE));
}

// The file is cut short and written out again, over and over, while it is
// read: every read either hands over all the rows or leaves the host's buffer
// exactly as it was, never a part of the rows.
TEST_F(HandOffResultRecordTest, ARecordThatShrinksWhileItIsReadNeverHalfWritesTheHostBuffer)
{
    constexpr int64_t rowBytes = 4096;
    constexpr int64_t rows = 2048;
    const Bytes rowBytesOfRecord = rowsOf(size_t(rowBytes * rows), 3);
    const Bytes full = resultRecord(rowBytesOfRecord);
    ASSERT_TRUE(writeFileBytes(paths.image, full));
    // On a page boundary: cutting inside a page zeroes the rest of that page,
    // which a read under way could take for the record's bytes.
    const off_t cutLength = off_t(full.size() / 2) & ~off_t(65535);

    const int descriptor = open(paths.image.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    std::atomic<bool> stop { false };
    std::thread changer([&] {
        // The same bytes every time: what is there is always the record's
        // start, only its length changes. The whole record stays a moment
        // each time, about as long as a read takes, so that reads begin on
        // it and are cut short.
        while (! stop.load())
        {
            for (size_t written = 0; written < full.size();)
            {
                const ssize_t wrote = pwrite(descriptor, full.data() + written, full.size() - written, off_t(written));
                if (wrote <= 0)
                    return;
                written += size_t(wrote);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            if (ftruncate(descriptor, cutLength) != 0)
                return;
        }
    });

    // A reader that copies rows as it reads half-writes the buffer on every
    // read cut short past the rows' start, so a few dozen refusals show it.
    // They are rare where reads are slow (under the sanitizers every read
    // maps and fills its buffer anew): two hundred took twelve minutes there.
    constexpr int wantedRefusals = 25;
    constexpr int mostReads = 20000;
    int refusals = 0, handedOver = 0, halfWritten = 0;
    Bytes host(size_t(rowBytes * rows));
    for (int read = 0; read < mostReads && refusals < wantedRefusals; ++read)
    {
        std::fill(host.begin(), host.end(), 0xEE);
        if (result.readInto(paths.image, rowBytes, { host.data(), rows, rowBytes }) == HandOffReadStatus::read)
        {
            ++handedOver;
            halfWritten += host == rowBytesOfRecord ? 0 : 1;
        }
        else
        {
            ++refusals;
            halfWritten += std::all_of(host.begin(), host.end(), [](uint8_t b) { return b == 0xEE; }) ? 0 : 1;
        }
    }
    stop.store(true);
    changer.join();
    close(descriptor);

    EXPECT_EQ(halfWritten, 0) << "of " << handedOver << " reads handed over and " << refusals << " refused";
    EXPECT_EQ(refusals, wantedRefusals) << "the file was never caught short";
}

TEST_F(HandOffResultRecordTest, AnOutputAreaWithoutRoomIsRefused)
{
    ASSERT_TRUE(writeFileBytes(paths.image, resultRecord(rowsOf(8, 1))));
    Bytes host(8, 0xEE);
    EXPECT_EQ(result.readInto(paths.image, 4, { nullptr, 2, 4 }), HandOffReadStatus::badOutputArea);
    EXPECT_EQ(result.readInto(paths.image, 4, { host.data(), -2, 4 }), HandOffReadStatus::badOutputArea);
    EXPECT_EQ(result.readInto(paths.image, 0, { host.data(), 2, 4 }), HandOffReadStatus::badOutputArea);
    EXPECT_EQ(host, Bytes(8, 0xEE));
}

TEST_F(HandOffResultRecordTest, CleanUpDeletesThreeFilesAndKeepsTheActionData)
{
    const Bytes action = { '<', 'p', '/', '>', '\r', '\n' };
    ASSERT_TRUE(writeFileBytes(paths.actionData, action));
    ASSERT_TRUE(writeFileBytes(paths.image, { 1 }));
    ASSERT_TRUE(writeFileBytes(paths.data, { 0x20, 0, 0, 0 }));
    // ".KorvFlag.dat" is missing: ignored.
    removeExchangeFiles(paths);
    EXPECT_EQ(home.entries(), (std::vector<std::string> { ".KorvActionData.dat" }));
    EXPECT_EQ(readFileBytes(paths.actionData), action);

    removeExchangeFiles(paths);
    EXPECT_EQ(home.entries(), (std::vector<std::string> { ".KorvActionData.dat" }));
}
