/*
 * Blends or multiplies one mask into another in place, row by row, inside the bounds that
 * sharedMaskArea works out.
 */
#include "imaging/raster/SxMaskMixing.h"

#include "core/SxImageAlphaByte.h"
#include "imaging/raster/SxBlurArea.h"

#include <algorithm>

namespace
{
    SxBlurArea sharedMaskArea(const SxImageAlphaByte& mask, const SxImageAlphaByte& other, const SxRect* rect)
    {
        // A default area is already empty, so an invalid mask makes both callers return before
        // touching a row.
        if (! mask.isValid() || ! other.isValid())
            return {};
        return SxBlurArea::clipped(rect, std::min(mask.width, other.width), std::min(mask.height, other.height));
    }
}

void mixWith(SxImageAlphaByte& mask, const SxImageAlphaByte& other, float amount) noexcept
{
    if (amount != amount)
        return;
    const SxBlurArea area = sharedMaskArea(mask, other, nullptr);
    if (area.isEmpty())
        return;
    // The two weights add up to 256, so the result fits a byte. With amount 0.5, d is 128, and 100
    // mixed with 200 gives (25600 + 127 + 12800) >> 8 = 150.
    const int d = truncatedWithin((double) amount * 256.0, 256);
    const int keep = 256 - std::max(d, 0);
    const int take = std::max(d, 0);
    for (int y = area.top; y <= area.bottom; ++y)
    {
        uint8_t* row = mask.getRowPointer(y);
        const uint8_t* otherRow = other.getRowPointer(y);
        for (int x = area.left; x <= area.right; ++x)
            row[x] = (uint8_t) ((otherRow[x] * take + 127 + row[x] * keep) >> 8);
    }
}

void multiplyBy(SxImageAlphaByte& mask, const SxImageAlphaByte& other, const SxRect* rect) noexcept
{
    const SxBlurArea area = sharedMaskArea(mask, other, rect);
    if (area.isEmpty())
        return;
    for (int y = area.top; y <= area.bottom; ++y)
    {
        uint8_t* row = mask.getRowPointer(y);
        const uint8_t* otherRow = other.getRowPointer(y);
        // The cast truncates: 128 over 200 gives 100.39 and so 100. Where other is 255 the factor
        // is exactly 1 and the pixel keeps its value.
        for (int x = area.left; x <= area.right; ++x)
            row[x] = (uint8_t) ((float) otherRow[x] / 255.0f * (float) row[x]);
    }
}
