// Project files: what a write puts in them, what a read restores, the older
// forms, and files that are not projects, which leave the document whole.
#include "ProjectTestSupport.h"

#include "app/HostSettingsStream.h"
#include "app/StaticImageLayer.h"

using namespace projecttest;

namespace
{
    // Every test starts with a photo already open in a frame, so it can write a project straight
    // away, and the base supplies the frame and the folders. The helpers cover the two halves of a
    // round trip: getting a written file back as bytes or as a set, and comparing the frame with
    // what was written.
    class ProjectReadWriteTest : public ::testing::Test, protected ProjectDesk
    {
    protected:
        void SetUp() override
        {
            // A skip here, like a failed ASSERT below, keeps GoogleTest from running the test
            // body.
            if (std::getenv("DISPLAY") == nullptr)
                GTEST_SKIP() << "needs an X server";
            ASSERT_TRUE(projectsFolder().createDirectory());
            setUpProjectFrame();
            ASSERT_TRUE(openPhoto());
        }

        // GoogleTest calls this after a skipped or failed SetUp too, so tearDownFrame has to cope
        // with a frame that was never set up.
        void TearDown() override { tearDownFrame(); }

        // Uses EXPECT because an ASSERT cannot stand in a function that returns a value. The file
        // is handed back even when the write failed, so a caller that depends on its contents
        // checks them itself. A second call with the same name in one test targets the same file.
        juce::File writeProject(const juce::String& name = "work.kvh")
        {
            const auto file = projectsFolder().getChildFile(name);
            EXPECT_TRUE(frame->writeProjectFile(file)) << frame->getLastProjectFailure();
            return file;
        }

        // A file that cannot be read gives an empty block, so a caller that goes on to index into
        // the bytes checks the size first.
        static juce::MemoryBlock bytesOf(const juce::File& file)
        {
            juce::MemoryBlock bytes;
            file.loadFileAsData(bytes);
            return bytes;
        }

        // The settings stream of a written project, read back as a set.
        static SxPropertySet streamSetOf(const juce::File& file)
        {
            SxPropertySet set;
            juce::FileInputStream input(file);
            readContainerSettings(input, set);
            return set;
        }

        // The restored document against the photo, settings and history the
        // project was written with.
        void expectProjectRestored(const juce::File& project, const SxImageRgbaBytes& photoPixels, float resolution)
        {
            // The lines below follow this pointer, so it is checked first. A failed ASSERT leaves
            // only this helper; the calling test goes on with its next line.
            ASSERT_NE(frame->getSourceImage(), nullptr);
            EXPECT_EQ(frame->getSourceImage()->width, photoPixels.width);
            EXPECT_EQ(frame->getSourceImage()->height, photoPixels.height);
            EXPECT_TRUE(frame->getSourceImage()->isEqualTo(photoPixels)) << "the photo, pixel for pixel";
            // These compare pointers: the canvas and the base layer must hold the frame's own
            // working image, not equal copies of it.
            EXPECT_EQ(frame->getCanvas().getDocument()->getShownImage(), frame->getWorkingImage());
            EXPECT_EQ(frame->getPhotoWorkflow().findBaseLayer()->getImage(), frame->getWorkingImage());
            EXPECT_FLOAT_EQ(frame->getPhotoWorkflow().getResolutionX(), resolution);
            EXPECT_FLOAT_EQ(frame->getPhotoWorkflow().getResolutionY(), resolution);
            EXPECT_EQ(setting("ImagePath"), project.getFullPathName());
            EXPECT_EQ(frame->getUndo().getUndoHistory().getNewestIndex(), 0) << "one undo snapshot";
            EXPECT_TRUE(frame->getPhotoWorkflow().getImageProperties().isEmpty());

            juce::MemoryBlock raw;
            ASSERT_TRUE(productFolder(home).getChildFile("origBeforeEdit.tmp").loadFileAsData(raw));
            ASSERT_GE(raw.getSize(), 4u);
            const auto* b = static_cast<const uint8_t*>(raw.getData());
            // The raw file begins with the width and then the height, two bytes each, low byte
            // first. A width of 640 is stored as 0x80 0x02, and 0x80 | 0x02 << 8 is 128 + 512 =
            // 640; the shift binds tighter than the or.
            EXPECT_EQ(b[0] | b[1] << 8, photoPixels.width);
            EXPECT_EQ(b[2] | b[3] << 8, photoPixels.height);
        }
    };
}

TEST_F(ProjectReadWriteTest, AWrittenProjectHasTheStackThePaletteAndThePhotoInThatOrderAndAThumbnail)
{
    const auto file = writeProject();
    const auto bytes = bytesOf(file);
    // The head takes 12 bytes: the four-letter tag, the thumbnail's offset at 4 and its length at
    // 8. Anything shorter could not be read by the lines below.
    ASSERT_GT(bytes.getSize(), 12u);
    EXPECT_EQ(juce::String(static_cast<const char*>(bytes.getData()), 4), "VER3");

    const auto pairs = readStreamPairs(bytes, PresetFileV3::headerSize);
    ASSERT_TRUE(pairs.complete);
    const auto thumbnailOffset = littleEndianAt(bytes, 4);
    const auto thumbnailLength = littleEndianAt(bytes, 8);
    // The stream must stop exactly where the thumbnail starts, and the thumbnail exactly where the
    // file stops, so there is no gap and nothing trails behind.
    EXPECT_EQ((size_t) thumbnailOffset, pairs.end) << "12 + the stream's length";
    EXPECT_EQ((size_t) thumbnailOffset + (size_t) thumbnailLength, bytes.getSize()) << "the JPEG runs to the end";
    // The last argument keeps the stream from copying the data: it reads straight out of bytes,
    // which has to outlive it.
    juce::MemoryInputStream jpeg(static_cast<const char*>(bytes.getData()) + thumbnailOffset,
                                 (size_t) thumbnailLength, false);
    const auto thumbnail = juce::JPEGImageFormat().decodeImage(jpeg);
    EXPECT_EQ(thumbnail.getWidth(), 400);
    EXPECT_EQ(thumbnail.getHeight(), 400);

    // The stack's keys first, as the stack writes them in its text form.
    SxPropertySet stack;
    // The expected keys come from saving the live stack again, so the check follows the stack's
    // own order instead of a list kept here.
    frame->getLayerStack()->saveToPropertySet(stack, false);
    const auto stackKeys = stack.getAllProperties().getAllKeys();
    const int colours = frame->getSettings().getColorHistory().getColours().size();
    // The indexes and names below are written for five colours, so another number has to stop the
    // test here.
    ASSERT_EQ(colours, 5);
    // After the stack come one count, four values per colour and three closing keys: 1 + 5 * 4 + 3
    // = 24. Without this check a short list would show up only as a run of mismatches, since a
    // JUCE StringArray gives an empty string for an index past its end.
    ASSERT_GE(pairs.keys.size(), stackKeys.size() + 1 + colours * 4 + 3);
    for (int i = 0; i < stackKeys.size(); ++i)
        EXPECT_EQ(pairs.keys[i], stackKeys[i]) << i;
    // The effect's class name comes directly after these two keys, so no entry for a layer 0
    // stands before it.
    EXPECT_EQ(pairs.keys.joinIntoString(",").upToFirstOccurrenceOf(",ClassName1", false, false),
              "LayerCount,SelectedLayer");
    EXPECT_EQ(pairs.values[pairs.keys.indexOf("ClassName1")], "TessarynEffect");

    // Then the palette, then the photo and its resolution.
    int at = stackKeys.size();
    EXPECT_EQ(pairs.keys[at], "totalColors");
    EXPECT_EQ(pairs.values[at], "5");
    EXPECT_EQ(pairs.keys[at + 1], "ColorRed0");
    EXPECT_EQ(pairs.values[at + 1], juce::String(40));
    EXPECT_EQ(pairs.keys[at + 4], "ColorAlpha0");
    // Colour n has its alpha at 4n + 4 past the count, so colour 4 has it at 20, which is colours
    // * 4.
    EXPECT_EQ(pairs.keys[at + colours * 4], "ColorAlpha4");
    at += 1 + colours * 4;
    // An exact size: the photo and its two resolution values are the last keys of the stream.
    ASSERT_EQ(pairs.keys.size(), at + 3);
    EXPECT_EQ(pairs.keys[at], "ORIG_IMAGE_data");
    EXPECT_EQ(pairs.keys[at + 1], "doc_WidthDPI");
    EXPECT_EQ(pairs.values[at + 1], "300");
    EXPECT_EQ(pairs.keys[at + 2], "doc_HeightDPI");
    EXPECT_EQ(pairs.values[at + 2], "300");

    SxOwned<SxImageRgbaBytes> stored(loadImageFromPropertySet(streamSetOf(file), "ORIG_IMAGE"));
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(stored->isEqualTo(*openedSource));
}

TEST_F(ProjectReadWriteTest, ReadingRestoresThePhotoItsResolutionTheSettingsAndTheHistory)
{
    const auto file = writeProject();
    // The document is changed between write and read, so that what is found afterwards comes from
    // the file and is not simply left over.
    ASSERT_TRUE(changeDocument());
    RecordingHistoryListener listener;
    frame->getSettings().getColorHistory().setChangedCallback(&listener);

    ASSERT_TRUE(frame->readProjectFile(file)) << frame->problems.joinIntoString("\n");
    expectProjectRestored(file, *openedSource, 300.0f);
    // The longer side comes out one pixel above previewSide, while the shorter one is previewSide
    // scaled by 480 / 640 in whole numbers, without the extra pixel.
    EXPECT_EQ(frame->getWorkingImage()->width, previewSide + 1);
    EXPECT_EQ(frame->getWorkingImage()->height, previewSide * 480 / 640);
    ASSERT_NE(effect(), nullptr);
    EXPECT_EQ(settingsOf(*effect()).getAllProperties(), effectSettings.getAllProperties());
    EXPECT_EQ(effect(), frame->getEffectGroups().getCurrentPresetCategory()->effects[0]) << "the group's own effect, not a copy";
    EXPECT_EQ(frame->getLayerStack()->getNumLayers(), 2);

    EXPECT_EQ(frame->getSettings().getColorHistory().getColours(), someColours(5, 40));
    ASSERT_EQ(listener.userChanges.size(), 1u);
    EXPECT_FALSE(listener.userChanges[0]) << "a project's palette is not the user's change";
    // The listener is local to this test while the frame lives on until TearDown, so the callback
    // is taken off before the listener goes.
    frame->getSettings().getColorHistory().setChangedCallback(nullptr);

    // A photo saved now carries the project's resolution.
    const auto saved = photos.getChildFile("after.png");
    juce::String reason;
    ASSERT_TRUE(frame->getPhotoWorkflow().writeImageForTarget(*frame->getSourceImage(), saved, reason)) << reason;
    const auto chunks = readPngChunks(saved);
    ASSERT_EQ(chunks.count("pHYs"), 1u);
    // PNG stores its density in pixels per metre, the horizontal one first: 300 / 0.0254 is
    // 11811.02, kept as 11811.
    EXPECT_EQ(bigEndian32(chunks.at("pHYs"), 0), 11811u);
    EXPECT_TRUE(frame->problems.isEmpty());
}

TEST_F(ProjectReadWriteTest, TheOlderFormsReadTheSameWay)
{
    const auto written = writeProject();
    auto set = streamSetOf(written);
    ASSERT_TRUE(set.containsKey("ORIG_IMAGE_data"));

    // "VER2": the tag and the stream alone.
    const auto ver2 = projectsFolder().getChildFile("older.kvh");
    ASSERT_TRUE(ver2.replaceWithData(HostSettingsStream::write(set).getData(), HostSettingsStream::write(set).getSize()));
    ASSERT_TRUE(changeDocument());
    ASSERT_TRUE(frame->readProjectFile(ver2)) << frame->problems.joinIntoString("\n");
    expectProjectRestored(ver2, *openedSource, 300.0f);
    EXPECT_EQ(settingsOf(*effect()).getAllProperties(), effectSettings.getAllProperties());

    // The older layout: a 32-bit value, the set's XML with its NUL, and the
    // photo as an image block.
    SxPropertySet stackAndPalette(set);
    // With these three gone, the photo can come only from the image block, and the resolution has
    // no source at all, which is why 72 is expected further down.
    stackAndPalette.removeValue("ORIG_IMAGE_data");
    stackAndPalette.removeValue("doc_WidthDPI");
    stackAndPalette.removeValue("doc_HeightDPI");
    // The size differs from the 640 x 480 photo that is open, and each pixel has its own colour: x
    // * 3 reaches 189 and y * 5 reaches 235, so neither wraps in a byte. Swapped or shifted pixels
    // would therefore show.
    SxOwned<SxImageRgbaBytes> small(new SxImageRgbaBytes(64, 48));
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            small->setPixel(sxPackColour(255, (juce::uint8) (x * 3), (juce::uint8) (y * 5), 77), x, y);
    juce::MemoryOutputStream older;
    // JUCE writes this low byte first, so the file begins with 03 00 00 00 and not with a "VER"
    // tag.
    older.writeInt(3);
    const auto xml = stackAndPalette.toPlistXml({})->toString();
    // getNumBytesAsUTF8 leaves out the closing NUL, so one is added to write it; the image block
    // follows directly after that byte.
    older.write(xml.toRawUTF8(), xml.getNumBytesAsUTF8() + 1);
    ASSERT_TRUE(writeImageBlockToStream(*small, older));
    const auto olderFile = projectsFolder().getChildFile("oldest.kvr");
    ASSERT_TRUE(olderFile.replaceWithData(older.getData(), older.getDataSize()));

    ASSERT_TRUE(changeDocument());
    ASSERT_TRUE(frame->readProjectFile(olderFile)) << frame->problems.joinIntoString("\n");
    expectProjectRestored(olderFile, *small, 72.0f);
    EXPECT_EQ(settingsOf(*effect()).getAllProperties(), effectSettings.getAllProperties());
}

TEST_F(ProjectReadWriteTest, AResolutionThatIsNotANumberAboveZeroReads72)
{
    const auto set = streamSetOf(writeProject());
    struct Case { const char* value; float expected; };
    // The null pointer stands for a missing key. "1e400" is beyond the range of a double, and
    // "150.5" shows that a usable value is taken over with its fraction.
    for (const auto& c : { Case { nullptr, 72.0f }, Case { "abc", 72.0f }, Case { "0", 72.0f }, Case { "-300", 72.0f },
                           Case { "nan", 72.0f }, Case { "1e400", 72.0f }, Case { "150.5", 150.5f } })
    {
        SxPropertySet changed(set);
        if (c.value == nullptr)
        {
            changed.removeValue("doc_WidthDPI");
            changed.removeValue("doc_HeightDPI");
        }
        else
        {
            changed.setString("doc_WidthDPI", c.value);
            changed.setString("doc_HeightDPI", c.value);
        }
        const auto file = projectsFolder().getChildFile("resolution.kvh");
        juce::String reason;
        ASSERT_TRUE(HostSettingsStream::writeToFile(changed, file, reason)) << reason;
        ASSERT_TRUE(frame->readProjectFile(file)) << (c.value != nullptr ? c.value : "(missing)");
        EXPECT_FLOAT_EQ(frame->getPhotoWorkflow().getResolutionX(), c.expected) << (c.value != nullptr ? c.value : "(missing)");
        EXPECT_FLOAT_EQ(frame->getPhotoWorkflow().getResolutionY(), c.expected) << (c.value != nullptr ? c.value : "(missing)");
    }
}

TEST_F(ProjectReadWriteTest, FilesThatAreNotCompleteProjectsLeaveTheDocumentWhole)
{
    const auto good = writeProject();
    const auto goodBytes = bytesOf(good);
    const auto set = streamSetOf(good);

    // An "ORIG_IMAGE_data" whose compressed pixels stop long before the
    // 640 x 480 its header claims.
    juce::MemoryBlock shortPayload;
    {
        // Both streams end with this block, the compressor first as it was declared last. It
        // flushes its remaining output into raw, which then trims shortPayload to the bytes really
        // written; the payload is complete only after the closing brace.
        juce::MemoryOutputStream raw(shortPayload, false);
        juce::GZIPCompressorOutputStream zlib(raw, 9);
        // The last four bytes are the two sides, low byte first: 0x0280 is 640 and 0x01e0 is 480.
        // That claims 307,200 pixels, while only 1,000 bytes follow.
        const uint8_t header[] = { 0, 0x80, 0x02, 0xe0, 0x01 };
        zlib.write(header, sizeof(header));
        juce::HeapBlock<uint8_t> someBytes(1000, true);
        zlib.write(someBytes, 1000);
    }

    // Works on a copy of the good set each time, so one case cannot affect another. An empty text
    // stands for removing the key altogether.
    const auto withPhotoText = [&](const juce::String& text) {
        SxPropertySet changed(set);
        if (text.isEmpty())
            changed.removeValue("ORIG_IMAGE_data");
        else
            changed.setString("ORIG_IMAGE_data", text);
        return changed;
    };
    juce::MemoryBlock randomBytes(5000);
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    juce::Random random(39);
    for (size_t i = 0; i < randomBytes.getSize(); ++i)
        randomBytes[i] = (char) random.nextInt(256);
    // Neither tag is closed, which no XML parser may accept.
    const juce::String unparsableXml = "<plist><dict><key>LayerCount</key>";

    struct Case
    {
        const char* what;
        std::function<void(const juce::File&)> make;
    };
    const Case cases[] = {
        { "cut in half", [&](const juce::File& f) { f.replaceWithData(goodBytes.getData(), goodBytes.getSize() / 2); } },
        { "VER3 without ORIG_IMAGE_data",
          [&](const juce::File& f) { writeContainerFile(f, withPhotoText({}), frame->getWorkingImage()); } },
        { "photo text that does not inflate",
          [&](const juce::File& f) {
              // JUCE's base64 text starts with the byte count and a dot. 1400 * 4 = 5600
              // characters of 6 bits hold 4200 bytes, enough for the 4000 announced, so the text
              // itself decodes and the case gets as far as inflating.
              writeContainerFile(f, withPhotoText("4000." + juce::String::repeatedString("Zm9v", 1400)), nullptr);
          } },
        { "photo that claims more pixels than it holds",
          [&](const juce::File& f) { writeContainerFile(f, withPhotoText(shortPayload.toBase64Encoding()), nullptr); } },
        { "older layout whose XML does not parse",
          [&](const juce::File& f) {
              juce::MemoryOutputStream out;
              out.writeInt(1);
              out.write(unparsableXml.toRawUTF8(), unparsableXml.getNumBytesAsUTF8() + 1);
              // The image block is a good one, so the XML is the only thing wrong with this file.
              writeImageBlockToStream(*openedSource, out);
              f.replaceWithData(out.getData(), out.getDataSize());
          } },
        { "random bytes", [&](const juce::File& f) { f.replaceWithData(randomBytes.getData(), randomBytes.getSize()); } },
        { "an empty file", [&](const juce::File& f) { f.replaceWithText({}); } },
        { "a folder", [&](const juce::File& f) { f.createDirectory(); f.getChildFile("inside").replaceWithText("x"); } },
        { "a missing file", [](const juce::File&) {} },
    };

    int number = 0;
    for (const auto& c : cases)
    {
        // Each case has a path of its own, bad0 to bad8, so the folder does not meet a file from
        // an earlier case and the missing file is really missing.
        const auto file = projectsFolder().getChildFile("bad" + juce::String(number++) + ".kvh");
        c.make(file);
        const auto before = documentState();
        // The old count is also the index of the next message, which is how the new one is picked
        // out below.
        const int problemsBefore = frame->problems.size();
        EXPECT_FALSE(frame->readProjectFile(file)) << c.what;
        EXPECT_TRUE(documentState() == before) << c.what;
        EXPECT_EQ(frame->problems.size(), problemsBefore + 1) << c.what;
        EXPECT_TRUE(frame->problems[problemsBefore].startsWith("Project Not Opened: ")) << c.what;
    }
    // The setting still names the photo after one project write and nine refused reads, so none of
    // them may touch it.
    EXPECT_EQ(setting("ImagePath"), photo.getFullPathName());
}

TEST_F(ProjectReadWriteTest, ASetWithoutLayersOrOverTheLayerLimitStillGetsTheEffect)
{
    const auto set = streamSetOf(writeProject());
    for (const char* count : { "0", "100000" })
    {
        SxPropertySet changed(set);
        changed.setString("LayerCount", count);
        // Indexes 2 to 39 repeat layer 1, so the set holds 39 usable effects while its count
        // claims 100000. In the "0" case the entry for layer 1 stays in the set, but the count
        // says there is none.
        if (juce::String(count) != "0")
            for (int i = 2; i < 40; ++i)
            {
                changed.setString("ClassName" + juce::String(i), "TessarynEffect");
                changed.setString("EffectDictionary" + juce::String(i), changed.getValue("EffectDictionary1"));
            }
        const auto file = projectsFolder().getChildFile("layers.kvh");
        juce::String reason;
        ASSERT_TRUE(HostSettingsStream::writeToFile(changed, file, reason)) << reason;
        ASSERT_TRUE(frame->readProjectFile(file)) << count;
        // Both counts must end in the same stack of two layers that an ordinary project gives: the
        // photo's base layer and one effect.
        ASSERT_EQ(frame->getLayerStack()->getNumLayers(), 2) << count;
        EXPECT_NE(effect(), nullptr) << count;
        EXPECT_EQ(frame->getSourceImage()->width, 640) << count;
    }
}

TEST_F(ProjectReadWriteTest, WritesThatFailLeaveTheOldFileAndSayWhy)
{
    // A folder with something in it where the project should go.
    const auto folder = projectsFolder().getChildFile("taken.kvh");
    ASSERT_TRUE(folder.createDirectory());
    // The file inside makes the folder non-empty and shows afterwards whether the refused write
    // removed anything.
    ASSERT_TRUE(folder.getChildFile("keep.txt").replaceWithText("kept"));
    EXPECT_FALSE(frame->writeProjectFile(folder));
    EXPECT_TRUE(frame->getLastProjectFailure().contains("folder"));
    EXPECT_EQ(folder.getChildFile("keep.txt").loadFileAsString(), "kept");

    // A photo too large for the stored form: no project without its photo.
    const auto old = writeProject("old.kvh");
    const auto oldBytes = bytesOf(old);
    // The width is one past 32767, the largest signed 16-bit value. With 2 rows it has just 65,536
    // pixels, fewer than the 640 x 480 photo that was written a moment ago, so it is the side and
    // not the pixel count that is too large.
    projectFrame->getPhotoWorkflow().sourceImage.reset(new SxImageRgbaBytes(32768, 2));
    // Rules out that the write is refused merely because the image is invalid.
    ASSERT_TRUE(frame->getSourceImage()->isValid());
    EXPECT_FALSE(frame->writeProjectFile(old));
    EXPECT_TRUE(frame->getLastProjectFailure().contains("too large"));
    // Byte for byte the same: the refusal has to come before the existing project is touched, or
    // leave it as it was.
    EXPECT_EQ(bytesOf(old), oldBytes);
}
