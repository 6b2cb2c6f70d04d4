/*
 * Checks JRA and GIF decoding, JRA writing and the registry's lookup rules on files held in
 * memory. JRA input comes from the real writer for round trips, or from a hand-made header plus
 * filler rows for refusals. GIF input comes from makeGif, and the damaged cases patch or cut a
 * good file at fixed offsets. Decoding goes through decode(), which asks the shared registry, so
 * format detection is tested along with the decoder. A refused file must yield an invalid image
 * and a non-empty reason.
 */
#include "ImageTestFixtures.h"

#include "core/RAWJuceImageFormat.h"
#include "core/SxImageFormatRegistry.h"

#include <gtest/gtest.h>

using namespace ImageFixtures;

namespace
{
    Bytes writeJra(const juce::Image& image)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE(RAWJuceImageFormat().writeImageToStream(image, out));
        return fromBlock(out.getMemoryBlock());
    }

    juce::Image decode(const Bytes& bytes, juce::String* reason = nullptr)
    {
        return SxImageFormatRegistry::getInstance().loadFrom(bytes.data(), bytes.size(), reason);
    }

    // Builds the 15-byte JRA header: three letters, then width, height and flag as little-endian
    // 32-bit values. Flag 1 announces ARGB rows and 0 RGB rows, which is what the writer tests
    // expect at byte 11.
    Bytes jraHeader(int32_t width, int32_t height, int32_t flag)
    {
        Bytes bytes { 'J', 'R', 'A' };
        // The cast to unsigned comes before the shift so that negative values split predictably:
        // -1 becomes four 0xff bytes.
        for (int32_t value : { width, height, flag })
            for (int i = 0; i < 4; ++i)
                bytes.push_back((uint8_t) ((uint32_t) value >> (8 * i)));
        return bytes;
    }

    // Compares stored bytes, not colours, so premultiplied pixels must match exactly. A null image
    // differs in format and returns false before its pixels are touched. Just width x pixelStride
    // bytes of a row are compared, because padding up to the line stride carries no picture.
    bool sameRows(const juce::Image& a, const juce::Image& b)
    {
        if (a.getFormat() != b.getFormat() || a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
            return false;
        const juce::Image::BitmapData da(a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData db(b, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < a.getHeight(); ++y)
            if (std::memcmp(da.getLinePointer(y), db.getLinePointer(y), (size_t) (a.getWidth() * da.pixelStride)) != 0)
                return false;
        return true;
    }
}

TEST(ImageJraFormat, ThreeByOneRgbImageHasTheDocumentedBytes)
{
    juce::Image image(juce::Image::RGB, 3, 1, true);
    image.setPixelAt(0, 0, juce::Colour(10, 20, 30));
    image.setPixelAt(1, 0, juce::Colour(40, 50, 60));
    image.setPixelAt(2, 0, juce::Colour(70, 80, 90));

    const auto bytes = writeJra(image);
    // Pixels are stored blue, green, red, so colour (10, 20, 30) appears as 30, 20, 10. The list
    // ends after 15 header and 9 pixel bytes; the row is padded to 12, which makes the file 27
    // bytes, and the padding values are left unchecked.
    const Bytes expectedStart { 'J', 'R', 'A', 3, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 30, 20, 10, 60, 50, 40, 90, 80, 70 };
    ASSERT_EQ(bytes.size(), 27u);
    EXPECT_TRUE(std::equal(expectedStart.begin(), expectedStart.end(), bytes.begin()));

    const auto back = decode(bytes);
    EXPECT_TRUE(sameRows(back, image));
}

TEST(ImageJraFormat, ArgbRoundTripsItsPremultipliedRows)
{
    juce::Image image(juce::Image::ARGB, 5, 3, true);
    // Alpha runs from 40 to 200, so no pixel is opaque or fully clear and premultiplication
    // affects the whole image.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixelAt(x, y, juce::Colour((uint8_t) (x * 50), (uint8_t) (y * 80), 200, (uint8_t) (40 + x * 40)));

    const auto bytes = writeJra(image);
    ASSERT_EQ(bytes.size(), 15u + 3 * 5 * 4);
    EXPECT_EQ(bytes[11], 1);
    EXPECT_TRUE(sameRows(decode(bytes), image));

    // A mask is stored as ARGB so that it reads back as what it shows.
    juce::Image mask(juce::Image::SingleChannel, 2, 2, true);
    // A single-channel image keeps just the alpha of the colour it is given, so 90 is the value
    // that has to survive.
    mask.setPixelAt(1, 1, juce::Colour::fromRGBA(0, 0, 0, 90));
    const auto maskBack = decode(writeJra(mask));
    ASSERT_TRUE(maskBack.isValid());
    EXPECT_EQ(maskBack.getFormat(), juce::Image::ARGB);
    EXPECT_EQ(maskBack.getPixelAt(1, 1).getAlpha(), 90);
}

TEST(ImageJraFormat, BadHeadersAndShortRowsGiveNull)
{
    auto withRows = [](Bytes bytes, size_t rowBytes)
    {
        bytes.insert(bytes.end(), rowBytes, 7);
        return bytes;
    };

    struct Case { const char* what; Bytes bytes; };
    // The zero and negative sizes come with 16 bytes of rows, so their refusal cannot be put down
    // to missing data. A 3 x 2 image needs 12 bytes per row in either format, RGB by padding and
    // ARGB by 3 x 4, so the last two cases hold 12 and 23 of the 24 bytes needed.
    const Case cases[] = {
        { "zero width", withRows(jraHeader(0, 1, 0), 16) },
        { "negative height", withRows(jraHeader(2, -1, 0), 16) },
        { "huge width", withRows(jraHeader(0x7fffffff, 1, 0), 16) },
        { "header cut", Bytes { 'J', 'R', 'A', 3, 0 } },
        { "no rows", jraHeader(3, 2, 0) },
        { "one row of two", withRows(jraHeader(3, 2, 0), 12) },
        { "last row short", withRows(jraHeader(3, 2, 1), 12 + 11) },
    };

    for (const auto& c : cases)
    {
        // Declared inside the loop so that a reason left by one case cannot satisfy the check of
        // the next.
        juce::String reason;
        EXPECT_FALSE(decode(c.bytes, &reason).isValid()) << c.what;
        EXPECT_TRUE(reason.isNotEmpty()) << c.what;
    }

    // The counterpart of the last case: one more byte completes the second row, and the same
    // header decodes.
    EXPECT_TRUE(decode(withRows(jraHeader(3, 2, 1), 24)).isValid());
}

TEST(ImageFormatRegistry, FormatsAreTriedInOrder)
{
    auto& registry = SxImageFormatRegistry::getInstance();
    // Stops the test on a wrong count, before the loop asks for formats by index.
    ASSERT_EQ(registry.getNumFormats(), 4);
    const char* names[] = { "PNG", "JPEG", "GIF", "JRA" };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(registry.getFormat(i)->getFormatName(), names[i]);

    juce::Image image(juce::Image::RGB, 2, 2, true);
    const auto jra = writeJra(image);
    // The false argument makes the stream refer to the bytes without copying them, so jra has to
    // outlive it.
    juce::MemoryInputStream stream(jra.data(), jra.size(), false);
    stream.setPosition(0);
    auto* format = registry.findFormatForStream(stream);
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->getFormatName(), "JRA");
    // Detection reads the signature but must rewind, or a decoder given the same stream would
    // start in the middle of the header.
    EXPECT_EQ(stream.getPosition(), 0);

    const Bytes text { 'h', 'e', 'l', 'l', 'o' };
    juce::MemoryInputStream textStream(text.data(), text.size(), false);
    EXPECT_EQ(registry.findFormatForStream(textStream), nullptr);
    juce::String reason;
    EXPECT_FALSE(registry.loadFrom(text.data(), text.size(), &reason).isValid());
    EXPECT_TRUE(reason.isNotEmpty());

    EXPECT_EQ(registry.findFormatForFileExtension(juce::File("/x/photo.JPEG"))->getFormatName(), "JPEG");
    EXPECT_EQ(registry.findFormatForFileExtension(juce::File("/x/cache.jra"))->getFormatName(), "JRA");
    EXPECT_EQ(registry.findFormatForFileExtension(juce::File("/x/scan.tif")), nullptr);

    juce::MemoryOutputStream out;
    EXPECT_TRUE(registry.write(image, out, "PNG"));
    // GIF can be found and decoded but not written, and TIFF is not among the four registered
    // names; both must return false.
    EXPECT_FALSE(registry.write(image, out, "GIF"));
    EXPECT_FALSE(registry.write(image, out, "TIFF"));
}

TEST(ImageGifFormat, TransparentIndexDecidesTheFormat)
{
    const std::vector<uint8_t> indexes { 0, 1, 2, 3 };
    for (bool transparent : { true, false })
    {
        const auto image = decode(makeGif(2, 2, transparent, indexes));
        ASSERT_TRUE(image.isValid()) << transparent;
        EXPECT_EQ(image.getFormat(), transparent ? juce::Image::ARGB : juce::Image::RGB);
        // The default is the opposite of the expected value, so a missing property fails the test
        // in both passes.
        EXPECT_EQ((bool) image.getProperties()->getWithDefault("originalImageHadAlpha", ! transparent), transparent);
        EXPECT_EQ(image.getPixelAt(1, 0), juce::Colour(0, 255, 0));
        EXPECT_EQ(image.getPixelAt(1, 1), juce::Colour(255, 255, 255));
        // Index 0 is the transparent one. Without transparency the same pixel is opaque.
        EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), transparent ? 0 : 255);
    }
}

TEST(ImageGifFormat, LongFramesDecodeExactly)
{
    // Enough pixels for the codes to widen to 12 bits and the table to restart.
    const int width = 301, height = 207;
    std::vector<uint8_t> indexes((size_t) width * height);
    // A fixed seed gives the same picture on every run. Unsigned overflow wraps by definition, and
    // bits 16 and 17 are used because the lowest bits of such a generator repeat after a few
    // steps.
    uint32_t state = 1;
    for (auto& index : indexes)
    {
        state = state * 1103515245u + 12345u;
        index = (uint8_t) ((state >> 16) & 3);
    }

    const auto image = decode(makeGif(width, height, false, indexes));
    ASSERT_TRUE(image.isValid());
    const juce::Colour palette[] = { { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 }, { 255, 255, 255 } };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(image.getPixelAt(x, y), palette[indexes[(size_t) (y * width + x)]]) << x << "," << y;
}

TEST(ImageGifFormat, BrokenStructureGivesNull)
{
    const auto good = makeGif(2, 2, false, { 0, 1, 2, 3 });
    auto shortGce = good;
    // 13 bytes of signature and screen descriptor, 12 of palette (4 x 3), then 2 of extension
    // introducer and label lead to the block's size byte, which is normally 4.
    shortGce[13 + 12 + 2] = 2; // graphic control block claims 2 bytes

    // The graphic control extension takes 8 bytes, so the image descriptor starts at 33.
    const size_t descriptor = 13 + 12 + 8;
    auto fewerPixels = good;   // the frame claims 4 x 4, the data hold 2 x 2
    // Low bytes of width and height, in the screen descriptor and in the frame alike, so that the
    // frame still fits its screen and the lack of pixels is the only defect.
    fewerPixels[6] = fewerPixels[8] = fewerPixels[descriptor + 5] = fewerPixels[descriptor + 7] = 4;
    auto wideCodes = good;     // literal codes wider than a palette index
    // The descriptor is 10 bytes long and no local palette follows, so the next byte is the LZW
    // minimum code size.
    wideCodes[descriptor + 10] = 12;

    // A 4 x 5 frame whose data come in one-byte sub-blocks: read as the
    // framework's decoder reads them (behind the previous block's last two
    // bytes), the codes run past the next free one and its table would loop.
    const Bytes loopingCodes {
        0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x36, 0x00, 0x02, 0x4a, 0x6f, 0x00, 0x00, 0x04, 0x03, 0x04, 0x06, 0x05,
        0x06, 0x06, 0x06, 0x0a, 0x06, 0x0b, 0x0a, 0x0c, 0x09, 0x0a, 0x0a, 0x01, 0x00, 0x00, 0x00, 0x00, 0x41, 0x91,
        0x24, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01, 0x03, 0x41, 0x00, 0x00, 0x2c, 0x00, 0x35, 0x2f, 0x61, 0x04,
        0x00, 0x05, 0x00, 0x91, 0xa1, 0xdb, 0x49, 0x24, 0x29, 0x41, 0x54, 0x04, 0x43, 0x00, 0x02, 0x01, 0x01, 0x01,
        0x01, 0x01, 0x01, 0x01, 0x01, 0x06, 0x86, 0x49, 0x48, 0x44, 0x52, 0x40, 0x00, 0x00, 0x6f, 0xaa, 0x00, 0x00,
        0x01, 0x01, 0x01, 0x02, 0x01, 0x6c, 0x2e, 0x00, 0x00, 0xa2, 0x00, 0x60, 0x70, 0x31, 0x00, 0x09, 0x0a, 0x56,
        0x00, 0x00, 0x00, 0x00, 0xa5, 0xff, 0xff, 0x00, 0x00, 0x00, 0x00
    };

    struct Case { const char* what; Bytes bytes; };
    const Case cases[] = {
        { "frame data end early", fewerPixels },
        { "codes past the next free one, as the decoder reads them", loopingCodes },
        { "code size 12", wideCodes },
        { "header only", Bytes(good.begin(), good.begin() + 10) },
        { "no image", Bytes { 'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0, 0, 0, 0x3b } },
        { "zero screen", Bytes { 'G', 'I', 'F', '8', '9', 'a', 0, 0, 2, 0, 0, 0, 0, 0x2c } },
        { "short graphic control", shortGce },
        { "image data cut", Bytes(good.begin(), good.end() - 4) },
    };

    for (const auto& c : cases)
    {
        juce::String reason;
        EXPECT_FALSE(decode(c.bytes, &reason).isValid()) << c.what;
        EXPECT_TRUE(reason.isNotEmpty()) << c.what;
    }
}
