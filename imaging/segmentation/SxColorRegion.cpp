/*
 * Measures the bounding box of a point list, and empties a region's pixel and extra data while its
 * label and colour stay as they were.
 */
#include "SxColorRegion.h"

#include <algorithm>

void pointListBounds(const std::vector<SxRegionPoint>& points, int& x, int& y, int& width, int& height)
{
    if (points.empty())
    {
        x = y = width = height = 0;
        return;
    }
    int left = points.front().x, right = left, top = points.front().y, bottom = top;
    for (const SxRegionPoint& p : points)
    {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    x = left;
    y = top;
    // Both ends count: x from 3 to 5 gives width 3.
    width = right - left + 1;
    height = bottom - top + 1;
}

void SxColorRegion::clear()
{
    extraMap.reset();
    pixels.clear();
    firstExtra.clear();
    secondExtra.clear();
}
