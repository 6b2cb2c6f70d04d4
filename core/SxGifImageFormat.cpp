#include "SxGifImageFormat.h"

#include <cstring>
#include <vector>

namespace
{
    constexpr uint8_t extensionIntroducer = 0x21;
    constexpr uint8_t imageSeparator = 0x2c;
    constexpr uint8_t trailer = 0x3b;
    constexpr uint8_t graphicControlLabel = 0xf9;

    int readLittleEndian16(const uint8_t* p) noexcept { return p[0] | (p[1] << 8); }

    bool skipBytes(juce::InputStream& input, int count)
    {
        uint8_t scratch[256];
        while (count > 0)
        {
            const int chunk = juce::jmin(count, (int) sizeof(scratch));
            if (input.read(scratch, chunk) != chunk)
                return false;
            count -= chunk;
        }
        return true;
    }

    // Skips data sub-blocks up to and including the zero-length terminator.
    bool skipSubBlocks(juce::InputStream& input)
    {
        for (;;)
        {
            uint8_t size = 0;
            if (input.read(&size, 1) != 1)
                return false;
            if (size == 0)
                return true;
            if (! skipBytes(input, size))
                return false;
        }
    }

    // The image data as its sub-blocks, the zero-length terminator last.
    bool readSubBlocks(juce::InputStream& input, std::vector<std::vector<uint8_t>>& blocks)
    {
        for (;;)
        {
            uint8_t size = 0;
            if (input.read(&size, 1) != 1)
                return false;
            blocks.emplace_back(size);
            if (size == 0)
                return true;
            if (input.read(blocks.back().data(), size) != size)
                return false;
        }
    }

    // Reads codes the way the framework's decoder does: a sub-block at a time
    // behind the last two bytes of the one before, fetched whenever a code
    // would reach the end of what is held, so a short sub-block can leave a
    // code to be made partly of stale bytes. Walking the same codes the
    // decoder will see is what makes the check below hold for it.
    class FrameworkCodeReader
    {
    public:
        explicit FrameworkCodeReader(const std::vector<std::vector<uint8_t>>& subBlocks) : blocks(subBlocks) {}

        // -1 once the data has ended.
        int read(int codeSize)
        {
            if (currentBit + codeSize >= lastBit)
            {
                if (finished || nextBlock == blocks.size())
                    return -1;
                buffer[0] = lastByteIndex >= 2 ? buffer[lastByteIndex - 2] : 0;
                buffer[1] = lastByteIndex >= 1 ? buffer[lastByteIndex - 1] : 0;
                const auto& block = blocks[nextBlock++];
                if (! block.empty())
                    std::memcpy(buffer + 2, block.data(), block.size());
                const int size = (int) block.size();
                finished = size == 0;
                lastByteIndex = 2 + size;
                currentBit = (currentBit - lastBit) + 16;
                lastBit = (2 + size) * 8;
            }

            int code = 0;
            for (int i = 0; i < codeSize; ++i)
            {
                const int bit = currentBit + i;
                code |= ((buffer[bit >> 3] >> (bit & 7)) & 1) << i;
            }
            currentBit += codeSize;
            return code;
        }

    private:
        const std::vector<std::vector<uint8_t>>& blocks;
        size_t nextBlock = 0;
        uint8_t buffer[2 + 255 + 3] {};
        int currentBit = 0, lastBit = 0, lastByteIndex = 0;
        bool finished = false;
    };

    // Walks the LZW codes without making pixels: true when they are valid
    // and give at least pixelCount palette indexes before the end code. A
    // code beyond the next free one would let the framework's decoder build
    // a table that loops, and a first code after a clear that is no palette
    // index it would take as one.
    bool lzwCoversPixels(const std::vector<std::vector<uint8_t>>& blocks, int minimumCodeSize, int64_t pixelCount)
    {
        if (minimumCodeSize < 1 || minimumCodeSize > 8)
            return false;

        constexpr int maxCodes = 4096;
        const int clearCode = 1 << minimumCodeSize;
        const int endCode = clearCode + 1;
        std::vector<int> lengths(maxCodes, 1);
        int nextCode = clearCode + 2;
        int codeSize = minimumCodeSize + 1;
        int previous = -1;
        int64_t pixels = 0;
        bool atStart = true;
        FrameworkCodeReader codes(blocks);

        while (pixels < pixelCount)
        {
            const int code = codes.read(codeSize);
            if (code < 0)
                break;

            if (previous < 0)
            {
                // Clears before the first pixel are skipped; after a clear
                // in the data the very next code is taken as a pixel.
                if (code == clearCode && atStart)
                    continue;
                if (code >= clearCode)
                    return false;
                atStart = false;
                ++pixels;
                previous = code;
                continue;
            }

            if (code == clearCode)
            {
                nextCode = clearCode + 2;
                codeSize = minimumCodeSize + 1;
                previous = -1;
                continue;
            }
            if (code == endCode)
                break;

            int length = 0;
            if (code < nextCode)
                length = code < clearCode ? 1 : lengths[(size_t) code];
            else if (code == nextCode)
                length = (previous < clearCode ? 1 : lengths[(size_t) previous]) + 1;
            else
                return false;

            pixels += length;
            if (nextCode < maxCodes)
            {
                lengths[(size_t) nextCode] = (previous < clearCode ? 1 : lengths[(size_t) previous]) + 1;
                ++nextCode;
                // ">=": with a minimum code size of 1 the first free code
                // already fills two bits, and the width grows at once.
                if (nextCode >= (1 << codeSize) && codeSize < 12)
                    ++codeSize;
            }
            previous = code;
        }

        return pixels >= pixelCount;
    }

    struct GifLayout
    {
        bool hasTransparentIndex = false;
    };

    // Walks the header up to the first image descriptor, checking each size.
    bool inspectGif(juce::InputStream& input, GifLayout& layout, juce::String& failureReason)
    {
        const auto damaged = describeDamagedImage("GIF");
        uint8_t header[13] {};
        if (input.read(header, 13) != 13
            || (std::memcmp(header, "GIF87a", 6) != 0 && std::memcmp(header, "GIF89a", 6) != 0))
        {
            failureReason = damaged;
            return false;
        }

        if (! checkDecodedImageSize(readLittleEndian16(header + 6), readLittleEndian16(header + 8), failureReason))
            return false;

        if ((header[10] & 0x80) != 0 && ! skipBytes(input, 3 * (2 << (header[10] & 7))))
        {
            failureReason = damaged;
            return false;
        }

        for (;;)
        {
            uint8_t introducer = 0;
            if (input.read(&introducer, 1) != 1 || introducer == trailer)
            {
                failureReason = "The GIF file holds no image.";
                return false;
            }

            if (introducer == extensionIntroducer)
            {
                uint8_t label = 0;
                if (input.read(&label, 1) != 1)
                {
                    failureReason = damaged;
                    return false;
                }

                if (label == graphicControlLabel)
                {
                    uint8_t block[256] {};
                    uint8_t size = 0;
                    if (input.read(&size, 1) != 1 || size < 4 || input.read(block, size) != size)
                    {
                        failureReason = damaged;
                        return false;
                    }
                    if ((block[0] & 1) != 0)
                        layout.hasTransparentIndex = true;
                }

                if (! skipSubBlocks(input))
                {
                    failureReason = damaged;
                    return false;
                }
                continue;
            }

            if (introducer != imageSeparator)
                continue; // stray bytes between blocks are skipped, as the framework's decoder does

            uint8_t descriptor[9] {};
            if (input.read(descriptor, 9) != 9)
            {
                failureReason = damaged;
                return false;
            }
            if (! checkDecodedImageSize(readLittleEndian16(descriptor + 4), readLittleEndian16(descriptor + 6),
                                        failureReason))
                return false;

            // The frame's data must be complete and decode to every pixel of
            // the frame: the framework's decoder runs on past an early end
            // code into memory it doesn't own.
            uint8_t minimumCodeSize = 0;
            std::vector<std::vector<uint8_t>> data;
            if (((descriptor[8] & 0x80) != 0 && ! skipBytes(input, 3 * (2 << (descriptor[8] & 7))))
                || input.read(&minimumCodeSize, 1) != 1 || ! readSubBlocks(input, data)
                || ! lzwCoversPixels(data, minimumCodeSize,
                                     (int64_t) readLittleEndian16(descriptor + 4) * readLittleEndian16(descriptor + 6)))
            {
                failureReason = damaged;
                return false;
            }
            return true;
        }
    }
}

bool SxGifImageFormat::canUnderstand(juce::InputStream& input)
{
    char header[4] {};
    return input.read(header, 4) == 4 && std::memcmp(header, "GIF8", 4) == 0;
}

bool SxGifImageFormat::usesFileExtension(const juce::File& file)
{
    return file.hasFileExtension("gif");
}

juce::Image SxGifImageFormat::decodeImageWithReason(juce::InputStream& input, juce::String& failureReason)
{
    failureReason.clear();
    const auto start = input.getPosition();

    GifLayout layout;
    if (! inspectGif(input, layout, failureReason))
        return {};

    if (! input.setPosition(start))
    {
        failureReason = "The GIF data can't be read twice from this source.";
        return {};
    }

    auto image = frameworkDecoder.decodeImage(input);
    if (! image.isValid())
    {
        failureReason = describeDamagedImage("GIF");
        return {};
    }

    const auto wanted = layout.hasTransparentIndex ? juce::Image::ARGB : juce::Image::RGB;
    if (image.getFormat() != wanted)
        image = image.convertedToFormat(wanted);

    image.getProperties()->set(SxImageProperty::originalImageHadAlpha, layout.hasTransparentIndex);
    return image;
}
