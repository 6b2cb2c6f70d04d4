#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "extras/wizards/SxImageCacheDatabase.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestFrame.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The database lives in the program's folder, named after the frame's
// product, under a HOME of the test's own.
class ImageCacheDatabaseTest : public ::testing::Test
{
protected:
    TemporaryHome home;
    TestFrame frame;
    const juce::String database { "imageCache.db" };
};

juce::MemoryBlock bytesOf(const char* text)
{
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
    EXPECT_TRUE(imageCacheListKeys("textures", database).isEmpty());
    EXPECT_EQ(imageCacheKeyCount("textures", database), 0);
    EXPECT_TRUE(imageCacheDatabasePath(database).existsAsFile());
}

TEST_F(ImageCacheDatabaseTest, BlobsRoundTripScrambledOnDiskAndKeepTheirFirstValue)
{
    put("alpha", "first value", "textures", database);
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
    put("tiny", "abcd", "textures", database);
    EXPECT_TRUE(imageCacheGetBlob("none", "textures", database).isEmpty());
    EXPECT_FALSE(imageCacheGetImage("none", "textures", database).isValid());
    EXPECT_FALSE(imageCacheGetImage("tiny", "textures", database).isValid());
    EXPECT_EQ(std::unique_ptr<SxImageRgbaBytes>(imageCacheGetRgbaImage("tiny", "textures", database)), nullptr);
    EXPECT_EQ(std::unique_ptr<SxImageAlphaByte>(imageCacheGetAlphaImage("none", "textures", database)), nullptr);
}

TEST_F(ImageCacheDatabaseTest, DeletingThenPuttingReplacesAValue)
{
    put("key", "old", "textures", database);
    imageCacheDeleteKey("unknown", "textures", database);
    EXPECT_EQ(imageCacheGetBlob("key", "textures", database), bytesOf("old"));

    imageCacheDeleteKey("key", "textures", database);
    EXPECT_TRUE(imageCacheGetBlob("key", "textures", database).isEmpty());
    put("key", "new", "textures", database);
    EXPECT_EQ(imageCacheGetBlob("key", "textures", database), bytesOf("new"));
}

TEST_F(ImageCacheDatabaseTest, ImagesAndMasksComeBackUnchanged)
{
    SxImageAlphaByte mask(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            mask.getRowPointer(y)[x] = (uint8_t) (x * 50 + y);
    imageCachePutAlphaImage(mask, "mask", "masks", database);
    std::unique_ptr<SxImageAlphaByte> back(imageCacheGetAlphaImage("mask", "masks", database));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->width, 5);
    ASSERT_EQ(back->height, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(back->getValue(x, y), mask.getValue(x, y)) << x << "," << y;

    juce::Image picture(juce::Image::ARGB, 4, 4, true);
    picture.clear(picture.getBounds(), juce::Colour(200, 30, 60));
    const SxImageRgbaBytes colour(picture);
    imageCachePutRgbaImage(colour, "picture", "masks", database);
    const auto decoded = imageCacheGetImage("picture", "masks", database);
    ASSERT_TRUE(decoded.isValid());
    EXPECT_EQ(decoded.getPixelAt(2, 2), juce::Colour(200, 30, 60));
    EXPECT_EQ(imageCacheKeyCount("masks", database), 2);
}

TEST(ImageCacheDatabase, WithoutAProductNameNothingIsStoredOrFound)
{
    TemporaryHome home;
    EXPECT_EQ(imageCacheDatabasePath("imageCache.db"), juce::File());
    imageCachePutBlob("abc", 3, "key", "table", "imageCache.db");
    EXPECT_TRUE(imageCacheGetBlob("key", "table", "imageCache.db").isEmpty());
    EXPECT_TRUE(imageCacheListKeys("table", "imageCache.db").isEmpty());
}
