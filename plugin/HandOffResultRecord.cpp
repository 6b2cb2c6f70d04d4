#include "HandOffResultRecord.h"

#include "ExchangeFile.h"

#include <algorithm>
#include <new>
#include <utility>

namespace
{
    // Reads a count and checks that that many bytes follow in the file.
    bool readCount(ExchangeFile& file, int64_t fileLength, int32_t& count)
    {
        if (! file.readInt32(count) || count < 0)
            return false;
        return file.position() + count <= fileLength;
    }

    bool isUsable(const HostOutputArea& area, int64_t blockRowBytes)
    {
        return area.data != nullptr && area.rows > 0 && area.rowBytes > 0 && blockRowBytes > 0;
    }

    bool copyRows(ExchangeFile& file, int64_t blockSize, int64_t blockRowBytes, const HostOutputArea& area)
    {
        auto* out = static_cast<unsigned char*>(area.data);
        if (blockRowBytes == area.rowBytes)
            return file.readBytes(out, static_cast<size_t>(std::min(blockSize, area.rows * area.rowBytes)));

        for (int64_t row = 0; row < area.rows && row * blockRowBytes < blockSize; ++row)
        {
            const int64_t inBlock = std::min(blockRowBytes, blockSize - row * blockRowBytes);
            const int64_t copied = std::min(inBlock, area.rowBytes);
            if (! file.readBytes(out + row * area.rowBytes, static_cast<size_t>(copied))
                || ! file.skip(inBlock - copied))
                return false;
        }
        return true;
    }
}

HandOffReadStatus HandOffResultRecord::readInto(const std::string& path, int64_t blockRowBytes,
                                                const HostOutputArea& area)
{
    settings.clear();
    if (! isUsable(area, blockRowBytes))
        return HandOffReadStatus::badOutputArea;

    ExchangeFile file = ExchangeFile::openExisting(path);
    if (! file.isOpen())
        return HandOffReadStatus::missingFile;
    const int64_t fileLength = file.length();

    int32_t nameCount = 0;
    if (! readCount(file, fileLength, nameCount) || ! file.skip(nameCount))
        return HandOffReadStatus::malformed;

    int32_t settingsCount = 0;
    if (! readCount(file, fileLength, settingsCount))
        return HandOffReadStatus::malformed;
    std::vector<char> text;
    try
    {
        text.resize(static_cast<size_t>(settingsCount));
    }
    catch (const std::bad_alloc&)
    {
        return HandOffReadStatus::noMemory;
    }
    if (! file.readBytes(text.data(), text.size()))
        return HandOffReadStatus::readFailed;

    int32_t rowsSize = 0;
    if (! readCount(file, fileLength, rowsSize))
        return HandOffReadStatus::malformed;
    if (! copyRows(file, rowsSize, blockRowBytes, area))
        return HandOffReadStatus::readFailed;

    settings = std::move(text);
    return HandOffReadStatus::read;
}
