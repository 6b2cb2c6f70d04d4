/*
 * Covers reading the orientation from EXIF data and setting it to 1 once the pixels have been
 * turned, so that a saved photo is not turned a second time. The lower-level tests work on raw
 * payloads; the others take the same data through JPEG files and through image properties, where
 * markers are kept as base64 text. Resetting must change nothing but the orientation, and must
 * leave data it cannot parse as it was.
 */
#include "ImageTestFixtures.h"

#include "core/SxExifOrientation.h"
#include "core/SxImageBridges.h"
#include "core/SxImageFileFormat.h"
#include "core/SxImageFormatRegistry.h"
#include "core/SxImageRgbaBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

using namespace ImageFixtures;

TEST(ImageExifOrientation, ResetSetsOnlyTheOrientationToOne)
{
    // Both byte orders are tried, because the changed byte sits at a different place in each.
    // Orientation 1 checks that a reset with nothing to do still succeeds.
    for (bool littleEndian : { true, false })
        for (int orientation : { 6, 3, 8, 2, 1 })
        {
            const auto original = makeExifPayload(orientation, littleEndian);
            ASSERT_EQ(readExifOrientationFromPayload(original.data(), original.size()), orientation);

            auto block = toBlock(original);
            EXPECT_TRUE(resetExifOrientation(block));
            const auto reset = fromBlock(block);
            EXPECT_EQ(readExifOrientationFromPayload(reset.data(), reset.size()), 1);

            ASSERT_EQ(reset.size(), original.size());
            // The values fit in one byte of the 16-bit field, so going from 6 to 1 changes exactly
            // one byte, and going from 1 to 1 changes none.
            int differing = 0;
            for (size_t i = 0; i < reset.size(); ++i)
                differing += reset[i] != original[i] ? 1 : 0;
            EXPECT_EQ(differing, orientation == 1 ? 0 : 1) << orientation << (littleEndian ? " II" : " MM");
        }
}

TEST(ImageExifOrientation, MalformedPayloadsAreLeftUntouched)
{
    // Each case below damages a copy of this valid payload in one place, so a refusal can be
    // traced to that damage.
    const auto good = makeExifPayload(6);

    // Bytes 0 to 5 are the Exif header, 6 and 7 the byte order, and 8 starts the number 42 that
    // marks a TIFF structure.
    auto withByte = [&good](size_t at, uint8_t value)
    {
        auto bytes = good;
        bytes[at] = value;
        return bytes;
    };
    // Writes the directory offset into bytes 10 to 13, low byte first. Offsets count from the byte
    // order mark at 6, so size - 7 points at payload byte size - 1, the last one.
    auto pointIfdAt = [&good](uint32_t offset)
    {
        auto bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[10 + (size_t) i] = (uint8_t) (offset >> (8 * i));
        return bytes;
    };

    struct Case { const char* what; Bytes bytes; };
    // The offset 0xfffffff0 lies near the 32-bit limit, where adding the size of an entry could
    // wrap round and look valid.
    const Case cases[] = {
        { "empty", {} },
        { "not EXIF", withByte(0, 'X') },
        { "unknown byte order", withByte(6, 'X') },
        { "wrong magic", withByte(8, 41) },
        { "IFD beyond the end", pointIfdAt(0xfffffff0u) },
        { "IFD at the last byte", pointIfdAt((uint32_t) good.size() - 7) },
        { "cut inside the entries", Bytes(good.begin(), good.begin() + 20) },
        { "header only", Bytes(good.begin(), good.begin() + 6) },
    };

    for (const auto& c : cases)
    {
        auto block = toBlock(c.bytes);
        EXPECT_FALSE(resetExifOrientation(block)) << c.what;
        EXPECT_EQ(fromBlock(block), c.bytes) << c.what;
    }
}

TEST(ImageExifOrientation, TurnedPhotoIsSavedUpright)
{
    // The open road: decode with properties, turn the pixels by the EXIF
    // orientation, reset the kept marker, save.
    JpegOptions options;
    options.markers = { { 0xe1, makeExifPayload(6) }, { 0xfe, { 'h', 'i' } } };
    const auto file = makeJpeg(40, 30, options, [](int x, int y, uint8_t* p)
    {
        p[0] = (x < 10 && y < 10) ? 255 : 0;
        p[1] = p[2] = 0;
    });

    const auto decoded = SxImageFormatRegistry::getInstance().loadFrom(file.data(), file.size());
    ASSERT_TRUE(decoded.isValid());
    // A reference to the decoded image's own properties, so the reset further down changes that
    // set.
    auto& properties = *decoded.getProperties();
    // A separate copy of the payload, decoded before the reset, which still holds orientation 6
    // for the comparison at the end.
    juce::MemoryBlock app1;
    ASSERT_TRUE(app1.fromBase64Encoding(properties["MarkerData1"].toString()));
    const int orientation = readExifOrientationFromPayload(app1.getData(), app1.getSize());
    ASSERT_EQ(orientation, 6);

    SxImageRgbaBytes raster(decoded);
    // Orientation 6 needs a clockwise quarter turn. The result is a new raster owned here, and 40
    // x 30 becomes 30 x 40.
    std::unique_ptr<SxImageRgbaBytes> turned(raster.rotated90());
    ASSERT_TRUE(turned != nullptr && turned->isValid());
    EXPECT_TRUE(resetExifOrientationInProperties(properties));

    // The raster carries pixels only, so the new image needs the properties copied over before it
    // is written.
    auto toSave = toJuceImage(*turned);
    ASSERT_EQ(toSave.getWidth(), 30);
    *toSave.getProperties() = properties;
    juce::MemoryOutputStream out;
    ASSERT_TRUE(SxImageFormatRegistry::getInstance().write(toSave, out, "JPEG"));

    // Reads the markers back from the written bytes, so the check does not depend on the decoder.
    // The list must stay alive while savedApp1 points into it.
    const auto saved = listJpegMarkers(fromBlock(out.getMemoryBlock()));
    const JpegMarker* savedApp1 = nullptr;
    for (const auto& marker : saved)
        if (marker.code == 0xe1)
            savedApp1 = &marker;
    ASSERT_NE(savedApp1, nullptr);
    EXPECT_EQ(readExifOrientationFromPayload(savedApp1->payload.data(), savedApp1->payload.size()), 1);

    // The expected marker is the original payload with only its orientation reset; everything else
    // must survive saving byte for byte.
    auto expected = fromBlock(app1);
    auto expectedBlock = toBlock(expected);
    ASSERT_TRUE(resetExifOrientation(expectedBlock));
    EXPECT_EQ(savedApp1->payload, fromBlock(expectedBlock));
    EXPECT_EQ(savedApp1->payload.size(), app1.getSize());
}

TEST(ImageExifOrientation, FilesWithoutExifReadAsZero)
{
    ScopedTestFolder folder;
    const auto text = folder.getFile("notes.jpg");
    ASSERT_TRUE(text.replaceWithText("not a photo"));
    // 0 covers every failure alike: not a JPEG, no such file, no EXIF, or EXIF that cannot be
    // parsed.
    EXPECT_EQ(readExifOrientation(text), 0);
    EXPECT_EQ(readExifOrientation(folder.getFile("missing.jpg")), 0);

    const auto plain = folder.getFile("plain.jpg");
    JpegOptions options;
    ASSERT_TRUE(writeFile(plain, makeJpeg(8, 8, options, [](int, int, uint8_t* p) { p[0] = 1; })));
    EXPECT_EQ(readExifOrientation(plain), 0);

    // An APP1 marker that claims to be EXIF but holds garbage.
    options.markers = { { 0xe1, { 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 1, 2, 3 } } };
    // After the byte order mark only three bytes are left, too few for the number 42 and the
    // directory offset.
    const auto broken = folder.getFile("broken.jpg");
    ASSERT_TRUE(writeFile(broken, makeJpeg(8, 8, options, [](int, int, uint8_t* p) { p[0] = 1; })));
    EXPECT_EQ(readExifOrientation(broken), 0);
}

TEST(ImageExifOrientation, MarkingUprightResetsOrDropsOnlyTurnedExifMarkers)
{
    // Orientation 6 as two values: readable, but not settable in place.
    auto twoValues = makeExifPayload(6);
    // The start of the orientation entry, low byte first: tag 0x0112, type 3 (16-bit value), count
    // 1.
    const uint8_t single[] = { 0x12, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00 };
    auto entry = std::search(twoValues.begin(), twoValues.end(), std::begin(single), std::end(single));
    ASSERT_NE(entry, twoValues.end());
    // Raises the count from 1 to 2.
    entry[4] = 2;
    ASSERT_EQ(readExifOrientationFromPayload(twoValues.data(), twoValues.size()), 6);

    const Bytes xmp { 'h', 't', 't', 'p', ':', '/', '/', 'n', 's', 0 };
    // All four are stored under code 0xe1, which EXIF shares with other data such as xmp here, so
    // only the payload can tell them apart.
    const Bytes markers[] = { twoValues, xmp, makeExifPayload(8), makeExifPayload(1) };
    juce::NamedValueSet properties;
    properties.set(SxImageProperty::markerCount, (int) std::size(markers));
    for (int i = 0; i < (int) std::size(markers); ++i)
    {
        properties.set(SxImageProperty::markerCodePrefix + juce::String(i), 0xe1);
        properties.set(SxImageProperty::markerDataPrefix + juce::String(i), toBlock(markers[i]).toBase64Encoding());
    }

    // Expected: marker 0 is dropped because it cannot be reset, 1 is left alone as it is not EXIF,
    // 2 is reset, and 3 is already upright.
    markExifUprightInProperties(properties);

    // Looks the property up on each call, so it shows the state after the change above.
    auto payloadOf = [&](int i)
    {
        juce::MemoryBlock block;
        block.fromBase64Encoding(properties[juce::Identifier(SxImageProperty::markerDataPrefix + juce::String(i))].toString());
        return fromBlock(block);
    };
    // Code and data must go together. The later markers keep their numbers, as the lookups of 1, 2
    // and 3 show.
    EXPECT_FALSE(properties.contains(SxImageProperty::markerCodePrefix + juce::String(0)));
    EXPECT_FALSE(properties.contains(SxImageProperty::markerDataPrefix + juce::String(0)));
    EXPECT_EQ(payloadOf(1), xmp);
    const auto reset = payloadOf(2);
    EXPECT_EQ(readExifOrientationFromPayload(reset.data(), reset.size()), 1);
    EXPECT_EQ(payloadOf(3), makeExifPayload(1));
}
