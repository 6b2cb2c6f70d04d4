/*
 * Stores blobs, masks and pictures in an image cache database and reads them back, checking what
 * survives, what is refused and what counts as absent. Values go in through a put function and
 * come out through the matching get function, which names the same key, table and database file. A
 * first put wins over later ones for the same key, so replacing a value takes a delete in between.
 * The last part builds damaged PNG, JPEG and GIF data, stores it as plain blobs and expects the
 * image readers to answer with no image.
 */
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "extras/wizards/SxImageCacheDatabase.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestFrame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace
{
// The database lives in the program's folder, named after the frame's
// product, under a HOME of the test's own.
class ImageCacheDatabaseTest : public ::testing::Test
{
protected:
    // Declared before the frame, so the temporary HOME is in place when the frame is constructed
    // and outlives it on destruction.
    TemporaryHome home;
    TestFrame frame;
    const juce::String database { "imageCache.db" };
};

juce::MemoryBlock bytesOf(const char* text)
{
    // The length leaves out the terminating zero, so "abcd" becomes exactly 4 bytes and
    // comparisons with a stored blob match byte for byte.
    return juce::MemoryBlock(text, strlen(text));
}

void put(const char* key, const char* value, const juce::String& table, const juce::String& database)
{
    const auto bytes = bytesOf(value);
    imageCachePutBlob(bytes.getData(), bytes.getSize(), key, table, database);
}
} // namespace

TEST_F(ImageCacheDatabaseTest, ListingAMissingTableCreatesItEmpty)
{
    // The listing has to come first: nothing has been put, so this call is what makes the table
    // and the file that the later lines look at.
    EXPECT_TRUE(imageCacheListKeys("textures", database).isEmpty());
    EXPECT_EQ(imageCacheKeyCount("textures", database), 0);
    EXPECT_TRUE(imageCacheDatabasePath(database).existsAsFile());
}

TEST_F(ImageCacheDatabaseTest, BlobsRoundTripScrambledOnDiskAndKeepTheirFirstValue)
{
    put("alpha", "first value", "textures", database);
    // This put must neither replace the first value nor add a second row: the blob still reads
    // "first value" and the listing holds "alpha" once.
    put("alpha", "second value", "textures", database);
    put("it's \"quoted\"", "x", "textures", database);

    EXPECT_EQ(imageCacheGetBlob("alpha", "textures", database), bytesOf("first value"));
    EXPECT_EQ(imageCacheGetBlob("it's \"quoted\"", "textures", database), bytesOf("x"));
    EXPECT_EQ(imageCacheListKeys("textures", database), juce::StringArray({ "alpha", "it's \"quoted\"" }));

    // The stored bytes are masked: the plain text is nowhere in the file.
    juce::MemoryBlock file;
    ASSERT_TRUE(imageCacheDatabasePath(database).loadFileAsData(file));
    EXPECT_EQ(file.toString().indexOf("first value"), -1);
}

TEST_F(ImageCacheDatabaseTest, MissingKeysAndTinyBlobsGiveNothing)
{
    // A blob that exists but is no image, as opposed to "none", which was never stored. Both must
    // end in an invalid or null result.
    put("tiny", "abcd", "textures", database);
    EXPECT_TRUE(imageCacheGetBlob("none", "textures", database).isEmpty());
    EXPECT_FALSE(imageCacheGetImage("none", "textures", database).isValid());
    EXPECT_FALSE(imageCacheGetImage("tiny", "textures", database).isValid());
    // The getter returns a raw pointer, which the unique_ptr takes over, so an unexpected image is
    // freed even when the expectation fails.
    EXPECT_EQ(std::unique_ptr<SxImageRgbaBytes>(imageCacheGetRgbaImage("tiny", "textures", database)), nullptr);
    EXPECT_EQ(std::unique_ptr<SxImageAlphaByte>(imageCacheGetAlphaImage("none", "textures", database)), nullptr);
}

TEST_F(ImageCacheDatabaseTest, DeletingThenPuttingReplacesAValue)
{
    put("key", "old", "textures", database);
    // Deleting an absent key must leave its neighbours in the table alone.
    imageCacheDeleteKey("unknown", "textures", database);
    EXPECT_EQ(imageCacheGetBlob("key", "textures", database), bytesOf("old"));

    // Without this delete the put of "new" would be ignored, because an existing key keeps its
    // first value.
    imageCacheDeleteKey("key", "textures", database);
    EXPECT_TRUE(imageCacheGetBlob("key", "textures", database).isEmpty());
    put("key", "new", "textures", database);
    EXPECT_EQ(imageCacheGetBlob("key", "textures", database), bytesOf("new"));
}

TEST_F(ImageCacheDatabaseTest, ImagesAndMasksComeBackUnchanged)
{
    // Width and height differ, and x * 50 + y gives each pixel its own value from 0 to 202 (4 * 50
    // + 2), within a byte. Swapped axes or a shifted row would therefore show up.
    SxImageAlphaByte mask(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            mask.getRowPointer(y)[x] = (uint8_t) (x * 50 + y);
    imageCachePutAlphaImage(mask, "mask", "masks", database);
    std::unique_ptr<SxImageAlphaByte> back(imageCacheGetAlphaImage("mask", "masks", database));
    // Fatal, because the following lines dereference the pointer.
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->width, 5);
    ASSERT_EQ(back->height, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(back->getValue(x, y), mask.getValue(x, y)) << x << "," << y;

    juce::Image picture(juce::Image::ARGB, 4, 4, true);
    // The colour is opaque, so premultiplying by alpha cannot alter its channels and the decoded
    // pixel can be compared exactly.
    picture.clear(picture.getBounds(), juce::Colour(200, 30, 60));
    const SxImageRgbaBytes colour(picture);
    imageCachePutRgbaImage(colour, "picture", "masks", database);
    const auto decoded = imageCacheGetImage("picture", "masks", database);
    ASSERT_TRUE(decoded.isValid());
    EXPECT_EQ(decoded.getPixelAt(2, 2), juce::Colour(200, 30, 60));
    // The mask and the picture share one table, so two keys are expected.
    EXPECT_EQ(imageCacheKeyCount("masks", database), 2);
}

// A plain TEST, because the fixture's frame would supply the product name that must be missing
// here. The path is then an empty File, and put, get and list must still return normally.
TEST(ImageCacheDatabase, WithoutAProductNameNothingIsStoredOrFound)
{
    TemporaryHome home;
    EXPECT_EQ(imageCacheDatabasePath("imageCache.db"), juce::File());
    imageCachePutBlob("abc", 3, "key", "table", "imageCache.db");
    EXPECT_TRUE(imageCacheGetBlob("key", "table", "imageCache.db").isEmpty());
    EXPECT_TRUE(imageCacheListKeys("table", "imageCache.db").isEmpty());
}

namespace
{
juce::MemoryBlock encoded(juce::ImageFileFormat& format)
{
    juce::Image picture(juce::Image::RGB, 16, 16, true);
    picture.clear(picture.getBounds(), juce::Colour(40, 160, 90));
    juce::MemoryOutputStream out;
    // A non-fatal check, since gtest's ASSERT macros cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(format.writeImageToStream(picture, out));
    return out.getMemoryBlock();
}

// The offset of the first byte of the PNG chunk named type's data.
size_t pngChunkData(const juce::MemoryBlock& png, const char* type)
{
    const auto* bytes = static_cast<const uint8_t*>(png.getData());
    for (size_t at = 8; at + 8 <= png.getSize();)
    {
        // The length is big-endian. Each byte is widened before shifting, since a plain byte would
        // be promoted to int and a shift by 24 could reach its sign bit.
        const size_t length = ((size_t) bytes[at] << 24) | ((size_t) bytes[at + 1] << 16) | ((size_t) bytes[at + 2] << 8)
                              | bytes[at + 3];
        if (std::memcmp(bytes + at + 4, type, 4) == 0)
            return at + 8;
        // A chunk takes 12 bytes besides its data: length, type and CRC, 4 each. From the first
        // chunk at 8, just past the signature, a 13-byte IHDR leads to 8 + 12 + 13 = 33.
        at += 12 + length;
    }
    ADD_FAILURE() << "no " << type << " chunk";
    return 0;
}

// Images that the framework's own decoders crash on.
struct DamagedImage
{
    // Serves both as the database key and as the text shown when a check fails.
    const char* name;
    // A function, so that encoding runs inside the test, where a failure it reports belongs to a
    // running test, and not during static initialisation.
    std::function<juce::MemoryBlock()> make;
};

const DamagedImage damagedImages[] = {
    { "PNG with a bad CRC",
      [] {
          juce::PNGImageFormat format;
          auto png = encoded(format);
          // XOR with a non-zero value is sure to change the byte, while the chunk keeps its old
          // CRC.
          static_cast<uint8_t*>(png.getData())[pngChunkData(png, "IDAT")] ^= 0x5a;
          return png;
      } },
    { "PNG cut inside its pixels",
      [] {
          juce::PNGImageFormat format;
          auto png = encoded(format);
          // Shrinking keeps the leading bytes, so the data ends six bytes into the pixels while
          // the chunk's length field still promises the full amount.
          png.setSize(pngChunkData(png, "IDAT") + 6);
          return png;
      } },
    { "JPEG with a zero sampling factor",
      [] {
          juce::JPEGImageFormat format;
          auto jpeg = encoded(format);
          auto* bytes = static_cast<uint8_t*>(jpeg.getData());
          // Starts after the two-byte start marker. The bound keeps at + 11, the byte changed
          // below, inside the block.
          for (size_t at = 2; at + 12 < jpeg.getSize(); ++at)
              if (bytes[at] == 0xff && bytes[at + 1] == 0xc0)
              {
                  // Length, precision, height, width, component count, then
                  // the first component's identifier and sampling factors.
                  bytes[at + 11] = 0x00;
                  return jpeg;
              }
          ADD_FAILURE() << "no start of frame";
          return jpeg;
      } },
    { "GIF claiming 65535 x 65535 pixels",
      [] {
          static const uint8_t gif[] = { 'G', 'I', 'F', '8', '9', 'a', 0xff, 0xff, 0xff, 0xff, 0x80, 0, 0,
                                         0, 0, 0, 0xff, 0xff, 0xff, ',', 0, 0, 0, 0, 0xff, 0xff, 0xff,
                                         0xff, 0, 2, 2, 0x44, 0x01, 0, ';' };
          return juce::MemoryBlock(gif, sizeof(gif));
      } },
};
} // namespace

TEST_F(ImageCacheDatabaseTest, DamagedStoredImagesComeBackAsNoImage)
{
    for (const auto& damaged : damagedImages)
    {
        const auto bytes = damaged.make();
        // Stored as a raw blob, since the image put functions take pixels and could not produce
        // damaged data. The differing names matter too: a repeated key would keep the earlier
        // image's bytes.
        imageCachePutBlob(bytes.getData(), bytes.getSize(), damaged.name, "pictures", database);
        EXPECT_FALSE(imageCacheGetImage(damaged.name, "pictures", database).isValid()) << damaged.name;
        EXPECT_EQ(std::unique_ptr<SxImageAlphaByte>(imageCacheGetAlphaImage(damaged.name, "pictures", database)),
                  nullptr)
            << damaged.name;
    }
}
