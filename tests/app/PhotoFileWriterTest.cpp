/*
 * Checks that saving straight from a raster gives the same bytes as saving a full framework image
 * made from it. Each test fills a raster with uneven, partly transparent pixels, encodes a
 * toJuceImage copy for the expected bytes, then encodes the raster itself and compares the two
 * blocks. The first test saves real files through writePhotoFile, the second calls both write
 * overloads of the registry on memory streams. Both routes start from the same pixels and
 * properties, so a difference in the bytes comes from the route.
 */
#include "PhotoTestSupport.h"

#include "app/PhotoFileWriter.h"
#include "core/SxExifOrientation.h"
#include "core/SxImageBridges.h"
#include "core/SxImageFileFormat.h"
#include "core/SxImageFormatRegistry.h"

#include <gtest/gtest.h>

namespace
{
    // The save as it was before the writers read the raster in bands: a
    // full-size framework copy carrying the properties, written whole.
    juce::MemoryBlock writeThroughFrameworkCopy(const SxImageRgbaBytes& raster, const juce::NamedValueSet& properties,
                                                float resolutionX, float resolutionY, SxPhotoFileKind kind)
    {
        juce::Image framed = toJuceImage(raster);
        auto* framedProperties = framed.getProperties();
        // Assignment replaces the whole set, so the resolutions must be set after it or they would
        // be lost. An empty set is not assigned and leaves the image's own properties in place.
        if (! properties.isEmpty())
            *framedProperties = properties;
        framedProperties->set(SxImageProperty::resolutionX, resolutionX);
        framedProperties->set(SxImageProperty::resolutionY, resolutionY);
        // The test hands writePhotoFile the same properties with the thumbnail still inside, so
        // equal bytes show that the JPEG save drops it by itself.
        if (kind == SxPhotoFileKind::jpeg)
            dropExifThumbnailInProperties(*framedProperties);

        juce::MemoryOutputStream out;
        const bool written = SxImageFormatRegistry::getInstance().write(framed, out, kind == SxPhotoFileKind::png ? "PNG" : "JPEG");
        return written ? out.getMemoryBlock() : juce::MemoryBlock();
    }

    // Every alpha from clear to opaque, with colours that premultiply lossily.
    void fillSemiTransparent(SxImageRgbaBytes& raster)
    {
        for (int y = 0; y < raster.height; ++y)
            for (int x = 0; x < raster.width; ++x)
            {
                uint8_t* p = raster.getRow(y) + x * 4;
                const int i = y * raster.width + x;
                // Byte 0 is the alpha, with the colours in bytes 1 to 3, the order markAt reads.
                // Every fifth pixel is opaque and the others take i * 37 modulo 256: pixel 1 gets
                // 37, pixel 7 gets 259 - 256 = 3.
                p[0] = (uint8_t) (i % 5 == 0 ? 255 : (i * 37) % 256);
                p[1] = (uint8_t) ((x * 71 + y * 13) % 256);
                p[2] = (uint8_t) ((x * 19 + y * 97 + 5) % 256);
                p[3] = (uint8_t) ((i * 53 + 200) % 256);
            }
    }

    // An EXIF block with a thumbnail (dropped from JPEG saves) and a comment.
    juce::NamedValueSet photoProperties()
    {
        SxImageRgbaBytes tiny(4, 4);
        fillSemiTransparent(tiny);
        juce::MemoryOutputStream thumbnail;
        juce::Image tinyImage = toJuceImage(tiny);
        SxImageFormatRegistry::getInstance().write(tinyImage, thumbnail, "JPEG");
        const auto* bytes = static_cast<const uint8_t*>(thumbnail.getData());
        const auto payload = phototest::makeExifPayloadWithThumbnail({ bytes, bytes + thumbnail.getDataSize() });

        juce::NamedValueSet properties;
        // The count has to match the numbered code and data pairs below: 0 is the APP1 marker
        // (0xe1) with the EXIF block, 1 the comment marker (0xfe). Payloads are held as Base64
        // text.
        properties.set(SxImageProperty::markerCount, 2);
        properties.set(SxImageProperty::markerCodePrefix + juce::String(0), 0xe1);
        properties.set(SxImageProperty::markerDataPrefix + juce::String(0),
                       juce::MemoryBlock(payload.data(), payload.size()).toBase64Encoding());
        properties.set(SxImageProperty::markerCodePrefix + juce::String(1), 0xfe);
        properties.set(SxImageProperty::markerDataPrefix + juce::String(1),
                       juce::MemoryBlock("a comment", 9).toBase64Encoding());
        return properties;
    }

    struct BandedSaveCase
    {
        const char* name;
        int width;
        int height;
        bool withProperties;
    };
}

TEST(PhotoFileWriter, PngAndJpegFromTheRasterInBandsAreTheBytesOfTheWholeFrameworkCopy)
{
    const BandedSaveCase cases[] = {
        { "1x1", 1, 1, true },
        { "7x3", 7, 3, true },
        { "33x2", 33, 2, false },
        // More rows than one band, the last band short.
        { "5x37", 5, 37, true },
    };
    const SxPhotoFileKind kinds[] = { SxPhotoFileKind::png, SxPhotoFileKind::jpeg };

    juce::TemporaryFile folderName;
    const auto folder = folderName.getFile();
    ASSERT_TRUE(folder.createDirectory());
    for (const auto& c : cases)
        for (const auto kind : kinds)
        {
            SCOPED_TRACE(juce::String(c.name) + (kind == SxPhotoFileKind::png ? " png" : " jpeg"));
            SxImageRgbaBytes raster(c.width, c.height);
            fillSemiTransparent(raster);
            const auto properties = c.withProperties ? photoProperties() : juce::NamedValueSet();

            // The two resolutions differ, so a save that exchanged X and Y would not match.
            const auto expected = writeThroughFrameworkCopy(raster, properties, 300.0f, 150.0f, kind);
            // A failed reference write gives an empty block, which must not go on to be compared
            // as if it were a valid result.
            ASSERT_GT(expected.getSize(), 0u);

            const auto target = folder.getChildFile(juce::String(c.name) + (kind == SxPhotoFileKind::png ? ".png" : ".jpg"));
            juce::String failure;
            // The call names no file kind; the ending of the target is what tells PNG from JPEG.
            ASSERT_TRUE(writePhotoFile(raster, target, properties, 300.0f, 150.0f, failure)) << failure;
            juce::MemoryBlock written;
            ASSERT_TRUE(target.loadFileAsData(written));
            EXPECT_TRUE(written == expected) << written.getSize() << " bytes against " << expected.getSize();
        }
    folder.deleteRecursively();
}

TEST(PhotoFileWriter, TheRegistryWritesARasterLikeItsFrameworkImageForEveryWriter)
{
    SxImageRgbaBytes raster(9, 20);
    fillSemiTransparent(raster);
    juce::NamedValueSet properties;
    properties.set(SxImageProperty::resolutionX, 96);
    properties.set(SxImageProperty::resolutionY, 240);

    for (const char* formatName : { "PNG", "JPEG", "JRA" })
    {
        SCOPED_TRACE(formatName);
        juce::Image framed = toJuceImage(raster);
        *framed.getProperties() = properties;
        juce::MemoryOutputStream expected;
        ASSERT_TRUE(SxImageFormatRegistry::getInstance().write(framed, expected, formatName));

        juce::MemoryOutputStream written;
        // At this level the resolutions travel inside the properties, where writePhotoFile takes
        // them as arguments of their own.
        ASSERT_TRUE(SxImageFormatRegistry::getInstance().write(raster, properties, written, formatName));
        EXPECT_TRUE(written.getMemoryBlock() == expected.getMemoryBlock());
    }

    juce::MemoryOutputStream unused;
    // A raster without pixels and a format name the registry cannot write must both give false.
    EXPECT_FALSE(SxImageFormatRegistry::getInstance().write(SxImageRgbaBytes(), properties, unused, "PNG"));
    EXPECT_FALSE(SxImageFormatRegistry::getInstance().write(raster, properties, unused, "BMP"));
}
