#pragma once

#include "core/SxPointList.h"

// The ways a warp stroke edits a displacement field.
enum WarpMode
{
    warpRestore = 0,       // pulls the displacements back toward none
    warpPush = 1,          // drags the pixels along with the stroke
    warpBloat = 2,         // magnifies around the dab's centre
    warpPinch = 3,         // shrinks toward the dab's centre
    warpTwirlOneWay = 4,
    warpTwirlOtherWay = 5
};

// One warp stroke: the points in drawing order, the brush diameter, the mode
// (a WarpMode) and the brush strength 0..1.
struct WarpStroke
{
    SxPointList points;
    float diameter = 0.0f;
    int mode = warpPush;
    float strength = 1.0f;
};
