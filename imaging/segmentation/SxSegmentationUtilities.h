#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Small helpers beside the region and superpixel code.

// out[0] = in[0], out[k] = in[k] - in[k - 1].
std::vector<float> firstDifferences(const std::vector<float>& values);

// A position packed as x in the low 16 bits and y in the high 16 bits.
inline uint32_t packPosition(uint32_t x, uint32_t y) noexcept { return (x & 0xffffu) | (y << 16); }

// The in-image 8-neighbours of a packed position, in the order (1, 0),
// (0, -1), (-1, 0), (0, 1), (1, -1), (-1, -1), (-1, 1), (1, 1).
std::vector<uint32_t> neighbourPositions8(uint32_t position, int width, int height);

// The mean column and row of the mask's non-zero bytes (rows packed), by
// truncating division; (0, 0) when none is set.
void maskCentroid(const uint8_t* mask, int width, int height, uint32_t& x, uint32_t& y);

struct SxKeyedPair
{
    int32_t key;
    uint32_t value;
};

// By key, descending when asked; not stable.
void sortKeyedPairs(std::vector<SxKeyedPair>& pairs, bool descending);

// The Adler-32 checksum of length bytes continued from running (low 16 bits
// the first sum, high 16 the second). A null pointer gives 1; with nonZero a
// result of 0 is given as 0xFFFFFFFF.
uint32_t adler32Checksum(uint32_t running, const uint8_t* data, size_t length, bool nonZero);
