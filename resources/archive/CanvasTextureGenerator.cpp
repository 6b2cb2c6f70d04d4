// Draws the archive's "Canvas" texture: a plain weave of rounded threads,
// each crossing lit where it passes over and shaded where it dives under,
// with a small fixed irregularity so that the repeat does not look printed.
// Written as an 8-bit grey PNG (stored deflate blocks: nothing to link).
//
//   sx_canvas_texture_generator <output file>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace
{
    // The side is a whole number of 16-pixel weave repeats (two threads of 8), so the
    // over-and-under pattern continues across the edge when the texture is tiled. Keep it a
    // multiple of twice the pitch.
    constexpr int canvasSide = 256;
    constexpr int canvasThreadPitch = 8;
    constexpr double canvasPi = 3.14159265358979323846;

    // Returns the running register without the final inversion, which appendChunk applies.
    uint32_t canvasCrc(const uint8_t* bytes, size_t count, uint32_t crc = 0xffffffffu)
    {
        for (size_t i = 0; i < count; ++i)
        {
            crc ^= bytes[i];
            // The subtraction gives an all-ones mask when the low bit is set and zero otherwise,
            // so the polynomial is applied without a branch.
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
        return crc;
    }

    void appendBigEndian(std::vector<uint8_t>& out, uint32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back((uint8_t) (value >> shift));
    }

    void appendChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data)
    {
        // The length counts the data alone, while the checksum below covers the type and the data.
        appendBigEndian(png, (uint32_t) data.size());
        std::vector<uint8_t> typed(type, type + 4);
        typed.insert(typed.end(), data.begin(), data.end());
        png.insert(png.end(), typed.begin(), typed.end());
        appendBigEndian(png, canvasCrc(typed.data(), typed.size()) ^ 0xffffffffu);
    }

    // A zlib stream of stored (uncompressed) blocks.
    std::vector<uint8_t> storedZlib(const std::vector<uint8_t>& raw)
    {
        std::vector<uint8_t> out { 0x78, 0x01 };
        size_t offset = 0;
        // Testing at the end lets empty input still produce the one final block a stream needs.
        do
        {
            // A stored block holds its length in 16 bits. The 65792 bytes of this picture
            // therefore become two blocks, 65535 and 257 bytes.
            const size_t length = std::min<size_t>(raw.size() - offset, 65535);
            const bool last = offset + length == raw.size();
            out.push_back(last ? 1 : 0);
            // Length and its complement go low byte first: 257 is written as 01 01 FE FE.
            out.push_back((uint8_t) length);
            out.push_back((uint8_t) (length >> 8));
            out.push_back((uint8_t) ~length);
            out.push_back((uint8_t) (~length >> 8));
            out.insert(out.end(), raw.begin() + (long) offset, raw.begin() + (long) (offset + length));
            offset += length;
        } while (offset < raw.size());

        // Adler-32 of the uncompressed bytes, stored big-endian, unlike the block lengths.
        uint32_t a = 1, b = 0;
        for (uint8_t byte : raw)
        {
            a = (a + byte) % 65521u;
            b = (b + a) % 65521u;
        }
        appendBigEndian(out, (b << 16) | a);
        return out;
    }

    // A fixed small hash in -1..1, so every build draws the same texture.
    double canvasIrregularity(int x, int y)
    {
        // Unsigned arithmetic makes the overflow wrap in a defined way.
        uint32_t h = (uint32_t) x * 374761393u + (uint32_t) y * 668265263u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return (double) ((h ^ (h >> 16)) & 0xffffu) / 32767.5 - 1.0;
    }

    uint8_t canvasTexel(int x, int y)
    {
        const int column = x / canvasThreadPitch, row = y / canvasThreadPitch;
        // Sampling at pixel centres gives 0.0625 to 0.9375 across a thread, so both its edges
        // shade alike.
        const double u = (x % canvasThreadPitch + 0.5) / canvasThreadPitch;
        const double v = (y % canvasThreadPitch + 0.5) / canvasThreadPitch;
        // The warp runs down, the weft across; they take turns on top.
        const bool warpOnTop = ((column + row) & 1) == 0;
        const double across = warpOnTop ? u : v;
        const double along = warpOnTop ? v : u;
        const double roundness = std::sin(across * canvasPi);
        const double crossing = 0.75 + 0.25 * std::sin(along * canvasPi);
        // With these weights the result stays between about 54 and 218, so the clamp below matters
        // only if they change.
        const double light = 40.0 + 170.0 * roundness * crossing + 12.0 * canvasIrregularity(x, y);
        return (uint8_t) std::lround(std::fmax(0.0, std::fmin(255.0, light)));
    }
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: sx_canvas_texture_generator <output file>\n";
        return 2;
    }
    std::vector<uint8_t> raw;
    raw.reserve((size_t) canvasSide * (canvasSide + 1));
    for (int y = 0; y < canvasSide; ++y)
    {
        // Each PNG row starts with its filter type; 0 means the texels follow unfiltered.
        raw.push_back(0);
        for (int x = 0; x < canvasSide; ++x)
            raw.push_back(canvasTexel(x, y));
    }

    std::vector<uint8_t> png { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    std::vector<uint8_t> header;
    appendBigEndian(header, canvasSide);
    appendBigEndian(header, canvasSide);
    // Bit depth 8, colour type 0 (grey), then default compression and filtering, and no
    // interlacing.
    header.insert(header.end(), { 8, 0, 0, 0, 0 });
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", storedZlib(raw));
    appendChunk(png, "IEND", {});

    const std::string output = argv[1];
    const std::string temporary = output + ".part";
    std::ofstream file(temporary, std::ios::binary);
    file.write(reinterpret_cast<const char*>(png.data()), (std::streamsize) png.size());
    // Closing first flushes the data, so the test below also catches late write errors, and only a
    // complete file is renamed to the output name.
    file.close();
    if (!file || std::rename(temporary.c_str(), output.c_str()) != 0)
    {
        std::cerr << "cannot write " << output << "\n";
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
