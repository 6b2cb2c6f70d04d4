#include "SxInflationLimit.h"

#include "SxPixelLimit.h"

namespace SxInflationLimit
{
    int64_t getMaxInflatedBytes() noexcept
    {
        return SxPixelLimit::getMaxPixels() * 4 / 3 * 4 + roomForOtherKeys;
    }

    bool inflate(juce::InputStream& compressed, juce::MemoryBlock& block, juce::String* failureReason)
    {
        constexpr int chunkBytes = 65536;
        const auto limit = getMaxInflatedBytes();
        juce::GZIPDecompressorInputStream zlib(&compressed, false, juce::GZIPDecompressorInputStream::zlibFormat);
        block.reset();

        juce::HeapBlock<char> chunk(chunkBytes);
        for (;;)
        {
            const int got = zlib.read(chunk.get(), chunkBytes);
            if (got <= 0)
                break;
            if ((int64_t) block.getSize() + got > limit)
            {
                block.reset();
                if (failureReason != nullptr)
                    *failureReason = "The compressed data would unpack to more than "
                                     + juce::File::descriptionOfSizeInBytes(limit) + "; it was refused.";
                return false;
            }
            block.append(chunk.get(), (size_t) got);
        }
        return true;
    }
}
