/*
 * Saves photos through the frame and reads the written files back at the level of tags, segments,
 * chunks and pixels. Most tests open a small generated photo, hand the frame a target in place of
 * the dialog's answer, save, and then inspect the target, the reported problems and any temporary
 * files left beside it. Others take the target from the host mode, check the settings handed to
 * and from the host, or, in the last one, check the numbering of batch names with no frame at all.
 */
#include "PhotoTestSupport.h"

#include "app/HostSettingsStream.h"
#include "app/PhotoFileReader.h"
#include "app/PhotoFileWriter.h"
#include "core/SxExifOrientation.h"
#include "layers/effect/TessarynEffect.h"
#include "tests/support/ScopedFileSizeLimit.h"

#include <gtest/gtest.h>

using namespace phototest;

namespace
{
    class SaveImageTest : public ::testing::Test, protected PhotoDesk
    {
    protected:
        void SetUp() override
        {
            if (std::getenv("DISPLAY") == nullptr)
                GTEST_SKIP() << "needs an X server";
            ASSERT_TRUE(photos.isDirectory());
            setUpFrame(300, true);
        }

        void TearDown() override { tearDownFrame(); }

        void open(const juce::File& file) { ASSERT_TRUE(openWithoutRender(file)); }

        juce::File openJpeg(const juce::String& name, const JpegOptions& options = {})
        {
            auto file = jpeg(name, 160, 120, options);
            open(file);
            return file;
        }

        // Runs one whole save and tells whether a file was written. An empty target stands for a
        // cancelled dialog.
        bool save(const juce::File& target)
        {
            frame->fileToSave = target;
            frame->saveImage();
            EXPECT_FALSE(frame->hasFullSizeResult()); // it lives for one save only
            return frame->getPhotoWorkflow().didLastSaveWrite();
        }

        // Looks only in the photo folder itself, where the targets are, for partly written files
        // that a save left behind.
        juce::Array<juce::File> temporaryFiles() const
        {
            return photos.findChildFiles(juce::File::findFiles, false, "*.part*");
        }

    };
}

TEST_F(SaveImageTest, TiffCarriesExactlyTheTagsOfItsLayoutAndRoundTripsAlpha)
{
    // The two resolutions given, 300 and 72, differ on purpose: the checks below show that 300 is
    // the one carried into the file.
    openJpeg("photo.jpg", { 0, 300, 72, 92, false });
    auto target = photos.getChildFile("out.tif");
    ASSERT_TRUE(save(target));

    const auto tags = readTiffTags(target);
    std::vector<int> numbers;
    for (const auto& [tag, values] : tags)
        numbers.push_back(tag);
    // Besides the strip offsets and sizes libtiff must write, only the
    // layout's own.
    EXPECT_EQ(numbers, (std::vector<int> { 256, 257, 258, 259, 262, 273, 277, 279, 282, 283, 284, 338 }));
    EXPECT_EQ(tags.at(338), std::vector<uint32_t> { 2 });
    EXPECT_EQ(tags.at(256), std::vector<uint32_t> { 160 });
    EXPECT_EQ(tags.at(257), std::vector<uint32_t> { 120 });
    EXPECT_EQ(tags.at(258), (std::vector<uint32_t> { 8, 8, 8, 8 }));
    EXPECT_EQ(tags.at(259), std::vector<uint32_t> { 1 });
    EXPECT_EQ(tags.at(262), std::vector<uint32_t> { 2 });
    EXPECT_EQ(tags.at(277), std::vector<uint32_t> { 4 });
    EXPECT_EQ(tags.at(284), std::vector<uint32_t> { 1 });
    // A resolution is stored as numerator and denominator. The quotient is compared because 300/1
    // and 3000/10 mean the same.
    EXPECT_DOUBLE_EQ((double) tags.at(282)[0] / tags.at(282)[1], 300.0);
    EXPECT_DOUBLE_EQ((double) tags.at(283)[0] / tags.at(283)[1], 300.0);

    // The writer's rows, top first, R, G, B, A, read back with alpha.
    SxImageRgbaBytes raster(37, 23);
    // Each channel gets its own pattern, so swapped channels or rows show up. Alpha wraps past 255
    // and reaches 0 over a colour: at x 36, y 4 it is 252 + 4 = 256, stored as 0, above the colour
    // 108, 44, 32. Multiplying colour by alpha on the way out or in would lose such pixels.
    for (int y = 0; y < raster.height; ++y)
        for (int x = 0; x < raster.width; ++x)
        {
            uint8_t* p = raster.getRow(y) + x * 4;
            p[0] = (uint8_t) (x * 7 + y);
            p[1] = (uint8_t) (x * 3);
            p[2] = (uint8_t) (y * 11);
            p[3] = (uint8_t) (x ^ y);
        }
    juce::String reason;
    auto roundTrip = photos.getChildFile("pixels.tiff");
    ASSERT_TRUE(writePhotoFile(raster, roundTrip, {}, 72.0f, 72.0f, reason)) << reason;
    SxOpenedPhoto reopened;
    ASSERT_TRUE(readPhotoFile(roundTrip, reopened)) << reopened.failureReason;
    EXPECT_TRUE(reopened.image->isEqualTo(raster));

    // Other programs see the fourth sample as unassociated alpha, and
    // libtiff hands back the rows as written.
    juce::String dump;
    ASSERT_EQ(runOutsideTool({ "tiffdump", roundTrip.getFullPathName() }, dump), 0) << dump;
    EXPECT_TRUE(dump.contains("ExtraSamples (338) SHORT (3) 1<2>")) << dump;
    TIFF* tiff = TIFFOpen(roundTrip.getFullPathName().toRawUTF8(), "r");
    ASSERT_NE(tiff, nullptr);
    std::vector<uint8_t> row((size_t) raster.width * 4);
    bool same = true;
    for (int y = 0; y < raster.height && same; ++y)
    {
        // libtiff returns 1 for a row it has read. The flag also ends both loops, so the first bad
        // row or pixel stops the comparison.
        same = TIFFReadScanline(tiff, row.data(), (uint32_t) y, 0) == 1;
        for (int x = 0; x < raster.width && same; ++x)
        {
            const uint8_t* p = raster.getRow(y) + x * 4;
            const uint8_t* q = row.data() + x * 4;
            // The raster keeps alpha first and the file keeps it last, so the file's samples 0 to
            // 2 match raster bytes 1 to 3 and its sample 3 matches byte 0.
            same = q[0] == p[1] && q[1] == p[2] && q[2] == p[3] && q[3] == p[0];
        }
    }
    TIFFClose(tiff);
    EXPECT_TRUE(same) << "libtiff's rows differ from the raster";
}

TEST_F(SaveImageTest, JpegIsQuality85WithTheOpenedMarkersAndUprightOrientation)
{
    openJpeg("turned.jpg", { 6, 300, 300, 92, true });
    // The file holds 160 x 120 pixels with orientation 6, a quarter turn, so the opened image is
    // 120 wide.
    ASSERT_EQ(frame->getSourceImage()->width, 120); // turned at open
    auto target = photos.getChildFile("out.jpg");
    ASSERT_TRUE(save(target));

    // The quantization tables follow from the quality and not from the picture, so a 16 x 16 JPEG
    // written at quality 85 is enough to compare with.
    auto reference = jpeg("reference.jpg", 16, 16, { 0, 0, 72, 85, false });
    ASSERT_NE(reference, juce::File());
    // Joins the payloads of all table segments, so it makes no difference whether a writer puts
    // its tables into one segment or into several.
    auto dqt = [](const juce::File& file)
    {
        juce::MemoryBlock tables;
        for (const auto& segment : readJpegSegments(file))
            if (segment.marker == 0xdb)
                tables.append(segment.payload.getData(), segment.payload.getSize());
        return tables;
    };
    EXPECT_TRUE(dqt(target) == dqt(reference));

    bool sawComment = false, sawExif = false;
    for (const auto& segment : readJpegSegments(target))
    {
        if (segment.marker == 0xfe)
            sawComment = segment.payload.toString() == "made by the test";
        if (segment.marker == 0xe0)
        {
            const auto* b = static_cast<const uint8_t*>(segment.payload.getData());
            // The density fields end at byte 11, so a shorter payload must stop the test before
            // they are read.
            ASSERT_GE(segment.payload.getSize(), 12u);
            EXPECT_EQ(b[7], 1);               // dots per inch
            // The high byte comes first: 300 is stored as 1 and 44, and 1 * 256 + 44 = 300.
            EXPECT_EQ(b[8] << 8 | b[9], 300);
            EXPECT_EQ(b[10] << 8 | b[11], 300);
        }
        if (segment.marker == 0xe1)
            sawExif = true;
    }
    EXPECT_TRUE(sawComment);
    EXPECT_TRUE(sawExif);
    // The saved pixels are already upright. Had the tag stayed at 6, a viewer would turn them a
    // second time. The opened file itself keeps its 6.
    EXPECT_EQ(readExifOrientation(target), 1);
    EXPECT_EQ(readExifOrientation(photos.getChildFile("turned.jpg")), 6);
}

TEST_F(SaveImageTest, AJfifDensityIsKeptWhenTheExifBlockHasNoResolution)
{
    auto source = photos.getChildFile("outside.jpg");
    ASSERT_TRUE(writePillowJpegWithDensityOutsideExif(source, 160, 120));
    // Checks the starting point first: a density of 300 in the file and no resolution in its EXIF
    // block. Otherwise the same answer after the save would prove nothing.
    ASSERT_EQ(readPillowJpegResolution(source), "300 300 None");
    open(source);

    auto target = photos.getChildFile("out.jpg");
    ASSERT_TRUE(save(target));
    EXPECT_EQ(readPillowJpegResolution(target), "300 300 None");
}

TEST_F(SaveImageTest, ASavedJpegKeepsTheExifBlockWithoutTheUnstyledThumbnail)
{
    auto thumbnailFile = jpeg("thumb.jpg", 16, 12);
    juce::MemoryBlock thumbnail;
    // The thumbnail is a complete small JPEG of its own, embedded byte for byte.
    ASSERT_TRUE(thumbnailFile.loadFileAsData(thumbnail));
    const auto* thumbnailBytes = static_cast<const uint8_t*>(thumbnail.getData());
    const auto payload = makeExifPayloadWithThumbnail({ thumbnailBytes, thumbnailBytes + thumbnail.getSize() });

    // The photo: SOI, then the EXIF block, then the rest of a plain JPEG.
    auto plain = jpeg("plain.jpg", 160, 120);
    juce::MemoryBlock plainBytes;
    ASSERT_TRUE(plain.loadFileAsData(plainBytes));
    juce::MemoryOutputStream photo;
    photo.write(plainBytes.getData(), 2);
    // A segment's length is stored high byte first and counts its own two bytes but not the
    // marker, hence the + 2. A payload of 600 bytes gives 602, written as 0x02 0x5a.
    const uint8_t app1[] = { 0xff, 0xe1, (uint8_t) ((payload.size() + 2) >> 8), (uint8_t) (payload.size() + 2) };
    photo.write(app1, sizeof(app1));
    photo.write(payload.data(), payload.size());
    photo.write(static_cast<const char*>(plainBytes.getData()) + 2, plainBytes.getSize() - 2);
    auto source = photos.getChildFile("with-thumbnail.jpg");
    ASSERT_TRUE(source.replaceWithData(photo.getData(), photo.getDataSize()));

    // Returns the size of the thumbnail libexif finds, 0 for none. The option is switched off
    // before loading so that the library takes the block as it is instead of adjusting its tags.
    // The size is read before the data is released.
    auto thumbnailOf = [](const juce::MemoryBlock& block)
    {
        ExifData* data = exif_data_new();
        exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
        exif_data_load_data(data, static_cast<const unsigned char*>(block.getData()), (unsigned int) block.getSize());
        const unsigned int size = data->size;
        exif_data_unref(data);
        return size;
    };
    // Gives the payload of the first EXIF marker segment, or an empty block when the file has
    // none.
    auto savedExif = [](const juce::File& file)
    {
        for (auto& segment : readJpegSegments(file))
            if (segment.marker == 0xe1)
                return segment.payload;
        return juce::MemoryBlock();
    };
    const auto before = savedExif(source);
    // Proves that the thumbnail can be found in the source, so that its absence after the save
    // means something.
    ASSERT_EQ(thumbnailOf(before), thumbnail.getSize());

    open(source);
    auto target = photos.getChildFile("styled.jpg");
    ASSERT_TRUE(save(target));
    const auto after = savedExif(target);
    // Equal sizes are also what allows the loop below to use one index for both blocks.
    ASSERT_EQ(after.getSize(), before.getSize());
    EXPECT_EQ(thumbnailOf(after), 0u);

    // Only IFD0's link to IFD1 changed (to zero); every other byte is kept.
    const auto* a = static_cast<const uint8_t*>(before.getData());
    const auto* b = static_cast<const uint8_t*>(after.getData());
    // The offset of IFD0 is the little-endian number at bytes 10 to 13, counted from the TIFF
    // header, which starts after the 6 bytes of the EXIF identifier. An offset of 8 gives 6 + 8 =
    // 14.
    const size_t ifd0 = 6 + (size_t) (a[10] | (a[11] << 8) | (a[12] << 16) | (a[13] << 24));
    // The directory is a two-byte entry count, then 12 bytes for each entry, then the four-byte
    // link. With IFD0 at 14 and 2 entries the link is at 14 + 2 + 24 = 40.
    const size_t link = ifd0 + 2 + (size_t) (a[ifd0] | (a[ifd0 + 1] << 8)) * 12;
    // A byte changed outside the link ends the test at once instead of being reported for each
    // byte that follows.
    for (size_t i = 0; i < before.getSize(); ++i)
        if (i >= link && i < link + 4)
            EXPECT_EQ(b[i], 0) << i;
        else
            ASSERT_EQ(a[i], b[i]) << i;
}

TEST_F(SaveImageTest, JpegIsFlattenedOntoWhiteAndPngCarriesTheResolution)
{
    auto png = pngWithAlpha("alpha.png", 160, 120, 80);
    ASSERT_NE(png, juce::File());
    open(png);
    // Without the effect the result is the photo itself, transparent in its
    // left half.
    frame->getLayerStack()->firstEffectLayer()->setVisible(false);
    auto flattened = photos.getChildFile("flat.jpg");
    ASSERT_TRUE(save(flattened));
    SxOpenedPhoto reopened;
    ASSERT_TRUE(readPhotoFile(flattened, reopened));
    // The pixel at x 30, y 60 lies well inside the transparent left half, which is 80 pixels wide.
    // Its first byte is alpha, which must be full because a JPEG has none. The colours get some
    // room below 255 for what JPEG compression changes.
    const uint8_t* p = reopened.image->getRow(60) + 30 * 4;
    EXPECT_EQ(p[0], 255);
    EXPECT_GT(p[1], 230);
    EXPECT_GT(p[2], 230);
    EXPECT_GT(p[3], 230);

    openJpeg("dense.jpg", { 0, 300, 72, 92, false });
    auto target = photos.getChildFile("dense.png");
    ASSERT_TRUE(save(target));
    const auto chunks = readPngChunks(target);
    ASSERT_EQ(chunks.count("pHYs"), 1u);
    const auto& phys = chunks.at("pHYs");
    // PNG stores pixels per metre: 300 per inch / 0.0254 = 11811.02, stored as 11811. The ninth
    // byte, 1, names the metre as the unit.
    EXPECT_EQ(bigEndian32(phys, 0), 11811u);
    EXPECT_EQ(bigEndian32(phys, 4), 11811u);
    EXPECT_EQ(static_cast<const uint8_t*>(phys.getData())[8], 1);
}

// The window's save renders the photo again at its full size: photos of one
// or two pixels, whose working copy is enlarged to the preview box, save at
// their own size.
TEST_F(SaveImageTest, PhotosOfOneOrTwoPixelsSaveAtTheirSize)
{
    struct Size
    {
        int width, height;
    };
    for (const auto& size : { Size { 1, 1 }, Size { 2, 1 }, Size { 1, 2 } })
    {
        const juce::String name = juce::String(size.width) + "x" + juce::String(size.height);
        SCOPED_TRACE(name);
        // The sizes are opened one after another in the same frame, so each photo also has to
        // replace the one before it.
        open(pngWithAlpha(name + ".png", size.width, size.height));
        const auto target = photos.getChildFile("styled-" + name + ".png");
        ASSERT_TRUE(save(target)) << frame->getPhotoWorkflow().getLastSaveFailure();
        SxOpenedPhoto saved;
        ASSERT_TRUE(readPhotoFile(target, saved));
        EXPECT_EQ(saved.image->width, size.width);
        EXPECT_EQ(saved.image->height, size.height);
    }
}

TEST_F(SaveImageTest, ANameWithoutExtensionTakesThePhotosAndTheStoredPathFollowsTheSetting)
{
    frame->setUsesImageLocation(true);
    auto photo = openJpeg("photo.jpg");
    // The target has no extension, so the save adds the .jpg of the opened photo.
    ASSERT_TRUE(save(photos.getChildFile("plain")));
    EXPECT_TRUE(photos.getChildFile("plain.jpg").existsAsFile());
    // The file went to plain.jpg, but with the image location in use both the suggested file and
    // the stored path remain those of the opened photo.
    EXPECT_EQ(frame->suggestedSaveFile, photo);
    EXPECT_EQ(frame->getMainSettings()->getValue("ImagePath"), photo.getFullPathName());

    frame->setUsesImageLocation(false);
    auto second = photos.getChildFile("second.png");
    ASSERT_TRUE(save(second));
    EXPECT_EQ(frame->getMainSettings()->getValue("ImagePath"), second.getFullPathName());

    // A cancelled dialog writes nothing.
    EXPECT_FALSE(save(juce::File()));
    EXPECT_TRUE(frame->problems.isEmpty());
}

TEST_F(SaveImageTest, AFailedWriteKeepsTheOldFileAndAnUnknownEndingWritesNothing)
{
    openJpeg("photo.jpg");
    auto target = photos.getChildFile("existing.png");
    // About 5000 bytes, well over the limit of 2000 set below. A save that wrote over the file in
    // place could not put the old contents back under that limit either.
    juce::MemoryOutputStream old;
    for (int i = 0; i < 300; ++i)
        old << "old contents " << i << "\n";
    ASSERT_TRUE(target.replaceWithData(old.getData(), old.getDataSize()));
    ::chmod(target.getFullPathName().toRawUTF8(), 0640);

    {
        // Lives for this one save. It must be gone before the successful save further down.
        ScopedFileSizeLimit limit(2000);
        EXPECT_FALSE(save(target));
    }
    juce::MemoryBlock after;
    ASSERT_TRUE(target.loadFileAsData(after));
    EXPECT_TRUE(after == old.getMemoryBlock());
    EXPECT_TRUE(temporaryFiles().isEmpty());
    // Exactly one message for the one failed save.
    EXPECT_EQ(frame->problems.size(), 1);

    // A successful replace keeps the target's permission bits.
    ASSERT_TRUE(save(target));
    struct stat info {};
    ASSERT_EQ(::stat(target.getFullPathName().toRawUTF8(), &info), 0);
    // The mask drops the file type bits that st_mode also holds. With the usual umask a newly made
    // file would not get 0640, so the value shows that the old file's bits were carried over.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_TRUE(temporaryFiles().isEmpty());

    auto gif = photos.getChildFile("picture.gif");
    // Refused because of its ending. That is a failure the user hears about, so the list grows to
    // two.
    EXPECT_FALSE(save(gif));
    EXPECT_FALSE(gif.exists());
    EXPECT_EQ(frame->problems.size(), 2);
}

TEST_F(SaveImageTest, UnderLightroomTheOpenedPhotoIsReplacedOrLeftWhenTheWriteFails)
{
    auto photo = openJpeg("lightroom.jpg");
    // In this mode the test names no target: saveImage writes over the opened photo itself.
    frame->setHostKind(4);
    juce::MemoryBlock before;
    ASSERT_TRUE(photo.loadFileAsData(before));

    {
        // Too small for the new JPEG, so the write fails before the opened photo is replaced.
        ScopedFileSizeLimit limit(500);
        frame->saveImage();
    }
    juce::MemoryBlock unchanged;
    ASSERT_TRUE(photo.loadFileAsData(unchanged));
    EXPECT_TRUE(unchanged == before);
    EXPECT_EQ(frame->problems.size(), 1);
    // The frame must stay open after a failed save. Only the successful one below asks it to quit.
    EXPECT_FALSE(frame->wasQuitRequested());

    frame->saveImage();
    EXPECT_TRUE(frame->getPhotoWorkflow().didLastSaveWrite());
    EXPECT_TRUE(frame->wasQuitRequested());
    juce::MemoryBlock replaced;
    ASSERT_TRUE(photo.loadFileAsData(replaced));
    EXPECT_FALSE(replaced == before);
    SxOpenedPhoto reopened;
    ASSERT_TRUE(readPhotoFile(photo, reopened));
    EXPECT_EQ(reopened.image->width, 160);
    EXPECT_EQ(reopened.image->height, 120);
}

TEST_F(SaveImageTest, PhotosModeWritesTheSettingsStreamAndNeverRemovesAFolder)
{
    openJpeg("photo.jpg");
    // The mode is set up first, then the settings path is given. The save below writes the
    // settings stream to that path.
    frame->setUpPhotosMode();
    EXPECT_EQ(frame->getHandOff().hostKind, HostKind::photos);
    EXPECT_NE(frame->findChildWithID("savePhotoButton"), nullptr);

    auto settingsFile = photos.getChildFile("settings.dat");
    frame->getPhotoWorkflow().setHostSettingsPath(settingsFile.getFullPathName());
    frame->saveImage();
    ASSERT_TRUE(frame->getPhotoWorkflow().didLastSaveWrite()) << frame->getPhotoWorkflow().getLastSaveFailure();
    juce::MemoryBlock bytes;
    ASSERT_TRUE(settingsFile.loadFileAsData(bytes));
    // Four bytes must be there before the header is compared.
    ASSERT_GE(bytes.getSize(), 4u);
    EXPECT_EQ(std::memcmp(bytes.getData(), "VER2", 4), 0);
    SxPropertySet settings, expected;
    ASSERT_TRUE(HostSettingsStream::read(bytes, settings));
    frame->getLayerStack()->firstEffectLayer()->saveSettings(expected, false);
    // Both sets are turned back into streams and compared as bytes, which covers each stored value
    // without naming it.
    EXPECT_TRUE(HostSettingsStream::write(settings) == HostSettingsStream::write(expected));

    auto folder = photos.getChildFile("settings-folder");
    // create() also makes the missing parent folder, so the settings path now names a folder that
    // is not empty.
    ASSERT_TRUE(folder.getChildFile("keep.txt").create());
    frame->getPhotoWorkflow().setHostSettingsPath(folder.getFullPathName());
    frame->saveImage();
    // The settings cannot be written over a folder, so the save has to give a reason and leave the
    // folder's contents alone.
    EXPECT_FALSE(frame->getPhotoWorkflow().getLastSaveFailure().isEmpty());
    EXPECT_TRUE(folder.getChildFile("keep.txt").existsAsFile());
}

TEST_F(SaveImageTest, PhotosModeLoadsTheHostsSettingsOnceAfterTheFirstRender)
{
    openJpeg("photo.jpg");
    auto* effect = dynamic_cast<TessarynEffect*>(frame->getLayerStack()->firstEffectLayer());
    ASSERT_NE(effect, nullptr);
    effect->contrast = 0.7f;
    SxPropertySet hostSettings;
    effect->saveSettings(hostSettings, false);
    auto settingsFile = photos.getChildFile("host-settings.dat");
    juce::String reason;
    ASSERT_TRUE(HostSettingsStream::writeToFile(hostSettings, settingsFile, reason)) << reason;

    // Moves the value away from the stored 0.7, so that seeing 0.7 again can only mean the file
    // was loaded.
    effect->contrast = 0.1f;
    frame->setUpPhotosMode();
    frame->getPhotoWorkflow().setHostSettingsPath(settingsFile.getFullPathName());
    const auto renderEnded = [] { return ! FramePhotoWorkflow::isRenderThreadRunning(); };
    frame->requestRender();
    ASSERT_TRUE(runUntil(renderEnded, 60000));
    // The load comes on a later turn of the message loop, so the value is polled and not read
    // once.
    ASSERT_TRUE(runUntil([&] { return effect->contrast == 0.7f; }, 20000)) << "the host's settings are loaded";
    ASSERT_TRUE(runUntil(renderEnded, 60000)); // the load renders again

    // Later renders leave the user's changes alone.
    effect->contrast = 0.3f;
    effect->setDirty(true);
    frame->requestRender();
    ASSERT_TRUE(runUntil(renderEnded, 60000));
    // Here running into the time limit is the success: the value has to stay at 0.3 for the whole
    // half second.
    EXPECT_FALSE(runUntil([&] { return effect->contrast != 0.3f; }, 500));
}

TEST(BatchTargetNames, FreeNamesChangeOnlyTheTrailingExtension)
{
    // This only picks an unused name. The folder is made on the next line.
    auto root = juce::File::createTempFile("batch-names");
    ASSERT_TRUE(root.createDirectory());
    // The folder's own name ends in .png, so replacing the first .png in the path instead of the
    // last would give a wrong folder.
    auto folder = root.getChildFile("a.png");
    ASSERT_TRUE(folder.createDirectory());

    auto out = folder.getChildFile("out.png");
    // A name that is still free comes back unchanged. Once it is taken, the counter rises to the
    // first free number: (1), then (2) when (1) exists too.
    EXPECT_EQ(FramePhotoWorkflow::nextFreeBatchTarget(out), out);
    ASSERT_TRUE(out.create());
    EXPECT_EQ(FramePhotoWorkflow::nextFreeBatchTarget(out), folder.getChildFile("out (1).png"));
    ASSERT_TRUE(folder.getChildFile("out (1).png").create());
    EXPECT_EQ(FramePhotoWorkflow::nextFreeBatchTarget(out), folder.getChildFile("out (2).png"));

    auto bare = root.getChildFile("bare");
    ASSERT_TRUE(bare.create());
    // Without an extension the number goes at the very end.
    EXPECT_EQ(FramePhotoWorkflow::nextFreeBatchTarget(bare), root.getChildFile("bare (1)"));
    root.deleteRecursively();
}
