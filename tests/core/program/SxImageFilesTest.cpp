/*
 * Checks how an RGBA image is saved to raw files with a fixed name and swapped out to files named
 * by its identifier. Both kinds share one layout and live in the application's folder, which is
 * found through the running frame, so the fixture sets up a temporary home and then a frame. A
 * swapped image carries a mark that ties it to its file: it may give up its pixels, restore them
 * later, and delete the file when it is destroyed. The failure tests check which of pixels, sides,
 * mark and file survive.
 */
#include "app/GenericAppComponent.h"
#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxImageStorage.h"
#include "tests/core/ImageStorageTestBytes.h"
#include "tests/support/ScopedFileSizeLimit.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestFrame.h"

#include <gtest/gtest.h>

using namespace ImageStorageTestBytes;

// Raw and swap files --------------------------------------------------------------

TEST(SxImageStorageWithoutFrame, FileFormsFailCleanly)
{
    // The home is there although no frame is, so a file written by mistake would land in it and
    // show in the count at the end.
    TemporaryHome home;
    ASSERT_EQ(getGenericAppComponent(), nullptr);

    auto image = makeImage(2, 2);
    EXPECT_FALSE(image->saveRawFile("origBeforeEdit.tmp"));
    EXPECT_FALSE(image->loadRawFile("origBeforeEdit.tmp", false));
    EXPECT_FALSE(deleteRawFile("origBeforeEdit.tmp"));

    auto swapped = makeImage(2, 2);
    EXPECT_FALSE(swapped->swapToDisk(false, true));
    // The call asked for the pixels to be freed, but they must stay when the write fails, since
    // they are then the only copy.
    EXPECT_NE(swapped->pixels, nullptr);
    EXPECT_EQ(home.getConfigFolder().getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);
}

class SxImageFiles : public ::testing::Test
{
protected:
    TemporaryHome home;
    TestFrame frame;

    juce::File appFolder() const { return home.getConfigFolder().getChildFile("Tessaryn Art"); }
    juce::File rawFile() const { return appFolder().getChildFile("origBeforeEdit.tmp"); }
};

TEST_F(SxImageFiles, TheFrameNamesTheApplicationFolder)
{
    EXPECT_EQ(getGenericAppComponent(), &frame);
    EXPECT_EQ(getGenericAppComponent()->getProfile().productName, "Tessaryn Art");
}

TEST_F(SxImageFiles, RawFileIsSidesThenPixelsInTheApplicationFolder)
{
    // The fixture does not create the folder, so saving has to do it.
    ASSERT_FALSE(appFolder().exists());

    SxImageRgbaBytes image(2, 1);
    const Bytes pixels { 1, 2, 3, 4, 5, 6, 7, 8 };
    std::memcpy(image.pixels, pixels.data(), pixels.size());
    ASSERT_TRUE(image.saveRawFile("origBeforeEdit.tmp"));

    ASSERT_TRUE(rawFile().existsAsFile());
    // Each side takes two bytes, low byte first, so 2 x 1 gives 02 00 01 00. Four bytes for each
    // pixel follow.
    EXPECT_EQ(fileBytes(rawFile()), concat({ 0x02, 0x00, 0x01, 0x00 }, pixels));

    // Starts at another size, so the load has to replace the sides as well as the pixels.
    SxImageRgbaBytes loaded(5, 5);
    ASSERT_TRUE(loaded.loadRawFile("origBeforeEdit.tmp", false));
    EXPECT_TRUE(loaded.isEqualTo(image));
    EXPECT_TRUE(loaded.ownsPixels);
    EXPECT_FALSE(loaded.swappedToDisk);
    EXPECT_EQ(loaded.identifier, "");
    EXPECT_TRUE(rawFile().existsAsFile());

    SxImageRgbaBytes again;
    // The second argument asks for the file to be deleted once it has been read.
    ASSERT_TRUE(again.loadRawFile("origBeforeEdit.tmp", true));
    EXPECT_TRUE(again.isEqualTo(image));
    EXPECT_FALSE(rawFile().exists());
}

TEST_F(SxImageFiles, SavingReplacesALongerFile)
{
    appFolder().createDirectory();
    // A 1 x 1 image needs 4 + 4 = 8 bytes. Writing over the old file without cutting it would
    // leave 92 stale bytes behind.
    overwriteFile(rawFile(), pattern(100, 1));

    const auto image = makeImage(1, 1);
    ASSERT_TRUE(image->saveRawFile("origBeforeEdit.tmp"));
    EXPECT_EQ(rawFile().getSize(), 8);
}

TEST_F(SxImageFiles, MissingRawFileLeavesAnEmptyImage)
{
    // Starts with pixels, so the checks show that a failed load clears what was there.
    auto image = makeImage(3, 3);
    EXPECT_FALSE(image->loadRawFile("origBeforeEdit.tmp", false));
    EXPECT_EQ(image->width, 0);
    EXPECT_EQ(image->height, 0);
    EXPECT_EQ(image->pixels, nullptr);
    EXPECT_EQ(image->identifier, "");

    // Deleting a file that does not exist counts as success. Failure is kept for cases such as a
    // refused name or a missing frame.
    EXPECT_TRUE(deleteRawFile("origBeforeEdit.tmp"));
}

TEST_F(SxImageFiles, DamagedRawFilesAreRefusedWithoutPixels)
{
    struct Case { const char* name; Bytes bytes; };
    // Sides are read as signed 16-bit numbers, so ff ff is -1 and fe ff is -2. The bytes 30 75
    // make 0x7530, or 30000; such an image would take 3.6 billion bytes while 64 are present, so
    // the claim must be checked against the file's length.
    const Case cases[] = {
        { "empty file", {} },
        { "one byte", { 2 } },
        { "width only", { 2, 0 } },
        { "header only", { 2, 0, 1, 0 } },
        { "one pixel byte short", concat({ 2, 0, 1, 0 }, pattern(7, 1)) },
        { "half the pixels", concat({ 2, 0, 2, 0 }, pattern(8, 1)) },
        { "width 0", concat({ 0, 0, 1, 0 }, pattern(8, 1)) },
        { "height 0", concat({ 1, 0, 0, 0 }, pattern(8, 1)) },
        { "negative width", concat({ 0xff, 0xff, 1, 0 }, pattern(8, 1)) },
        { "negative height", concat({ 1, 0, 0xfe, 0xff }, pattern(8, 1)) },
        { "claims 30000 x 30000", concat({ 0x30, 0x75, 0x30, 0x75 }, pattern(64, 1)) },
    };

    appFolder().createDirectory();
    for (const auto& c : cases)
    {
        overwriteFile(rawFile(), c.bytes);
        auto image = makeImage(2, 2);
        EXPECT_FALSE(image->loadRawFile("origBeforeEdit.tmp", true)) << c.name;
        EXPECT_EQ(image->pixels, nullptr) << c.name;
        EXPECT_EQ(image->width, 0) << c.name;
        EXPECT_TRUE(rawFile().existsAsFile()) << c.name << ": a refused file is not deleted";
    }
}

TEST_F(SxImageFiles, RawFileNamesMustBePlainNames)
{
    const auto outside = home.getConfigFolder().getChildFile("escape.tmp");
    // This is a valid 1 x 1 raw file directly above the application folder. If "../escape.tmp"
    // were followed, the load would succeed and then delete it.
    overwriteFile(outside, { 1, 0, 1, 0, 9, 9, 9, 9 });
    const auto image = makeImage(1, 1);

    for (const auto* name : { "../escape.tmp", "sub/x.tmp", "..", ".", "", "a\\b" })
    {
        EXPECT_FALSE(image->saveRawFile(name)) << name;
        SxImageRgbaBytes loaded;
        EXPECT_FALSE(loaded.loadRawFile(name, true)) << name;
        EXPECT_FALSE(deleteRawFile(name)) << name;
    }
    EXPECT_EQ(fileBytes(outside), Bytes({ 1, 0, 1, 0, 9, 9, 9, 9 }));
}

TEST_F(SxImageFiles, WritersRefuseSidesAbove32767AndImagesWithoutPixels)
{
    // A side of 32768 is one more than a signed 16-bit number can hold and would read back as
    // -32768.
    SxImageRgbaBytes wide(32768, 1);
    EXPECT_FALSE(wide.saveRawFile("origBeforeEdit.tmp"));
    EXPECT_FALSE(wide.swapToDisk(false, true));
    EXPECT_FALSE(wide.swappedToDisk);
    EXPECT_NE(wide.pixels, nullptr);

    SxImageRgbaBytes empty;
    EXPECT_FALSE(empty.saveRawFile("origBeforeEdit.tmp"));

    EXPECT_FALSE(rawFile().exists());
    EXPECT_FALSE(wide.getSwapFile().exists());
}

TEST_F(SxImageFiles, FailedWritesKeepTheOldRawCopyAndLeaveNoPartialFile)
{
    ASSERT_TRUE(makeImage(4, 3)->saveRawFile("origBeforeEdit.tmp"));
    const auto oldRawCopy = fileBytes(rawFile());
    const auto image = makeImage(100, 100);
    // Both start as true so that the calls must report the failure. They are checked after the
    // limit is lifted, which keeps the test's own output from being written under it.
    bool saved = true, swapped = true;
    {
        // The 100 x 100 image needs 40004 bytes and runs into the limit partway, while the old 4 x
        // 3 copy takes just 52.
        ScopedFileSizeLimit limit(1000);
        saved = image->saveRawFile("origBeforeEdit.tmp");
        swapped = image->swapToDisk(false, true);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(fileBytes(rawFile()), oldRawCopy);
    EXPECT_EQ(rawFile().getParentDirectory().findChildFiles(juce::File::findFiles, false, "*.part").size(), 0);
    EXPECT_FALSE(swapped);
    EXPECT_FALSE(image->swappedToDisk);
    EXPECT_NE(image->pixels, nullptr);
    EXPECT_FALSE(image->getSwapFile().exists());
}

TEST_F(SxImageFiles, SwapFileIsNamedByIdentifierInTheRawLayout)
{
    const auto image = makeImage(3, 2, 4);
    // The first argument forces a rewrite and the second frees the pixels afterwards. With both
    // false the image is marked as swapped but stays usable.
    ASSERT_TRUE(image->swapToDisk(false, false));

    const auto file = appFolder().getChildFile(image->identifier + ".tmp");
    EXPECT_EQ(image->getSwapFile(), file);
    EXPECT_TRUE(image->swappedToDisk);
    EXPECT_NE(image->pixels, nullptr);
    EXPECT_EQ(fileBytes(file), concat({ 3, 0, 2, 0 }, pixelsOf(*image)));
}

TEST_F(SxImageFiles, SwappingAgainNeedsForce)
{
    const auto image = makeImage(2, 2, 4);
    ASSERT_TRUE(image->swapToDisk(false, false));
    const auto file = image->getSwapFile();
    overwriteFile(file, { 9 });   // marks the file so a rewrite would show

    // An image that already carries the mark is not written again, and the call returns false
    // although nothing went wrong.
    EXPECT_FALSE(image->swapToDisk(false, false));
    EXPECT_EQ(fileBytes(file), Bytes({ 9 }));
    EXPECT_TRUE(image->swappedToDisk);

    ASSERT_TRUE(image->swapToDisk(true, false));
    EXPECT_EQ(fileBytes(file), concat({ 2, 0, 2, 0 }, pixelsOf(*image)));

    // Without force, the free flag still releases the pixels of a swapped image.
    EXPECT_FALSE(image->swapToDisk(false, true));
    EXPECT_EQ(image->pixels, nullptr);
    EXPECT_EQ(image->width, 2);
}

TEST_F(SxImageFiles, WrappingImagesAreNotSwapped)
{
    uint8_t buffer[16] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
    SxImageRgbaBytes wrapping(2, 2, buffer);

    // The pixels belong to the caller's buffer, so even force together with the free flag must
    // leave them alone.
    EXPECT_FALSE(wrapping.swapToDisk(true, true));
    EXPECT_FALSE(wrapping.swappedToDisk);
    EXPECT_EQ(wrapping.pixels, buffer);
    EXPECT_FALSE(wrapping.getSwapFile().exists());
}

TEST_F(SxImageFiles, RestoringKeepsOrRemovesTheFileAndTheMark)
{
    auto image = makeImage(4, 3, 21);
    const auto original = pixelsOf(*image);
    ASSERT_TRUE(image->swapToDisk(false, true));
    EXPECT_EQ(image->pixels, nullptr);
    EXPECT_EQ(image->width, 4);
    EXPECT_EQ(image->height, 3);

    const auto file = image->getSwapFile();
    // With false, the file and the mark both stay, so the pixels can be dropped again without
    // another write.
    ASSERT_TRUE(image->restoreFromSwap(false));
    EXPECT_EQ(pixelsOf(*image), original);
    EXPECT_TRUE(image->swappedToDisk);
    EXPECT_TRUE(file.existsAsFile());
    EXPECT_FALSE(image->restoreFromSwap(false)) << "an image with pixels has nothing to restore";

    // This frees the pixels only because the mark is still set, and the file is then the one place
    // they can be restored from.
    image->releasePixelsIfSwapped();
    EXPECT_EQ(image->pixels, nullptr);
    ASSERT_TRUE(image->restoreFromSwap(true));
    EXPECT_EQ(pixelsOf(*image), original);
    EXPECT_FALSE(image->swappedToDisk);
    EXPECT_FALSE(file.exists());

    // The mark is gone, so destroying the image deletes nothing of that name.
    overwriteFile(file, { 1 });
    image.reset();
    EXPECT_TRUE(file.existsAsFile());
}

TEST_F(SxImageFiles, DestroyingASwappedImageDeletesItsFile)
{
    auto image = makeImage(2, 2);
    ASSERT_TRUE(image->swapToDisk(false, true));
    // Taken now, because the path comes from the image and the image is about to be destroyed.
    const auto file = image->getSwapFile();
    ASSERT_TRUE(file.existsAsFile());
    image.reset();
    EXPECT_FALSE(file.exists());
}

TEST_F(SxImageFiles, ADamagedSwapFileIsNotRestored)
{
    const auto image = makeImage(4, 4);
    ASSERT_TRUE(image->swapToDisk(false, true));
    const auto file = image->getSwapFile();
    auto bytes = fileBytes(file);
    // A 4 x 4 image takes 4 + 64 = 68 bytes, so 67 is one short of what its sides promise.
    bytes.resize(bytes.size() - 1);
    overwriteFile(file, bytes);

    EXPECT_FALSE(image->restoreFromSwap(true));
    EXPECT_EQ(image->pixels, nullptr);
    // Unlike a failed raw load, a failed restore keeps the sides, the mark and the file, even
    // though removal was asked for.
    EXPECT_TRUE(image->swappedToDisk);
    EXPECT_EQ(image->width, 4);
    EXPECT_TRUE(file.existsAsFile());
}

TEST_F(SxImageFiles, LoadingARawFileKeepsCallerMemoryAndDropsAnOldSwapFile)
{
    const auto source = makeImage(1, 2, 40);
    ASSERT_TRUE(source->saveRawFile("origBeforeEdit.tmp"));

    uint8_t buffer[16] = {};
    SxImageRgbaBytes wrapping(2, 2, buffer);
    ASSERT_TRUE(wrapping.loadRawFile("origBeforeEdit.tmp", false));
    EXPECT_TRUE(wrapping.isEqualTo(*source));
    // The 1 x 2 image would fit into the 16-byte buffer, so the new pointer shows that the load
    // takes its own memory instead of writing into the caller's.
    EXPECT_NE(wrapping.pixels, buffer);

    const auto swapped = makeImage(2, 2);
    ASSERT_TRUE(swapped->swapToDisk(false, true));
    const auto swapFile = swapped->getSwapFile();
    ASSERT_TRUE(swapped->loadRawFile("origBeforeEdit.tmp", false));
    // Once other pixels are loaded the old swap file no longer matches the image, so it is removed
    // along with the load.
    EXPECT_FALSE(swapFile.exists());
    EXPECT_TRUE(swapped->isEqualTo(*source));

    // Read from a raw file, the image has no identifier to name a swap file by.
    EXPECT_FALSE(swapped->swapToDisk(false, false));
    // The one file left is the raw file itself, which was loaded without asking for its deletion.
    EXPECT_EQ(appFolder().getNumberOfChildFiles(juce::File::findFiles), 1);
}
