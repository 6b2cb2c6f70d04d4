/*
 * Tests loading images and masks from files, from memory and by name. The file name decides the
 * route: TIFF names go to the TIFF reader, JPEG names are decoded and then turned by their EXIF
 * orientation, and other names are decoded by content alone. The fixtures write small pictures
 * whose pixels reveal their position, so a wrong turn, channel order or alpha treatment shows up
 * as a wrong value. Loaders return a raw pointer that the caller owns, null on failure, so the
 * tests wrap results in the Raster and Mask aliases at once.
 */
#include "ImageTestFixtures.h"

#include "core/NamedImageStore.h"
#include "core/SxEmbeddedResources.h"
#include "core/SxImageFileLoader.h"
#include "core/SxPngImageFormat.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ImageFixtures;

namespace
{
    using Raster = std::unique_ptr<SxImageRgbaBytes>;
    using Mask = std::unique_ptr<SxImageAlphaByte>;

    // Builds the value that getPixel returns, with alpha in the lowest byte and blue in the
    // highest. For example, packed(255, 10, 20, 30) is 0x1e140aff.
    uint32_t packed(uint8_t a, uint8_t r, uint8_t g, uint8_t b)
    {
        return (uint32_t) a | ((uint32_t) r << 8) | ((uint32_t) g << 16) | ((uint32_t) b << 24);
    }

    // Red block in the top-left 10 x 10 corner of a dark picture.
    void cornerBlock(int x, int y, uint8_t* p)
    {
        // 250 against 10 leaves a gap wide enough to survive the losses of JPEG coding.
        const bool inBlock = x < 10 && y < 10;
        p[0] = inBlock ? 250 : 10;
        p[1] = p[2] = 10;
        p[3] = 255;
    }

    // Uses thresholds instead of exact values, because JPEG does not give back the colours that
    // were written. Only red and green are looked at.
    bool isRed(const SxImageRgbaBytes& image, int x, int y)
    {
        const uint32_t pixel = image.getPixel(x, y);
        return ((pixel >> 8) & 0xff) > 200 && ((pixel >> 16) & 0xff) < 60;
    }

    // Orientation 0 means that no EXIF marker is written; other values, even the undefined 9, are
    // stored as given.
    Bytes jpegWithOrientation(int width, int height, int orientation)
    {
        JpegOptions options;
        if (orientation > 0)
            options.markers = { { 0xe1, makeExifPayload(orientation) } };
        return makeJpeg(width, height, options, cornerBlock);
    }

    Bytes onePixelPng(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        PngOptions options;
        options.colourType = 6; // RGBA
        return makePng(1, 1, options, [=](int, int, uint8_t* p) { p[0] = r; p[1] = g; p[2] = b; p[3] = a; });
    }
}

TEST(ImageFileLoader, TiffNamesTakeTheTiffPathAndLoadUpright)
{
    ScopedTestFolder folder;
    // Neighbouring pixels differ, so swapped axes or channels cannot go unnoticed. Alpha runs from
    // 255 down to 252, so it must be loaded rather than assumed opaque.
    auto pixels = [](int x, int y, uint8_t* p)
    {
        p[0] = (uint8_t) (10 + x);
        p[1] = (uint8_t) (20 + y);
        p[2] = (uint8_t) (30 + x + y);
        p[3] = (uint8_t) (255 - y);
    };

    // The names mix upper and lower case, and the last has no dot: ending in TIF is enough.
    for (const char* name : { "photo.TIFF", "scan.tif", "scan.Tif", "noextensionTIF" })
    {
        const auto file = folder.getFile(name);
        ASSERT_TRUE(writeTiff(file, 5, 4, pixels)) << name;
        EXPECT_TRUE(hasTiffFileName(file)) << name;

        juce::String reason;
        // The wrapper frees the image at the end of each pass. The reason is filled on failure and
        // printed by the assertion below.
        Raster image(loadImageFile(file, &reason));
        ASSERT_NE(image, nullptr) << name << ": " << reason;
        ASSERT_EQ(image->width, 5);
        ASSERT_EQ(image->height, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                ASSERT_EQ(image->getPixel(x, y), packed((uint8_t) (255 - y), (uint8_t) (10 + x), (uint8_t) (20 + y),
                                                        (uint8_t) (30 + x + y)))
                    << name << " at " << x << "," << y;
    }

    // A TIFF under another name goes to the registry, which has no TIFF reader.
    const auto misnamed = folder.getFile("scan.tiff.png");
    ASSERT_TRUE(writeTiff(misnamed, 2, 2, pixels));
    // The name ends in .png, so the TIFF route is not taken even though the contents are a valid
    // TIFF.
    EXPECT_EQ(Raster(loadImageFile(misnamed)), nullptr);
}

TEST(ImageFileLoader, UnassociatedAlphaTiffKeepsStraightColours)
{
    // libtiff's fixture marks the fourth sample as unassociated alpha; the
    // colours must come back as written, however transparent the pixel.
    ScopedTestFolder folder;
    // One alpha per column, so the width of 6 below must match this list. Alpha 0 and 1 are the
    // hard cases: multiplied by alpha 1 / 255, a green of 80 would drop to 0 and could not be
    // recovered.
    const uint8_t alphas[] = { 0, 1, 64, 128, 200, 255 };
    auto pixels = [&](int x, int y, uint8_t* p)
    {
        p[0] = 255;
        p[1] = (uint8_t) (y * 40);
        p[2] = (uint8_t) (x * 17);
        p[3] = alphas[x];
    };
    const auto file = folder.getFile("straight.tif");
    ASSERT_TRUE(writeTiff(file, 6, 3, pixels));

    juce::String reason;
    Raster image(loadImageFile(file, &reason));
    ASSERT_NE(image, nullptr) << reason;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(image->getPixel(x, y), packed(alphas[x], 255, (uint8_t) (y * 40), (uint8_t) (x * 17)))
                << x << "," << y;
}

TEST(ImageFileLoader, JpegOrientationTurnsAndMirrorsThePixels)
{
    ScopedTestFolder folder;
    // Where the stored top-left block is in the picture a viewer shows.
    struct Case { int orientation; int width, height; int blockX, blockY; };
    // Orientations 5 to 8 swap width and height. For 6, a stored pixel (x, y) is shown at (299 -
    // y, x), so the block covers columns 290 to 299 and rows 0 to 9, and (295, 5) lies inside it.
    const Case cases[] = {
        { 1, 400, 300, 5, 5 },
        { 2, 400, 300, 395, 5 },   // mirrored left to right
        { 3, 400, 300, 395, 295 }, // 180 degrees
        { 4, 400, 300, 5, 295 },   // mirrored top to bottom
        { 5, 300, 400, 5, 5 },     // mirrored about the diagonal
        { 6, 300, 400, 295, 5 },   // 90 degrees clockwise
        { 7, 300, 400, 295, 395 }, // mirrored about the other diagonal
        { 8, 300, 400, 5, 395 },   // 270 degrees
        { 0, 400, 300, 5, 5 },     // no EXIF at all
        { 9, 400, 300, 5, 5 },     // no such orientation
    };

    // Both spellings of the extension must lead to the rotation. The file is rewritten for every
    // case.
    for (const auto& c : cases)
        for (const char* name : { "photo.jpg", "photo.JPEG" })
        {
            const auto file = folder.getFile(name);
            ASSERT_TRUE(writeFile(file, jpegWithOrientation(400, 300, c.orientation)));
            Raster image(loadImageFile(file));
            ASSERT_NE(image, nullptr) << c.orientation;
            EXPECT_EQ(image->width, c.width) << c.orientation;
            EXPECT_EQ(image->height, c.height) << c.orientation;
            // The sample point lies near the middle of the 10 x 10 block, away from edges blurred
            // by the coding.
            EXPECT_TRUE(isRed(*image, c.blockX, c.blockY)) << c.orientation << " " << name;
        }
}

TEST(ImageFileLoader, TiffOrientationPutsEveryStoredPixelWhereAViewerShowsIt)
{
    // Each stored pixel holds its own position, so the picture tells where
    // every one of them went.
    ScopedTestFolder folder;
    // Unequal sides expose a missing swap. Being constexpr, they can be used in the table's
    // lambdas without a capture, which those need in order to convert to function pointers.
    constexpr int width = 7, height = 4;
    // Red holds the column and green the row. TIFF data comes back unchanged, so exact values can
    // be compared, unlike in the JPEG test.
    auto positions = [](int x, int y, uint8_t* p)
    {
        p[0] = (uint8_t) x;
        p[1] = (uint8_t) y;
        p[2] = 100;
        p[3] = 255;
    };
    // The stored pixel shown at (X, Y) of the picture.
    struct Case { int orientation; bool sidesSwapped; int (*storedX)(int X, int Y); int (*storedY)(int X, int Y); };
    // For orientation 6, the shown corner (0, 0) takes stored column 0 and row 4 - 1 - 0 = 3, so
    // the stored bottom-left pixel moves to the top left.
    const Case cases[] = {
        { 1, false, [](int X, int) { return X; }, [](int, int Y) { return Y; } },
        { 2, false, [](int X, int) { return width - 1 - X; }, [](int, int Y) { return Y; } },
        { 3, false, [](int X, int) { return width - 1 - X; }, [](int, int Y) { return height - 1 - Y; } },
        { 4, false, [](int X, int) { return X; }, [](int, int Y) { return height - 1 - Y; } },
        { 5, true, [](int, int Y) { return Y; }, [](int X, int) { return X; } },
        { 6, true, [](int, int Y) { return Y; }, [](int X, int) { return height - 1 - X; } },
        { 7, true, [](int, int Y) { return width - 1 - Y; }, [](int X, int) { return height - 1 - X; } },
        { 8, true, [](int, int Y) { return width - 1 - Y; }, [](int X, int) { return X; } },
    };

    for (const auto& c : cases)
    {
        const auto file = folder.getFile("turned" + juce::String(c.orientation) + ".tif");
        ASSERT_TRUE(writeTiff(file, width, height, positions, c.orientation));
        juce::String reason;
        Raster image(loadImageFile(file, &reason));
        ASSERT_NE(image, nullptr) << c.orientation << ": " << reason;
        // Checked before the pixels, so that the loops below stay within the expected picture.
        ASSERT_EQ(image->width, c.sidesSwapped ? height : width) << c.orientation;
        ASSERT_EQ(image->height, c.sidesSwapped ? width : height) << c.orientation;
        for (int Y = 0; Y < image->height; ++Y)
            for (int X = 0; X < image->width; ++X)
                ASSERT_EQ(image->getPixel(X, Y), packed(255, (uint8_t) c.storedX(X, Y), (uint8_t) c.storedY(X, Y), 100))
                    << "orientation " << c.orientation << " at " << X << "," << Y;
    }
}

TEST(ImageFileLoader, OnlyJpegNamesAreTurned)
{
    ScopedTestFolder folder;
    // JPEG bytes under a PNG name: decoded by content, never rotated.
    const auto file = folder.getFile("photo.png");
    // Orientation 6 would make a turned picture 30 wide, so a width of 40 shows that the marker
    // was ignored.
    ASSERT_TRUE(writeFile(file, jpegWithOrientation(40, 30, 6)));
    Raster image(loadImageFile(file));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 40);
    EXPECT_TRUE(isRed(*image, 5, 5));
}

TEST(ImageFileLoader, PathsWithAccentsOpen)
{
    ScopedTestFolder folder;
    // The accents are spelled as UTF-8 bytes and decoded explicitly, so neither the encoding of
    // this source nor the locale matters.
    const auto subfolder = folder.getFile(juce::String::fromUTF8("caf\xc3\xa9"));
    ASSERT_TRUE(subfolder.createDirectory());

    const auto jpeg = subfolder.getChildFile(juce::String::fromUTF8("\xc3\xa9t\xc3\xa9.jpg"));
    ASSERT_TRUE(writeFile(jpeg, jpegWithOrientation(40, 30, 6)));
    Raster turned(loadImageFile(jpeg));
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(turned->width, 30); // the orientation was read from the same path

    const auto tiff = subfolder.getChildFile(juce::String::fromUTF8("\xc3\xa9t\xc3\xa9.tif"));
    // This route opens the path through the TIFF reader rather than the JPEG one, so it needs its
    // own check.
    ASSERT_TRUE(writeTiff(tiff, 3, 3, [](int, int, uint8_t* p) { p[0] = p[1] = p[2] = p[3] = 255; }));
    EXPECT_NE(Raster(loadImageFile(tiff)), nullptr);
}

TEST(ImageFileLoader, UnreadableFilesGiveNullWithAReasonAndWriteNothing)
{
    ScopedTestFolder folder;
    const auto text = folder.getFile("photo.jpg");
    ASSERT_TRUE(text.replaceWithText("this is a text file"));
    const auto empty = folder.getFile("empty.png");
    ASSERT_TRUE(empty.create());
    const auto brokenTiff = folder.getFile("broken.tif");
    // The text ends at the embedded zero, so the file holds only the three characters II*, the
    // start of a TIFF header.
    ASSERT_TRUE(brokenTiff.replaceWithText("II*\0 not really"));
    const auto cutJpeg = folder.getFile("cut.jpg");
    const auto jpeg = jpegWithOrientation(64, 64, 6);
    // The first half of a valid JPEG: it begins correctly and then runs out of data. A partly
    // decoded picture must not be returned.
    ASSERT_TRUE(writeFile(cutJpeg, Bytes(jpeg.begin(), jpeg.begin() + (long) jpeg.size() / 2)));

    // Counted before and after the loads, subfolders included, to show that failed loads leave no
    // extra files behind.
    juce::Array<juce::File> before;
    folder.getFolder().findChildFiles(before, juce::File::findFilesAndDirectories, true);

    // Covers both routes with missing files, and a folder in place of a file. Each must give a
    // reason as well as null.
    for (const auto& file : { text, empty, brokenTiff, cutJpeg, folder.getFile("missing.png"),
                              folder.getFile("missing.tif"), folder.getFolder() })
    {
        juce::String reason;
        EXPECT_EQ(Raster(loadImageFile(file, &reason)), nullptr) << file.getFileName();
        EXPECT_TRUE(reason.isNotEmpty()) << file.getFileName();
    }

    juce::Array<juce::File> after;
    folder.getFolder().findChildFiles(after, juce::File::findFilesAndDirectories, true);
    EXPECT_EQ(before.size(), after.size());
}

TEST(ImageFileLoader, MemoryLoaders)
{
    struct Case { Bytes png; uint8_t mask; };
    // A mask value is the mean of the colours, 255 / 3 = 85 for red and (30 + 60 + 90) / 3 = 60.
    // Fully transparent white gives 0, not 255.
    const Case cases[] = {
        { onePixelPng(255, 0, 0, 255), 85 },
        { onePixelPng(255, 255, 255, 0), 0 },
        { onePixelPng(30, 60, 90, 255), 60 },
    };
    for (const auto& c : cases)
    {
        Mask mask(loadAlphaImageFromMemory(c.png.data(), c.png.size()));
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(mask->getValue(0, 0), c.mask);
    }

    const auto red = onePixelPng(255, 0, 0, 255);
    // A zero length must give null both with and without a valid pointer.
    EXPECT_EQ(Raster(loadImageFromMemory(nullptr, 0)), nullptr);
    EXPECT_EQ(Raster(loadImageFromMemory(red.data(), 0)), nullptr);
    EXPECT_EQ(Mask(loadAlphaImageFromMemory(nullptr, 0)), nullptr);

    // A given stream wins over the bytes.
    const auto blue = onePixelPng(0, 0, 255, 255);
    // The false flag makes the stream read the caller's bytes without copying them, so blue has to
    // outlive it.
    juce::MemoryInputStream stream(blue.data(), blue.size(), false);
    // The bytes are red and the stream is blue, so the colour tells which one was decoded.
    Raster fromStream(loadImageFromMemory(red.data(), red.size(), &stream));
    ASSERT_NE(fromStream, nullptr);
    EXPECT_EQ(fromStream->getPixel(0, 0), packed(255, 0, 0, 255));

    const Bytes garbage { 1, 2, 3, 4, 5 };
    juce::String reason;
    EXPECT_EQ(Raster(loadImageFromMemory(garbage.data(), garbage.size(), nullptr, &reason)), nullptr);
    EXPECT_TRUE(reason.isNotEmpty());
}

TEST(ImageFileLoader, NameLookupsTryStoreThenGeneratedThenFile)
{
    // Static, so the pointers handed to the store stay valid after this test returns.
    static const auto storeRed = onePixelPng(255, 0, 0, 255);
    static const auto storeGreen = onePixelPng(0, 255, 0, 255);
    auto& store = getNamedImageStore();
    store.addEntry("LoaderTest_Red", storeRed.data(), (int) storeRed.size());
    // A known name with no bytes, which must give null.
    store.addEntry("LoaderTest_Empty", storeRed.data(), 0);
    // Same hash as "icon_png": the store is asked before the generated resources.
    ASSERT_EQ(generatedResourceHash("icon_poH"), generatedResourceHash("icon_png"));
    // The picture is one pixel wide and the generated icon is 256, so the width alone tells which
    // source answered.
    store.addEntry("icon_poH", storeGreen.data(), (int) storeGreen.size());

    Raster fromStore(loadImageByName("LoaderTest_Red"));
    ASSERT_NE(fromStore, nullptr);
    EXPECT_EQ(fromStore->getPixel(0, 0), packed(255, 255, 0, 0));
    EXPECT_EQ(Raster(loadImageByName("loadertest_red")), nullptr); // exact case only
    EXPECT_EQ(Raster(loadImageByName("LoaderTest_Empty")), nullptr);

    Raster shadowed(loadImageByName("icon_poH"));
    ASSERT_NE(shadowed, nullptr);
    EXPECT_EQ(shadowed->width, 1);

    // This name was not added to the store here, so the lookup moves on to the generated
    // resources.
    Raster icon(loadImageByName("icon_png"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width, 256);

    ScopedTestFolder folder;
    const auto file = folder.getFile("named.png");
    ASSERT_TRUE(writeFile(file, storeGreen));
    // The full path matches neither the store nor a generated resource, so it is finally opened as
    // a file.
    Raster fromFile(loadImageByName(file.getFullPathName()));
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(fromFile->getPixel(0, 0), packed(255, 0, 255, 0));
    EXPECT_EQ(Raster(loadImageByName(folder.getFile("none.png").getFullPathName())), nullptr);
    EXPECT_EQ(Raster(loadImageByName({})), nullptr);

    Mask maskFromStore(loadAlphaImageByName("LoaderTest_Red"));
    ASSERT_NE(maskFromStore, nullptr);
    EXPECT_EQ(maskFromStore->getValue(0, 0), 85);
    // Green gives the same 85 as red, since the three channels count equally in the mean.
    Mask maskFromFile(loadAlphaImageByName(file.getFullPathName()));
    ASSERT_NE(maskFromFile, nullptr);
    EXPECT_EQ(maskFromFile->getValue(0, 0), 85);
    EXPECT_EQ(Mask(loadAlphaImageByName("icon_png")), nullptr); // no generated step for masks

    // Asks the store directly, without the later steps, so a missing name gives null at once. The
    // caller owns this result too.
    Raster direct(store.loadImage("LoaderTest_Red"));
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(direct->width, 1);
    EXPECT_EQ(Raster(store.loadImage("LoaderTest_Missing")), nullptr);
}
