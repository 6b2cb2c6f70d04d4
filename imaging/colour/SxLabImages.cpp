/*
 * Converts images between R, G, B bytes and CIE Lab, held as floats or packed into bytes, and
 * carries lightness between a Lab image and a mask. The way into Lab reads linear channel values
 * from a table shared by all callers, while the way back calls labToRgb for each pixel. Image
 * conversions hand their rows to parallel bands, whereas the two mask functions loop on the
 * calling thread. An invalid raster makes an image function return before it writes.
 */
#include "imaging/colour/SxLabImages.h"

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxImageRgbaFloat.h"
#include "imaging/colour/SxColourSpaces.h"
#include "imaging/raster/SxParallelBands.h"

#include <algorithm>
#include <array>

namespace
{
    // Per-pixel Lab work is a few powers: worth a thread from small sizes on.
    constexpr double labWorkPerPixel = 40.0;

    uint8_t labClampedByte(float v)
    {
        // The negated test also catches NaN, which compares false with everything. Converting NaN
        // or a value beyond the byte range to uint8_t would be undefined.
        if (! (v > 0.0f))
            return 0;
        return v >= 255.0f ? 255 : (uint8_t) v;
    }

    template <typename Body>
    void forSharedLabRows(int width, int height, Body body)
    {
        if (width <= 0 || height <= 0)
            return;
        // The work estimate is per row, so wide images split into bands at a smaller height.
        // Bodies for different rows may run at the same time, so a body may write only to its own
        // row.
        forEachBand(height, labWorkPerPixel * width, [&](int begin, int end)
        {
            for (int y = begin; y < end; ++y)
                body(y);
        });
    }

    // srgbToLinear of byte / 255 for every byte: the same values rgbToLab
    // computes, without a power a channel.
    const std::array<float, 256>& linearOfBytes()
    {
        // A function-local static is initialised once even when several bands arrive together, and
        // later calls only read it.
        static const std::array<float, 256> table = [] {
            std::array<float, 256> made {};
            for (int v = 0; v < 256; ++v)
                made[(size_t) v] = srgbToLinear((float) v / 255.0f);
            return made;
        }();
        return table;
    }

    // rgbToLab of the pixel's R, G, B divided by 255.
    void rgbBytesToLab(const uint8_t* pixel, float* l, float* a, float* b)
    {
        const std::array<float, 256>& linear = linearOfBytes();
        float x, y, z;
        // Byte 0 is alpha and plays no part in the colour, so the channels start at index 1.
        linearRgbToXyz(&x, &y, &z, linear[pixel[1]], linear[pixel[2]], linear[pixel[3]]);
        xyzToLab(l, a, b, x, y, z);
    }

    void labToRgbBytes(uint8_t* pixel, float l, float a, float b)
    {
        float r, g, bl;
        labToRgb(&r, &g, &bl, l, a, b);
        // Lab can describe colours that lie outside R, G, B, so each channel is held to the byte
        // range on its own.
        pixel[1] = labClampedByte(r * 255.0f);
        pixel[2] = labClampedByte(g * 255.0f);
        pixel[3] = labClampedByte(bl * 255.0f);
    }
}

void toLabFloat(SxImageRgbaFloat& lab, const SxImageRgbaBytes& image)
{
    if (! image.isValid() || ! lab.isValid())
        return;
    const int width = std::min(image.width, lab.width);
    forSharedLabRows(width, std::min(image.height, lab.height), [&](int y)
    {
        const uint8_t* in = image.getRow(y);
        float* out = lab.getRow(y);
        for (int x = 0; x < width; ++x, in += 4, out += 4)
        {
            // Alpha keeps its 0..255 scale in the float image; labFloatToRgba relies on that and
            // does not multiply it by 255.
            out[0] = (float) in[0];
            rgbBytesToLab(in, out + 1, out + 2, out + 3);
        }
    });
}

void toLabBytes(SxImageRgbaBytes& lab, const SxImageRgbaBytes& image)
{
    if (! image.isValid() || ! lab.isValid())
        return;
    const int width = std::min(image.width, lab.width);
    forSharedLabRows(width, std::min(image.height, lab.height), [&](int y)
    {
        const uint8_t* in = image.getRow(y);
        uint8_t* out = lab.getRow(y);
        for (int x = 0; x < width; ++x, in += 4, out += 4)
        {
            float l, a, b;
            rgbBytesToLab(in, &l, &a, &b);
            out[0] = in[0];
            // L 50 becomes 127.5 and is stored as 127. The offset of 128 makes room for negative a
            // and b; values outside -128..127 end at 0 or 255.
            out[1] = labClampedByte(l * 2.55f);
            out[2] = labClampedByte(a + 128.0f);
            out[3] = labClampedByte(b + 128.0f);
        }
    });
}

void packedColourToLab(uint32_t colour, float* record)
{
    if (record == nullptr)
        return;
    // Unpacking by shifts puts alpha first whatever the byte order of the machine, which is the
    // layout rgbBytesToLab reads.
    const uint8_t pixel[4] = { (uint8_t) colour, (uint8_t) (colour >> 8), (uint8_t) (colour >> 16),
                               (uint8_t) (colour >> 24) };
    rgbBytesToLab(pixel, record + 1, record + 2, record + 3);
}

void labFloatToRgba(SxImageRgbaBytes& image, const SxImageRgbaFloat& lab)
{
    if (! image.isValid() || ! lab.isValid())
        return;
    const int width = std::min(image.width, lab.width);
    forSharedLabRows(width, std::min(image.height, lab.height), [&](int y)
    {
        const float* in = lab.getRow(y);
        uint8_t* out = image.getRow(y);
        for (int x = 0; x < width; ++x, in += 4, out += 4)
        {
            out[0] = labClampedByte(in[0]);
            labToRgbBytes(out, in[1], in[2], in[3]);
        }
    });
}

void labBytesToRgba(SxImageRgbaBytes& image, const SxImageRgbaBytes& lab)
{
    if (! image.isValid() || ! lab.isValid())
        return;
    const int width = std::min(image.width, lab.width);
    forSharedLabRows(width, std::min(image.height, lab.height), [&](int y)
    {
        const uint8_t* in = lab.getRow(y);
        uint8_t* out = image.getRow(y);
        for (int x = 0; x < width; ++x, in += 4, out += 4)
        {
            out[0] = in[0];
            // Truncation on encoding is not undone: an a of -3.4 was stored as 124 and returns as
            // -4. The three values are computed before the call writes anything, so an image may
            // be converted onto itself.
            labToRgbBytes(out, (float) in[1] / 2.55f, (float) in[2] - 128.0f, (float) in[3] - 128.0f);
        }
    });
}

void lightnessToMask(SxImageAlphaByte& mask, const SxImageRgbaFloat& lab)
{
    if (! lab.isValid() || ! mask.isValid())
        return;
    const int width = std::min(lab.width, mask.width);
    const int height = std::min(lab.height, mask.height);
    for (int y = 0; y < height; ++y)
    {
        const float* in = lab.getRow(y);
        uint8_t* out = mask.getRowPointer(y);
        for (int x = 0; x < width; ++x)
        {
            const float l = in[(size_t) x * 4 + 1];
            // Lightness sits at float 1 of each pixel, after alpha. L 50 gives 127.5 and so mask
            // byte 127.
            out[x] = labClampedByte(std::clamp(l, 0.0f, 100.0f) / 100.0f * 255.0f);
        }
    }
}

void setLightnessFromMask(SxImageRgbaFloat& lab, const SxImageAlphaByte& mask)
{
    if (! lab.isValid() || ! mask.isValid())
        return;
    const int width = std::min(lab.width, mask.width);
    const int height = std::min(lab.height, mask.height);
    for (int y = 0; y < height; ++y)
    {
        float* out = lab.getRow(y);
        const uint8_t* in = mask.getRowPointer(y);
        // Mask byte 127 sets L to about 49.8, so a trip through the mask limits lightness to 256
        // levels.
        for (int x = 0; x < width; ++x)
            out[(size_t) x * 4 + 1] = (float) in[x] / 255.0f * 100.0f;
    }
}
