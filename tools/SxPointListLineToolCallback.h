#pragma once

#include "core/SxPointList.h"

#include <cstdint>

// The owner of a point-list line tool: told of a click or of the finished
// line, each with the tool's mode value, so that one owner can tell several
// tools apart.
class SxPointListLineToolCallback
{
public:
    virtual ~SxPointListLineToolCallback() = default;

    // A press and release without movement, at the release point (image space).
    virtual void pointClicked(const SxPoint& point, uint8_t mode) = 0;
    // The drawn line re-sampled at the tool's spacing (image space).
    virtual void lineDrawn(SxPointList line, uint8_t mode) = 0;
};
