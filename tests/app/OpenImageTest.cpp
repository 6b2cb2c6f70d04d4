/*
 * Opens generated JPEG, PNG and TIFF files through the product frame and checks what an open
 * leaves behind: source and working image, base layer, canvas, resolution, settings, raw copy,
 * title and undo snapshot. The tests enter by openImageFile, by a drop or by the chooser, whose
 * answer is set beforehand in fileToOpen. Failures are read from the frame's list of problems and
 * the workflow's last failure text. The working image is shared by the frame, the base layer and
 * the canvas, so many checks compare pointers and not pixels.
 */
#include "PhotoTestSupport.h"

#include "app/PhotoFileReader.h"
#include "app/StaticImageLayer.h"
#include "core/SxPixelLimit.h"
#include "ui/kit/SxAlertComponent.h"

#include <gtest/gtest.h>

using namespace phototest;

namespace
{
    // The desk is a protected base, so the tests reach its frame, its folders and its file makers
    // as if they were their own members.
    class OpenImageTest : public ::testing::Test, protected PhotoDesk
    {
    protected:
        void SetUp() override
        {
            // A skip ends SetUp before the frame is made, and TearDown still runs afterwards, so
            // tearDownFrame has to cope with that state.
            if (std::getenv("DISPLAY") == nullptr)
                GTEST_SKIP() << "needs an X server";
            ASSERT_TRUE(photos.isDirectory());
            setUpFrame(0, false);
            // Opening is tested without the GPU: no preview render starts.
            frame->setReplaying(true);
        }

        void TearDown() override { tearDownFrame(); }

        // The file is overwritten or removed by each successful open, so a test has to read it
        // before it opens the next photo.
        juce::File rawCopy() const { return productFolder(home).getChildFile("origBeforeEdit.tmp"); }
    };

    // The sizes are compared first, so the contents are looked at only when both images have the
    // same shape.
    bool sameBytes(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
    {
        return a.width == b.width && a.height == b.height && a.isEqualTo(b);
    }
}

TEST_F(OpenImageTest, WorkingImagesFillThePreviewBoxInInclusiveBounds)
{
    struct Case { int width, height, workingWidth, workingHeight; };
    // The longer side becomes 1501, which is the 1500 box counted with both its edges, and the
    // fraction of the other side is dropped: 600 x 1501 / 800 is 1125.75 and gives 1125, 2000 x
    // 1501 / 3000 is 1000.67 and gives 1000. The 800 x 600 case shows that small photos are
    // enlarged.
    for (const auto& c : { Case { 800, 600, 1501, 1125 }, Case { 2000, 3000, 1000, 1501 },
                           Case { 1500, 1500, 1501, 1501 } })
    {
        auto file = jpeg(juce::String(c.width) + "x" + juce::String(c.height) + ".jpg", c.width, c.height,
                         { 0, 0, 72, 50, false });
        ASSERT_TRUE(frame->openImageFile(file, false)) << c.width << " x " << c.height;
        EXPECT_EQ(frame->getSourceImage()->width, c.width);
        EXPECT_EQ(frame->getSourceImage()->height, c.height);
        EXPECT_EQ(frame->getWorkingImage()->width, c.workingWidth) << c.width << " x " << c.height;
        EXPECT_EQ(frame->getWorkingImage()->height, c.workingHeight) << c.width << " x " << c.height;

        // The base layer and the canvas show the working image.
        auto* base = frame->getPhotoWorkflow().findBaseLayer();
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(frame->getLayerStack()->getLayer(0), base);
        // The same object and not an equal copy: the layer and the canvas have to follow when the
        // working image is replaced.
        EXPECT_EQ(base->getImage(), frame->getWorkingImage());
        EXPECT_EQ(frame->getCanvas().getDocument()->getShownImage(), frame->getWorkingImage());
    }
}

TEST_F(OpenImageTest, ExifOrientationTurnsThePixelsAndExifResolutionWins)
{
    // Read without a frame to get the unturned pixels. The byte comparison below works only while
    // this file and the turned ones are encoded alike, so a change to the helper's default quality
    // has to be made in the list below too.
    auto plainFile = jpeg("plain.jpg", 400, 300);
    SxOpenedPhoto plain;
    ASSERT_TRUE(readPhotoFile(plainFile, plain));
    EXPECT_FLOAT_EQ(plain.resolutionX, 72.0f);

    // Each case pairs an Exif orientation with the turn that sets it upright, held as a member
    // function pointer.
    struct Case { int orientation; SxImageRgbaBytes* (SxImageRgbaBytes::*turn)() const; };
    for (const auto& c : { Case { 6, &SxImageRgbaBytes::rotated90 }, Case { 3, &SxImageRgbaBytes::rotated180 },
                           Case { 8, &SxImageRgbaBytes::rotated270 } })
    {
        // The file carries two resolutions, 300 and 72. The checks below expect 300, so the 72
        // must not win.
        auto file = jpeg("turned" + juce::String(c.orientation) + ".jpg", 400, 300, { c.orientation, 300, 72, 92, false });
        ASSERT_TRUE(frame->openImageFile(file, false));
        // The turn returns a new image, which the owner deletes at the end of each round.
        SxOwned<SxImageRgbaBytes> expected(((*plain.image).*c.turn)());
        EXPECT_TRUE(sameBytes(*frame->getSourceImage(), *expected)) << "orientation " << c.orientation;
        EXPECT_FLOAT_EQ(frame->getPhotoWorkflow().getResolutionX(), 300.0f);
        EXPECT_FLOAT_EQ(frame->getPhotoWorkflow().getResolutionY(), 300.0f);
        // A quarter turn swaps the sides, so 400 x 300 becomes 300 x 400. The working image is
        // fitted after the turn: 300 x 1501 / 400 is 1125.75, which gives 1125 x 1501.
        if (c.orientation == 6)
        {
            EXPECT_EQ(frame->getSourceImage()->width, 300);
            EXPECT_EQ(frame->getSourceImage()->height, 400);
            EXPECT_EQ(frame->getWorkingImage()->width, 1125);
            EXPECT_EQ(frame->getWorkingImage()->height, 1501);
        }
    }
}

TEST_F(OpenImageTest, TiffResolutionComesFromItsTagsOrStaysAt72)
{
    auto without = tiff("plain.tif", 64, 48);
    auto with = tiff("dense.tiff", 64, 48, 150.0f);
    // An empty File would make the open below fail without a message, so the makers' results are
    // checked first.
    ASSERT_NE(without, juce::File());
    ASSERT_NE(with, juce::File());

    // The file without tags goes first and then the one with 150, so the second result can't be a
    // value left over from the first.
    ASSERT_TRUE(frame->openImageFile(without, false));
    EXPECT_FLOAT_EQ(frame->getPhotoWorkflow().getResolutionX(), 72.0f);
    EXPECT_FLOAT_EQ(frame->getPhotoWorkflow().getResolutionY(), 72.0f);
    ASSERT_TRUE(frame->openImageFile(with, false));
    EXPECT_FLOAT_EQ(frame->getPhotoWorkflow().getResolutionX(), 150.0f);
    EXPECT_FLOAT_EQ(frame->getPhotoWorkflow().getResolutionY(), 150.0f);
}

TEST_F(OpenImageTest, OpenedPixelsMatchTheFiles)
{
    // TIFF: top row first, alpha kept.
    auto rows = tiff("rows.tif", 40, 30);
    ASSERT_NE(rows, juce::File());
    ASSERT_TRUE(frame->openImageFile(rows, false));
    // Three points on the outer rows and one inside. A picture stored upside down would fail at
    // the top and bottom rows, and swapped columns at x = 39.
    for (auto [x, y] : { std::pair { 0, 0 }, std::pair { 39, 0 }, std::pair { 5, 29 }, std::pair { 17, 11 } })
    {
        uint8_t rgb[3];
        patternPixel(x, y, rgb);
        // Four bytes per pixel with alpha first, then red, green and blue, which is why the
        // pattern's three values are compared with p[1] to p[3].
        const uint8_t* p = frame->getSourceImage()->getRow(y) + x * 4;
        // The mask keeps the alpha at 128 or more. At 39, 0 it is 255 - 39 = 216.
        EXPECT_EQ(p[0], 255 - ((x + y) & 127)) << x << "," << y;
        EXPECT_EQ(p[1], rgb[0]) << x << "," << y;
        EXPECT_EQ(p[2], rgb[1]) << x << "," << y;
        EXPECT_EQ(p[3], rgb[2]) << x << "," << y;
    }

    // PNG with alpha: straight colours where alpha is above 0.
    auto png = pngWithAlpha("alpha.png", 40, 30);
    ASSERT_NE(png, juce::File());
    ASSERT_TRUE(frame->openImageFile(png, false));
    int compared = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
        {
            const uint8_t* p = frame->getSourceImage()->getRow(y) + x * 4;
            ASSERT_EQ(p[0], 255 - ((x + y) & 255));
            if (p[0] < 128)
                continue; // premultiplied round trips lose colour precision at low alpha
            uint8_t rgb[3];
            patternPixel(x, y, rgb);
            // Premultiplying and dividing back rounds twice, so a colour may be off by up to 2,
            // while alpha itself has to be exact.
            EXPECT_NEAR(p[1], rgb[0], 2);
            EXPECT_NEAR(p[2], rgb[1], 2);
            EXPECT_NEAR(p[3], rgb[2], 2);
            ++compared;
        }
    // Guards against a loop that skipped every pixel and so passed without comparing a colour.
    EXPECT_GT(compared, 0);

    // JPEG: opaque, close to the pattern inside a checker cell.
    auto photo = jpeg("photo.jpg", 64, 64, { 0, 0, 72, 98, false });
    ASSERT_TRUE(frame->openImageFile(photo, false));
    const uint8_t* p = frame->getSourceImage()->getRow(8) + 8 * 4;
    uint8_t rgb[3];
    patternPixel(8, 8, rgb);
    EXPECT_EQ(p[0], 255);
    // JPEG is lossy, so a wider tolerance of 12 is used here than for the PNG.
    EXPECT_NEAR(p[3], rgb[2], 12);
}

TEST_F(OpenImageTest, AnOpenWritesTheRawCopySettingsTitleAndOneSnapshot)
{
    juce::DocumentWindow window("Tessaryn Art", juce::Colours::grey, 0);
    // The window doesn't own the frame, because the fixture does. That is why the content is taken
    // out again at the end, before the window is destroyed.
    window.setContentNonOwned(frame.get(), true);
    window.setVisible(true);

    auto file = jpeg("Holiday Photo.jpg", 48, 32);
    // Filled beforehand so that the check below can tell that the open empties it.
    frame->getMainSettings()->setValue("NeedsToLoadImagePath", "/somewhere/else.jpg");
    ASSERT_TRUE(frame->openImageFile(file, false));

    juce::MemoryBlock raw;
    ASSERT_TRUE(rawCopy().loadFileAsData(raw));
    // A header of 4 bytes and then 4 bytes for each pixel: 4 + 48 x 32 x 4 = 6148.
    ASSERT_EQ(raw.getSize(), 4u + 48u * 32u * 4u);
    const auto* bytes = static_cast<const uint8_t*>(raw.getData());
    // Width and height are two bytes each, low byte first, so 48 is stored as 48, 0.
    EXPECT_EQ(bytes[0] | bytes[1] << 8, 48);
    EXPECT_EQ(bytes[2] | bytes[3] << 8, 32);
    EXPECT_EQ(std::memcmp(bytes + 4, frame->getSourceImage()->getPixels(), 48 * 32 * 4), 0);
    EXPECT_TRUE(frame->getPhotoWorkflow().hasRawCopy());

    auto* settings = frame->getMainSettings();
    EXPECT_EQ(settings->getValue("ImagePath"), file.getFullPathName());
    EXPECT_TRUE(settings->getBoolValue("freshProject", false));
    // The default of missing would come back if the key had been removed, so this proves that it
    // is kept with an empty value.
    EXPECT_EQ(settings->getValue("NeedsToLoadImagePath", "missing"), "");
    EXPECT_EQ(window.getName(), "Holiday Photo.jpg");
    // Index 0 is the first entry, so the open has recorded one snapshot and no more.
    EXPECT_EQ(frame->getUndo().getUndoHistory().getNewestIndex(), 0);
    EXPECT_TRUE(frame->getLayout().areControlsEnabled());

    window.clearContentComponent();
}

TEST_F(OpenImageTest, ACommandLineOpenIsFittedAgainByItsTimer)
{
    // Gives the canvas a known size, so the fit has an area to work with.
    frame->getCanvas().getDocument()->setBounds(0, 0, 800, 600);
    auto file = jpeg("cmd.jpg", 400, 300);
    ASSERT_TRUE(frame->openImageFile(file, true));
    EXPECT_TRUE(frame->getPhotoWorkflow().getCalls().fitImage.isPending());
    const float fitted = frame->getCanvasZoom();
    // Moves the zoom away from the fitted value. Otherwise the check after the timer would pass
    // even if the second fit never ran, which is also why the next line makes sure that the zoom
    // really changed.
    frame->getCanvas().getDocument()->setZoom(fitted * 3.0f, false);
    ASSERT_NE(frame->getCanvasZoom(), fitted);

    // The limit only ends a timer that never fires; the wait is over as soon as the call is no
    // longer pending.
    EXPECT_TRUE(runUntil([&] { return ! frame->getPhotoWorkflow().getCalls().fitImage.isPending(); }, 20000));
    EXPECT_FLOAT_EQ(frame->getCanvasZoom(), fitted);

    // A chooser open asks for no second fit.
    ASSERT_TRUE(frame->openImageFile(file, false));
    EXPECT_FALSE(frame->getPhotoWorkflow().getCalls().fitImage.isPending());
}

TEST_F(OpenImageTest, DropsOpenTheFirstAcceptedPhotoAndHostModesRefuseThem)
{
    auto first = jpeg("first.jpg", 40, 30);
    auto second = jpeg("second.jpg", 40, 30);
    auto bmp = photos.getChildFile("picture.bmp");
    ASSERT_TRUE(bmp.replaceWithText("BM not really"));

    const juce::StringArray three { first.getFullPathName(), second.getFullPathName(), bmp.getFullPathName() };
    ASSERT_TRUE(frame->isInterestedInImageDrop(three));
    // Several photos in one drop open the first acceptable one, and the others are ignored.
    frame->imageFilesDropped(three);
    EXPECT_EQ(frame->getPhotoWorkflow().getImagePath(), first.getFullPathName());

    EXPECT_FALSE(frame->isInterestedInImageDrop({ bmp.getFullPathName() }));

    // Accepted for its second path, the drop opens that one.
    frame->imageFilesDropped({ bmp.getFullPathName(), second.getFullPathName() });
    EXPECT_EQ(frame->getPhotoWorkflow().getImagePath(), second.getFullPathName());

    // In this host mode both the question and the drop itself have to refuse, since the drop is
    // called here without asking first. The path from the drop before shows that nothing was
    // opened.
    frame->setHostKind(4);
    EXPECT_FALSE(frame->isInterestedInImageDrop({ first.getFullPathName() }));
    frame->imageFilesDropped({ first.getFullPathName() });
    EXPECT_EQ(frame->getPhotoWorkflow().getImagePath(), second.getFullPathName());
}

TEST_F(OpenImageTest, AFailedOpenLeavesTheDocumentAsItWas)
{
    juce::DocumentWindow window("Tessaryn Art", juce::Colours::grey, 0);
    window.setContentNonOwned(frame.get(), true);

    // The resolution of 300 differs from the default of 72, so a failed open that reset it would
    // be noticed.
    auto good = jpeg("good.jpg", 60, 40, { 0, 300, 72, 92, false });
    ASSERT_TRUE(frame->openImageFile(good, false));
    // The pointers show whether an image was replaced. The clone shows whether the working image
    // was changed in place, which the pointer alone would not reveal.
    const auto* source = frame->getSourceImage();
    const auto* working = frame->getWorkingImage();
    SxOwned<SxImageRgbaBytes> workingCopy(working->clone());
    const auto title = window.getName();
    // The text of all settings at once, so a changed or added key is noticed without naming it
    // here.
    const auto settingsText = frame->getMainSettings()->getAllProperties().getDescription();
    juce::MemoryBlock rawBefore;
    ASSERT_TRUE(rawCopy().loadFileAsData(rawBefore));

    // A truncated PNG, random bytes named as a JPEG, a TIFF claiming
    // 70000 x 70000 pixels, a folder, a missing file and no path at all.
    auto png = pngWithAlpha("whole.png", 64, 64);
    ASSERT_NE(png, juce::File());
    juce::MemoryBlock pngBytes;
    ASSERT_TRUE(png.loadFileAsData(pngBytes));
    auto truncated = photos.getChildFile("truncated.png");
    ASSERT_TRUE(truncated.replaceWithData(pngBytes.getData(), pngBytes.getSize() / 2));
    auto noise = photos.getChildFile("noise.jpg");
    juce::MemoryOutputStream noiseBytes;
    // The fixed seed gives the same bytes in each run, so a failure can be repeated.
    juce::Random random(19);
    for (int i = 0; i < 5000; ++i)
        noiseBytes.writeByte((char) random.nextInt(256));
    ASSERT_TRUE(noise.replaceWithData(noiseBytes.getData(), noiseBytes.getDataSize()));
    auto huge = photos.getChildFile("huge.tif");
    // 70000 x 70000 is 4.9 billion pixels, more than 32 bits can count. The open has to turn the
    // size down before it reserves memory for it.
    ASSERT_TRUE(writeTiffClaimingSize(huge, 70000, 70000));
    auto folder = photos.getChildFile("folder.jpg");
    ASSERT_TRUE(folder.createDirectory());

    // The good photo's state is checked after each bad file and not only at the end, so a failure
    // message names the file that caused it.
    for (const auto& bad : { truncated, noise, huge, folder, photos.getChildFile("missing.png"), juce::File() })
    {
        const auto problemsBefore = frame->problems.size();
        EXPECT_FALSE(frame->openImageFile(bad, false)) << bad.getFullPathName();
        if (bad != juce::File())
        {
            // Every named file that can't be read says why.
            EXPECT_TRUE(frame->getPhotoWorkflow().getLastOpenFailure().isNotEmpty()) << bad.getFullPathName();
            ASSERT_EQ(frame->problems.size(), problemsBefore + 1) << bad.getFullPathName();
            // The index is the size before the open, so this reads the one entry that the open
            // added.
            EXPECT_EQ(frame->problems[problemsBefore], "Open Failed: " + frame->getPhotoWorkflow().getLastOpenFailure());
        }
        else
            EXPECT_EQ(frame->problems.size(), problemsBefore);
        EXPECT_EQ(frame->getSourceImage(), source) << bad.getFullPathName();
        // Asserted and not just expected, because the next line reads through the pointer the
        // frame returns.
        ASSERT_EQ(frame->getWorkingImage(), working) << bad.getFullPathName();
        EXPECT_TRUE(sameBytes(*frame->getWorkingImage(), *workingCopy));
        EXPECT_EQ(frame->getPhotoWorkflow().findBaseLayer()->getImage(), working);
        EXPECT_EQ(frame->getCanvas().getDocument()->getShownImage(), working);
        EXPECT_EQ(frame->getPhotoWorkflow().getImagePath(), good.getFullPathName());
        EXPECT_FLOAT_EQ(frame->getPhotoWorkflow().getResolutionX(), 300.0f);
        EXPECT_EQ(window.getName(), title);
        EXPECT_EQ(frame->getMainSettings()->getAllProperties().getDescription(), settingsText);
        juce::MemoryBlock rawAfter;
        ASSERT_TRUE(rawCopy().loadFileAsData(rawAfter));
        EXPECT_TRUE(rawAfter == rawBefore);
    }

    window.clearContentComponent();
}

TEST_F(OpenImageTest, AFileThatCantBeReadShowsTheFramesAlertWithTheReason)
{
    juce::DocumentWindow window("Tessaryn Art", juce::Colours::grey, 0);
    window.setContentNonOwned(frame.get(), true);
    window.setVisible(true);
    frame->showsAlerts = true;

    auto text = photos.getChildFile("letter.jpg");
    ASSERT_TRUE(text.replaceWithText("Dear reader, this is no photo."));
    auto good = jpeg("good.jpg", 60, 40);
    juce::MemoryBlock bytes;
    ASSERT_TRUE(good.loadFileAsData(bytes));
    auto truncated = photos.getChildFile("truncated.jpg");
    ASSERT_TRUE(truncated.replaceWithData(bytes.getData(), bytes.getSize() / 3));

    // From the dialog, then by a drop while the first alert still shows.
    frame->fileToOpen = text;
    frame->choosePhoto();
    // The cast gives null both when there is no child with this ID and when the child is of
    // another type, so one check covers both.
    auto* alert = dynamic_cast<SxAlertComponent*>(frame->findChildWithID("imageFileAlert"));
    ASSERT_NE(alert, nullptr);
    ASSERT_NE(alert->getMessageArea(), nullptr);
    EXPECT_EQ(alert->getMessageArea()->text, frame->getPhotoWorkflow().getLastOpenFailure());
    EXPECT_TRUE(frame->getPhotoWorkflow().getLastOpenFailure().isNotEmpty());

    frame->imageFilesDropped({ truncated.getFullPathName() });
    EXPECT_TRUE(frame->getPhotoWorkflow().getLastOpenFailure().isNotEmpty());
    // One entry for each failed file: the second is recorded although the first alert is still up.
    EXPECT_EQ(frame->problems.size(), 2);
    window.clearContentComponent();
}

TEST_F(OpenImageTest, APhotoTooWideForTheRawCopyOpensWithoutCropAndSaysSoOnce)
{
    auto small = jpeg("small.jpg", 40, 30);
    ASSERT_TRUE(frame->openImageFile(small, false));
    ASSERT_TRUE(rawCopy().existsAsFile());

    // 32768 is one more than the largest signed 16-bit number, and the raw copy stores its width
    // in two bytes. The height of 2 keeps the file small.
    auto wide = pngWithAlpha("wide.png", 32768, 2);
    ASSERT_NE(wide, juce::File());
    ASSERT_TRUE(frame->openImageFile(wide, false));
    EXPECT_EQ(frame->getSourceImage()->width, 32768);
    EXPECT_FALSE(frame->getPhotoWorkflow().hasRawCopy());
    // The earlier photo's copy is gone: the crop can't read the wrong photo.
    EXPECT_FALSE(rawCopy().exists());
    // The photo itself opened, so this entry is about the raw copy. Opening the same photo again
    // below adds no second one.
    EXPECT_EQ(frame->problems.size(), 1);

    ASSERT_TRUE(frame->openImageFile(wide, false));
    EXPECT_EQ(frame->problems.size(), 1);

    ASSERT_TRUE(frame->openImageFile(small, false));
    // The refusal is not permanent: the next photo that fits gets its raw copy again.
    EXPECT_TRUE(frame->getPhotoWorkflow().hasRawCopy());
}

TEST_F(OpenImageTest, TheChooserOpensTheChoiceAndACancelClearsTheStoredPath)
{
    frame->setUsesImageLocation(true);
    auto file = jpeg("chosen.jpg", 40, 30);
    frame->fileToOpen = file;
    frame->choosePhoto();
    EXPECT_EQ(frame->getPhotoWorkflow().getImagePath(), file.getFullPathName());
    EXPECT_EQ(frame->getMainSettings()->getValue("ImagePath"), file.getFullPathName());

    // An empty File is what the chooser answers after a cancel. The open photo keeps its path in
    // the workflow, and only the stored setting is emptied.
    frame->fileToOpen = juce::File();
    frame->choosePhoto();
    EXPECT_EQ(frame->getPhotoWorkflow().getImagePath(), file.getFullPathName());
    EXPECT_EQ(frame->getMainSettings()->getValue("ImagePath", "missing"), "");
}

TEST_F(OpenImageTest, RenderScaleFollowsTheBaseLayersImage)
{
    EXPECT_FLOAT_EQ(frame->getRenderScale(), 1.0f);

    auto file = jpeg("scale.jpg", 800, 600);
    ASSERT_TRUE(frame->openImageFile(file, false));
    // The longer side of the working image over 1024: 800 x 600 is worked on at 1501 x 1125, so
    // the scale is about 1.466. Without a photo it was 1.
    EXPECT_FLOAT_EQ(frame->getRenderScale(), 1501.0f / 1024.0f);

    // At full size the base layer holds the source.
    SxImageRgbaBytes big(6000, 4000);
    ASSERT_TRUE(big.isValid());
    frame->getPhotoWorkflow().findBaseLayer()->setImage(&big);
    // 6000 / 1024 is 5.859, so the scale follows the image the layer holds now and not the working
    // image.
    EXPECT_NEAR(frame->getRenderScale(), 5.859f, 0.001f);
    // The large image lives on the stack and ends with this test, so the layer gets its working
    // image back before the frame is torn down.
    frame->getPhotoWorkflow().findBaseLayer()->setImage(frame->getWorkingImage());
}
