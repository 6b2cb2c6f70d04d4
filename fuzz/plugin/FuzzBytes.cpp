/*
 * Reads little-endian numbers and byte runs off the front of a buffer, and writes the same form
 * back. The reading methods share one position, so the order of calls decides what each returns.
 * The input is not copied and has to outlive the reader.
 */
#include "FuzzBytes.h"

#include <algorithm>

uint64_t FuzzBytes::littleEndian(int bytes)
{
    uint64_t value = 0;
    // Bytes missing at the end count as zero high bytes: with only 0x34 left, a two-byte read
    // gives 0x0034.
    for (int i = 0; i < bytes && left > 0; ++i, ++next, --left)
        value |= uint64_t(*next) << (8 * i);
    return value;
}

uint8_t FuzzBytes::byte() { return uint8_t(littleEndian(1)); }
int16_t FuzzBytes::int16() { return int16_t(uint16_t(littleEndian(2))); }
uint16_t FuzzBytes::uint16() { return uint16_t(littleEndian(2)); }
int32_t FuzzBytes::int32() { return int32_t(uint32_t(littleEndian(4))); }
uint32_t FuzzBytes::uint32() { return uint32_t(littleEndian(4)); }

std::string FuzzBytes::run(size_t count)
{
    const size_t taken = std::min(count, left);
    std::string bytes(reinterpret_cast<const char*>(next), taken);
    next += taken;
    left -= taken;
    return bytes;
}

std::string FuzzBytes::rest() { return run(left); }

void FuzzBytesWriter::littleEndian(uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        written.push_back(uint8_t(value >> (8 * i)));
}

FuzzBytesWriter& FuzzBytesWriter::byte(uint8_t value)
{
    littleEndian(value, 1);
    return *this;
}

FuzzBytesWriter& FuzzBytesWriter::int16(int16_t value)
{
    // Going through uint16_t keeps the bit pattern, so -1 is written as FF FF and int16 reads it
    // back as -1.
    littleEndian(uint16_t(value), 2);
    return *this;
}

FuzzBytesWriter& FuzzBytesWriter::uint16(uint16_t value)
{
    littleEndian(value, 2);
    return *this;
}

FuzzBytesWriter& FuzzBytesWriter::int32(int32_t value)
{
    littleEndian(uint32_t(value), 4);
    return *this;
}

FuzzBytesWriter& FuzzBytesWriter::uint32(uint32_t value)
{
    littleEndian(value, 4);
    return *this;
}

FuzzBytesWriter& FuzzBytesWriter::run(const std::string& bytes)
{
    written.insert(written.end(), bytes.begin(), bytes.end());
    return *this;
}
