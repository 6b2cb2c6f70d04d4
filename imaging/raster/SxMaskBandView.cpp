/*
 * Lets code that takes a whole mask work on a band of rows, without copying pixels.
 */
#include "imaging/raster/SxMaskBandView.h"

#include <algorithm>

SxMaskBandView::SxMaskBandView(SxImageAlphaByte& mask, int firstRow, int rowCount) noexcept
{
    const int top = std::max(0, firstRow);
    // Added as long long so a large firstRow plus rowCount cannot overflow before the cut to the
    // mask's height.
    const int bottom = (int) std::min<long long>(mask.height, (long long) firstRow + std::max(0, rowCount));
    if (mask.pixels == nullptr || mask.width <= 0 || bottom <= top)
        return;
    view.pixels = mask.getRowPointer(top);
    view.width = mask.width;
    view.height = bottom - top;
}

SxMaskBandView::~SxMaskBandView() { view.pixels = nullptr; }
