/*
 * Splits an image into square tiles and picks the tile side. A side is chosen first, from the
 * texture limit and optionally for memory; the counts then give the column and row ranges, and
 * each pair in range yields a tile and its read rectangle. The same side and margin must be used
 * throughout, or tiles and insets no longer match.
 */
#include "core/SxTileGeometry.h"

#include <algorithm>
#include <cmath>

SxTileCounts computeTileCounts(const SxPoint& imageSize, int side)
{
    SxTileCounts counts;
    if (side < 1)
        return counts;
    // Rounds up so that a partial tile counts: 4100 pixels at side 2000 make 3 columns, 4000 make
    // 2.
    counts.columns = (int) std::ceil((float) (int) imageSize.x / (float) side);
    counts.rows = (int) std::ceil((float) (int) imageSize.y / (float) side);
    counts.columns = std::max(counts.columns, 0);
    counts.rows = std::max(counts.rows, 0);
    return counts;
}

SxRect computeTileRect(const SxPoint& imageSize, int side, int column, int row)
{
    const long long width = (int) imageSize.x, height = (int) imageSize.y;
    // Products are formed in 64 bits so that they cannot overflow an int. Column and row are not
    // checked against the counts.
    const long long left = (long long) column * side, top = (long long) row * side;
    // The last tile ends with the image: at width 4100 and side 2000, column 2 covers 4000 to
    // 4099.
    const long long right = std::min(left + side - 1, width - 1);
    const long long bottom = std::min(top + side - 1, height - 1);
    return SxRect((float) left, (float) top, (float) right, (float) bottom);
}

SxRect computeReadRect(const SxPoint& imageSize, int side, int column, int row, int margin, SxRect& insets)
{
    const SxRect tile = computeTileRect(imageSize, side, column, row);
    const long long width = (int) imageSize.x, height = (int) imageSize.y;
    const long long grow = std::max(margin, 0);

    // At width 4100, side 2000 and margin 50, column 1 reads 1950 to 4049 with insets of 50.
    // Column 0 is cut off at 0, so its left inset is 0.
    const long long left = std::max((long long) column * side - grow, 0LL);
    const long long top = std::max((long long) row * side - grow, 0LL);
    const long long right = std::min((long long) (column + 1) * side + grow - 1, width - 1);
    const long long bottom = std::min((long long) (row + 1) * side + grow - 1, height - 1);

    const SxRect read((float) left, (float) top, (float) right, (float) bottom);
    insets = SxRect(tile.left - read.left, tile.top - read.top, read.right - tile.right, read.bottom - tile.bottom);
    return read;
}

int computeTileSide(int glTextureLimit, int limit, int margin)
{
    int side = std::min((int) std::min(2000.0, 0.95 * (double) glTextureLimit), limit);

    // The read rectangle adds the margin on both sides and must still fit.
    const long long grow = 2LL * std::max(margin, 0);
    // A limit of 1024 gives 972; with margin 50 that needs 1072, so the side drops to 924.
    if ((long long) side + grow > glTextureLimit)
        side = (int) std::max((long long) glTextureLimit - grow, 0LL);
    return side;
}

int limitTileSideForMemory(int imageWidth, int imageHeight, int side, int margin)
{
    if (side < 1 || (imageWidth <= side && imageHeight <= side))
        return side;
    // Margin 100 leaves 1400 - 200 = 1200; margin 400 would leave 600, so 768 applies.
    const int memorySide = std::max(tileMemoryReadSide - 2 * std::max(margin, 0), tileMemorySmallestSide);
    return std::min(side, memorySide);
}
