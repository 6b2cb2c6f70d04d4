#pragma once

#include "core/SxGeometry.h"

class SxImageRgbaBytes;

// The owner of the image a colour brush paints into. The tool calls these
// three only, in this order of declaration; the owner keeps the image alive
// while the tool is current.
class SxColorBrushToolCallback
{
public:
    virtual ~SxColorBrushToolCallback() = default;

    // A point in canvas image coordinates mapped into the paint image's.
    virtual SxPoint mapPoint(const SxPoint& point) = 0;
    // The distance between dabs along a drag for a stamp of the given width.
    virtual float getDabSpacing(float stampWidth) = 0;
    // The image to paint into, or null.
    virtual SxImageRgbaBytes* getPaintImage() = 0;
};
