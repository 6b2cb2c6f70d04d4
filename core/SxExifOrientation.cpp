/*
 * Reads the orientation stored in EXIF data, rewrites it inside raw APP1 payloads, and turns
 * decoded pixels to match. Reading goes through libexif, but only after the local TIFF reader has
 * found the first directory whole; editing patches bytes in place and keeps the payload's size.
 * The property functions decode each kept payload from text, edit the copy and store it back when
 * it changed. A caller that applies turnUpright to the pixels can use markExifUprightInProperties
 * so that the metadata does not ask for the turn again.
 */
#include "SxExifOrientation.h"

#include "SxImageFileFormat.h"
#include "SxUntrustedText.h"

#include <libexif/exif-data.h>
#include <libexif/exif-loader.h>

#include <cstring>

namespace
{
    constexpr uint16_t orientationTag = 0x0112;
    constexpr uint16_t shortType = 3;
    constexpr size_t exifHeaderSize = 6; // "Exif\0\0"
    constexpr int app1Marker = 0xe1;

    // Consumes the caller's reference to data. The entry belongs to data, so its value is read
    // before the unref; a missing tag or a value outside 1..8 gives 0.
    int orientationOf(ExifData* data)
    {
        if (data == nullptr)
            return 0;

        int value = 0;
        if (auto* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION))
            if (entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 && entry->data != nullptr
                && entry->size >= 2)
                value = exif_get_short(entry->data, exif_data_get_byte_order(data));

        exif_data_unref(data);
        return (value >= 1 && value <= 8) ? value : 0;
    }

    // A view into a payload it does not own, valid while that block is neither resized nor freed.
    // Offsets count from the TIFF header, and reads and writes are unchecked, so has must cover
    // them first.
    struct TiffReader
    {
        uint8_t* base;
        size_t size;
        bool littleEndian;

        bool has(size_t offset, size_t count) const noexcept
        {
            // Subtracting avoids the wrap that offset + count could suffer with a huge offset.
            // With size 100, offset 98 and count 4, only 2 bytes remain and the answer is false.
            return offset <= size && count <= size - offset;
        }

        uint16_t read16(size_t offset) const noexcept
        {
            // The bytes 12 01 read as 0x0112 in little-endian order and as 0x1201 in big-endian
            // order.
            return littleEndian ? (uint16_t) (base[offset] | (base[offset + 1] << 8))
                                : (uint16_t) ((base[offset] << 8) | base[offset + 1]);
        }

        uint32_t read32(size_t offset) const noexcept
        {
            const uint32_t a = base[offset], b = base[offset + 1], c = base[offset + 2], d = base[offset + 3];
            return littleEndian ? (a | (b << 8) | (c << 16) | (d << 24)) : ((a << 24) | (b << 16) | (c << 8) | d);
        }

        void write16(size_t offset, uint16_t value) noexcept
        {
            base[offset + (littleEndian ? 0 : 1)] = (uint8_t) (value & 0xff);
            base[offset + (littleEndian ? 1 : 0)] = (uint8_t) (value >> 8);
        }

        void write32(size_t offset, uint32_t value) noexcept
        {
            write16(offset + (littleEndian ? 0 : 2), (uint16_t) (value & 0xffff));
            write16(offset + (littleEndian ? 2 : 0), (uint16_t) (value >> 16));
        }
    };

    // The TIFF structure of an APP1 EXIF payload; false when it is none.
    bool readTiffHeader(juce::MemoryBlock& app1Payload, TiffReader& tiff)
    {
        auto* bytes = static_cast<uint8_t*>(app1Payload.getData());
        const size_t size = app1Payload.getSize();
        // The 8 further bytes are the TIFF header: byte order, the number 42 and the first
        // directory's offset. Later reads at 2 and 4 therefore need no check of their own.
        if (size < exifHeaderSize + 8 || std::memcmp(bytes, "Exif\0\0", exifHeaderSize) != 0)
            return false;

        tiff = { bytes + exifHeaderSize, size - exifHeaderSize, true };
        if (tiff.base[0] == 'I' && tiff.base[1] == 'I')
            tiff.littleEndian = true;
        else if (tiff.base[0] == 'M' && tiff.base[1] == 'M')
            tiff.littleEndian = false;
        else
            return false;
        return tiff.read16(2) == 42;
    }

    // The TIFF structure and the offset of its first IFD, whose entry count
    // is in reach; false when the payload has none.
    bool openFirstIfd(juce::MemoryBlock& app1Payload, TiffReader& tiff, size_t& ifdOffset)
    {
        if (! readTiffHeader(app1Payload, tiff))
            return false;
        ifdOffset = tiff.read32(4);
        return tiff.has(ifdOffset, 2);
    }
}

int readExifOrientation(const juce::File& file)
{
    if (! file.existsAsFile())
        return 0;

    ExifLoader* loader = exif_loader_new();
    if (loader == nullptr)
        return 0;

    exif_loader_write_file(loader, file.getFullPathName().toRawUTF8());
    const unsigned char* bytes = nullptr;
    unsigned int size = 0;
    exif_loader_get_buf(loader, &bytes, &size);
    // The buffer belongs to the loader and must be examined before the unref; the ExifData is a
    // separate object that outlives it. An empty buffer fails the check and ends as orientation 0.
    ExifData* data = isIntactExifPayload(bytes, size) ? exif_loader_get_data(loader) : nullptr;
    exif_loader_unref(loader);
    return orientationOf(data);
}

bool isIntactExifPayload(const void* data, size_t size)
{
    // A JPEG segment's length field has 16 bits, so no real payload is larger.
    if (data == nullptr || size > 0xffff)
        return false;
    juce::MemoryBlock payload(data, size);
    TiffReader tiff {};
    size_t ifdOffset = 0;
    if (! openFirstIfd(payload, tiff, ifdOffset))
        return false;
    // Each entry takes 12 bytes after the 2-byte count: a directory at 8 with 3 entries needs 36
    // bytes from offset 10, so at least 46 bytes in all. Values stored elsewhere by offset are not
    // examined.
    return tiff.has(ifdOffset + 2, (size_t) tiff.read16(ifdOffset) * 12);
}

int readExifOrientationFromPayload(const void* data, size_t size)
{
    if (! isIntactExifPayload(data, size))
        return 0;
    return orientationOf(exif_data_new_from_data(static_cast<const unsigned char*>(data), (unsigned int) size));
}

bool resetExifOrientation(juce::MemoryBlock& app1Payload)
{
    TiffReader tiff {};
    size_t ifdOffset = 0;
    if (! openFirstIfd(app1Payload, tiff, ifdOffset))
        return false;

    const size_t entryCount = tiff.read16(ifdOffset);
    for (size_t i = 0; i < entryCount; ++i)
    {
        const size_t entry = ifdOffset + 2 + i * 12;
        // openFirstIfd vouches only for the entry count, so each entry is checked as it is reached
        // and a cut-off directory ends the search.
        if (! tiff.has(entry, 12))
            return false;

        if (tiff.read16(entry) != orientationTag)
            continue;

        // The value of a single SHORT sits in the first two bytes of the
        // entry's value field.
        if (tiff.read16(entry + 2) != shortType || tiff.read32(entry + 4) != 1)
            return false;

        // 1 means already upright. An entry that held 1 before is rewritten too and still reported
        // as true.
        tiff.write16(entry + 8, 1);
        return true;
    }

    return false;
}

bool dropExifThumbnail(juce::MemoryBlock& app1Payload)
{
    TiffReader tiff {};
    size_t ifdOffset = 0;
    if (! openFirstIfd(app1Payload, tiff, ifdOffset))
        return false;
    // The link to the next directory follows the last entry: a directory at 8 with 3 entries has
    // it at 8 + 2 + 36 = 46. A zero link means there is nothing to drop, so the payload counts as
    // unchanged.
    const size_t nextIfdLink = ifdOffset + 2 + (size_t) tiff.read16(ifdOffset) * 12;
    if (! tiff.has(nextIfdLink, 4) || tiff.read32(nextIfdLink) == 0)
        return false;

    // IFD1 is only reached through this link; its bytes stay unreferenced.
    tiff.write32(nextIfdLink, 0);
    return true;
}

namespace
{
    // Calls visit(codeKey, dataKey, payload) for every kept APP1 payload
    // among a decoded image's properties.
    template <typename Visit>
    void forEachApp1Payload(const juce::NamedValueSet& properties, Visit&& visit)
    {
        const int count = properties.getWithDefault(SxImageProperty::markerCount, 0);
        // The count is itself a stored property, so the size of the set also bounds the loop and
        // an inflated count cannot keep it running.
        for (int i = 0; i < count && i < properties.size(); ++i)
        {
            const auto codeKey = SxImageProperty::markerCodePrefix + juce::String(i);
            const auto dataKey = SxImageProperty::markerDataPrefix + juce::String(i);
            if ((int) properties.getWithDefault(codeKey, 0) != app1Marker)
                continue;

            juce::MemoryBlock payload;
            if (SxUntrustedText::readMemoryBlock(properties.getWithDefault(dataKey, juce::String()).toString(), payload))
                visit(codeKey, dataKey, payload);
        }
    }

    // Applies edit to every kept APP1 payload; true when one changed.
    bool editApp1Payloads(juce::NamedValueSet& properties, bool (*edit)(juce::MemoryBlock&))
    {
        bool changed = false;
        forEachApp1Payload(properties, [&](const juce::String&, const juce::String& dataKey, juce::MemoryBlock& payload)
        {
            if (edit(payload))
            {
                // The visitor gets a decoded copy, so an edit is lost unless stored back.
                // Replacing an existing key's value leaves the set's size, which bounds the walk,
                // as it was.
                properties.set(dataKey, payload.toBase64Encoding());
                changed = true;
            }
        });
        return changed;
    }
}

bool resetExifOrientationInProperties(juce::NamedValueSet& properties)
{
    return editApp1Payloads(properties, &resetExifOrientation);
}

bool dropExifThumbnailInProperties(juce::NamedValueSet& properties)
{
    return editApp1Payloads(properties, &dropExifThumbnail);
}

void markExifUprightInProperties(juce::NamedValueSet& properties)
{
    resetExifOrientationInProperties(properties);

    // Keys are gathered first and removed after the walk, because removing during it would shrink
    // the set that bounds the loop and could skip later markers.
    juce::StringArray stillTurned;
    forEachApp1Payload(properties, [&](const juce::String& codeKey, const juce::String& dataKey,
                                       const juce::MemoryBlock& payload)
    {
        // Catches payloads the reset refuses but libexif still reads, such as an orientation entry
        // holding two SHORTs. Such a marker is dropped whole.
        if (isAppliedOrientation(readExifOrientationFromPayload(payload.getData(), payload.getSize())))
            stillTurned.addArray({ codeKey, dataKey });
    });
    // The writer skips a marker without a code and data.
    for (const auto& key : stillTurned)
        properties.remove(key);
}

bool isAppliedOrientation(int orientation) noexcept
{
    // Leaves out 0 (no orientation) and topLeft, which is already upright.
    return orientation >= (int) SxStoredOrientation::topRight && orientation <= (int) SxStoredOrientation::leftBottom;
}

bool swapsWidthAndHeight(int orientation) noexcept
{
    // These are the orientations that uprightStepsFor gives one or three quarter turns.
    return orientation >= (int) SxStoredOrientation::leftTop && orientation <= (int) SxStoredOrientation::leftBottom;
}

namespace
{
    // What turns stored pixels into the picture shown: clockwise quarter
    // turns first, then the mirrors.
    struct UprightSteps
    {
        int quarterTurns = 0;
        bool mirrorAcross = false; // left to right
        bool mirrorDown = false;   // top to bottom
    };

    UprightSteps uprightStepsFor(SxStoredOrientation orientation) noexcept
    {
        switch (orientation)
        {
            case SxStoredOrientation::topRight: return { 0, true, false };
            case SxStoredOrientation::bottomRight: return { 2, false, false };
            case SxStoredOrientation::bottomLeft: return { 0, false, true };
            // A turn and a mirror together swap rows and columns: the stored pixel at column 2,
            // row 0 moves to the last column of row 2, and the mirror brings it to column 0.
            case SxStoredOrientation::leftTop: return { 1, true, false };
            case SxStoredOrientation::rightTop: return { 1, false, false };
            case SxStoredOrientation::rightBottom: return { 1, false, true };
            case SxStoredOrientation::leftBottom: return { 3, false, false };
            case SxStoredOrientation::topLeft: break;
        }
        return {};
    }

    SxImageRgbaBytes* turnedClockwise(const SxImageRgbaBytes& image, int quarterTurns)
    {
        switch (quarterTurns)
        {
            case 1: return image.rotated90();
            case 2: return image.rotated180();
            case 3: return image.rotated270();
            default: return nullptr;
        }
    }
}

bool turnUpright(SxOwned<SxImageRgbaBytes>& image, int orientation)
{
    // Nothing to do counts as success; false is kept for a turn that failed.
    if (image == nullptr || ! image->isValid() || ! isAppliedOrientation(orientation))
        return true;

    const auto steps = uprightStepsFor((SxStoredOrientation) orientation);
    if (steps.quarterTurns != 0)
    {
        SxOwned<SxImageRgbaBytes> turned(turnedClockwise(*image, steps.quarterTurns));
        if (turned == nullptr || ! turned->isValid())
            return false;
        // Replaced only once the turned copy is known to be valid, so a failure leaves the
        // caller's image untouched.
        image = std::move(turned);
    }
    // The mirrors must follow the turn, as the table assumes; mirroring across before a clockwise
    // turn would give leftTop the result meant for rightBottom.
    if (steps.mirrorAcross)
        image->flip(true);
    if (steps.mirrorDown)
        image->flip(false);
    return true;
}
