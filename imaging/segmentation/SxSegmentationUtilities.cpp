/*
 * Gathers independent, stateless helpers for differences, packed pixel positions, mask centroids,
 * keyed sorting and checksums.
 */
#include "SxSegmentationUtilities.h"

#include <algorithm>

std::vector<float> firstDifferences(const std::vector<float>& values)
{
    std::vector<float> out(values.size());
    // An empty input never enters the loop, so values[0] is not read. { 3, 5, 4 } gives { 3, 2, -1
    // }.
    for (size_t k = 0; k < values.size(); ++k)
        out[k] = k == 0 ? values[0] : values[k] - values[k - 1];
    return out;
}

std::vector<uint32_t> neighbourPositions8(uint32_t position, int width, int height)
{
    static constexpr int offsets[8][2] = { { 1, 0 }, { 0, -1 }, { -1, 0 }, { 0, 1 },
                                           { 1, -1 }, { -1, -1 }, { -1, 1 }, { 1, 1 } };
    const int x = (int) (position & 0xffffu), y = (int) (position >> 16);
    std::vector<uint32_t> out;
    for (const auto& offset : offsets)
    {
        // Signed sums let x = 0 give -1, which the range test rejects before packing could wrap it
        // to 65535. For (0, 0) in a 2 x 2 image the result is 1, 65536, 65537.
        const int nx = x + offset[0], ny = y + offset[1];
        if (nx >= 0 && nx < width && ny >= 0 && ny < height)
            out.push_back(packPosition((uint32_t) nx, (uint32_t) ny));
    }
    return out;
}

void maskCentroid(const uint8_t* mask, int width, int height, uint32_t& x, uint32_t& y)
{
    uint64_t columns = 0, rows = 0, count = 0;
    if (mask != nullptr)
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                if (mask[(size_t) row * (size_t) width + (size_t) column] != 0)
                {
                    columns += (uint64_t) column;
                    rows += (uint64_t) row;
                    ++count;
                }
    // Set pixels in columns 2 and 5 of one row sum to 7, and 7 / 2 gives x = 3.
    x = count == 0 ? 0 : (uint32_t) (columns / count);
    y = count == 0 ? 0 : (uint32_t) (rows / count);
}

void sortKeyedPairs(std::vector<SxKeyedPair>& pairs, bool descending)
{
    if (descending)
        std::sort(pairs.begin(), pairs.end(), [](const SxKeyedPair& a, const SxKeyedPair& b) { return a.key > b.key; });
    else
        std::sort(pairs.begin(), pairs.end(), [](const SxKeyedPair& a, const SxKeyedPair& b) { return a.key < b.key; });
}

uint32_t adler32Checksum(uint32_t running, const uint8_t* data, size_t length, bool nonZero)
{
    constexpr uint32_t modulus = 65521;
    constexpr size_t blockLength = 5552;
    // Tested before the length, so a null pointer gives 1 even when length is 0.
    if (data == nullptr)
        return 1;
    if (length == 0)
        return nonZero && running == 0 ? 0xffffffffu : running;
    // Reduced first, so that no block can overflow from a large running value.
    uint32_t first = (running & 0xffffu) % modulus, second = (running >> 16) % modulus;
    while (length > 0)
    {
        const size_t block = std::min(length, blockLength);
        // The remainders wait until the block ends, as 5552 bytes of 255 are the most that cannot
        // overflow second. From running = 1 the single byte 97 makes both sums 98, giving
        // 0x00620062.
        for (size_t i = 0; i < block; ++i)
        {
            first += data[i];
            second += first;
        }
        first %= modulus;
        second %= modulus;
        data += block;
        length -= block;
    }
    const uint32_t result = (second << 16) | first;
    return nonZero && result == 0 ? 0xffffffffu : result;
}
