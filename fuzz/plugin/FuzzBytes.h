#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A fuzz input read front to back as little-endian numbers and byte runs;
// past its end every number is 0 and every run is empty.
class FuzzBytes
{
public:
    FuzzBytes(const uint8_t* data, size_t size) : next(data), left(size) {}

    uint8_t byte();
    int16_t int16();
    uint16_t uint16();
    int32_t int32();
    uint32_t uint32();
    // Up to count bytes, fewer where the input ends.
    std::string run(size_t count);
    std::string rest();
    bool atEnd() const { return left == 0; }

private:
    uint64_t littleEndian(int bytes);

    const uint8_t* next;
    size_t left;
};

// Writes what FuzzBytes reads: the seed writer's side of the same layout.
class FuzzBytesWriter
{
public:
    FuzzBytesWriter& byte(uint8_t value);
    FuzzBytesWriter& int16(int16_t value);
    FuzzBytesWriter& uint16(uint16_t value);
    FuzzBytesWriter& int32(int32_t value);
    FuzzBytesWriter& uint32(uint32_t value);
    FuzzBytesWriter& run(const std::string& bytes);

    const std::vector<uint8_t>& bytes() const { return written; }

private:
    void littleEndian(uint64_t value, int bytes);

    std::vector<uint8_t> written;
};
