/*
 * Reads and writes binary exchange files through one owned stdio stream. Strings and blocks are
 * built from writeInt32 and writeBytes, joined so that the first failure stops the rest, which can
 * leave a partial record behind. Reads, writes and skip share one position, and C stdio requires a
 * seek or flush when switching from writing to reading. Writes are buffered, so only the result of
 * close tells whether they arrived.
 */
#include "ExchangeFile.h"

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace
{
    FILE* openPath(const std::string& path, const char* mode)
    {
        return path.empty() ? nullptr : std::fopen(path.c_str(), mode);
    }
}

ExchangeFile ExchangeFile::create(const std::string& path) { return ExchangeFile(openPath(path, "w+b")); }

ExchangeFile ExchangeFile::openExisting(const std::string& path) { return ExchangeFile(openPath(path, "r+b")); }

ExchangeFile::ExchangeFile(ExchangeFile&& other) noexcept : stream(std::exchange(other.stream, nullptr)) {}

ExchangeFile& ExchangeFile::operator=(ExchangeFile&& other) noexcept
{
    if (this != &other)
    {
        // The result is lost here, as it is in the destructor; a writer that needs it must call
        // close itself first.
        close();
        stream = std::exchange(other.stream, nullptr);
    }
    return *this;
}

ExchangeFile::~ExchangeFile() { close(); }

bool ExchangeFile::writeInt32(int32_t value)
{
    // Unsigned bits make the shifts well defined for negative values: -2 is written as FE FF FF
    // FF.
    const auto bits = static_cast<uint32_t>(value);
    const unsigned char bytes[4] = { static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
                                     static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24) };
    return writeBytes(bytes, sizeof bytes);
}

bool ExchangeFile::writeBytes(const void* bytes, size_t count)
{
    if (stream == nullptr)
        return false;
    return count == 0 || std::fwrite(bytes, 1, count, stream) == count;
}

// "abc" with length 3 becomes 04 00 00 00, the three letters and a 00. length + 1 must fit in an
// int32.
bool ExchangeFile::writeString(const char* text, size_t length)
{
    const char terminator = '\0';
    return writeInt32(static_cast<int32_t>(length + 1)) && writeBytes(text, length) && writeBytes(&terminator, 1);
}

// size must not be negative, since the cast would turn it into a huge count.
bool ExchangeFile::writeBlock(const void* bytes, int32_t size)
{
    return writeInt32(size) && writeBytes(bytes, static_cast<size_t>(size));
}

bool ExchangeFile::readInt32(int32_t& value)
{
    unsigned char bytes[4];
    if (! readBytes(bytes, sizeof bytes))
        return false;
    // Reached only with all four bytes read; after a short read value keeps its old content.
    value = static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8
                                 | static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
    return true;
}

bool ExchangeFile::readBytes(void* bytes, size_t count)
{
    if (stream == nullptr)
        return false;
    return count == 0 || std::fread(bytes, 1, count, stream) == count;
}

bool ExchangeFile::skip(int64_t count)
{
    // Seeking past the end succeeds, so a count that is too large shows only at the next read.
    return stream != nullptr && fseeko(stream, static_cast<off_t>(count), SEEK_CUR) == 0;
}

bool ExchangeFile::readToEnd(std::vector<unsigned char>& bytes)
{
    bytes.clear();
    if (stream == nullptr)
        return false;
    // The length is only a hint for the first allocation, one byte more so
    // that the end shows without growing: the file may have changed since.
    if (const int64_t expected = length() - position(); expected > 0)
        bytes.reserve(static_cast<size_t>(expected) + 1);
    constexpr size_t minimumRead = size_t(1) << 16;
    for (;;)
    {
        const size_t filled = bytes.size();
        // With 100000 bytes left, the reserve makes wanted at least 100001; the read comes back
        // short and the loop ends after one pass.
        const size_t wanted = std::max(bytes.capacity() - filled, minimumRead);
        bytes.resize(filled + wanted);
        const size_t got = std::fread(bytes.data() + filled, 1, wanted, stream);
        bytes.resize(filled + got);
        if (got < wanted)
            return ! std::ferror(stream);
    }
}

int64_t ExchangeFile::length() const
{
    struct stat status {};
    // fstat does not see bytes still in the stream's buffer, whereas position counts them.
    if (stream == nullptr || fstat(fileno(stream), &status) != 0)
        return -1;
    return static_cast<int64_t>(status.st_size);
}

int64_t ExchangeFile::position() const
{
    return stream == nullptr ? -1 : static_cast<int64_t>(ftello(stream));
}

bool ExchangeFile::close()
{
    if (stream == nullptr)
        return false;
    // The error flag persists, so a write that failed earlier is reported even if this flush
    // succeeds.
    const bool flushed = std::fflush(stream) == 0 && ! std::ferror(stream);
    const bool closed = std::fclose(stream) == 0;
    stream = nullptr;
    return flushed && closed;
}

void ExchangeFile::remove(const std::string& path)
{
    if (! path.empty())
        unlink(path.c_str());
}

bool ExchangeFile::writeCompletionMark(const std::string& path)
{
    ExchangeFile file = create(path);
    // A failed create leaves no stream, and writeInt32 then answers false.
    return file.writeInt32(completionMark) && file.close();
}
