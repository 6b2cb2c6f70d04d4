#pragma once

#include "core/SxGeometry.h"
#include "gpu/filters/GPUImageResize.h"

class SxImageRgbaBytes;

// The tiling of one axis of a GPU resize. Shrinking (scale at most 1): source
// tiles of min(2000, 2000 / scale) without margins. Enlarging: the
// destination margin is scale x 20 and the source tiles (2000 - that) / scale
// with a margin of 20. Destination tiles are source tiles x scale. Sides
// shrink until every texture, margins included, fits the GL limit.
struct SxResizeAxisPlan
{
    float scale = 0.0f;          // new length / old length
    int sourceSide = 0;
    int destinationSide = 0;
    int sourceMargin = 0;
    int destinationMargin = 0;
    int tiles = 0;               // ceil(new length / destinationSide)
};

struct SxResizePlan
{
    int width = 0;               // the result's size
    int height = 0;
    SxResizeAxisPlan x;
    SxResizeAxisPlan y;
};

// Works out the plan, each axis by its own ratio. False for an old size
// below 1, a new size that is not finite or truncates below 1, or when no
// tile fits the limit.
bool planResize(int oldWidth, int oldHeight, const SxPoint& newSize, int glTextureLimit, SxResizePlan& plan);

// Resamples the image on the GPU to the new size (each value truncated to
// whole pixels) with the resize filter's type (GpuResizeType), tile by
// tile. The image keeps
// its identifier and owns its new pixels. The caller holds gpuRenderLock.
//
// True on success; an image of width or height 0 stays as it is (true).
// False for a new width or height below 1 or not finite, or any GPU
// failure; the image is then as it was.
bool resizeImageGpu(SxImageRgbaBytes& image, const SxPoint& newSize, GpuResizeType resizeType);
// Why it refuses the new size; empty when it takes it.
juce::String resizeRefusal(const SxImageRgbaBytes& image, const SxPoint& newSize);
