// Opening and the window's save of photos of every orientation value; the
// cases and the checks are in PhotoOrientationCases.h.

#include "PhotoOrientationCases.h"

using namespace orientationtest;

TEST_F(PhotoOrientationTest, OpenShowsThePictureOfEveryOrientation)
{
    // No window and the product's own preview size are enough, as nothing is rendered. One frame
    // opens all sixteen photos in turn, so each open must also replace the picture before it.
    setUpFrame(0, false);
    for (const char* ending : photoEndings)
        for (const auto& c : orientationCases)
        {
            ASSERT_TRUE(openWithoutRender(photo(c.orientation, ending))) << frame->problems.joinIntoString("\n");
            expectShownAsAViewerDoes(*frame->getSourceImage(), c, juce::String("open ") + ending);
        }
}

TEST_F(PhotoOrientationTest, TheWindowsSaveWritesThePictureUpright)
{
    // Saving needs a render, so the frame sits in a window, with a 300 pixel preview box to keep
    // it quick.
    setUpFrame(300, true);
    for (const char* ending : photoEndings)
        for (const auto& c : orientationCases)
        {
            ASSERT_TRUE(openWithoutRender(photo(c.orientation, ending))) << frame->problems.joinIntoString("\n");
            const auto target = photos.getChildFile(juce::String("saved-") + ending + juce::String(c.orientation) + ".jpg");
            // The frame's overridden file chooser answers with this file, so it must be set before
            // saveImage. The target is a JPEG for TIFF sources too.
            frame->fileToSave = target;
            frame->saveImage();
            // Asked right after saveImage returns, so the save has to be complete by then.
            ASSERT_TRUE(frame->getPhotoWorkflow().didLastSaveWrite()) << frame->problems.joinIntoString("\n");
            expectWrittenUpright(target, c, juce::String("save of ") + ending);
        }
}

TEST_F(PhotoOrientationTest, EachResolutionFollowsTheSideItMeasures)
{
    // 100 pixels an inch along the stored rows, 200 down the columns.
    const auto script = "from PIL import Image\n"
                        "im = Image.new('RGB', (40, 20), (128, 128, 128))\n"
                        "for o in (1, 3, 6, 8):\n"
                        "    exif = Image.Exif()\n"
                        "    exif[0x0112] = o\n"
                        "    exif[0x011a] = 100.0\n"
                        "    exif[0x011b] = 200.0\n"
                        "    im.save('" + photos.getFullPathName() + "/dense%d.jpg' % o, exif=exif.tobytes())\n"
                        "    im.save('" + photos.getFullPathName() + "/dense%d.tif' % o, tiffinfo={274: o}, dpi=(100, 200))\n";
    juce::String output;
    ASSERT_EQ(runPillow(script, output), 0) << output;

    for (const char* ending : photoEndings)
        for (int orientation : { 1, 3, 6, 8 })
        {
            SxOpenedPhoto photo;
            const auto file = photos.getChildFile("dense" + juce::String(orientation) + "." + ending);
            ASSERT_TRUE(readPhotoFile(file, photo)) << photo.failureReason;
            // The stored 40 x 20 photo measures 0.4 by 0.1 inches. Under orientation 6 it is shown
            // 20 x 40, and only 200 across and 100 down keep those lengths; 1 and 3 leave the
            // sides, and so the resolutions, as stored.
            const bool swapped = caseFor(orientation).sidesSwapped;
            EXPECT_FLOAT_EQ(photo.resolutionX, swapped ? 200.0f : 100.0f) << file.getFileName();
            EXPECT_FLOAT_EQ(photo.resolutionY, swapped ? 100.0f : 200.0f) << file.getFileName();
        }
}

TEST_F(PhotoOrientationTest, AnOrientationThatCannotBeSetToOneInPlaceIsDroppedFromTheSave)
{
    // Orientation 6 as two values: read as 6, but not of the form whose
    // value can be set to 1 in place.
    juce::MemoryBlock bytes;
    ASSERT_TRUE(photo(6, "jpg").loadFileAsData(bytes));
    // A big-endian EXIF entry: tag 0x0112, type 3 (SHORT), count 1, value 6. The form below has
    // count 2, and both shorts still fit in the entry's four-byte value field.
    const uint8_t single[] = { 0x01, 0x12, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x06 };
    const uint8_t twoValues[] = { 0x01, 0x12, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x00, 0x06, 0x00, 0x06 };
    auto* data = static_cast<uint8_t*>(bytes.getData());
    const auto* end = data + bytes.getSize();
    auto* entry = std::search(data, data + bytes.getSize(), std::begin(single), std::end(single));
    ASSERT_NE(entry, end) << "Pillow wrote the orientation in another form";
    // Twelve bytes replace a match of ten: the last two fall on the unused half of the value
    // field. The entry keeps its size, so no offset or segment length in the file changes.
    std::memcpy(entry, twoValues, sizeof(twoValues));
    const auto doubled = photos.getChildFile("two-values.jpg");
    ASSERT_TRUE(doubled.replaceWithData(bytes.getData(), bytes.getSize()));
    // Confirms that the altered entry still reads as 6; without that, an upright save would prove
    // nothing about this form.
    ASSERT_EQ(readExifOrientation(doubled), 6);

    setUpFrame(300, true);
    ASSERT_TRUE(openWithoutRender(doubled)) << frame->problems.joinIntoString("\n");
    expectShownAsAViewerDoes(*frame->getSourceImage(), caseFor(6), "open");
    const auto target = photos.getChildFile("saved-two-values.jpg");
    frame->fileToSave = target;
    frame->saveImage();
    ASSERT_TRUE(frame->getPhotoWorkflow().didLastSaveWrite()) << frame->problems.joinIntoString("\n");
    // The check takes a missing orientation (0) as well as 1, so dropping the entry passes as long
    // as the pixels are turned.
    expectWrittenUpright(target, caseFor(6), "save");
}
