#pragma once

#include "core/SxImageAlphaByte.h"
#include "core/SxImageRgbaBytes.h"
#include "core/SxPixelOps.h"

// Runs an image operation on the mask's opaque grey expansion and, on
// success, writes (R + G + B) / 3 of the result back into the mask.
template <typename Operation>
bool runOnGreyExpansion(SxImageAlphaByte& mask, Operation&& operation)
{
    if (mask.width <= 0 || mask.height <= 0)
    {
        SxImageRgbaBytes empty;
        return operation(empty);
    }
    if (! mask.isValid())
        return false;
    SxOwned<SxImageRgbaBytes> grey(new SxImageRgbaBytes(mask.width, mask.height));
    if (! grey->isValid())
        return false;
    setGreyFromAlpha(*grey, mask);
    if (! operation(*grey))
        return false;
    mask.setFromGrey(*grey);
    return true;
}
