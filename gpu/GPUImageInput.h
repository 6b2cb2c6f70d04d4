#pragma once

#include "core/SxGeometry.h"

#include <GLES2/gl2.h>

// How a filter turns its input texture as it draws it.
enum class GpuInputRotation
{
    none = 0,
    mirrorLeftRight = 1,
    mirrorTopBottom = 2,
    quarterTurn = 3,          // u = y, v = 1 - x
    quarterTurnOtherWay = 4,  // u = 1 - y, v = x
    halfTurn = 5
};

// A node that receives frames: a filter, a group, or any other target of a
// GPUImageOutput. Sizes are SxPoints: x the width, y the height in pixels.
class GPUImageInput
{
public:
    virtual ~GPUImageInput() = default;

    // The input has a new frame: draw it and pass it on. False when drawing failed.
    virtual bool frameReady() { return true; }
    virtual void setInputTexture(GLuint /*texture*/, int /*inputIndex*/) {}
    // Input index that the next source added should use.
    virtual int freeInputIndex() { return 0; }
    virtual void setInputSize(const SxPoint& /*size*/, int /*inputIndex*/) {}
    virtual void setInputRotation(GpuInputRotation /*rotation*/, int /*inputIndex*/) {}
    virtual SxPoint maximumSize() { return SxPoint(); }
    virtual void finishProcessing() {}
    virtual bool isIgnoringUpdates() { return false; }
    // How many pixels on either side of it one output pixel reads from this
    // node's input: how far the tiles of a tiled run must overlap for it.
    virtual float pixelReach() const { return 0.0f; }
};

// The size that marks an input as gone (x = 0, y = 0).
inline SxPoint zeroFrameSize() { return SxPoint(0.0f, 0.0f); }
