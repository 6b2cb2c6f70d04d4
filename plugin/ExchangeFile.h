#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// One exchange file opened through C stdio as a plain byte stream. Integers
// are little-endian int32s; a string is a count (text length + 1), the text
// and a NUL; a block is a size and that many bytes. Every write reports
// whether it reached the stream; an empty path opens nothing.
class ExchangeFile
{
public:
    // "w+b": created or truncated.
    static ExchangeFile create(const std::string& path);
    // "r+b": an existing file only.
    static ExchangeFile openExisting(const std::string& path);

    ExchangeFile(ExchangeFile&& other) noexcept;
    ExchangeFile& operator=(ExchangeFile&& other) noexcept;
    ExchangeFile(const ExchangeFile&) = delete;
    ExchangeFile& operator=(const ExchangeFile&) = delete;
    ~ExchangeFile();

    bool isOpen() const { return stream != nullptr; }

    bool writeInt32(int32_t value);
    bool writeBytes(const void* bytes, size_t count);
    bool writeString(const char* text, size_t length);
    bool writeBlock(const void* bytes, int32_t size);

    bool readInt32(int32_t& value);
    bool readBytes(void* bytes, size_t count);
    bool skip(int64_t count);
    // Everything from the position to the end of the file as it is read, not
    // as its length said earlier; false on a read error. Without memory it
    // throws std::bad_alloc.
    bool readToEnd(std::vector<unsigned char>& bytes);

    // The file's length in bytes, -1 when it cannot be told.
    int64_t length() const;
    int64_t position() const;

    // Flushes and closes; false when anything written did not reach the file.
    bool close();

    // Deletes the file; a missing file or an empty path is ignored.
    static void remove(const std::string& path);

    // Creates the file holding the one int32 32 that says "record complete".
    static bool writeCompletionMark(const std::string& path);
    static constexpr int32_t completionMark = 32;

private:
    explicit ExchangeFile(FILE* opened) : stream(opened) {}

    FILE* stream = nullptr;
};
