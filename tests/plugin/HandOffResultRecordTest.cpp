#include "ExchangeFile.h"
#include "HandOffPaths.h"
#include "HandOffResultRecord.h"
#include "PluginTestSupport.h"

#include <gtest/gtest.h>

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
