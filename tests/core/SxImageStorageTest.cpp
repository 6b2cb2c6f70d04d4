/*
 * Tests how images and masks are written to a property set or a stream and read back, and how
 * loading answers damaged input. The helpers build the expected bytes independently of the code
 * under test: payload lays out header and pixels, deflated wraps them in zlib, and memoryBlockText
 * turns the result into property text. Tests of well-formed data compare saved bytes with that
 * layout and then load them again, while the damage tests feed hand-made bytes straight to the
 * loaders. Compressed properties and stream blocks share the same payload and answer null on
 * damage, whereas the raw property form keeps sides and pixels under separate keys and answers
 * with an empty image.
 */
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxImageStorage.h"
#include "core/SxPropertySet.h"
#include "tests/core/ImageStorageTestBytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    using namespace ImageStorageTestBytes;

    Bytes deflated(const Bytes& bytes, int level)
    {
        // The output must outlive the compressor, which writes into it until the inner scope
        // closes.
        juce::MemoryOutputStream output;
        {
            // The compressor writes the end of the zlib stream when it is destroyed, so the inner
            // scope has to close before the output is read. Without it the returned bytes could
            // lack their tail.
            juce::GZIPCompressorOutputStream zlib(output, level);
            zlib.write(bytes.data(), bytes.size());
        }
        return bytesOf(output.getMemoryBlock());
    }

    Bytes inflated(const uint8_t* data, size_t size)
    {
        juce::MemoryInputStream input(data, size, false);
        juce::GZIPDecompressorInputStream zlib(input);
        juce::MemoryBlock out;
        zlib.readIntoMemoryBlock(out);
        return bytesOf(out);
    }

    // The framework's text form is not standard Base64: it is the byte count in decimal, a dot,
    // then the encoded bytes. The damage tests below break the count and the encoded part
    // separately.
    juce::String memoryBlockText(const Bytes& bytes) { return juce::MemoryBlock(bytes.data(), bytes.size()).toBase64Encoding(); }

    Bytes decodeMemoryBlockText(const juce::String& text)
    {
        juce::MemoryBlock block;
        // A failed decode is recorded but does not stop the test, so the caller still gets
        // whatever the block holds and its own comparison fails as well.
        EXPECT_TRUE(block.fromBase64Encoding(text));
        return bytesOf(block);
    }

    // Low byte first, whatever the machine's byte order. Negative values keep their two's
    // complement bits, so -1 becomes FF FF and -2 becomes FE FF, which is how the tests below
    // store negative sides.
    Bytes le16(int value) { return { (uint8_t) (value & 0xff), (uint8_t) ((value >> 8) & 0xff) }; }

    // The header takes five bytes: the flag, two for the width and two for the height. Nothing
    // checks that the pixels match the sides, which lets the damage tests claim sizes the data
    // does not have.
    Bytes payload(uint8_t flag, int width, int height, const Bytes& pixels)
    {
        return concat(concat(concat({ flag }, le16(width)), le16(height)), pixels);
    }

    // Sets prefix + "_data" to the memory-block text of a zlib stream of the payload.
    SxPropertySet setWithPayload(const Bytes& payloadBytes, const juce::String& prefix = "img")
    {
        SxPropertySet set;
        set.setString(prefix + "_data", memoryBlockText(deflated(payloadBytes, 9)));
        return set;
    }

    // A stream that, like a network or decompressing stream, cannot tell its length.
    class UnknownLengthStream : public juce::InputStream
    {
    public:
        // The inner stream keeps its own copy of the bytes, so it does not depend on the vector
        // passed in.
        explicit UnknownLengthStream(const Bytes& bytes) : inner(bytes.data(), bytes.size(), true) {}
        juce::int64 getTotalLength() override { return -1; }
        bool isExhausted() override { return inner.isExhausted(); }
        int read(void* destination, int count) override { return inner.read(destination, count); }
        juce::int64 getPosition() override { return inner.getPosition(); }
        bool setPosition(juce::int64 position) override { return inner.setPosition(position); }

    private:
        juce::MemoryInputStream inner;
    };
}

// Property-set forms ----------------------------------------------------------------

TEST(SxImagePropertySetForm, CompressedFormIsOneDataKeyHoldingAZlibPayload)
{
    const auto image = makeImage(3, 2, 5);
    SxPropertySet set;
    image->saveToPropertySet(set, "propertyImage0");

    // Comparing the whole key list also shows that the compressed form adds no width or height
    // key; the sides travel inside the payload.
    EXPECT_EQ(set.getAllProperties().getAllKeys(), juce::StringArray({ "propertyImage0_data" }));
    const auto text = set.getValue("propertyImage0_data");
    const auto compressed = decodeMemoryBlockText(text);
    EXPECT_TRUE(text.startsWith(juce::String((int) compressed.size()) + "."));
    // Stops the test here if the data is too short for the two header bytes indexed next.
    ASSERT_GT(compressed.size(), 2u);
    // A zlib stream made at the highest compression level starts with 78 DA. Saving at another
    // level would still load but would change these stored bytes.
    EXPECT_EQ(compressed[0], 0x78);
    EXPECT_EQ(compressed[1], 0xDA);
    EXPECT_EQ(inflated(compressed.data(), compressed.size()), payload(0, 3, 2, pixelsOf(*image)));

    const ImagePtr back(loadImageFromPropertySet(set, "propertyImage0"));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isEqualTo(*image));
    EXPECT_TRUE(back->ownsPixels);
    // One reference after wrapping means the loader leaves no extra count behind that would keep
    // the image alive once the pointer lets go.
    EXPECT_EQ(back->getReferenceCount(), 1);
}

TEST(SxImagePropertySetForm, MaskCompressedFormUsesOneByteAPixel)
{
    const auto mask = makeMask(4, 3, 9);
    SxPropertySet set;
    mask->saveToPropertySet(set, "propertyAlphaImage0");

    EXPECT_EQ(set.getAllProperties().getAllKeys(), juce::StringArray({ "propertyAlphaImage0_data" }));
    const auto compressed = decodeMemoryBlockText(set.getValue("propertyAlphaImage0_data"));
    // A 4 x 3 mask gives 5 header bytes and 12 pixel bytes, where an RGBA image of that size would
    // need 48 for its pixels.
    EXPECT_EQ(inflated(compressed.data(), compressed.size()), payload(0, 4, 3, pixelsOf(*mask)));

    const MaskPtr back(loadAlphaImageFromPropertySet(set, "propertyAlphaImage0"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(pixelsOf(*back), pixelsOf(*mask));
}

TEST(SxImagePropertySetForm, ByteOrderFlagReversesRgbaPixelsButNotMasks)
{
    // Flag 1 means the four bytes of a pixel are stored in reverse, so 10, 20, 30, 40 loads as 40,
    // 30, 20, 10.
    const ImagePtr image(loadImageFromPropertySet(setWithPayload(payload(1, 1, 1, { 10, 20, 30, 40 })), "img"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(pixelsOf(*image), Bytes({ 40, 30, 20, 10 }));

    // Two different mask bytes are used so that a reversal across neighbouring pixels would show
    // up as 20, 10.
    const MaskPtr mask(loadAlphaImageFromPropertySet(setWithPayload(payload(1, 2, 1, { 10, 20 })), "img"));
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(pixelsOf(*mask), Bytes({ 10, 20 }));
}

TEST(SxImagePropertySetForm, RawFormWritesAndReadsSizesAndPixels)
{
    const auto image = makeImage(2, 3, 7);
    SxPropertySet set;
    image->saveToPropertySet(set, "p", true);

    EXPECT_EQ(set.getAllProperties().getAllKeys(), juce::StringArray({ "p_width", "p_height", "p_data" }));
    EXPECT_EQ(set.getIntValue("p_width"), 2);
    EXPECT_EQ(set.getIntValue("p_height"), 3);
    // The raw data is the bare pixels, with neither the five-byte header nor zlib around them.
    EXPECT_EQ(decodeMemoryBlockText(set.getValue("p_data")), pixelsOf(*image));

    // Both forms use the same data key for different contents, so the raw argument has to match
    // the one used for saving.
    const ImagePtr back(loadImageFromPropertySet(set, "p", true));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isEqualTo(*image));

    const auto mask = makeMask(3, 1);
    SxPropertySet maskSet;
    mask->saveToPropertySet(maskSet, "m", true);
    EXPECT_EQ(decodeMemoryBlockText(maskSet.getValue("m_data")), pixelsOf(*mask));
    const MaskPtr maskBack(loadAlphaImageFromPropertySet(maskSet, "m", true));
    ASSERT_NE(maskBack, nullptr);
    EXPECT_EQ(pixelsOf(*maskBack), pixelsOf(*mask));
}

TEST(SxImagePropertySetForm, MissingDataIsNullCompressedAndEmptyRaw)
{
    const SxPropertySet empty;
    EXPECT_EQ(ImagePtr(loadImageFromPropertySet(empty, "p")), nullptr);
    EXPECT_EQ(MaskPtr(loadAlphaImageFromPropertySet(empty, "p")), nullptr);

    // A caller of the raw form cannot detect missing data by testing for null; it has to look at
    // the sides or the pixel pointer.
    const ImagePtr raw(loadImageFromPropertySet(empty, "p", true));
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->width, 0);
    EXPECT_EQ(raw->height, 0);
    EXPECT_EQ(raw->pixels, nullptr);

    const MaskPtr rawMask(loadAlphaImageFromPropertySet(empty, "p", true));
    ASSERT_NE(rawMask, nullptr);
    EXPECT_EQ(rawMask->width, 0);
}

TEST(SxImagePropertySetForm, DamagedCompressedDataGivesNull)
{
    struct Case { const char* name; juce::String text; };
    // Each text goes to both loaders, so it must be bad for one byte a pixel as well as four. For
    // 10 x 10, 99 bytes is one short for a mask and far short of the 400 an RGBA image needs. The
    // last entries damage the count before the dot: four characters carry at most three bytes, so
    // a count of 100 cannot be met.
    const Case cases[] = {
        { "width 0", memoryBlockText(deflated(payload(0, 0, 1, {}), 9)) },
        { "height 0", memoryBlockText(deflated(payload(0, 1, 0, {}), 9)) },
        { "negative width", memoryBlockText(deflated(payload(0, -1, 1, pattern(16, 1)), 9)) },
        { "negative height", memoryBlockText(deflated(payload(0, 1, -2, pattern(16, 1)), 9)) },
        { "tiny data claims 32767 x 32767", memoryBlockText(deflated(payload(0, 32767, 32767, pattern(16, 1)), 9)) },
        { "tiny data claims 20000 x 20000", memoryBlockText(deflated(payload(0, 20000, 20000, pattern(16, 1)), 9)) },
        { "pixels cut short", memoryBlockText(deflated(payload(0, 10, 10, pattern(99, 1)), 9)) },
        { "header cut short", memoryBlockText(deflated({ 0, 4, 0, 4 }, 9)) },
        { "empty payload", memoryBlockText(deflated({}, 9)) },
        { "not zlib", memoryBlockText({ 'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd' }) },
        { "zlib cut short", [] { auto z = deflated(payload(0, 4, 4, pattern(15, 3)), 9); z.resize(z.size() / 2); return memoryBlockText(z); }() },
        { "count beyond the text", "2000000000.AAAA" },
        { "count a little beyond the text", "100.AAAA" },
        { "negative count", "-5.AAAA" },
        { "no count", "AAAAAAAA" },
        { "empty count", ".AAAAAAAA" },
        { "overlong count", "99999999999999999999.AAAA" },
    };

    for (const auto& c : cases)
    {
        SxPropertySet set;
        set.setString("p_data", c.text);
        EXPECT_EQ(ImagePtr(loadImageFromPropertySet(set, "p")), nullptr) << c.name;
        EXPECT_EQ(MaskPtr(loadAlphaImageFromPropertySet(set, "p")), nullptr) << c.name;
    }
}

TEST(SxImagePropertySetForm, DamagedRawFormGivesAnEmptyImage)
{
    struct Case { const char* name; int width; int height; juce::String data; };
    // A 4 x 4 RGBA image needs 64 bytes, so 63 is one short, and in the cases with 64 bytes the
    // sides alone are at fault. A million squared overflows 32 bits, while 20000 x 20000 needs
    // 1,600,000,000 bytes, which still fits a signed int and so is not caught by overflow alone.
    const Case cases[] = {
        { "data too short", 4, 4, memoryBlockText(pattern(63, 1)) },
        { "negative width", -4, 4, memoryBlockText(pattern(64, 1)) },
        { "zero height", 4, 0, memoryBlockText(pattern(64, 1)) },
        { "huge sides, tiny data", 1000000, 1000000, memoryBlockText(pattern(64, 1)) },
        { "sides above the pixel limit", 20000, 20000, memoryBlockText(pattern(64, 1)) },
        { "count beyond the text", 4, 4, "1000000000.AAAA" },
        { "not memory-block text", 1, 1, "AAAA" },
    };

    for (const auto& c : cases)
    {
        SxPropertySet set;
        set.setInt("p_width", c.width);
        set.setInt("p_height", c.height);
        set.setString("p_data", c.data);

        const ImagePtr image(loadImageFromPropertySet(set, "p", true));
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(image->width, 0) << c.name;
        EXPECT_EQ(image->pixels, nullptr) << c.name;
    }

    // Stored sides past int's range: the framework's reading wraps 2^32 + 1
    // round to a side of 1, which the data would then fit.
    const char* const outOfRange[][2] = {
        { "4294967297", "1" }, { "1", "4294967297" }, { "-2147483648", "1" }, { "99999999999999999999999", "1" },
    };
    for (const auto& sides : outOfRange)
    {
        SxPropertySet set;
        // The sides are set as text because an int argument could not carry values such as
        // 4294967297.
        set.setString("p_width", sides[0]);
        set.setString("p_height", sides[1]);
        // The 64 bytes are more than the 4 a 1 x 1 image needs, so a wrapped side would load
        // successfully and fail the check below.
        set.setString("p_data", memoryBlockText(pattern(64, 1)));
        const ImagePtr image(loadImageFromPropertySet(set, "p", true));
        ASSERT_NE(image, nullptr) << sides[0] << " x " << sides[1];
        EXPECT_EQ(image->width, 0) << sides[0] << " x " << sides[1];
    }

    // Data beyond width x height is ignored.
    SxPropertySet longer;
    longer.setInt("p_width", 1);
    longer.setInt("p_height", 1);
    longer.setString("p_data", memoryBlockText({ 1, 2, 3, 4, 5, 6 }));
    const ImagePtr image(loadImageFromPropertySet(longer, "p", true));
    EXPECT_EQ(pixelsOf(*image), Bytes({ 1, 2, 3, 4 }));
}

TEST(SxImagePropertySetForm, ImagesTheSideFieldsCannotHoldWriteNoData)
{
    // The side fields are signed 16-bit: 32768 would be stored as 00 80 and read back as -32768,
    // so 32767 is the limit.
    SxImageRgbaBytes wide(32768, 1);
    SxImageAlphaByte tall(1, 32768);
    SxImageRgbaBytes empty;

    SxPropertySet set;
    // Old values are planted first to show that a refused save also removes the data already under
    // its key. Left in place, they could later be loaded as if they belonged to the new image.
    set.setString("w_data", "stale");
    set.setString("t_data", "stale");
    wide.saveToPropertySet(set, "w");
    tall.saveToPropertySet(set, "t");
    empty.saveToPropertySet(set, "e");
    EXPECT_EQ(set.getAllProperties().size(), 0);
    EXPECT_EQ(ImagePtr(loadImageFromPropertySet(set, "w")), nullptr);

    // The largest side the fields hold is written.
    SxImageRgbaBytes widest(32767, 1);
    widest.saveToPropertySet(set, "x");
    const ImagePtr back(loadImageFromPropertySet(set, "x"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width, 32767);
}

// "IMAG" stream blocks ----------------------------------------------------------

TEST(SxImageBlock, IsTagLengthAndLevelOneZlibOfThePayload)
{
    const auto image = makeImage(2, 2, 3);
    juce::MemoryOutputStream output;
    ASSERT_TRUE(writeImageBlockToStream(*image, output));
    const auto bytes = bytesOf(output.getMemoryBlock());

    // The checks below index up to byte 9: four of tag, four of length and the two zlib header
    // bytes.
    ASSERT_GT(bytes.size(), 10u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), Bytes({ 'I', 'M', 'A', 'G' }));
    // The length is stored low byte first and counts just the zlib data, not the 8 bytes of tag
    // and length before it.
    const int length = bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | (bytes[7] << 24);
    EXPECT_EQ((size_t) length, bytes.size() - 8);
    EXPECT_EQ(bytes[8], 0x78);
    // 78 01 is the zlib header for the fastest levels, in contrast to the 78 DA of the property
    // form.
    EXPECT_EQ(bytes[9], 0x01);
    EXPECT_EQ(inflated(bytes.data() + 8, (size_t) length), payload(0, 2, 2, pixelsOf(*image)));
}

TEST(SxImageBlock, ReadingConsumesExactlyTheBlock)
{
    const auto image = makeImage(3, 5, 11);
    juce::MemoryOutputStream output;
    ASSERT_TRUE(writeImageBlockToStream(*image, output));
    // A marker after the block shows whether the reader takes more than the block's length. A
    // decompressor that reads ahead on the shared stream would swallow it.
    output.writeByte(0x5A);
    const auto bytes = bytesOf(output.getMemoryBlock());

    juce::MemoryInputStream input(bytes.data(), bytes.size(), false);
    const ImagePtr back(readImageBlockFromStream(input));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isEqualTo(*image));
    EXPECT_EQ(input.getPosition(), (juce::int64) bytes.size() - 1);
    EXPECT_EQ(input.readByte(), 0x5A);
}

TEST(SxImageBlock, ReadsABareZlibStreamFromTheSamePosition)
{
    const auto image = makeImage(2, 3, 17);
    // The three leading bytes make the start position differ from zero. After finding no tag, the
    // reader has to return to position 3; going back to 0 would hand EE bytes to the decompressor.
    const auto bytes = concat({ 0xEE, 0xEE, 0xEE }, deflated(payload(0, 2, 3, pixelsOf(*image)), 6));

    juce::MemoryInputStream input(bytes.data(), bytes.size(), false);
    input.setPosition(3);
    const ImagePtr back(readImageBlockFromStream(input));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isEqualTo(*image));
}

TEST(SxImageBlock, DamagedBlocksGiveNull)
{
    const auto good = deflated(payload(0, 2, 2, pattern(16, 1)), 1);
    const Bytes tag { 'I', 'M', 'A', 'G' };
    // The length is passed separately from the data so the two can disagree; -8 is written as F8
    // FF FF FF.
    const auto block = [&](int length, const Bytes& data)
    {
        return concat(concat(tag, { (uint8_t) length, (uint8_t) (length >> 8), (uint8_t) (length >> 16), (uint8_t) (length >> 24) }), data);
    };
    // Takes its bytes by value, so shortening them leaves the good stream whole for the other
    // cases.
    const auto cut = [](Bytes b, size_t size) { b.resize(size); return b; };

    struct Case { const char* name; Bytes bytes; };
    // The good stream holds a full 2 x 2 image, 5 + 16 bytes before compression, so cases built on
    // it fail through their framing or a cut. Removing 6 bytes from the bare stream takes the
    // 4-byte zlib checksum and 2 bytes before it. The 30000 x 30000 case claims 3,600,000,000
    // pixel bytes but carries 64.
    const Case cases[] = {
        { "empty stream", {} },
        { "tag only", tag },
        { "tag and half a length", concat(tag, { 8, 0 }) },
        { "negative length", block(-8, good) },
        { "zero length", block(0, good) },
        { "length beyond the stream", block(0x7ffffff0, good) },
        { "length one beyond the data", block((int) good.size() + 1, good) },
        { "zlib cut short", block((int) good.size() / 2, cut(good, good.size() / 2)) },
        { "not zlib", block(6, { 1, 2, 3, 4, 5, 6 }) },
        { "width 0", block((int) deflated(payload(0, 0, 2, {}), 1).size(), deflated(payload(0, 0, 2, {}), 1)) },
        { "claims 30000 x 30000", block((int) deflated(payload(0, 30000, 30000, pattern(64, 1)), 1).size(),
                                        deflated(payload(0, 30000, 30000, pattern(64, 1)), 1)) },
        { "bare stream cut short", cut(good, good.size() - 6) },
        { "bare garbage", { 0x13, 0x37, 0x00, 0x42, 0x99 } },
    };

    for (const auto& c : cases)
    {
        juce::MemoryInputStream input(c.bytes.data(), c.bytes.size(), false);
        EXPECT_EQ(ImagePtr(readImageBlockFromStream(input)), nullptr) << c.name;

        // With a total length of -1 the reader cannot compare the block's length with what
        // remains, so a short block has to be noticed from the bytes actually read.
        UnknownLengthStream unknown(c.bytes);
        EXPECT_EQ(ImagePtr(readImageBlockFromStream(unknown)), nullptr) << c.name << " (unknown length)";
    }
}

TEST(SxImageBlock, WriterRefusesImagesTheSideFieldsCannotHold)
{
    for (const auto& size : { std::pair<int, int> { 32768, 1 }, { 1, 32768 }, { 0, 0 } })
    {
        SxImageRgbaBytes image(size.first, size.second);
        juce::MemoryOutputStream output;
        EXPECT_FALSE(writeImageBlockToStream(image, output)) << size.first << " x " << size.second;
        // A refusal must come before the tag is written; otherwise the stream would be left with
        // the start of a block that has no data.
        EXPECT_EQ(output.getDataSize(), 0u);
    }
}
