#pragma once

// An input record as the plug-in lays it out, written from the record's field
// list (not with the program's own writer), for the hand-off tests.

#include <juce_core/juce_core.h>
#include <lcms2.h>

#include <cstdint>
#include <vector>

// The bytes of a colour profile as a host embeds them; closes the profile.
inline std::vector<uint8_t> profileBytes(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<uint8_t> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

struct HandOffFixture
{
    juce::String productWord { "Tessaryn" };
    juce::String actionText;
    // hi, lo, left, top, right, bottom, mode, row bytes, has mask, mask left,
    // top, right, bottom, mask row bytes.
    int32_t fields[14] = { 2, 0, 0, 0, 1, 1, 3, 3, 0, 0, 0, 0, 0, 0 };
    std::vector<uint8_t> profile;
    std::vector<uint8_t> rows;
    std::vector<uint8_t> maskRows;

    enum Field { hiPlane, loPlane, left, top, right, bottom, mode, rowBytes, hasMask, maskLeft, maskTop, maskRight,
                 maskBottom, maskRowBytes };

    // width x height pixels of the mode and planes, rows padded to rowBytesValue
    // with the pad byte, every pixel the same samples.
    static HandOffFixture image(int width, int height, int modeValue, int planes, int rowBytesValue,
                                const std::vector<uint16_t>& pixel, uint8_t pad = 0)
    {
        HandOffFixture fixture;
        const int sampleBytes = (modeValue == 10 || modeValue == 11) ? 2 : 1;
        const int32_t values[14] = { planes - 1, 0, 0, 0, width, height, modeValue, rowBytesValue, 0, 0, 0, 0, 0, 0 };
        std::copy(std::begin(values), std::end(values), fixture.fields);
        fixture.rows.assign((size_t) height * (size_t) rowBytesValue, pad);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int s = 0; s < planes; ++s)
                {
                    auto* at = fixture.rows.data() + (size_t) y * rowBytesValue + ((size_t) x * planes + s) * sampleBytes;
                    at[0] = (uint8_t) pixel[(size_t) s];
                    if (sampleBytes == 2)
                        at[1] = (uint8_t) (pixel[(size_t) s] >> 8);
                }
        return fixture;
    }

    void setMask(int l, int t, int r, int b, int stride, uint8_t value)
    {
        fields[hasMask] = 1;
        fields[maskLeft] = l;
        fields[maskTop] = t;
        fields[maskRight] = r;
        fields[maskBottom] = b;
        fields[maskRowBytes] = stride;
        maskRows.assign((size_t) (b - t) * (size_t) stride, value);
    }

    static void putInt(juce::MemoryOutputStream& out, int32_t value) { out.writeInt(value); }

    juce::MemoryBlock bytes() const
    {
        juce::MemoryOutputStream out;
        putInt(out, productWord.getNumBytesAsUTF8() + 1);
        out.write(productWord.toRawUTF8(), productWord.getNumBytesAsUTF8() + 1);
        if (actionText.isEmpty())
            putInt(out, 0);
        else
        {
            putInt(out, (int32_t) actionText.getNumBytesAsUTF8() + 1);
            out.write(actionText.toRawUTF8(), actionText.getNumBytesAsUTF8() + 1);
        }
        for (auto value : fields)
            putInt(out, value);
        for (const auto* block : { &profile, &rows, &maskRows })
        {
            putInt(out, (int32_t) block->size());
            if (! block->empty())
                out.write(block->data(), block->size());
        }
        return out.getMemoryBlock();
    }

    bool writeTo(const juce::File& file) const { return file.replaceWithData(bytes().getData(), bytes().getSize()); }
};
