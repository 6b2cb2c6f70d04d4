/*
 * Turns the host's filter record into a checked input record and writes it out. fromFilterRecord
 * works out the sizes and keeps pointers to the host's buffers instead of copying them, so the
 * record must be written while those buffers are valid. writeTo then sends the product word, the
 * action text or a zero, fourteen fields, and the profile, image and mask blocks, in that order.
 * write joins the two steps and makes the completion mark only after writeTo has succeeded.
 */
#include "HandOffInputRecord.h"

#include "ExchangeFile.h"

#include <limits>

namespace
{
    // writeBlock takes its size as int32_t, so a larger block would be cut short by the casts in
    // writeTo.
    constexpr int64_t largestBlock = std::numeric_limits<int32_t>::max();

    bool isEmptyOrInverted(const HostRect16& rect) { return rect.bottom <= rect.top || rect.right <= rect.left; }

    int64_t widthOf(const HostRect16& rect) { return int64_t(rect.right) - rect.left; }
    int64_t heightOf(const HostRect16& rect) { return int64_t(rect.bottom) - rect.top; }

    // Bytes per sample of an image mode; 0 for a mode the record cannot describe.
    int64_t sampleSizeOf(int16_t imageMode)
    {
        switch (imageMode)
        {
            case hostImageModeGrey:
            case hostImageModeRgb: return 1;
            case hostImageModeGrey16:
            case hostImageModeRgb16: return 2;
            default: return 0;
        }
    }

    // The bytes of rows of at least minimumRowBytes each, or -1 when the
    // rectangle, the row bytes or the total is out of bounds.
    int64_t blockSizeOf(const HostRect16& rect, int32_t rowBytes, int64_t minimumRowBytes)
    {
        // The minimum is worked out before the rectangle is tested, so an inverted rectangle
        // arrives with a negative one; the rectangle test is what turns it away.
        if (isEmptyOrInverted(rect) || rowBytes < minimumRowBytes || rowBytes <= 0)
            return -1;
        // At most 65535 rows of at most INT32_MAX bytes fit easily in 64 bits, so the comparison
        // sees the true size.
        const int64_t size = heightOf(rect) * rowBytes;
        return size <= largestBlock ? size : -1;
    }

    HostFilterFields fieldsOf(const FilterRecord& record)
    {
        // Matched to HostFilterFields by position: high plane before low, and left before top,
        // although HostRect16 starts with top. Two swapped entries would still compile.
        return { record.inHiPlane,          record.inLoPlane,        record.inRect.left,
                 record.inRect.top,         record.inRect.right,     record.inRect.bottom,
                 record.imageMode,          record.inRowBytes,       record.haveMask,
                 record.maskRect.left,      record.maskRect.top,     record.maskRect.right,
                 record.maskRect.bottom,    record.maskRowBytes };
    }

    bool writeFields(ExchangeFile& file, const HostFilterFields& fields)
    {
        // Naming each field here fixes the order in the file, whatever the struct's layout in
        // memory.
        const int32_t inOrder[] = { fields.hiPlane,  fields.loPlane,  fields.left,      fields.top,
                                    fields.right,    fields.bottom,   fields.imageMode, fields.rowBytes,
                                    fields.hasMask,  fields.maskLeft, fields.maskTop,   fields.maskRight,
                                    fields.maskBottom, fields.maskRowBytes };
        for (const int32_t value : inOrder)
            if (! file.writeInt32(value))
                return false;
        return true;
    }
}

std::optional<HandOffInputRecord> HandOffInputRecord::fromFilterRecord(const FilterRecord& record)
{
    const int64_t sampleSize = sampleSizeOf(record.imageMode);
    // Both ends are inclusive: planes 0 to 2 make 3, and equal ends make 1.
    const int64_t planes = int64_t(record.inHiPlane) - record.inLoPlane + 1;
    if (sampleSize == 0 || record.inLoPlane < 0 || planes < 1)
        return std::nullopt;

    HandOffInputRecord input;
    input.hostFields = fieldsOf(record);
    // For 800 pixels, 3 planes and 2 bytes a sample, a row needs at least 4800 bytes. Row bytes of
    // 4864 pass, and 600 rows then give a block of 2918400 bytes, padding included.
    input.imageBytes = blockSizeOf(record.inRect, record.inRowBytes, widthOf(record.inRect) * planes * sampleSize);
    input.imageData = record.inData;
    if (input.imageBytes < 0 || input.imageData == nullptr)
        return std::nullopt;

    // Without a mask the size stays 0 and the pointer null, and writeTo still passes them to
    // writeBlock after the image.
    if (record.haveMask != 0)
    {
        // The mask is held to one byte a pixel whatever the image mode, so its width alone is the
        // minimum.
        input.maskBytes = blockSizeOf(record.maskRect, record.maskRowBytes, widthOf(record.maskRect));
        input.maskData = record.maskData;
        if (input.maskBytes < 0 || input.maskData == nullptr)
            return std::nullopt;
    }

    // No profile, a null pointer with size 0, is accepted; a size without data is not.
    if (record.iCCprofileSize < 0 || (record.iCCprofileSize > 0 && record.iCCprofileData == nullptr))
        return std::nullopt;
    if (record.iCCprofileData != nullptr)
    {
        input.profileBytes = record.iCCprofileSize;
        input.profileData = record.iCCprofileData;
    }
    return input;
}

HandOffWriteStatus HandOffInputRecord::write(const HandOffPaths& paths, const FilterRecord& record,
                                             std::optional<std::string_view> actionText)
{
    if (! paths.hasProfileFolder())
        return HandOffWriteStatus::refusedNoProfileFolder;
    // A text must stay below INT32_MAX bytes, while a block may reach it. The test runs before any
    // file is created.
    if (actionText && actionText->size() >= size_t(largestBlock))
        return HandOffWriteStatus::refusedRecord;
    const auto input = fromFilterRecord(record);
    if (! input)
        return HandOffWriteStatus::refusedRecord;
    if (! input->writeTo(paths, actionText) || ! ExchangeFile::writeCompletionMark(paths.flag))
        return HandOffWriteStatus::writeFailed;
    return HandOffWriteStatus::written;
}

bool HandOffInputRecord::writeTo(const HandOffPaths& paths, std::optional<std::string_view> actionText) const
{
    ExchangeFile file = ExchangeFile::create(paths.image);
    const std::string_view product = HandOffNames::productWord;
    if (! file.writeString(product.data(), product.size()))
        return false;

    if (actionText)
    {
        // A replayed text goes out twice: inside the record, and in its own file with the line
        // ends converted.
        if (! file.writeString(actionText->data(), actionText->size())
            || ! writeActionDataFile(paths.actionData, *actionText))
            return false;
    }
    else if (! file.writeInt32(noActionText))
        return false;

    // The chain stops at the first failure, and a failed close counts as one. The casts lose
    // nothing because fromFilterRecord has kept each size between 0 and INT32_MAX.
    return writeFields(file, hostFields)
        && file.writeBlock(profileData, static_cast<int32_t>(profileBytes))
        && file.writeBlock(imageData, static_cast<int32_t>(imageBytes))
        && file.writeBlock(maskData, static_cast<int32_t>(maskBytes))
        && file.close();
}

bool writeActionDataFile(const std::string& path, std::string_view text)
{
    ExchangeFile file = ExchangeFile::create(path);
    static constexpr char lineEnd[] = { '\r', '\n' };
    // The start may equal the size. After "a" and a line feed it is 2, no further feed is found,
    // and an empty last piece ends the loop. An empty text takes the same way out at 0 and adds no
    // bytes.
    for (size_t start = 0; start <= text.size();)
    {
        const size_t feed = text.find('\n', start);
        const size_t end = feed == std::string_view::npos ? text.size() : feed;
        if (! file.writeBytes(text.data() + start, end - start))
            return false;
        if (feed == std::string_view::npos)
            break;
        if (! file.writeBytes(lineEnd, sizeof lineEnd))
            return false;
        start = feed + 1;
    }
    return file.close();
}
