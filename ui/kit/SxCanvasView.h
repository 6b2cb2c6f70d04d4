#pragma once

#include "core/SxGeometry.h"

#include <cstdint>

class GenericAppDocumentMouseInterceptCallback;

// What a widget reads of the canvas: its image's size, the map from view to
// image points, the colour under a view point, and the one mouse intercept.
class SxCanvasView
{
public:
    // (width, height, 1); (0, 0, 1) without an image.
    virtual SxPoint getImageSize() = 0;
    virtual SxPoint viewToImagePoint(const SxPoint& p) const noexcept = 0;
    // The packed colour of the shown image under the view point; 0 outside
    // the image or without one.
    virtual uint32_t getColourAtViewPoint(const SxPoint& viewPoint) const = 0;
    virtual GenericAppDocumentMouseInterceptCallback* getMouseInterceptCallback() const noexcept = 0;
    virtual void setMouseInterceptCallback(GenericAppDocumentMouseInterceptCallback* callback) noexcept = 0;

protected:
    ~SxCanvasView() = default;
};
