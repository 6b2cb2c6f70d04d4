/*
 * Checks the preset container's writer and readers, on files they produce and on bytes altered by
 * hand. The fixture gives each test its own temporary folder; writeSample puts a real container
 * there, and writeBytes puts a changed copy beside it for the same readers. The byte positions
 * come from the VER3 layout: a 4-byte tag, the thumbnail's offset, its length, the settings stream
 * from byte 12, then the JPEG. Images are reference counted, so Raster holds the references that
 * the tests create or are handed. The project reader, which also takes XML followed by a photo,
 * comes last.
 */
#include "app/PresetContainerFile.h"
#include "app/PresetFileV3.h"

#include "core/SxImageBridges.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxImageStorage.h"
#include "core/SxJpegImageFormat.h"
#include "layers/effect/PresetResourceV2.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    // A raster with one reference, released at the end of the scope.
    struct Raster
    {
        // Takes over a reference the caller already holds, without adding one. A null pointer is
        // accepted, which is why the destructor tests for it.
        explicit Raster(SxImageRgbaBytes* r) : image(r) {}
        Raster(int w, int h) : image(new SxImageRgbaBytes(w, h)) {}
        ~Raster()
        {
            if (image != nullptr)
                image->release();
        }
        // A copy would release the same single reference a second time.
        Raster(const Raster&) = delete;
        Raster& operator=(const Raster&) = delete;
        SxImageRgbaBytes* operator->() const { return image; }
        SxImageRgbaBytes& operator*() const { return *image; }
        SxImageRgbaBytes* image;
    };

    // Packed as the raster reads it: alpha in bits 0-7, then red, green, blue.
    constexpr uint32_t packed(int r, int g, int b, int a = 255)
    {
        // For example, packed(10, 200, 30) is 0x1EC80AFF: alpha FF lowest, then 0A, C8 and 1E.
        // Arguments must lie in 0-255, since a larger value would spill into the next channel.
        return (uint32_t) a | ((uint32_t) r << 8) | ((uint32_t) g << 16) | ((uint32_t) b << 24);
    }

    struct Rgb
    {
        int r, g, b;
    };

    // Drops bytes[0], the alpha, so tests that care about opacity read the bytes themselves.
    Rgb colourAt(const SxImageRgbaBytes& image, int x, int y)
    {
        uint8_t bytes[4];
        image.getPixelBytes(bytes, x, y);
        return { bytes[1], bytes[2], bytes[3] };
    }

    // The tolerance is inclusive and applies to each channel on its own; 0 asks for an exact
    // match.
    bool isNear(Rgb c, Rgb expected, int tolerance = 2)
    {
        return std::abs(c.r - expected.r) <= tolerance && std::abs(c.g - expected.g) <= tolerance
               && std::abs(c.b - expected.b) <= tolerance;
    }

    // Makes no bounds check: four bytes must exist from the offset on. In a VER3 header, offset 4
    // holds the thumbnail's position and offset 8 its length.
    int32_t littleEndianIntAt(const juce::MemoryBlock& bytes, size_t offset)
    {
        return (int32_t) juce::ByteOrder::littleEndianInt(static_cast<const char*>(bytes.getData()) + offset);
    }

    // The name goes in last on purpose: the cut test removes the end of the stream and expects the
    // two pairs before it to survive. Its non-ASCII characters make the byte length differ from
    // the character count.
    SxPropertySet sampleSettings()
    {
        SxPropertySet set;
        set.setString("preSharpen", "0.3");
        set.setString("strokeLength", "0.125");
        set.setString("Name", juce::String::fromUTF8(u8"Ärger – 線"));
        return set;
    }

    class PresetContainerFileTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // createTempFile only picks an unused name, so the folder still has to be made.
            folder = juce::File::createTempFile("containers");
            ASSERT_TRUE(folder.createDirectory());
        }
        void TearDown() override { folder.deleteRecursively(); }

        juce::File writeBytes(const juce::String& name, const juce::MemoryBlock& bytes)
        {
            auto file = folder.getChildFile(name);
            // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function
            // that returns a value.
            EXPECT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize()));
            return file;
        }

        juce::File writeSample(const juce::String& name, const SxPropertySet& set)
        {
            Raster picture(64, 48);
            picture->fill(packed(10, 200, 30));
            auto file = folder.getChildFile(name);
            EXPECT_TRUE(writeContainerFile(file, set, picture.image));
            return file;
        }

        juce::File folder;
    };
}

TEST_F(PresetContainerFileTest, WrittenFileHasTheVer3LayoutAndReadsBack)
{
    auto settings = sampleSettings();
    const auto file = writeSample("Sketch.pre", settings);

    juce::MemoryBlock bytes;
    ASSERT_TRUE(file.loadFileAsData(bytes));
    ASSERT_GT(bytes.getSize(), 16u);
    EXPECT_EQ(0, std::memcmp(bytes.getData(), "VER3", 4));

    const auto streamLength = (int32_t) settings.toMemoryBlock().getSize();
    const int32_t thumbnailOffset = littleEndianIntAt(bytes, 4), thumbnailLength = littleEndianIntAt(bytes, 8);
    // 12 is the tag plus the two 4-byte numbers, so the stream starts right behind the header and
    // the JPEG right behind the stream. The next check shows that nothing trails the JPEG.
    EXPECT_EQ(12 + streamLength, thumbnailOffset);
    EXPECT_EQ((int64_t) bytes.getSize(), (int64_t) thumbnailOffset + thumbnailLength);

    // The stream reads straight from the block without a copy, so bytes has to outlive it.
    juce::MemoryInputStream jpegPart(static_cast<const char*>(bytes.getData()) + thumbnailOffset,
                                     (size_t) thumbnailLength, false);
    SxJpegImageFormat jpeg;
    juce::String reason;
    const auto picture = jpeg.decodeImageWithReason(jpegPart, reason);
    ASSERT_TRUE(picture.isValid()) << reason;
    // The source was 64 x 48: the thumbnail is a 400 x 400 square whatever the picture's size.
    EXPECT_EQ(400, picture.getWidth());
    EXPECT_EQ(400, picture.getHeight());

    SxPropertySet read;
    juce::String text;
    ASSERT_EQ(ContainerContents::settings, readContainerSettings(file, read, text));
    // Equal counts together with equal values for the written keys rule out extra entries as well
    // as lost ones.
    EXPECT_EQ(settings.getAllProperties().size(), read.getAllProperties().size());
    for (const auto& key : settings.getAllProperties().getAllKeys())
        EXPECT_EQ(settings.getValue(key), read.getValue(key)) << key;
    EXPECT_TRUE(text.isEmpty());
}

TEST_F(PresetContainerFileTest, EmptySetGivesOffsetSixteenAndAppliesNothing)
{
    const auto file = writeSample("Empty.pre", {});
    juce::MemoryBlock bytes;
    ASSERT_TRUE(file.loadFileAsData(bytes));
    // 12 bytes of header plus the stream's 4-byte pair count, which is written even when it is
    // zero.
    EXPECT_EQ(16, littleEndianIntAt(bytes, 4));

    SxPropertySet read;
    juce::String text;
    // A well-formed container without pairs reports nothing rather than settings, yet its
    // thumbnail can still be read.
    EXPECT_EQ(ContainerContents::nothing, readContainerSettings(file, read, text));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_TRUE(readContainerThumbnail(file).isValid());
}

TEST_F(PresetContainerFileTest, ThumbnailCoversTheSquareCentred)
{
    // Bands across the long side: only the middle band may show.
    struct Case
    {
        int width, height;
        bool bandsAcrossColumns;
    };
    for (const auto c : { Case { 1600, 900, true }, Case { 900, 1600, false } })
    {
        Raster source(c.width, c.height);
        const int longSide = c.bandsAcrossColumns ? c.width : c.height;
        // Guards the table: the flag must name the long side, or the bands below would run the
        // wrong way.
        ASSERT_EQ(1600, longSide);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
            {
                const int along = c.bandsAcrossColumns ? x : y;
                // The band edges follow from the crop. To cover a square, 1600 x 900 keeps the
                // middle 900 of its long side, and (1600 - 900) / 2 = 350, so 350 to 1249 stays:
                // exactly the green band.
                const auto colour = along < 350 ? packed(255, 0, 0) : along < 1250 ? packed(0, 255, 0) : packed(0, 0, 255);
                source->setPixel(colour, x, y);
            }

        Raster thumbnail(makeContainerThumbnail(source.image));
        ASSERT_NE(nullptr, thumbnail.image);
        ASSERT_EQ(400, thumbnail->width);
        ASSERT_EQ(400, thumbnail->height);
        // The outermost line on each side may mix with its neighbour band.
        for (int along = 1; along < 399; ++along)
            for (int across : { 0, 200, 399 })
            {
                const int x = c.bandsAcrossColumns ? along : across;
                const int y = c.bandsAcrossColumns ? across : along;
                const auto colour = colourAt(*thumbnail, x, y);
                // A fatal check, so a wrong crop stops at the first bad pixel instead of reporting
                // up to 1194 of them.
                ASSERT_TRUE(isNear(colour, { 0, 255, 0 }))
                    << c.width << "x" << c.height << " at " << x << "," << y << ": " << colour.r << " " << colour.g
                    << " " << colour.b;
            }
    }
}

TEST_F(PresetContainerFileTest, ThumbnailIsOpaqueGreyUnderTransparencyAndBlackForAnEmptyImage)
{
    Raster clear(300, 200);
    // Fully transparent, but with a strong red underneath: any trace of it in the thumbnail would
    // break the exact grey expected below.
    clear->fill(packed(200, 10, 10, 0));
    Raster fromClear(makeContainerThumbnail(clear.image));
    ASSERT_NE(nullptr, fromClear.image);
    uint8_t bytes[4];
    for (auto [x, y] : { std::pair { 0, 0 }, { 200, 200 }, { 399, 399 } })
    {
        fromClear->getPixelBytes(bytes, x, y);
        EXPECT_EQ(255, bytes[0]);
        EXPECT_TRUE(isNear(colourAt(*fromClear, x, y), { 127, 127, 127 }, 0));
    }

    // Nothing to draw: the black backing stays, opaque.
    Raster empty(new SxImageRgbaBytes());
    // The cast gives both list elements one type. An image without pixels and no image at all must
    // give the same result.
    for (auto* image : { empty.image, (SxImageRgbaBytes*) nullptr })
    {
        Raster thumbnail(makeContainerThumbnail(image));
        ASSERT_NE(nullptr, thumbnail.image);
        thumbnail->getPixelBytes(bytes, 123, 321);
        EXPECT_EQ(255, bytes[0]);
        EXPECT_TRUE(isNear(colourAt(*thumbnail, 123, 321), { 0, 0, 0 }, 0));
    }
}

TEST_F(PresetContainerFileTest, ReadersOfEveryForm)
{
    const auto settings = sampleSettings();
    juce::MemoryBlock ver3;
    ASSERT_TRUE(writeSample("source.pre", settings).loadFileAsData(ver3));
    const int32_t thumbnailOffset = littleEndianIntAt(ver3, 4);
    // The stream fills the gap between the 12-byte header and the thumbnail, so its length can be
    // taken back from the offset.
    const auto streamLength = (size_t) thumbnailOffset - 12;

    // Header and settings stay intact while the JPEG bytes are overwritten, its start marker
    // included, so just the picture may be lost.
    juce::MemoryBlock damagedJpeg(ver3);
    for (size_t i = (size_t) thumbnailOffset; i < damagedJpeg.getSize(); ++i)
        damagedJpeg[i] = (char) 0x5a;

    juce::MemoryBlock offsetPastEnd(ver3);
    // Only the offset field at byte 4 changes, to 100 bytes beyond the file. The settings must
    // still be read in full, so they may not depend on that field.
    const auto pastEnd = juce::ByteOrder::swapIfBigEndian((juce::uint32) ver3.getSize() + 100);
    offsetPastEnd.copyFrom(&pastEnd, 4, 4);

    // Cut inside the third pair (the UTF-8 name): the first two remain.
    juce::MemoryBlock cut(ver3.getData(), 12 + streamLength - 3);

    // Neither the XML text nor the VER2 form carries a thumbnail, hence the false picture column
    // for both in the table.
    const auto xmlText = settings.toPlistXml()->toString();
    const auto ver2 = PresetResourceV2::write(settings);

    struct Case
    {
        const char* name;
        juce::MemoryBlock bytes;
        ContainerContents contents;
        int entries;
        bool picture;
    };
    // Only the zero-length file counts as nothing. Two bytes, too short for a tag, and plain words
    // are both handed back as text, which leaves the property set empty.
    const Case cases[] = {
        { "ver3", ver3, ContainerContents::settings, 3, true },
        { "ver2", ver2, ContainerContents::settings, 3, false },
        { "xml", juce::MemoryBlock(xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8()), ContainerContents::settings, 3,
          false },
        { "damaged jpeg", damagedJpeg, ContainerContents::settings, 3, false },
        { "offset past end", offsetPastEnd, ContainerContents::settings, 3, false },
        { "cut in stream", cut, ContainerContents::settings, 2, false },
        { "empty", {}, ContainerContents::nothing, 0, false },
        { "short", juce::MemoryBlock("VE", 2), ContainerContents::text, 0, false },
        { "text", juce::MemoryBlock("not a preset\n", 13), ContainerContents::text, 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto file = writeBytes(juce::String(c.name) + ".pre", c.bytes);
        SxPropertySet read;
        juce::String text;
        EXPECT_EQ(c.contents, readContainerSettings(file, read, text));
        EXPECT_EQ(c.entries, read.getAllProperties().size());
        EXPECT_EQ(c.contents == ContainerContents::text, text.isNotEmpty());
        // The cut file keeps its first two pairs, so these values are checked there too.
        if (c.entries >= 2)
        {
            EXPECT_EQ(juce::String("0.3"), read.getValue("preSharpen"));
            EXPECT_EQ(juce::String("0.125"), read.getValue("strokeLength"));
        }
        EXPECT_EQ(c.picture, readContainerThumbnail(file).isValid());

        // The byte form reads the same settings (it has no text road).
        SxPropertySet fromBytes;
        EXPECT_EQ(c.contents == ContainerContents::settings,
                  readContainerSettings(c.bytes.getData(), c.bytes.getSize(), fromBytes));
    }

    SxPropertySet read;
    juce::String text;
    // A missing file reads like an empty one: no settings, no text, no error of its own.
    EXPECT_EQ(ContainerContents::nothing, readContainerSettings(folder.getChildFile("missing.pre"), read, text));
    EXPECT_FALSE(readContainerThumbnail(folder.getChildFile("missing.pre")).isValid());
}

TEST_F(PresetContainerFileTest, HostileCountsAndHeadersGiveNothingWithoutGiantAllocations)
{
    // A pair count far beyond the bytes that follow.
    juce::MemoryOutputStream hugeCount;
    hugeCount.write("VER2", 4);
    hugeCount.writeInt(0x7fffffff);
    // The length is given because the zero bytes end each string: 3 + 1 + 5 + 1 = 10. The reader
    // has to stop where the data stops, after one pair, and not trust a count of 2147483647.
    hugeCount.write("key\0value\0", 10);
    SxPropertySet set;
    EXPECT_TRUE(readContainerSettings(hugeCount.getData(), hugeCount.getDataSize(), set));
    EXPECT_EQ(juce::String("value"), set.getValue("key"));

    juce::MemoryOutputStream negativeCount;
    negativeCount.write("VER3", 4);
    negativeCount.writeInt(16);
    negativeCount.writeInt(0);
    // The offset of 16 and the length of 0 are plausible, so it is the pair count alone that has
    // to be turned down.
    negativeCount.writeInt(-5);
    SxPropertySet none;
    EXPECT_FALSE(readContainerSettings(negativeCount.getData(), negativeCount.getDataSize(), none));

    // A JPEG whose frame header claims 65000 x 65000 pixels.
    const auto file = writeSample("huge.pre", sampleSettings());
    juce::MemoryBlock bytes;
    ASSERT_TRUE(file.loadFileAsData(bytes));
    auto* data = static_cast<uint8_t*>(bytes.getData());
    bool patched = false;
    // Starts at the JPEG so that settings bytes cannot match, and stops early enough for data[i +
    // 8]. FF C0 and FF C2 begin the frame headers of baseline and progressive JPEGs.
    for (size_t i = (size_t) littleEndianIntAt(bytes, 4); i + 8 < bytes.getSize(); ++i)
        if (data[i] == 0xff && (data[i + 1] == 0xc0 || data[i + 1] == 0xc2))
        {
            // Behind the marker come two length bytes and one for precision, so height sits at i +
            // 5 and width at i + 7, high byte first: 0xFDE8 is 65000.
            data[i + 5] = 0xfd;
            data[i + 6] = 0xe8;
            data[i + 7] = 0xfd;
            data[i + 8] = 0xe8;
            patched = true;
            break;
        }
    // Without a frame header found, the file would be unchanged and the next check would fail for
    // a misleading reason.
    ASSERT_TRUE(patched);
    const auto patchedFile = writeBytes("patched.pre", bytes);
    EXPECT_FALSE(readContainerThumbnail(patchedFile).isValid());
    SxPropertySet stillRead;
    juce::String text;
    EXPECT_EQ(ContainerContents::settings, readContainerSettings(patchedFile, stillRead, text));
}

TEST_F(PresetContainerFileTest, FailedWriteLeavesTheTargetAsItWas)
{
    // A folder at the target (with content, so that even root cannot replace
    // it by a rename) is never deleted.
    const auto target = folder.getChildFile("Sketch.pre");
    ASSERT_TRUE(target.createDirectory());
    ASSERT_TRUE(target.getChildFile("keep.txt").replaceWithText("keep"));
    // The picture may be null. The refusal has to come from the target alone.
    EXPECT_FALSE(writeContainerFile(target, sampleSettings(), nullptr));
    EXPECT_TRUE(target.getChildFile("keep.txt").existsAsFile());

    // An old file is replaced only by a complete new one.
    const auto old = writeSample("Old.pre", sampleSettings());
    SxPropertySet other;
    other.setString("contrast", "0.9");
    Raster picture(20, 10);
    picture->fill(packed(1, 2, 3));
    ASSERT_TRUE(writeContainerFile(old, other, picture.image));
    SxPropertySet read;
    juce::String text;
    ASSERT_EQ(ContainerContents::settings, readContainerSettings(old, read, text));
    EXPECT_EQ(1, read.getAllProperties().size());
    // The pattern ends in a wildcard so that a temporary file left beside the target under a
    // longer name would be counted too.
    EXPECT_EQ(1, folder.getNumberOfChildFiles(juce::File::findFiles, "Old.pre*"));

    // Parent folders are made.
    EXPECT_TRUE(writeContainerFile(folder.getChildFile("a").getChildFile("b").getChildFile("c.pre"), other, nullptr));
}

TEST_F(PresetContainerFileTest, ProjectRuleReadsXmlAndPhotoOrTheTaggedForms)
{
    Raster photo(64, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            photo->setPixel(packed(x * 3, y * 5, (x + y) & 255, 255 - x), x, y);

    const auto settings = sampleSettings();
    const auto xml = settings.toPlistXml()->toString();

    juce::MemoryOutputStream project;
    // These four bytes match neither VER2 nor VER3, so the reader takes the other form: a number,
    // XML closed by a zero byte, then the image block.
    project.writeInt(12345);
    project.write(xml.toRawUTF8(), xml.getNumBytesAsUTF8());
    project.writeByte(0);
    ASSERT_TRUE(writeImageBlockToStream(*photo, project));

    {
        juce::MemoryInputStream input(project.getData(), project.getDataSize(), false);
        SxPropertySet set;
        SxImageRgbaBytes* read = nullptr;
        ASSERT_TRUE(readProjectContainer(input, set, read));
        // Adopted before the checks that can leave the test early, so the reference is released on
        // those paths too.
        Raster readPhoto(read);
        EXPECT_EQ(settings.getValue("Name"), set.getValue("Name"));
        EXPECT_EQ(3, set.getAllProperties().size());
        ASSERT_NE(nullptr, read);
        ASSERT_EQ(64, read->width);
        ASSERT_EQ(48, read->height);
        // Compares 12288 bytes, alpha included; the photo's alpha runs from 255 down to 192, so a
        // reader that forced it opaque would be noticed.
        EXPECT_EQ(0, std::memcmp(photo->getPixels(), read->getPixels(), 64 * 48 * 4));
    }

    {
        // Broken XML: nothing more is read.
        juce::MemoryBlock broken(project.getData(), project.getDataSize());
        // Byte 4 is the first character of the XML, just behind the number.
        static_cast<char*>(broken.getData())[4] = '#';
        juce::MemoryInputStream input(broken, false);
        SxPropertySet set;
        SxImageRgbaBytes* read = nullptr;
        EXPECT_FALSE(readProjectContainer(input, set, read));
        EXPECT_EQ(nullptr, read);
        EXPECT_EQ(0, set.getAllProperties().size());
    }

    juce::MemoryBlock ver3;
    ASSERT_TRUE(writeSample("project.kvh", settings).loadFileAsData(ver3));
    for (const auto& tagged : { ver3, PresetResourceV2::write(settings) })
    {
        juce::MemoryInputStream input(tagged, false);
        SxPropertySet set;
        SxImageRgbaBytes* read = nullptr;
        EXPECT_TRUE(readProjectContainer(input, set, read));
        // A tagged file yields settings but no photo: the VER3 thumbnail is not passed off as one.
        EXPECT_EQ(nullptr, read);
        EXPECT_EQ(3, set.getAllProperties().size());
    }
}
