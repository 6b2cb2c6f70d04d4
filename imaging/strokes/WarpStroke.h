#pragma once

#include "core/SxPointList.h"

// The ways a warp stroke edits a displacement field.
enum class WarpMode
{
    restore = 0,     // pulls the displacements back toward none
    push = 1,        // drags the pixels along with the stroke
    bloat = 2,       // magnifies around the dab's centre
    pinch = 3,       // shrinks toward the dab's centre
    twirlOneWay = 4,
    twirlOtherWay = 5
};

// One warp stroke: the points in drawing order, the brush diameter, the mode
// and the brush strength 0..1.
struct WarpStroke
{
    SxPointList points;
    float diameter = 0.0f;
    WarpMode mode = WarpMode::push;
    float strength = 1.0f;
};
