#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Where the result rows go: the host's output buffer of rows × rowBytes bytes.
struct HostOutputArea
{
    void* data = nullptr;
    int64_t rows = 0;
    int64_t rowBytes = 0;
};

enum class HandOffReadStatus
{
    read,
    missingFile,
    malformed,   // a count is negative or passes the end of what was read
    badOutputArea,
    noMemory,
    readFailed
};

// The record the application writes back into ".KorvImg.dat": its name
// (dropped), the applied settings text and the result rows, laid out as the
// input rows were (blockRowBytes bytes a row).
class HandOffResultRecord
{
public:
    // Reads the whole file into memory and checks every count against what
    // was read before the first byte reaches the host's buffer, so a file
    // that changes meanwhile cannot leave the buffer half written: on any
    // failure it is untouched. Copies never more than the output area holds,
    // row by row when the output's row bytes differ from the block's.
    HandOffReadStatus readInto(const std::string& path, int64_t blockRowBytes, const HostOutputArea& area);

    // The settings string field's bytes (its NUL included), as many as its count.
    const std::vector<char>& settingsText() const { return settings; }
    int32_t settingsCount() const { return static_cast<int32_t>(settings.size()); }

private:
    std::vector<char> settings;
};
