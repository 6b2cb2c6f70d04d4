#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Builds a resource's bytes at compile time in the host's resource layout:
// little-endian integers, four-character codes stored byte-reversed, and
// length-prefixed (one byte) or NUL-terminated strings.
template <size_t Capacity>
struct ResourceBytes
{
    std::array<uint8_t, Capacity> bytes {};
    size_t size = 0;

    constexpr void byte(uint8_t value) { bytes[size++] = value; }

    constexpr void int16(int32_t value)
    {
        byte(uint8_t(value & 0xFF));
        byte(uint8_t((value >> 8) & 0xFF));
    }

    constexpr void int32(int64_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            byte(uint8_t((value >> shift) & 0xFF));
    }

    constexpr void putInt32At(size_t offset, int64_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            bytes[offset++] = uint8_t((value >> shift) & 0xFF);
    }

    constexpr void code(const char (&text)[5])
    {
        for (int i = 3; i >= 0; --i)
            byte(uint8_t(text[i]));
    }

    template <size_t N>
    constexpr void pascalString(const char (&text)[N])
    {
        byte(uint8_t(N - 1));
        for (size_t i = 0; i + 1 < N; ++i)
            byte(uint8_t(text[i]));
    }

    template <size_t N>
    constexpr void cString(const char (&text)[N])
    {
        for (size_t i = 0; i < N; ++i)
            byte(uint8_t(text[i]));
    }

    constexpr void padTo(size_t alignment)
    {
        while (size % alignment != 0)
            byte(0);
    }
};

// The first Size bytes of a builder, as a plain array to place in the library.
template <size_t Size, size_t Capacity>
constexpr std::array<uint8_t, Size> trimmedBytes(const ResourceBytes<Capacity>& built)
{
    std::array<uint8_t, Size> out {};
    for (size_t i = 0; i < Size; ++i)
        out[i] = built.bytes[i];
    return out;
}
