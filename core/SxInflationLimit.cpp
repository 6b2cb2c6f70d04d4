#include "SxInflationLimit.h"

#include "SxPixelLimit.h"

#include <algorithm>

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

        // The block grows by doubling, never much past the bound, and is cut
        // to what was unpacked at the end. Grown a chunk at a time, every
        // growth the allocator cannot do in place copies all that came
        // before: quadratic in the payload (minutes near the bound under the
        // sanitizers).
        size_t used = 0;
        for (;;)
        {
            if (block.getSize() < used + chunkBytes)
                block.setSize(std::max(used + chunkBytes, std::min(block.getSize() * 2, (size_t) limit + chunkBytes)));
            const int got = zlib.read(static_cast<char*>(block.getData()) + used, chunkBytes);
            if (got <= 0)
                break;
            if ((int64_t) (used + (size_t) got) > limit)
            {
                block.reset();
                if (failureReason != nullptr)
                    *failureReason = "The compressed data would unpack to more than "
                                     + juce::File::descriptionOfSizeInBytes(limit) + "; it was refused.";
                return false;
            }
            used += (size_t) got;
        }
        block.setSize(used);
        return true;
    }
}
