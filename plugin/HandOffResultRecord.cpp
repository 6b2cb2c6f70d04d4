/*
 * Reads a result record into memory, checks its three counted fields and copies the rows to the
 * host. ResultRecordBytes moves forward only, so the fields must be taken in file order: name,
 * settings, rows. It hands out offsets into the vector, which has to outlive both the reader and
 * the copy. The settings text gets its memory before copyRows runs, so that running out of memory
 * cannot follow a write to the host's buffer.
 */
#include "HandOffResultRecord.h"

#include "ExchangeFile.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace
{
    // The record's bytes, read whole before anything is taken from them.
    class ResultRecordBytes
    {
    public:
        explicit ResultRecordBytes(const std::vector<unsigned char>& bytes) : bytes(bytes) {}

        // A count and that many bytes after it, inside the record.
        bool takeCountedField(int64_t& start, int32_t& count)
        {
            // The position never passes the size, so this subtraction cannot wrap round.
            if (bytes.size() - position < 4)
                return false;
            const unsigned char* at = bytes.data() + position;
            // The lowest byte comes first on any machine: 10 27 00 00 in hex is 0x2710, or 10000.
            count = static_cast<int32_t>(static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8
                                         | static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24);
            position += 4;
            // By now the position has moved past the count, so the reader is of no use after a
            // failure; readInto stops there.
            if (count < 0 || bytes.size() - position < static_cast<size_t>(count))
                return false;
            start = static_cast<int64_t>(position);
            position += static_cast<size_t>(count);
            return true;
        }

    private:
        const std::vector<unsigned char>& bytes;
        size_t position = 0;
    };

    bool isUsable(const HostOutputArea& area, int64_t blockRowBytes)
    {
        return area.data != nullptr && area.rows > 0 && area.rowBytes > 0 && blockRowBytes > 0;
    }

    void copyRows(const unsigned char* block, int64_t blockSize, int64_t blockRowBytes, const HostOutputArea& area)
    {
        auto* out = static_cast<unsigned char*>(area.data);
        if (blockRowBytes == area.rowBytes)
        {
            // With equal row bytes one copy does for all rows, padding included. The smaller of
            // the two sizes limits it, since either side may be shorter.
            std::memcpy(out, block, static_cast<size_t>(std::min(blockSize, area.rows * area.rowBytes)));
            return;
        }
        // With block rows of 2400 bytes and output rows of 2432, each full row copies 2400 bytes
        // and leaves the last 32 of the output row as they were.
        for (int64_t row = 0; row < area.rows && row * blockRowBytes < blockSize; ++row)
        {
            // The last row may be cut short: a block of 5000 bytes in rows of 2400 has 200 left
            // for its third row.
            const int64_t inBlock = std::min(blockRowBytes, blockSize - row * blockRowBytes);
            std::memcpy(out + row * area.rowBytes, block + row * blockRowBytes,
                        static_cast<size_t>(std::min(inBlock, area.rowBytes)));
        }
    }
}

HandOffReadStatus HandOffResultRecord::readInto(const std::string& path, int64_t blockRowBytes,
                                                const HostOutputArea& area)
{
    // Emptied first, so that a failed read leaves no text from an earlier one.
    settings.clear();
    if (! isUsable(area, blockRowBytes))
        return HandOffReadStatus::badOutputArea;

    std::vector<unsigned char> bytes;
    {
        ExchangeFile file = ExchangeFile::openExisting(path);
        if (! file.isOpen())
            return HandOffReadStatus::missingFile;
        try
        {
            if (! file.readToEnd(bytes))
                return HandOffReadStatus::readFailed;
        }
        catch (const std::bad_alloc&)
        {
            return HandOffReadStatus::noMemory;
        }
    }

    ResultRecordBytes reader(bytes);
    int64_t nameStart = 0, settingsStart = 0, rowsStart = 0;
    int32_t nameCount = 0, settingsCount = 0, rowsSize = 0;
    if (! reader.takeCountedField(nameStart, nameCount) || ! reader.takeCountedField(settingsStart, settingsCount)
        || ! reader.takeCountedField(rowsStart, rowsSize))
        return HandOffReadStatus::malformed;

    std::vector<char> text;
    try
    {
        text.assign(bytes.begin() + settingsStart, bytes.begin() + settingsStart + settingsCount);
    }
    catch (const std::bad_alloc&)
    {
        return HandOffReadStatus::noMemory;
    }

    copyRows(bytes.data() + rowsStart, rowsSize, blockRowBytes, area);
    settings = std::move(text);
    return HandOffReadStatus::read;
}
