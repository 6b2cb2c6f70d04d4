#pragma once

#include "core/SxGeometry.h"

// Clips rect (inclusive bounds) in place to a width x height raster. False,
// leaving rect as it was, when it is not finite or shares no pixel with the
// raster; a null rect (all zero) takes the whole raster.
inline bool clipRectToSize(SxRect& rect, int width, int height) noexcept
{
    if (width <= 0 || height <= 0 || ! rect.isFinite())
        return false;
    const SxRect bounds = SxRect::forImage(width, height);
    if (! rect.isNull() && ! rect.overlaps(bounds))
        return false;
    rect.intersect(bounds);
    return true;
}
