/*
 * Turns the size that several rasters share, and an optional rectangle, into the inclusive bounds
 * that pixel loops walk.
 */
#include "imaging/raster/SxBlurArea.h"

#include "core/SxGeometry.h"

SxBlurArea SxBlurArea::whole(int sharedWidth, int sharedHeight) noexcept
{
    SxBlurArea area;
    area.width = std::max(sharedWidth, 0);
    area.height = std::max(sharedHeight, 0);
    area.right = area.width - 1;
    area.bottom = area.height - 1;
    return area;
}

SxBlurArea SxBlurArea::clipped(const SxRect* rect, int sharedWidth, int sharedHeight) noexcept
{
    SxBlurArea area = whole(sharedWidth, sharedHeight);
    if (rect == nullptr)
        return area;
    if (! rect->isFinite())
    {
        // A right edge one column before the left makes isEmpty() true while the shared size stays
        // filled in.
        area.right = area.left - 1;
        return area;
    }
    // The limit only keeps huge finite bounds convertible to int. With width 8, a right bound of
    // 10.7 truncates to 10 and is then held to column 7.
    constexpr int farOutside = 1 << 30;
    area.left = std::max(truncatedWithin(rect->left, farOutside), 0);
    area.top = std::max(truncatedWithin(rect->top, farOutside), 0);
    area.right = std::min(truncatedWithin(rect->right, farOutside), area.width - 1);
    area.bottom = std::min(truncatedWithin(rect->bottom, farOutside), area.height - 1);
    return area;
}
