#pragma once

#include "core/SxImageAlphaByte.h"

// A mask over a run of whole rows of another mask's pixel memory: same width,
// the band's height. It never frees that memory (its pointer is cleared
// before the view goes), so the mask must outlive the view. Rows outside the
// mask are cut off; a band with no rows left is an empty mask.
class SxMaskBandView
{
public:
    SxMaskBandView(SxImageAlphaByte& mask, int firstRow, int rowCount) noexcept;
    ~SxMaskBandView();

    SxMaskBandView(const SxMaskBandView&) = delete;
    SxMaskBandView& operator=(const SxMaskBandView&) = delete;

    SxImageAlphaByte& mask() noexcept { return view; }

private:
    SxImageAlphaByte view;
};
