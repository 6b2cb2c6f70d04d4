/*
 * Applies packed colours to single pixels, and alpha masks to whole images, through the shared
 * rules in SxOverRule.
 */
#include "SxPixelOps.h"

#include "SxImageAlphaByte.h"
#include "SxImageRgbaBytes.h"

#include <algorithm>

void mixPixelTowardColour(uint8_t* pixel, uint32_t colour, float weight) noexcept
{
    uint8_t target[4];
    unpackColour(colour, target);
    const float keep = 1.0f - weight;
    // With weight 0.25, a target of 200 over a pixel value of 100 gives 50 + 75 = 125.
    for (int c : { 1, 2, 3, 0 })
        pixel[c] = SxOverRule::truncToByte((float) target[c] * weight + (float) pixel[c] * keep);
}

void compositePixelOver(uint8_t* pixel, uint32_t colour) noexcept
{
    uint8_t source[4];
    unpackColour(colour, source);
    // The colour's own alpha is the coverage: 0 leaves the pixel as it was, 255 replaces all four
    // bytes.
    SxOverRule::blendPixel(pixel, source, source[0]);
}

void setGreyFromAlpha(SxImageRgbaBytes& image, const SxImageAlphaByte& mask) noexcept
{
    if (image.pixels == nullptr || mask.pixels == nullptr)
        return;

    const int w = std::min(image.width, mask.width);
    const int h = std::min(image.height, mask.height);
    for (int y = 0; y < h; ++y)
    {
        uint8_t* d = image.getRow(y);
        const uint8_t* m = mask.getRowPointer(y);
        // The image advances four bytes per pixel, the mask one.
        for (int x = 0; x < w; ++x, d += 4)
        {
            d[0] = 255;
            d[1] = d[2] = d[3] = m[x];
        }
    }
}
