/*
 * Writes the red bytes of a read-back tile into a mask. Both paste functions turn their rectangle
 * into whole-pixel bounds plus a starting position in the tile, and copyRedBytes does the clipping
 * and copying for them.
 */
#include "gpu/ops/MaskTilePaste.h"

#include "core/SxImageAlphaByte.h"
#include "gpu/GPUImageOpenGLESContext.h"
#include "gpu/ops/GpuOpScope.h"

#include <algorithm>

namespace
{
    // Copies red bytes for mask rows top..bottom and columns left..right
    // (already truncated), where the tile pixel of mask (left, top) is at
    // (tileColumn, tileRow). Parts outside the mask are skipped.
    void copyRedBytes(SxImageAlphaByte& mask, const uint8_t* tileBytes, int rowBytes, long long left, long long top,
                      long long right, long long bottom, long long tileColumn, long long tileRow)
    {
        if (tileBytes == nullptr || ! mask.isValid() || right < left || bottom < top)
            return;
        const long long firstX = std::max(left, 0LL), lastX = std::min(right, (long long) mask.width - 1);
        const long long firstY = std::max(top, 0LL), lastY = std::min(bottom, (long long) mask.height - 1);
        for (long long y = firstY; y <= lastY; ++y)
        {
            // Clipping moves the start inside the tile too: with left -8 and tileColumn 0, firstX
            // is 0 and the copy starts at tile column 8, byte 8 * 4 + 1 = 33 of the row.
            const uint8_t* from = tileBytes + (tileRow + y - top) * (long long) rowBytes
                                  + (tileColumn + firstX - left) * 4 + 1;
            uint8_t* to = mask.getRowPointer((int) y);
            for (long long x = firstX; x <= lastX; ++x, from += 4)
                to[x] = *from;
        }
    }
}

bool isMaxTextureSizeAtLeast(int side)
{
    // The hold comes first because the texture limit is read from the GL context.
    const SharedContextHold context;
    if (! context.acquired)
        return false;
    return queryMaxTextureSize() >= side;
}

void pasteTileRedIntoMask(SxImageAlphaByte& mask, const uint8_t* tileBytes, int rowBytes, const SxRect& rect)
{
    copyRedBytes(mask, tileBytes, rowBytes, (long long) rect.left, (long long) rect.top, (long long) rect.right,
                 (long long) rect.bottom, 0, 0);
}

void pasteTileInnerRedIntoMask(SxImageAlphaByte& mask, const uint8_t* tileBytes, int rowBytes,
                               const SxRect& workingRect, const SxRect& margins)
{
    // The left and top margins shift target and source alike: workingRect.left 92 with a margin of
    // 8 writes from mask column 100, taken from tile column 8. The right and bottom margins only
    // shorten the range.
    const long long marginLeft = (long long) margins.left, marginTop = (long long) margins.top;
    copyRedBytes(mask, tileBytes, rowBytes, (long long) workingRect.left + marginLeft,
                 (long long) workingRect.top + marginTop, (long long) workingRect.right - (long long) margins.right,
                 (long long) workingRect.bottom - (long long) margins.bottom, marginLeft, marginTop);
}
