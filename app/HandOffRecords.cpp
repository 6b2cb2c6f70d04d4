/*
 * Reads the hand-off input record from an open file, checks it, and writes the result record back
 * in the same basic encoding. HandOffReader keeps a count of the bytes left in the file, and the
 * string, block and field readers test every stored size against it before they allocate or read.
 * HandOffInputRecord::read consumes the parts in their fixed file order and ends with
 * hasFieldsInRange, which ties the host's numbers to the sizes of the blocks that arrived.
 * Integers are 32-bit with the low byte first, and strings and blocks carry their length in front.
 */
#include "HandOffRecords.h"

#include "core/SxPixelLimit.h"
#include "core/SxPropertySet.h"
#include "core/SxUntrustedText.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace
{
    constexpr HostPixelLayout knownLayouts[] = {
        { HostImageMode::grey8, 1, 1 },  { HostImageMode::grey8, 2, 1 },  { HostImageMode::rgb8, 3, 1 },
        { HostImageMode::rgb8, 4, 1 },   { HostImageMode::rgb8, 5, 1 },   { HostImageMode::grey16, 1, 2 },
        { HostImageMode::grey16, 2, 2 }, { HostImageMode::rgb16, 3, 2 },  { HostImageMode::rgb16, 4, 2 },
        { HostImageMode::rgb16, 5, 2 },
    };

    constexpr int settingsLineWrap = 60;

    // Counts from the current position, so a reader may start partway in: 100 bytes with the
    // position at 40 leave 60. A null file or a failed query counts as 0, which makes the first
    // readInt fail.
    int64_t bytesToEndOfFile(FILE* file)
    {
        struct stat info {};
        if (file == nullptr || ::fstat(::fileno(file), &info) != 0)
            return 0;
        const long position = std::ftell(file);
        if (position < 0 || (int64_t) position > (int64_t) info.st_size)
            return 0;
        return (int64_t) info.st_size - position;
    }

    // A block: a size, then that many bytes, all within the file.
    bool readBlock(HandOffReader& reader, std::vector<uint8_t>& block)
    {
        int32_t size = 0;
        if (! reader.readInt(size) || size < 0 || size > reader.bytesLeft())
            return false;
        // The size has already been held against the bytes left, so a false length cannot ask for
        // more memory than the file could fill.
        block.resize((size_t) size);
        return size == 0 || reader.readBytes(block.data(), (size_t) size);
    }
}

// The answer points into the static table, so it stays valid and the caller must not free it.
const HostPixelLayout* findHostPixelLayout(int32_t mode, int planes) noexcept
{
    for (const auto& layout : knownLayouts)
        if ((int32_t) layout.mode == mode && layout.planes == planes)
            return &layout;
    return nullptr;
}

HandOffReader::HandOffReader(FILE* f) : file(f), remaining(bytesToEndOfFile(f)) {}

bool HandOffReader::readInt(int32_t& value)
{
    uint8_t bytes[4] = {};
    if (! readBytes(bytes, sizeof(bytes)))
        return false;
    // Built byte by byte so that the result does not depend on the machine's byte order: 01 02 00
    // 00 gives 1 + 2 * 256 = 513.
    value = (int32_t) ((uint32_t) bytes[0] | ((uint32_t) bytes[1] << 8) | ((uint32_t) bytes[2] << 16)
                       | ((uint32_t) bytes[3] << 24));
    return true;
}

bool HandOffReader::readBytes(void* destination, size_t size)
{
    if ((int64_t) size > remaining)
        return false;
    if (size > 0 && std::fread(destination, 1, size, file) != size)
        return false;
    // Lowered only after a full read. A short read may already have moved the file position, so
    // callers stop at the first false.
    remaining -= (int64_t) size;
    return true;
}

bool HandOffReader::skip(int64_t size)
{
    // fseek can move beyond the end of a file without an error, so the test against the remaining
    // count has to come first.
    if (size < 0 || size > remaining || std::fseek(file, (long) size, SEEK_CUR) != 0)
        return false;
    remaining -= size;
    return true;
}

bool readHandOffString(HandOffReader& reader, juce::String& text)
{
    int32_t count = 0;
    // The count includes the closing zero byte, so even an empty string is stored with a count of
    // 1 and a count of 0 is refused.
    if (! reader.readInt(count) || count <= 0 || count > reader.bytesLeft())
        return false;
    std::vector<char> bytes((size_t) count);
    if (! reader.readBytes(bytes.data(), bytes.size()))
        return false;
    // The text ends at the first zero byte; later bytes of the counted block are consumed but
    // dropped. A block without a zero byte is refused.
    const auto end = std::find(bytes.begin(), bytes.end(), '\0');
    if (end == bytes.end())
        return false;
    text = SxUntrustedText::fromBytes(bytes.data(), (size_t) (end - bytes.begin()));
    return true;
}

bool writeHandOffInt(FILE* file, int32_t value)
{
    const auto bits = (uint32_t) value;
    const uint8_t bytes[4] = { (uint8_t) bits, (uint8_t) (bits >> 8), (uint8_t) (bits >> 16), (uint8_t) (bits >> 24) };
    return std::fwrite(bytes, 1, sizeof(bytes), file) == sizeof(bytes);
}

bool writeHandOffString(FILE* file, const juce::String& text)
{
    const char* utf8 = text.toRawUTF8();
    const size_t length = std::strlen(utf8);
    if (length + 1 > (size_t) INT32_MAX)
        return false;
    return writeHandOffInt(file, (int32_t) (length + 1)) && std::fwrite(utf8, 1, length + 1, file) == length + 1;
}

bool writeHandOffBlob(FILE* file, const void* data, size_t size)
{
    if (size > (size_t) INT32_MAX || ! writeHandOffInt(file, (int32_t) size))
        return false;
    return size == 0 || std::fwrite(data, 1, size, file) == size;
}

bool readHostFields(HandOffReader& reader, HostFilterFields& fields)
{
    // The order of this list is the order in the file: 14 integers, 56 bytes. Moving an entry
    // would put values into the wrong fields without any read failing.
    int32_t* const values[] = { &fields.hiPlane,  &fields.loPlane,   &fields.left,         &fields.top,
                                &fields.right,    &fields.bottom,    &fields.imageMode,    &fields.rowBytes,
                                &fields.hasMask,  &fields.maskLeft,  &fields.maskTop,      &fields.maskRight,
                                &fields.maskBottom, &fields.maskRowBytes };
    for (auto* value : values)
        if (! reader.readInt(*value))
            return false;
    return true;
}

juce::String handOffSettingsText(const SxPropertySet& settings)
{
    const auto xml = settings.toPlistXml("actionData");
    if (xml == nullptr)
        return {};
    juce::XmlElement::TextFormat format;
    format.lineWrapLength = settingsLineWrap;
    return xml->toString(format);
}

bool writeHandOffSettings(FILE* file, const SxPropertySet& settings)
{
    return writeHandOffString(file, handOffSettingsText(settings));
}

bool HandOffInputRecord::readHeader(HandOffReader& reader)
{
    return readHandOffString(reader, hostWord) && reader.readInt(actionLength) && actionLength >= 0;
}

bool HandOffInputRecord::hasFieldsInRange() const noexcept
{
    const auto& f = fields;
    if (f.loPlane != 0 || f.left < 0 || f.top < 0 || f.right <= f.left || f.bottom <= f.top)
        return false;
    // Both plane numbers are inclusive, so planes 0 to 2 make 3. The subtraction is done in 64
    // bits because hiPlane is an unchecked value from the file.
    const auto* layout = findHostPixelLayout(f.imageMode, (int) ((int64_t) f.hiPlane - f.loPlane + 1));
    if (layout == nullptr)
        return false;
    const int64_t width = (int64_t) f.right - f.left;
    const int64_t height = (int64_t) f.bottom - f.top;
    if (! SxPixelLimit::isAcceptableSize(width, height))
        return false;
    // Rows may be padded beyond the pixels they hold, but not shorter; this also refuses a
    // negative rowBytes.
    if ((int64_t) f.rowBytes < width * layout->bytesPerPixel())
        return false;
    if ((int64_t) imageRows.size() < height * (int64_t) f.rowBytes)
        return false;
    if (f.hasMask != 0 && f.hasMask != 1)
        return false;
    // A mask flag with an empty block passes, and the mask's rectangle is then left unchecked, so
    // code using the mask must test maskRows first.
    if (f.hasMask == 1 && ! maskRows.empty())
    {
        // The selection must overlap the image, its rows lie within the block.
        if (f.maskRight <= f.maskLeft || f.maskBottom <= f.maskTop || f.maskLeft >= f.right || f.maskTop >= f.bottom
            || f.maskRight <= f.left || f.maskBottom <= f.top)
            return false;
        const int64_t maskWidth = (int64_t) f.maskRight - f.maskLeft;
        const int64_t maskHeight = (int64_t) f.maskBottom - f.maskTop;
        if ((int64_t) f.maskRowBytes < maskWidth || (int64_t) maskRows.size() < maskHeight * f.maskRowBytes)
            return false;
    }
    return true;
}

bool HandOffInputRecord::read(HandOffReader& reader)
{
    if (! readHeader(reader))
        return false;
    // The recorded settings come from the action file; their copy here is
    // passed over without holding it.
    if (! reader.skip(actionLength))
        return false;
    if (! readHostFields(reader, fields))
        return false;
    return readBlock(reader, profile) && readBlock(reader, imageRows) && readBlock(reader, maskRows)
           && hasFieldsInRange();
}

bool HandOffResultRecord::writeTo(const juce::File& file) const
{
    FILE* stream = std::fopen(file.getFullPathName().toRawUTF8(), "w+b");
    if (stream == nullptr)
        return false;
    bool wrote = writeHandOffString(stream, applicationName) && writeHandOffString(stream, settingsText)
                 && writeHandOffBlob(stream, rows.data(), rows.size());
    // The call stands before && so that the flush, and the close below, run even after a failed
    // write; errors in buffered data may show only there.
    wrote = std::fflush(stream) == 0 && wrote;
    wrote = std::fclose(stream) == 0 && wrote;
    return wrote;
}
