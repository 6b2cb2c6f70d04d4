#pragma once

#include "core/SxGeometry.h"

class SxImageRgbaBytes;
class SxImageAlphaByte;

// What every layer gets for one render of the stack. The stack builds one per
// render, copies it into each layer before rendering that layer, and carries
// it upwards: each rendered layer's output becomes the next one's imageBelow.
struct LayerRenderContext
{
    // Size of the render relative to a 1024-pixel image (the base image's
    // longer side / 1024); effects multiply their pixel radii by it.
    float scale = 1.0f;

    SxImageRgbaBytes* imageBelow = nullptr;   // result of the stack so far; not owned
    SxImageRgbaBytes* baseImage = nullptr;    // the base layer's image of this render; not owned
    SxImageAlphaByte* coverageMask = nullptr; // base-size mask cleared over the region; not owned

    bool finalRender = false;             // full-size save, batch, host hand-off
    bool regionFlag = false;              // the region caller's flag, carried unchanged
    bool orientationAtImageSize = false;  // thumbnails: orientation field at full image size

    // Inclusive pixel bounds; the empty start value until the stack fills it.
    SxRect region = SxRect::emptyStart;
};
