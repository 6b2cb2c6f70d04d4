/*
 * Checks byte by byte the files that HandOffInputRecord::write makes: the image record, the flag
 * file and, for a replay, the settings text. The tests take a valid FilterRecord from
 * SelectedRgbRecord, change what the case needs, write it to paths inside a temporary home and
 * compare the files with bytes put together by RecordBytes. The last test turns this round and
 * expects records that cannot be carried to be refused with no file made. A record holds bare
 * pointers to its pixels, mask and profile, so those buffers must live until the write returns.
 */
#include "HandOffInputRecord.h"
#include "PluginTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace
{
    // The 5 × 2 RGB document of three planes with one pad byte per row, as the
    // whole-image request leaves the record, with a selection over columns 1 to 3.
    struct SelectedRgbRecord
    {
        // Two rows of 16 bytes, each 5 × 3 = 15 sample bytes and one of padding.
        Bytes pixels = Bytes(32);
        Bytes mask = { 0x11, 0x22, 0x33, 0x44, 0x55, 0x66 };
        FilterRecord record {};

        // The record points into this object's own vectors, so a copy of the struct would still
        // point at the buffers of the first.
        SelectedRgbRecord()
        {
            // The values run from 0xA0 to 0xBF without repeating, padding included, so a shifted,
            // skipped or reordered byte shows up in a comparison.
            for (size_t i = 0; i < pixels.size(); ++i)
                pixels[i] = uint8_t(0xA0 + i);
            record.imageSize = { 2, 5 };
            record.planes = 3;
            record.imageMode = hostImageModeRgb;
            record.inRect = { 0, 0, 2, 5 };
            record.outRect = record.inRect;
            record.inLoPlane = record.outLoPlane = 0;
            record.inHiPlane = record.outHiPlane = 2;
            record.inRowBytes = 16;
            record.inData = pixels.data();
            // Top, left, bottom, right: 2 rows of 3 columns, which matches the 6 mask bytes and
            // the mask's 3 row bytes.
            record.filterRect = { 0, 1, 2, 4 };
            record.haveMask = 1;
            record.maskRect = record.filterRect;
            record.maskRowBytes = 3;
            record.maskData = mask.data();
            record.inputRate = record.maskRate = hostFixedOne;
            record.inputPadding = record.outputPadding = record.maskPadding = hostPaddingReplicateEdge;
        }
    };

    // The length word 9 counts the closing zero, and the view is given its length so that the zero
    // is kept. These 13 bytes come before the offsets used below.
    RecordBytes headerWithProduct()
    {
        RecordBytes bytes;
        bytes.raw(Bytes { 0x09, 0, 0, 0 }).raw(std::string_view("Tessaryn\0", 9));
        return bytes;
    }

    void appendFields(RecordBytes& bytes, std::initializer_list<int32_t> fields)
    {
        for (const int32_t field : fields)
            bytes.int32(field);
    }

    class HandOffInputRecordTest : public ::testing::Test
    {
    protected:
        // Must stay ahead of paths: members are built in order, and fromEnvironment has to find
        // the temporary home already in place.
        TemporaryHome home;
        HandOffPaths paths = HandOffPaths::fromEnvironment();

        // A missing file reads as empty, so the comparison fails instead of the test breaking off.
        Bytes imageFile() const { return readFileBytes(paths.image).value_or(Bytes {}); }
    };

    // Lowers the file size limit for a scope; the signal it raises is ignored
    // so that the write fails instead.
    class ScopedFileSizeLimit
    {
    public:
        explicit ScopedFileSizeLimit(rlim_t bytes)
        {
            getrlimit(RLIMIT_FSIZE, &saved);
            previousHandler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit lowered = saved;
            // Only the soft limit is lowered; the hard limit stays, so the destructor may raise it
            // again without privileges.
            lowered.rlim_cur = bytes;
            setrlimit(RLIMIT_FSIZE, &lowered);
        }
        ~ScopedFileSizeLimit()
        {
            // The limit goes back before the signal handler does; the other way round, a write in
            // between could raise the signal with its old action, which by default ends the
            // process.
            setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, previousHandler);
        }

    private:
        rlimit saved {};
        void (*previousHandler)(int) = nullptr;
    };
}

TEST_F(HandOffInputRecordTest, TheWholeImageRecordIsThe123BytesOfTheContract)
{
    SelectedRgbRecord rgb;
    ASSERT_EQ(HandOffInputRecord::write(paths, rgb.record, std::nullopt), HandOffWriteStatus::written);

    RecordBytes expected = headerWithProduct();
    expected.raw(Bytes { 0, 0, 0, 0 });
    // Fourteen values, 56 bytes. The rectangles are stored with right before bottom, as the 5, 2
    // of the image and the 1, 0, 4, 2 of the mask show, unlike the order in the host's struct.
    appendFields(expected, { 2, 0, 0, 0, 5, 2, 3, 16, 1, 1, 0, 4, 2, 3 });
    expected.raw(Bytes { 0, 0, 0, 0 });
    expected.raw(Bytes { 0x20, 0, 0, 0 }).raw(rgb.pixels);
    expected.raw(Bytes { 0x06, 0, 0, 0 }).raw(rgb.mask);
    // 13 for the product, 4 for the empty action, 56 for the fields, 4 for the empty profile, 4 +
    // 32 for the image and 4 + 6 for the mask make 123.
    ASSERT_EQ(expected.bytes().size(), 123u);
    EXPECT_EQ(imageFile(), expected.bytes());

    EXPECT_EQ(readFileBytes(paths.flag), (Bytes { 0x20, 0, 0, 0 }));
    EXPECT_FALSE(fileExists(paths.actionData));
}

TEST_F(HandOffInputRecordTest, AFailedRecordWriteLeavesNoFlagFile)
{
    SelectedRgbRecord rgb;
    {
        // 64 bytes is less than the 123 of the record, so the write breaks off partway. The inner
        // scope lifts the limit before the files are looked at.
        ScopedFileSizeLimit limit(64);
        EXPECT_EQ(HandOffInputRecord::write(paths, rgb.record, std::nullopt), HandOffWriteStatus::writeFailed);
    }
    EXPECT_FALSE(fileExists(paths.flag));
    EXPECT_FALSE(fileExists(paths.actionData));
}

TEST_F(HandOffInputRecordTest, RecordVariants)
{
    struct Variant
    {
        const char* what;
        // The storage is passed in from the loop so that bytes an adjustment points the record at
        // are still there during the write.
        void (*adjust)(FilterRecord&, Bytes& storage);
        std::optional<std::string_view> actionText;
        size_t offset;       // where the checked bytes start
        Bytes expectedBytes; // what stands there
    };
    // 8 + 1 + 7 = 16 characters. The record adds a closing zero, which is why the expected length
    // word is 17.
    const std::string_view replay("<plist/>\n<dict/>", 16);
    const Variant variants[] = {
        { "replay text", [](FilterRecord&, Bytes&) {}, replay, 13,
          RecordBytes().int32(17).raw(replay).raw(Bytes { 0 }).bytes() },
        { "colour profile",
          [](FilterRecord& r, Bytes& storage) {
              storage = { 1, 2, 3, 4, 5, 6, 7 };
              r.iCCprofileData = storage.data();
              r.iCCprofileSize = 7;
          },
          std::nullopt, 13 + 4 + 56, RecordBytes().int32(7).raw(Bytes { 1, 2, 3, 4, 5, 6, 7 }).bytes() },
        { "16-bit RGB with four planes",
          [](FilterRecord& r, Bytes&) {
              // Two pixels of four planes at 2 bytes each need 2 × 4 × 2 = 16 bytes, exactly the
              // row bytes already set, so the record stays valid.
              r.imageMode = hostImageModeRgb16;
              r.inRect = { 0, 0, 1, 2 };
              r.inHiPlane = 3;
              r.haveMask = 0;
              r.maskRect = {};
              r.maskRowBytes = 0;
          },
          std::nullopt, 13 + 4,
          RecordBytes().int32(3).int32(0).int32(0).int32(0).int32(2).int32(1).int32(11).int32(16).bytes() },
    };
    for (const Variant& variant : variants)
    {
        SCOPED_TRACE(variant.what);
        SelectedRgbRecord rgb;
        Bytes storage;
        variant.adjust(rgb.record, storage);
        ASSERT_EQ(HandOffInputRecord::write(paths, rgb.record, variant.actionText), HandOffWriteStatus::written);
        const Bytes file = imageFile();
        // Checked first, since the iterators below would otherwise run past the end of a short
        // file.
        ASSERT_GE(file.size(), variant.offset + variant.expectedBytes.size());
        EXPECT_EQ(Bytes(file.begin() + long(variant.offset), file.begin() + long(variant.offset + variant.expectedBytes.size())),
                  variant.expectedBytes);
    }
}

TEST_F(HandOffInputRecordTest, AReplayWritesTheSettingsTextWithCarriageReturns)
{
    SelectedRgbRecord rgb;
    ASSERT_EQ(HandOffInputRecord::write(paths, rgb.record, std::string_view("<plist/>\n<dict/>")),
              HandOffWriteStatus::written);
    const auto actionData = readFileBytes(paths.actionData);
    ASSERT_TRUE(actionData);
    EXPECT_EQ(std::string(actionData->begin(), actionData->end()), "<plist/>\r\n<dict/>");
    // One byte more than the 16 given, for the added carriage return. The image record keeps the
    // plain newline and reaches 17 through its closing zero instead.
    EXPECT_EQ(actionData->size(), 17u);
}

TEST_F(HandOffInputRecordTest, SixteenBitRgbBlockCarriesTheWholeRows)
{
    SelectedRgbRecord rgb;
    rgb.record.imageMode = hostImageModeRgb16;
    rgb.record.inRect = { 0, 0, 1, 2 };
    rgb.record.inHiPlane = 3;
    rgb.record.haveMask = 0;
    rgb.record.maskRect = {};
    rgb.record.maskRowBytes = 0;
    ASSERT_EQ(HandOffInputRecord::write(paths, rgb.record, std::nullopt), HandOffWriteStatus::written);

    RecordBytes tail;
    // An empty profile, the length 16 with the single row, and an empty mask. The buffer holds a
    // second row that must not be written, as the rectangle is one row high.
    tail.int32(0).int32(16).raw(Bytes(rgb.pixels.begin(), rgb.pixels.begin() + 16)).int32(0);
    const Bytes file = imageFile();
    ASSERT_EQ(file.size(), 13u + 4 + 56 + tail.bytes().size());
    EXPECT_EQ(Bytes(file.end() - long(tail.bytes().size()), file.end()), tail.bytes());
}

// Every refusal comes before any file is made and before inData is read: the
// host's buffer is 16 bytes whatever the record claims, so a read of the claimed
// block would show under AddressSanitizer.
TEST_F(HandOffInputRecordTest, SizesTheRecordCannotCarryAreRefusedBeforeAnythingIsWritten)
{
    struct Case
    {
        const char* what;
        void (*adjust)(FilterRecord&);
    };
    // Each entry spoils one aspect of a valid record, several by the smallest step: 14 row bytes
    // where 5 × 3 = 15 are needed, 9 where 5 × 1 × 2 = 10 are, and 2 mask bytes for a width of 3.
    const Case cases[] = {
        { "image block above INT32_MAX",
          [](FilterRecord& r) {
              // The row bytes are exactly 32767 × 5 × 2 = 327670, so the row check passes and the
              // total of 32767 × 327670, over ten thousand million, is what must be refused.
              r.imageMode = hostImageModeRgb16;
              r.inRect = { 0, 0, 32767, 32767 };
              r.inHiPlane = 4;
              r.inRowBytes = 327670;
          } },
        { "row bytes below width × planes × sample size",
          [](FilterRecord& r) { r.inRowBytes = 14; } },
        { "16-bit row bytes below the samples", [](FilterRecord& r) { r.imageMode = hostImageModeGrey16; r.inHiPlane = 0; r.inRowBytes = 9; } },
        { "empty rectangle", [](FilterRecord& r) { r.inRect = { 1, 0, 1, 5 }; } },
        { "inverted rectangle", [](FilterRecord& r) { r.inRect = { 0, 5, 2, 0 }; } },
        { "negative row bytes", [](FilterRecord& r) { r.inRowBytes = -16; } },
        { "planes inverted", [](FilterRecord& r) { r.inLoPlane = 2; r.inHiPlane = 0; } },
        { "unknown image mode", [](FilterRecord& r) { r.imageMode = 7; } },
        { "no image data", [](FilterRecord& r) { r.inData = nullptr; } },
        { "mask block above INT32_MAX",
          [](FilterRecord& r) {
              // 70000 row bytes are enough for the width, but 32767 × 70000 = 2293690000 is above
              // 2147483647.
              r.maskRect = { 0, 0, 32767, 32767 };
              r.maskRowBytes = 70000;
          } },
        { "mask row bytes below its width", [](FilterRecord& r) { r.maskRowBytes = 2; } },
        { "empty mask rectangle", [](FilterRecord& r) { r.maskRect = { 2, 1, 2, 4 }; } },
        { "negative profile size", [](FilterRecord& r) { r.iCCprofileSize = -1; } },
        { "profile size without data", [](FilterRecord& r) { r.iCCprofileSize = 7; } },
    };
    for (const Case& refused : cases)
    {
        SCOPED_TRACE(refused.what);
        SelectedRgbRecord rgb;
        Bytes hostBuffer(16, 0x5A);
        rgb.record.inData = hostBuffer.data();
        rgb.record.maskData = hostBuffer.data();
        // Applied after the buffers are set, or the case without image data would have its null
        // pointer overwritten.
        refused.adjust(rgb.record);
        EXPECT_FALSE(HandOffInputRecord::fromFilterRecord(rgb.record));
        // The settings text is passed along so that an action data file made too early would be
        // noticed as well.
        EXPECT_EQ(HandOffInputRecord::write(paths, rgb.record, std::string_view("<plist/>")),
                  HandOffWriteStatus::refusedRecord);
        EXPECT_TRUE(home.entries().empty());
    }
}
